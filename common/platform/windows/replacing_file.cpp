// A file that appears only when it is complete, on Windows: the temporary
// file beside the target is made with CreateFileW (its name on the cleanup
// list first, with the handle that holds it open), written through a stream
// in binary mode, and moved onto the target with MoveFileExW.  When someone
// holds the target open (a viewer showing the old picture) MoveFileExW
// cannot replace it; ReplaceFileW can, when that someone shares the file for
// deletion, and the old file goes under a backup name that is removed at once.

#include <platform/replacing_file.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>

#include <platform/files.h>
#include <platform/portable/system.h>
#include <platform/signals.h>

#include "native.h"

namespace {

std::string directory_of(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos) return ".";
    if (cut == 0) return path.substr(0, 1);
    return path.substr(0, cut);
}

}  // namespace

ReplacingCheck check_replacing_file(const std::string& final_path) {
    const std::string folder = directory_of(final_path);
    const DWORD attributes = GetFileAttributesW(wide_path(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {errno_of_windows_error(GetLastError()), nullptr};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return {ENOTDIR, nullptr};
    // Whether the folder may be written into shows when the file is made:
    // Windows' access lists have no cheap question for it.
    return replacing_check_of(entry_status(final_path));
}

ReplacingCheck begin_replacing_file(const std::string& final_path, const char* stem, ReplacingFile& file) {
    file = {nullptr, "", final_path, nullptr};
    const ReplacingCheck check = check_replacing_file(final_path);
    if (!check.ok()) return check;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char* entry = add_cleanup_path(directory_of(final_path) + "\\." + stem + "-XXXXXX", CleanupKind::file);
        if (entry == nullptr) return {ENAMETOOLONG, nullptr};
        fill_in_random_name(entry);
        const int handle = create_new_file(entry, entry);
        if (handle < 0) {
            const int error = file_last_error();
            drop_cleanup_path(entry);
            if (error == EEXIST) continue;
            return {error, nullptr};
        }
        file.stream = _fdopen(handle, "wb");
        if (file.stream == nullptr) {
            const int error = errno;
            file_close(handle);
            cleanup_path_held_open(entry, INVALID_HANDLE_VALUE);
            remove_cleanup_path(entry);
            return {error, nullptr};
        }
        file.temporary_path = entry;
        file.cleanup_entry = entry;
        return {0, nullptr};
    }
    return {EEXIST, nullptr};
}

int finish_replacing_file(ReplacingFile& file) {
    int error = 0;
    if (std::fflush(file.stream) != 0 || std::ferror(file.stream)) error = errno != 0 ? errno : EIO;
    if (std::fclose(file.stream) != 0 && error == 0) error = errno;
    file.stream = nullptr;
    cleanup_path_held_open(file.cleanup_entry, INVALID_HANDLE_VALUE);
    if (error == 0) {
        const DiskChange change;
        const std::wstring from = wide_path(file.temporary_path);
        const std::wstring to = wide_path(file.final_path);
        bool moved = MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING);
        if (!moved && GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) {
            const std::wstring backup = from + L"-replaced";
            moved = ReplaceFileW(to.c_str(), from.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
            if (moved) DeleteFileW(backup.c_str());
        }
        if (!moved) error = errno_of_windows_error(GetLastError());
    }
    if (error != 0) {
        remove_cleanup_path(file.cleanup_entry);
    } else {
        drop_cleanup_path(file.cleanup_entry);
    }
    file.cleanup_entry = nullptr;
    return error;
}

void abandon_replacing_file(ReplacingFile& file) {
    if (file.stream != nullptr) std::fclose(file.stream);
    file.stream = nullptr;
    if (file.cleanup_entry != nullptr) {
        cleanup_path_held_open(file.cleanup_entry, INVALID_HANDLE_VALUE);
        remove_cleanup_path(file.cleanup_entry);
    }
    file.cleanup_entry = nullptr;
}
