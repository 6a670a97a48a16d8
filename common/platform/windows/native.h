// What the Windows modules of the platform layer share.
//
// The layer's interface speaks in small integer handles, host paths as byte
// strings and errno numbers, as the POSIX one does.  Here a handle is a
// number of the C runtime (_open_osfhandle) wrapping a Windows HANDLE, a path
// is taken in the ANSI code page (the code page of the program's argv) and
// handed to the wide-character calls, and a Windows error code is turned
// into the errno that means the same, so that the callers' checks (ENOENT is
// missing, EWOULDBLOCK is held by another, EPIPE is a reader gone) hold on
// both systems.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

// The path for the wide-character calls: the ANSI code page decoded, '/' as '\'.
std::wstring wide_path(const std::string& path);
// The same without allocating, for the ending handlers: false when it does not fit.
bool wide_path_into(const char* path, wchar_t* wide, int capacity);
// A name from a wide-character call, back in the ANSI code page.
std::string narrow_name(const wchar_t* name);

// The errno that says what a Windows error code says.
int errno_of_windows_error(DWORD error);
// Records GetLastError() as the last failure (file_last_error) and returns -1.
int fail_with_last_error();

// A HANDLE as a handle number of this layer (it then belongs to the number:
// file_close closes it), -1 when it is INVALID_HANDLE_VALUE.
int handle_number(HANDLE handle);
// The HANDLE behind a handle number, INVALID_HANDLE_VALUE for none.
HANDLE native_handle(int handle);

// The path a folder handle (folder_open) was opened with, "" for another handle.
std::string folder_path_of(int folder);

// Calls that make or move a name on the cleanup list's behalf (a staged file,
// a staging folder, a temporary file) hold this while they run, so that an
// ending handler, which runs in a thread of its own on Windows, never removes
// the list while a file is half made; once an ending has begun they wait
// for the program's end instead of making anything.
struct DiskChange {
    DiskChange();
    ~DiskChange();
    DiskChange(const DiskChange&) = delete;
    DiskChange& operator=(const DiskChange&) = delete;
};

// Makes a new file (never opening one that is there, a link included) for
// reading and writing, under DiskChange; with a cleanup entry, the entry is
// told the handle before the file can be seen by an ending handler.
int create_new_file(const std::string& path, const char* cleanup_entry);

// Windows removes no file that is still open: the entry's file is held open
// by this handle, which the ending handler closes before it removes the path.
void cleanup_path_held_open(const char* entry, HANDLE handle);
// The same for whichever entry names this path (the lock file that a maker
// put on the list before it took the lock), if one does.
void cleanup_name_held_open(const std::string& path, HANDLE handle);

// Runs the console event's handler in a thread of its own, as the system
// does when it raises the event (for the pause points of the test builds).
void raise_console_event(DWORD event);

// A name of count random letters and digits written over the "XXXXXX" at
// the end of text, as mkdtemp and mkstemp fill theirs in.
void fill_in_random_name(char* text);
