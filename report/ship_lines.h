// The ship report's lines, as the printout prints them, with the place of
// each field; which ships a country's report lists; and the ship file read
// front to back for it.
//
// krvprt prints these lines; krvmap's page shows the same fields, cut out of
// the same lines, so that both always agree on a ship's range or place.
#pragma once

#include <cstddef>
#include <cstdint>

#include <kit/shown_text.h>
#include <kravon/records.h>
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
// current origin, folded into the frame.
void make_ship_relative(ShipRecord& ship);

// Makes ready the lines of the report of a country with this range_base.
void start_ship_lines(float range_base);

// The line of ship n at `at`, which has ship_line_room bytes of room, up to
// its range, without the line feed; returns the end.  The fleet letter is
// the players' text, shown as fleet_shown says.  Formatted by hand (a game
// may hold a million ships), with the place of each field in fields.
char* ship_line_at(char* at, int64_t n, const ShipRecord& ship, Shown fleet_shown, ShipLineFields& fields);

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
