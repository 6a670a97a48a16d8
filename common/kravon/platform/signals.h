// The signals that end a program of the kit early.  Whatever ends it, the
// terminal gets its own settings back, and a world that was being created is
// left exactly as it was (its staging folder removed).
#pragma once

// Installs the handlers for SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE
// (those not ignored when the program started).  Each handler restores the
// terminal, removes what a creation has staged, and ends the program by the
// same signal, so its status is the conventional 128 + signal number.
void install_ending_signals();
