// Files on Windows.  Every file is opened with CreateFileW and shares reading,
// writing and deletion with everyone, so that a reader holding a world's
// files never stops a maker from moving the new world onto their names
// (ReplaceFileW needs the replaced file shared for deletion), and a maker's
// staged files can be moved while they are open.  Handles are numbers of the
// C runtime in binary mode; the transfers go straight to ReadFile and
// WriteFile, so no byte is ever translated.
//
// The game's DOS names need no mapping here: Windows takes ".\DATA\krvsect"
// as it is and matches names without regard to case.  What a name is comes
// from its attributes and, for a name that is neither a folder nor a link,
// from GetFileType on the opened name: NUL, CON, COM1 and named pipes open as
// files would, and only their type tells them apart from a data file.

#include <platform/files.h>

#include <io.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include <platform/portable/system.h>

#include "native.h"

namespace {

int saved_error = 0;

constexpr DWORD share_everything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The folders opened by folder_open, by handle number, with their paths:
// the *_at calls name their files through them.
std::map<int, std::string> open_folders;

// Only these say that nothing is there: a name Windows cannot take, or one it
// may not look at, is something else.
bool is_missing_error(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_BAD_NETPATH;
}

HANDLE open_native(const std::string& path, DWORD access, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileW(wide_path(path).c_str(), access, share_everything, nullptr, disposition, flags, nullptr);
}

// What an opened name is, by its type and attributes.
EntryKind kind_of_handle(HANDLE handle) {
    switch (GetFileType(handle)) {
        case FILE_TYPE_CHAR: return EntryKind::device;
        case FILE_TYPE_PIPE: return EntryKind::fifo;
        case FILE_TYPE_DISK: break;
        default: return EntryKind::other;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return EntryKind::regular;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::directory;
    return EntryKind::regular;
}

const char* data_file_kind(EntryKind kind) {
    switch (kind) {
        case EntryKind::directory: return "a directory";
        case EntryKind::fifo: return "a FIFO";
        case EntryKind::device: return "a device";
        default: return "not a regular file";
    }
}

int opened_or_failed(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) return fail_with_last_error();
    return handle_number(handle);
}

}  // namespace

// --- What the Windows modules share --------------------------------------------

std::wstring wide_path(const std::string& path) {
    std::wstring wide;
    if (path.empty()) return wide;
    const int length = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    wide.resize(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
    for (wchar_t& c : wide) {
        if (c == L'/') c = L'\\';
    }
    return wide;
}

bool wide_path_into(const char* path, wchar_t* wide, int capacity) {
    const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, wide, capacity);
    if (length <= 0) return false;
    for (int i = 0; i < length; ++i) {
        if (wide[i] == L'/') wide[i] = L'\\';
    }
    return true;
}

std::string narrow_name(const wchar_t* name) {
    const int length = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return "";
    std::string narrow(static_cast<std::size_t>(length - 1), '\0');
    WideCharToMultiByte(CP_ACP, 0, name, -1, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

int errno_of_windows_error(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS: return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH: return ENOENT;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME: return EINVAL;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
        case ERROR_LOCK_VIOLATION:
        case ERROR_IO_PENDING: return EWOULDBLOCK;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
        case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_INVALID_HANDLE: return EBADF;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        case ERROR_NEGATIVE_SEEK:
        case ERROR_INVALID_PARAMETER: return EINVAL;
        default: return EIO;
    }
}

int fail_with_last_error() {
    saved_error = errno_of_windows_error(GetLastError());
    return -1;
}

int handle_number(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) return -1;
    const int number = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (number < 0) {
        CloseHandle(handle);
        saved_error = EMFILE;
    }
    return number;
}

HANDLE native_handle(int handle) {
    if (handle < 0) return INVALID_HANDLE_VALUE;
    return reinterpret_cast<HANDLE>(_get_osfhandle(handle));
}

std::string folder_path_of(int folder) {
    const auto found = open_folders.find(folder);
    return found == open_folders.end() ? std::string() : found->second;
}

// --- The files interface ----------------------------------------------------------

