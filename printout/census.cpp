// The census report: its heading, one line per sector the country's
// census lists (report/census_lines.h), and the count line.

#include "census.h"

#include <cstring>

#include <kit/output_buffer.h>

#include "census_lines.h"
#include "printout_state.h"

void print_census(std::FILE* out, int16_t p) {
    std::fprintf(out, "\nCensus Report: Country #%d.\n", p);
    std::fputs("  sect  cmsgpob des eff min gold mob  civ", out);
    std::fputs("  mil  sh  gun  pl  ore bar prod ", out);
    std::fputs("\n", out);
    output_start(out);
    int32_t listed = 0;
    // The frame is walked as fetch_sector(x, y) would walk it, reading each
    // block where it lies instead of copying it: the row of y is found once,
    // and the column of x moves one to the right per step, wrapping at the
    // world's edge.  position holds "%3d,%-3d" for (x, y); the x part is
    // made once per column.
    char x_texts[world_width][census_position_room];
    for (int16_t x = 1 - world_width / 2; x <= world_width / 2; ++x) {
        census_position_at(x_texts[x - (1 - world_width / 2)], x, 0);
    }
    const int16_t first_x = 1 - world_width / 2;
    for (int16_t y = 1 - world_height / 2; y <= world_height / 2; ++y) {
        const int32_t row_start = int32_t{sector_index(first_x, y)} - sector_index(first_x, y) % world_width;
        int32_t column = sector_index(first_x, y) % world_width;
        char position[census_position_room];
        census_position_at(position, first_x, y);
        for (int16_t x = first_x; x <= world_width / 2; ++x, column = column + 1 == world_width ? 0 : column + 1) {
            const SectorRecord& sector = *sector_store[row_start + column];
            if (!census_lists(p, sector)) continue;
            std::memcpy(position, x_texts[x - first_x], 4);  // "%3d," of x; the y part stays
            char* at = census_line_at(output_cursor(census_line_room), position, sector, nullptr);
            *at++ = '\n';
            output_advance(at);
            ++listed;
        }
    }
    output_flush();
    std::fprintf(out, "  %d sector%c\n", listed, listed > 1 ? 's' : ' ');
}
