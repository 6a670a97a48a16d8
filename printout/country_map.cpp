// The country map.
//
// What the country sees is the library's country view (country_view.h): its
// sectors are the centres that let it see the cells around them, each cell
// shows the character its own sector gives the country, and the map buffer
// is the view in the printout's frame.  The printed rows go out through the
// report buffer, as "%3d " and each cell's "%c" would.

#include "country_map.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <kravon/coordinates.h>
#include <kravon/country_view.h>
#include "printout_state.h"
#include <kit/output_buffer.h>
#include <kravon/tables.h>

namespace {

// Row r of the buffer holds relative row r + 1 - H/2, column s relative column s + 1 - W/2.
int map_cell(int16_t x, int16_t y) {
    const int row = (world_height / 2 + y - 1) % world_height;
    const int column = (world_width / 2 + x - 1) % world_width;
    return row * world_width + column;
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

void fill_map_buffer(int16_t p) {
    static CountryFrame frame;
    frame_country(current_origin_x, current_origin_y, frame);
    see_world(p, frame, sector_store, map_buffer);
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
