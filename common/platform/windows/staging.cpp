// The staged world on Windows.  As on POSIX, every path the run makes is on
// the signal module's cleanup list before its file or folder exists, and a
// staged file's entry knows the handle that holds it open, since Windows
// removes no open file.
//
// The moves: a staged file whose name is free goes there with MoveFileExW
// without MOVEFILE_REPLACE_EXISTING, so it never replaces what appeared in
// the meantime; one that replaces a file goes there with ReplaceFileW, which
// keeps the old file under a backup name in the staging folder.  That is the
// exchange of the POSIX version: the old file can be put back, and it may
// stay open in a reader that opened it before the moves (readers share
// their files for deletion, and ReplaceFileW needs nothing more).  MoveFileExW
// could not do this: it fails while anyone holds the name's file open.
// Every move is written through before the next one starts, so the folder
// needs no flush of its own.  A staged file is closed before it moves.

#include <platform/staging.h>

#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <platform/clock.h>
#include <platform/files.h>
#include <platform/folder_lock.h>
#include <platform/signals.h>

#include "native.h"

namespace {

constexpr char staging_prefix[] = ".krvcre-";
// The old file a staged one replaced, beside it in the staging folder.
constexpr char replaced_prefix[] = "replaced-";
constexpr DWORD written_through = MOVEFILE_WRITE_THROUGH;

struct StagedFile {
    std::string name;
    char* entry;    // its path on the cleanup list, nullptr once nothing is left under it
    int handle;     // open until it moves
    HANDLE native;  // what the handle stood for when the file was made
};

struct Staging {
    int folder = -1;  // the world's folder, -1 when there is none
    std::string folder_path;
    std::string staged_path;       // the staging folder, "" until it is made
    char* staged_entry = nullptr;  // its path on the cleanup list
    std::vector<StagedFile> files;
    char* beside_entry = nullptr;  // a trial world's temporary file
    int beside_handle = -1;
};

Staging staging;

std::wstring in_folder(const std::string& folder, const std::string& name) { return wide_path(folder + "\\" + name); }

// Empties and removes one staging folder of a killed run.
void remove_leftover(const std::string& name) {
    const std::string path = staging.folder_path + "\\" + name;
    const int leftover = folder_open(path);
    if (leftover < 0) return;
    for (const std::string& entry : folder_entries(leftover)) DeleteFileW(in_folder(path, entry).c_str());
    file_close(leftover);
    RemoveDirectoryW(wide_path(path).c_str());
}

// Makes the staging folder; the name is on the cleanup list first, then filled in.
int make_staging_folder() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        char* path = add_cleanup_path(staging.folder_path + "\\" + staging_prefix + "XXXXXX", CleanupKind::folder);
        if (path == nullptr) return file_fail(ENAMETOOLONG);
        fill_in_random_name(path);
        const int error = make_folder(path, {0700});
        if (error == 0) {
            SetFileAttributesW(wide_path(path).c_str(), FILE_ATTRIBUTE_HIDDEN);
            staging.staged_path = path;
            staging.staged_entry = path;
            return 0;
        }
        drop_cleanup_path(path);
        if (error != EEXIST) return file_fail(error);
    }
    return file_fail(EEXIST);
}

enum class Moved { not_moved, replaced, placed };

std::wstring target_of(const StagedMove& move) { return in_folder(staging.folder_path, move.name); }
std::wstring staged_of(const StagedMove& move) { return in_folder(staging.staged_path, move.name); }
std::wstring backup_of(const StagedMove& move) { return in_folder(staging.staged_path, replaced_prefix + move.name); }

Moved move_one(const StagedMove& move, int& error) {
    const DiskChange change;
    if (move.replaces) {
        // ReplaceFileW refuses a read-only file, which a rename on POSIX
        // replaces: the attribute is taken off for the move, and the new file
        // takes the old one's attributes, read-only included.
        const std::wstring target = target_of(move);
        const DWORD attributes = GetFileAttributesW(target.c_str());
        const bool read_only = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
        if (read_only) SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        if (ReplaceFileW(target.c_str(), staged_of(move).c_str(), backup_of(move).c_str(),
                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
            if (read_only) SetFileAttributesW(target.c_str(), attributes);
            return Moved::replaced;
        }
        error = errno_of_windows_error(GetLastError());
        if (read_only) SetFileAttributesW(target.c_str(), attributes);
        return Moved::not_moved;
    } else if (MoveFileExW(staged_of(move).c_str(), target_of(move).c_str(), written_through)) {
        return Moved::placed;
    }
    error = errno_of_windows_error(GetLastError());
    return Moved::not_moved;
}

void take_back(const StagedMove& move, Moved how) {
    const DiskChange change;
    if (how == Moved::replaced) {
        // The new file may have taken a read-only attribute from the old one,
        // which was taken off the old one for the move.
        const std::wstring target = target_of(move);
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        if (ReplaceFileW(target.c_str(), backup_of(move).c_str(), staged_of(move).c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                         nullptr, nullptr) &&
            attributes != INVALID_FILE_ATTRIBUTES) {
            SetFileAttributesW(target.c_str(), attributes);
        }
    }
    if (how == Moved::placed) MoveFileExW(target_of(move).c_str(), staged_of(move).c_str(), written_through);
}

void close_staged_files() {
    for (StagedFile& file : staging.files) {
        if (file.entry != nullptr) cleanup_path_held_open(file.entry, INVALID_HANDLE_VALUE);
        // Only a handle that still stands for the staged file: one its caller
        // closed may have been given to another file since.
        if (file.handle >= 0 && native_handle(file.handle) == file.native) file_close(file.handle);
        file.handle = -1;
    }
}

}  // namespace

