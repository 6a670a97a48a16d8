// The ship report's ranges, its tables of texts and the damage check of its
// file; the lines themselves are made in ship_lines.h.

#include "ship_lines.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The lines in ship_lines.h draw on one shared set of tables, which start_ship_lines must prepare
// before any line is made and again for another range_base. After that new_range_text fills in a
// range the first time a line meets its pair of type and efficiency. The damage check and the
// listing each walk the ship file block by block, through separate streams, so neither moves the
// other's place.
constexpr double range_factor_scale = 0.75;
constexpr double efficiency_scale = 0.01;
constexpr double range_log_divisor = 9.2;
constexpr double range_base_offset = 10.0;

constexpr char unknown_type_name[] = "?";

// The ship file as the damage check reads it.
WorldStream checked_stream;

}  // namespace

ShipLineTables ship_line_tables = {};

const char* const ship_field_headings[ship_field_count] = {
    "No.", "type", "loc", "fleet", "$", "effic", "c/m", "shells", "guns", "planes", "ore", "gold", "mobil", "rnge",
};

bool range_base_is_usable(float range_base) {
    // At range_base -10 the logarithm is minus infinity and below that it is NaN; isfinite turns
    // down both.
    return std::isfinite(std::log(double{range_base} + range_base_offset));
}

double ship_range(const ShipRecord& ship, float range_base) {
    // The type is tested first because it indexes ship_type_table below.
    if (!ship_line_parts::ship_type_is_known(ship.type) || ship.efficiency < 0 || !range_base_is_usable(range_base)) {
        return 0.0;
    }
    const double a = ship_type_table[ship.type].values[range_factor_index] * range_factor_scale;
    const double b = (ship.efficiency * efficiency_scale) * a;
    double t = std::log(double{range_base} + range_base_offset) / range_log_divisor;
    // Only the top is capped: a range_base of -9.5 gives ln 0.5 / 9.2 = -0.075, hence a negative
    // range.
    if (t >= 1.0) t = 1.0;
    return t * b;
}

void format_range(double range, char text[32]) {
    std::snprintf(text, 32, "%1.2f", range);
    // A range that rounds to zero from below (a tiny negative factor, or
    // zero times one) is no range at all.
    if (std::strcmp(text, "-0.00") == 0) std::strcpy(text, "0.00");
}

void start_ship_lines(float range_base) {
    ship_line_tables.range_base = range_base;
    // The cached texts hold for one range_base only. Clearing the flags is enough, since
    // range_text_of looks at a text only after its flag.
    std::memset(ship_line_tables.range_known, 0, sizeof ship_line_tables.range_known);
    // Runs one past the last type: the extra row holds the "?" that line_at picks for an unknown
    // type.
    for (int t = 0; t <= ship_type_count; ++t) {
        const char* name = t < ship_type_count ? ship_type_table[t].name : unknown_type_name;
        std::snprintf(ship_line_tables.type_column[t], sizeof ship_line_tables.type_column[t], "%-11.11s ", name);
    }
}

const char* new_range_text(const ShipRecord& ship) {
    // The type must already be known to be in the table, as range_text_of makes sure; here it
    // indexes unchecked.
    const auto type = static_cast<std::size_t>(ship.type);
    // A negative efficiency gets a slot of its own, -1 becoming 255, and ship_range gives it 0.
    const auto efficiency = static_cast<uint8_t>(ship.efficiency);
    char* text = ship_line_tables.range_text[type][efficiency];
    format_range(ship_range(ship, ship_line_tables.range_base), text);
    ship_line_tables.range_length[type][efficiency] = static_cast<uint8_t>(std::strlen(text));
    ship_line_tables.range_known[type][efficiency] = true;
    return text;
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
            if (!ship_line_parts::ship_type_is_known(ship.type)) {
                std::snprintf(problem, sizeof problem, "ship type %d is not in the table (shown as \"?\", range 0.00)",
                              ship.type);
                bad = block.first_record + i;
            } else if (ship.efficiency < 0) {
                std::snprintf(problem, sizeof problem, "efficiency %d is negative (range 0.00)", ship.efficiency);
                bad = block.first_record + i;
            }
        }
        // A cut record follows the block's whole ones, so it is reported only if none of those is
        // damaged.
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
    // An empty block that is not the last makes next_listed_ship fetch the first real one at once.
    listing.block = {nullptr, 0, 0, 0, false};
    listing.next = 0;
}

ShipListingStep next_block_of_ships(const WorldReader& reader, ShipListing& listing) {
    if (listing.block.last) return ShipListingStep::ended;
    if (next_world_block(reader, listing.stream, listing.block) != WorldReading::done) return ShipListingStep::unreadable;
    listing.next = 0;
    // Here ship means only that a block was read; next_listed_ship still searches it for a listed
    // ship.
    return ShipListingStep::ship;
}
