// The reports' fast forms held against the direct forms they replace: the
// hand formatting against snprintf of the report formats, the deity's map
// taken without painting against the painted one, and the ship report read
// in blocks against the selector's record-by-record reading.  The worlds are
// damaged on purpose (any byte in any field), for the deity and a player.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <random>

#include <kravon/coordinates.h>
#include <platform/files.h>
#include <kravon/tables.h>

#include "census.h"
#include "country_map.h"
#include "printout_fixture.h"
#include <kit/output_buffer.h>
#include "ship_report.h"

namespace {

// What the report buffer holds after write(), flushed to a stream in memory.
template <typename Write>
std::string buffered_text(Write write) {
    CapturedStream out;
    // Output goes through one shared buffer, so it must be bound to the stream before write() and
    // flushed before the text is read back, or the tail would be missing.
    output_start(out.stream());
    write();
    output_flush();
    return out.text();
}

// The width is passed before the value, so the format must take it through "*", as in "%*" PRId64.
std::string printf_text(const char* format, int64_t value, int width) {
    char text[64];
    std::snprintf(text, sizeof text, format, width, value);
    return text;
}

// ----- the direct forms, as the report formats state them -----

const DesignationEntry& direct_designation(uint8_t d) {
    // Stands in for a designation byte at or past designation_count, so that a damaged sector
    // shows "?" and does not index beyond the table.
    static const DesignationEntry unknown = {'?', 0xFF, 0, 0, 0, 0, 0, nullptr};
    return d < designation_count ? designation_table[d] : unknown;
}

void direct_census_line(std::FILE* out, int16_t x, int16_t y, const SectorRecord& s) {
    const DesignationEntry& d = direct_designation(s.designation);
    std::fprintf(out, "%3d,%-3d", x, y);
    std::fprintf(out, "%c", s.star_flag != 0 ? '*' : ' ');
    for (int i = 0; i < stored_commodity_count; ++i) {
        const uint8_t b = s.deliveries[i];
        char c = '.';
        if ((b & 1) != 0) {
            // Bit 0 marks a delivery as set and bits 1 to 3 hold its digit; higher bits are
            // ignored. Code 15 gives 7, code 7 gives 3, and 23 also gives 3 because 23 & 15 is 7.
            c = "01234567"[(b & 15) >> 1];
        } else if (s.dollar_flag != 0 && i == d.product) {
            // Reached only when no delivery is set for this commodity, so a delivery digit takes
            // precedence over the "$" of a flagged sector's product.
            c = '$';
        }
        std::fprintf(out, "%c", c);
    }
    int stock[stored_commodity_count];
    for (int i = 0; i < stored_commodity_count; ++i) {
        // The stored byte counts units whose size depends on the designation's storage class: 3
        // shells at ten to the unit are shown as 30. The result is kept to 16 bits.
        stock[i] = static_cast<uint16_t>(s.commodities[i] * commodity_table[i].multiplier[d.storage_class]);
    }
    std::fprintf(out, "  %c", d.map_char);
    std::fprintf(out, "%4d%%%4d", s.efficiency, s.mineral);
    std::fprintf(out, "%5d%4d", s.gold, s.mobility);
    std::fprintf(out, "%5d%4d%5d%5d%4d%5d%4d", stock[0], stock[1], stock[2], stock[3], stock[4], stock[5], stock[6]);
    // Designations 8 and 9 show their production figure even when flagged. The "$" form is three
    // characters wide against four for the number, so a line mark after it starts one column
    // earlier.
    if (s.dollar_flag != 0 && s.designation != 8 && s.designation != 9) {
        std::fprintf(out, "  $");
    } else {
        std::fprintf(out, "%4d", s.production);
    }
    // Marks 1, 2 and 3 print alike; 0 and anything from 4 up print nothing.
    if (s.line_mark >= 1 && s.line_mark <= 3) std::fprintf(out, "-*-");
    std::fprintf(out, "\n");
}

void direct_census(std::FILE* out, int16_t p) {
    std::fprintf(out, "\nCensus Report: Country #%d.\n", p);
    std::fprintf(out, "  sect  cmsgpob des eff min gold mob  civ  mil  sh  gun  pl  ore bar prod \n");
    int listed = 0;
    // Rows are the outer loop, and both axes run over 88 coordinates relative to the country's
    // origin, which makes 7744 sectors for the deity.
    for (int16_t y = -43; y <= 44; ++y) {
        for (int16_t x = -43; x <= 44; ++x) {
            fetch_sector(x, y);
            // Country 0 skips nothing. A player loses sea (designation 0) even where the sector
            // names that player as owner.
            if (p != 0 && (sector_buffer.designation == 0 || sector_buffer.owner != p)) continue;
            direct_census_line(out, x, y, sector_buffer);
            ++listed;
        }
    }
    // Zero and one both end in a blank, not an "s", so the line keeps its length: "  0 sector ".
    std::fprintf(out, "  %d sector%c\n", listed, listed > 1 ? 's' : ' ');
}

// The map buffer painted by the rule itself, as the printout's map was first
// written: every centre, relative to the origin, paints the first m pairs of
// the reach table and their quarter turns, each cell fetched through the
// sector store.
void paint_cell_by_rule(int16_t x, int16_t y, int16_t p) {
    // A centre near the edge reaches past -43 or 44, so the coordinates are wrapped before they
    // serve for the fetch and for the buffer index.
    const int16_t cell_x = wrap_x(x);
    const int16_t cell_y = wrap_y(y);
    fetch_sector(cell_x, cell_y);
    // Shifts -43..44 to rows 0..87: with a height of 88, -43 gives 44 - 43 - 1 = 0 and 44 gives
    // 87. Columns work the same way.
    const int row = (world_height / 2 + cell_y - 1) % world_height;
    const int column = (world_width / 2 + cell_x - 1) % world_width;
    map_buffer[row * world_width + column] = seen_character(sector_buffer, p);
}

void paint_map_buffer_by_rule(int16_t p) {
    // Cells that no centre reaches keep this blank, which also clears whatever an earlier map left
    // in the shared buffer.
    std::memset(map_buffer, ' ', sector_count);
    for (int16_t y = 1 - world_height / 2; y <= world_height / 2; ++y) {
        for (int16_t x = 1 - world_width / 2; x <= world_width / 2; ++x) {
            fetch_sector(x, y);
            // A player sees only from sectors of their own; for the deity every sector is a
            // centre.
            if (p != 0 && sector_buffer.owner != p) continue;
            // Painting fetches other sectors into the buffer: keep the centre.
            const SectorRecord centre = sector_buffer;
            const int pairs = reach_pair_count(centre.designation, centre.efficiency);
            for (int i = 0; i < pairs; ++i) {
                const int16_t dx = reach_table[i].dx;
                const int16_t dy = reach_table[i].dy;
                // The four calls turn the offset about the centre: (2,1) becomes (-1,2), then
                // (-2,-1), then (1,-2). Cells painted more than once get the same character, since
                // it depends on the cell and the viewer, not on the centre.
                paint_cell_by_rule(static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy), p);
                paint_cell_by_rule(static_cast<int16_t>(x - dy), static_cast<int16_t>(y + dx), p);
                paint_cell_by_rule(static_cast<int16_t>(x - dx), static_cast<int16_t>(y - dy), p);
                paint_cell_by_rule(static_cast<int16_t>(x + dy), static_cast<int16_t>(y - dx), p);
            }
        }
    }
}

