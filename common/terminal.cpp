#include <kravon/terminal.h>

#include <cstdio>

void move_cursor(int16_t row, int16_t column) {
    int r = row - 1;
    if (r < 0) r = 0;
    if (r > 24) r = 24;
    int k = column - 1;
    if (k < 0) k = 0;
    if (k > 79) k = 79;
    // The ANSI cursor-position sequence counts from 1.
    std::printf("\033[%d;%dH", r + 1, k + 1);
    std::fflush(stdout);
}

void move_and_clear(int16_t row, int16_t column) {
    move_cursor(row, column);
    std::fputs("\033[K", stdout);
    std::fflush(stdout);
}

void clear_screen() {
    std::fputs("\033[2J", stdout);
    std::fflush(stdout);
}

void set_attribute(int16_t a) {
    std::printf("\033[%dm", a);
    std::fflush(stdout);
}

void set_attributes(int16_t a, int16_t b) {
    std::printf("\033[%d;%dm", a, b);
    std::fflush(stdout);
}

void reset_attributes() {
    std::printf("\033[%dm", 0);
    std::fflush(stdout);
}
