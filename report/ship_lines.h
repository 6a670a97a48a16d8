// The ship report's lines, as the printout prints them, with the place of
// each field; which ships a country's report lists; and the ship file read
// front to back for it.
//
// krvprt prints these lines; krvmap's page shows the same fields, cut out of
// the same lines, so that both always agree on a ship's range or place.
//
// The range of a ship's guns grows with the ship's efficiency and with its
// country's range_base, which stands for how far the country's gunnery has
// come.  In double precision:
//
//     range = min(1, ln(range_base + 10) / 9.2) * (efficiency * 0.01) * (range_factor * 0.75)
//
// Worked numbers: with range_base 0 the first factor is ln 10 / 9.2 = 0.2503,
// so a Battleship (range_factor 8) at 100 percent shows 0.2503 * 6 = 1.50;
// from range_base 9887 on (ln 9897 = 9.2) the factor is 1 and it shows 6.00.
// The range_base is that of the printing country, so in the deity's report
// every line uses country 0's.
//
// The ship file is read as it stands and may be damaged: a type outside the
// table shows "?" and no range, a negative efficiency no range, and a
// range_base whose logarithm does not exist or is infinite no range for any
// ship.  The float is widened to double first, so a huge value cannot
// overflow in the addition.
//
// A game may hold a million ships, so the lines are formatted by hand, and
// since a range depends only on the ship's type and efficiency for one
// printing country, its "%1.2f" text is worked out once per pair.
#pragma once

#include <cstddef>
#include <cstdint>

#include <cstring>

#include <kit/output_buffer.h>
#include <kit/shown_text.h>
#include <kravon/coordinates.h>
#include <kravon/record_access.h>
#include <kravon/records.h>
#include <kravon/tables.h>
#include <kravon/world_reading.h>

// The fields of a ship line, from left to right.
enum ShipField : uint8_t {
    ship_field_number,      // "%3d", the record's number
    ship_field_type,        // "  %-11.11s ", the type's name
    ship_field_place,       // "%3d,%-3d   ", x and y relative to the origin
    ship_field_fleet,       // "%1c", the fleet letter
    ship_field_dollar,      // " %c ", "$" for a ship with its dollar flag, else a blank
    ship_field_efficiency,  // "%4d%%"
    ship_field_cm,          // "%4d  "
    ship_field_shells,      // "%4d "
    ship_field_guns,        // "%4d   "
    ship_field_planes,      // "%4d "
    ship_field_ore,         // "%4d "
    ship_field_gold,        // "%4d "
    ship_field_mobility,    // "%4d  "
    ship_field_range,       // "%1.2f"
    ship_field_count
};

// The report heading's word over each field ("No.", "type", "loc", ...
// "rnge"); the dollar flag, which has none, is named by its mark ("$").
extern const char* const ship_field_headings[ship_field_count];

// Where each field of a line ends, counted from the line's start, as for a
// census line.
struct ShipLineFields {
    uint8_t end[ship_field_count];
};

// The longest ship line (a 20-digit ship number, a range of 31 characters) has 112.
constexpr std::size_t ship_line_room = 160;

// A country with no ships in its nation record gets "You have no ships."
// instead of a list, whatever the ship file holds; the deity always a list.
inline bool ship_report_is_empty(int16_t p, const NationRecord& nation) { return p >= 1 && nation.ships_owned == 0; }

// Whether country p's report lists the ship: the deity's every record, lost
// ships included, a player's its own (the owner compared as a byte).
inline bool ship_report_lists(int16_t p, const ShipRecord& ship) {
    return p == 0 || static_cast<uint8_t>(ship.owner) == p;
}

// Whether ln(range_base + 10) exists and is finite.
bool range_base_is_usable(float range_base);

// The range of a ship's guns for a country with this range_base; 0 for a
// damaged ship (unknown type, negative efficiency) or an unusable range_base.
double ship_range(const ShipRecord& ship, float range_base);

// "%1.2f" of a range, never showing a negative zero.
void format_range(double range, char text[32]);

// The ship as the report shows it: its position made relative to the
// current origin, folded into the frame.  The file holds absolute
// positions; the difference is game arithmetic, 16 bits.
inline void make_ship_relative(ShipRecord& ship) {
    ship.x = wrap_x(static_cast<int16_t>(ship.x - current_origin_x));
    ship.y = wrap_y(static_cast<int16_t>(ship.y - current_origin_y));
}

// Makes ready the lines of the report of a country with this range_base.
void start_ship_lines(float range_base);

// What the lines are made from, for the country start_ship_lines was given:
// the "%1.2f" range texts by type and efficiency byte, each worked out when
// first met (new_range_text), and the type column, "%-11.11s " of each
// type's name and of "?", so that a line copies it whole.
struct ShipLineTables {
    float range_base;
    bool range_known[ship_type_count][256];
    char range_text[ship_type_count][256][32];
    uint8_t range_length[ship_type_count][256];
    char type_column[ship_type_count + 1][13];
};
extern ShipLineTables ship_line_tables;
const char* new_range_text(const ShipRecord& ship);

