// Reading the world for krvmap, through the world reader as every reader of
// a world reads it: the nation array, which the country choice reads, and
// the sectors, into map_sectors.
#pragma once

#include <kravon/records.h>
#include <kravon/world_reading.h>

// The sectors of the world by absolute record number, as krvmap read them.
extern SectorRecord map_sectors[sector_count];

// Opens the nation and sector files and reads them into nation_array and
// map_sectors, with the reader's lines on standard error.  Anything but done
// ends the run with exit_record_unreadable: a file that cannot be read, or a
// nation record that cannot be read whole ("Ooops, couldn't read nation %d",
// and the line that there is no world here when there is no nation file).
WorldReading read_map_world();
