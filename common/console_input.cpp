// Input from the operator.  The readers share one input buffer (the platform
// keyboard), so answers typed ahead or piped in as consecutive lines are
// never lost between a line reader and a key reader.
//
// A line that is too long is cut, and what is left of it in the input buffer
// is dropped at once, so that the next reader starts on a fresh line while
// lines that follow in a pipe stay as answers still to be read.  Nothing is
// read to find the end of the cut line: on input that never ends a line
// (/dev/zero) every reader still ends, taking what comes as its text.

#include <kravon/console_input.h>

#include <cstdio>

#include <platform/keyboard.h>
#include <platform/streams.h>

namespace {

constexpr int carriage_return = 13;
constexpr int line_feed = 10;
constexpr int read_password_limit = 5;

// Output is flushed before input is read.  The console's own streams go
// through stream_output_error, which keeps the first failure for the
// program's final check; the rest are flushed as they are.
void flush_streams() {
    stream_output_error(stdout);
    stream_output_error(stderr);
    std::fflush(nullptr);
}

// A BIOS-style cursor shape (start and end scan line): a block when the start
// line is above the end line, the terminal's own shape otherwise.  Only a
// terminal that understands the cursor-style sequence gets it.
void set_cursor_shape(int start_line, int end_line) { screen_block_cursor(start_line <= end_line); }

}  // namespace

int16_t input_line(char* buffer, int16_t n) {
    bool cut = false;
    return input_line(buffer, n, cut);
}

int16_t input_line(char* buffer, int16_t n, bool& cut) {
    cut = false;
    if (n < 1) return 0;
    block_cursor();
    flush_streams();
    int16_t stored = 0;
    while (stored < n) {
        const int c = keyboard_line_byte();
        if (c == keyboard_end_of_input) {
            // What arrived before the end of input is the text.
            buffer[stored] = '\0';
            return stored;
        }
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    // The buffer filled before the line ended: its last character and the
    // rest of the line are dropped.
    cut = buffer[stored - 1] != '\n';
    if (cut) keyboard_discard_line();
    buffer[stored - 1] = '\0';
    return stored;
}

int16_t input_password(char* buffer, int16_t n) {
    bool cut = false;
    return input_password(buffer, n, cut);
}

int16_t input_password(char* buffer, int16_t n, bool& cut) {
    cut = false;
    if (n < 1) return 0;
    block_cursor();
    flush_streams();
    int16_t stored = 0;
    for (;;) {
        const int key = keyboard_key();
        if (key == keyboard_end_of_input) {
            // End of input ends the entry; the keys read so far are the text.
            buffer[stored] = '\0';
            return stored;
        }
        std::putchar('*');
        stream_output_error(stdout);
        buffer[stored++] = static_cast<char>(key);
        if (key == carriage_return || key == line_feed) break;
        if (stored >= n) {
            // The key that ends the entry was meant as part of the password.
            cut = true;
            break;
        }
    }
    buffer[stored - 1] = '\0';
    return stored;
}

void read_password(char* buffer) { read_password_shown(buffer, stdout); }

void read_password_shown(char* buffer, std::FILE* stars) {
    int stored = 0;
    for (;;) {
        const int16_t key = key_wait();
        if (key == carriage_return || key == key_end_of_input) break;
        if (stored == read_password_limit) break;
        buffer[stored++] = static_cast<char>(key);
        std::fputc('*', stars);
        stream_output_error(stars);
    }
    buffer[stored] = '\0';
}

int16_t key_wait() {
    flush_streams();
    const int key = keyboard_key();
    if (key == keyboard_end_of_input) return key_end_of_input;
    return static_cast<int16_t>(static_cast<int8_t>(key));
}

void end_key_input() { keyboard_restore(); }

void block_cursor() { set_cursor_shape(0, 14); }

void cursor_14_0() { set_cursor_shape(14, 0); }
