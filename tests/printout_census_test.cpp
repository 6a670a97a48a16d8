#include <gtest/gtest.h>

#include "census.h"
#include <kravon/country_choice.h>
#include "printout_fixture.h"

namespace {

const char census_heading[] =
    "\nCensus Report: Country #2.\n"
    "  sect  cmsgpob des eff min gold mob  civ  mil  sh  gun  pl  ore bar prod \n";

std::string census_of(int16_t p) { return report_text(print_census, p); }

}  // namespace

TEST(PlayerList, ListsCountriesInPlayWithTextsCutToTheirFields) {
    FixtureWorld world;
    world.nations[0] = make_nation("Highland", "Warden", "tide5", 7);
    world.nations[1] = make_nation("Lowland", "Nobody", "", 1);
    world.nations[2] = make_nation("Two", "Rep", "", 2);
    world.nations[2].flags = 1;
    world.nations[3] = make_nation("Eight", "Nobody", "", 8);
    // Name and representative fill their fields without a terminator.
    world.nations[4] = make_nation("NNNNNNNNNNNNNNNNNNN", "RRRRRRRRRRRRRRRRR", "", 5);
    world.nations[4].flags = 0xFE;  // only bit 0 means active
    use_world(world);
    EXPECT_EQ(report_text([](std::FILE* out, int16_t) { print_player_list(out); }, 0),
              "\nList of current players\n"
              "\t0 - Warden of Highland, currently not active.\n"
              "\t2 - Rep of Two, currently active.\n"
              "\t4 - RRRRRRRRRRRRRRRRR of NNNNNNNNNNNNNNNNNNN, currently not active.\n");
}

TEST(Census, ColumnsMultipliersDeliveriesAndMarks) {
    FixtureWorld world;
    world.nations[2] = make_nation("Two", "Rep", "", 2);

    // Bytes: owner, designation, efficiency, mineral, gold, production,
    // mobility, star, dollar;  commodities;  deliveries;  line mark.
    // A warehouse: shells, guns and ore count ten to the unit; delivery codes
    // 7 and 15 show their digits 3 and 7, code 6 (bit 0 clear) shows ".".
    SectorRecord& warehouse = sector_at(world, 5, 3);
    warehouse = sector_bytes({2, 11, 50, 12, 7, 9, 3, 0, 0,  4, 2, 3, 5, 1, 6, 2,  7, 6, 15, 0, 0, 0, 0,  2});
    // An urban area counts civilians ten to the unit; a flagged sector that
    // makes nothing shows "$" under civilians and in place of prod.
    SectorRecord& urban = sector_at(world, 6, 3);
    urban = sector_bytes({2, 5, 100, 0, 0, 4, 0, 1, 1,  200, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0,  4});
    // A bank counts bars four to the unit.
    SectorRecord& bank = sector_at(world, 7, 3);
    bank = sector_bytes({2, 22, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 5,  0, 0, 0, 0, 0, 0, 0,  0});
    // A flagged shell industry: "$" at shells unless a shells delivery is set.
    SectorRecord& shells = sector_at(world, 8, 3);
    shells = sector_bytes({2, 7, 1, 0, 0, 33, 0, 0, 1,  0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0,  3});
    SectorRecord& shells_delivered = sector_at(world, 9, 3);
    shells_delivered = sector_bytes({2, 7, 1, 0, 0, 33, 0, 0, 1,  0, 0, 0, 0, 0, 0, 0,  0, 0, 3, 0, 0, 0, 0,  1});
    // A flagged mine still shows its production.
    SectorRecord& mine = sector_at(world, 10, 3);
    mine = sector_bytes({2, 8, 255, 255, 255, 77, 255, 0, 1,  255, 255, 255, 255, 255, 255, 255,  0, 0, 0, 0, 0, 0, 0,  0});
    // A designation outside the table: "?", ordinary units, no product.
    SectorRecord& damaged = sector_at(world, 11, 3);
    damaged = sector_bytes({2, 200, 0, 0, 0, 5, 0, 0, 1,  3, 0, 3, 0, 0, 3, 3,  0, 0, 0, 0, 0, 0, 0,  0});
    // Not listed: sea of country 2, and another country's land.
    sector_at(world, 12, 3) = make_sector(2, 0);
    sector_at(world, 13, 3) = make_sector(3, 4);
    use_world(world, 2);

    EXPECT_EQ(census_of(2), std::string(census_heading) +
                                "  5,3   3.7....  w  50%  12    7   3    4   2   30   50   1   60   2   9-*-\n"
                                "  6,3  *$......  u 100%   0    0   0 2000   0    0    0   0    0   0  $\n"
                                "  7,3   .......  b   0%   0    0   0    0   0    0    0   0    0  20   0\n"
                                "  8,3   ..$....  i   1%   0    0   0    0   0    0    0   0    0   0  $-*-\n"
                                "  9,3   ..1....  i   1%   0    0   0    0   0    0    0   0    0   0  $-*-\n"
                                " 10,3   .....$.  m 255% 255  255 255  255 255  255  255 255  255 255  77\n"
                                " 11,3   .......  ?   0%   0    0   0    3   0    3    0   0    3   3  $\n"
                                "  7 sectors\n");
}

TEST(Census, ScansRowByRowInTheCountrysOwnCoordinates) {
    FixtureWorld world;
    world.nations[2] = make_nation("Two", "Rep", "", 2, 10, 20);
    sector_at(world, 9, 20).owner = 2;    // relative -1,0
    sector_at(world, 9, 20).designation = 3;
    sector_at(world, 10, 19).owner = 2;   // relative 0,-1: an earlier row
    sector_at(world, 10, 19).designation = 3;
    sector_at(world, 53, 63).owner = 2;   // relative 43,43
    sector_at(world, 53, 63).designation = 3;
    use_world(world, 2);
    const std::vector<std::string> lines = split_lines(census_of(2));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3].substr(0, 7), "  0,-1 ");
    EXPECT_EQ(lines[4].substr(0, 7), " -1,0  ");
    EXPECT_EQ(lines[5].substr(0, 7), " 43,43 ");
    EXPECT_EQ(lines[6], "  3 sectors");
}

TEST(Census, CountLineWordAndTheDeitysWholeWorld) {
    struct CountCase {
        int owned;
        const char* count_line;
    };
    const CountCase cases[] = {{0, "  0 sector "}, {1, "  1 sector "}, {2, "  2 sectors"}};
    for (const CountCase& c : cases) {
        FixtureWorld world;
        for (int i = 0; i < c.owned; ++i) world.sectors[i] = make_sector(2, 3);
        use_world(world, 2);
        const std::vector<std::string> lines = split_lines(census_of(2));
        EXPECT_EQ(lines.back(), c.count_line) << c.owned;
        EXPECT_EQ(lines.size(), 4u + c.owned) << c.owned;
    }

    // The deity lists every sector, sea and other countries' land included.
    FixtureWorld world;
    sector_at(world, 1, 1) = make_sector(5, 10);
    use_world(world, 0);
    const std::vector<std::string> lines = split_lines(census_of(0));
    EXPECT_EQ(lines.size(), 3u + sector_count + 1);
    EXPECT_EQ(lines[3].substr(0, 7), "-43,-43");
    EXPECT_EQ(lines.back(), "  7744 sectors");
    EXPECT_NE(census_of(0).find("  1,1   .......  h"), std::string::npos);
}
