// How a program of the kit begins and ends.
//
// It begins with the two words every installed program answers before it
// does anything else: --help (a short usage on standard output) and
// --version (the program's name and the kit's version).  Nothing else about
// a command line changes: only a command line whose single argument is
// exactly one of these words is taken this way, so every other argument
// keeps the program's own handling.
//
// It ends in one place, its main: every step returns what happened, and
// main turns that into the message and the status.
#pragma once

// The status a step of a program returns when the reader of its output has
// gone away (a write failed with EPIPE): the program then ends as a Unix tool
// ends, by SIGPIPE, which is what this number (128 + 13) says.
constexpr int exit_broken_pipe = 141;

// The one way a program of the kit ends after its run: with exit_broken_pipe
// by SIGPIPE (end_by_broken_pipe), otherwise by returning status from main.
int end_program(int status);

struct ProgramInfo {
    const char* name;        // as the program is installed, e.g. "krvcre"
    const char* usage;       // the whole --help text, ending in a line feed
    int output_failed_exit;  // the program's status for output it could not write
};

// Each program defines its own.
extern const ProgramInfo creator_program_info;
extern const ProgramInfo printout_program_info;

// -1 when the command line is not exactly `program --help` or `program
// --version`; otherwise the text has been written and flushed to standard
// output and the result is the exit status: 0, or the program's
// output_failed_exit with one line on standard error when the text could not
// be written.
int answer_help_or_version(int argc, char** argv, const ProgramInfo& program);

// For the programs installed setgid to the kit's group (krvprt, krvmap,
// platform/privilege.h).  First thing in main: the group set aside, so that
// --help, --version and everything up to the world's opens run with the
// user's own groups alone.  Before anything is written for the user: the
// group given up for good.  Each is false, with "<program>: cannot give up
// the group it was started with: <reason>" on standard error, when the
// system refuses, and the program must then end.
bool set_group_aside(const ProgramInfo& program);
bool give_up_group(const ProgramInfo& program);

// Right after prepare_standard_streams, for the same programs: -1, or, when
// the program was started with the group and one of its standard streams
// closed, the program's output_failed_exit with "<program>: will not run
// with standard input, output or error closed" on standard error: a
// program that holds a group runs only with its three streams as they
// should be, so that nothing it opens ever takes a stream's place.
int refuse_closed_stream(const ProgramInfo& program);
