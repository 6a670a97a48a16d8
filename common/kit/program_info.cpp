#include <kit/program_info.h>

#include <cstdio>
#include <cstring>

#include <platform/privilege.h>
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
    const int error = stream_output_error(stdout);
    if (error == 0) return 0;
    std::fprintf(stderr, "%s: standard output could not be written: %s\n", program.name, std::strerror(error));
    return program.output_failed_exit;
}

int end_program(int status) {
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
