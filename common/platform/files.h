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
#include <vector>

std::string dos_path_to_host(const char* dos_path);
// The same, with the error number of a lookup that failed on the way (a
// folder that could not be listed, a name that could not be looked at) in
// error, 0 when none did: only a name that is not there is missing, and a
// path whose lookup failed must not be taken for one.
std::string dos_path_to_host(const char* dos_path, int& error);

// The last component of a DOS name (".\DATA\krvsect" gives "krvsect").
std::string dos_file_name(const std::string& dos_path);
// Whether two names are one for DOS, which compares them without regard to
// case, in ASCII.
bool same_dos_name(const std::string& a, const std::string& b);

// Whether a directory entry of that name exists (a dangling link included),
// whether or not it can be read.
bool file_exists(const std::string& host_path);

int file_open_read(const std::string& host_path);
int file_open_read_write(const std::string& host_path);
// Opens for reading and writing, creating a missing file and cutting an
// existing one to length zero in place.  New files are readable and writable
// by everyone the umask allows.
int file_create(const std::string& host_path);

// Transfers: the number of bytes moved, or -1 on an error.  A read keeps
// reading until count bytes have arrived or the file ends.  Counts and
// positions are 64-bit on every system (long is 32 bits on Windows, and a
// ship file of a hundred million records is larger than 2 GB).
int64_t file_read(int handle, void* buffer, std::size_t count);
int64_t file_write(int handle, const void* buffer, std::size_t count);

enum class SeekFrom { start, current, end };
// The new position, or -1.
int64_t file_seek(int handle, int64_t offset, SeekFrom from);
void file_close(int handle);

// A data file of a world opened as every reader of a world opens it, for
// reading only (or, for_update, for reading and writing): never blocking (a
// FIFO cannot hang the open), and never taking anything but a regular file
// for a data file.
struct OpenedDataFile {
    int handle;               // the handle, or -1
    int error;                // the error number of a failed open (ENOENT: the file is missing), else 0
    const char* not_regular;  // for a file that exists but is no regular file: what it is ("a directory", ...)
    int64_t size = 0;         // the size of the opened file in bytes, as the open found it
};
OpenedDataFile open_data_file(const std::string& host_path, bool for_update = false);
// The reason of a failed open in words: the system's text for the error, or
// "is <what it is>, not a data file".
std::string open_failure_reason(const OpenedDataFile& opened);

// The system's error number of the last failed call.
int file_last_error();
// Records error as the last failure and returns -1, for failures found
// outside the calls of this module.
int file_fail(int error);

// What a name in a folder is, looked at without following a symbolic link
// (lstat): nothing ever reaches a file through a link by this.
enum class EntryKind { missing, regular, link, directory, fifo, device, socket, other };
struct EntryStatus {
    EntryKind kind;
    unsigned mode;  // permission bits (07777) of what is there
    int error;      // errno when the name could not be looked at (not ENOENT), else 0
};
EntryStatus entry_status_at(int folder, const std::string& name);
EntryStatus entry_status(const std::string& host_path);
// "a directory", "a FIFO", ... for a kind that is not a plain file or link.
const char* entry_kind_text(EntryKind kind);

// The names in an open folder (without "." and ".."), in the folder's order:
// 0, or the error number of a listing that failed (names then holds what
// was read before it).
int folder_entries(int folder, std::vector<std::string>& names);

// The process's file creation mask (umask), left as it is.
unsigned file_creation_mask();

// Makes a folder; 0 or the error number.
int make_folder(const std::string& host_path, unsigned mode);
// Opens a folder for the *_at calls; -1 on failure (file_last_error).
int folder_open(const std::string& host_path);

// Makes a new file of that name in the folder, exclusively and never through
// a link, with exactly these permission bits whatever the umask.  The handle
// is open for reading and writing; -1 on failure (file_last_error).
int file_create_new_at(int folder, const std::string& name, unsigned mode);

// Flushes a file's or a folder's content to the disk: 0 or the error number.
int file_sync(int handle);
// Starts writing a file's content to the disk without waiting for it, so that
// a later file_sync finds little left to do.  A hint: errors show at file_sync.
void file_start_sync(int handle);
