// The creator's terrain steps on small fixtures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "creation.h"
#include <kravon/tables.h>

namespace {

std::unique_ptr<Creation> fresh_creation(uint16_t seed) {
    auto creation = std::make_unique<Creation>();
    std::memset(creation.get(), 0, sizeof(Creation));
    seed_random(creation->generator, seed);
    creation->sector_path = "fixture";
    return creation;
}

}  // namespace

TEST(TableSine, QuarterWaveRoundedAndFolded) {
    EXPECT_EQ(table_sine(0), 0.0);
    EXPECT_EQ(table_sine(64), 0.00614);
    EXPECT_EQ(table_sine(16384), 1.0);
    EXPECT_EQ(table_sine(32768), 0.0);
    EXPECT_EQ(table_sine(49152), -1.0);
    // Rounding to the nearest 64 units, halves upward.
    EXPECT_EQ(table_sine(31), 0.0);
    EXPECT_EQ(table_sine(32), 0.00614);
    EXPECT_EQ(table_sine(65535), 0.0);
    EXPECT_EQ(table_sine(65504), 0.0);  // rounds up to a full turn
    EXPECT_EQ(table_sine(65503), -0.00614);
    // The second quarter mirrors the first; the second half is negative.
    EXPECT_EQ(table_sine(32768 - 64), 0.00614);
    EXPECT_EQ(table_sine(32768 + 64), -0.00614);
    for (int i = 0; i <= 256; ++i) {
        const double exact = std::sin(i * M_PI / 512);
        EXPECT_NEAR(table_sine(static_cast<uint16_t>(i * 64)), exact, 0.000005) << i;
        EXPECT_EQ(std::round(table_sine(static_cast<uint16_t>(i * 64)) * 100000), std::round(exact * 100000)) << i;
    }
}

TEST(GoldContent, DivisionsInTheirOrderAndClamped) {
    struct Case {
        int16_t g, p, r, gold;
    } cases[] = {
        {1050, 23, 0, 22},  // 22.999999999999996, not 23
        {1050, 75, 0, 75},  {0, 29, 0, 1}, {5000, 100, 99, 127}, {100, 29, 5, 7},
    };
    for (const Case& c : cases) EXPECT_EQ(gold_content(c.g, c.p, c.r), c.gold) << c.g << "/" << c.p;
}

TEST(Bands, TargetsAndThresholds) {
    EXPECT_EQ(band_target(63), 4875);
    EXPECT_EQ(band_target(55), 4259);
    EXPECT_EQ(band_target(99), 7664);
    EXPECT_EQ(band_target(98), 7585);

    // Bucket width 1, every elevation from 100 up: the thresholds are exact
    // elevations, the lower edge of the bucket where the target is reached.
    auto creation = fresh_creation(1);
    creation->lowest_elevation = 100;
    creation->bucket_width = 1;
    creation->histogram[0] = 4000;
    creation->histogram[3] = 259;  // reaches 4259 exactly
    creation->histogram[5] = 616;  // reaches 4875 exactly
    creation->histogram[9] = 2869;
    creation->band_table[0] = {designation_wilderness, 37, 0};
    creation->band_table[1] = {designation_mountain, 8, 0};
    creation->band_table[2] = {designation_sea, 55, 0};
    set_band_thresholds(*creation);
    EXPECT_EQ(creation->band_table[0].threshold, 105);
    EXPECT_EQ(creation->band_table[1].threshold, 103);

    // A target met within bucket 0 gives the lowest elevation; wider buckets scale.
    creation->histogram[0] = 7744;
    creation->bucket_width = 3;
    set_band_thresholds(*creation);
    EXPECT_EQ(creation->band_table[0].threshold, 100);
    EXPECT_EQ(creation->band_table[1].threshold, 100);
}

TEST(Volcanoes, SingleVolcanoTakesTwoDraws) {
    auto creation = fresh_creation(1);
    creation->volcano_count = 1;
    testing::internal::CaptureStdout();
    place_volcanoes(*creation);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Volcanos\n");
    // Seed 1 draws 41 and 18467: (41 / 4) mod 88 = 10, (18467 / 4) mod 88 = 4616 mod 88 = 40.
    EXPECT_EQ(creation->volcano_list[0].x, 10);
    EXPECT_EQ(creation->volcano_list[0].y, 40);
    EXPECT_EQ(creation->separation, 44);
    EXPECT_EQ(next_random(creation->generator), 6334);  // the third draw is still unused
}

TEST(Volcanoes, SeparationShrinksUntilEveryoneFits) {
    // 100 volcanoes cannot keep 44 apart on 88 x 88: the separation falls and
    // every pair of volcanoes keeps at least the final separation.
    auto creation = fresh_creation(777);
    creation->volcano_count = 100;
    creation->debug_flag = 1;
    testing::internal::CaptureStdout();
    place_volcanoes(*creation);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_LT(creation->separation, 44);
    for (int a = 0; a < 100; ++a) {
        for (int b = a + 1; b < 100; ++b) {
            EXPECT_GE(point_distance(creation->volcano_list[a], creation->volcano_list[b]), creation->separation);
        }
    }
    // The debug lines come in descending index order, the first at full separation.
    EXPECT_EQ(out.rfind("Volcanos\nV99\t", 0), 0u);
    EXPECT_NE(out.find("[sep = 44]\n"), std::string::npos);
    EXPECT_NE(out.find("\nV0\t"), std::string::npos);
    EXPECT_LT(out.find("\nV1\t"), out.find("\nV0\t"));
}

TEST(GoldStrikes, PlacedFromTheHighestIndexDown) {
    auto creation = fresh_creation(1);
    creation->debug_flag = 1;
    testing::internal::CaptureStdout();
    place_gold_strikes(*creation);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Gold strikes\nG28\t10,40\n", 0), 0u);
    EXPECT_NE(out.find("\nG0\t"), std::string::npos);
}

