// A world being made aside: a maker (the creator, the loader) writes every
// file of a new world into a staging folder inside the world's folder (a
// hidden name of its own, ".krvcre-XXXXXX", mode 0700) and moves them into
// place only when the whole world is made.  A trial world's one file is made
// under a temporary name beside its own name and renamed onto it the same way.
//
// Until the move nothing of the old world changes; whatever ends a run
// before it (a failure, a signal) removes what was staged: every name is on
// the signal module's cleanup list before its file exists.
#pragma once

#include <string>
#include <vector>

#include <platform/files.h>

// The folder of the world, opened by the caller (who holds the making lock),
// where the staging folder is made.
void staging_use_folder(int folder, const std::string& folder_path);

// Removes the staging folders that runs which were killed left behind.
void staging_remove_leftovers();

// Makes the staging folder at the first call and a new file of this name
// in it, with exactly this access (files.h).  Returns the handle, or -1 with
// the reason in file_last_error(); folder_failed tells that it was the
// staging folder that could not be made.  The caller writes through the
// handle and leaves it open: Windows moves no file that is open for
// writing, so there the move closes it first.
int staging_create(const std::string& name, const FileAccess& access, bool& folder_failed);

// A new file beside path ("path.krvcre-XXXXXX", in the same folder), with
// exactly these permission bits: the handle, or -1 (file_last_error()).
int staging_create_beside(const std::string& path, unsigned mode);

struct StagedMove {
    std::string name;  // the same name in the staging folder and in the world's folder
    bool replaces;     // a file (or link) of that name is there and is replaced
};

// Moves every staged file onto its name, in this order, then flushes the
// world's folder to disk, all while holding the world's reading lock
// exclusively (lock_world_for_moving), so that no reader opens its files in
// between.  All of them or none: when one move (or the flush) fails, those
// already made are taken back and the error number is returned, with failed
// set to the index of that file (moves.size() for the folder's flush).  From
// here on the ending signals are held: a signal that comes once the new world
// stands cannot report it as not made.
int staging_move_into_place(const std::vector<StagedMove>& moves, int& failed);

// Renames the file made beside path onto path and flushes its folder:
// 0 or the error number.
int staging_move_beside_into_place(const std::string& path);

// After a successful move: removes the staging folder with the old files in it.
void staging_finish();
