// The creator's command line, examined in-process.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "creation.h"

namespace {

// Holds one finished examination. It owns the Creation, and the arrow operator reaches through to
// it, so in the tests creation.status is the returned status while creation->sea_percentage is a
// field that the words may have changed.
struct Examined {
    std::unique_ptr<Creation> creation;
    int status;
    Creation* operator->() const { return creation.get(); }
};

// Builds a Creation with known defaults, passes the words to examine_arguments as a C argument
// vector and returns both results. The words live in a static vector, so a sector_path that points
// into one of them stays readable after the return, but only until the next call replaces them.
Examined examined(std::vector<std::string> words) {
    auto creation = std::make_unique<Creation>();
    // Zero is the starting point the tests count on for the seed and the flags. The defaults must
    // follow this line, since it would wipe them.
    std::memset(creation.get(), 0, sizeof(Creation));
    creation->sea_percentage = 55;
    creation->mountain_percentage = 8;
    creation->wilderness_percentage = 37;
    creation->volcano_count = 48;
    creation->gold_likelihood = 29;
    creation->iron_likelihood = 45;
    creation->sector_path = ".\\DATA\\krvsect";
    static std::vector<std::string> storage;
    storage = std::move(words);
    // The program name takes index 0, as in main. It goes in before the pointers are gathered,
    // because an insertion moves the strings and would leave earlier pointers dangling.
    storage.insert(storage.begin(), "krvcre");
    std::vector<char*> argv;
    for (std::string& w : storage) argv.push_back(w.data());
    // The closing null is not counted in the size passed on, just as argv[argc] is null in main.
    argv.push_back(nullptr);
    const int status = examine_arguments(*creation, static_cast<int>(storage.size()), argv.data());
    return {std::move(creation), status};
}

}  // namespace

// Values are reduced to signed 16 bits before they are clamped to 1 to 100: 250 becomes 100, but
// 32768 reads as -32768 and becomes 1. Without a leading digit the default stays.
TEST(Arguments, ValueOptionsAreClampedAndTheFirstOccurrenceWins) {
    struct Case {
        std::vector<std::string> words;
        int16_t sea, mountain, wilderness, volcanoes, gold, iron;
    } cases[] = {
        {{}, 55, 8, 37, 48, 29, 45},
        {{"-S60", "-M10", "-L30"}, 60, 10, 30, 48, 29, 45},
        {{"-S0"}, 1, 8, 37, 48, 29, 45},
        {{"-S250"}, 100, 8, 37, 48, 29, 45},
        {{"-S32768"}, 1, 8, 37, 48, 29, 45},
        {{"-S65535"}, 1, 8, 37, 48, 29, 45},
        {{"-S65536"}, 1, 8, 37, 48, 29, 45},   // 0 after the reduction
        {{"-S65590"}, 54, 8, 37, 48, 29, 45},  // 54 after the reduction
        {{"-Sx"}, 55, 8, 37, 48, 29, 45},
        {{"-S"}, 55, 8, 37, 48, 29, 45},
        {{"-S5x7"}, 5, 8, 37, 48, 29, 45},
        {{"-S00000000050"}, 5, 8, 37, 48, 29, 45},  // only ten characters after the letter count
        {{"-S99999999999999999999"}, 1, 8, 37, 48, 29, 45},  // 9999999999 reads as -7169
        {{"-S60", "-S50", "-M5", "-L45"}, 60, 5, 45, 48, 29, 45},
        {{"-V5"}, 55, 8, 37, 5, 29, 45},
        {{"-V0"}, 55, 8, 37, 1, 29, 45},
        {{"-V500"}, 55, 8, 37, 100, 29, 45},
        {{"-P7", "-I100"}, 55, 8, 37, 48, 7, 100},
    };
    for (const Case& c : cases) {
        auto creation = examined(c.words);
        const std::string label = c.words.empty() ? "(none)" : c.words[0];
        // Status 0 does not mean the percentages add up: -S0 passes here with 1 + 8 + 37 = 46.
        EXPECT_EQ(creation.status, 0) << label;
        EXPECT_EQ(creation->sea_percentage, c.sea) << label;
        EXPECT_EQ(creation->mountain_percentage, c.mountain) << label;
        EXPECT_EQ(creation->wilderness_percentage, c.wilderness) << label;
        EXPECT_EQ(creation->volcano_count, c.volcanoes) << label;
        EXPECT_EQ(creation->gold_likelihood, c.gold) << label;
        EXPECT_EQ(creation->iron_likelihood, c.iron) << label;
    }
}

