/*
 * Buffered bytes and oversized pieces reach the stream through one function, which a recorded
 * error shuts until output_start clears it.
 */
#include <kit/output_buffer.h>

#include <cerrno>

#include <platform/streams.h>

OutputBuffer output_buffer = {nullptr, 0, 0, {}};

namespace {

void write_to_stream(const char* bytes, std::size_t count) {
    if (output_buffer.error != 0 || count == 0) return;
    errno = 0;
    if (std::fwrite(bytes, 1, count, output_buffer.out) != count) output_buffer.error = failed_write_error();
}

}  // namespace

void output_start(std::FILE* out) {
    output_buffer.out = out;
    // Bytes not yet flushed to the previous stream are dropped here.
    output_buffer.used = 0;
    output_buffer.error = 0;
}

int output_flush() {
    write_to_stream(output_buffer.bytes, output_buffer.used);
    // Emptied even after a failed write, because output_room counts on the flush to regain space.
    output_buffer.used = 0;
    return output_buffer.error;
}

void put_large_bytes(const char* text, std::size_t count) {
    output_flush();
    write_to_stream(text, count);
}

void put_text(const char* text) { put_bytes(text, std::strlen(text)); }
