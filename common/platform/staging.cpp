// The staged world.  Everything the signal handler needs is kept in fixed
// buffers filled before the files exist: a name is recorded before its file
// is made, so a signal at any moment finds every file it has to remove.

#include <kravon/platform/staging.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <kravon/platform/files.h>

namespace {

constexpr int staged_name_capacity = 24;
constexpr int staged_name_length = 256;
constexpr int path_capacity = 4096;
constexpr char staging_prefix[] = ".krvcre-";

struct Staging {
    int folder;  // the world's folder, -1 when there is none
    int staged;  // the staging folder, -1 until it is made
    char staged_path[path_capacity];
    char names[staged_name_capacity][staged_name_length];
    volatile sig_atomic_t name_count;
    char beside_path[path_capacity];  // a trial world's temporary file, "" when none
    char made_folder[path_capacity];  // the world's folder, when this run made it
    volatile sig_atomic_t keep_made_folder;
};

Staging staging = {-1, -1, {}, {}, 0, {}, {}, 0};

bool copy_text(char* destination, std::size_t capacity, const std::string& text) {
    if (text.size() + 1 > capacity) return false;
    std::memcpy(destination, text.c_str(), text.size() + 1);
    return true;
}

// Empties and removes one staging folder of a killed run.
void remove_leftover(const std::string& name) {
    const int leftover = openat(staging.folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (leftover < 0) return;
    for (const std::string& entry : folder_entries(leftover)) unlinkat(leftover, entry.c_str(), 0);
    close(leftover);
    unlinkat(staging.folder, name.c_str(), AT_REMOVEDIR);
}

void hold_ending_signals() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, nullptr);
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

}  // namespace

void staging_use_folder(int folder, const std::string& folder_path, bool made_by_this_run) {
    staging.folder = folder;
    staging.keep_made_folder = 0;
    if (!made_by_this_run || !copy_text(staging.made_folder, sizeof staging.made_folder, folder_path)) {
        staging.made_folder[0] = '\0';
    }
    // The staging folder's path is kept whole, for the signal handler.
    const std::string pattern = folder_path + "/" + staging_prefix + "XXXXXX";
    if (!copy_text(staging.staged_path, sizeof staging.staged_path, pattern)) staging.staged_path[0] = '\0';
}

void staging_remove_leftovers() {
    if (staging.folder < 0) return;
    for (const std::string& name : folder_entries(staging.folder)) {
        if (name.compare(0, sizeof staging_prefix - 1, staging_prefix) != 0) continue;
        if (entry_status_at(staging.folder, name).kind == EntryKind::directory) remove_leftover(name);
    }
}

int staging_create(const std::string& name, unsigned mode, bool& folder_failed) {
    folder_failed = false;
    if (staging.staged < 0) {
        folder_failed = true;
        if (staging.staged_path[0] == '\0' || mkdtemp(staging.staged_path) == nullptr) {
            errno = staging.staged_path[0] == '\0' ? ENAMETOOLONG : errno;
            return file_fail(errno);
        }
        const int staged = folder_open(staging.staged_path);
        // 0700 whatever the umask: a umask like 0277 must not leave the
        // creator a folder it cannot write into.
        if (staged < 0 || fchmod(staged, 0700) != 0) {
            const int error = staged < 0 ? file_last_error() : errno;
            if (staged >= 0) close(staged);
            rmdir(staging.staged_path);
            staging.staged_path[0] = '\0';
            return file_fail(error);
        }
        staging.staged = staged;
        folder_failed = false;
    }
    if (staging.name_count >= staged_name_capacity ||
        !copy_text(staging.names[staging.name_count], staged_name_length, name)) {
        return file_fail(ENAMETOOLONG);
    }
    staging.name_count = staging.name_count + 1;  // recorded before the file exists
    return file_create_new_at(staging.staged, name, mode);
}

int staging_create_beside(const std::string& path, unsigned mode) {
    if (!copy_text(staging.beside_path, sizeof staging.beside_path, path + "." + (staging_prefix + 1) + "XXXXXX")) {
        return file_fail(ENAMETOOLONG);
    }
    const int handle = mkostemp(staging.beside_path, O_CLOEXEC);
    if (handle < 0) {
        const int error = errno;
        staging.beside_path[0] = '\0';
        return file_fail(error);
    }
    if (fchmod(handle, static_cast<mode_t>(mode)) != 0) {
        const int error = errno;
        close(handle);
        remove_staging_now();
        return file_fail(error);
    }
    return handle;
}

int staging_create_temporary(const std::string& pattern, std::string& made) {
    if (pattern.empty() || pattern.size() + 1 > sizeof staging.beside_path) return file_fail(ENAMETOOLONG);
    // The first byte last: a signal meanwhile finds no name rather than the
    // start of this one with the end of an earlier one.
    staging.beside_path[0] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(staging.beside_path + 1, pattern.c_str() + 1, pattern.size());
    std::atomic_signal_fence(std::memory_order_seq_cst);
    staging.beside_path[0] = pattern[0];
    // mkostemp fills in the name where the signal handler reads it, before
    // it makes the file: a signal at any moment finds the name of any file
    // that exists.
    const int handle = mkostemp(staging.beside_path, O_CLOEXEC);
    if (handle < 0) {
        const int error = errno;
        staging.beside_path[0] = '\0';
        return file_fail(error);
    }
    made = staging.beside_path;
    return handle;
}

void staging_forget_temporary() { staging.beside_path[0] = '\0'; }

int staging_move_into_place(const std::vector<StagedMove>& moves, int& failed) {
    hold_ending_signals();
    std::vector<Moved> done(moves.size(), Moved::not_moved);
    int error = 0;
    failed = -1;
    for (std::size_t i = 0; i < moves.size() && error == 0; ++i) {
        done[i] = move_one(moves[i], error);
        if (error != 0) failed = static_cast<int>(i);
    }
    if (error == 0) {
        error = file_sync(staging.folder);
        if (error != 0) failed = static_cast<int>(moves.size());
    }
    if (error != 0) {
        for (std::size_t i = moves.size(); i-- > 0;) take_back(moves[i], done[i]);
        file_sync(staging.folder);
        return error;
    }
    staging.keep_made_folder = 1;
    // A file moved onto a name that was free left nothing behind to remove;
    // an exchanged one left the old file under its name.
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (done[i] == Moved::exchanged) continue;
        for (int n = 0; n < staging.name_count; ++n) {
            if (moves[i].name == staging.names[n]) staging.names[n][0] = '\0';
        }
    }
    return 0;
}

int staging_move_beside_into_place(const std::string& path) {
    hold_ending_signals();
    if (rename(staging.beside_path, path.c_str()) != 0) return errno;
    staging.beside_path[0] = '\0';
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int handle = folder_open(folder);
    if (handle < 0) return file_last_error();
    const int error = file_sync(handle);
    close(handle);
    return error;
}

void staging_finish() { remove_staging_now(); }

void remove_staging_now() {
    if (staging.staged >= 0) {
        for (int i = 0; i < staging.name_count; ++i) {
            if (staging.names[i][0] != '\0') unlinkat(staging.staged, staging.names[i], 0);
        }
        staging.name_count = 0;
        rmdir(staging.staged_path);
        staging.staged = -1;
    }
    if (staging.beside_path[0] != '\0') {
        unlink(staging.beside_path);
        staging.beside_path[0] = '\0';
    }
    if (staging.made_folder[0] != '\0' && staging.keep_made_folder == 0) rmdir(staging.made_folder);
}

void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }
