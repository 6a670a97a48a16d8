// A world being made aside: a maker (the creator, the loader) writes every
// file of a new world into a staging folder inside the world's folder (a
// hidden name of its own that carries the maker's name, ".krvcre-XXXXXX" or
// ".krvload-XXXXXX", mode 0750, so that the world's group may look in but
// only the maker writes) and moves them into place only when the whole
// world is made.  A trial world's one file is made under a temporary name
// beside its own name and renamed onto it the same way.
//
// Until the commit point nothing of the old world changes; whatever ends a
// run before it (a failure, a signal) removes what was staged: every name is
// on the signal module's cleanup list before its file exists.  The commit
// point is the journal (kit/replacement_journal.h), written into the staging
// folder and flushed with it before the first move: from then on a run
// that is killed, or a machine that loses its power, leaves a change that
// whoever opens the world next finishes with the calls below.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <platform/files.h>

// The folder of the world, opened by the caller (who holds the making lock),
// where the staging folder of this maker ("krvcre") is made.
void staging_use_folder(int folder, const std::string& folder_path, const std::string& maker);

// Makes the staging folder at the first call and a new file of this name
// in it, with exactly this access (files.h).  Returns the handle, or -1 with
// the reason in file_last_error(); folder_failed tells that it was the
// staging folder that could not be made.  The caller writes through the
// handle and leaves it open: Windows moves no file that is open for
// writing, so there the move closes it first.
int staging_create(const std::string& name, const FileAccess& access, bool& folder_failed);

// A new file beside path ("path.krvcre-XXXXXX" for the maker "krvcre", in
// the same folder), with exactly these permission bits: the handle, or -1
// (file_last_error()).
int staging_create_beside(const std::string& path, unsigned mode, const std::string& maker);

struct StagedMove {
    std::string name;  // the same name in the staging folder and in the world's folder
    bool replaces;     // a file (or link) of that name is there and is replaced
};

// What the moves came to.
struct PlacedFiles {
    int error;  // 0 when the new world stands, else the error number of what failed
    // What failed: the index of a move, moves.size() for the lock or the
    // folder's flush, -1 for the journal.
    int failed;
    // A move failed and what was moved could not all be taken back: the
    // journal stays, and the next program of the kit that opens the world
    // finishes the new one.  Nothing of the change is on the cleanup list
    // any more.
    bool left_to_finish;
    // The new world stands, but its journal could not be removed (the error
    // number, else 0): the next program of the kit removes it.
    int journal_left;
};

// The change, all while holding the world's reading lock exclusively
// (lock_world_for_moving), so that no reader opens its files in between:
// the journal's text written into the staging folder under a name of its
// own, flushed, given the journal's name and flushed with the folder (the
// commit point); then every staged file moved onto its name, in this order;
// the world's folder flushed; and only then the journal removed.  The
// caller has flushed the staged files.  When the journal cannot be made,
// nothing has changed.  When a move or the folder's flush fails, the moves
// already made are taken back and the journal is removed, so that the old
// world stands again; unless that too fails (left_to_finish).  From the
// lock on the ending signals are held: a signal that comes once the new
// world stands cannot report it as not made.
PlacedFiles staging_move_into_place(const std::vector<StagedMove>& moves, const std::string& journal);

// Renames the file made beside path onto path and flushes its folder:
// 0 or the error number.
int staging_move_beside_into_place(const std::string& path);

// After a successful move: removes the staging folder with the old files in
// it.  0, or the error number of the first removal that failed (whatever is
// left is a staging folder without a journal, which the next program of
// the kit removes).
int staging_finish();

// --- What killed runs left ----------------------------------------------------
//
// These work on a world's folder by its host path and on its staging folders
// by their names in it; the caller holds the world's reading lock
// exclusively.

// Whether a name in a world's folder is a staging folder's: "." and a
// maker's name that begins with "krv", "-" and six letters or digits.
bool is_staging_folder_name(const std::string& name);
// The maker a staging folder's name names ("krvcre").
std::string staging_folder_maker(const std::string& name);

// The name of the journal in a staging folder.
extern const char journal_name[];

// Reads a staging folder's journal, at most limit bytes: 0 with its bytes,
// ENOENT when there is none (the change never reached its commit point),
// E2BIG when it is longer, or the error number of what failed.
int staging_read_journal(const std::string& host_folder, const std::string& staging, std::size_t limit,
                         std::string& bytes);

// Makes the moves of a change that a killed maker left half done: each
// staged file onto its name (replacing what is there when replaces), then
// the world's folder flushed, then the journal removed.  0, or the error
// number with failed set to the index of the move (due.size() for the flush
// or the journal's removal).
int staging_finish_moves(const std::string& host_folder, const std::string& staging,
                         const std::vector<StagedMove>& due, int& failed);

// Empties and removes a staging folder: 0, or the error number of the first
// removal that failed.
int staging_remove_folder(const std::string& host_folder, const std::string& staging);
