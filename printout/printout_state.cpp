#include "printout_state.h"

#include <kit/program_info.h>

PrintoutStreams printout_streams = {stdout, stderr};

WorldReader printout_reader() { return {"krvprt", printout_streams.console, printout_streams.printout}; }

char* map_buffer = nullptr;
// At -1 obtain_block always goes on to malloc; 0 would refuse every new block.
int32_t heap_block_limit = -1;

int report_out_of_memory(int32_t blocks_obtained) {
    std::fprintf(printout_streams.console, "Couldn't find enough memory.  Exitting: %d\n", blocks_obtained);
    return exit_memory;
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
    // krvprt refuses no command line: its last word names the country, and
    // a word that names none is refused as the game refuses it, with status 1.
    nullptr,
    false,
    "",
    false,
};