void staging_use_folder(int folder, const std::string& folder_path) {
    staging.folder = folder;
    staging.folder_path = folder_path;
}

void staging_remove_leftovers() {
    if (staging.folder < 0) return;
    for (const std::string& name : folder_entries(staging.folder)) {
        if (name.compare(0, sizeof staging_prefix - 1, staging_prefix) != 0) continue;
        if (entry_status_at(staging.folder, name).kind == EntryKind::directory) remove_leftover(name);
    }
}

int staging_create(const std::string& name, const FileAccess&, bool& folder_failed) {
    folder_failed = false;
    if (staging.staged_entry == nullptr && make_staging_folder() != 0) {
        folder_failed = true;
        return -1;
    }
    char* entry = add_cleanup_path(staging.staged_path + "\\" + name, CleanupKind::file);
    if (entry == nullptr) return file_fail(ENAMETOOLONG);
    const int handle = create_new_file(entry, entry);
    staging.files.push_back({name, entry, handle, native_handle(handle)});
    return handle;
}

int staging_create_beside(const std::string& path, unsigned) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        char* entry = add_cleanup_path(path + "." + (staging_prefix + 1) + "XXXXXX", CleanupKind::file);
        if (entry == nullptr) return file_fail(ENAMETOOLONG);
        fill_in_random_name(entry);
        const int handle = create_new_file(entry, entry);
        if (handle >= 0) {
            staging.beside_entry = entry;
            staging.beside_handle = handle;
            return handle;
        }
        drop_cleanup_path(entry);
        if (file_last_error() != EEXIST) return -1;
    }
    return file_fail(EEXIST);
}

int staging_move_into_place(const std::vector<StagedMove>& moves, int& failed) {
    failed = static_cast<int>(moves.size());
    const int lock = lock_world_for_moving(staging.folder_path);
    if (lock < 0) return errno;
    hold_ending_signals();
    close_staged_files();
    std::vector<Moved> done(moves.size(), Moved::not_moved);
    int error = 0;
    failed = -1;
    for (std::size_t i = 0; i < moves.size() && error == 0; ++i) {
        done[i] = move_one(moves[i], error);
        if (error != 0) failed = static_cast<int>(i);
        // Half way through the moves: a test holds the maker here to show
        // that readers wait for the whole new world.
        if (i == 0) pause_point("moving");
    }
    if (error != 0) {
        for (std::size_t i = moves.size(); i-- > 0;) take_back(moves[i], done[i]);
        unlock_world(lock);
        return error;
    }
    unlock_world(lock);
    return 0;
}

int staging_move_beside_into_place(const std::string& path) {
    hold_ending_signals();
    const DiskChange change;
    cleanup_path_held_open(staging.beside_entry, INVALID_HANDLE_VALUE);
    if (staging.beside_handle >= 0) file_close(staging.beside_handle);
    staging.beside_handle = -1;
    const std::wstring from = wide_path(staging.beside_entry);
    const std::wstring to = wide_path(path);
    bool moved = MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | written_through);
    if (!moved && GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // The file is open somewhere (a reader): replaced all the same, with
        // the old one under a backup name that goes once it is free.
        const std::wstring backup = from + L"-replaced";
        moved = ReplaceFileW(to.c_str(), from.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
        if (moved) DeleteFileW(backup.c_str());
    }
    if (!moved) return errno_of_windows_error(GetLastError());
    drop_cleanup_path(staging.beside_entry);
    staging.beside_entry = nullptr;
    return 0;
}

void staging_finish() {
    close_staged_files();
    if (!staging.staged_path.empty()) {
        // What is left in the staging folder: the old files the moves replaced.
        const int staged = folder_open(staging.staged_path);
        if (staged >= 0) {
            for (const std::string& entry : folder_entries(staged)) DeleteFileW(in_folder(staging.staged_path, entry).c_str());
            file_close(staged);
        }
    }
    for (StagedFile& file : staging.files) {
        if (file.entry != nullptr) drop_cleanup_path(file.entry);
        file.entry = nullptr;
    }
    if (staging.staged_entry != nullptr) remove_cleanup_path(staging.staged_entry);
    staging.staged_entry = nullptr;
    staging.staged_path.clear();
    staging.files.clear();
}
