// The country map.
//
// Every sector of the printing country is a centre that lets the country see
// the cells around it: the first m pairs of the reach table, each with its
// three quarter turns, (dx, dy), (-dy, dx), (-dx, -dy), (dy, -dx).  The pairs
// are ordered by distance, so m decides how far a centre sees:
//
//     m = floor(efficiency / d + 0.5) + 2,   d = 17, or 3.5 for a radar station
//
// Worked numbers: efficiency 0 gives m = 2, the centre and its four
// neighbours; efficiency 100 gives 100 / 17 = 5.88, rounded 6, m = 8, whose
// last two pairs are (0, -3) and (2, -2); a radar station at 98 gives
// 98 / 3.5 = 28, m = 30, and at 100 all 31 pairs.
//
// A cell within reach shows its designation letter when the country owns it
// or when it is natural terrain (sea, mountain, sanctuary, wilderness), which
// anyone can make out; other developed land shows "?", and so does a
// designation outside the table.  What a cell shows depends only on its own
// sector, so the order in which centres paint does not matter.  The deity's
// map has every sector as a centre.

#include "country_map.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <kravon/coordinates.h>
#include <kravon/country_view.h>
#include "printout_state.h"
#include <kravon/tables.h>

namespace {

// Row r of the buffer holds relative row r + 1 - H/2, column s relative column s + 1 - W/2.
int map_cell(int16_t x, int16_t y) {
    const int row = (world_height / 2 + y - 1) % world_height;
    const int column = (world_width / 2 + x - 1) % world_width;
    return row * world_width + column;
}

void paint_cell(int16_t x, int16_t y, int16_t p) {
    const int16_t cell_x = wrap_x(x);
    const int16_t cell_y = wrap_y(y);
    fetch_sector(cell_x, cell_y);
    map_buffer[map_cell(cell_x, cell_y)] = seen_character(sector_buffer, p);
}

void paint_reach(int16_t x, int16_t y, const SectorRecord& centre, int16_t p) {
    const int pairs = reach_pair_count(centre.designation, centre.efficiency);
    for (int i = 0; i < pairs; ++i) {
        const int16_t dx = reach_table[i].dx;
        const int16_t dy = reach_table[i].dy;
        paint_cell(static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy), p);
        paint_cell(static_cast<int16_t>(x - dy), static_cast<int16_t>(y + dx), p);
        paint_cell(static_cast<int16_t>(x - dx), static_cast<int16_t>(y - dy), p);
        paint_cell(static_cast<int16_t>(x + dy), static_cast<int16_t>(y - dx), p);
    }
}

void print_column_heading(std::FILE* out) {
    std::fputs("    ", out);
    for (int16_t x = 1 - world_width / 2; x <= world_width / 2; ++x) {
        if (x >= -9 && x <= -1) {
            std::fputc('-', out);
        } else {
            std::fprintf(out, "%d", std::abs(wrap_x(x)) / 10);
        }
    }
    std::fputs("\n    ", out);
    for (int16_t x = 1 - world_width / 2; x <= world_width / 2; ++x) std::fprintf(out, "%d", std::abs(wrap_x(x)) % 10);
    std::fputs("\n", out);
}

}  // namespace

void print_country_map(std::FILE* out, int16_t p) {
    std::memset(map_buffer, ' ', sector_count);
    print_column_heading(out);

    for (int16_t y = 1 - world_height / 2; y <= world_height / 2; ++y) {
        for (int16_t x = 1 - world_width / 2; x <= world_width / 2; ++x) {
            fetch_sector(x, y);
            if (p != 0 && sector_buffer.owner != p) continue;
            // Painting fetches other sectors into the buffer: keep the centre.
            const SectorRecord centre = sector_buffer;
            paint_reach(x, y, centre, p);
        }
    }

    for (int16_t y = 1 - world_height / 2; y <= world_height / 2; ++y) {
        std::fprintf(out, "%3d ", wrap_y(y));
        const char* row = &map_buffer[map_cell(1 - world_width / 2, y)];
        for (int s = 0; s < world_width; ++s) std::fputc(row[s], out);
        std::fputs("\n", out);
    }
    std::fputs("\f\n", out);
}
