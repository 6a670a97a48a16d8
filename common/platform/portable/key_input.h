// The keyboard's one input buffer, the same on every system: what standard
// input (or the test seam's text standing in for it) delivered and no reader
// has taken yet.  Lines and keys are both taken from it, so that nothing
// typed ahead or piped in is lost between the two kinds of reading.
// Private to the platform layer.
#pragma once

#include <cstddef>

struct KeyInput {
    unsigned char buffer[4096];
    int start;  // the next byte to take
    int end;    // past the last byte delivered
    bool at_end;
    // Whether a reader has met the end of input (keyboard_met_end), and the
    // error number of a read that failed, 0 when none did.
    bool met_end;
    int read_error;
    // The test seam: bytes that stand in for standard input, or nullptr.
    const unsigned char* text;
    std::size_t text_size;
    std::size_t text_read;
};

extern KeyInput key_input;

// Fills the buffer from the stand-in text, at most a buffer at a time, as a
// pipe would deliver it: the count, 0 once it is all read.
int key_input_fill_from_text();

// What the next reader gets when nothing more comes: keyboard_end_of_input,
// remembered for keyboard_met_end, with the error number of the read that
// failed (0 for the end of the input itself).
int key_input_ended(int error);

// Drops the rest of the current line, up to and including its line feed,
// from what is buffered; it never reads on to find the line's end.
void key_input_discard_line();

// The stand-in text from now on (nullptr and 0 for none), or none
// (key_input_forget): either way everything buffered is forgotten.
void key_input_use_text(const char* bytes, std::size_t count);
void key_input_forget();
