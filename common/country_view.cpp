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

namespace {

// A true remainder, never negative: a position however far outside the
// world, or an origin from a damaged file, names a place inside it.
int floor_mod(int32_t value, int32_t size) {
    const int32_t r = value % size;
    return static_cast<int>(r < 0 ? r + size : r);
}

// The frame's centre cell: relative position 0 is row and column W/2 - 1.
constexpr int frame_centre_column = world_width / 2 - 1;
constexpr int frame_centre_row = world_height / 2 - 1;

}  // namespace

void frame_country(int16_t origin_x, int16_t origin_y, CountryFrame& frame) {
    frame.origin_x = origin_x;
    frame.origin_y = origin_y;
    for (int row = 0; row < world_height; ++row) {
        const int ay = floor_mod(int32_t{origin_y} + row - frame_centre_row, world_height);
        for (int column = 0; column < world_width; ++column) {
            const int ax = floor_mod(int32_t{origin_x} + column - frame_centre_column, world_width);
            frame.frame_records[row * world_width + column] = static_cast<int16_t>(ay * world_width + ax);
        }
    }
}

// The scan works on absolute records and turns them into frame cells through
// a table per axis, which gives the cells of the printout's relative scan
// (every position x + dx folded by wrap_x and fetched relative to the
// origin) because the frame is the whole wrapped world seen from the
// origin, and spares a remainder per reached cell.
void see_world(int16_t p, const CountryFrame& frame, const SectorRecord* const sectors[sector_count],
               char shown[sector_count]) {
    if (p == 0) {
        // Every sector is one of the deity's centres, and the first pair of
        // the reach table, (0, 0), is the centre itself: every cell shows,
        // and what it shows depends on that cell alone, so the reach of the
        // others would only paint it again.
        for (int cell = 0; cell < sector_count; ++cell) shown[cell] = seen_character(*sectors[frame.frame_records[cell]], 0);
        return;
    }
    for (int cell = 0; cell < sector_count; ++cell) shown[cell] = ' ';
    int frame_column[world_width];
    int frame_row[world_height];
    for (int32_t a = 0; a < world_width; ++a) {
        frame_column[a] = floor_mod(a - frame.origin_x + frame_centre_column, world_width);
    }
    for (int32_t a = 0; a < world_height; ++a) {
        frame_row[a] = floor_mod(a - frame.origin_y + frame_centre_row, world_height);
    }
    for (int32_t ay = 0; ay < world_height; ++ay) {
        for (int32_t ax = 0; ax < world_width; ++ax) {
            const SectorRecord& centre = *sectors[ay * world_width + ax];
            if (centre.owner != p) continue;
            const int pairs = reach_pair_count(centre.designation, centre.efficiency);
            for (int i = 0; i < pairs; ++i) {
                const int32_t dx = reach_table[i].dx;
                const int32_t dy = reach_table[i].dy;
                const int32_t turns[4][2] = {{dx, dy}, {-dy, dx}, {-dx, -dy}, {dy, -dx}};
                for (const auto& turn : turns) {
                    const int x = floor_mod(ax + turn[0], world_width);
                    const int y = floor_mod(ay + turn[1], world_height);
                    shown[frame_row[y] * world_width + frame_column[x]] = seen_character(*sectors[y * world_width + x], p);
                }
            }
        }
    }
}
