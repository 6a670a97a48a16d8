// The staged world.  Every path the run makes is put on the signal module's
// cleanup list before its file or folder exists, so a signal at any moment
// before the commit point removes everything that was staged and nothing
// else; from the lock of the moves on the signals are held.
//
// The order of the calls is what makes the change survive a kill or a power
// cut (a test reads it off a trace of a real run):
//
//   fsync of every staged file with content        (by the caller)
//   flock LOCK_EX on the world's folder
//   the journal written as "journal-new", fsync, renamed "journal",
//   fsync of the staging folder                    the commit point
//   renameat2 of every staged file onto its name
//   fsync of the world's folder
//   unlink of the journal
//   flock LOCK_UN, then the old files and the staging folder removed
//
// The journal is made under a name of its own and renamed, so that a
// folder holding a "journal" holds a whole one: a journal that is there
// but does not read right is damaged, never half written.

#include <platform/staging.h>

#include <dirent.h>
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

constexpr char journal_being_written[] = "journal-new";

struct StagedFile {
    std::string name;
    char* entry;  // its path on the cleanup list, nullptr once nothing is left under it
};

struct Staging {
    int folder = -1;  // the world's folder, -1 when there is none
    std::string folder_path;
    std::string maker;
    int staged = -1;               // the staging folder, -1 until it is made
    char* staged_entry = nullptr;  // its path on the cleanup list
    std::vector<StagedFile> files;
    char* beside_entry = nullptr;   // a trial world's temporary file
};

Staging staging;

// Makes the staging folder, the maker's alone to write in whatever the
// umask: a umask like 0277 must not leave the maker a folder it cannot write
// into.  The group it takes from the world's folder may look inside, as it
// may read the world's files, so that a reader of that group tells a change
// that a killed maker left from one at work.
int make_staging_folder() {
    char* path = add_cleanup_path(staging.folder_path + "/." + staging.maker + "-XXXXXX", CleanupKind::folder);
    if (path == nullptr) return file_fail(ENAMETOOLONG);
    // mkdtemp fills in the name where the cleanup list reads it.
    if (mkdtemp(path) == nullptr) {
        const int error = errno;
        drop_cleanup_path(path);
        return file_fail(error);
    }
    const int staged = folder_open(path);
    if (staged < 0 || fchmod(staged, 0750) != 0) {
        const int error = staged < 0 ? file_last_error() : errno;
        if (staged >= 0) close(staged);
        remove_cleanup_path(path);
        return file_fail(error);
    }
    staging.staged = staged;
    staging.staged_entry = path;
    return 0;
}

// One file from the folder `from` onto its name in `to`.  A file that
// replaces one is exchanged with it, so that the old one can be put back;
// where the file system cannot exchange, a plain rename does the move and
// cannot be taken back.
enum class Moved { not_moved, exchanged, placed, placed_for_good };

Moved move_one(int from, int to, const StagedMove& move, int& error) {
    const char* name = move.name.c_str();
    const unsigned flags = move.replaces ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (renameat2(from, name, to, name, flags) == 0) return move.replaces ? Moved::exchanged : Moved::placed;
    if (errno != EINVAL && errno != ENOSYS) {
        error = errno;
        return Moved::not_moved;
    }
    if (renameat(from, name, to, name) == 0) return Moved::placed_for_good;
    error = errno;
    return Moved::not_moved;
}

// Whether the file is back where it was before its move.
bool take_back(const StagedMove& move, Moved how) {
    const char* name = move.name.c_str();
    switch (how) {
        case Moved::not_moved: return true;
        case Moved::exchanged: return renameat2(staging.staged, name, staging.folder, name, RENAME_EXCHANGE) == 0;
        case Moved::placed: return renameat2(staging.folder, name, staging.staged, name, RENAME_NOREPLACE) == 0;
        case Moved::placed_for_good: return false;
    }
    return false;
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

// The journal whole on the disk under its name: 0, or the error number;
// named tells whether it got its name (only its last flush failed).
int write_journal(const std::string& journal, bool& named) {
    named = false;
    char* entry = add_cleanup_path(std::string(staging.staged_entry) + "/" + journal_being_written, CleanupKind::file);
    if (entry == nullptr) return ENAMETOOLONG;
    const int handle = file_create_new_at(staging.staged, journal_being_written, FileAccess{0640});
    if (handle < 0) {
        drop_cleanup_path(entry);
        return file_last_error();
    }
    int error = 0;
    if (file_write(handle, journal.data(), journal.size()) != static_cast<int64_t>(journal.size())) {
        error = file_last_error();
    }
    if (error == 0) error = file_sync(handle);
    close(handle);
    if (error == 0 && renameat(staging.staged, journal_being_written, staging.staged, journal_name) != 0) error = errno;
    if (error != 0) {
        remove_cleanup_path(entry);
        return error;
    }
    // From here on the journal is under its own name, which the cleanup
    // list must not remove once the moves begin: a removal is the change's
    // own step (undo_commit, or the last step of the change).
    drop_cleanup_path(entry);
    named = true;
    return file_sync(staging.staged);
}

// Removes the journal again after the moves were taken back: whether the
// old world is the world again.  The folder's flush after it is all that
// keeps a power cut from bringing the journal back; if it fails, what comes
// back is a journal whose moves the next program finishes, a whole world too.
bool undo_commit() {
    if (unlinkat(staging.staged, journal_name, 0) != 0) return false;
    file_sync(staging.staged);
    return true;
}

}  // namespace

