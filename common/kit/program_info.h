// The two words every installed program answers before it does anything
// else: --help (a short usage on standard output) and --version (the
// program's name and the kit's version).  Nothing else about a command line
// changes: only a command line whose single argument is exactly one of these
// words is taken this way, so every other argument keeps the program's own
// handling.
#pragma once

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
