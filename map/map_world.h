// Reading the world for krvmap, through the world reader as every reader of
// a world reads it: the nation array, which the country choice reads, the
// sectors, and the world's creation number from the creation log; or a
// trial world's sector file on its own.
#pragma once

#include <string>

#include <kravon/records.h>
#include <kravon/world_reading.h>

struct MapWorld {
    SectorRecord sectors[sector_count];  // by absolute record number
    // The number of the last creation the log records, as it is written
    // there, or "-" when the log holds none.
    std::string creation_number;
};

// Opens the nation and sector files and the creation log and reads them into
// nation_array and world, with the reader's lines on standard error.
// Anything but done ends the run with exit_record_unreadable: a file that
// cannot be read, or a nation record that cannot be read whole ("Ooops,
// couldn't read nation %d", and the line that there is no world here when
// there is no nation file).
WorldReading read_map_world(MapWorld& world);

// A trial world's sector file at path into sectors; the same lines and results.
WorldReading read_trial_world(const std::string& path, SectorRecord (&sectors)[sector_count]);

// The land shares of a world as the creator's summary gives them, each of
// the world's sectors in percent with one decimal:
// "SEA 57.2%, MOUNTAIN 7.2%, WILDERNESS 35.7%".
std::string land_shares(const SectorRecord (&sectors)[sector_count]);