// Windows takes a DOS name as it is and matches names in any case itself.
// The host path is written the way the POSIX layer writes it all the same,
// with '/' between the components and each component that exists in the
// case it has there, so that everything that shows a host path (krvdump's
// "path") reads the same on both systems.
std::string component_as_found(const std::string& folder, const std::string& name, int& error) {
    const bool plain = !name.empty() && name != "." && name != ".." && name.find_first_of("*?:") == std::string::npos;
    if (!plain) return name;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(wide_path(folder.empty() ? name : folder + "/" + name).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        // Only a name that is not there (or a folder on the way that is not)
        // is missing; any other failure of the lookup is the path's.
        const DWORD failure = GetLastError();
        if (!is_missing_error(failure) && failure != ERROR_DIRECTORY) error = errno_of_windows_error(failure);
        return name;
    }
    FindClose(search);
    return narrow_name(found.cFileName);
}

bool file_exists(const std::string& host_path) {
    if (GetFileAttributesW(wide_path(host_path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    return !is_missing_error(GetLastError());
}

int file_open_read(const std::string& host_path) {
    return opened_or_failed(open_native(host_path, GENERIC_READ, OPEN_EXISTING));
}

int file_open_read_write(const std::string& host_path) {
    return opened_or_failed(open_native(host_path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING));
}

int file_create(const std::string& host_path) {
    // Opened or made, then cut to length zero in place, as O_TRUNC does:
    // CREATE_ALWAYS would refuse a hidden file and give a new file's attributes.
    const HANDLE handle = open_native(host_path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE) return fail_with_last_error();
    if (!SetEndOfFile(handle)) {
        fail_with_last_error();
        CloseHandle(handle);
        return -1;
    }
    return handle_number(handle);
}

int64_t file_read(int handle, void* buffer, std::size_t count) {
    const HANDLE native = native_handle(handle);
    if (native == INVALID_HANDLE_VALUE) {
        saved_error = EBADF;
        return -1;
    }
    std::size_t done = 0;
    while (done < count) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(native, static_cast<char*>(buffer) + done, piece, &got, nullptr)) {
            const DWORD error = GetLastError();
            // The writer of a pipe has gone: that is its end of file.
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;
            saved_error = errno_of_windows_error(error);
            return done > 0 ? static_cast<int64_t>(done) : -1;
        }
        if (got == 0) break;
        done += got;
    }
    return static_cast<int64_t>(done);
}

int64_t file_write(int handle, const void* buffer, std::size_t count) {
    const HANDLE native = native_handle(handle);
    if (native == INVALID_HANDLE_VALUE) {
        saved_error = EBADF;
        return -1;
    }
    std::size_t done = 0;
    while (done < count) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        DWORD put = 0;
        if (!WriteFile(native, static_cast<const char*>(buffer) + done, piece, &put, nullptr)) {
            saved_error = errno_of_windows_error(GetLastError());
            return done > 0 ? static_cast<int64_t>(done) : -1;
        }
        if (put == 0) break;
        done += put;
    }
    return static_cast<int64_t>(done);
}

int64_t file_seek(int handle, int64_t offset, SeekFrom from) {
    const DWORD method = from == SeekFrom::start ? FILE_BEGIN : from == SeekFrom::current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(native_handle(handle), distance, &position, method)) return fail_with_last_error();
    return position.QuadPart;
}

void file_close(int handle) {
    if (handle < 0) return;
    open_folders.erase(handle);
    _close(handle);
}

int file_last_error() { return saved_error; }

int file_fail(int error) {
    saved_error = error;
    return -1;
}

