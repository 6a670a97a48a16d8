// The ship report: its heading, one line per ship the country's report
// lists (report/ship_lines.h), and the count line; and the ship selector.
//
// A game may hold a million ships, so the report does not go through the
// selector's seek and read per record: it reads the file front to back in
// blocks of ship records and gives each whole record the selector's
// treatment (the position made relative, every filter off), which stops at
// the first record that is not whole just as the selector's -2 does.
// Memory stays one block, whatever the number of ships.

#include "ship_report.h"

#include <platform/files.h>
#include <kit/output_buffer.h>
#include <kravon/record_access.h>

#include "printout_state.h"

ShipRecord current_ship = {};

namespace {

constexpr long ship_size = sizeof(ShipRecord);

// Record n of the ship file into the record: its byte count, or -1.
int64_t read_ship_record(int64_t n, ShipRecord& ship) {
    if (file_seek(ship_file, n * ship_size, SeekFrom::start) < 0) return -1;
    return file_read(ship_file, &ship, sizeof ship);
}

ShipListing listing;

}  // namespace

int ship_selector(int64_t s, int16_t fx, int16_t fy, char f, int16_t o, int64_t n) {
    if (read_ship_record(n, current_ship) != ship_size) return ship_file_ended;
    make_ship_relative(current_ship);

    if (o > 0 && current_ship.owner != o) return ship_filtered_out;
    if (f != any_fleet && current_ship.fleet != f) return ship_filtered_out;
    if (fx > any_place && (current_ship.x != fx || current_ship.y != fy)) return ship_filtered_out;
    if (s >= 0 && n != s) return ship_filtered_out;
    return ship_selected;
}

int check_ship_file() {
    return warn_about_ship_file(printout_reader(), ship_file) == WorldReading::done ? exit_done : exit_record_unreadable;
}

int print_ship_report(std::FILE* out, int16_t p) {
    const NationRecord& nation = nation_array[p];
    std::fprintf(out, "\n\nShip Report: Country #%d.\n", p);
    if (ship_report_is_empty(p, nation)) {
        std::fputs("You have no ships.\n", out);
        return exit_done;
    }
    std::fputs(" No. type          loc   fleet effic c/m shells guns planes ore gold mobil rnge\n", out);
    start_ship_listing(p, ship_file, listing);
    start_ship_lines(nation.range_base);
    const Shown fleet_shown = shown_on(out);
    output_start(out);
    int64_t listed = 0;
    int64_t n = 0;
    ShipRecord* ship = nullptr;
    const WorldReader reader = printout_reader();
    for (ShipListingStep step; (step = next_listed_ship(reader, listing, n, ship)) != ShipListingStep::ended;) {
        if (step == ShipListingStep::unreadable) {
            output_flush();
            return exit_record_unreadable;
        }
        char* at = ship_line_at(output_cursor(ship_line_room), n, *ship, fleet_shown, nullptr);
        *at++ = '\n';
        output_advance(at);
        ++listed;
    }
    put_decimal(listed, 0);
    put_text(" ship(s)\n\n");
    output_flush();
    return exit_done;
}
