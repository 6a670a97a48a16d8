#include <kravon/platform/folder_lock.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {

// Readers hold the lock shared only while they open their files, a few
// milliseconds; a writer that finds only readers in its way waits for them
// this long at most, in short steps, before it gives up.
constexpr int reader_wait_steps = 1000;
constexpr long reader_wait_step_ns = 2000000;  // 2 ms

// Whether the lock that is in the way is held by readers only: a shared lock
// can then still be had (a writer's exclusive lock would refuse it too).
bool only_readers_hold(const std::string& host_path) {
    const int probe = open(host_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (probe < 0) return false;
    const bool shared = flock(probe, LOCK_SH | LOCK_NB) == 0;
    close(probe);
    return shared;
}

}  // namespace

int lock_folder(const std::string& host_path, FolderLock kind, bool wait) {
    const int handle = open(host_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) return -1;
    const int operation = (kind == FolderLock::shared ? LOCK_SH : LOCK_EX) | (wait ? 0 : LOCK_NB);
    int result;
    int steps = 0;
    for (;;) {
        result = flock(handle, operation);
        if (result == 0) break;
        if (errno == EINTR) continue;
        // A writer that does not wait for another writer still waits for
        // readers that are just opening their files.
        if (errno != EWOULDBLOCK || kind != FolderLock::exclusive || wait) break;
        if (++steps > reader_wait_steps || !only_readers_hold(host_path)) break;
        const timespec step{0, reader_wait_step_ns};
        nanosleep(&step, nullptr);
        errno = EWOULDBLOCK;
    }
    if (result != 0) {
        const int error = errno;
        close(handle);
        errno = error;
        return -1;
    }
    return handle;
}

void unlock_folder(int handle) {
    if (handle < 0) return;
    flock(handle, LOCK_UN);
    close(handle);
}
