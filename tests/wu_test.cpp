#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "messages_support.h"
#include <kravon/platform/clock.h>
#include <kravon/record_access.h>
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
    EXPECT_STREQ(telegram_name(10), ".\\DATA\\krvtel10");
    // One static buffer: the latest call's name is what the first pointer shows.
    EXPECT_STREQ(telegram_name(37), ".\\DATA\\krvtel37");
    EXPECT_STREQ(first, ".\\DATA\\krvtel37");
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
    EXPECT_FALSE(path_exists(game.data("krvtel04")));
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
