// The terminal's settings are changed in one place and put back from three:
// at exit, in the ending signal handlers and before a stop (signals.cpp).
// The handlers only read the state below and call tcsetattr and write, which
// are safe there; the mode is what the program wants, so after a stop the
// continue handler knows whether to return to key mode.  Changes are made
// with TCSANOW and input is never flushed by the program: keys typed ahead
// stay queued for the next reader whatever happens to the mode in between,
// and keys already read stay in the buffer across a stop.  (The break and
// stop keys themselves still make the system drop what is typed but not yet
// read, so that no half-typed password is left for the shell.)

#include <platform/seams.h>
#include <platform/keyboard.h>

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <platform/portable/key_input.h>
#include <platform/signals.h>
#include <platform/streams.h>

namespace {

enum TerminalMode : int { untouched, line, key };

constexpr char block_cursor_sequence[] = "\033[2 q";
constexpr char own_cursor_sequence[] = "\033[0 q";

struct Keyboard {
    bool checked;
    bool is_terminal;
    volatile sig_atomic_t mode;  // a TerminalMode
    termios original;
    termios keys;
};

Keyboard keyboard = {};

volatile sig_atomic_t block_cursor_shown = 0;
bool exit_handler_registered = false;

void write_all(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t put = write(fd, bytes, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        bytes += put;
        count -= static_cast<std::size_t>(put);
    }
}

void show_cursor_now(bool block) {
    const int saved = errno;
    if (block) {
        write_all(STDOUT_FILENO, block_cursor_sequence, sizeof block_cursor_sequence - 1);
    } else {
        write_all(STDOUT_FILENO, own_cursor_sequence, sizeof own_cursor_sequence - 1);
    }
    errno = saved;
}

// Whether another process group has the terminal (the program was put in
// the background).  Its settings are then the foreground job's business, and
// changing them would stop the program with SIGTTOU.
bool in_background() {
    const pid_t foreground = tcgetpgrp(STDIN_FILENO);
    return foreground != -1 && foreground != getpgrp();
}

void put_terminal_back_at_exit() {
    keyboard_restore();
    if (block_cursor_shown != 0) {
        // After whatever the program left in the output buffer.
        std::fflush(stdout);
        block_cursor_shown = 0;
        show_cursor_now(false);
    }
}

void register_exit_handler() {
    if (exit_handler_registered) return;
    exit_handler_registered = true;
    std::atexit(put_terminal_back_at_exit);
}

void check_terminal() {
    if (keyboard.checked) return;
    keyboard.checked = true;
    keyboard.is_terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &keyboard.original) == 0;
    if (!keyboard.is_terminal) return;
    keyboard.keys = keyboard.original;
    keyboard.keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    keyboard.keys.c_iflag &= static_cast<tcflag_t>(~ICRNL);
    keyboard.keys.c_cc[VMIN] = 1;
    keyboard.keys.c_cc[VTIME] = 0;
    keyboard.mode = line;
    register_exit_handler();
    install_ending_signals();
}

void enter_mode(TerminalMode wanted) {
    check_terminal();
    if (!keyboard.is_terminal || keyboard.mode == wanted) return;
    keyboard.mode = wanted;
    tcsetattr(STDIN_FILENO, TCSANOW, wanted == key ? &keyboard.keys : &keyboard.original);
}

// The next byte of standard input, or keyboard_end_of_input.
int next_byte() {
    if (key_input.start == key_input.end) {
        if (key_input.at_end) return keyboard_end_of_input;
        ssize_t got;
        if (key_input.text != nullptr) {
            got = key_input_fill_from_text();
        } else {
            do {
                got = read(STDIN_FILENO, key_input.buffer, sizeof key_input.buffer);
            } while (got < 0 && errno == EINTR);
        }
        if (got <= 0) {
            // At a terminal an end of file (Ctrl-D) ends only this read.
            if (!keyboard.is_terminal || got < 0) key_input.at_end = true;
            return key_input_ended(got < 0 ? errno : 0);
        }
        key_input.start = 0;
        key_input.end = static_cast<int>(got);
    }
    return key_input.buffer[key_input.start++];
}

}  // namespace

int keyboard_line_byte() {
    enter_mode(line);
    return next_byte();
}

int keyboard_key() {
    enter_mode(key);
    const int key_read = next_byte();
    if (key_read == '\n' && !keyboard.is_terminal) return '\r';
    return key_read;
}

void keyboard_discard_line() { key_input_discard_line(); }

void keyboard_restore() {
    if (keyboard.is_terminal && keyboard.mode == key) {
        keyboard.mode = line;
        if (!in_background()) tcsetattr(STDIN_FILENO, TCSANOW, &keyboard.original);
    }
}


bool screen_takes_escapes() {
    if (!stream_is_terminal(stdout)) return true;
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

void screen_block_cursor(bool block) {
    if (!stream_is_terminal(stdout) || !screen_takes_escapes()) return;
    if (block) {
        register_exit_handler();
        install_ending_signals();
    }
    std::fputs(block ? block_cursor_sequence : own_cursor_sequence, stdout);
    std::fflush(stdout);
    block_cursor_shown = block ? 1 : 0;
}

void keyboard_restore_now() {
    const int saved = errno;
    if (keyboard.is_terminal && keyboard.mode == key && !in_background()) {
        tcsetattr(STDIN_FILENO, TCSANOW, &keyboard.original);
    }
    errno = saved;
    if (block_cursor_shown != 0) show_cursor_now(false);
}

void keyboard_resume_now() {
    const int saved = errno;
    // A program continued in the background leaves the terminal alone: it
    // comes back here when it is brought to the foreground.
    if (keyboard.is_terminal && keyboard.mode == key && !in_background()) {
        tcsetattr(STDIN_FILENO, TCSANOW, &keyboard.keys);
    }
    if (block_cursor_shown != 0 && tcgetpgrp(STDOUT_FILENO) == getpgrp()) show_cursor_now(true);
    errno = saved;
}

void keyboard_use_text(const char* bytes, std::size_t count) {
    keyboard_use_standard_input();
    key_input_use_text(bytes, count);
    keyboard.checked = true;
}

void keyboard_use_standard_input() {
    keyboard_restore();
    key_input_forget();
    keyboard.checked = false;
    keyboard.is_terminal = false;
    keyboard.mode = untouched;
}
