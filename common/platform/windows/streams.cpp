// The standard streams on Windows: binary, so that no byte of a printout, a
// picture or a dump is ever translated (no carriage return before a line
// feed, no end of file at Ctrl-Z); a console told by GetConsoleMode; and a
// write to a pipe whose reader has gone reported as EPIPE, which is how the
// programs know to end as on POSIX (Windows itself reports it as "the pipe is
// being closed", which the C runtime turns into EINVAL).

#include <platform/streams.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "native.h"

namespace {

constexpr int standard_streams = 3;

bool closed_at_start[standard_streams] = {false, false, false};
// The error number of the first failure seen on standard output or error.
int first_error[standard_streams] = {0, 0, 0};

bool is_pipe_gone(DWORD error) {
    return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
}

// The standard stream a stream is, 0 to 2, or -1.  By the stream, not its
// number: a stream that had no handle at the start has none of its own.
int standard_index(std::FILE* stream) {
    if (stream == stdin) return 0;
    if (stream == stdout) return 1;
    if (stream == stderr) return 2;
    return -1;
}

// Whether the stream writes to a pipe whose reader has gone.
bool reader_gone(std::FILE* stream) {
    const int number = _fileno(stream);
    if (number < 0) return false;
    const HANDLE handle = native_handle(number);
    if (GetFileType(handle) != FILE_TYPE_PIPE) return false;
    DWORD put = 0;
    return !WriteFile(handle, "", 0, &put, nullptr) && is_pipe_gone(GetLastError());
}

// Binary from the very start: --help and --version answer before main
// prepares the streams, and a line feed must not become CR LF even there.
struct BinaryStandardStreams {
    BinaryStandardStreams() {
        for (int fd = 0; fd < standard_streams; ++fd) _setmode(fd, _O_BINARY);
    }
};
const BinaryStandardStreams binary_standard_streams;

}  // namespace

void prepare_standard_streams() {
    std::FILE* const streams[standard_streams] = {stdin, stdout, stderr};
    for (int fd = 0; fd < standard_streams; ++fd) {
        // A program started without one of its standard handles has a
        // stream without a number (-2): it gets NUL, and the stream is
        // remembered as failed.
        if (_fileno(streams[fd]) < 0 || _get_osfhandle(_fileno(streams[fd])) < 0) {
            closed_at_start[fd] = true;
            if (std::freopen("NUL", fd == 0 ? "rb" : "wb", streams[fd]) == nullptr) continue;
        }
        _setmode(_fileno(streams[fd]), _O_BINARY);
    }
}

bool standard_stream_was_closed() { return closed_at_start[0] || closed_at_start[1] || closed_at_start[2]; }

int failed_write_error() {
    if (is_pipe_gone(GetLastError())) return EPIPE;
    return errno != 0 ? errno : EIO;
}

int stream_output_error(std::FILE* stream) {
    errno = 0;
    SetLastError(ERROR_SUCCESS);
    int error = 0;
    if (std::fflush(stream) != 0) {
        error = failed_write_error();
    } else if (std::ferror(stream) != 0) {
        error = EIO;
    }
    // The C runtime throws away what a failed write could not write, and the
    // error with it: a pipe still tells, by failing a write of nothing.
    if (error != 0 && error != EPIPE && reader_gone(stream)) error = EPIPE;
    const int fd = standard_index(stream);
    if (fd < 0) return error;
    if (closed_at_start[fd]) return EBADF;
    if (first_error[fd] == 0) first_error[fd] = error;
    return first_error[fd];
}

bool stream_is_terminal(std::FILE* stream) {
    const int handle = _fileno(stream);
    if (handle < 0) return false;
    DWORD mode = 0;
    return GetConsoleMode(native_handle(handle), &mode) != 0;
}

bool stream_takes_utf8(std::FILE* stream) { return stream_is_terminal(stream) && GetConsoleOutputCP() == CP_UTF8; }

void stream_write_whole(std::FILE* stream, const char* bytes, std::size_t count) {
    if (!stream_is_terminal(stream)) {
        std::fwrite(bytes, 1, count, stream);
        return;
    }
    // After what the stream holds; a console that refuses this write refuses
    // the stream's own next one too, which its final check sees.
    std::fflush(stream);
    DWORD put = 0;
    WriteFile(native_handle(_fileno(stream)), bytes, static_cast<DWORD>(count), &put, nullptr);
}
