#include <platform/streams.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int standard_streams = 3;

bool closed_at_start[standard_streams] = {false, false, false};
bool wrong_way_at_start = false;  // open only for writing as standard input, or only for reading as an output
// The error number of the first failure seen on standard output or error.
int first_error[standard_streams] = {0, 0, 0};

}  // namespace

void prepare_standard_streams() {
    for (int fd = 0; fd < standard_streams; ++fd) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags != -1) {
            const int wrong_way = fd == 0 ? O_WRONLY : O_RDONLY;
            wrong_way_at_start = wrong_way_at_start || (flags & O_ACCMODE) == wrong_way;
            continue;
        }
        if (errno != EBADF) continue;
        closed_at_start[fd] = true;
        // open gives the lowest free descriptor, which is this one.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0) close(opened);
    }
}

bool standard_stream_was_closed() {
    return wrong_way_at_start || closed_at_start[0] || closed_at_start[1] || closed_at_start[2];
}

int stream_output_error(std::FILE* stream) {
    errno = 0;
    int error = 0;
    if (std::fflush(stream) != 0) {
        error = failed_write_error();
    } else if (std::ferror(stream) != 0) {
        // The flush went well but an earlier write failed, and its errno is gone by now.
        error = EIO;
    }
    const int fd = fileno(stream);
    if (fd < 0 || fd >= standard_streams) return error;
    // Writes to /dev/null succeed, so only this flag shows that the output went nowhere.
    if (closed_at_start[fd]) return EBADF;
    if (first_error[fd] == 0) first_error[fd] = error;
    return first_error[fd];
}

int failed_write_error() { return errno != 0 ? errno : EIO; }

bool stream_is_terminal(std::FILE* stream) {
    const int handle = fileno(stream);
    return handle >= 0 && isatty(handle) != 0;
}

bool stream_takes_utf8(std::FILE*) { return false; }

void stream_write_whole(std::FILE* stream, const char* bytes, std::size_t count) { std::fwrite(bytes, 1, count, stream); }
