// The keyboard and the screen on a Windows console.
//
// A console is told by GetConsoleMode, not by _isatty, which is true for NUL
// as well.  Lines are read with ReadConsoleW in the console's own mode (its
// echo and line editing); the console ends a line with a carriage return
// and a line feed, and the carriage return is dropped, so a line arrives as
// it does from a POSIX terminal.  Keys are read with ReadConsoleInputW in key
// mode (ENABLE_PROCESSED_INPUT alone: no echo, no line editing, Ctrl-C and
// Ctrl-Break still end the run); Return is a carriage return (13), and a key
// without a character (a function or cursor key) comes as two codes, 0 and
// its scan code, as DOS delivered it.  Modifier keys alone are no keys.
//
// The kit's texts are single bytes, Latin-1.  The console gives and takes
// characters: a key comes as the byte that the console's input code page
// makes of it, except on a UTF-8 console, where the character is taken as
// Latin-1 (one beyond it as "?").
//
// Escape sequences need virtual-terminal processing, which the first
// question whether the screen takes them turns on (SetConsoleMode on the
// output).  The console's input and output modes and the cursor shape are
// put back at exit, by the ending handler, and when the dialogue gives the
// keyboard back.  Standard input that is no console (a pipe, a file) is read
// with ReadFile and taken as it comes, as on POSIX: a line feed read as a key
// becomes 13, and a line that ends in a carriage return and a line feed, as
// Windows text files end theirs, ends in the line feed alone.

#include <platform/seams.h>
#include <platform/keyboard.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <platform/portable/key_input.h>
#include <platform/signals.h>
#include <platform/streams.h>

#include "native.h"

