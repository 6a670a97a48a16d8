/*
 * Checks gun range calculation, ship filtering and the printed ship report against exact expected
 * text. The calculation tests work on single values, while the selector and report tests write
 * ship records to a temporary file and read them back through the global ship_file. The report
 * tests also install a world with use_world before they capture the output of print_ship_report.
 * Ship file, world and origin are shared by the whole process, so each test sets up the ones it
 * depends on.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include <platform/files.h>
#include "printout_fixture.h"
#include "ship_report.h"

namespace {

// Printed even when no ship follows, but left out when the report ends with the notice about
// having no ships.
const char report_heading[] = " No. type          loc   fleet effic c/m shells guns planes ore gold mobil rnge\n";

// The world's ships as the open ship file, for as long as the object lives.
struct OpenShipFile {
    // Destroyed after the destructor body has run, so the file inside is closed before its
    // directory object goes.
    TempDir dir;
    // Takes raw bytes so that a test can end the file in the middle of a record. Two of these
    // objects must not overlap, because both would use the one global ship_file.
    explicit OpenShipFile(const std::string& bytes) {
        write_file(dir / "krvship", bytes);
        ship_file = file_open_read(dir / "krvship");
    }
    explicit OpenShipFile(const std::vector<ShipRecord>& ships) : OpenShipFile(record_bytes(ships.data(), ships.size())) {}
    ~OpenShipFile() {
        file_close(ship_file);
        // The closed descriptor must not stay behind for a later test; -1 stands for no ship file.
        ship_file = -1;
    }
};

// Compares ranges as the report prints them, to two decimals, so no test depends on exact
// floating-point equality.
std::string range_text(const ShipRecord& ship, float range_base) {
    char text[32];
    format_range(ship_range(ship, range_base), text);
    return text;
}

}  // namespace

TEST(ShipReport, RangeOfTheGuns) {
    struct RangeCase {
        int8_t type, efficiency;
        float range_base;
        const char* range;
    };
    // The factor is ln(range_base + 10) / 9.2, held at 1. Base 0 gives 2.3026 / 9.2 = 0.2503, and
    // 6 * 0.2503 prints as 1.50, or 0.75 at 50% efficiency. Base 10000 gives 9.211 / 9.2, just
    // over 1, hence the full 6.00. Base -9.5 gives ln 0.5, a negative factor, which must still
    // print as 0.00.
    const RangeCase cases[] = {
        {6, 100, 0.0f, "1.50"},       // ln 10 / 9.2 of 0.75 * 8
        {6, 100, 10000.0f, "6.00"},   // the factor reaches 1
        {6, 100, FLT_MAX, "6.00"},
        {6, 50, 0.0f, "0.75"},
        {2, 100, 0.0f, "0.56"},       // Destroyer: 0.2503 * 2.25
        {4, 100, 10000.0f, "0.00"},   // a Freighter has no guns
        // Damaged: unknown types, negative efficiency, unusable range_base.
        {8, 100, 0.0f, "0.00"},
        {-1, 100, 0.0f, "0.00"},
        {-128, 100, 0.0f, "0.00"},
        {6, -5, 0.0f, "0.00"},
        {6, 100, -10.0f, "0.00"},     // ln 0
        {6, 100, -20.0f, "0.00"},     // ln of a negative number
        {6, 100, INFINITY, "0.00"},
        {6, 100, NAN, "0.00"},
        // A factor below zero times nothing, or times a little, is no range.
        {6, 0, -9.5f, "0.00"},
        {0, 1, -9.5f, "0.00"},
    };
    for (const RangeCase& c : cases) {
        // The int8_t values are widened for the failure message, since a stream would show them as
        // characters.
        EXPECT_EQ(range_text(make_ship(0, c.type, c.efficiency, 0, 0), c.range_base), c.range)
            << int{c.type} << " at " << int{c.efficiency} << " with " << c.range_base;
    }
}

TEST(ShipReport, RangeNeverPrintsANegativeZero) {
    struct FormatCase {
        double range;
        const char* text;
    };
    // The sign goes only when the rounded text would be zero: -0.004 becomes 0.00, but -0.006
    // rounds to -0.01 and keeps it.
    const FormatCase cases[] = {{-0.0, "0.00"}, {-0.004, "0.00"}, {-0.006, "-0.01"}, {0.0, "0.00"}, {1.5017, "1.50"}};
    for (const FormatCase& c : cases) {
        char text[32];
        format_range(c.range, text);
        EXPECT_STREQ(text, c.text) << c.range;
    }
}

TEST(ShipReport, SelectorFiltersInOrderAndFindsTheEnd) {
    ShipRecord ship = make_ship(3, 2, 90, 10, 20);
    ship.fleet = 'b';
    // One whole record, then part of a second.
    OpenShipFile file(record_bytes(&ship, 1) + std::string(10, '\x01'));
    // With the origin at zero, the filter positions below equal the stored ones, 10,20.
    current_origin_x = current_origin_y = 0;
    struct SelectorCase {
        int32_t s;
        int16_t fx, fy;
        char f;
        int16_t o;
        int32_t n;
        int result;
    };
    // In these rows -1 for s or o, -99 for the position and '0' for the fleet leave a filter off.
    // An fx of -100 also does so for the whole position: fy 21 differs from the ship's 20, yet the
    // ship is selected.
    const SelectorCase cases[] = {
        {-1, -99, -99, '0', -1, 0, ship_selected},
        {-1, -99, -99, '0', 3, 0, ship_selected},
        {-1, -99, -99, '0', 4, 0, ship_filtered_out},
        {-1, -99, -99, '0', 0, 0, ship_selected},  // owner 0 switches the filter off
        {-1, -99, -99, 'b', -1, 0, ship_selected},
        {-1, -99, -99, 'c', -1, 0, ship_filtered_out},
        {-1, 10, 20, '0', -1, 0, ship_selected},
        {-1, 10, 21, '0', -1, 0, ship_filtered_out},
        {-1, -100, 21, '0', -1, 0, ship_selected},
        {0, -99, -99, '0', -1, 0, ship_selected},
        {1, -99, -99, '0', -1, 0, ship_filtered_out},
        {-1, -99, -99, '0', -1, 1, ship_file_ended},  // the partial record
        {-1, -99, -99, '0', -1, 2, ship_file_ended},
    };
    for (const SelectorCase& c : cases) {
        EXPECT_EQ(ship_selector(c.s, c.fx, c.fy, c.f, c.o, c.n), c.result)
            << c.s << " " << c.fx << "," << c.fy << " " << c.f << " " << c.o << " " << c.n;
    }
}

TEST(ShipReport, ShipLinesWithPositionsFromTheOrigin) {
    FixtureWorld world;
    world.nations[2] = make_nation("Two", "Rep", "", 2);
    // The count only has to be above zero for the list to appear; the total printed below is 3,
    // the number of lines listed.
    world.nations[2].ships_owned = 4;
    ShipRecord sweeper = make_ship(2, 1, 100, 87, 44);
    sweeper.dollar_flag = 1;
    sweeper.cm = 1;
    sweeper.shells = 2;
    sweeper.guns = 3;
    sweeper.planes = 4;
    sweeper.ore = 5;
    sweeper.gold = 6;
    sweeper.mobility = 127;
    // Positions fold into -43 to 44 on a world 88 wide: 87 becomes 87 - 88 = -1, 45 becomes -43,
    // and 44 stays.
    const std::vector<ShipRecord> ships = {
        sweeper,
        make_ship(2, 0, 50, 45, -1),
        make_ship(5, 6, 100, 0, 0),    // another country's
        make_ship(2, 9, -20, 1, 2),    // damaged type and efficiency
    };
    OpenShipFile file(ships);
    use_world(world, 2);
    // The number in front is the record's place in the file, so skipping the other country's
    // record 2 leaves 0, 1 and 3.
    EXPECT_EQ(report_text(print_ship_report, 2),
              std::string("\n\nShip Report: Country #2.\n") + report_heading +
                  "  0  Minesweeper  -1,44    a $  100%   1     2    3      4    5    6  127  0.19\n"
                  "  1  Pt boat     -43,-1    a     50%   0     0    0      0    0    0    0  0.09\n"
                  "  3  ?             1,2     a    -20%   0     0    0      0    0    0    0  0.00\n"
                  "3 ship(s)\n\n");

    // From an origin at (10, 20) the same ship at absolute (87, 44) is at (77, 24), folded (-11, 24).
    world.nations[2].origin_x = 10;
    world.nations[2].origin_y = 20;
    use_world(world, 2);
    EXPECT_NE(report_text(print_ship_report, 2).find("  0  Minesweeper -11,24 "), std::string::npos);
}

TEST(ShipReport, WhoseShipsAreListed) {
    FixtureWorld world;
    // Large enough to bring the factor to 1, so a Battleship shows 6.00; the default base would
    // not tell whose value was used.
    world.nations[0].range_base = 10000.0f;
    world.nations[2] = make_nation("Two", "Rep", "", 2);
    world.nations[3] = make_nation("Three", "Rep", "", 2);
    world.nations[3].ships_owned = 1;
    const std::vector<ShipRecord> ships = {make_ship(2, 6, 100, 0, 0), make_ship(-1, 6, 100, 0, 0)};
    OpenShipFile file(ships);
    use_world(world, 0);

    // The deity lists every record, the lost ship included, with its own range_base.
    const std::string deity = report_text(print_ship_report, 0);
    EXPECT_NE(deity.find("  0  Battleship    0,0     a    100%   0     0    0      0    0    0    0  6.00\n"),
              std::string::npos);
    EXPECT_NE(deity.find("  1  Battleship"), std::string::npos);
    EXPECT_NE(deity.find("\n2 ship(s)\n\n"), std::string::npos);

    // Country 2 owns a ship but its count says none: only the notice.
    EXPECT_EQ(report_text(print_ship_report, 2), "\n\nShip Report: Country #2.\nYou have no ships.\n");
    // Country 3's count says one, but no record is its own.
    EXPECT_EQ(report_text(print_ship_report, 3),
              std::string("\n\nShip Report: Country #3.\n") + report_heading + "0 ship(s)\n\n");
}

TEST(ShipReport, MissingFileAndWideShipNumbers) {
    FixtureWorld world;
    use_world(world, 0);
    ship_file = -1;
    EXPECT_EQ(report_text(print_ship_report, 0),
              std::string("\n\nShip Report: Country #0.\n") + report_heading + "0 ship(s)\n\n");

    OpenShipFile file(std::vector<ShipRecord>(1001, make_ship(0, 7, 10, 0, 0)));
    const std::vector<std::string> lines = split_lines(report_text(print_ship_report, 0));
    // Four lines come before the ships (two blank, the title and the heading), and two after them:
    // the total and a blank one.
    ASSERT_EQ(lines.size(), 4u + 1001 + 2);
    EXPECT_EQ(lines[4 + 999].substr(0, 17), "999  Carrier     ");
    // The number column is three wide and grows rather than cutting digits, so from ship 1000 on
    // the rest of the line moves right by one.
    EXPECT_EQ(lines[4 + 1000].substr(0, 18), "1000  Carrier     ");
    EXPECT_EQ(lines[lines.size() - 2], "1001 ship(s)");
}
