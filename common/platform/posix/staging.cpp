// The staged world.  Every path the run makes is put on the signal module's
// cleanup list before its file or folder exists, so a signal at any moment
// removes everything that was staged and nothing else.

#include <platform/staging.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <platform/clock.h>
#include <platform/files.h>
#include <platform/folder_lock.h>
#include <platform/signals.h>

namespace {

constexpr char staging_prefix[] = ".krvcre-";

struct StagedFile {
    std::string name;
    char* entry;  // its path on the cleanup list, nullptr once nothing is left under it
};

struct Staging {
    int folder = -1;  // the world's folder, -1 when there is none
    std::string folder_path;
    int staged = -1;               // the staging folder, -1 until it is made
    char* staged_entry = nullptr;  // its path on the cleanup list
    std::vector<StagedFile> files;
    char* beside_entry = nullptr;  // a trial world's temporary file
};

Staging staging;

// Empties and removes one staging folder of a killed run.
void remove_leftover(const std::string& name) {
    const int leftover = openat(staging.folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (leftover < 0) return;
    for (const std::string& entry : folder_entries(leftover)) unlinkat(leftover, entry.c_str(), 0);
    close(leftover);
    unlinkat(staging.folder, name.c_str(), AT_REMOVEDIR);
}

// Makes the staging folder, private whatever the umask: a umask like 0277
// must not leave the maker a folder it cannot write into.
int make_staging_folder() {
    char* path = add_cleanup_path(staging.folder_path + "/" + staging_prefix + "XXXXXX", CleanupKind::folder);
    if (path == nullptr) return file_fail(ENAMETOOLONG);
    // mkdtemp fills in the name where the cleanup list reads it.
    if (mkdtemp(path) == nullptr) {
        const int error = errno;
        drop_cleanup_path(path);
        return file_fail(error);
    }
    const int staged = folder_open(path);
    if (staged < 0 || fchmod(staged, 0700) != 0) {
        const int error = staged < 0 ? file_last_error() : errno;
        if (staged >= 0) close(staged);
        remove_cleanup_path(path);
        return file_fail(error);
    }
    staging.staged = staged;
    staging.staged_entry = path;
    return 0;
}

// One file onto its name.  A file that replaces one is exchanged with it, so
// that the old one can be put back; where the file system cannot exchange,
// a plain rename does the move and cannot be taken back.
enum class Moved { not_moved, exchanged, placed, placed_for_good };

Moved move_one(const StagedMove& move, int& error) {
    const char* name = move.name.c_str();
    const unsigned flags = move.replaces ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (renameat2(staging.staged, name, staging.folder, name, flags) == 0) {
        return move.replaces ? Moved::exchanged : Moved::placed;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        error = errno;
        return Moved::not_moved;
    }
    if (renameat(staging.staged, name, staging.folder, name) == 0) return Moved::placed_for_good;
    error = errno;
    return Moved::not_moved;
}

void take_back(const StagedMove& move, Moved how) {
    const char* name = move.name.c_str();
    if (how == Moved::exchanged) renameat2(staging.staged, name, staging.folder, name, RENAME_EXCHANGE);
    if (how == Moved::placed) renameat2(staging.folder, name, staging.staged, name, RENAME_NOREPLACE);
}

// A file moved onto a name that was free left nothing behind under its
// staged name; an exchanged one left the old file there.
void forget_staged_name(const std::string& name) {
    for (StagedFile& file : staging.files) {
        if (file.name == name && file.entry != nullptr) {
            drop_cleanup_path(file.entry);
            file.entry = nullptr;
        }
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

int staging_create(const std::string& name, const FileAccess& access, bool& folder_failed) {
    folder_failed = false;
    if (staging.staged < 0 && make_staging_folder() != 0) {
        folder_failed = true;
        return -1;
    }
    char* entry = add_cleanup_path(std::string(staging.staged_entry) + "/" + name, CleanupKind::file);
    if (entry == nullptr) return file_fail(ENAMETOOLONG);
    staging.files.push_back({name, entry});  // recorded before the file exists
    return file_create_new_at(staging.staged, name, access);
}

int staging_create_beside(const std::string& path, unsigned mode) {
    char* entry = add_cleanup_path(path + "." + (staging_prefix + 1) + "XXXXXX", CleanupKind::file);
    if (entry == nullptr) return file_fail(ENAMETOOLONG);
    // mkostemp fills in the name where the cleanup list reads it.
    const int handle = mkostemp(entry, O_CLOEXEC);
    if (handle < 0) {
        const int error = errno;
        drop_cleanup_path(entry);
        return file_fail(error);
    }
    if (fchmod(handle, static_cast<mode_t>(mode)) != 0) {
        const int error = errno;
        close(handle);
        remove_cleanup_path(entry);
        return file_fail(error);
    }
    staging.beside_entry = entry;
    return handle;
}

int staging_move_into_place(const std::vector<StagedMove>& moves, int& failed) {
    failed = static_cast<int>(moves.size());
    const int lock = lock_world_for_moving(staging.folder_path);
    if (lock < 0) return errno;
    hold_ending_signals();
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
    if (error == 0) {
        error = file_sync(staging.folder);
        if (error != 0) failed = static_cast<int>(moves.size());
    }
    if (error != 0) {
        for (std::size_t i = moves.size(); i-- > 0;) take_back(moves[i], done[i]);
        file_sync(staging.folder);
        unlock_world(lock);
        return error;
    }
    unlock_world(lock);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (done[i] != Moved::exchanged) forget_staged_name(moves[i].name);
    }
    return 0;
}

int staging_move_beside_into_place(const std::string& path) {
    hold_ending_signals();
    if (rename(staging.beside_entry, path.c_str()) != 0) return errno;
    drop_cleanup_path(staging.beside_entry);
    staging.beside_entry = nullptr;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int handle = folder_open(folder);
    if (handle < 0) return file_last_error();
    const int error = file_sync(handle);
    close(handle);
    return error;
}

void staging_finish() {
    for (StagedFile& file : staging.files) {
        if (file.entry != nullptr) remove_cleanup_path(file.entry);
        file.entry = nullptr;
    }
    if (staging.staged_entry != nullptr) remove_cleanup_path(staging.staged_entry);
    staging.staged_entry = nullptr;
    if (staging.staged >= 0) close(staging.staged);
    staging.staged = -1;
    staging.files.clear();
}
