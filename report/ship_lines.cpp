// The ship report's lines.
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

#include "ship_lines.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <kit/output_buffer.h>
#include <kravon/coordinates.h>
#include <kravon/record_access.h>
#include <kravon/tables.h>

namespace {

constexpr double range_factor_scale = 0.75;
constexpr double efficiency_scale = 0.01;
constexpr double range_log_divisor = 9.2;
constexpr double range_base_offset = 10.0;

constexpr ShipTypeEntry unknown_ship_type = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "?"};

bool ship_type_is_known(int8_t type) { return type >= 0 && type < ship_type_count; }

// The "%1.2f" range texts of one printing country, by type and efficiency
// byte, worked out when first needed.
struct RangeTexts {
    float range_base;
    bool known[ship_type_count][256];
    char text[ship_type_count][256][32];
};

RangeTexts range_texts = {};

const char* range_text_of(const ShipRecord& ship) {
    static const char no_range[] = "0.00";
    // Every range of an unknown type is none: ship_range gives 0 for it.
    if (!ship_type_is_known(ship.type)) return no_range;
    const auto type = static_cast<std::size_t>(ship.type);
    const auto efficiency = static_cast<uint8_t>(ship.efficiency);
    char* text = range_texts.text[type][efficiency];
    if (!range_texts.known[type][efficiency]) {
        format_range(ship_range(ship, range_texts.range_base), text);
        range_texts.known[type][efficiency] = true;
    }
    return text;
}

// The type column, "%-11.11s " of each name, so that a line copies it whole.
char type_columns[ship_type_count + 1][13];

// The ship file as the damage check reads it.
WorldStream checked_stream;

}  // namespace

const char* const ship_field_headings[ship_field_count] = {
    "No.", "type", "loc", "fleet", "$", "effic", "c/m", "shells", "guns", "planes", "ore", "gold", "mobil", "rnge",
};

bool range_base_is_usable(float range_base) {
    return std::isfinite(std::log(double{range_base} + range_base_offset));
}

double ship_range(const ShipRecord& ship, float range_base) {
    if (!ship_type_is_known(ship.type) || ship.efficiency < 0 || !range_base_is_usable(range_base)) return 0.0;
    const double a = ship_type_table[ship.type].values[range_factor_index] * range_factor_scale;
    const double b = (ship.efficiency * efficiency_scale) * a;
    double t = std::log(double{range_base} + range_base_offset) / range_log_divisor;
    if (t >= 1.0) t = 1.0;
    return t * b;
}

void format_range(double range, char text[32]) {
    std::snprintf(text, 32, "%1.2f", range);
    // A range that rounds to zero from below (a tiny negative factor, or
    // zero times one) is no range at all.
    if (std::strcmp(text, "-0.00") == 0) std::strcpy(text, "0.00");
}

void make_ship_relative(ShipRecord& ship) {
    // The file holds absolute positions; the report shows them from the
    // printing country's origin.  The difference is game arithmetic, 16 bits.
    ship.x = wrap_x(static_cast<int16_t>(ship.x - current_origin_x));
    ship.y = wrap_y(static_cast<int16_t>(ship.y - current_origin_y));
}

void start_ship_lines(float range_base) {
    range_texts.range_base = range_base;
    std::memset(range_texts.known, 0, sizeof range_texts.known);
    for (int t = 0; t <= ship_type_count; ++t) {
        const char* name = t < ship_type_count ? ship_type_table[t].name : unknown_ship_type.name;
        std::snprintf(type_columns[t], sizeof type_columns[t], "%-11.11s ", name);
    }
}

// One line, as
//   "%3d  %-11.11s " "%3d,%-3d   " "%1c %c " "%4d%%" "%4d  %4d " "%4d   %4d " "%4d %4d %4d  " "%s"
// with n; the type's name; the relative x and y; the fleet letter and "$" or
// a space for the dollar flag; efficiency; c/m, shells; guns, planes; ore,
// gold, mobility; the range.
char* ship_line_at(char* at, int64_t n, const ShipRecord& ship, Shown fleet_shown, ShipLineFields& fields) {
    char* const start = at;
    const auto field_ends = [&](ShipField field) { fields.end[field] = static_cast<uint8_t>(at - start); };
    at = decimal_at(at, n, 3);
    field_ends(ship_field_number);
    at = text_at(at, "  ");
    std::memcpy(at, type_columns[ship_type_is_known(ship.type) ? ship.type : ship_type_count], 12);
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
    const char* range = range_text_of(ship);
    const std::size_t range_length = std::strlen(range);
    std::memcpy(at, range, range_length);
    at += range_length;
    field_ends(ship_field_range);
    return at;
}

WorldReading warn_about_ship_file(const WorldReader& reader, int handle) {
    start_world_stream(handle, ship_world_file, checked_stream);
    for (;;) {
        WorldBlock block;
        if (const WorldReading reading = next_world_block(reader, checked_stream, block); reading != WorldReading::done) {
            return reading;
        }
        const auto* ships = reinterpret_cast<const ShipRecord*>(block.bytes);
        char problem[96];
        int64_t bad = -1;
        for (int32_t i = 0; i < block.whole && bad < 0; ++i) {
            const ShipRecord& ship = ships[i];
            if (!ship_type_is_known(ship.type)) {
                std::snprintf(problem, sizeof problem, "ship type %d is not in the table (shown as \"?\", range 0.00)",
                              ship.type);
                bad = block.first_record + i;
            } else if (ship.efficiency < 0) {
                std::snprintf(problem, sizeof problem, "efficiency %d is negative (range 0.00)", ship.efficiency);
                bad = block.first_record + i;
            }
        }
        if (bad < 0 && block.tail > 0) {
            std::snprintf(problem, sizeof problem, "the file ends inside this record (%zu of 22 bytes; not a ship)",
                          block.tail);
            bad = block.first_record + block.whole;
        }
        if (bad >= 0) warn_damaged_file(reader, ship_world_file, bad, problem);
        if (bad >= 0 || block.last) return WorldReading::done;
    }
}

void start_ship_listing(int16_t p, int handle, ShipListing& listing) {
    listing.country = p;
    start_world_stream(handle, ship_world_file, listing.stream);
    listing.block = {nullptr, 0, 0, 0, false};
    listing.next = 0;
}

ShipListingStep next_block_of_ships(const WorldReader& reader, ShipListing& listing) {
    if (listing.block.last) return ShipListingStep::ended;
    if (next_world_block(reader, listing.stream, listing.block) != WorldReading::done) return ShipListingStep::unreadable;
    listing.next = 0;
    return ShipListingStep::ship;
}
