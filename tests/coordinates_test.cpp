/*
 * Checks the arithmetic of an 88 by 88 map whose edges join, the reading and writing of coordinate
 * text, a plural ending and a wait on a test clock. Tables pair inputs with expected results. The
 * formatting and waiting tests change global state (nation_array, current_country, the clock) and
 * reset it at the end, because tests in one process share it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <kravon/coordinates.h>
#include <platform/seams.h>
#include <platform/clock.h>
#include <kravon/record_access.h>

TEST(Coordinates, WrapFoldsIntoTheCentredFrame) {
    struct Case {
        int16_t in, out;
    } cases[] = {{0, 0},    {44, 44},   {45, -43},  {-44, 44},        {-43, -43},       {87, -1},
                 {176, 0},  {-1000, -32}, {88, 0},  {INT16_MAX, 31},  {INT16_MIN, -32}, {32724, -12}};
    for (const Case& c : cases) {
        EXPECT_EQ(wrap_x(c.in), c.out) << c.in;
        EXPECT_EQ(wrap_y(c.in), c.out) << c.in;
    }
    // Every 16-bit value lands in the frame and keeps its residue.
    for (int v = INT16_MIN; v <= INT16_MAX; ++v) {
        // v is an int so that it can step past INT16_MAX and end the loop.
        const int w = wrap_x(static_cast<int16_t>(v));
        ASSERT_GE(w, -43);
        ASSERT_LE(w, 44);
        ASSERT_EQ(((v - w) % 88 + 88) % 88, 0) << v;
    }
}

// The expected values fit the longer wrapped side plus half the shorter, rounded down: 44,44 gives
// 44 + 22 = 66, not the true diagonal of 62. 45,0 wraps to -43 first, hence 43.
TEST(Coordinates, Distances) {
    struct Case {
        int16_t dx, dy, distance;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 2}, {-3, 4, 5}, {45, 0, 43},
                 {3, 4, 5}, {4, 4, 6}, {44, 44, 66}, {87, 0, 1}};
    for (const Case& c : cases) EXPECT_EQ(map_distance(c.dx, c.dy), c.distance) << c.dx << "," << c.dy;
    EXPECT_EQ(point_distance({87, 10}, {0, 10}), 1);
    EXPECT_EQ(point_distance({0, 10}, {87, 10}), 1);
}

TEST(Coordinates, FormatAsAnotherCountrySeesIt) {
    std::memset(nation_array, 0, sizeof nation_array);
    EXPECT_STREQ(format_xy(3, -2, 0), "3,-2");
    nation_array[0].origin_x = 10;
    nation_array[0].origin_y = 10;
    nation_array[4].origin_x = 50;
    nation_array[4].origin_y = 10;
    // With country 0 as the current one, x is 10 + 3 = 13 on the map and 13 - 50 = -37 from
    // country 4's origin.
    EXPECT_STREQ(format_xy(3, -2, 4), "-37,-2");
    // No country, no origin to count from: neither the other one nor our own.
    for (int16_t k : {-1, 8, 2560}) EXPECT_EQ(format_xy(3, -2, k), nullptr) << k;
    const int16_t own = current_country;
    current_country = 8;
    EXPECT_EQ(format_xy(3, -2, 0), nullptr);
    current_country = own;
    std::memset(nation_array, 0, sizeof nation_array);
}

// A comma or a space ends a piece, an empty or non-numeric piece reads as 0, and -1 follows the
// last number. So "10, 20" has an empty piece in the middle, and 70000 becomes 70000 - 65536 =
// 4464.
TEST(Coordinates, ParseNumbers) {
    struct Case {
        const char* text;
        std::vector<int16_t> leading;
    } cases[] = {{"10,20", {10, 20, -1}}, {"10, 20", {10, 0, 20, -1}}, {"", {0, -1}},
                 {",5", {0, 5, -1}},      {"7 8", {7, 8, -1}},         {"7  8", {7, 0, 8, -1}},
                 {"-3,x", {-3, 0, -1}},   {"70000", {4464, -1}},       {"+12\t", {12, -1}}};
    for (const Case& c : cases) {
        int16_t numbers[parse_numbers_capacity];
        EXPECT_EQ(parse_numbers(c.text, numbers), static_cast<int>(std::strlen(c.text)));
        for (std::size_t i = 0; i < c.leading.size(); ++i) EXPECT_EQ(numbers[i], c.leading[i]) << c.text << " #" << i;
    }
}

TEST(Coordinates, ParseNumbersStaysInsideItsArrayAndPieces) {
    // 40 numbers and a 30-digit piece: the array keeps 32, the piece 9 characters.
    std::string text;
    for (int i = 0; i < 40; ++i) text += std::to_string(i) + ",";
    text += "123456789012345678901234567890";
    struct {
        int16_t numbers[parse_numbers_capacity];
        // Lies directly behind the array, so a write one element too far would change it.
        int16_t guard;
    } frame;
    frame.guard = 0x5a5a;
    EXPECT_EQ(parse_numbers(text.c_str(), frame.numbers), static_cast<int>(text.size()));
    EXPECT_EQ(frame.numbers[31], 31);
    EXPECT_EQ(frame.guard, 0x5a5a);
    int16_t numbers[parse_numbers_capacity];
    parse_numbers("123456789012", numbers);
    // Nine digits are read, and 123456789 leaves 52501, which is -13035 as a signed 16-bit value.
    EXPECT_EQ(numbers[0], static_cast<int16_t>(123456789 % 65536));
}

TEST(Coordinates, PluralSuffix) {
    EXPECT_STREQ(plural_suffix(1), "");
    EXPECT_STREQ(plural_suffix(2), "s");
    EXPECT_STREQ(plural_suffix(0), "");
    EXPECT_STREQ(plural_suffix(-4), "");
}

TEST(Coordinates, WaitSecondsWaitsPastTheGivenSecond) {
    clock_use_test_time(1000);
    wait_seconds(0);
    EXPECT_EQ(clock_now(), 1001);
    // The wait ends once the clock is past start plus seconds: 1001 + 2 + 1 = 1004.
    wait_seconds(2);
    EXPECT_EQ(clock_now(), 1004);
    clock_use_real_time();
}
