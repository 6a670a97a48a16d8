/*
 * Fills closed standard descriptors at start-up and later reports output to them as failed,
 * through flags both functions share.
 */
#include <kravon/platform/streams.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool closed_at_start[3] = {false, false, false};

}  // namespace

void prepare_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        closed_at_start[fd] = true;
        // open gives the lowest free descriptor, which is this one.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0) close(opened);
    }
}

int stream_output_error(std::FILE* stream) {
    const int fd = fileno(stream);
    // Writes to /dev/null succeed, so only the flag can reveal the loss.
    if (fd >= 0 && fd <= 2 && closed_at_start[fd]) return EBADF;
    // Cleared so a stale number cannot pass for the flush's own.
    errno = 0;
    if (std::fflush(stream) != 0) return errno != 0 ? errno : EIO;
    if (std::ferror(stream) != 0) return EIO;
    return 0;
}
