// The locks that keep the readers of a world and the programs that replace
// it (the creator, the loader) from seeing each other's half work.
//
// A world is replaced by moving finished files onto their names, which takes
// milliseconds; only then may a reader not open its files, or it could take
// some files of the old world and some of the new.  So there are two locks:
//
// - The reading lock, held shared by every reader while it opens its files,
//   and exclusively by a maker only while it moves its files into place.
//   Once its files are open a reader has the world it opened, whatever
//   happens to the names afterwards.
// - The making lock, held by a maker for its whole run, so that two makers
//   never build one world at once.  Readers never take it: a creator that
//   waits at a question holds no reader back.
//
// On this system the reading lock is taken on an open descriptor of the
// world's folder itself, and the making lock on the file ".krvlock" in it,
// which is made when missing and never removed.  Both are released by the
// system when the program ends, however it ends, so a lock left behind by a
// killed run never exists; the file itself means nothing.
#pragma once

#include <string>

#include <platform/files.h>

// The reading lock, shared.  Returns a handle that holds it until
// unlock_world, or -1 with the error number set: ENOENT when there is no such
// folder, EWOULDBLOCK at once when wait is false and a maker is moving its
// files.
int lock_world_for_reading(const std::string& host_folder, bool wait);

// The making lock: -1 with EWOULDBLOCK at once when another maker holds it,
// or with the error number of what else went wrong.  A lock file this makes
// gets the access given (files.h), so that only those who may make the world
// can take the lock and hold its makers off.
int lock_world_for_making(const std::string& host_folder, const FileAccess& access = {0600});

// The reading lock, exclusively, for the moves of a maker (or of whoever
// finishes a killed maker's moves): waits for the readers that are opening
// their files.
int lock_world_for_moving(const std::string& host_folder);

// The making lock for a program that makes no world but removes what a
// killed maker left: taken at once or not at all, and without making the
// lock file, which a reader may have no right to make.  -1 with EWOULDBLOCK
// when a maker holds it, with ENOENT when there is no lock file (so no maker
// of this kit is at work there), or with the error number of what else went
// wrong.
int lock_world_for_cleaning(const std::string& host_folder);

// Releases a lock and closes its handle; -1 is ignored.
void unlock_world(int handle);

// The name of the making lock's file in the world's folder.
extern const char making_lock_name[];
