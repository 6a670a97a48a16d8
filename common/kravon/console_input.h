// The keyboard side of the dialogues: the creator's line and password
// readers, the printout's key and password readers, and the cursor shape.
// Texts come back exactly as typed; masking a password is the caller's job.
#pragma once

#include <cstdint>
#include <cstdio>

// What key_wait returns when standard input has ended: no key code (-128..127)
// has this value.
constexpr int16_t key_end_of_input = -256;

// Reads one line into buffer (at most n - 1 characters, never the line end)
// and returns the number of characters taken from input, the line end
// included.  A longer line is cut; what of its rest has already arrived is
// dropped.  A size below 1 reads nothing and returns 0.
int16_t input_line(char* buffer, int16_t n);
// input_line that also says whether the line was cut: cut is true when it
// held more than n - 1 characters before its end.
int16_t input_line(char* buffer, int16_t n, bool& cut);

// Reads keys without echo, printing one "*" per key, until Enter or until n
// keys are stored; the last key stored becomes the terminating zero.
// Returns the number of keys read.  A size below 1 reads nothing and returns 0.
int16_t input_password(char* buffer, int16_t n);
// input_password that also says whether keys were dropped: cut is true when
// the n-th key, which ends the entry, was no Enter.
int16_t input_password(char* buffer, int16_t n, bool& cut);

// Reads up to 5 keys without echo until Enter, printing "*" for each key
// stored; a sixth key ends the entry and is dropped.  buffer holds 6 bytes.
void read_password(char* buffer);
// read_password with the "*" for each key on the given stream.
void read_password_shown(char* buffer, std::FILE* stars);

// Waits for one key and returns its code as a signed byte (codes 128..255
// come back negative), or key_end_of_input.
int16_t key_wait();

// Gives the terminal back its own settings once the last key of a dialogue
// has been read.  Key reading switches the terminal to key mode (no echo, no
// line editing) and leaves it there, so that keys typed ahead between two
// readers of one dialogue are never echoed; the program's long work after
// the dialogue then runs with the terminal as it was.
void end_key_input();

void block_cursor();
void cursor_14_0();
