// A ship regains one point of mobility (up to 127) and one of efficiency (up
// to 100) per unit of game time since its time_stamp, at most 127 units at a
// time, and only once at least 3 units have passed.  Below that the stamp is
// not moved, so the units are not lost: they count towards the next fetch.
//
// Worked numbers: stamp 100 fetched at 110 with efficiency 95 and mobility 60
// gives e = 10, efficiency min(105, 100) = 100, mobility 70, stamp 110.  At
// 102 the ship gains nothing and keeps stamp 100.
//
// The updated record goes back to the file only through ship_loss: when the
// stamp lay in the future (a clock that was set back; the ship is re-stamped
// and checked at once) or when the full 127 units were gained.  A smaller gain
// lives in the caller's copy only, and is earned again on the next fetch from
// the unchanged record.
//
// A ship's owner must be a country of the nation array for the ship to be
// lost: a lost ship has owner 255 (-1), and a number from a damaged record
// that names no country is treated the same way, so that it never reaches
// the nation array.

#include <kravon/ship_loss.h>

#include <cstdio>

#include <kravon/coordinates.h>
#include <kravon/news.h>
#include <platform/files.h>
#include <platform/streams.h>
#include <kravon/record_access.h>
#include <kravon/tables.h>
#include <kravon/terminal.h>
#include <kravon/wu.h>

uint16_t current_stamp = 0;
char loss_message[loss_message_capacity] = {};

namespace {

constexpr long ship_record_size = sizeof(ShipRecord);
constexpr int8_t no_owner = -1;  // 255 in the file
constexpr int loss_line = 24;
constexpr int loss_column = 31;
constexpr int16_t loss_pause_seconds = 2;

bool has_owner(const ShipRecord& ship) { return ship.owner >= 0 && ship.owner < country_count; }

const char* ship_type_name(int8_t type) {
    if (type < 0 || type >= ship_type_count) return "?";
    return ship_type_table[type].name;
}

long ship_place(int16_t n) { return long{n} * ship_record_size; }

// The owner is told on screen and by telegram, the news reports it, and the
// counts of the owner's ships and of the ships in the sector go down by one.
void sink(int16_t n, ShipRecord& ship) {
    const int16_t owner = ship.owner;
    NationRecord& nation = nation_array[owner];
    const char* type_name = ship_type_name(ship.type);

    move_and_clear(loss_line, 1);
    move_cursor(loss_line, loss_column);
    // The name is read within its field, whether or not it has its terminator.
    std::printf("%.*s %s #%d sunk!", static_cast<int>(sizeof nation.name), nation.name, type_name, n);
    stream_output_error(stdout);

    std::snprintf(loss_message, sizeof loss_message, "%s #%d sunk!\n", type_name, n);
    bulletin(owner);
    send_telegram(owner, loss_message);
    bulletin_written = false;
    add_news(owner, verb_lost_ship, 0);

    nation.ships_owned = static_cast<uint16_t>(nation.ships_owned - 1);
    fetch_sector(ship.x, ship.y);
    sector_buffer.ships_here = static_cast<uint8_t>(sector_buffer.ships_here - 1);
    store_sector(ship.x, ship.y);

    ship.owner = no_owner;
    // Let the player read line 24 before anything else is shown.
    wait_seconds(loss_pause_seconds);
}

}  // namespace

int16_t cap_127(int16_t v) { return v <= 127 ? v : int16_t{127}; }

int16_t fetch_ship(int16_t n, ShipRecord& ship) {
    // A failed seek (a negative number) would leave the read at some other record.
    if (file_seek(ship_file, ship_place(n), SeekFrom::start) != ship_place(n)) return -1;
    if (file_read(ship_file, &ship, sizeof ship) != ship_record_size) return -1;
    ship.x = wrap_x(static_cast<int16_t>(ship.x - current_origin_x));
    ship.y = wrap_y(static_cast<int16_t>(ship.y - current_origin_y));

    if (ship.time_stamp > current_stamp && has_owner(ship)) {
        ship.time_stamp = current_stamp;
        ship_loss(n, ship);
    }
    const int16_t e = cap_127(static_cast<int16_t>(current_stamp - ship.time_stamp));
    if (e < least_update) return 0;
    ship.mobility = cap_127(static_cast<int16_t>(ship.mobility + e));
    const int16_t efficiency = static_cast<int16_t>(ship.efficiency + e);
    ship.efficiency = static_cast<int8_t>(efficiency < full_efficiency ? efficiency : full_efficiency);
    ship.time_stamp = current_stamp;
    if (e == 127 && has_owner(ship)) ship_loss(n, ship);
    return 0;
}

int16_t ship_loss(int16_t n, ShipRecord& ship) {
    loss_message[0] = '\0';
    const bool lost = ship.efficiency <= sinking_efficiency && has_owner(ship);
    if (lost) sink(n, ship);

    // The file keeps absolute positions; they are not folded, so adding and
    // taking off the origin in 16 bits gives the caller back exactly its copy.
    ship.x = static_cast<int16_t>(ship.x + current_origin_x);
    ship.y = static_cast<int16_t>(ship.y + current_origin_y);
    if (file_seek(ship_file, ship_place(n), SeekFrom::start) == ship_place(n)) {
        file_write(ship_file, &ship, sizeof ship);
    }
    ship.x = static_cast<int16_t>(ship.x - current_origin_x);
    ship.y = static_cast<int16_t>(ship.y - current_origin_y);
    return lost ? 1 : 0;
}
