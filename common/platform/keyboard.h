// The keyboard: lines with the system's echo and line editing, and single
// keys without echo, both taken from one input buffer so that nothing typed
// ahead (or piped in) is lost between the two kinds of reading.
//
// At a terminal, the first key read puts it into key mode: no echo, no line
// editing, and Return arrives as a carriage return (13), as the DOS console
// delivers it; the break keys stay in force.  It stays in key mode, so that
// keys typed ahead between two key readers are never echoed, until the
// dialogue gives it back (keyboard_restore) or a line is read, which always
// happens in the terminal's own settings.  However the program ends (exit,
// an ending signal) or stops (Ctrl-Z), the terminal gets its own settings
// back first; a program continued after a stop returns to key mode if it was
// in it.  When standard input is not a terminal its bytes are taken as they
// come, except that a line feed read as a key becomes 13.
#pragma once

#include <cstddef>

constexpr int keyboard_end_of_input = -1;

// The next byte of a line (0..255), or keyboard_end_of_input.
int keyboard_line_byte();

// The next key (0..255) without echo, or keyboard_end_of_input.
int keyboard_key();

// Whether a reader has got keyboard_end_of_input since the program started:
// the input ended (at a terminal, an end of file typed at a reader counts
// too) or a read of it failed.  keyboard_read_error tells which: the error
// number of the first read that failed, or 0.  A dialogue that must have
// whole answers asks this after them.
bool keyboard_met_end();
int keyboard_read_error();

// Drops the rest of the current input line, up to and including its line
// feed, from what has already been read into the buffer.  It never reads on
// to find the line's end: on endless input (a device that never sends a line
// feed) the next reader simply goes on with the bytes that follow.
void keyboard_discard_line();

// Gives the terminal back its own settings (after key reading).
void keyboard_restore();

// Whether escape sequences may be sent to standard output: always to a file
// or a pipe (their bytes are part of the output), to a terminal only when
// TERM names one that understands them (set, not empty and not "dumb").
bool screen_takes_escapes();

// The cursor shape of a screen that takes escapes: a block while the
// dialogue reads its answers, the terminal's own shape otherwise.  The
// terminal's own shape is put back however the program ends or stops.
void screen_block_cursor(bool block);

// Async-signal-safe pieces for the signal handlers.  The first gives the
// terminal its own settings and cursor shape without forgetting the mode the
// program was in; the second puts key mode and the cursor back after a stop,
// when the program is again in the terminal's foreground.
void keyboard_restore_now();
void keyboard_resume_now();
