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
// A staged file is closed before it moves.
//
// What reaches the disk when: every staged file is flushed (FlushFileBuffers)
// by the caller; the journal is written as "journal-new", flushed and moved
// onto its name with MOVEFILE_WRITE_THROUGH, which returns only once the
// rename is on the disk (the commit point); after the last move the journal
// is flushed once more, which on NTFS writes the file system's log, and with
// it every rename made before, to the disk (Windows has no flush of a
// folder); and only then is the journal removed.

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

// The old file a staged one replaced, beside it in the staging folder.
constexpr char replaced_prefix[] = "replaced-";
constexpr char journal_being_written[] = "journal-new";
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
    std::string maker;
    std::string staged_path;       // the staging folder, "" until it is made
    char* staged_entry = nullptr;  // its path on the cleanup list
    std::vector<StagedFile> files;
    char* beside_entry = nullptr;  // a trial world's temporary file
    int beside_handle = -1;
};

Staging staging;

std::wstring in_folder(const std::string& folder, const std::string& name) { return wide_path(folder + "\\" + name); }

// Makes the staging folder; the name is on the cleanup list first, then filled in.
int make_staging_folder() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        char* path = add_cleanup_path(staging.folder_path + "\\." + staging.maker + "-XXXXXX", CleanupKind::folder);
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

// The two folders of a move: the staging folder and the world's.
struct MovePlaces {
    std::string staged;
    std::string world;
};

std::wstring target_of(const MovePlaces& places, const StagedMove& move) { return in_folder(places.world, move.name); }
std::wstring staged_of(const MovePlaces& places, const StagedMove& move) { return in_folder(places.staged, move.name); }
std::wstring backup_of(const MovePlaces& places, const StagedMove& move) {
    return in_folder(places.staged, replaced_prefix + move.name);
}

