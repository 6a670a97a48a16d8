// How a program of the kit begins and ends.
//
// It begins with the two words every installed program answers before it
// does anything else: --help (a short usage on standard output) and
// --version (the program's name and the kit's version).  As in the GNU
// tools they count wherever they stand among the arguments, and the first
// of them wins; only the exact words count, and a word that is the value of
// an option (krvmap -o --help names a file) or comes after a "--" that ends
// the options is no answer.  Every other word keeps the program's own
// handling: for each program these two words were refusals of its usage
// before, so nothing that worked changes its meaning.
//
// A command line the program cannot take is refused in one way everywhere:
// one line on standard error that names the word and what is wrong with it,
// then the program's usage, and exit_usage.
//
// It ends in one place, its main: every step returns what happened, and
// main turns that into the message and the status.
#pragma once

#include <string>

// The status a step of a program returns when the reader of its output has
// gone away (a write failed with EPIPE): the program then ends as a Unix tool
// ends, by SIGPIPE, which is what this number (128 + 13) says.
constexpr int exit_broken_pipe = 141;

// The status of every program of the kit after a command line it cannot take.
constexpr int exit_usage = 2;

// The one way a program of the kit ends after its run: with exit_broken_pipe
// by SIGPIPE (end_by_broken_pipe), otherwise by returning status from main.
int end_program(int status);

struct ProgramInfo {
    const char* name;        // as the program is installed, e.g. "krvcre"
    const char* usage;       // the whole --help text, ending in a line feed
    int output_failed_exit;  // the program's status for output it could not write
    // What a refusal of the command line shows after its line (nullptr for a
    // program that refuses no command line), and whether it goes to standard
    // output: the creator's usage text is the game's own and goes where the
    // game has always printed it.
    const char* refusal_usage;
    bool refusal_usage_on_standard_output;
    // As much of the command line's form as finding --help and --version
    // needs: the letters of the options whose value may be the next word
    // ("oz": -o FILE, -z 4, also at the end of a group such as -wo FILE), and
    // whether "--" makes every word after it an operand.
    const char* options_with_value;
    bool double_dash_ends_options;
};

// Each program defines its own.
extern const ProgramInfo creator_program_info;
extern const ProgramInfo printout_program_info;

// -1 when the command line holds neither --help nor --version as a word of
// its own; otherwise the answer to the first of them has been written and
// flushed to standard output and the result is the exit status: 0, or the
// program's output_failed_exit with one line on standard error when the text
// could not be written.
int answer_help_or_version(int argc, char** argv, const ProgramInfo& program);

// "<program>: <problem>" on standard error, then the program's refusal
// usage; returns exit_usage.  problem names the word and what is wrong with
// it, the word quoted by quoted_word.
int refuse_usage(const ProgramInfo& program, const std::string& problem);

// A word of the command line as a refusal names it: 'word'.
std::string quoted_word(const std::string& word);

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
