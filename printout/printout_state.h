// The printout's own program-wide state and its ways of ending.
//
// The sector store, the nation array and the current origin live in the
// shared library (record_access.h); what only the printout has is the map
// buffer, the streams its texts go to, the memory seam for tests and the
// exit statuses.  Every way the printout can end early is named here once;
// each step returns its status to run_printout, and only main ends the
// program, so that a whole run can also be driven inside a test or a fuzzer.
#pragma once

#include <cstdint>
#include <cstdio>

#include <kravon/record_access.h>
#include <kravon/world_reading.h>

constexpr int exit_done = 0;
// 1, a refused country key, password or argument, is the country choice's
// exit_choice_refused.
// exit_record_unreadable (3) of the shared record access also ends a run
// whose data file exists but cannot be opened or read.
// The reports, or the console texts around them, could not be written (a
// full disk, an I/O error, a stream closed before the start).
constexpr int exit_printout_unwritten = 4;
constexpr int exit_memory = 5;

// Where the printout's texts go: the reports and the texts the choice puts
// beside them to standard output, the banner, prompts and warnings to
// standard error.  A fuzzer points both at a null stream.
struct PrintoutStreams {
    std::FILE* printout;
    std::FILE* console;
};
extern PrintoutStreams printout_streams;

// The world reader as the printout uses it: "krvprt" in front of its lines,
// on the printout's console, "Ooops" on the printout.
WorldReader printout_reader();

// One character per sector of the frame, painted by the country map.
extern char* map_buffer;

// How many heap blocks the printout may obtain before the heap "gives out";
// negative means no limit.  Only tests set it, to reach the memory-exhaustion
// path without exhausting the machine.  The map buffer counts as one block,
// obtained after the sector blocks.
extern int32_t heap_block_limit;

// "Couldn't find enough memory.  Exitting: %d\n" on the console with the
// number of blocks obtained; returns exit_memory.
int report_out_of_memory(int32_t blocks_obtained);