Moved move_one(const MovePlaces& places, const StagedMove& move, int& error) {
    const DiskChange change;
    if (move.replaces) {
        // ReplaceFileW refuses a read-only file, which a rename on POSIX
        // replaces: the attribute is taken off for the move, and the new file
        // takes the old one's attributes, read-only included.
        const std::wstring target = target_of(places, move);
        const DWORD attributes = GetFileAttributesW(target.c_str());
        const bool read_only = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
        if (read_only) SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        if (ReplaceFileW(target.c_str(), staged_of(places, move).c_str(), backup_of(places, move).c_str(),
                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
            if (read_only) SetFileAttributesW(target.c_str(), attributes);
            return Moved::replaced;
        }
        error = errno_of_windows_error(GetLastError());
        if (read_only) SetFileAttributesW(target.c_str(), attributes);
        return Moved::not_moved;
    } else if (MoveFileExW(staged_of(places, move).c_str(), target_of(places, move).c_str(), written_through)) {
        return Moved::placed;
    }
    error = errno_of_windows_error(GetLastError());
    return Moved::not_moved;
}

// Whether the file is back where it was before its move.
bool take_back(const MovePlaces& places, const StagedMove& move, Moved how) {
    const DiskChange change;
    if (how == Moved::replaced) {
        // The new file may have taken a read-only attribute from the old one,
        // which was taken off the old one for the move.
        const std::wstring target = target_of(places, move);
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        const bool back = ReplaceFileW(target.c_str(), backup_of(places, move).c_str(), staged_of(places, move).c_str(),
                                       REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
        if (back && attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(target.c_str(), attributes);
        return back;
    }
    if (how == Moved::placed) {
        return MoveFileExW(target_of(places, move).c_str(), staged_of(places, move).c_str(), written_through);
    }
    return true;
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

// The change is left to whoever opens the world next: nothing of it may go
// with the cleanup list.
void forget_staging() {
    for (StagedFile& file : staging.files) {
        if (file.entry != nullptr) drop_cleanup_path(file.entry);
        file.entry = nullptr;
    }
    if (staging.staged_entry != nullptr) drop_cleanup_path(staging.staged_entry);
    staging.staged_entry = nullptr;
}

// The journal whole on the disk under its name: its handle, kept open for
// the flush after the moves, or -1 with the error number; named tells
// whether it got its name.
int write_journal(const std::string& journal, int& error, bool& named) {
    named = false;
    const std::string being_written = staging.staged_path + "\\" + journal_being_written;
    char* entry = add_cleanup_path(being_written, CleanupKind::file);
    if (entry == nullptr) {
        error = ENAMETOOLONG;
        return -1;
    }
    const int handle = create_new_file(being_written, entry);
    if (handle < 0) {
        error = file_last_error();
        drop_cleanup_path(entry);
        return -1;
    }
    error = 0;
    if (file_write(handle, journal.data(), journal.size()) != static_cast<int64_t>(journal.size())) {
        error = file_last_error();
    }
    if (error == 0) error = file_sync(handle);
    if (error == 0) {
        const DiskChange change;
        if (MoveFileExW(wide_path(being_written).c_str(), in_folder(staging.staged_path, journal_name).c_str(),
                        written_through)) {
            named = true;
        } else {
            error = errno_of_windows_error(GetLastError());
        }
    }
    cleanup_path_held_open(entry, INVALID_HANDLE_VALUE);
    if (!named) {
        file_close(handle);
        remove_cleanup_path(entry);
        return -1;
    }
    drop_cleanup_path(entry);
    return handle;
}

// Removes the journal (closing its handle first): whether it is gone.
bool remove_journal(const std::string& staged_path, int handle) {
    if (handle >= 0) file_close(handle);
    const DiskChange change;
    return DeleteFileW(in_folder(staged_path, journal_name).c_str());
}

}  // namespace

void staging_use_folder(int folder, const std::string& folder_path, const std::string& maker) {
    staging.folder = folder;
    staging.folder_path = folder_path;
    staging.maker = maker;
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

int staging_create_beside(const std::string& path, unsigned, const std::string& maker) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        char* entry = add_cleanup_path(path + "." + maker + "-XXXXXX", CleanupKind::file);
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

PlacedFiles staging_move_into_place(const std::vector<StagedMove>& moves, const std::string& journal) {
    const int lock = lock_world_for_moving(staging.folder_path);
    if (lock < 0) return {errno, static_cast<int>(moves.size()), false, 0};
    hold_ending_signals();
    close_staged_files();
    const MovePlaces places{staging.staged_path, staging.folder_path};
    int error = 0;
    bool named = false;
    const int journal_handle = write_journal(journal, error, named);
    if (journal_handle < 0) {
        unlock_world(lock);
        return {error, -1, false, 0};
    }

    std::vector<Moved> done(moves.size(), Moved::not_moved);
    int failed = -1;
    for (std::size_t i = 0; i < moves.size() && error == 0; ++i) {
        done[i] = move_one(places, moves[i], error);
        if (error != 0) failed = static_cast<int>(i);
        // Half way through the moves: a test holds the maker here to show
        // that readers wait for the whole new world.
        if (i == 0) pause_point("moving");
    }
    if (error == 0) {
        error = file_sync(journal_handle);
        if (error != 0) failed = static_cast<int>(moves.size());
    }
    if (error != 0) {
        bool all_back = true;
        for (std::size_t i = moves.size(); i-- > 0;) all_back = take_back(places, moves[i], done[i]) && all_back;
        // The moves back are written through: the journal may go.
        all_back = all_back && remove_journal(staging.staged_path, journal_handle);
        unlock_world(lock);
        if (!all_back) forget_staging();
        return {error, failed, !all_back, 0};
    }
    const int journal_left = remove_journal(staging.staged_path, journal_handle) ? 0 : errno_of_windows_error(GetLastError());
    unlock_world(lock);
    return {0, -1, false, journal_left};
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

int staging_finish() {
    close_staged_files();
    int error = 0;
    for (StagedFile& file : staging.files) {
        if (file.entry != nullptr) drop_cleanup_path(file.entry);
        file.entry = nullptr;
    }
    if (!staging.staged_path.empty()) {
        // What is left in the staging folder: the old files the moves
        // replaced (or, after a failure, the staged files themselves).
        error = staging_remove_folder(staging.folder_path, staging.staged_path.substr(staging.folder_path.size() + 1));
    }
    if (staging.staged_entry != nullptr) drop_cleanup_path(staging.staged_entry);
    staging.staged_entry = nullptr;
    staging.staged_path.clear();
    staging.files.clear();
    return error;
}

// --- What killed runs left ----------------------------------------------------

int staging_read_journal(const std::string& host_folder, const std::string& staging_name, std::size_t limit,
                         std::string& bytes) {
    bytes.clear();
    const OpenedDataFile opened = open_data_file(host_folder + "\\" + staging_name + "\\" + journal_name);
    if (opened.handle < 0) return opened.not_regular != nullptr ? EISDIR : opened.error;
    bytes.resize(limit + 1);
    const int64_t got = file_read(opened.handle, bytes.data(), bytes.size());
    const int error = got < 0 ? file_last_error() : 0;
    file_close(opened.handle);
    if (error != 0) return error;
    bytes.resize(static_cast<std::size_t>(got));
    return bytes.size() > limit ? E2BIG : 0;
}

int staging_finish_moves(const std::string& host_folder, const std::string& staging_name,
                         const std::vector<StagedMove>& due, int& failed) {
    const MovePlaces places{host_folder + "\\" + staging_name, host_folder};
    failed = static_cast<int>(due.size());
    int error = 0;
    for (std::size_t i = 0; i < due.size() && error == 0; ++i) {
        move_one(places, due[i], error);
        if (error != 0) failed = static_cast<int>(i);
    }
    if (error != 0) return error;
    // The journal's flush puts the renames on the disk, as after a maker's moves.
    const int journal = file_open_read_write(places.staged + "\\" + journal_name);
    if (journal < 0) return file_last_error();
    error = file_sync(journal);
    if (error != 0) {
        file_close(journal);
        return error;
    }
    return remove_journal(places.staged, journal) ? 0 : errno_of_windows_error(GetLastError());
}

int staging_remove_folder(const std::string& host_folder, const std::string& staging_name) {
    const std::string path = host_folder + "\\" + staging_name;
    const int staged = folder_open(path);
    if (staged < 0) return file_last_error() == ENOENT ? 0 : file_last_error();
    std::vector<std::string> names;
    int error = folder_entries(staged, names);
    file_close(staged);
    const DiskChange change;
    for (const std::string& name : names) {
        if (!DeleteFileW(in_folder(path, name).c_str()) && error == 0) error = errno_of_windows_error(GetLastError());
    }
    if (!RemoveDirectoryW(wide_path(path).c_str()) && error == 0) error = errno_of_windows_error(GetLastError());
    return error;
}
