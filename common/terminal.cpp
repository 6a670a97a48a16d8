// Each call's output is flushed before it returns, so text, sequences and
// cursor moves reach the screen in the order of the calls; the flush goes
// through stream_output_error, which keeps the first failure of the console
// for the program's final check.
//
// A terminal that takes no escape sequences (TERM dumb or unset) gets plain
// output instead: a cursor placement starts a fresh line, so that a message
// meant for a screen line still stands on a line of its own, and erasing and
// attributes send nothing.  A file or a pipe always gets the sequences.

#include <kravon/terminal.h>

#include <cstdio>

#include <platform/keyboard.h>
#include <platform/streams.h>

namespace {

void flush_screen() { stream_output_error(stdout); }

}  // namespace

void move_cursor(int16_t row, int16_t column) {
    int r = row - 1;
    if (r < 0) r = 0;
    if (r > 24) r = 24;
    int k = column - 1;
    if (k < 0) k = 0;
    if (k > 79) k = 79;
    if (screen_takes_escapes()) {
        // The ANSI cursor-position sequence counts from 1.
        std::printf("\033[%d;%dH", r + 1, k + 1);
    } else {
        std::fputc('\n', stdout);
    }
    flush_screen();
}

void move_and_clear(int16_t row, int16_t column) {
    move_cursor(row, column);
    if (screen_takes_escapes()) std::fputs("\033[K", stdout);
    flush_screen();
}

void clear_screen() {
    if (screen_takes_escapes()) std::fputs("\033[2J", stdout);
    flush_screen();
}

void set_attribute(int16_t a) {
    if (screen_takes_escapes()) std::printf("\033[%dm", a);
    flush_screen();
}

void set_attributes(int16_t a, int16_t b) {
    if (screen_takes_escapes()) std::printf("\033[%d;%dm", a, b);
    flush_screen();
}

void reset_attributes() {
    if (screen_takes_escapes()) std::printf("\033[%dm", 0);
    flush_screen();
}
