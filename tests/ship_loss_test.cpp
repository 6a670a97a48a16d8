/*
 * Checks what happens to a ship between its file record and memory: a fetch adds the efficiency
 * and mobility gained since its time stamp, and a loss brings a screen message, a bulletin to the
 * owner, a news item and lower ship counts. The tests write raw records with open_ships, call
 * fetch_ship or ship_loss, then compare file and memory byte by byte. The origin and current_stamp
 * must be set before a fetch, because its results depend on them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "messages_support.h"
#include <platform/seams.h>
#include <platform/clock.h>
#include <platform/files.h>
#include <kravon/record_access.h>
#include <kravon/records.h>
#include <kravon/ship_loss.h>
#include <kravon/wu.h>

namespace {

// The ships of these tests lie at absolute (60, 60); seen from the origin
// (10, 20) that is (-38, 40).  A record written back holds origin plus
// relative position as it stands, not reduced to the frame: (-28, 60), where
// -28 stands for column 60.
constexpr int16_t origin_x = 10, origin_y = 20;
constexpr int16_t ship_x = 60, ship_y = 60;
constexpr int16_t relative_x = -38, relative_y = 40;
constexpr int16_t written_x = -28, written_y = 60;
constexpr int ship_sector = ship_y * world_width + ship_x;
constexpr int16_t owner = 2;

// The date line for test_time, the same on every run because SetUp fixes the clock.
const std::string header = "\nBULLETIN:  Sat Dec  5, 2026 - 14:30\r\n";

// Builds a record as it first lies in the file, with the absolute position. The filler in
// reserved_20 is not zero, so a write that dropped it would show in the byte comparison.
ShipRecord make_ship(int8_t ship_owner, int8_t type, int8_t efficiency, int16_t mobility, uint16_t stamp) {
    ShipRecord ship{};
    ship.owner = ship_owner;
    ship.type = type;
    ship.efficiency = efficiency;
    ship.fleet = 'a';
    ship.x = ship_x;
    ship.y = ship_y;
    ship.guns = 7;
    ship.mobility = mobility;
    ship.time_stamp = stamp;
    ship.reserved_20 = 0xBEEF;
    return ship;
}

std::string bytes_of(const ShipRecord& ship) { return std::string(reinterpret_cast<const char*>(&ship), sizeof ship); }
std::string bytes_of(const NewsRecord& item) { return std::string(reinterpret_cast<const char*>(&item), sizeof item); }

// Starts each test with country 2 owning 3 ships, 4 ships in their sector, and empty telegram and
// news files. TearDown resets the shared globals, or one test's state would reach the next.
class ShipLoss : public testing::Test {
protected:
    GameDirectory game;

    void SetUp() override {
        clock_use_test_time(test_time);
        std::memset(nation_array, 0, sizeof nation_array);
        std::strcpy(nation_array[owner].name, "Freedonia");
        nation_array[owner].ships_owned = 3;
        nation_array[0].news_tag = 127;
        // Blocks start zeroed, which changed_sectors relies on, and belong to the fixture until
        // TearDown deletes them.
        for (SectorRecord*& block : sector_store) block = new SectorRecord{};
        sector_store[ship_sector]->ships_here = 4;
        current_origin_x = origin_x;
        current_origin_y = origin_y;
        bulletin_written = false;
        write_file(game.data("krvtel02"), "");
        write_file(game.data("krvnews"), "");
    }
    void TearDown() override {
        file_close(ship_file);
        ship_file = -1;
        for (SectorRecord*& block : sector_store) {
            delete block;
            block = nullptr;
        }
        current_origin_x = current_origin_y = 0;
        current_stamp = 0;
        std::memset(nation_array, 0, sizeof nation_array);
        clock_use_real_time();
    }

    // Writes the records back to back, so a ship's place in the list is its number. Some tests
    // call this once per case, so the handle of the case before is closed first.
    void open_ships(const std::vector<ShipRecord>& ships) {
        std::string bytes;
        for (const ShipRecord& ship : ships) bytes += bytes_of(ship);
        write_file(game.data("krvship"), bytes);
        file_close(ship_file);
        ship_file = file_open_read_write(game.data("krvship"));
        ASSERT_GE(ship_file, 0);
    }
    std::string ship_file_bytes() const { return read_file(game.data("krvship")); }
    // Counts sectors that are no longer blank. SetUp fills in one itself, so 1 means no other
    // sector was touched.
    int changed_sectors() const {
        int changed = 0;
        for (const SectorRecord* block : sector_store) {
            const SectorRecord blank{};
            if (std::memcmp(block, &blank, sizeof blank) != 0) ++changed;
        }
        return changed;
    }
};

}  // namespace

// Only the upper end is limited: 300 becomes 127, while -5 and the lowest 16-bit value pass
// unchanged.
TEST(Cap127, KeepsValuesUpTo127) {
    const struct {
        int16_t in, out;
    } cases[] = {{-5, -5}, {300, 127}, {127, 127}, {128, 127}, {0, 0}, {INT16_MIN, INT16_MIN}, {INT16_MAX, 127}};
    for (const auto& c : cases) EXPECT_EQ(cap_127(c.in), c.out) << c.in;
}

// Each unit of time since the stamp adds 1 to efficiency, up to 100, and 1 to mobility, up to 127.
// Two units add nothing and leave the stamp, so that time still counts later. A gap of 300 counts
// as 127: from -120 the ship reaches only 7 and sinks. The gains over 3 and 10 units stay in
// memory, and the file keeps its old record.
TEST_F(ShipLoss, FetchBringsTheShipUpToDate) {
    struct Case {
        const char* what;
        uint16_t stamp, now;
        int8_t efficiency;
        int16_t mobility;
        int8_t new_efficiency;
        int16_t new_mobility;
        uint16_t new_stamp;
        bool written;
        int8_t new_owner;
    } cases[] = {
        {"2 units gain nothing", 100, 102, 50, 60, 50, 60, 100, false, owner},
        {"3 units are enough", 100, 103, 20, 0, 23, 3, 103, false, owner},
        {"10 units, efficiency stops at 100", 100, 110, 95, 60, 100, 70, 110, false, owner},
        {"300 units count as 127 and are saved", 100, 400, 50, 60, 100, 127, 400, true, owner},
        {"127 units still leave a wreck at 7 percent", 100, 400, -120, 0, 7, 127, 400, true, -1},
        {"a stamp in the future is set back and saved", 500, 400, 50, 60, 50, 60, 400, true, owner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShipRecord stored = make_ship(owner, 2, c.efficiency, c.mobility, c.stamp);
        open_ships({stored});
        current_stamp = c.now;
        ShipRecord ship{};
        ASSERT_EQ(fetch_ship(0, ship), 0);

        ShipRecord expected = stored;
        expected.efficiency = c.new_efficiency;
        expected.mobility = c.new_mobility;
        expected.time_stamp = c.new_stamp;
        expected.owner = c.new_owner;
        expected.x = written_x;
        expected.y = written_y;
        // A saved record holds the written position; an unsaved one keeps its bytes, (60, 60)
        // included.
        EXPECT_EQ(hex_bytes(ship_file_bytes()), hex_bytes(bytes_of(c.written ? expected : stored)));
        expected.x = relative_x;
        expected.y = relative_y;
        EXPECT_EQ(hex_bytes(bytes_of(ship)), hex_bytes(bytes_of(expected)));
    }
}

// The stamp 500 lies after the current 400, so the fetch adds nothing, sets the stamp back to 400
// and finds the ship still at 10 percent, which sinks it. Ship 0 is there to show that only record
// 1 is rewritten.
TEST_F(ShipLoss, SunkShipIsReportedCountedAndMarked) {
    const ShipRecord first = make_ship(owner, 0, 90, 10, 400);
    const ShipRecord doomed = make_ship(owner, 2, 10, 30, 500);
    open_ships({first, doomed});
    current_stamp = 400;
    ShipRecord ship{};

    testing::internal::CaptureStdout();
    // The result is 0 although the ship sinks; the owner of -1 tells of the loss.
    ASSERT_EQ(fetch_ship(1, ship), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\033[24;1H\033[K\033[24;31HFreedonia Destroyer #1 sunk!");

    EXPECT_EQ(read_file(game.data("krvtel02")), header + "Destroyer #1 sunk!\n");
    EXPECT_STREQ(loss_message, "Destroyer #1 sunk!\n");
    EXPECT_FALSE(bulletin_written);
    EXPECT_EQ(hex_bytes(read_file(game.data("krvnews"))), hex_bytes(bytes_of(NewsRecord{owner, 37, 0, 127, test_time})));
    EXPECT_EQ(nation_array[owner].ships_owned, 2);
    EXPECT_EQ(nation_array[owner].telegram_count, 1);
    EXPECT_EQ(sector_store[ship_sector]->ships_here, 3);
    EXPECT_EQ(changed_sectors(), 1);

    ShipRecord lost = doomed;
    lost.owner = -1;
    lost.time_stamp = 400;
    lost.x = written_x;
    lost.y = written_y;
    EXPECT_EQ(hex_bytes(ship_file_bytes()), hex_bytes(bytes_of(first) + bytes_of(lost)));
    EXPECT_EQ(static_cast<uint8_t>(ship_file_bytes()[22]), 255);
    lost.x = relative_x;
    lost.y = relative_y;
    EXPECT_EQ(hex_bytes(bytes_of(ship)), hex_bytes(bytes_of(lost)));
    // The message stayed on screen for two seconds of the test clock.
    EXPECT_GT(clock_now(), test_time + 2);
}

// Efficiency 16 is the lowest that survives, as 15 is still lost. SetUp runs once for the whole
// loop, so the counts of 3 and 4 also show that no earlier case took a ship away.
TEST_F(ShipLoss, ShipsThatAreNotLost) {
    struct Case {
        const char* what;
        int8_t ship_owner;
        int8_t efficiency;
    } cases[] = {
        {"already lost", -1, 0},
        {"owner names no country", 9, 0},
        {"negative owner other than 255", -7, 0},
        {"efficiency above 15", owner, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShipRecord stored = make_ship(c.ship_owner, 3, c.efficiency, 5, 100);
        open_ships({stored});
        ShipRecord ship = stored;
        ship.x = relative_x;
        ship.y = relative_y;
        const ShipRecord before = ship;
        std::strcpy(loss_message, "stale");

        testing::internal::CaptureStdout();
        EXPECT_EQ(ship_loss(0, ship), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // An old message is cleared even when nothing is lost.
        EXPECT_STREQ(loss_message, "");
        EXPECT_EQ(hex_bytes(bytes_of(ship)), hex_bytes(bytes_of(before)));
        ShipRecord written = stored;
        // The record is written back even so, which turns its stored (60, 60) into (-28, 60).
        written.x = written_x;
        written.y = written_y;
        EXPECT_EQ(hex_bytes(ship_file_bytes()), hex_bytes(bytes_of(written)));
        EXPECT_EQ(read_file(game.data("krvtel02")), "");
        EXPECT_EQ(read_file(game.data("krvnews")), "");
        EXPECT_EQ(nation_array[owner].ships_owned, 3);
        EXPECT_EQ(changed_sectors(), 1);
        EXPECT_EQ(sector_store[ship_sector]->ships_here, 4);
    }
}

TEST_F(ShipLoss, EveryLossGetsItsOwnBulletin) {
    // A name that fills its field to the last byte, without a terminator,
    // is shown up to the field's end and no further.
    std::memcpy(nation_array[owner].name, "ABCDEFGHIJKLMNOPQRS", 19);
    // The representative follows the 19-byte name directly, so reading past the name would show
    // Rep in the message.
    std::strcpy(nation_array[owner].representative, "Rep");
    // A type number outside the table is shown as "?".
    open_ships({make_ship(owner, 12, 0, 0, 0), make_ship(owner, 7, 15, 0, 0)});
    // Stamps and current_stamp are both 0, so no time has passed and the fetches sink neither
    // ship, though 0 and 15 percent are low enough; the calls of ship_loss do.
    ShipRecord unknown{}, carrier{};
    ASSERT_EQ(fetch_ship(0, unknown), 0);
    ASSERT_EQ(fetch_ship(1, carrier), 0);

    testing::internal::CaptureStdout();
    EXPECT_EQ(ship_loss(0, unknown), 1);
    EXPECT_EQ(ship_loss(1, carrier), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\033[24;1H\033[K\033[24;31HABCDEFGHIJKLMNOPQRS ? #0 sunk!"
              "\033[24;1H\033[K\033[24;31HABCDEFGHIJKLMNOPQRS Carrier #1 sunk!");

    EXPECT_EQ(read_file(game.data("krvtel02")), header + "? #0 sunk!\n" + header + "Carrier #1 sunk!\n");
    EXPECT_EQ(read_file(game.data("krvnews")).size(), 2 * sizeof(NewsRecord));
    EXPECT_EQ(nation_array[owner].ships_owned, 1);
    EXPECT_EQ(nation_array[owner].telegram_count, 2);
    EXPECT_EQ(sector_store[ship_sector]->ships_here, 2);
}

TEST_F(ShipLoss, FetchStopsAtTheEndOfTheShipFile) {
    open_ships({});
    ShipRecord ship{};
    EXPECT_EQ(fetch_ship(0, ship), -1);

    // The file is replaced under the handle that open_ships left open, and the next fetch reads
    // the new contents.
    write_file(game.data("krvship"), bytes_of(make_ship(owner, 1, 50, 0, 0)) + std::string(8, '\0'));
    EXPECT_EQ(fetch_ship(0, ship), 0);
    EXPECT_EQ(fetch_ship(1, ship), -1);  // a partial record is not a ship
    EXPECT_EQ(fetch_ship(-1, ship), -1);
}
