#include <kit/program_info.h>

#include <cstdio>
#include <cstring>

#include <platform/privilege.h>
#include <platform/signals.h>
#include <platform/streams.h>
#include <kravon/version.h>

namespace {

enum class Answer { none, help, version };

// The first --help or --version that stands as a word of its own.  A group
// of single-letter options is read as getopt reads it: when a letter that
// takes a value is its last, the next word is that value, not an option.
Answer first_answer(int argc, char** argv, const ProgramInfo& program) {
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (std::strcmp(word, "--help") == 0) return Answer::help;
        if (std::strcmp(word, "--version") == 0) return Answer::version;
        if (program.double_dash_ends_options && std::strcmp(word, "--") == 0) return Answer::none;
        if (word[0] != '-' || word[1] == '-' || word[1] == '\0') continue;
        for (const char* letter = word + 1; *letter != '\0'; ++letter) {
            if (std::strchr(program.options_with_value, *letter) == nullptr) continue;
            // The rest of the word is the value, or, at its end, the next word.
            if (letter[1] == '\0') ++i;
            break;
        }
    }
    return Answer::none;
}

}  // namespace

int answer_help_or_version(int argc, char** argv, const ProgramInfo& program) {
    const Answer answer = first_answer(argc, argv, program);
    if (answer == Answer::none) return -1;
    if (answer == Answer::help) {
        std::fputs(program.usage, stdout);
    } else {
        std::printf("%s (Kravon administration kit) %s\n", program.name, kit_version);
    }
    const int error = stream_output_error(stdout);
    if (error == 0) return 0;
    std::fprintf(stderr, "%s: standard output could not be written: %s\n", program.name, std::strerror(error));
    return program.output_failed_exit;
}

int refuse_usage(const ProgramInfo& program, const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", program.name, problem.c_str());
    if (program.refusal_usage != nullptr) {
        std::fputs(program.refusal_usage, program.refusal_usage_on_standard_output ? stdout : stderr);
    }
    return exit_usage;
}

std::string quoted_word(const std::string& word) { return "'" + word + "'"; }

int end_program(int status) {
    // Should this call return, 141 still becomes the exit status.
    if (status == exit_broken_pipe) end_by_broken_pipe();
    return status;
}

namespace {

bool group_refused(const ProgramInfo& program, int error) {
    if (error == 0) return false;
    std::fprintf(stderr, "%s: cannot give up the group it was started with: %s\n", program.name, std::strerror(error));
    return true;
}

}  // namespace

bool set_group_aside(const ProgramInfo& program) { return !group_refused(program, set_program_group_aside()); }

bool give_up_group(const ProgramInfo& program) { return !group_refused(program, give_up_program_group()); }

int refuse_closed_stream(const ProgramInfo& program) {
    if (program_group() < 0 || !standard_stream_was_closed()) return -1;
    std::fprintf(stderr, "%s: will not run with standard input, output or error closed\n", program.name);
    return program.output_failed_exit;
}
