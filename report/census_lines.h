// A census line, as the printout prints it, with the place of each field.
//
// krvprt prints these lines; krvmap's page shows the same fields, cut out
// of the same lines, so that a value on the page is always the text the
// census prints for it.  The rule of what a country's census lists is here
// once for both.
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
//
// The fields up to the stocks have fixed widths that their values never
// overflow (bytes, and stocks of at most 255 x 10), but a hidden
// production is one character narrower than a shown one, and the mark is
// there or not: where each field ends is recorded as the line is written,
// so that nobody has to count columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <kit/output_buffer.h>
#include <kravon/records.h>
#include <kravon/tables.h>

// The fields of a line, from left to right.
enum CensusField : uint8_t {
    census_field_sect,         // "%3d,%-3d", x and y relative to the origin
    census_field_star,         // "*" for a starred sector, else a blank
    census_field_deliveries,   // the seven characters under "cmsgpob"
    census_field_designation,  // "  %c", the designation's letter
    census_field_efficiency,   // "%4d%%"
    census_field_mineral,      // "%4d"
    census_field_gold,         // "%5d"
    census_field_mobility,     // "%4d"
    census_field_civilians,    // the seven stocks, each times its multiplier
    census_field_military,
    census_field_shells,
    census_field_guns,
    census_field_planes,
    census_field_ore,
    census_field_bars,
    census_field_production,   // "  $" or "%4d"
    census_field_mark,         // "-*-", or nothing
    census_field_count
};

// The census heading's word over each field ("sect", "cmsgpob", "des",
// ... "prod"); the two marks, which have none, are named by themselves
// ("*" and "-*-").
extern const char* const census_field_headings[census_field_count];

// Where each field of a line ends, counted from the line's start: field f
// is the bytes from end[f - 1] (from 0 for the first) up to end[f].
struct CensusLineFields {
    uint8_t end[census_field_count];
};

// The longest census line has 79 characters.
constexpr std::size_t census_line_room = 128;
// "%3d,%-3d" of a position in the frame is 7 characters; room to write it in.
constexpr std::size_t census_position_length = 7;
constexpr std::size_t census_position_room = 32;

// Whether country p's census lists the sector: the deity's every sector,
// sea included, a player's its own land.
inline bool census_lists(int16_t p, const SectorRecord& sector) {
    return p == 0 || (sector.designation != designation_sea && sector.owner == p);
}

// "%3d,%-3d" of a position, at text (census_position_room bytes).
void census_position_at(char* text, int16_t x, int16_t y);

