#include "printout_state.h"

#include <kit/program_info.h>

#include <cinttypes>

PrintoutStreams printout_streams = {stdout, stderr};
char* map_buffer = nullptr;
int32_t heap_block_limit = -1;

int report_out_of_memory(int32_t blocks_obtained) {
    std::fprintf(printout_streams.console, "Couldn't find enough memory.  Exitting: %d\n", blocks_obtained);
    return exit_memory;
}

int report_unreadable_file(const char* path, const char* reason) {
    std::fprintf(printout_streams.console, "krvprt: cannot read %s: %s\n", path, reason);
    return exit_record_unreadable;
}

void warn_damaged_file(const char* path, int64_t record, const char* problem) {
    std::fprintf(printout_streams.console, "krvprt: warning: damaged file %s, first bad record %" PRId64 ": %s\n", path,
                 record, problem);
}

void warn_missing_file(const char* path, const char* read_instead) {
    std::fprintf(printout_streams.console, "krvprt: warning: missing file %s: %s\n", path, read_instead);
}

const ProgramInfo printout_program_info = {
    "krvprt",
    "Usage: krvprt [country]\n"
    "       krvprt --help | --version\n"
    "Prints the map, census and ship report of one country of the world in\n"
    "DATA/ below the current directory to standard output; asks for the\n"
    "country number and its password on the console.  With an argument, the\n"
    "last one names the country to print.\n"
    "See krvprt(1).\n",
    exit_printout_unwritten,
};
