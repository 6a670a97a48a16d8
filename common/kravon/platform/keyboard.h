// The keyboard: lines with the system's echo and line editing, and single
// keys without echo, both taken from one input buffer so that nothing typed
// ahead (or piped in) is lost between the two kinds of reading.
//
// At a terminal, key reading switches it to non-canonical mode without echo;
// the break keys stay in force, and Return arrives as a carriage return (13),
// as the DOS console delivers it.  Line reading switches back to the
// terminal's own settings, which are restored however the program ends (exit,
// SIGINT, SIGTERM, SIGHUP).  When standard input is not a terminal its bytes
// are taken as they come, except that a line feed read as a key becomes 13.
#pragma once

#include <cstddef>

constexpr int keyboard_end_of_input = -1;

// The next byte of a line (0..255), or keyboard_end_of_input.
int keyboard_line_byte();

// The next key (0..255) without echo, or keyboard_end_of_input.
int keyboard_key();

// Drops what is left of the current input line, up to and including its
// line feed.
void keyboard_discard_line();

// Gives the terminal back its own settings (after key reading).
void keyboard_restore();

// Whether standard output is a terminal.
bool screen_is_terminal();

// Test and fuzz seam: from now on the keys and lines are the given bytes (at
// most 4096) and then the end of input, as from a pipe, never a terminal.
void keyboard_use_text(const char* text, std::size_t length);
