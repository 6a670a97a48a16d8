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

#include "ship_report.h"

#include <cmath>
#include <cstring>

#include <kravon/coordinates.h>
#include <kravon/platform/files.h>
#include "printout_state.h"
#include <kravon/record_access.h>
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

const ShipTypeEntry& ship_type_of(int8_t type) {
    return ship_type_is_known(type) ? ship_type_table[type] : unknown_ship_type;
}

// Record n of the ship file into the record: its byte count, or -1.
long read_ship_record(int32_t n, ShipRecord& ship) {
    if (file_seek(ship_file, long{n} * ship_size, SeekFrom::start) < 0) return -1;
    return file_read(ship_file, &ship, sizeof ship);
}

void print_ship_line(std::FILE* out, int32_t n, const ShipRecord& ship, float range_base) {
    char range[32];
    format_range(ship_range(ship, range_base), range);
    std::fprintf(out, "%3d  %-11.11s ", n, ship_type_of(ship.type).name);
    std::fprintf(out, "%3d,%-3d   ", ship.x, ship.y);
    std::fprintf(out, "%1c %c ", ship.fleet, ship.dollar_flag != 0 ? '$' : ' ');
    std::fprintf(out, "%4d%%", ship.efficiency);
    std::fprintf(out, "%4d  %4d ", ship.cm, ship.shells);
    std::fprintf(out, "%4d   %4d ", ship.guns, ship.planes);
    std::fprintf(out, "%4d %4d %4d  ", ship.ore, ship.gold, ship.mobility);
    std::fprintf(out, "%s\n", range);
}

}  // namespace

int ship_selector(int32_t s, int16_t fx, int16_t fy, char f, int16_t o, int32_t n) {
    if (read_ship_record(n, current_ship) != ship_size) return ship_file_ended;
    // The file holds absolute positions; the report shows them from the
    // printing country's origin.  The difference is game arithmetic, 16 bits.
    current_ship.x = wrap_x(static_cast<int16_t>(current_ship.x - current_origin_x));
    current_ship.y = wrap_y(static_cast<int16_t>(current_ship.y - current_origin_y));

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

void check_ship_file() {
    ShipRecord ship;
    for (int32_t n = 0;; ++n) {
        const long got = read_ship_record(n, ship);
        if (got <= 0) return;
        char problem[96];
        if (got < ship_size) {
            std::snprintf(problem, sizeof problem, "the file ends inside this record (%ld of 22 bytes; not a ship)",
                          got);
        } else if (!ship_type_is_known(ship.type)) {
            std::snprintf(problem, sizeof problem, "ship type %d is not in the table (shown as \"?\", range 0.00)",
                          ship.type);
        } else if (ship.efficiency < 0) {
            std::snprintf(problem, sizeof problem, "efficiency %d is negative (range 0.00)", ship.efficiency);
        } else {
            continue;
        }
        warn_damaged_file(ship_file_path, n, problem);
        return;
    }
}

void print_ship_report(std::FILE* out, int16_t p) {
    const NationRecord& nation = nation_array[p];
    std::fprintf(out, "\n\nShip Report: Country #%d.\n", p);
    if (p >= 1 && nation.ships_owned == 0) {
        std::fputs("You have no ships.\n", out);
        return;
    }
    std::fputs(" No. type          loc   fleet effic c/m shells guns planes ore gold mobil rnge\n", out);
    int32_t listed = 0;
    for (int32_t n = 0;; ++n) {
        const int selected = ship_selector(any_ship_number, any_place, any_place, any_fleet, any_owner, n);
        if (selected == ship_file_ended) break;
        if (selected == ship_filtered_out) continue;
        if (p != 0 && static_cast<uint8_t>(current_ship.owner) != p) continue;
        print_ship_line(out, n, current_ship, nation.range_base);
        ++listed;
    }
    std::fprintf(out, "%d ship(s)\n\n", listed);
}
