// The signals that end or stop a program of the kit.  Whatever ends it, the
// terminal gets its own settings and cursor shape back, and the files and
// folders a run was still making are removed, so that a signal never leaves
// half a world or half a picture behind.
#pragma once

#include <string>

// Installs the handlers for SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE, and
// for the stop at the terminal (SIGTSTP) and the continue after it (SIGCONT);
// a signal ignored when the program started stays ignored.  Each ending
// handler restores the terminal, removes the paths of the cleanup list, and
// ends the program by the same signal, so its status is the conventional
// 128 + signal number.  At a stop the terminal is restored and the program
// stops; when it is continued in the foreground it goes back into key mode
// if it was in key mode, and carries on.  Calling it again does nothing.
void install_ending_signals();

// A file size limit (ulimit -f) then makes a write fail with EFBIG, which the
// program reports as a failed write, instead of ending it by SIGXFSZ without
// a word and with its files half written.
void ignore_file_size_signal();

// Ends the program by SIGPIPE, as a Unix tool ends when the reader of its
// output has gone away (a write failed with EPIPE): the terminal is restored
// and the cleanup list removed first.  For programs that found SIGPIPE
// ignored and so saw the EPIPE.
[[noreturn]] void end_by_broken_pipe();

// Holds the ending signals back from here on: a signal that comes once a
// run's result stands must not report it as not made.
void hold_ending_signals();

// The cleanup list: paths that must not outlive a run that does not finish.
// They are removed, newest first, by remove_cleanup_paths(), which the ending
// signals call, so a folder added before the files made in it goes after
// them.  The list lives in fixed memory that a signal handler can read at any
// moment: an entry's text is complete before the entry counts.
enum class CleanupKind { file, folder };
constexpr int cleanup_capacity = 32;
constexpr int cleanup_path_capacity = 4096;

// Adds a path and returns the list's own copy of it, which the caller may
// complete in place while the entry stands (mkstemp and mkdtemp fill in their
// XXXXXX there, so that the name of anything they make is known before it
// exists); nullptr when the list is full or the path too long.
char* add_cleanup_path(const std::string& path, CleanupKind kind);

// The entry that add_cleanup_path returned is done with (its file was moved
// into place, or removed): nothing removes that path any more.
void drop_cleanup_path(const char* entry);

// Removes the path of that entry now and drops it.
void remove_cleanup_path(const char* entry);

// Removes every path on the list, newest first, and empties it.  A folder is
// removed only when it is empty.  Safe to call from a signal handler.
void remove_cleanup_paths();