void direct_map(std::FILE* out, int16_t p) {
    paint_map_buffer_by_rule(p);
    std::fprintf(out, "    ");
    for (int16_t x = -43; x <= 44; ++x) {
        // The tens line carries the minus sign for the one-digit negatives, so -9 reads as "-"
        // above "9". Columns from -43 to -10 need the place for their tens digit and show no sign.
        if (x >= -9 && x <= -1) {
            std::fprintf(out, "-");
        } else {
            std::fprintf(out, "%d", std::abs(wrap_x(x)) / 10);
        }
    }
    std::fprintf(out, "\n    ");
    for (int16_t x = -43; x <= 44; ++x) std::fprintf(out, "%d", std::abs(wrap_x(x)) % 10);
    std::fprintf(out, "\n");
    for (int16_t y = -43; y <= 44; ++y) {
        std::fprintf(out, "%3d ", wrap_y(y));
        // y + 43 is the same row that painting computed: -43 is row 0 and 44 is row 87.
        for (int s = 0; s < world_width; ++s) std::fprintf(out, "%c", map_buffer[(y + 43) * world_width + s]);
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "\f\n");
}

void direct_ship_report(std::FILE* out, int16_t p) {
    const NationRecord& nation = nation_array[p];
    std::fprintf(out, "\n\nShip Report: Country #%d.\n", p);
    // Decided by the count stored in the nation record, not by the ship file, so a player with a
    // zero count gets no list even if ships there name them as owner. The deity goes on
    // regardless.
    if (p >= 1 && nation.ships_owned == 0) {
        std::fprintf(out, "You have no ships.\n");
        return;
    }
    std::fprintf(out, " No. type          loc   fleet effic c/m shells guns planes ore gold mobil rnge\n");
    int64_t listed = 0;
    // n is the record's place in the file and is printed as the ship's number, so skipped ships
    // leave gaps in the numbering. Only the selector's end result stops the loop.
    for (int64_t n = 0;; ++n) {
        const int selected = ship_selector(any_ship_number, any_place, any_place, any_fleet, any_owner, n);
        if (selected == ship_file_ended) break;
        if (selected == ship_filtered_out) continue;
        const ShipRecord& ship = current_ship;
        // The owner field is signed: a stored byte of 200 reads as -56 and must be taken as
        // unsigned before it is compared with a country number.
        if (p != 0 && static_cast<uint8_t>(ship.owner) != p) continue;
        // The type is signed too, so a damaged byte can be negative as well as too large; both
        // ends are checked before the table is indexed.
        const char* name = ship.type >= 0 && ship.type < ship_type_count ? ship_type_table[ship.type].name : "?";
        char range[32];
        // The range base comes from the country the report is for, not from the ship's owner, so
        // the deity's list uses country 0's base for every ship.
        format_range(ship_range(ship, nation.range_base), range);
        // The precision cuts a long name to 11 characters and the width pads a short one, which
        // keeps the columns after it in place.
        std::fprintf(out, "%3" PRId64 "  %-11.11s ", n, name);
        std::fprintf(out, "%3d,%-3d   ", ship.x, ship.y);
        std::fprintf(out, "%1c %c ", ship.fleet, ship.dollar_flag != 0 ? '$' : ' ');
        std::fprintf(out, "%4d%%", ship.efficiency);
        std::fprintf(out, "%4d  %4d ", ship.cm, ship.shells);
        std::fprintf(out, "%4d   %4d ", ship.guns, ship.planes);
        std::fprintf(out, "%4d %4d %4d  ", ship.ore, ship.gold, ship.mobility);
        std::fprintf(out, "%s\n", range);
        ++listed;
    }
    std::fprintf(out, "%" PRId64 " ship(s)\n\n", listed);
}

