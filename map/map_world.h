// Reading the world for krvmap, through the world reader as every reader of
// a world reads it: the nation array, which the country choice reads, the
// sectors, the world's creation number from the creation log and, for a
// page, the ship file; or a trial world's sector file on its own.
#pragma once

#include <string>

#include <kravon/records.h>
#include <kravon/world_reading.h>

struct MapWorld {
    SectorRecord sectors[sector_count];  // by absolute record number
    // The number of the last creation the log records, as it is written
    // there, or "-" when the log holds none.
    std::string creation_number;
    // The ship file, open for a page to list its ships (-1 when missing or
    // not opened).
    int ship_handle;
};

// The world reader as krvmap uses it: "krvmap" in front of its lines, every
// line on standard error.
const WorldReader& map_world_reader();

// Opens the nation and sector files and the creation log and reads them into
// nation_array and world, with the reader's lines on standard error.
// Anything but done ends the run with exit_record_unreadable: a file that
// cannot be read, or a nation record that cannot be read whole ("Ooops,
// couldn't read nation %d", and the line that there is no world here when
// there is no nation file).
// With ships, the ship file is opened too and checked as krvprt checks it
// (one warning about its first damaged record), and stays open in
// ship_handle until close_map_world.
WorldReading read_map_world(MapWorld& world, bool ships);
void close_map_world(MapWorld& world);

// Country n's name as the title and the legend show it: the field up to its
// zero, and nothing for a slot that holds no country.
std::string country_name_of(int16_t n);

// A trial world's sector file at path into sectors; the same lines and results.
WorldReading read_trial_world(const std::string& path, SectorRecord (&sectors)[sector_count]);

// The land shares of a world as the creator's summary gives them, each of
// the world's sectors in percent with one decimal:
// "SEA 57.2%, MOUNTAIN 7.2%, WILDERNESS 35.7%".
std::string land_shares(const SectorRecord (&sectors)[sector_count]);
