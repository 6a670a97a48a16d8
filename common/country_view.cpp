// What a country can see.
//
// Every sector of a country is a centre that lets the country see the cells
// around it: the first m pairs of the reach table, each with its three
// quarter turns.  The pairs are ordered by distance, so m decides how far a
// centre sees:
//
//     m = floor(efficiency / d + 0.5) + 2,   d = 17, or 3.5 for a radar station
//
// Worked numbers: efficiency 0 gives m = 2, the centre and its four
// neighbours; efficiency 100 gives 100 / 17 = 5.88, rounded 6, m = 8, whose
// last two pairs are (0, -3) and (2, -2); a radar station at 98 gives
// 98 / 3.5 = 28, m = 30, and at 100 all 31 pairs.
//
// A cell within reach shows its designation letter when the country owns it
// or when it is natural terrain, which anyone can make out; other developed
// land shows "?", and so does a designation outside the table.  What a cell
// shows depends only on its own sector, so the order in which centres paint
// does not matter.

#include <kravon/country_view.h>

#include <cmath>

#include <kravon/tables.h>

namespace {

constexpr double ordinary_divisor = 17.0;
constexpr double radar_divisor = 3.5;
constexpr uint8_t first_developed_designation = 4;

}  // namespace

const ReachStep reach_table[reach_table_size] = {
    // dx, dy
    {0, 0},  {0, -1}, {1, -1}, {0, -2}, {1, -2}, {2, -1}, {0, -3}, {2, -2},
    {1, -3}, {3, -1}, {2, -3}, {3, -2}, {0, -4}, {3, -3}, {1, -4}, {4, -1},
    {2, -4}, {4, -2}, {3, -4}, {4, -3}, {0, -5}, {1, -5}, {5, -1}, {2, -5},
    {5, -2}, {0, -6}, {4, -4}, {5, -3}, {3, -5}, {6, -1}, {1, -6},
};

int reach_pair_count(uint8_t designation, uint8_t efficiency) {
    const double divisor = designation == designation_radar_station ? radar_divisor : ordinary_divisor;
    const int pairs = static_cast<int>(std::floor(efficiency / divisor + 0.5)) + 2;
    return pairs < reach_table_size ? pairs : reach_table_size;
}

char seen_character(const SectorRecord& sector, int16_t p) {
    if (sector.designation >= designation_count) return '?';
    if (sector.owner == p || sector.designation < first_developed_designation) {
        return designation_characters[sector.designation];
    }
    return '?';
}
