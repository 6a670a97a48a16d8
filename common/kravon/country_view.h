// What a country can see of the world: which cells its sectors reach and
// which character each reached cell shows.  The printout's character map and
// krvmap's picture both draw from these rules, so a picture never shows a
// country more than its printout does.
#pragma once

#include <cstdint>

#include <kravon/records.h>

struct ReachStep {
    int8_t dx;
    int8_t dy;
};

constexpr int reach_table_size = 31;

// The cells a centre sees, nearest first; each pair also stands for its three
// quarter turns (dx, dy), (-dy, dx), (-dx, -dy), (dy, -dx).
extern const ReachStep reach_table[reach_table_size];

// How many pairs of the reach table a centre of this designation and
// efficiency uses: its efficiency over the radar divisor, rounded, plus 2,
// at most all 31.
int reach_pair_count(uint8_t designation, uint8_t efficiency);

// The character a reached cell shows to country p: the designation's letter
// when p owns the sector or it is natural terrain (sea, mountain, sanctuary,
// wilderness), "?" for other developed land and for a designation outside
// the table.
char seen_character(const SectorRecord& sector, int16_t p);

// The frame a country sees the world in, as the printout's map prints it:
// cell (row, column) is the position (column + 1 - W/2, row + 1 - H/2)
// relative to the country's origin, so the origin is cell (43, 43) and row 0,
// column 0 the position (-43, -43).  frame_records[cell] is the absolute
// record number of the sector a cell shows.
struct CountryFrame {
    int16_t origin_x;
    int16_t origin_y;
    int16_t frame_records[sector_count];
};
// The frame of a country with this origin (any origin, a damaged one too,
// is taken round the world).
void frame_country(int16_t origin_x, int16_t origin_y, CountryFrame& frame);

// What country p sees of the world, one character per cell of its frame:
// ' ' for a cell no centre of p reaches, else seen_character of its sector.
// A sector is a centre when p owns it, or when p is the deity (0).
// sectors[i] is the sector of absolute record i (the sector store's form).
void see_world(int16_t p, const CountryFrame& frame, const SectorRecord* const sectors[sector_count],
               char shown[sector_count]);