// The line itself, here so that the report's loop makes each of its lines
// inline.
namespace ship_line_parts {

inline bool ship_type_is_known(int8_t type) { return type >= 0 && type < ship_type_count; }

// The range's text and its length; the text has room for 32 bytes, so that
// a line may copy a fixed 8 of them and keep the length.
inline const char* range_text_of(const ShipRecord& ship, std::size_t& length) {
    static constexpr char no_range[32] = "0.00";
    // Every range of an unknown type is none: ship_range gives 0 for it.
    if (!ship_type_is_known(ship.type)) {
        length = 4;
        return no_range;
    }
    const auto type = static_cast<std::size_t>(ship.type);
    const auto efficiency = static_cast<uint8_t>(ship.efficiency);
    const char* text =
        ship_line_tables.range_known[type][efficiency] ? ship_line_tables.range_text[type][efficiency] : new_range_text(ship);
    length = ship_line_tables.range_length[type][efficiency];
    return text;
}

// One line, as
//   "%3d  %-11.11s " "%3d,%-3d   " "%1c %c " "%4d%%" "%4d  %4d " "%4d   %4d " "%4d %4d %4d  " "%s"
// with n; the type's name; the relative x and y; the fleet letter and "$" or
// a space for the dollar flag; efficiency; c/m, shells; guns, planes; ore,
// gold, mobility; the range.
// The place of each field is recorded only for whoever asks for it: a
// printout of a million ships goes without.
template <bool recorded>
inline char* line_at(char* at, int64_t n, const ShipRecord& ship, Shown fleet_shown, ShipLineFields* fields) {
    char* const start = at;
    const auto field_ends = [&](ShipField field) {
        if constexpr (recorded) fields->end[field] = static_cast<uint8_t>(at - start);
    };
    at = decimal_at(at, n, 3);
    field_ends(ship_field_number);
    at = text_at(at, "  ");
    std::memcpy(at, ship_line_tables.type_column[ship_type_is_known(ship.type) ? ship.type : ship_type_count], 12);
    at += 12;
    field_ends(ship_field_type);
    at = decimal_at(at, ship.x, 3);
    *at++ = ',';
    at = decimal_left_at(at, ship.y, 3);
    at = text_at(at, "   ");
    field_ends(ship_field_place);
    // The fleet letter is the players' text: defused where it reaches a terminal.
    at = shown_character_at(at, ship.fleet, fleet_shown);
    field_ends(ship_field_fleet);
    *at++ = ' ';
    *at++ = ship.dollar_flag != 0 ? '$' : ' ';
    *at++ = ' ';
    field_ends(ship_field_dollar);
    at = decimal_at(at, ship.efficiency, 4);
    *at++ = '%';
    field_ends(ship_field_efficiency);
    at = decimal_at(at, ship.cm, 4);
    at = text_at(at, "  ");
    field_ends(ship_field_cm);
    at = decimal_at(at, ship.shells, 4);
    *at++ = ' ';
    field_ends(ship_field_shells);
    at = decimal_at(at, ship.guns, 4);
    at = text_at(at, "   ");
    field_ends(ship_field_guns);
    at = decimal_at(at, ship.planes, 4);
    *at++ = ' ';
    field_ends(ship_field_planes);
    at = decimal_at(at, ship.ore, 4);
    *at++ = ' ';
    field_ends(ship_field_ore);
    at = decimal_at(at, ship.gold, 4);
    *at++ = ' ';
    field_ends(ship_field_gold);
    at = decimal_at(at, ship.mobility, 4);
    at = text_at(at, "  ");
    field_ends(ship_field_mobility);
    std::size_t range_length;
    const char* range = range_text_of(ship, range_length);
    if (range_length <= 8) {
        std::memcpy(at, range, 8);  // one store; what lies past the text is written over next
    } else {
        std::memcpy(at, range, range_length);
    }
    at += range_length;
    field_ends(ship_field_range);
    return at;
}

}  // namespace ship_line_parts

// The line of ship n at `at`, which has ship_line_room bytes of room, up to
// its range, without the line feed; returns the end.  The fleet letter is
// the players' text, shown as fleet_shown says.  Formatted by hand (a game
// may hold a million ships), with the place of each field in fields unless
// that is nullptr.
inline char* ship_line_at(char* at, int64_t n, const ShipRecord& ship, Shown fleet_shown, ShipLineFields* fields) {
    using ship_line_parts::line_at;
    return fields != nullptr ? line_at<true>(at, n, ship, fleet_shown, fields)
                             : line_at<false>(at, n, ship, fleet_shown, nullptr);
}

// Warns once, on the reader's console, about the first ship record that is
// damaged or cut short.  unreadable when the file cannot be read (its line
// printed), else done.
WorldReading warn_about_ship_file(const WorldReader& reader, int handle);

// The ship file read front to back in blocks of records, one block in
// memory whatever the number of ships, giving the ships that country p's
// report lists, each made relative; the first record that is not whole ends
// it, as the end of the file does.
struct ShipListing {
    int16_t country;
    WorldStream stream;
    WorldBlock block;
    int32_t next;  // the block's next record
};

enum class ShipListingStep { ship, ended, unreadable };

// From the start of the file open at handle (-1: missing, no ships).
void start_ship_listing(int16_t p, int handle, ShipListing& listing);

// The next ship of the listing into n and ship (the block's own record, good
// until the next step); ended after the last one; unreadable when a read
// fails, its line printed by the reader.
ShipListingStep next_block_of_ships(const WorldReader& reader, ShipListing& listing);
inline ShipListingStep next_listed_ship(const WorldReader& reader, ShipListing& listing, int64_t& n,
                                        ShipRecord*& ship) {
    for (;;) {
        while (listing.next < listing.block.whole) {
            ShipRecord& candidate = reinterpret_cast<ShipRecord*>(listing.block.bytes)[listing.next];
            const int64_t number = listing.block.first_record + listing.next;
            ++listing.next;
            make_ship_relative(candidate);
            if (!ship_report_lists(listing.country, candidate)) continue;
            n = number;
            ship = &candidate;
            return ShipListingStep::ship;
        }
        if (const ShipListingStep step = next_block_of_ships(reader, listing); step != ShipListingStep::ship) return step;
    }
}
