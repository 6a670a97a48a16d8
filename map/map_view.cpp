// The view a country has of the world, in the printout's frame.
//
// The scan is the printout's: every centre lends its reach, the first m
// pairs of the reach table with their quarter turns, and each reached cell
// shows the character that depends only on its own sector.  krvmap works on
// absolute record numbers and turns them into frame cells at the end, which
// gives the same cells as the printout's relative scan because the frame is
// the whole wrapped world seen from the origin.

#include "map_view.h"

#include <cstring>

#include <kravon/country_view.h>

SectorRecord map_sectors[sector_count];

namespace {

int wrapped(int32_t value, int32_t size) {
    const int32_t r = value % size;
    return static_cast<int>(r < 0 ? r + size : r);
}

bool knows_owner(int16_t p, uint8_t owner) {
    if (p == 0) return owner != 0 && owner < country_count;
    return owner == p;
}

}  // namespace

void compute_map_view(int16_t p, int16_t origin_x, int16_t origin_y, MapView& view) {
    view.country = p;
    std::memset(view.shown, ' ', sizeof view.shown);
    for (int i = 0; i < sector_count; ++i) view.ring[i] = no_ring;

    // The frame column of each absolute x and the frame row of each absolute
    // y, and back: the frame is the world wrapped around the origin, so the
    // two axes map on their own, and a table spares a remainder per cell.
    int frame_column[world_width];
    int frame_row[world_height];
    int absolute_x[world_width];
    int absolute_y[world_height];
    for (int32_t a = 0; a < world_width; ++a) {
        frame_column[a] = wrapped(a - origin_x + frame_centre, world_width);
        absolute_x[frame_column[a]] = a;
    }
    for (int32_t a = 0; a < world_height; ++a) {
        frame_row[a] = wrapped(a - origin_y + frame_centre, world_height);
        absolute_y[frame_row[a]] = a;
    }

    for (int32_t ay = 0; ay < world_height; ++ay) {
        for (int32_t ax = 0; ax < world_width; ++ax) {
            const SectorRecord& centre = map_sectors[ay * world_width + ax];
            if (p == 0) {
                // Every sector is one of the deity's centres, and the first
                // pair of the reach table, (0, 0), is the centre itself: every
                // cell shows, and what it shows depends on that cell alone,
                // so the reach of the others would only paint it again.
                view.shown[frame_row[ay] * world_width + frame_column[ax]] = seen_character(centre, p);
                continue;
            }
            if (centre.owner != p) continue;
            const int pairs = reach_pair_count(centre.designation, centre.efficiency);
            for (int i = 0; i < pairs; ++i) {
                const int32_t dx = reach_table[i].dx;
                const int32_t dy = reach_table[i].dy;
                const int32_t turns[4][2] = {{dx, dy}, {-dy, dx}, {-dx, -dy}, {dy, -dx}};
                for (const auto& turn : turns) {
                    const int x = wrapped(ax + turn[0], world_width);
                    const int y = wrapped(ay + turn[1], world_height);
                    view.shown[frame_row[y] * world_width + frame_column[x]] =
                        seen_character(map_sectors[y * world_width + x], p);
                }
            }
        }
    }

    for (int row = 0; row < world_height; ++row) {
        for (int column = 0; column < world_width; ++column) {
            const int at = row * world_width + column;
            const SectorRecord& sector = map_sectors[absolute_y[row] * world_width + absolute_x[column]];
            view.designation[at] = sector.designation;
            if (view.shown[at] != ' ' && knows_owner(p, sector.owner)) view.ring[at] = sector.owner;
        }
    }
}