// The rules a line is made by and the line itself, here so that the
// census's loop makes each of its lines inline.
namespace census_line_parts {

constexpr uint8_t delivery_set_bit = 1;
constexpr char direction_digits[] = "01234567";

// A product number no commodity has: what a damaged designation makes.
constexpr uint8_t no_product = 0xFF;
inline constexpr DesignationEntry unknown_designation = {'?', no_product, 0, 0, 0, 0, 0, nullptr};

// The widths of the seven stocks: "%5d%4d%5d%5d%4d%5d%4d".
constexpr int stock_widths[stored_commodity_count] = {5, 4, 5, 5, 4, 5, 4};

inline const DesignationEntry& designation_of(uint8_t designation) {
    return designation < designation_count ? designation_table[designation] : unknown_designation;
}

inline char delivery_character(const SectorRecord& sector, const DesignationEntry& designation, int commodity) {
    const uint8_t code = sector.deliveries[commodity];
    if ((code & delivery_set_bit) != 0) return direction_digits[(code & 15) >> 1];
    if (sector.dollar_flag != 0 && commodity == designation.product) return '$';
    return '.';
}

// The quantity stored of a commodity: units times the multiplier of the
// sector's storage class, as the unsigned 16-bit product the game computes.
inline int stock(const SectorRecord& sector, const DesignationEntry& designation, int commodity) {
    const int16_t multiplier = commodity_table[commodity].multiplier[designation.storage_class];
    return static_cast<uint16_t>(sector.commodities[commodity] * multiplier);
}

// Mines and gold mines always show their production; any other flagged
// sector shows "$" in its place.
inline bool production_hidden(const SectorRecord& sector) {
    return sector.dollar_flag != 0 && sector.designation != designation_mine &&
           sector.designation != designation_gold_mine;
}

// Whether all seven bytes of a commodity field are zero, as most of a
// fresh world's are: the line then takes its fixed text for them.
inline bool all_zero(const uint8_t (&bytes)[stored_commodity_count]) {
    uint64_t word = 0;
    std::memcpy(&word, bytes, stored_commodity_count);
    return word == 0;
}

// One line, as
//   "%3d,%-3d" "%c" seven characters "  %c" "%4d%%%4d" "%5d%4d" "%5d%4d%5d%5d%4d%5d%4d" ("  $" or "%4d") ["-*-"]
// The place of each field is recorded only for whoever asks for it.
template <bool recorded>
inline char* line_at(char* at, const char* position, const SectorRecord& sector, CensusLineFields* fields) {
    const DesignationEntry& designation = designation_of(sector.designation);
    char* const start = at;
    const auto field_ends = [&](CensusField field) {
        if constexpr (recorded) fields->end[field] = static_cast<uint8_t>(at - start);
    };
    std::memcpy(at, position, census_position_length);
    at += census_position_length;
    field_ends(census_field_sect);
    *at++ = sector.star_flag != 0 ? '*' : ' ';
    field_ends(census_field_star);
    if (sector.dollar_flag == 0 && all_zero(sector.deliveries)) {
        // No delivery set and no "$": every one of the seven characters is ".".
        at = text_at(at, ".......");
    } else {
        for (int i = 0; i < stored_commodity_count; ++i) *at++ = delivery_character(sector, designation, i);
    }
    field_ends(census_field_deliveries);
    at = text_at(at, "  ");
    *at++ = designation.map_char;
    field_ends(census_field_designation);
    at = decimal_at(at, sector.efficiency, 4);
    *at++ = '%';
    field_ends(census_field_efficiency);
    at = decimal_at(at, sector.mineral, 4);
    field_ends(census_field_mineral);
    at = decimal_at(at, sector.gold, 5);
    field_ends(census_field_gold);
    at = decimal_at(at, sector.mobility, 4);
    field_ends(census_field_mobility);
    if (all_zero(sector.commodities)) {
        // Nothing stored: seven zeros in their widths, whatever the multipliers.
        char* const stocks = at;
        at = text_at(at, "    0   0    0    0   0    0   0");
        if constexpr (recorded) {
            int end = static_cast<int>(stocks - start);
            for (int i = 0; i < stored_commodity_count; ++i) {
                end += stock_widths[i];
                fields->end[census_field_civilians + i] = static_cast<uint8_t>(end);
            }
        }
    } else {
        for (int i = 0; i < stored_commodity_count; ++i) {
            at = decimal_at(at, stock(sector, designation, i), stock_widths[i]);
            field_ends(static_cast<CensusField>(census_field_civilians + i));
        }
    }
    at = production_hidden(sector) ? text_at(at, "  $") : decimal_at(at, sector.production, 4);
    field_ends(census_field_production);
    if (sector.line_mark >= 1 && sector.line_mark <= 3) at = text_at(at, "-*-");
    field_ends(census_field_mark);
    return at;
}

}  // namespace census_line_parts

// The line of a sector at `at`, which has census_line_room bytes of room,
// from its position's text (census_position_length characters) to the end
// of its last field, without the line feed; returns the end.  Formatted by
// hand (7,744 lines in the deity's census), with the place of each field in
// fields unless that is nullptr.
inline char* census_line_at(char* at, const char* position, const SectorRecord& sector, CensusLineFields* fields) {
    using census_line_parts::line_at;
    return fields != nullptr ? line_at<true>(at, position, sector, fields) : line_at<false>(at, position, sector, nullptr);
}