// ----- damaged worlds -----

// Every byte of every sector drawn at random, with the edge values of each
// field mixed in, and country 3's land scattered through it.
FixtureWorld damaged_world(unsigned seed) {
    // The generator's sequence is fixed by the standard for a given seed, so a failing seed gives
    // the same world again.
    std::mt19937 draw(seed);
    FixtureWorld world;
    for (SectorRecord& sector : world.sectors) {
        auto* raw = reinterpret_cast<uint8_t*>(&sector);
        for (std::size_t i = 0; i < sizeof sector; ++i) raw[i] = static_cast<uint8_t>(draw());
        // Shapes 0 to 2 give country 3 land with one field set to a chosen value, 3 and 4
        // overwrite the whole record with 0xFF or zero, and 5 to 7 leave the random bytes alone.
        const uint32_t shape = draw() % 8;
        if (shape < 3) sector.owner = 3;
        if (shape == 0) sector.designation = static_cast<uint8_t>(draw() % designation_count);
        if (shape == 1) sector.efficiency = draw() % 2 == 0 ? 0 : 100;
        if (shape == 2) sector.designation = designation_radar_station;
        if (shape == 3) std::memset(raw, 0xFF, sizeof sector);
        if (shape == 4) std::memset(raw, 0, sizeof sector);
    }
    // Origins at the ends of the 16-bit range, and country 3's at the last column, make relative
    // coordinates wrap.
    world.nations[0] = make_nation("Highland", "Warden", "tide5", 7, -32768, 32767);
    world.nations[3] = make_nation("Three", "Rep3", "", 2, 87, 5);
    // With a count of zero the ship report for country 3 would stop before reading any record.
    world.nations[3].ships_owned = 1;
    return world;
}

std::vector<ShipRecord> damaged_ships(unsigned seed, std::size_t count) {
    std::mt19937 draw(seed);
    std::vector<ShipRecord> ships(count);
    // Includes both ends of the relative range (-43, 44) and the value past it, the last absolute
    // coordinate and its successor, the 16-bit limits, and 9999 and -9999, which fill and overflow
    // a four-character field.
    const int16_t edges[] = {0, -1, 44, -43, 45, 87, 88, 32767, -32768, 9999, -9999};
    for (ShipRecord& ship : ships) {
        auto* raw = reinterpret_cast<uint8_t*>(&ship);
        for (std::size_t i = 0; i < sizeof ship; ++i) raw[i] = static_cast<uint8_t>(draw());
        if (draw() % 2 == 0) ship.type = static_cast<int8_t>(draw() % ship_type_count);
        if (draw() % 3 == 0) ship.owner = 3;
        if (draw() % 4 == 0) ship.efficiency = draw() % 2 == 0 ? 0 : 100;
        if (draw() % 4 == 0) ship.x = edges[draw() % std::size(edges)];
        if (draw() % 4 == 0) ship.mobility = edges[draw() % std::size(edges)];
    }
    return ships;
}

}  // namespace