namespace {

// A whole world of land of one elevation, unless a test changes single records.
struct RiverWorld {
    std::unique_ptr<Creation> creation = fresh_creation(1);
    RiverWorld() {
        for (SectorRecord& s : creation->world) {
            s.designation = designation_wilderness;
            s.elevation = 500;
        }
        creation->designation_tally[designation_wilderness] = sector_count;
    }
    SectorRecord& at(int x, int y) { return creation->world[y * world_width + x]; }
};

}  // namespace

TEST(Rivers, FlowDownhillTurningLandIntoSea) {
    RiverWorld world;
    // A valley running east from (10, 10), ending in a tie at (13, 9) and (13, 11).
    world.at(10, 10).elevation = 450;
    world.at(11, 10).elevation = 400;
    world.at(12, 10).elevation = 300;
    world.at(13, 9).elevation = 290;
    world.at(13, 11).elevation = 290;  // scanned after (13, 9): wins the tie
    world.at(10, 10).gold = 77;
    Creation& creation = *world.creation;

    EXPECT_EQ(let_river_flow(creation, {10, 10}), 4);
    for (Position p : {Position{10, 10}, Position{11, 10}, Position{12, 10}, Position{13, 11}})
        EXPECT_EQ(world.at(p.x, p.y).designation, designation_sea) << p.x << "," << p.y;
    EXPECT_EQ(world.at(13, 9).designation, designation_wilderness);
    // Only the designation changes.
    EXPECT_EQ(world.at(10, 10).gold, 77);
    EXPECT_EQ(world.at(12, 10).elevation, 300);
    EXPECT_EQ(creation.designation_tally[designation_sea], 4);
    EXPECT_EQ(creation.designation_tally[designation_wilderness], sector_count - 4);
}

TEST(Rivers, FirstMoveMayClimbAndEdgesWrap) {
    RiverWorld world;
    // From (87, 0) every neighbour is higher, the lowest across both edges at (0, 87).
    world.at(87, 0).elevation = 100;
    world.at(0, 87).elevation = 200;
    world.at(0, 0).designation = designation_sea;
    EXPECT_EQ(let_river_flow(*world.creation, {87, 0}), 2);
    EXPECT_EQ(world.at(0, 87).designation, designation_sea);
}

TEST(Rivers, SourceSurroundedBySeaAndSourceAlreadySea) {
    RiverWorld world;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) world.at(20 + dx, 20 + dy).designation = designation_sea;
    world.at(20, 20).designation = designation_wilderness;
    Creation& creation = *world.creation;
    creation.designation_tally[designation_sea] = 9;
    EXPECT_EQ(let_river_flow(creation, {20, 20}), 1);
    EXPECT_EQ(creation.designation_tally[designation_sea], 10);
    // Again from the same, now sea, source: length 1 and the tally unchanged.
    EXPECT_EQ(let_river_flow(creation, {20, 20}), 1);
    EXPECT_EQ(creation.designation_tally[designation_sea], 10);
}

TEST(Rivers, SourcesLieNearAVolcano) {
    auto creation = fresh_creation(4242);
    creation->volcano_count = 1;
    creation->volcano_list[0] = {0, 0};
    choose_sources(*creation);
    for (int r = 0; r < river_count; ++r) EXPECT_LT(point_distance(creation->river_sources[r], {0, 0}), 5) << r;
    // Exactly 61 positions qualify around a single volcano.
    int qualifying = 0;
    for (int16_t x = 0; x < world_width; ++x)
        for (int16_t y = 0; y < world_height; ++y) qualifying += point_distance({x, y}, {0, 0}) < 5;
    EXPECT_EQ(qualifying, 61);
}

TEST(TerrainDistance, MatchesTheFoldingRuleForEveryDifferenceOfTwoPositions) {
    // Every difference of two columns and two rows of the world, also those
    // outside the folded frame -43 .. 44 that the rule folds the short way round.
    for (int16_t dy = 1 - world_height; dy < world_height; ++dy) {
        for (int16_t dx = 1 - world_width; dx < world_width; ++dx) {
            ASSERT_EQ(terrain_distance(dx, dy), map_distance(dx, dy)) << dx << "," << dy;
        }
    }
    EXPECT_EQ(terrain_distance(87, 0), 1);
    EXPECT_EQ(terrain_distance(-87, -87), 1);
    EXPECT_EQ(terrain_distance(44, 44), 66);
    EXPECT_EQ(terrain_distance(-44, 45), 65);
    EXPECT_EQ(terrain_point_distance({0, 10}, {87, 10}), 1);
}

TEST(FinalPass, ElevationsClearedAndTheOriginASanctuary) {
    auto creation = fresh_creation(1);
    for (SectorRecord& s : creation->world) {
        s.designation = designation_wilderness;
        s.elevation = 1234;
        s.gold = 9;
    }
    creation->designation_tally[designation_wilderness] = sector_count;
    clear_elevations(*creation);
    make_sanctuary(*creation);
    for (const SectorRecord& s : creation->world) {
        ASSERT_EQ(s.elevation, 0);
        ASSERT_EQ(s.gold, 9);
    }
    EXPECT_EQ(creation->world[0].designation, designation_sanctuary);
    EXPECT_EQ(creation->world[0].efficiency, 99);
    EXPECT_EQ(creation->world[0].commodities[0], 127);
    EXPECT_EQ(creation->world[1].designation, designation_wilderness);
    // The tally keeps counting the origin under its terrain.
    EXPECT_EQ(creation->designation_tally[designation_wilderness], sector_count);
}
