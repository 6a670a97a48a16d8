// A world replaced whole or not at all, by the programs that make one (the
// creator, the loader).
//
// A change holds the making lock on the world's folder for its whole run, so
// that two makers never build one world at once; readers are held back only
// while the finished files are moved into place.  Each file is made under
// its own name in a staging folder inside the world's folder, and only when
// every file is complete and flushed to disk are they moved onto their
// names, all or none.  Until then nothing of the old world changes: a
// refusal, a failure or a signal leaves it byte for byte as it was, because
// everything staged (and the folder, when the change made it) is on the
// signal module's cleanup list, which the program's ending removes.
//
// A name is replaced as it is found: a world copied from DOS as DATA/KRVNAT is
// replaced as DATA/KRVNAT, and a regular file keeps its owner, its group and
// its permission bits, but never those for others.  A symbolic link is
// replaced by a regular file (the move replaces the link, never its target);
// nothing is ever opened through one, and no final name is ever opened at
// all, only looked at.  A directory, FIFO, device or socket where a world
// file belongs fails the change.
//
// A new world is closed to others whatever the umask: its folder and files
// belong to the kit's group (modes 2770 and 0660) where the host has that
// group, and to their maker alone (0700 and 0600) where it has not.
//
// The change survives a kill and a power cut as well: its commit point is a
// journal (kit/replacement_journal.h), and before it stages anything a
// change finishes or removes what a killed run left, as every reader does.
//
// Every step returns what happened; the program says it in its own words.
// Files are named as the world names them (".\DATA\krvsect"), never by
// their staging names.
#pragma once

#include <cstddef>
#include <string>

#include <kravon/world_reading.h>
#include <platform/files.h>

enum class Change {
    done,
    exists,          // a file to be made is there and may not be replaced
    another_maker,   // another maker holds the world's folder
    folder_not_made, // the world's folder is missing and cannot be made
    folder_unusable, // the world's folder cannot be opened or locked
    folder_unreadable,  // the world's folder cannot be listed
    // A change that a killed run left cannot be finished: its line is printed.
    recovery_stopped,
    file_unusable,   // a file cannot be made (or its name looked at), or is no regular file
    write_failed,    // a write, the flush to disk or a move failed: the old world stands
    // A move failed after the commit point and the moves made could not be
    // taken back: the next program of the kit that opens the world finishes
    // the new one.
    left_to_finish,
    // The new world stands, but what the change leaves behind could not all
    // be removed (reason says why): the next program of the kit removes it.
    done_with_leftover,
};

struct ChangeResult {
    Change change;
    std::string shown_name;  // the file or folder, as the world names it
    std::string reason;      // the system's words for what went wrong, "" for exists and another_maker
};

// The staging folder itself could not be made: the reason of a file_unusable
// result then says so, naming the world's folder.
std::string staging_folder_reason(const std::string& reason);

// Opens the world's folder (making it when it is missing), takes the making
// lock, finishes or removes what killed runs left (each change it finishes
// said in one line on standard error, with program in front) and finds the
// world's files as they are named there.  The staging folder carries the
// program's name (".krvcre-XXXXXX").
ChangeResult begin_world_change(const char* program);

// Whether the folder held the file when the change began.
bool world_file_listed(int kind);
// Whether the folder held any file of the world when the change began.
bool any_world_file_listed();

// At a file's turn: an existing one refused when refuse_existing, anything
// but a regular file or a link refused, and the staged file made.
ChangeResult stage_world_file(int kind, bool refuse_existing);

// Appends bytes to a staged file.
ChangeResult write_staged_file(int kind, const void* bytes, std::size_t count);

// Flushes the staged files to disk, writes the journal and moves them into
// place, all or none.  Returns done (or done_with_leftover) only when the
// new world stands; the staging is then gone and the folder is kept.
ChangeResult put_staged_files_in_place();

// The warning of a change that is done but left some of itself behind
// (done_with_leftover), the same in every maker: one line on standard error
// with program in front.
void warn_about_leftover(const char* program, const ChangeResult& result);

// Ends a change for a program that goes on after it (a test or fuzz target
// that replaces a world again in the same process): the staged files'
// handles closed, whatever is still staged removed (and the world's folder,
// when the change made it and did not succeed), the making lock released.
// A program that ends after its change need not call it.
void end_world_change();

// What a name holds, refused when it may not be replaced (refuse_existing,
// or no regular file or link); mode gets the permission bits the new file
// takes.  For a file that is not one of the world's (a trial world).
ChangeResult examine_replaced_name(const std::string& shown_name, const EntryStatus& status, bool refuse_existing,
                                   unsigned& mode);
