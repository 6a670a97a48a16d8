/*
 * Writes texts in the form their stream takes: shown_on picks the form for data texts,
 * shown_character_at applies it byte by byte into a buffer, and the filled part goes out in one
 * call.
 */
#include <kit/shown_text.h>

#include <cstring>
#include <string>

#include <platform/streams.h>

bool shows_on_terminal(std::FILE* stream) { return stream_is_terminal(stream); }

Shown shown_on(std::FILE* stream) {
    // Tested first, so a file or pipe gets the bytes unchanged whatever stream_takes_utf8 would
    // say.
    if (!shows_on_terminal(stream)) return Shown::as_is;
    return stream_takes_utf8(stream) ? Shown::defused_utf8 : Shown::defused;
}

void put_typed_text(std::FILE* out, const char* text) {
    if (!stream_takes_utf8(out)) {
        std::fputs(text, out);
        return;
    }
    const std::size_t length = std::strlen(text);
    // Two bytes is the most one character yields (0xE9 becomes 0xC3 0xA9), so at cannot pass the
    // end.
    std::string shown(length * 2, '\0');
    char* at = shown.data();
    for (std::size_t i = 0; i < length; ++i) {
        // Translated as a defused text is, but every control byte kept.
        if (is_control_byte(static_cast<unsigned char>(text[i]))) {
            *at++ = text[i];
        } else {
            at = shown_character_at(at, text[i], Shown::defused_utf8);
        }
    }
    stream_write_whole(out, shown.data(), static_cast<std::size_t>(at - shown.data()));
}

void put_shown_text(std::FILE* out, const char* text, std::size_t width) {
    // A field filled to its width has no terminator, and strlen would read past it.
    const void* end = std::memchr(text, '\0', width);
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : width;
    const Shown how = shown_on(out);
    if (how == Shown::as_is) {
        std::fwrite(text, 1, length, out);
        return;
    }
    std::string shown(length * 2, '\0');
    char* at = shown.data();
    for (std::size_t i = 0; i < length; ++i) at = shown_character_at(at, text[i], how);
    // In one piece: a console takes a letter's two UTF-8 bytes only together.
    stream_write_whole(out, shown.data(), static_cast<std::size_t>(at - shown.data()));
}
