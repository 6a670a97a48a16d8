// Texts from a data file on their way to a terminal.
//
// Names, representatives and fleet letters come from the players, and a data
// file can hold any byte.  A control character reaching a terminal is a
// command to it (an escape sequence can retitle the window, move the cursor,
// or worse), so where a standard stream is a terminal every such byte of a
// data text is shown as "?".  Output to a file or a pipe gets every byte as
// the file holds it: a printout kept in a file stays the exact record of the
// world.
//
// The texts are Latin-1.  A terminal that shows UTF-8 instead (a Windows
// console set to code page 65001) gets each letter from 0xA0 up as its two
// UTF-8 bytes; every other terminal gets the bytes as they are.
#pragma once

#include <cstddef>
#include <cstdio>

constexpr char defused_character = '?';

// The C0 controls 0x00 to 0x1F, DEL (0x7F) and the C1 controls 0x80 to 0x9F:
// the bytes a terminal may take as (the start of) a command.
constexpr bool is_control_byte(unsigned char c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

// Whether data texts written to this stream must be defused: it is a terminal.
bool shows_on_terminal(std::FILE* stream);

// How data texts are shown on a stream.
enum class Shown { as_is, defused, defused_utf8 };
Shown shown_on(std::FILE* stream);

// The byte as it may be shown: "?" for a control byte when defusing, else itself.
inline char shown_character(char c, bool defuse) {
    return defuse && is_control_byte(static_cast<unsigned char>(c)) ? defused_character : c;
}

// The byte as it is shown, written at at: "?" for a control byte when
// defusing, two bytes for a Latin-1 letter on a UTF-8 terminal, else itself.
// Returns the place after it.
inline char* shown_character_at(char* at, char c, Shown how) {
    const auto byte = static_cast<unsigned char>(c);
    if (how == Shown::as_is) {
        *at++ = c;
    } else if (is_control_byte(byte)) {
        *at++ = defused_character;
    } else if (how == Shown::defused_utf8 && byte >= 0x80) {
        *at++ = static_cast<char>(0xC0 | (byte >> 6));
        *at++ = static_cast<char>(0x80 | (byte & 0x3F));
    } else {
        *at++ = c;
    }
    return at;
}

// A text the operator typed, shown back to them: its bytes as they are, but
// on a terminal that shows UTF-8, where its Latin-1 letters are translated.
// (Typed texts are not defused: they come from the one who sees them.)
void put_typed_text(std::FILE* out, const char* text);

// The text up to its terminator, but never more than width bytes of it (a
// record's field, which a damaged file may leave without terminator), on out;
// defused when out is a terminal.
void put_shown_text(std::FILE* out, const char* text, std::size_t width);
