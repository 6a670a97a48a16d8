// The signals that end or stop a program of the kit.  Whatever ends it, the
// terminal gets its own settings and cursor shape back, and a world that was
// being created is left exactly as it was (its staging folder removed).
#pragma once

// Installs the handlers for SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE, and
// for the stop at the terminal (SIGTSTP) and the continue after it (SIGCONT);
// a signal ignored when the program started stays ignored.  Each ending
// handler restores the terminal, removes what a creation has staged, and
// ends the program by the same signal, so its status is the conventional
// 128 + signal number.  At a stop the terminal is restored and the program
// stops; when it is continued in the foreground it goes back into key mode
// if it was in key mode, and carries on.  Calling it again does nothing.
void install_ending_signals();

// Ends the program by SIGPIPE, as a Unix tool ends when the reader of its
// output has gone away (a write failed with EPIPE): the terminal is restored
// first.  For programs that found SIGPIPE ignored and so saw the EPIPE.
[[noreturn]] void end_by_broken_pipe();