TEST(Arguments, SeedWordsFlagsAndTrialPath) {
    struct Case {
        std::vector<std::string> words;
        uint16_t seed;
        // The flags are counts, not booleans: -trace and -t together give 2, and so do -debug and
        // -dx. A repeated -s= also counts twice, though the first path is kept.
        int16_t trial, trace, cream, debug;
        const char* path;
    } cases[] = {
        {{"777"}, 777, 0, 0, 0, 0, ".\\DATA\\krvsect"},
        {{"66313"}, 777, 0, 0, 0, 0, ".\\DATA\\krvsect"},  // 65536 + 777
        {{"123abc"}, 123, 0, 0, 0, 0, ".\\DATA\\krvsect"},
        {{"11", "22"}, 11, 0, 0, 0, 0, ".\\DATA\\krvsect"},
        {{"-trace", "-t", "-cream", "-debug", "-dx"}, 0, 0, 2, 1, 2, ".\\DATA\\krvsect"},
        {{"-s=first", "-s=second"}, 0, 2, 0, 0, 0, "first"},
    };
    for (const Case& c : cases) {
        auto creation = examined(c.words);
        EXPECT_EQ(creation->world_creation_number, c.seed) << c.words[0];
        EXPECT_EQ(creation->trial_flag, c.trial) << c.words[0];
        EXPECT_EQ(creation->trace_flag, c.trace) << c.words[0];
        EXPECT_EQ(creation->cream_flag, c.cream) << c.words[0];
        EXPECT_EQ(creation->debug_flag, c.debug) << c.words[0];
        EXPECT_STREQ(creation->sector_path, c.path) << c.words[0];
    }
    // A seed of twenty digits is reduced modulo 65536 without overflowing:
    // 99999999999999999999 mod 65536 = 65535.
    EXPECT_EQ(examined({"99999999999999999999"})->world_creation_number, 65535);
    // The seed word reseeds the generator at once.
    auto creation = examined({"1"});
    // Nothing has been drawn since the seed was set, so this is the first number that seed 1
    // gives.
    EXPECT_EQ(next_random(creation->generator), 41);
}

TEST(Arguments, WordsThatFitNoRowGiveTheUsageText) {
    // Examining never ends the program: it prints the line naming the word
    // and the usage text, and hands back its status.
    for (const char* word : {"-x", "-5", "abc", "xs=foo", "-s", "-sfoo", "", "-"}) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = examined({"777", word}).status;
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, exit_usage) << word;
        // Searching backwards from position 0 can match only at the start, so nothing may be
        // printed before the usage text.
        EXPECT_EQ(out.rfind("Usage: KRVCRE [options]\n where options are:\n", 0), 0u) << word;
        EXPECT_NE(err.find(std::string("'") + word + "'"), std::string::npos) << err;
    }
}

// Tests both sides of the limit: sixteen letters are refused and quoted on standard output,
// fifteen are kept whole.
TEST(Arguments, TrialPathMustHaveOneToFifteenCharacters) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(examined({"-s="}).status, exit_usage);
    EXPECT_EQ(examined({"-s=abcdefghijklmnop"}).status, exit_usage);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\"abcdefghijklmnop\""), std::string::npos);
    auto fits = examined({"-s=abcdefghijklmno"});
    EXPECT_EQ(fits.status, 0);
    EXPECT_STREQ(fits->sector_path, "abcdefghijklmno");
}

TEST(Arguments, FlagsSaturateInsteadOfWrapping) {
    // 65,536 repetitions would wrap a 16-bit counter to 0, "not given".
    std::vector<std::string> words(65536, "-s=x");
    words.insert(words.end(), 65536, "-cream");
    // A wrapped counter would show 70000 - 65536 = 4464 here, which is not zero, so the test
    // compares with the limit itself.
    words.insert(words.end(), 70000, "-t");
    auto creation = examined(words);
    EXPECT_EQ(creation.status, 0);
    EXPECT_EQ(creation->trial_flag, flag_limit);
    EXPECT_EQ(creation->cream_flag, flag_limit);
    EXPECT_EQ(creation->trace_flag, flag_limit);
    EXPECT_STREQ(creation->sector_path, "x");
}
