// Texts from a data file on their way to a terminal.
//
// Names, representatives and fleet letters come from the players, and a data
// file can hold any byte.  A control character reaching a terminal is a
// command to it (an escape sequence can retitle the window, move the cursor,
// or worse), so where a standard stream is a terminal every such byte of a
// data text is shown as "?".  Output to a file or a pipe gets every byte as
// the file holds it: a printout kept in a file stays the exact record of the
// world.
#pragma once

#include <cstddef>
#include <cstdio>

constexpr char defused_character = '?';

// The C0 controls 0x00 to 0x1F, DEL (0x7F) and the C1 controls 0x80 to 0x9F:
// the bytes a terminal may take as (the start of) a command.
constexpr bool is_control_byte(unsigned char c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

// Whether data texts written to this stream must be defused: it is a terminal.
bool shows_on_terminal(std::FILE* stream);

// The byte as it may be shown: "?" for a control byte when defusing, else itself.
inline char shown_character(char c, bool defuse) {
    return defuse && is_control_byte(static_cast<unsigned char>(c)) ? defused_character : c;
}

// The text up to its terminator, but never more than width bytes of it (a
// record's field, which a damaged file may leave without terminator), on out;
// defused when out is a terminal.
void put_shown_text(std::FILE* out, const char* text, std::size_t width);
