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
// map has every sector as a centre, so every cell of it is seen: it is taken
// cell by cell instead of painted (see fill_map_buffer).  The printed rows
// go out through the report buffer, as "%3d " and each cell's "%c" would.

#include "country_map.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <kravon/coordinates.h>
#include <kravon/country_view.h>
#include "printout_state.h"
#include "report_output.h"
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

void put_column_heading() {
    put_bytes("    ", 4);
    for (int16_t x = 1 - world_width / 2; x <= world_width / 2; ++x) {
        if (x >= -9 && x <= -1) {
            put_char('-');
        } else {
            put_decimal(std::abs(wrap_x(x)) / 10, 0);
        }
    }
    put_bytes("\n    ", 5);
    for (int16_t x = 1 - world_width / 2; x <= world_width / 2; ++x) put_decimal(std::abs(wrap_x(x)) % 10, 0);
    put_char('\n');
}

}  // namespace

void paint_map_buffer(int16_t p) {
    std::memset(map_buffer, ' ', sector_count);
    for (int16_t y = 1 - world_height / 2; y <= world_height / 2; ++y) {
        for (int16_t x = 1 - world_width / 2; x <= world_width / 2; ++x) {
            fetch_sector(x, y);
            if (p != 0 && sector_buffer.owner != p) continue;
            // Painting fetches other sectors into the buffer: keep the centre.
            const SectorRecord centre = sector_buffer;
            paint_reach(x, y, centre, p);
        }
    }
}

void fill_map_buffer(int16_t p) {
    if (p != 0) {
        paint_map_buffer(p);
        return;
    }
    // For the deity every sector is a centre, and every centre reaches at
    // least its own cell (the first pair, (0, 0)); what a cell shows depends
    // only on its own sector.  So every cell is painted, with its own
    // sector's character, whatever the order: the map is taken cell by cell
    // without painting the reaches (31 cells and more per sector).
    for (int16_t y = 1 - world_height / 2; y <= world_height / 2; ++y) {
        for (int16_t x = 1 - world_width / 2; x <= world_width / 2; ++x) {
            fetch_sector(x, y);
            map_buffer[map_cell(x, y)] = seen_character(sector_buffer, 0);
        }
    }
}

void print_country_map(std::FILE* out, int16_t p) {
    fill_map_buffer(p);
    output_start(out);
    put_column_heading();
    for (int16_t y = 1 - world_height / 2; y <= world_height / 2; ++y) {
        // "%3d " and the row's characters, each as "%c".
        put_decimal(wrap_y(y), 3);
        put_char(' ');
        put_bytes(&map_buffer[map_cell(1 - world_width / 2, y)], world_width);
        put_char('\n');
    }
    put_bytes("\f\n", 2);
    output_flush();
}
