// The ship report.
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
// A game may hold a million ships, so the report does not go through the
// selector's seek and read per record: it reads the file front to back in
// blocks of ship records and gives each whole record the selector's
// treatment (the position made relative, every filter off), which stops at
// the first record that is not whole just as the selector's -2 does.  The
// lines are formatted by hand into the report buffer, and since a range
// depends only on the ship's type and efficiency for one printing country,
// its "%1.2f" text is worked out once per pair.  Memory stays one block,
// whatever the number of ships.

#include "ship_report.h"

#include <cmath>
#include <cstring>

#include <kravon/coordinates.h>
#include <platform/files.h>
#include <kravon/world_reading.h>
#include <kit/shown_text.h>
#include "printout_state.h"
#include <kravon/record_access.h>
#include <kit/output_buffer.h>
#include <kravon/tables.h>

ShipRecord current_ship = {};

namespace {

constexpr long ship_size = sizeof(ShipRecord);
constexpr double range_factor_scale = 0.75;
constexpr double efficiency_scale = 0.01;
constexpr double range_log_divisor = 9.2;
constexpr double range_base_offset = 10.0;

constexpr ShipTypeEntry unknown_ship_type = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "?"};

bool ship_type_is_known(int8_t type) { return type >= 0 && type < ship_type_count; }

// Record n of the ship file into the record: its byte count, or -1.
int64_t read_ship_record(int64_t n, ShipRecord& ship) {
    if (file_seek(ship_file, n * ship_size, SeekFrom::start) < 0) return -1;
    return file_read(ship_file, &ship, sizeof ship);
}

// The ship file read front to back, a block of records at a time.
WorldStream ship_stream;

// The next block of whole ship records; false when the read fails (its line printed).
bool next_ship_block(WorldBlock& block) {
    return next_world_block(printout_reader(), ship_stream, block) == WorldReading::done;
}

ShipRecord* ships_of(const WorldBlock& block) { return reinterpret_cast<ShipRecord*>(block.bytes); }

// The "%1.2f" range texts of one printing country, by type and efficiency
// byte, worked out when first needed.
struct RangeTexts {
    float range_base;
    bool known[ship_type_count][256];
    char text[ship_type_count][256][32];
    uint8_t length[ship_type_count][256];
};

RangeTexts range_texts = {};

void forget_range_texts(float range_base) {
    range_texts.range_base = range_base;
    std::memset(range_texts.known, 0, sizeof range_texts.known);
}

// The text and its length; the text has room for 32 bytes, so that a line
// may copy a fixed 8 of them and keep the length.
const char* range_text_of(const ShipRecord& ship, std::size_t& length) {
    static const char no_range[32] = "0.00";
    // Every range of an unknown type is none: ship_range gives 0 for it.
    if (!ship_type_is_known(ship.type)) {
        length = 4;
        return no_range;
    }
    const auto type = static_cast<std::size_t>(ship.type);
    const auto efficiency = static_cast<uint8_t>(ship.efficiency);
    char* text = range_texts.text[type][efficiency];
    if (!range_texts.known[type][efficiency]) {
        format_range(ship_range(ship, range_texts.range_base), text);
        range_texts.length[type][efficiency] = static_cast<uint8_t>(std::strlen(text));
        range_texts.known[type][efficiency] = true;
    }
    length = range_texts.length[type][efficiency];
    return text;
}

// The type column, "%-11.11s " of each name, so that a line copies it whole.
char type_columns[ship_type_count + 1][13];

void prepare_type_columns() {
    for (int t = 0; t <= ship_type_count; ++t) {
        const char* name = t < ship_type_count ? ship_type_table[t].name : unknown_ship_type.name;
        std::snprintf(type_columns[t], sizeof type_columns[t], "%-11.11s ", name);
    }
}

// The longest ship line (a 20-digit ship number, a range of 31 characters) has 112.
constexpr std::size_t ship_line_room = 160;

