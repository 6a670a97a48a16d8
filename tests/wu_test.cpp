#include <gtest/gtest.h>

#include <cerrno>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "messages_support.h"
#include <platform/seams.h>
#include <platform/clock.h>
#include <kravon/record_access.h>
#include <kravon/news.h>
#include <kravon/tables.h>
#include <kravon/wu.h>

namespace {

class Telegrams : public testing::Test {
protected:
    GameDirectory game;

    void SetUp() override {
        clock_use_test_time(test_time);
        std::memset(nation_array, 0, sizeof nation_array);
        bulletin_written = false;
    }
    void TearDown() override {
        clock_use_real_time();
        std::memset(nation_array, 0, sizeof nation_array);
        bulletin_written = false;
    }
};

}  // namespace

TEST(TelegramName, TwoDigitsAfterThePrefix) {
    const char* first = telegram_name(5);
    EXPECT_STREQ(first, ".\\DATA\\krvtel05");
    EXPECT_STREQ(telegram_name(0), ".\\DATA\\krvtel00");
    // One static buffer: the latest call's name is what the first pointer shows.
    EXPECT_STREQ(telegram_name(7), ".\\DATA\\krvtel07");
    EXPECT_STREQ(first, ".\\DATA\\krvtel07");
}

TEST_F(Telegrams, TextIsAppendedAsItStands) {
    write_file(game.data("krvtel03"), "old");
    testing::internal::CaptureStdout();
    send_telegram(3, "a\r\nb\n");
    send_telegram(3, "c");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(read_file(game.data("krvtel03")), "olda\r\nb\nc");
}

TEST_F(Telegrams, FileFoundWithoutRegardToCase) {
    // The creator may have made the directory and files in another case.
    write_file(game.data("KRVTEL04"), "");
    send_telegram(4, "x");
    EXPECT_EQ(read_file(game.data("KRVTEL04")), "x");
#ifndef _WIN32
    EXPECT_FALSE(path_exists(game.data("krvtel04")));
#else
    // Windows finds every name in any case: no second file, in any case, was made.
    std::size_t telegram_files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(game.data(""))) {
        std::string name = entry.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "krvtel04") ++telegram_files;
    }
    EXPECT_EQ(telegram_files, 1u);
#endif
}

TEST_F(Telegrams, MissingFileIsTriedElevenTimesThenReported) {
    const char* const name = ".\\DATA\\krvtel06";
    std::string retry = std::string("\033[25;1H\033[K") + "Trying... " + name;
    std::string expected;
    for (int i = 0; i < 10; ++i) expected += retry;
    expected += "\033[25;1H\033[KError [" + std::to_string(ENOENT) + "] in wu in player 6. telf: " + name + "\n";

    testing::internal::CaptureStdout();
    send_telegram(6, "lost words");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    EXPECT_FALSE(path_exists(game.data("krvtel06")));
    // Eleven waits of one second each, every one of them run on the test clock:
    // a wait of n seconds returns once the clock has passed the second it began in plus n.
    EXPECT_EQ(clock_now() - test_time, 11 * 2);
}

TEST_F(Telegrams, BulletinHeaderOncePerBatch) {
    write_file(game.data("krvtel02"), "");
    nation_array[2].telegram_count = 4;
    EXPECT_EQ(bulletin(2), 0);
    EXPECT_TRUE(bulletin_written);
    EXPECT_EQ(bulletin(2), 0);
    EXPECT_EQ(read_file(game.data("krvtel02")), "\nBULLETIN:  Sat Dec  5, 2026 - 14:30\r\n");
    EXPECT_EQ(nation_array[2].telegram_count, 5);
    EXPECT_EQ(bulletin_time, test_time);

    // Once the flag is cleared the next batch gets its own header.
    bulletin_written = false;
    bulletin(2);
    EXPECT_EQ(nation_array[2].telegram_count, 6);
    EXPECT_EQ(read_file(game.data("krvtel02")),
              "\nBULLETIN:  Sat Dec  5, 2026 - 14:30\r\n\nBULLETIN:  Sat Dec  5, 2026 - 14:30\r\n");
}

// 2560 has the digits of country 0 and 2567 those of country 7: a number
// outside the countries must reach no country's file.
TEST_F(Telegrams, NumbersThatNameNoCountryAreRefused) {
    std::vector<std::string> names;
    for (int16_t n = 0; n < country_count; ++n) {
        names.push_back(game.data("krvtel0" + std::to_string(n)));
        write_file(names.back(), "old");
    }
    write_file(game.data("krvnews"), "");
    for (int16_t n : {-1, 8, 99, 100, 2560, 2567}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(telegram_name(n), nullptr);

        testing::internal::CaptureStdout();
        send_telegram(n, "lost words");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "\033[25;1H\033[KError [" + std::to_string(EINVAL) +
                                                              "] in wu in player " + std::to_string(n) +
                                                              ". telf: no such country\n");
        // No retries and no waits.
        EXPECT_EQ(clock_now(), test_time);

        EXPECT_EQ(bulletin(n), -1);
        EXPECT_FALSE(bulletin_written);

        EXPECT_EQ(add_news(n, verb_lost_ship, 0), -1);
        EXPECT_EQ(add_news(1, verb_lost_ship, n), -1);
    }
    for (const std::string& name : names) EXPECT_EQ(read_file(name), "old") << name;
    for (const NationRecord& nation : nation_array) EXPECT_EQ(nation.telegram_count, 0);
    EXPECT_EQ(read_file(game.data("krvnews")), "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(game.dir / "DATA"),
                            std::filesystem::directory_iterator()),
              country_count + 1);
    // The edges themselves are countries.
    EXPECT_EQ(add_news(7, verb_lost_ship, 0), 0);
    EXPECT_EQ(bulletin(7), 0);
    EXPECT_NE(read_file(names[7]), "old");
}
