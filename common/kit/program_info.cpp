/*
 * Answers the two informational words ahead of a program's run and turns a step's status into the
 * program's ending; the two functions share no state.
 */
#include <kit/program_info.h>

#include <cstdio>
#include <cstring>

#include <platform/signals.h>
#include <platform/streams.h>
#include <kravon/version.h>

int answer_help_or_version(int argc, char** argv, const ProgramInfo& program) {
    if (argc != 2) return -1;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(program.usage, stdout);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s (Kravon administration kit) %s\n", program.name, kit_version);
    } else {
        return -1;
    }
    // Both texts are checked here, since fputs and printf may only have filled the stream's
    // buffer.
    const int error = stream_output_error(stdout);
    if (error == 0) return 0;
    std::fprintf(stderr, "%s: standard output could not be written: %s\n", program.name, std::strerror(error));
    return program.output_failed_exit;
}

int end_program(int status) {
    // Should this call return, 141 still becomes the exit status.
    if (status == exit_broken_pipe) end_by_broken_pipe();
    return status;
}