EntryStatus entry_status(const std::string& host_path) {
    const std::wstring wide = wide_path(host_path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (is_missing_error(error)) return {EntryKind::missing, 0, 0};
        return {EntryKind::other, 0, errno_of_windows_error(error)};
    }
    // Windows has no permission bits: a read-only file is one nobody may write.
    const unsigned mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444u : 0666u;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return {EntryKind::link, mode, 0};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {EntryKind::directory, 0777u, 0};
    // A device name (NUL, COM1) or a pipe looks like a file by its attributes.
    const HANDLE handle = CreateFileW(wide.c_str(), 0, share_everything, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {EntryKind::regular, mode, 0};
    const EntryKind kind = kind_of_handle(handle);
    CloseHandle(handle);
    return {kind, mode, 0};
}

EntryStatus entry_status_at(int folder, const std::string& name) {
    return entry_status(folder_path_of(folder) + "\\" + name);
}

EntryStatus handle_status(int handle) {
    const HANDLE native = native_handle(handle);
    if (native == INVALID_HANDLE_VALUE) return {EntryKind::other, 0, EBADF};
    const EntryKind kind = kind_of_handle(native);
    return {kind, kind == EntryKind::directory ? 0777u : 0666u, 0};
}

bool open_to_others(unsigned, unsigned) { return false; }

int folder_entries(int folder, std::vector<std::string>& names) {
    names.clear();
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(wide_path(folder_path_of(folder) + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return saved_error = errno_of_windows_error(GetLastError());
    do {
        const std::string name = narrow_name(found.cFileName);
        if (name != "." && name != ".." && !name.empty()) names.push_back(name);
    } while (FindNextFileW(search, &found));
    const DWORD ended = GetLastError();
    FindClose(search);
    return ended == ERROR_NO_MORE_FILES ? 0 : saved_error = errno_of_windows_error(ended);
}

// Windows has no umask: new files get what the folder gives them.
unsigned file_creation_mask() { return 0; }

int make_folder(const std::string& host_path, const FileAccess&) {
    const DiskChange change;
    if (!CreateDirectoryW(wide_path(host_path).c_str(), nullptr)) return saved_error = errno_of_windows_error(GetLastError());
    return 0;
}

int folder_open(const std::string& host_path) {
    const HANDLE handle = open_native(host_path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) return fail_with_last_error();
    if (kind_of_handle(handle) != EntryKind::directory) {
        CloseHandle(handle);
        return file_fail(ENOTDIR);
    }
    const int number = handle_number(handle);
    if (number >= 0) open_folders[number] = host_path;
    return number;
}

int create_new_file(const std::string& path, const char* cleanup_entry) {
    const DiskChange change;
    // CREATE_NEW refuses any name that is there, a link included.
    const HANDLE handle = open_native(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    if (handle == INVALID_HANDLE_VALUE) return fail_with_last_error();
    if (cleanup_entry != nullptr) cleanup_path_held_open(cleanup_entry, handle);
    return handle_number(handle);
}

int file_create_new_at(int folder, const std::string& name, const FileAccess&) {
    return create_new_file(folder_path_of(folder) + "\\" + name, nullptr);
}

// Windows keeps who may open a file in its access list, which a new file
// takes from its folder.
int give_access(int, const FileAccess&) { return 0; }

int file_sync(int handle) {
    const HANDLE native = native_handle(handle);
    if (FlushFileBuffers(native)) return 0;
    const DWORD error = GetLastError();
    // A folder takes no flush on Windows; the moves into it are written
    // through (MOVEFILE_WRITE_THROUGH), which is what a folder's flush is for.
    if (!open_folders.contains(handle)) return saved_error = errno_of_windows_error(error);
    return 0;
}

// Windows has no call that starts a write-back without waiting for it.
void file_start_sync(int) {}

OpenedDataFile open_data_file(const std::string& host_path, bool for_update) {
    const DWORD access = GENERIC_READ | (for_update ? GENERIC_WRITE : 0);
    const HANDLE handle = open_native(host_path, access, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A folder opened for writing is refused as access denied: say what it is.
        const DWORD attributes = GetFileAttributesW(wide_path(host_path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return {-1, 0, data_file_kind(EntryKind::directory)};
        }
        return {-1, errno_of_windows_error(error), nullptr};
    }
    const EntryKind kind = kind_of_handle(handle);
    if (kind != EntryKind::regular) {
        CloseHandle(handle);
        return {-1, 0, data_file_kind(kind)};
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle, &size)) size.QuadPart = 0;
    const int number = handle_number(handle);
    if (number < 0) return {-1, saved_error, nullptr};
    return {number, 0, nullptr, static_cast<int64_t>(size.QuadPart)};
}

OpenedDataFile open_data_file_at(int folder, const std::string& name) {
    return open_data_file(folder_path_of(folder) + "\\" + name, false);
}
