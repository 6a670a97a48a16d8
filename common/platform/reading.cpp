/*
 * Opens a data file for reading and accepts only a regular one, checking the open handle rather
 * than the path so that the file checked is the file read. A refusal carries either an errno or a
 * text for the kind, and open_failure_reason words whichever is set.
 */
#include <kravon/platform/reading.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

OpenedDataFile open_data_file(const std::string& host_path) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait here for one.
    const int handle = open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) return {-1, errno, nullptr};
    struct stat info{};
    if (fstat(handle, &info) != 0) {
        const int error = errno;
        close(handle);
        return {-1, error, nullptr};
    }
    if (!S_ISREG(info.st_mode)) {
        close(handle);
        return {-1, 0, kind_of(info.st_mode)};
    }
    fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    return {handle, 0, nullptr};
}

std::string open_failure_reason(const OpenedDataFile& opened) {
    // A folder gives "is a directory, not a data file".
    if (opened.not_regular != nullptr) return std::string("is ") + opened.not_regular + ", not a data file";
    return std::strerror(opened.error);
}

bool stream_is_terminal(std::FILE* stream) {
    const int handle = fileno(stream);
    return handle >= 0 && isatty(handle) != 0;
}
