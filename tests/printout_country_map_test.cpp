/*
 * Checks the printed country map as text: its headings, which cells are filled and which character
 * each cell shows. The tests fill a world with a few sectors, hand it over with use_world, then
 * print the map and pick its lines apart by relative coordinates from -43 to 44. Cells out of
 * sight stay blank, so the set of painted cells is the area a country sees. One test asks
 * reach_pair_count directly for the number of pairs behind such an area.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "country_map.h"
#include "printout_fixture.h"

namespace {

using Cell = std::pair<int, int>;

// Takes no world, only the country: use_world must have been called before it.
std::vector<std::string> map_of(int16_t p) { return split_lines(report_text(print_country_map, p)); }

// The character shown at relative (x, y) of a printed map.
char cell(const std::vector<std::string>& map, int x, int y) { return map[2 + y + 43][4 + x + 43]; }

// Every cell of the printed map that is not blank.
std::set<Cell> painted(const std::vector<std::string>& map) {
    std::set<Cell> cells;
    // The cells are read by unchecked index, so the map needs all 88 rows at full width, trailing
    // blanks included.
    for (int y = -43; y <= 44; ++y) {
        for (int x = -43; x <= 44; ++x) {
            // Sea in sight prints "." and so counts as painted, which lets a nearly empty world
            // measure reach.
            if (cell(map, x, y) != ' ') cells.insert({x, y});
        }
    }
    return cells;
}

// Sector at relative (x, y) for a country whose origin is (0, 0).
SectorRecord& relative(FixtureWorld& world, int x, int y) {
    // The remainder of a negative number is negative in C++, so the size is added first: with 88
    // columns, x = -1 gives 87.
    return sector_at(world, (x + world_width) % world_width, (y + world_height) % world_height);
}

}  // namespace

TEST(CountryMap, ReachGrowsWithEfficiencyAndRadar) {
    struct ReachCase {
        uint8_t designation, efficiency;
        int pairs;
    };
    // The cases sit on both sides of a step, such as 8 and 9 or 93 and 94. Efficiencies above 100
    // still lengthen an ordinary sector's reach, while a radar station stays at 31 pairs.
    const ReachCase cases[] = {
        {3, 0, 2},   {3, 8, 2},    {3, 9, 3},    {3, 93, 7},   {3, 94, 8},    {3, 100, 8},   {3, 255, 17},
        {18, 0, 2},  {18, 1, 2},   {18, 2, 3},   {18, 98, 30}, {18, 100, 31}, {18, 255, 31},
    };
    for (const ReachCase& c : cases) {
        // A uint8_t would be streamed as a character, hence int in the message.
        EXPECT_EQ(reach_pair_count(c.designation, c.efficiency), c.pairs)
            << int{c.designation} << " at " << int{c.efficiency};
    }
}

TEST(CountryMap, HeadingRowsAndFormFeedOfACountryWithoutLand) {
    FixtureWorld world;
    use_world(world, 3);
    const std::vector<std::string> map = map_of(3);
    ASSERT_EQ(map.size(), 2u + 88 + 1);
    // Column numbers read downwards, tens above units. Two-digit negatives carry no sign, so -43
    // is "4" over "3", but -9 is "-" over "9".
    EXPECT_EQ(map[0], "    4444333333333322222222221111111111---------000000000011111111112222222222333333333344444");
    EXPECT_EQ(map[1], "    3210987654321098765432109876543210987654321012345678901234567890123456789012345678901234");
    EXPECT_EQ(map[2], "-43 " + std::string(88, ' '));
    EXPECT_EQ(map[2 + 43], "  0 " + std::string(88, ' '));
    EXPECT_EQ(map[2 + 87], " 44 " + std::string(88, ' '));
    EXPECT_EQ(map[90], "\f");
}

TEST(CountryMap, LoneSectorOfEfficiencyZeroSeesItsFourNeighbours) {
    FixtureWorld world;
    relative(world, 0, 0) = make_sector(2, 4);       // capital of country 2, efficiency 0
    relative(world, 0, -1) = make_sector(5, 4);      // a neighbour's capital, the first developed land: "?"
    relative(world, 0, 1) = make_sector(5, 1);       // a neighbour's mountain: its letter
    relative(world, -1, 0) = make_sector(5, 0);      // sea
    relative(world, 1, 0) = make_sector(5, 3);       // wilderness: its letter
    relative(world, 1, -1) = make_sector(5, 3);      // diagonal: out of reach
    use_world(world, 2);
    const std::vector<std::string> map = map_of(2);
    // Two pairs are in reach: the sector itself, and one whose quarter turns give the four
    // neighbours.
    EXPECT_EQ(painted(map), (std::set<Cell>{{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}}));
    EXPECT_EQ(cell(map, 0, 0), 'c');
    EXPECT_EQ(cell(map, 0, -1), '?');
    EXPECT_EQ(cell(map, 0, 1), '^');
    EXPECT_EQ(cell(map, -1, 0), '.');
    EXPECT_EQ(cell(map, 1, 0), '-');
}

TEST(CountryMap, FullEfficiencyReachesEightPairsWithTheirQuarterTurns) {
    FixtureWorld world;
    relative(world, 0, 0) = make_sector(2, 3, 100);
    use_world(world, 2);
    const std::set<Cell> cells = painted(map_of(2));
    // One of the eight pairs is the sector itself, which has no turns; the other seven give four
    // cells each, 29 in all.
    EXPECT_EQ(cells.size(), 1u + 7 * 4);
    for (Cell c : {Cell{0, -3}, Cell{3, 0}, Cell{0, 3}, Cell{-3, 0}, Cell{2, -2}, Cell{2, 2}, Cell{-2, 2},
                   Cell{-2, -2}}) {
        EXPECT_TRUE(cells.count(c)) << c.first << "," << c.second;
    }
    // A quarter turn takes (x, y) to (-y, x), so these four are one pair and must be missing
    // together.
    for (Cell c : {Cell{1, -3}, Cell{3, 1}, Cell{-1, 3}, Cell{-3, -1}}) {
        EXPECT_FALSE(cells.count(c)) << c.first << "," << c.second;
    }
}

TEST(CountryMap, RadarStationSeesThirtyOrAllThirtyOnePairs) {
    for (const auto& [efficiency, pairs] : {std::pair{98, 30}, std::pair{100, 31}}) {
        FixtureWorld world;
        relative(world, 0, 0) = make_sector(2, 18, static_cast<uint8_t>(efficiency));
        use_world(world, 2);
        const std::set<Cell> cells = painted(map_of(2));
        // 30 pairs paint 1 + 29 * 4 = 117 cells, and 31 pairs paint 121.
        EXPECT_EQ(cells.size(), 1u + (pairs - 1) * 4) << efficiency;
        // (1, -6) is the last pair of the table.
        EXPECT_EQ(cells.count({1, -6}), efficiency == 100 ? 1u : 0u);
    }
}

TEST(CountryMap, ReachWrapsAcrossTheFrameEdges) {
    FixtureWorld world;
    relative(world, 44, 44) = make_sector(2, 4);
    use_world(world, 2);
    const std::vector<std::string> map = map_of(2);
    // One step beyond 44 comes back at -43, on either axis.
    EXPECT_EQ(painted(map), (std::set<Cell>{{44, 44}, {44, 43}, {43, 44}, {-43, 44}, {44, -43}}));
    EXPECT_EQ(cell(map, 44, 44), 'c');
}

TEST(CountryMap, SeenFromTheCountrysOwnOrigin) {
    FixtureWorld world;
    world.nations[2] = make_nation("Two", "Rep", "", 2, 10, 20);
    sector_at(world, 10, 20) = make_sector(2, 4);
    use_world(world, 2);
    // The sector at the country's origin, (10, 20) in the world, appears at (0, 0).
    EXPECT_EQ(painted(map_of(2)), (std::set<Cell>{{0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}}));
}

TEST(CountryMap, DeitySeesEverySectorButOthersDevelopedLand) {
    FixtureWorld world;
    relative(world, 5, 5) = make_sector(3, 10);    // another country's harbour
    relative(world, 6, 5) = make_sector(3, 3);     // another country's wilderness
    relative(world, 7, 5) = make_sector(0, 22);    // the deity's own bank
    relative(world, 8, 5) = make_sector(0, 200);   // a designation outside the table
    use_world(world, 0);
    const std::vector<std::string> map = map_of(0);
    // Every cell is filled although no sector here has any efficiency, so the deity's view does
    // not depend on reach.
    EXPECT_EQ(painted(map).size(), std::size_t{sector_count});
    EXPECT_EQ(cell(map, 0, 0), '.');
    EXPECT_EQ(cell(map, 5, 5), '?');
    EXPECT_EQ(cell(map, 6, 5), '-');
    EXPECT_EQ(cell(map, 7, 5), 'b');
    // Here "?" stands for the unknown designation, not for foreign land: the sector is the deity's
    // own.
    EXPECT_EQ(cell(map, 8, 5), '?');
}
