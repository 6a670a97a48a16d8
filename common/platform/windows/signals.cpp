// The endings of a run on Windows.  Windows has no signals: Ctrl-C,
// Ctrl-Break and the closing of the console window come to a handler
// (SetConsoleCtrlHandler) that the system runs in a thread of its own while
// the program goes on.  The handler ends the run as a signal ends it on
// POSIX: the console gets its modes and cursor back, the cleanup list is
// removed, and the process ends at once (TerminateProcess, so that nothing
// of the program runs after it, as nothing runs after a signal's default
// action), with the status a POSIX shell reports for the signal that does
// the same: 130 for Ctrl-C (SIGINT), 131 for Ctrl-Break (the quit key,
// SIGQUIT), 129 for the closed console (SIGHUP), 143 for a logoff or shutdown
// (SIGTERM).
//
// Since the program is not stopped while the handler runs, the two must not
// meet half way: the calls that make or move a name of the cleanup list hold
// DiskChange, which the handler takes before it removes anything and keeps
// until the end, so a file is never made after the list was removed; and a
// program that reaches its normal end meanwhile waits at exit for the
// handler.  Held endings (hold_ending_signals) are ignored, as a blocked
// signal is never delivered.
//
// There is no SIGPIPE either: a write to a pipe whose reader has gone fails
// (with EPIPE, as streams.cpp reports it), and the programs end by
// end_by_broken_pipe with the status a POSIX shell shows for SIGPIPE, 141,
// so that scripts see one behaviour on both systems.

#include <platform/signals.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <platform/keyboard.h>
#include <platform/portable/cleanup.h>

#include "native.h"

namespace {

// The statuses of the endings, as 128 + the POSIX signal that does the same.
constexpr int status_interrupt = 128 + 2;
constexpr int status_quit = 128 + 3;
constexpr int status_hangup = 128 + 1;
constexpr int status_terminate = 128 + 15;
constexpr int status_broken_pipe = 128 + 13;

bool installed = false;
std::atomic<bool> held{false};
std::atomic<bool> ending{false};
SRWLOCK disk_change_lock = SRWLOCK_INIT;

[[noreturn]] void end_run(int status) {
    ending = true;
    AcquireSRWLockExclusive(&disk_change_lock);
    keyboard_restore_now();
    remove_cleanup_paths();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    // TerminateProcess does not return for the calling process.
    std::_Exit(status);
}

BOOL WINAPI on_console_event(DWORD event) {
    if (held) return TRUE;
    switch (event) {
        case CTRL_C_EVENT: end_run(status_interrupt);
        case CTRL_BREAK_EVENT: end_run(status_quit);
        case CTRL_CLOSE_EVENT: end_run(status_hangup);
        default: end_run(status_terminate);
    }
}

// A program that ends normally while an ending runs waits for it.
void wait_for_ending_at_exit() {
    if (ending) Sleep(INFINITE);
}

// Compares two paths as Windows names them: either slash, any case.
bool same_path(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const auto fold = [](char c) {
            if (c == '/') return '\\';
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (fold(*a) != fold(*b)) return false;
        if (*a == '\0') return true;
    }
}

}  // namespace

DiskChange::DiskChange() {
    AcquireSRWLockExclusive(&disk_change_lock);
}

DiskChange::~DiskChange() { ReleaseSRWLockExclusive(&disk_change_lock); }

void install_ending_signals() {
    if (installed) return;
    installed = true;
    SetConsoleCtrlHandler(on_console_event, TRUE);
    std::atexit(wait_for_ending_at_exit);
}

void ignore_file_size_signal() {
    // Windows has no file size limit that ends a program.
}

void end_by_broken_pipe() {
    keyboard_restore_now();
    remove_cleanup_paths();
    std::_Exit(status_broken_pipe);
}

void hold_ending_signals() { held = true; }

void remove_cleanup_entry_now(const char* path, CleanupKind kind, void* held_by) {
    const HANDLE handle = held_by;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    wchar_t wide[cleanup_path_capacity];
    if (!wide_path_into(path, wide, cleanup_path_capacity)) return;
    if (kind == CleanupKind::folder) {
        RemoveDirectoryW(wide);
    } else {
        DeleteFileW(wide);
    }
}

void cleanup_path_held_open(const char* entry, HANDLE handle) {
    cleanup_entry_held_by(entry, handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

void cleanup_name_held_open(const std::string& path, HANDLE handle) {
    cleanup_entries_named_held_by(path.c_str(), same_path, handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

void raise_console_event(DWORD event) {
    const HANDLE thread = CreateThread(
        nullptr, 0, [](void* raised) -> DWORD { return on_console_event(static_cast<DWORD>(reinterpret_cast<uintptr_t>(raised))); },
        reinterpret_cast<void*>(static_cast<uintptr_t>(event)), 0, nullptr);
    if (thread != nullptr) CloseHandle(thread);
}

void fill_in_random_name(char* text) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static uint64_t state = 0;
    if (state == 0) {
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        state = static_cast<uint64_t>(now.QuadPart) ^ (uint64_t{GetCurrentProcessId()} << 32) ^ 0x9E3779B97F4A7C15u;
    }
    char* end = text + std::strlen(text);
    for (char* at = end - 6; at >= text && at < end; ++at) {
        // xorshift64*: a new name for every attempt, different in every process.
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        *at = letters[(state * 0x2545F4914F6CDD1Du >> 58) % (sizeof letters - 1)];
    }
}
