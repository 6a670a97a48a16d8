#include <platform/folder_lock.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <platform/files.h>

const char making_lock_name[] = ".krvlock";

namespace {

// flock, again after an interruption.
int lock_handle(int handle, int operation) {
    int result;
    do {
        result = flock(handle, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

// The handle with its lock, or -1 with errno from whichever step failed.
int locked_or_failed(int handle, int operation) {
    if (handle < 0) return -1;
    if (lock_handle(handle, operation) == 0) return handle;
    const int error = errno;
    close(handle);
    errno = error;
    return -1;
}

int open_folder(const std::string& host_folder) {
    return open(host_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

int lock_world_for_reading(const std::string& host_folder, bool wait) {
    return locked_or_failed(open_folder(host_folder), LOCK_SH | (wait ? 0 : LOCK_NB));
}

int lock_world_for_making(const std::string& host_folder) {
    // Readable and writable by whoever may make the world; never through a link.
    const std::string path = host_folder + "/" + making_lock_name;
    const mode_t mode = static_cast<mode_t>((0666u & ~file_creation_mask()) | 0600u);
    const int handle = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    return locked_or_failed(handle, LOCK_EX | LOCK_NB);
}

int lock_world_for_moving(const std::string& host_folder) {
    return locked_or_failed(open_folder(host_folder), LOCK_EX);
}

int lock_world_for_cleaning(const std::string& host_folder) {
    // A lock needs no right to write: the file is only opened for reading.
    const std::string path = host_folder + "/" + making_lock_name;
    const int handle = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    return locked_or_failed(handle, LOCK_EX | LOCK_NB);
}

// The reading locks are taken on the folder's own descriptor.
int locked_folder_entries(int lock, const std::string&, std::vector<std::string>& names) {
    return folder_entries(lock, names);
}

void unlock_world(int handle) {
    if (handle < 0) return;
    flock(handle, LOCK_UN);
    close(handle);
}
