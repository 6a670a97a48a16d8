// Start-up of the printout: the data files, the memory for the world, and the
// world itself loaded into the sector store and the nation array.  Each step
// returns exit_done or the status the run ends with, its message printed.
#pragma once

// Opens the nation, sector and ship files, in that order, for reading only,
// while holding the world's folder lock shared, so that a creation running at
// the same time is seen whole or not at all (the printout waits for one that
// holds the lock, and says so).  Only a file that does not exist counts as
// missing: the nation file then shows at its first read, the sector file
// reads as zero sectors, the ship file as no ships.  A file that exists but
// cannot be opened, or is no regular file, ends the run with exit_record_unreadable.
int open_data_files();

// Closes the three files (for runs driven inside one process).
void close_data_files();

// One 32-byte heap block per sector, then the map buffer; exit_memory when
// the heap gives out.  Blocks already obtained by an earlier run in the same
// process are kept and count as obtained.
int obtain_world_memory();

// Gives the blocks and the map buffer back (for runs driven inside one process).
void release_world_memory();

// Fills the sector store from the sector file.  Sectors past the end of a
// short or missing file are zero.  Warns once about the first record that is
// missing or holds a designation outside the table; a read that fails ends
// the run with exit_record_unreadable.
int load_sector_file();

// Fills the nation array from the nation file.  A record that cannot be read
// whole ends the run with "Ooops, couldn't read nation %d\n" on the printout
// and exit_record_unreadable, as the library's read_nation does, and, when
// there is no nation file at all, a word on the console that there is no
// world here and that krvcre makes one.
int load_nation_file();

// Warns once about the first nation record with a text that lacks its
// terminator or a range_base that cannot be used.
void check_nation_array();
