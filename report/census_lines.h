// A census line, as the printout prints it, with the place of each field.
//
// krvprt prints these lines; krvmap's page shows the same fields, cut out
// of the same lines, so that a value on the page is always the text the
// census prints for it.  The rule of what a country's census lists is here
// once for both.
#pragma once

#include <cstddef>
#include <cstdint>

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

// The line of a sector at `at`, which has census_line_room bytes of room,
// from its position's text (census_position_length characters) to the end
// of its last field, without the line feed; returns the end.  Formatted by
// hand (7,744 lines in the deity's census), with the place of each field in
// fields.
char* census_line_at(char* at, const char* position, const SectorRecord& sector, CensusLineFields& fields);
