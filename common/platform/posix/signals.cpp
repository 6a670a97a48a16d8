// Everything a handler here does is async-signal-safe: tcsetattr and write
// through the keyboard's *_now functions, unlink and rmdir of the cleanup
// list, sigaction, sigprocmask and raise.
//
// The stop at the terminal must not leave it without echo for the shell, so
// SIGTSTP is caught: the handler gives the terminal back, then stops the
// program for real by raising SIGTSTP with the default action and the signal
// unblocked.  Execution carries on right there after SIGCONT, whose handler
// has put key mode back, and the stop handler is installed again.

#include <platform/signals.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <platform/keyboard.h>

namespace {

bool installed = false;

struct CleanupEntry {
    char path[cleanup_path_capacity];
    CleanupKind kind;
    volatile sig_atomic_t in_use;
};

// Entries are taken from the front and the count only ever grows within a
// run, so a handler walking the list from the newest entry down sees every
// entry that counts.
struct CleanupList {
    CleanupEntry entries[cleanup_capacity];
    volatile sig_atomic_t count;
};

CleanupList cleanup_list = {};

void end_by_signal(int signal_number) {
    keyboard_restore_now();
    remove_cleanup_paths();
    std::signal(signal_number, SIG_DFL);
    // The signal is blocked while its handler runs: it ends the program as
    // soon as the handler returns.
    raise(signal_number);
}

void catch_signal(int signal_number, void (*handler)(int)) {
    struct sigaction action{};
    action.sa_handler = handler;
    // Reads and writes of the program go on after a stop instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

void stop_at_terminal(int signal_number) {
    keyboard_restore_now();
    std::signal(signal_number, SIG_DFL);
    sigset_t stop_signal;
    sigemptyset(&stop_signal);
    sigaddset(&stop_signal, signal_number);
    sigprocmask(SIG_UNBLOCK, &stop_signal, nullptr);
    raise(signal_number);
    // Continued, or never stopped: a process group with no shell to continue
    // it (an orphaned one) is not stopped by the system.  Either way the
    // program carries on in the mode it was in, and the next Ctrl-Z is
    // caught again.
    keyboard_resume_now();
    catch_signal(signal_number, stop_at_terminal);
}

void continue_after_stop(int) { keyboard_resume_now(); }

bool ignored_at_start(int signal_number) {
    struct sigaction previous{};
    sigaction(signal_number, nullptr, &previous);
    return previous.sa_handler == SIG_IGN;
}

}  // namespace

void install_ending_signals() {
    if (installed) return;
    installed = true;
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        if (!ignored_at_start(signal_number)) catch_signal(signal_number, end_by_signal);
    }
    if (!ignored_at_start(SIGTSTP)) catch_signal(SIGTSTP, stop_at_terminal);
    catch_signal(SIGCONT, continue_after_stop);
}

void end_by_broken_pipe() {
    keyboard_restore_now();
    remove_cleanup_paths();
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipe_signal, nullptr);
    raise(SIGPIPE);
    // Not reached: SIGPIPE with its default action ends the program.
    std::_Exit(128 + SIGPIPE);
}

void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

void hold_ending_signals() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&held, signal_number);
    sigprocmask(SIG_BLOCK, &held, nullptr);
}

char* add_cleanup_path(const std::string& path, CleanupKind kind) {
    if (path.empty() || path.size() + 1 > cleanup_path_capacity) return nullptr;
    // Entries dropped at the end of the list are taken again; the count is
    // raised only once the entry's text is whole.
    int slot = cleanup_list.count;
    while (slot > 0 && cleanup_list.entries[slot - 1].in_use == 0) --slot;
    if (slot >= cleanup_capacity) return nullptr;
    CleanupEntry& entry = cleanup_list.entries[slot];
    entry.in_use = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(entry.path, path.c_str(), path.size() + 1);
    entry.kind = kind;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    entry.in_use = 1;
    cleanup_list.count = slot + 1;
    return entry.path;
}

void drop_cleanup_path(const char* path) {
    for (int i = 0; i < cleanup_list.count; ++i) {
        if (cleanup_list.entries[i].path == path) cleanup_list.entries[i].in_use = 0;
    }
}

namespace {

void remove_entry(CleanupEntry& entry) {
    if (entry.kind == CleanupKind::folder) {
        rmdir(entry.path);
    } else {
        unlink(entry.path);
    }
    entry.in_use = 0;
}

}  // namespace

void remove_cleanup_path(const char* path) {
    for (int i = 0; i < cleanup_list.count; ++i) {
        CleanupEntry& entry = cleanup_list.entries[i];
        if (entry.path == path && entry.in_use != 0) remove_entry(entry);
    }
}

void remove_cleanup_paths() {
    const int saved = errno;
    for (int i = cleanup_list.count; i-- > 0;) {
        CleanupEntry& entry = cleanup_list.entries[i];
        if (entry.in_use != 0) remove_entry(entry);
    }
    cleanup_list.count = 0;
    errno = saved;
}
