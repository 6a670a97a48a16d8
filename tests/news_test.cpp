/*
 * Runs add_news on a krvnews file written byte for byte in a temporary game directory, then
 * compares the whole file, so damage to a neighbouring record shows as well as a wrong new one.
 * The fixture fixes the clock and the nation tags first, because both go into the stored record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "messages_support.h"
#include <kravon/news.h>
#include <platform/seams.h>
#include <platform/clock.h>
#include <kravon/record_access.h>
#include <kravon/records.h>

namespace {

constexpr int32_t day = 86400;

std::string record_bytes(const NewsRecord& item) {
    return std::string(reinterpret_cast<const char*>(&item), sizeof item);
}

// The age is 64 bits wide because the oldest stamp, INT32_MIN, is 3,943,964,648 seconds before
// test_time; only the difference has to fit the 32-bit field.
NewsRecord aged_item(int16_t actor, int64_t age) {
    return NewsRecord{actor, 4, 1, 0, static_cast<int32_t>(test_time - age)};
}

class News : public testing::Test {
protected:
    // Built before SetUp runs, so the current directory is already the temporary one when a test
    // calls add_news.
    GameDirectory game;

    void SetUp() override {
        clock_use_test_time(test_time);
        std::memset(nation_array, 0, sizeof nation_array);
        current_country = 0;
        // Not zero, so a new record's tag differs from the 0 in aged_item.
        nation_array[0].news_tag = 127;
    }
    void TearDown() override {
        clock_use_real_time();
        std::memset(nation_array, 0, sizeof nation_array);
    }
};

}  // namespace

// The first item older than the limit gives way, not the oldest: with ages of 4, 1 and 5 days slot
// 0 is taken. An age equal to the limit still counts as young, and with no old item the record is
// appended.
TEST_F(News, NewItemTakesTheFirstSlotPastTheAgeLimit) {
    struct Case {
        const char* what;
        std::vector<int64_t> ages;
        std::size_t slot;
    } cases[] = {
        {"4, 1 and 5 days old", {4 * day, 1 * day, 5 * day}, 0},
        {"1, 5 and 4 days old", {1 * day, 5 * day, 4 * day}, 1},
        {"all younger than 3.5 days", {1 * day, 2 * day, 3 * day}, 3},
        {"empty", {}, 0},
        {"exactly at the limit", {news_age_limit}, 1},
        {"one second past the limit", {news_age_limit + 1}, 0},
        // The oldest stamp there is: its age does not fit into 32 bits.
        {"stamp at the start of 32-bit time", {int64_t{test_time} - INT32_MIN}, 0},
    };
    const NewsRecord expected{3, 37, 0, 127, test_time};
    for (const Case& c : cases) {
        std::vector<NewsRecord> items;
        for (std::size_t i = 0; i < c.ages.size(); ++i) items.push_back(aged_item(static_cast<int16_t>(i), c.ages[i]));
        std::string before;
        for (const NewsRecord& item : items) before += record_bytes(item);
        write_file(game.data("krvnews"), before);

        EXPECT_EQ(add_news(3, 37, 0), 0);

        std::string after = before;
        // Grows the expected file only for an append: three young items and slot 3 make four
        // records.
        after.resize(std::max(after.size(), (c.slot + 1) * sizeof(NewsRecord)));
        after.replace(c.slot * sizeof(NewsRecord), sizeof(NewsRecord), record_bytes(expected));
        EXPECT_EQ(hex_bytes(read_file(game.data("krvnews"))), hex_bytes(after)) << c.what;
    }
}

// Both whole items are young, so the new one must start at the third record's offset, covering the
// five stray bytes.
TEST_F(News, BrokenLastRecordIsOverwrittenFromItsStart) {
    const std::string whole = record_bytes(aged_item(0, day)) + record_bytes(aged_item(1, day));
    write_file(game.data("krvnews"), whole + std::string("\x01\x02\x03\x04\x05", 5));
    add_news(2, 5, 4);
    EXPECT_EQ(hex_bytes(read_file(game.data("krvnews"))),
              hex_bytes(whole + record_bytes(NewsRecord{2, 5, 4, 127, test_time})));
}

TEST_F(News, VerbOneWithoutVictimIsUnoccupiedLand) {
    struct Case {
        int16_t verb, victim, stored;
    } cases[] = {{1, 0, 12}, {1, 2, 1}, {37, 0, 37}, {12, 0, 12}};
    // The tag is that of the country the program runs for, not the actor's.
    current_country = 5;
    // Differs from the actor's 33, so a tag taken from the wrong country would show.
    nation_array[5].news_tag = -77;
    nation_array[3].news_tag = 33;
    for (const Case& c : cases) {
        write_file(game.data("krvnews"), "");
        add_news(3, c.verb, c.victim);
        EXPECT_EQ(hex_bytes(read_file(game.data("krvnews"))),
                  hex_bytes(record_bytes(NewsRecord{3, c.stored, c.victim, -77, test_time})))
            << c.verb << "," << c.victim;
    }
    current_country = 0;
}

// The DATA folder exists here; only the file is absent.
TEST_F(News, MissingNewsFileIsNotCreated) {
    add_news(3, 37, 0);
    EXPECT_FALSE(path_exists(game.data("krvnews")));
}