namespace {

enum TerminalMode : int { untouched, line, key };

constexpr char block_cursor_sequence[] = "\033[2 q";
constexpr char own_cursor_sequence[] = "\033[0 q";
constexpr unsigned char ctrl_z = 0x1A;

struct Keyboard {
    bool checked;
    bool is_console;
    volatile LONG mode;  // a TerminalMode
    HANDLE input;
    DWORD original;  // the console's own input mode
    UINT code_page;  // the console's input code page
};

Keyboard keyboard = {};

struct Screen {
    bool checked;
    bool is_console;
    bool takes_escapes;  // virtual-terminal processing is on
    HANDLE output;
    DWORD original;  // the console's own output mode
};

Screen screen = {};

volatile LONG block_cursor_shown = 0;
bool exit_handler_registered = false;

void write_console(const char* bytes, std::size_t count) {
    DWORD put = 0;
    WriteFile(screen.output, bytes, static_cast<DWORD>(count), &put, nullptr);
}

void put_screen_back_now() {
    if (!screen.takes_escapes) return;
    if (block_cursor_shown != 0) write_console(own_cursor_sequence, sizeof own_cursor_sequence - 1);
    SetConsoleMode(screen.output, screen.original);
}

void put_terminal_back_at_exit() {
    keyboard_restore();
    if (block_cursor_shown != 0) {
        // After whatever the program left in the output buffer.
        std::fflush(stdout);
    }
    put_screen_back_now();
    block_cursor_shown = 0;
}

void register_exit_handler() {
    if (exit_handler_registered) return;
    exit_handler_registered = true;
    std::atexit(put_terminal_back_at_exit);
}

void check_terminal() {
    if (keyboard.checked) return;
    keyboard.checked = true;
    keyboard.input = GetStdHandle(STD_INPUT_HANDLE);
    keyboard.is_console = GetConsoleMode(keyboard.input, &keyboard.original) != 0;
    if (!keyboard.is_console) return;
    keyboard.code_page = GetConsoleCP();
    keyboard.mode = line;
    register_exit_handler();
    install_ending_signals();
}

void enter_mode(TerminalMode wanted) {
    check_terminal();
    if (!keyboard.is_console || keyboard.mode == wanted) return;
    keyboard.mode = wanted;
    if (wanted == key) {
        const DWORD keys = (keyboard.original & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT;
        SetConsoleMode(keyboard.input, keys);
    } else {
        SetConsoleMode(keyboard.input, keyboard.original);
    }
}

// A character of the console as the kit's byte.
unsigned char byte_of(wchar_t c) {
    if (keyboard.code_page == CP_UTF8) return c <= 0xFF ? static_cast<unsigned char>(c) : '?';
    char bytes[8];
    const int length = WideCharToMultiByte(keyboard.code_page, 0, &c, 1, bytes, sizeof bytes, nullptr, nullptr);
    return length >= 1 ? static_cast<unsigned char>(bytes[0]) : '?';
}

// A console read cut short by Ctrl-C: the ending handler is on its way to
// end the run, and nothing may be taken for input meanwhile.  When it does
// not end it (the ending is held), the read starts again.
bool interrupted(DWORD error) {
    if (error != ERROR_OPERATION_ABORTED) return false;
    Sleep(50);
    return true;
}

// The error number of the last read of standard input that failed.
int input_error = 0;

int failed_read(DWORD error) {
    input_error = errno_of_windows_error(error);
    return -1;
}

// One line of the console, its carriage return dropped.  A line of Ctrl-Z
// alone is the console's end of file, which ends only this read.
int read_console_line() {
    wchar_t wide[sizeof key_input.buffer / 2];
    DWORD got = 0;
    while (!ReadConsoleW(keyboard.input, wide, static_cast<DWORD>(sizeof wide / sizeof wide[0]), &got, nullptr)) {
        const DWORD error = GetLastError();
        if (!interrupted(error)) return failed_read(error);
    }
    int length = 0;
    for (DWORD i = 0; i < got; ++i) {
        if (wide[i] == L'\r' && (i + 1 == got || wide[i + 1] == L'\n')) continue;
        key_input.buffer[length++] = byte_of(wide[i]);
    }
    if (length >= 1 && key_input.buffer[0] == ctrl_z && (length == 1 || key_input.buffer[1] == '\n')) return 0;
    return length;
}

bool is_modifier(WORD key) {
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_CAPITAL || key == VK_NUMLOCK ||
           key == VK_SCROLL || key == VK_LWIN || key == VK_RWIN;
}

// The next key of the console, with its repeats: how many bytes it gave.
int read_console_key() {
    for (;;) {
        INPUT_RECORD record{};
        DWORD got = 0;
        if (!ReadConsoleInputW(keyboard.input, &record, 1, &got)) {
            const DWORD error = GetLastError();
            if (interrupted(error)) continue;
            return failed_read(error);
        }
        if (got == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
        const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
        if (event.uChar.UnicodeChar == 0 && is_modifier(event.wVirtualKeyCode)) continue;
        int length = 0;
        const int repeats = std::max<int>(1, event.wRepeatCount);
        for (int i = 0; i < repeats && length + 2 <= static_cast<int>(sizeof key_input.buffer); ++i) {
            if (event.uChar.UnicodeChar != 0) {
                key_input.buffer[length++] = byte_of(event.uChar.UnicodeChar);
            } else {
                key_input.buffer[length++] = 0;
                key_input.buffer[length++] = static_cast<unsigned char>(event.wVirtualScanCode);
            }
        }
        return length;
    }
}

int read_input() {
    HANDLE input = keyboard.input != nullptr ? keyboard.input : GetStdHandle(STD_INPUT_HANDLE);
    DWORD got = 0;
    if (!ReadFile(input, key_input.buffer, sizeof key_input.buffer, &got, nullptr)) {
        const DWORD error = GetLastError();
        // The writer of a pipe has gone: that is its end, not a failure.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
        return failed_read(error);
    }
    return static_cast<int>(got);
}

// The next byte of standard input, or keyboard_end_of_input.
int next_byte() {
    if (key_input.start == key_input.end) {
        if (key_input.at_end) return keyboard_end_of_input;
        int got;
        if (key_input.text != nullptr) {
            got = key_input_fill_from_text();
        } else if (keyboard.is_console) {
            got = keyboard.mode == key ? read_console_key() : read_console_line();
        } else {
            got = read_input();
        }
        if (got <= 0) {
            // At a console an end of file (Ctrl-Z) ends only this read.
            if (!keyboard.is_console || got < 0) key_input.at_end = true;
            return key_input_ended(got < 0 ? input_error : 0);
        }
        key_input.start = 0;
        key_input.end = got;
    }
    return key_input.buffer[key_input.start++];
}

void check_screen() {
    if (screen.checked) return;
    screen.checked = true;
    const int handle = _fileno(stdout);
    screen.output = handle >= 0 ? native_handle(handle) : INVALID_HANDLE_VALUE;
    screen.is_console = GetConsoleMode(screen.output, &screen.original) != 0;
    if (!screen.is_console) return;
    const DWORD wanted = screen.original | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    screen.takes_escapes = wanted == screen.original || SetConsoleMode(screen.output, wanted) != 0;
    if (screen.takes_escapes && wanted != screen.original) {
        register_exit_handler();
        install_ending_signals();
    }
}

}  // namespace

int keyboard_line_byte() {
    enter_mode(line);
    const int byte = next_byte();
    // Windows text files and cmd's echo end their lines with a carriage
    // return and a line feed: the carriage return goes, as the console's does.
    if (byte == '\r' && !keyboard.is_console && key_input.text == nullptr) {
        if (key_input.start == key_input.end && !key_input.at_end) {
            const int after = next_byte();
            if (after == keyboard_end_of_input) return byte;
            --key_input.start;  // the byte stays first in the buffer
        }
        if (key_input.start < key_input.end && key_input.buffer[key_input.start] == '\n') return next_byte();
    }
    return byte;
}

int keyboard_key() {
    enter_mode(key);
    const int key_read = next_byte();
    if (key_read == '\n' && !keyboard.is_console) return '\r';
    return key_read;
}

void keyboard_discard_line() { key_input_discard_line(); }

void keyboard_restore() {
    if (keyboard.is_console && keyboard.mode == key) {
        keyboard.mode = line;
        SetConsoleMode(keyboard.input, keyboard.original);
    }
}

bool screen_takes_escapes() {
    check_screen();
    return !screen.is_console || screen.takes_escapes;
}

void screen_block_cursor(bool block) {
    check_screen();
    if (!screen.is_console || !screen.takes_escapes) return;
    if (block) {
        register_exit_handler();
        install_ending_signals();
    }
    std::fputs(block ? block_cursor_sequence : own_cursor_sequence, stdout);
    std::fflush(stdout);
    block_cursor_shown = block ? 1 : 0;
}

void keyboard_restore_now() {
    if (keyboard.is_console && keyboard.mode == key) SetConsoleMode(keyboard.input, keyboard.original);
    put_screen_back_now();
}

// Windows stops no program at the console: nothing to resume.
void keyboard_resume_now() {}

void keyboard_use_text(const char* bytes, std::size_t count) {
    keyboard_use_standard_input();
    key_input_use_text(bytes, count);
    keyboard.checked = true;
}

void keyboard_use_standard_input() {
    keyboard_restore();
    key_input_forget();
    keyboard.checked = false;
    keyboard.is_console = false;
    keyboard.mode = untouched;
    keyboard.input = nullptr;
}
