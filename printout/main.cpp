// KRVPRT, the printout utility: the state of one country, for a printer or a file.
//
// The reports go to standard output, so that `krvprt > printout.txt` catches
// exactly the printout; the banner, the prompts and the progress messages go
// to standard error and stay on the console.  No data file is ever written:
// all three are opened for reading only.
//
// A printout that could not be written is no printout: when either stream
// failed (a full disk, a file size limit, an I/O error, a stream closed before
// the start), the run says so on standard error and ends with
// exit_printout_unwritten.  A
// reader that went away (`krvprt | head`) ends it as Unix tools end, by
// SIGPIPE, with the terminal restored; also when SIGPIPE was ignored and
// the write came back with EPIPE.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <kit/output_buffer.h>
#include <platform/signals.h>
#include <platform/streams.h>
#include <kit/program_info.h>
#include <kravon/record_access.h>

#include "printout_run.h"
#include "printout_state.h"

int main(int argc, char** argv) {
    // Installed setgid to the kit's group, the printout holds it only across
    // the opens of the world's files.
    if (!set_group_aside(printout_program_info)) return exit_record_unreadable;
    if (const int status = answer_help_or_version(argc, argv, printout_program_info); status >= 0) return status;
    prepare_standard_streams();
    if (const int status = refuse_closed_stream(printout_program_info); status >= 0) return status;
    install_ending_signals();
    ignore_file_size_signal();
    const int status = run_printout(argc, argv);

    // The reports' buffer keeps the first failure of its own writes; the
    // stream's check covers everything else written to it.
    const int buffered_error = output_error();
    const int stream_error = stream_output_error(stdout);
    const int out_error = buffered_error != 0 ? buffered_error : stream_error;
    const int console_error = stream_output_error(stderr);
    if (out_error == EPIPE || console_error == EPIPE) return end_program(exit_broken_pipe);
    const int error = out_error != 0 ? out_error : console_error;
    if (error == 0) return status;
    std::fprintf(stderr, "krvprt: the printout could not be written: %s\n", std::strerror(error));
    // A run that had already failed keeps its own status; a finished one has
    // not printed anything after all.
    return status != exit_done ? status : exit_printout_unwritten;
}