// One line, as
//   "%3d  %-11.11s " "%3d,%-3d   " "%1c %c " "%4d%%" "%4d  %4d " "%4d   %4d " "%4d %4d %4d  " "%s\n"
// with n; the type's name; the relative x and y; the fleet letter and "$" or
// a space for the dollar flag; efficiency; c/m, shells; guns, planes; ore,
// gold, mobility; the range.
void put_ship_line(int64_t n, const ShipRecord& ship, Shown fleet_shown) {
    char* at = output_cursor(ship_line_room);
    at = decimal_at(at, n, 3);
    at = text_at(at, "  ");
    std::memcpy(at, type_columns[ship_type_is_known(ship.type) ? ship.type : ship_type_count], 12);
    at += 12;
    at = decimal_at(at, ship.x, 3);
    *at++ = ',';
    at = decimal_left_at(at, ship.y, 3);
    at = text_at(at, "   ");
    // The fleet letter is the players' text: defused where it reaches a terminal.
    at = shown_character_at(at, ship.fleet, fleet_shown);
    *at++ = ' ';
    *at++ = ship.dollar_flag != 0 ? '$' : ' ';
    *at++ = ' ';
    at = decimal_at(at, ship.efficiency, 4);
    *at++ = '%';
    at = decimal_at(at, ship.cm, 4);
    at = text_at(at, "  ");
    at = decimal_at(at, ship.shells, 4);
    *at++ = ' ';
    at = decimal_at(at, ship.guns, 4);
    at = text_at(at, "   ");
    at = decimal_at(at, ship.planes, 4);
    *at++ = ' ';
    at = decimal_at(at, ship.ore, 4);
    *at++ = ' ';
    at = decimal_at(at, ship.gold, 4);
    *at++ = ' ';
    at = decimal_at(at, ship.mobility, 4);
    at = text_at(at, "  ");
    std::size_t range_length;
    const char* range = range_text_of(ship, range_length);
    if (range_length <= 8) {
        std::memcpy(at, range, 8);  // one store; the bytes past the text are overwritten next
    } else {
        std::memcpy(at, range, range_length);
    }
    at += range_length;
    *at++ = '\n';
    output_advance(at);
}

}  // namespace

void make_ship_relative(ShipRecord& ship) {
    // The file holds absolute positions; the report shows them from the
    // printing country's origin.  The difference is game arithmetic, 16 bits.
    ship.x = wrap_x(static_cast<int16_t>(ship.x - current_origin_x));
    ship.y = wrap_y(static_cast<int16_t>(ship.y - current_origin_y));
}

int ship_selector(int64_t s, int16_t fx, int16_t fy, char f, int16_t o, int64_t n) {
    if (read_ship_record(n, current_ship) != ship_size) return ship_file_ended;
    make_ship_relative(current_ship);

    if (o > 0 && current_ship.owner != o) return ship_filtered_out;
    if (f != any_fleet && current_ship.fleet != f) return ship_filtered_out;
    if (fx > any_place && (current_ship.x != fx || current_ship.y != fy)) return ship_filtered_out;
    if (s >= 0 && n != s) return ship_filtered_out;
    return ship_selected;
}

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

int check_ship_file() {
    start_world_stream(ship_file, ship_world_file, ship_stream);
    for (;;) {
        WorldBlock block;
        if (!next_ship_block(block)) return exit_record_unreadable;
        const ShipRecord* ships = ships_of(block);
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
        if (bad >= 0) warn_damaged_file(printout_reader(), ship_world_file, bad, problem);
        if (bad >= 0 || block.last) return exit_done;
    }
}

int print_ship_report(std::FILE* out, int16_t p) {
    const NationRecord& nation = nation_array[p];
    std::fprintf(out, "\n\nShip Report: Country #%d.\n", p);
    if (p >= 1 && nation.ships_owned == 0) {
        std::fputs("You have no ships.\n", out);
        return exit_done;
    }
    std::fputs(" No. type          loc   fleet effic c/m shells guns planes ore gold mobil rnge\n", out);
    start_world_stream(ship_file, ship_world_file, ship_stream);
    forget_range_texts(nation.range_base);
    prepare_type_columns();
    const Shown fleet_shown = shown_on(out);
    output_start(out);
    int64_t listed = 0;
    for (;;) {
        WorldBlock block;
        if (!next_ship_block(block)) {
            output_flush();
            return exit_record_unreadable;
        }
        ShipRecord* ships = ships_of(block);
        for (int32_t i = 0; i < block.whole; ++i) {
            ShipRecord& ship = ships[i];
            make_ship_relative(ship);
            if (p != 0 && static_cast<uint8_t>(ship.owner) != p) continue;
            put_ship_line(block.first_record + i, ship, fleet_shown);
            ++listed;
        }
        if (block.last) break;
    }
    put_decimal(listed, 0);
    put_text(" ship(s)\n\n");
    output_flush();
    return exit_done;
}
