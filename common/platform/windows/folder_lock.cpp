// The two locks on Windows, which cannot lock a folder: both are byte-range
// locks (LockFileEx) on the one lock file ".krvlock" in the world's folder,
// each on a byte of its own, far past the file's (empty) content.  The
// making lock is byte 0, taken exclusively; the reading lock is byte 1,
// shared by readers and exclusive for a maker's moves.  Windows releases a
// process's locks when it ends, however it ends, so a killed run leaves no
// lock behind; the file itself means nothing and is never removed.
//
// A reader needs the file to lock it.  A world made by this kit always has
// it (the maker made it), but one copied in from elsewhere may not: the
// reader then makes it, and when it may not write in the folder either, no
// maker of this kit can be at work there without having made the file
// first, so it reads without the lock.

#include <platform/folder_lock.h>

#include <io.h>

#include <cerrno>

#include <platform/files.h>

#include "native.h"

const char making_lock_name[] = ".krvlock";

namespace {

constexpr DWORD making_byte = 0;
constexpr DWORD reading_byte = 1;
constexpr DWORD share_everything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE open_lock_file(const std::string& host_folder, DWORD disposition) {
    const std::wstring path = wide_path(host_folder + "\\" + making_lock_name);
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share_everything, nullptr, disposition,
                       FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool folder_exists(const std::string& host_folder) {
    const DWORD attributes = GetFileAttributesW(wide_path(host_folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The lock on one byte: the handle's number, or -1 with errno set.
int locked_or_failed(HANDLE handle, DWORD byte, DWORD flags) {
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errno_of_windows_error(GetLastError());
        return -1;
    }
    OVERLAPPED place{};
    place.Offset = byte;
    if (!LockFileEx(handle, flags, 0, 1, 0, &place)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        errno = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK : errno_of_windows_error(error);
        return -1;
    }
    const int number = handle_number(handle);
    if (number < 0) errno = EMFILE;
    return number;
}

}  // namespace

int lock_world_for_reading(const std::string& host_folder, bool wait) {
    if (!folder_exists(host_folder)) {
        errno = ENOENT;
        return -1;
    }
    HANDLE handle = open_lock_file(host_folder, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) handle = open_lock_file(host_folder, OPEN_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        // A folder the reader may not write in, without the lock file: read
        // unlocked.  A handle on the folder stands for the lock.
        const int folder = folder_open(host_folder);
        if (folder < 0) errno = file_last_error();
        return folder;
    }
    return locked_or_failed(handle, reading_byte, wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
}

int lock_world_for_making(const std::string& host_folder, const FileAccess&) {
    const HANDLE handle = open_lock_file(host_folder, OPEN_ALWAYS);
    const int lock = locked_or_failed(handle, making_byte, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY);
    // A maker that made the folder has the lock file on the cleanup list: an
    // ending must let go of the file before it can remove it.
    if (lock >= 0) cleanup_name_held_open(host_folder + "\\" + making_lock_name, handle);
    return lock;
}

int lock_world_for_moving(const std::string& host_folder) {
    return locked_or_failed(open_lock_file(host_folder, OPEN_ALWAYS), reading_byte, LOCKFILE_EXCLUSIVE_LOCK);
}

int lock_world_for_cleaning(const std::string& host_folder) {
    return locked_or_failed(open_lock_file(host_folder, OPEN_EXISTING), making_byte,
                            LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY);
}

void unlock_world(int handle) {
    if (handle < 0) return;
    // Closing the handle releases its lock.
    file_close(handle);
}
