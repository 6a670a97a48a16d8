/*
 * On an ending signal, restores the keyboard and removes staged files, then lets the same signal
 * end the program.
 */
#include <kravon/platform/signals.h>

#include <csignal>
#include <initializer_list>

#include <kravon/platform/keyboard.h>
#include <kravon/platform/staging.h>

namespace {

void end_by_signal(int signal_number) {
    keyboard_restore();
    remove_staging_now();
    std::signal(signal_number, SIG_DFL);
    // The signal is blocked while its handler runs, so this one takes effect on return.
    raise(signal_number);
}

}  // namespace

void install_ending_signals() {
    struct sigaction action{};
    action.sa_handler = end_by_signal;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        struct sigaction previous{};
        sigaction(signal_number, nullptr, &previous);
        // A signal already ignored, as SIGHUP is under nohup, stays ignored.
        if (previous.sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
    }
}
