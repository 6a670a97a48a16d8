// Start-up of the printout: the world's files opened by the world reader,
// the memory for the world, and the world itself loaded into the sector
// store and the nation array.  Each step returns exit_done or the status the
// run ends with, its message printed.
#pragma once

#include <kravon/world_reading.h>

// The files as the printout opened them: the nation, sector and ship files.
// Their handles are also the record access's nation_file, sector_file and
// ship_file.
extern OpenWorld printout_world;

// Opens the nation, sector and ship files, in that order, for reading only
// (see world_reading.h: a file that exists but cannot be read ends the run
// with exit_record_unreadable).
int open_data_files();

// Closes the three files (for runs driven inside one process).
void close_data_files();

// One 32-byte heap block per sector, then the map buffer; exit_memory when
// the heap gives out.  Blocks already obtained by an earlier run in the same
// process are kept and count as obtained.
int obtain_world_memory();

// Gives the blocks and the map buffer back (for runs driven inside one process).
void release_world_memory();

// Fills the sector store from the sector file (zero sectors past the end of
// a short or missing file, one warning about it).
int load_sector_file();

// Fills the nation array from the nation file; a record that cannot be read
// whole ends the run with exit_record_unreadable.
int load_nation_file();

// Warns once about the first nation record with a text that lacks its
// terminator or a range_base that cannot be used.
void check_nation_array();
