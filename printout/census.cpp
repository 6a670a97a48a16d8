// The census report.
//
// A sector record keeps its stocks in packed units: one stored unit of a
// commodity stands for `multiplier` pieces, the multiplier chosen by the
// storage class of the sector's designation.  So a warehouse (class 1)
// holding 3 in its shells byte shows 30 shells, an urban area (class 2)
// holding 25 civilians shows 250, a bank (class 3) holding 5 bars shows 20.
//
// The seven characters under "cmsgpob" tell, per commodity, where it is
// delivered: the direction digit when a delivery is set (bit 0 of the
// delivery code; bits 1 to 3 hold the digit, so code 7 shows 3 and code 15
// shows 7), otherwise "$" for the commodity the sector makes when its dollar
// flag is set, otherwise ".".  The product number 0 also means "nothing in
// particular", so a flagged sector that makes nothing shows "$" under
// civilians; the game never told the two apart.
//
// A designation outside the table (a damaged file) shows "?", stores in
// ordinary units and makes nothing, so no table is ever indexed by it.

#include "census.h"

#include <cstring>

#include "printout_state.h"
#include <kit/output_buffer.h>
#include <kravon/tables.h>

namespace {

constexpr uint8_t delivery_set_bit = 1;
// The longest census line has 79 characters.
constexpr std::size_t census_line_room = 128;
constexpr char direction_digits[] = "01234567";

// A product number no commodity has: what a damaged designation makes.
constexpr uint8_t no_product = 0xFF;
constexpr DesignationEntry unknown_designation = {'?', no_product, 0, 0, 0, 0, 0, nullptr};

const DesignationEntry& designation_of(uint8_t designation) {
    return designation < designation_count ? designation_table[designation] : unknown_designation;
}

char delivery_character(const SectorRecord& sector, const DesignationEntry& designation, int commodity) {
    const uint8_t code = sector.deliveries[commodity];
    if ((code & delivery_set_bit) != 0) return direction_digits[(code & 15) >> 1];
    if (sector.dollar_flag != 0 && commodity == designation.product) return '$';
    return '.';
}

// The quantity stored of a commodity: units times the multiplier of the
// sector's storage class, as the unsigned 16-bit product the game computes.
int stock(const SectorRecord& sector, const DesignationEntry& designation, int commodity) {
    const int16_t multiplier = commodity_table[commodity].multiplier[designation.storage_class];
    return static_cast<uint16_t>(sector.commodities[commodity] * multiplier);
}

// Mines and gold mines always show their production; any other flagged
// sector shows "$" in its place.
bool production_hidden(const SectorRecord& sector) {
    return sector.dollar_flag != 0 && sector.designation != designation_mine &&
           sector.designation != designation_gold_mine;
}

// Whether all seven bytes of a commodity field are zero, as most of a
// fresh world's are: the census then takes the line's fixed text for them.
bool all_zero(const uint8_t (&bytes)[stored_commodity_count]) {
    uint64_t word = 0;
    std::memcpy(&word, bytes, stored_commodity_count);
    return word == 0;
}

// "%3d,%-3d" of a position: the row's y is formatted once, each x once per census.
constexpr std::size_t position_length = 7;
// Room to format a position in, as wide as the widest 16-bit numbers need.
constexpr std::size_t position_room = 32;

void format_position(char* text, int16_t x, int16_t y) {
    char* at = decimal_at(text, x, 3);
    *at++ = ',';
    decimal_left_at(at, y, 3);
}

// One line, as
//   "%3d,%-3d" "%c" seven characters "  %c" "%4d%%%4d" "%5d%4d" "%5d%4d%5d%5d%4d%5d%4d" ("  $" or "%4d") ["-*-"] "\n"
// formatted by hand into the report buffer (7,744 lines in the deity's census).
void put_census_line(const char* position, const SectorRecord& sector) {
    static constexpr int stock_widths[stored_commodity_count] = {5, 4, 5, 5, 4, 5, 4};
    const DesignationEntry& designation = designation_of(sector.designation);
    char* at = output_cursor(census_line_room);
    std::memcpy(at, position, position_length);
    at += position_length;
    *at++ = sector.star_flag != 0 ? '*' : ' ';
    if (sector.dollar_flag == 0 && all_zero(sector.deliveries)) {
        // No delivery set and no "$": every one of the seven characters is ".".
        at = text_at(at, ".......");
    } else {
        for (int i = 0; i < stored_commodity_count; ++i) *at++ = delivery_character(sector, designation, i);
    }
    at = text_at(at, "  ");
    *at++ = designation.map_char;
    at = decimal_at(at, sector.efficiency, 4);
    *at++ = '%';
    at = decimal_at(at, sector.mineral, 4);
    at = decimal_at(at, sector.gold, 5);
    at = decimal_at(at, sector.mobility, 4);
    if (all_zero(sector.commodities)) {
        // Nothing stored: seven zeros in their widths, whatever the multipliers.
        at = text_at(at, "    0   0    0    0   0    0   0");
    } else {
        for (int i = 0; i < stored_commodity_count; ++i) {
            at = decimal_at(at, stock(sector, designation, i), stock_widths[i]);
        }
    }
    at = production_hidden(sector) ? text_at(at, "  $") : decimal_at(at, sector.production, 4);
    if (sector.line_mark >= 1 && sector.line_mark <= 3) at = text_at(at, "-*-");
    *at++ = '\n';
    output_advance(at);
}

}  // namespace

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
    char x_texts[world_width][position_room];
    for (int16_t x = 1 - world_width / 2; x <= world_width / 2; ++x) {
        format_position(x_texts[x - (1 - world_width / 2)], x, 0);
    }
    const int16_t first_x = 1 - world_width / 2;
    for (int16_t y = 1 - world_height / 2; y <= world_height / 2; ++y) {
        const int32_t row_start = int32_t{sector_index(first_x, y)} - sector_index(first_x, y) % world_width;
        int32_t column = sector_index(first_x, y) % world_width;
        char position[position_room];
        format_position(position, first_x, y);
        for (int16_t x = first_x; x <= world_width / 2; ++x, column = column + 1 == world_width ? 0 : column + 1) {
            const SectorRecord& sector = *sector_store[row_start + column];
            const bool listed_here = p == 0 || (sector.designation != designation_sea && sector.owner == p);
            if (!listed_here) continue;
            std::memcpy(position, x_texts[x - first_x], 4);  // "%3d," of x; the y part stays
            put_census_line(position, sector);
            ++listed;
        }
    }
    output_flush();
    std::fprintf(out, "  %d sector%c\n", listed, listed > 1 ? 's' : ' ');
}
