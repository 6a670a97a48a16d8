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
    unsigned mode = 0;        // its permission bits (07777), as the open found them
};
OpenedDataFile open_data_file(const std::string& host_path, bool for_update = false);
// The same for the file of that name in an open folder (folder_open), so that
// whatever happens to the folder's name, the file is the folder's.
OpenedDataFile open_data_file_at(int folder, const std::string& name);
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
    unsigned mode;   // permission bits (07777) of what is there
    int error;       // errno when the name could not be looked at (not ENOENT), else 0
    int owner = -1;  // its user and group ids; -1 where the system has none (Windows)
    int group = -1;
};
EntryStatus entry_status_at(int folder, const std::string& name);
EntryStatus entry_status(const std::string& host_path);
// What an open handle is (fstat).
EntryStatus handle_status(int handle);

// Whether every user of the host may get at a file of this mode in a folder
// of that mode: the folder lets others through, and the file lets them read
// or write it or the folder lets them put another in its place.  Never on
// Windows, whose rights are access lists that the kit leaves to the
// administrator.
bool open_to_others(unsigned folder_mode, unsigned file_mode);
// "a directory", "a FIFO", ... for a kind that is not a plain file or link.
const char* entry_kind_text(EntryKind kind);

// The names in an open folder (without "." and ".."), in the folder's order:
// 0, or the error number of a listing that failed (names then holds what
// was read before it).
int folder_entries(int folder, std::vector<std::string>& names);

// The process's file creation mask (umask), left as it is.
unsigned file_creation_mask();

// Who a new file or folder belongs to, and its permission bits.  A group's
// bits are given only to the group asked for: a file that cannot be given
// to it (the maker is neither root nor in that group) keeps the group the
// system gave it without them, so it is never open to a group by mistake.
// Windows takes none of this.
struct FileAccess {
    unsigned mode;   // the permission bits (07777)
    int owner = -1;  // the user id to give it, -1 for the maker's; root alone can give another
    int group = -1;  // the group id to give it, -1 for the one the system gives
};

// Makes a folder with exactly this access whatever the umask; 0 or the error number.
int make_folder(const std::string& host_path, const FileAccess& access);
// Opens a folder for the *_at calls; -1 on failure (file_last_error).
int folder_open(const std::string& host_path);

// Makes a new file of that name in the folder, exclusively and never through
// a link, with exactly this access whatever the umask (only its owner's bits
// until owner and group are settled).  The handle is open for reading and
// writing; -1 on failure (file_last_error).
int file_create_new_at(int folder, const std::string& name, const FileAccess& access);

// Gives an open file or folder this access; 0 or the error number.
int give_access(int handle, const FileAccess& access);

// Flushes a file's or a folder's content to the disk: 0 or the error number.
int file_sync(int handle);
// Starts writing a file's content to the disk without waiting for it, so that
// a later file_sync finds little left to do.  A hint: errors show at file_sync.
void file_start_sync(int handle);
