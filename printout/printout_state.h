// The printout's own program-wide state and its ways of ending.
//
// The sector store, the nation array and the current origin live in the
// shared library (record_access.h); what only the printout has is the map
// buffer, the memory seam for tests and the exit statuses.  Every way the
// printout can end early is named here once and raised from one function.
#pragma once

#include <cstdint>
#include <cstdio>

#include <kravon/record_access.h>

constexpr int exit_done = 0;
// 1, a refused country key, password or argument, is the country choice's
// exit_choice_refused.
// exit_record_unreadable (3), a nation record that cannot be read whole,
// comes from the shared record access.
constexpr int exit_memory = 5;

// One character per sector of the frame, painted by the country map.
extern char* map_buffer;

// How many heap blocks the printout may obtain before the heap "gives out";
// negative means no limit.  Only tests set it, to reach the memory-exhaustion
// path without exhausting the machine.  The map buffer counts as one block,
// obtained after the sector blocks.
extern int32_t heap_block_limit;

// "Couldn't find enough memory.  Exitting: %d\n" on standard error with the
// number of blocks obtained, then the end with exit_memory.
[[noreturn]] void run_out_of_memory(int32_t blocks_obtained);

// One line on standard error about a damaged or short data file: the file's
// name, its first bad record and what is wrong with it.  The reports are
// printed all the same, with the damaged values shown as the rules for them say.
void warn_damaged_file(const char* path, int32_t record, const char* problem);
