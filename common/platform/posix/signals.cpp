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
#include <platform/portable/cleanup.h>

namespace {

bool installed = false;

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

void remove_cleanup_entry_now(const char* path, CleanupKind kind, void*) {
    if (kind == CleanupKind::folder) {
        rmdir(path);
    } else {
        unlink(path);
    }
}
