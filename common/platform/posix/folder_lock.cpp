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

int lock_world_for_making(const std::string& host_folder, const FileAccess& access) {
    // Never through a link; made with the owner's bits alone and then given
    // its access, or opened as it is when it is there.
    const std::string path = host_folder + "/" + making_lock_name;
    constexpr int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int handle = open(path.c_str(), flags | O_CREAT | O_EXCL, static_cast<mode_t>(access.mode & 0700));
    if (handle >= 0 && give_access(handle, access) != 0) {
        const int error = file_last_error();
        close(handle);
        unlink(path.c_str());
        errno = error;
        return -1;
    }
    if (handle < 0 && errno == EEXIST) handle = open(path.c_str(), flags);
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

void unlock_world(int handle) {
    if (handle < 0) return;
    flock(handle, LOCK_UN);
    close(handle);
}