void staging_use_folder(int folder, const std::string& folder_path, const std::string& maker) {
    staging.folder = folder;
    staging.folder_path = folder_path;
    staging.maker = maker;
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

int staging_create_beside(const std::string& path, unsigned mode, const std::string& maker) {
    char* entry = add_cleanup_path(path + "." + maker + "-XXXXXX", CleanupKind::file);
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

PlacedFiles staging_move_into_place(const std::vector<StagedMove>& moves, const std::string& journal) {
    const int lock = lock_world_for_moving(staging.folder_path);
    if (lock < 0) return {errno, static_cast<int>(moves.size()), false, 0};
    hold_ending_signals();
    bool named = false;
    if (const int error = write_journal(journal, named); error != 0) {
        // A failed flush after the rename leaves the journal under its name,
        // and then it must go again before the old world is the world.
        const bool uncommitted = !named || undo_commit();
        unlock_world(lock);
        if (!uncommitted) forget_staging();
        return {error, -1, !uncommitted, 0};
    }

    std::vector<Moved> done(moves.size(), Moved::not_moved);
    int error = 0;
    int failed = -1;
    for (std::size_t i = 0; i < moves.size() && error == 0; ++i) {
        done[i] = move_one(staging.staged, staging.folder, moves[i], error);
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
        bool all_back = true;
        for (std::size_t i = moves.size(); i-- > 0;) all_back = take_back(moves[i], done[i]) && all_back;
        // The old files must be on the disk under their names before the
        // journal goes; until then a power cut finishes the new world.
        all_back = all_back && file_sync(staging.folder) == 0 && undo_commit();
        unlock_world(lock);
        if (!all_back) forget_staging();
        return {error, failed, !all_back, 0};
    }
    const int journal_left = unlinkat(staging.staged, journal_name, 0) != 0 ? errno : 0;
    unlock_world(lock);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (done[i] != Moved::exchanged) forget_staged_name(moves[i].name);
    }
    return {0, -1, false, journal_left};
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

int staging_finish() {
    int error = 0;
    const auto removed = [&error](int result) {
        if (result != 0 && error == 0) error = errno;
    };
    for (StagedFile& file : staging.files) {
        if (file.entry != nullptr) {
            removed(unlink(file.entry));
            drop_cleanup_path(file.entry);
        }
        file.entry = nullptr;
    }
    if (staging.staged_entry != nullptr) {
        removed(rmdir(staging.staged_entry));
        drop_cleanup_path(staging.staged_entry);
    }
    staging.staged_entry = nullptr;
    if (staging.staged >= 0) close(staging.staged);
    staging.staged = -1;
    staging.files.clear();
    return error;
}

// --- What killed runs left ----------------------------------------------------

namespace {

int open_staging(const std::string& host_folder, const std::string& staging_name) {
    return open((host_folder + "/" + staging_name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

int staging_read_journal(const std::string& host_folder, const std::string& staging_name, std::size_t limit,
                         std::string& bytes) {
    bytes.clear();
    const std::string path = host_folder + "/" + staging_name + "/" + journal_name;
    const int handle = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) return errno == ENOTDIR ? ENOENT : errno;
    bytes.resize(limit + 1);
    const int64_t got = file_read(handle, bytes.data(), bytes.size());
    const int error = got < 0 ? file_last_error() : 0;
    close(handle);
    if (error != 0) return error;
    bytes.resize(static_cast<std::size_t>(got));
    return bytes.size() > limit ? E2BIG : 0;
}

int staging_finish_moves(const std::string& host_folder, const std::string& staging_name,
                         const std::vector<StagedMove>& due, int& failed) {
    failed = static_cast<int>(due.size());
    const int folder = open(host_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return errno;
    const int staged = open_staging(host_folder, staging_name);
    if (staged < 0) {
        const int error = errno;
        close(folder);
        return error;
    }
    int error = 0;
    for (std::size_t i = 0; i < due.size() && error == 0; ++i) {
        move_one(staged, folder, due[i], error);
        if (error != 0) failed = static_cast<int>(i);
    }
    if (error == 0) error = file_sync(folder);
    if (error == 0 && unlinkat(staged, journal_name, 0) != 0) error = errno;
    close(staged);
    close(folder);
    return error;
}

int staging_remove_folder(const std::string& host_folder, const std::string& staging_name) {
    const int staged = open_staging(host_folder, staging_name);
    if (staged < 0) return errno == ENOENT ? 0 : errno;
    std::vector<std::string> names;
    int error = folder_entries(staged, names);
    for (const std::string& name : names) {
        if (unlinkat(staged, name.c_str(), 0) != 0 && error == 0 && errno != ENOENT) error = errno;
    }
    close(staged);
    if (rmdir((host_folder + "/" + staging_name).c_str()) != 0 && error == 0 && errno != ENOENT) error = errno;
    return error;
}
