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

#include "printout_state.h"
#include <kravon/tables.h>

namespace {

constexpr uint8_t delivery_set_bit = 1;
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

void print_census_line(std::FILE* out, int16_t x, int16_t y, const SectorRecord& sector) {
    const DesignationEntry& designation = designation_of(sector.designation);
    std::fprintf(out, "%3d,%-3d", x, y);
    std::fputc(sector.star_flag != 0 ? '*' : ' ', out);
    for (int i = 0; i < stored_commodity_count; ++i) std::fputc(delivery_character(sector, designation, i), out);
    std::fprintf(out, "  %c", designation.map_char);
    std::fprintf(out, "%4d%%%4d", sector.efficiency, sector.mineral);
    std::fprintf(out, "%5d%4d", sector.gold, sector.mobility);
    std::fprintf(out, "%5d%4d%5d%5d%4d%5d%4d", stock(sector, designation, 0), stock(sector, designation, 1),
                 stock(sector, designation, 2), stock(sector, designation, 3), stock(sector, designation, 4),
                 stock(sector, designation, 5), stock(sector, designation, 6));
    if (production_hidden(sector)) {
        std::fputs("  $", out);
    } else {
        std::fprintf(out, "%4d", sector.production);
    }
    if (sector.line_mark >= 1 && sector.line_mark <= 3) std::fputs("-*-", out);
    std::fputc('\n', out);
}

}  // namespace

void print_census(std::FILE* out, int16_t p) {
    std::fprintf(out, "\nCensus Report: Country #%d.\n", p);
    std::fputs("  sect  cmsgpob des eff min gold mob  civ", out);
    std::fputs("  mil  sh  gun  pl  ore bar prod ", out);
    std::fputs("\n", out);
    int32_t listed = 0;
    for (int16_t y = 1 - world_height / 2; y <= world_height / 2; ++y) {
        for (int16_t x = 1 - world_width / 2; x <= world_width / 2; ++x) {
            fetch_sector(x, y);
            const bool listed_here =
                p == 0 || (sector_buffer.designation != designation_sea && sector_buffer.owner == p);
            if (!listed_here) continue;
            print_census_line(out, x, y, sector_buffer);
            ++listed;
        }
    }
    std::fprintf(out, "  %d sector%c\n", listed, listed > 1 ? 's' : ' ');
}
