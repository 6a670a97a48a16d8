// What krvmap draws for one country: the printout's frame and visibility,
// cell by cell, with the owner of each cell whose owner the country may know.
#pragma once

#include <cstdint>

#include <kravon/record_access.h>
#include <kravon/records.h>

// Cell (row, column) of the frame is relative position (column - 43, row - 43)
// from the country's origin: the origin is cell (43, 43), the picture's centre.
constexpr int frame_centre = world_width / 2 - 1;
static_assert(world_width == world_height, "the frame's centre is one index for rows and columns");

constexpr int16_t no_ring = -1;

struct MapView {
    int16_t country;
    // What the printout's map shows in the cell: ' ', '?' or a designation letter.
    char shown[sector_count];
    // The designation of the cell's sector, for its colour.
    uint8_t designation[sector_count];
    // The country whose ring the cell gets, or no_ring.
    int16_t ring[sector_count];
    // The absolute record number of the cell's sector.
    int16_t record[sector_count];
};

// Fills view for country p with origin (origin_x, origin_y), from sectors
// (the sector of absolute record i at index i): what the country sees is the
// library's country view, the printout's map.  The deity learns every owner
// but its own (owner 0 is also what every unclaimed sector holds); any other
// country only its own sectors.
void compute_map_view(int16_t p, int16_t origin_x, int16_t origin_y, const SectorRecord (&sectors)[sector_count],
                      MapView& view);

// Whether a map of country p tells about country n, whose name (as the
// legend shows it) is name: the deity's tells of every country but its own
// (owner 0 is also what every unclaimed sector holds), a player's only of
// itself.
bool map_tells_of_country(int16_t p, int16_t n, const char* name);
