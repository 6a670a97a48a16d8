#include "printout_state.h"

#include <cstdlib>

char* map_buffer = nullptr;
int32_t heap_block_limit = -1;

void run_out_of_memory(int32_t blocks_obtained) {
    std::fprintf(stderr, "Couldn't find enough memory.  Exitting: %d\n", blocks_obtained);
    std::exit(exit_memory);
}

void warn_damaged_file(const char* path, int32_t record, const char* problem) {
    std::fprintf(stderr, "krvprt: warning: damaged file %s, first bad record %d: %s\n", path, record, problem);
}
