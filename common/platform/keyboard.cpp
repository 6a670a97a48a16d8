/*
 * Reads standard input through one buffer shared by line reading and key reading. Each reader
 * first calls enter_mode, which on first use finds out whether input is a terminal and saves its
 * settings, then switches them only when the mode changes. next_byte then hands out buffered bytes
 * and reads more when none are left. The saved settings are put back by keyboard_restore, at exit
 * and on the ending signals caught here.
 */
#include <kravon/platform/keyboard.h>

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

enum class TerminalMode { untouched, line, key };

struct Keyboard {
    unsigned char buffer[4096];
    int start;
    int end;
    bool at_end;
    bool checked;
    bool is_terminal;
    TerminalMode mode;
    termios original;
};

Keyboard keyboard = {};

void restore_terminal() {
    if (keyboard.is_terminal && keyboard.mode == TerminalMode::key) {
        tcsetattr(STDIN_FILENO, TCSANOW, &keyboard.original);
        keyboard.mode = TerminalMode::line;
    }
}

void restore_and_reraise(int signal_number) {
    restore_terminal();
    std::signal(signal_number, SIG_DFL);
    // The signal is blocked while its handler runs, so this one takes effect on return, with the
    // default action; the process then ends by the signal itself and its parent can see that.
    raise(signal_number);
}

void check_terminal() {
    if (keyboard.checked) return;
    keyboard.checked = true;
    keyboard.is_terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &keyboard.original) == 0;
    if (!keyboard.is_terminal) return;
    keyboard.mode = TerminalMode::line;
    std::atexit(restore_terminal);
    struct sigaction action{};
    action.sa_handler = restore_and_reraise;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction previous{};
        sigaction(signal_number, nullptr, &previous);
        // A signal ignored from the start, as under nohup, stays ignored.
        if (previous.sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
    }
}

void enter_mode(TerminalMode wanted) {
    check_terminal();
    if (!keyboard.is_terminal || keyboard.mode == wanted) return;
    if (wanted == TerminalMode::key) {
        // Key settings are built from the saved originals, so repeated switches do not add up.
        // ISIG is left alone, which keeps the break keys working.
        termios keys = keyboard.original;
        keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        keys.c_iflag &= static_cast<tcflag_t>(~ICRNL);
        // A read waits for one byte, with no time limit, and returns as soon as it has it.
        keys.c_cc[VMIN] = 1;
        keys.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &keys);
    } else {
        tcsetattr(STDIN_FILENO, TCSANOW, &keyboard.original);
    }
    keyboard.mode = wanted;
}

// The next byte of standard input, or keyboard_end_of_input.
int next_byte() {
    if (keyboard.start == keyboard.end) {
        if (keyboard.at_end) return keyboard_end_of_input;
        ssize_t got;
        do {
            got = read(STDIN_FILENO, keyboard.buffer, sizeof keyboard.buffer);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            // At a terminal an end of file (Ctrl-D) ends only this read.
            if (!keyboard.is_terminal) keyboard.at_end = true;
            return keyboard_end_of_input;
        }
        keyboard.start = 0;
        keyboard.end = static_cast<int>(got);
    }
    // The buffer is unsigned, so byte 255 comes out as 255 and cannot be confused with
    // keyboard_end_of_input, -1.
    return keyboard.buffer[keyboard.start++];
}

}  // namespace

int keyboard_line_byte() {
    enter_mode(TerminalMode::line);
    return next_byte();
}

int keyboard_key() {
    enter_mode(TerminalMode::key);
    const int key = next_byte();
    // At a terminal Return already arrives as 13 because ICRNL is off, so a line feed there is a
    // key of its own and is kept.
    if (key == '\n' && !keyboard.is_terminal) return '\r';
    return key;
}

void keyboard_discard_line() {
    for (;;) {
        const int c = keyboard_line_byte();
        if (c == '\n' || c == keyboard_end_of_input) return;
    }
}

void keyboard_restore() { restore_terminal(); }

bool screen_is_terminal() { return isatty(STDOUT_FILENO) != 0; }

void keyboard_use_text(const char* text, std::size_t length) {
    // Marking the check as done keeps the next reader from looking at the real terminal and
    // undoing this setup.
    keyboard.checked = true;
    keyboard.is_terminal = false;
    keyboard.mode = TerminalMode::untouched;
    // Text beyond the buffer is dropped: of 5000 bytes the first 4096 are kept.
    const std::size_t kept = length < sizeof keyboard.buffer ? length : sizeof keyboard.buffer;
    std::memcpy(keyboard.buffer, text, kept);
    keyboard.start = 0;
    keyboard.end = static_cast<int>(kept);
    // Once the text is used up, readers get end of input instead of reading the real standard
    // input.
    keyboard.at_end = true;
}
