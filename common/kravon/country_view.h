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
