// A lock on the folder that holds a world.  The creator holds it exclusively
// for its whole run, so that two creators never build one world at once; the
// printout (and every other reader) holds it shared while it opens its files,
// so that it reads either the old world or the new one, never a mix.  The lock
// is taken on an open descriptor of the folder itself, so no lock file is ever
// left among the world's files.
#pragma once

#include <string>

enum class FolderLock { shared, exclusive };

// Opens the folder and locks it.  Returns the descriptor, which holds the
// lock until it is closed (or the program ends), or -1 with errno set: when
// wait is false and another writer holds the lock, EWOULDBLOCK at once.  An
// exclusive lock that finds only readers in its way (they hold it for the
// moment it takes to open their files) waits for them, two seconds at most.
int lock_folder(const std::string& host_path, FolderLock kind, bool wait);

// Releases the lock and closes the descriptor.
void unlock_folder(int handle);
