/*
 * Checks that the lookup tables agree with each other, end in an empty entry and hold the expected
 * values at chosen index numbers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <kravon/tables.h>

TEST(Tables, DesignationCharactersMatchTheTable) {
    for (int d = 0; d < designation_count; ++d) EXPECT_EQ(designation_characters[d], designation_table[d].map_char) << d;
    EXPECT_EQ(std::strlen(designation_characters), 26u);
}

// These tables have one entry more than their count, so the index equal to the count is valid and
// holds a null name or text.
TEST(Tables, EndEntriesAreEmpty) {
    EXPECT_EQ(designation_table[designation_count].map_char, 0);
    EXPECT_EQ(designation_table[designation_count].name, nullptr);
    EXPECT_EQ(commodity_table[commodity_count].name, nullptr);
    EXPECT_EQ(ship_type_table[ship_type_count].name, nullptr);
    EXPECT_EQ(news_verb_table[news_verb_count].text, nullptr);
    EXPECT_STREQ(news_verb_table[37].text, "lost a ship");
    EXPECT_STREQ(news_verb_table[12].text, "took over unoccupied land");
}

TEST(Tables, MultipliersByStorageClass) {
    struct Case {
        int designation;
        int commodity;
        int stored;
        int shown;
    } cases[] = {{11, 2, 5, 50}, {22, 6, 5, 20}, {5, 0, 12, 120}, {3, 0, 12, 12}, {11, 6, 5, 5}};
    // The designation picks the storage class, and the class picks the commodity's multiplier: 5
    // stored of commodity 2 at designation 11 show as 50, a multiplier of 10, while commodity 6
    // there has 1.
    for (const Case& c : cases) {
        const int k = designation_table[c.designation].storage_class;
        EXPECT_EQ(c.stored * commodity_table[c.commodity].multiplier[k], c.shown) << c.designation;
    }
    for (int n = 7; n < 10; ++n) {
        EXPECT_EQ(commodity_table[n].letter, 0);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(commodity_table[n].multiplier[k], 0);
    }
}

TEST(Tables, RangeFactorsAndNames) {
    EXPECT_EQ(ship_type_table[6].values[range_factor_index], 8);
    EXPECT_EQ(ship_type_table[4].values[range_factor_index], 0);
    EXPECT_STREQ(ship_type_table[1].name, "Minesweeper");
    EXPECT_STREQ(designation_table[18].name, "radar station");
}
