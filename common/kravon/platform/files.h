// Files, and the game's DOS-style paths on a POSIX file system.
//
// The game names its files as DOS does (".\DATA\krvsect", ".\data\logfile").
// dos_path_to_host turns such a name into a path of this system: every
// backslash becomes '/', and a component (directory or file) that does not
// exist in the exact case is matched against the directory's entries without
// regard to case, as DOS would match it.  A component that matches nothing
// keeps the case written, so new files and directories take that case.
//
// Everything else here takes host paths and works on raw bytes: no newline
// translation ever happens.  Handles are small non-negative integers;
// a negative handle means the open failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::string dos_path_to_host(const char* dos_path);

// Whether a directory entry of that name exists (a dangling link included),
// whether or not it can be read.
bool file_exists(const std::string& host_path);

int file_open_read(const std::string& host_path);
int file_open_read_write(const std::string& host_path);
// Opens for reading and writing, creating a missing file and cutting an
// existing one to length zero in place.  New files are readable and writable
// by everyone the umask allows.
int file_create(const std::string& host_path);
// Makes the directory that would hold host_path when it is missing (one level).
bool make_parent_directory(const std::string& host_path);

// Transfers: the number of bytes moved, or -1 on an error.  A read keeps
// reading until count bytes have arrived or the file ends.
long file_read(int handle, void* buffer, std::size_t count);
long file_write(int handle, const void* buffer, std::size_t count);

enum class SeekFrom { start, current, end };
// The new position, or -1.
long file_seek(int handle, long offset, SeekFrom from);
void file_close(int handle);

// The system's error number of the last failed call.
int file_last_error();
