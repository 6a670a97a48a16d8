// Start-up of the printout: the data files, the memory for the world, and the
// world itself loaded into the sector store and the nation array.
#pragma once

// Opens the nation, sector and ship files, in that order, for reading only.
// A file that cannot be opened is not reported here: a missing nation file
// shows at its first read, a missing sector file reads as zero sectors, a
// missing ship file as no ships.
void open_data_files();

// One 32-byte heap block per sector, then the map buffer; the end with
// exit_memory when the heap gives out.
void obtain_world_memory();

// Fills the sector store from the sector file, row by row.  Sectors past the
// end of a short or missing file are zero.  Warns once about the first
// record that is missing or holds a designation outside the table.
void load_sector_file();

// Warns once about the first nation record with a text that lacks its
// terminator or a range_base that cannot be used.
void check_nation_array();