TEST(FastForms, DecimalsMatchPrintf) {
    // Values on both sides of each change in digit count, and INT64_MIN, whose negation does not
    // fit in 64 bits.
    const int64_t values[] = {0,    1,     9,      10,     99,    100,    999,     1000,   9999,    10000,
                              65535, 99999, 100000, 32767, -32768, -1,    -9,      -10,    -43,     -99,
                              -100, -999,  -1000,  INT32_MAX, INT32_MIN, INT64_MAX, INT64_MIN + 1, INT64_MIN};
    // Widths smaller than the number matter as well: printf widens the field and cuts nothing, so
    // 1000 in width 2 stays "1000".
    for (const int width : {0, 1, 2, 3, 4, 5, 11}) {
        for (const int64_t value : values) {
            EXPECT_EQ(buffered_text([&] { put_decimal(value, width); }), printf_text("%*" PRId64, value, width))
                << value << " in " << width;
            const auto put_decimal_left = [&] {
                // The room asked for must cover a number wider than its field: INT64_MIN takes 20
                // characters, within the 24 added to the width.
                output_advance(decimal_left_at(output_cursor(static_cast<std::size_t>(width) + 24), value, width));
            };
            EXPECT_EQ(buffered_text(put_decimal_left), printf_text("%-*" PRId64, value, width))
                << value << " in " << width;
        }
    }
    // Fields keep their order and place when the buffer fills up between them.
    const std::string many = buffered_text([] {
        // At least five characters for each of 400000 numbers, so two million bytes or more pass
        // through the buffer; -200000 also overflows its field.
        for (int i = -200000; i < 200000; ++i) put_decimal(i, 5);
    });
    std::string expected;
    for (int i = -200000; i < 200000; ++i) expected += printf_text("%*" PRId64, i, 5);
    EXPECT_EQ(many, expected);
}

TEST(FastForms, ReportsMatchTheDirectFormsOnDamagedWorlds) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        const FixtureWorld world = damaged_world(seed);
        for (const int16_t p : {int16_t{0}, int16_t{3}}) {
            use_world(world, p);
            EXPECT_EQ(report_text(print_census, p), report_text(direct_census, p)) << seed << " for " << p;
            EXPECT_EQ(report_text(print_country_map, p), report_text(direct_map, p)) << seed << " for " << p;
        }
    }
}

TEST(FastForms, DeityMapWithoutPaintingIsThePaintedMap) {
    // The edge cases of the rule: unknown designations, efficiency 0 and 255,
    // and every owner, on a whole world of them.
    for (const unsigned seed : {4u, 5u}) {
        const FixtureWorld world = damaged_world(seed);
        use_world(world, 0);
        fill_map_buffer(0);
        // Copied out because the painting below overwrites the same buffer. The length is given
        // explicitly, as the map is taken as sector_count characters and not as a terminated
        // string.
        const std::string fast(map_buffer, sector_count);
        paint_map_buffer_by_rule(0);
        EXPECT_EQ(fast, std::string(map_buffer, sector_count)) << seed;
        EXPECT_EQ(fast.find(' '), std::string::npos) << "the deity sees every cell";
    }
}

TEST(FastForms, StreamedShipReportMatchesTheSelectorsReading) {
    // More records than a 16-bit counter and than one block of the reader,
    // and a record cut off at the end.
    const std::vector<ShipRecord> ships = damaged_ships(6, 40000);
    TempDir dir;
    // The seven extra bytes are too few for a record, so both readings must end before them.
    write_file(dir / "krvship", record_bytes(ships.data(), ships.size()) + "cut-off");
    // Both reports read through this global descriptor, so it stays open across all the cases
    // below.
    ship_file = file_open_read(dir / "krvship");
    FixtureWorld world = damaged_world(7);
    for (const float range_base : {0.0f, 10000.0f, -10.0f, 1234.5f}) {
        // Set before use_world, which copies the nations into the array that the reports read.
        world.nations[0].range_base = range_base;
        world.nations[3].range_base = range_base;
        for (const int16_t p : {int16_t{0}, int16_t{3}}) {
            use_world(world, p);
            const std::string fast = report_text(print_ship_report, p);
            EXPECT_EQ(fast, report_text(direct_ship_report, p)) << range_base << " for " << p;
            if (p == 0) {
                // Guards against both forms stopping early in the same way: the deity must be
                // shown all 40000 whole records, and the cut-off one must not count.
                EXPECT_NE(fast.find("\n40000 ship(s)\n"), std::string::npos);
            }
        }
    }
    file_close(ship_file);
    // The descriptor is global, so the closed number must not stay behind for a later test in the
    // same program.
    ship_file = -1;
}
