// Reading the world for krvmap: the nation array, which the country choice
// reads, and the sectors, into map_sectors.  Read-only, as every reader of a
// world: the files are opened while the folder lock is held shared.
#pragma once

// Reads the nation file into nation_array and the sector file into
// map_sectors.  A nation record that cannot be read whole ends the program
// as it ends krvprt: "Ooops, couldn't read nation %d\n" (here on standard
// error) and exit_record_unreadable.  Sectors past the end of a short or
// missing sector file are zero, as in krvprt.
void read_map_world();
