#include <kit/shown_text.h>

#include <cstring>

#include <platform/streams.h>

bool shows_on_terminal(std::FILE* stream) { return stream_is_terminal(stream); }

void put_shown_text(std::FILE* out, const char* text, std::size_t width) {
    const void* end = std::memchr(text, '\0', width);
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : width;
    if (!shows_on_terminal(out)) {
        std::fwrite(text, 1, length, out);
        return;
    }
    for (std::size_t i = 0; i < length; ++i) std::fputc(shown_character(text[i], true), out);
}
