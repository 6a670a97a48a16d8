#include <kravon/platform/folder_lock.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

int lock_folder(const std::string& host_path, FolderLock kind, bool wait) {
    const int handle = open(host_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) return -1;
    const int operation = (kind == FolderLock::shared ? LOCK_SH : LOCK_EX) | (wait ? 0 : LOCK_NB);
    int result;
    do {
        result = flock(handle, operation);
    } while (result != 0 && errno == EINTR);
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
