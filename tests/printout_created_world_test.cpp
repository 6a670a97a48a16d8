// krvprt on worlds made by krvcre, against reference figures computed
// independently for the seed-777 world.

#include <gtest/gtest.h>

#include <algorithm>

#include "printout_fixture.h"
#include "reference_figures.h"

namespace {

// The seed-777 world with country 0 "Highland", representative "Warden",
// password "tide5", made once for all tests of this file.
const TempDir& world_777() {
    static TempDir dir;
    static const RunResult made =
        run_program(KRVCRE_PATH, {"777"}, "Highland\nWarden\ntide5\n", dir.path, {"KRV_TEST_CLOCK=1000000000"});
    EXPECT_EQ(made.status, 0) << made.out << made.err;
    return dir;
}

}  // namespace

TEST(PrintoutOfCreatedWorld, Seed777CountryZeroMatchesTheReference) {
    const RunResult run = run_program(KRVPRT_PATH, {}, "0tide5\n", world_777().path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.size(), world_777_printout_size);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), static_cast<long>(world_777_printout_lines));
    EXPECT_EQ(sha256_hex(run.out), world_777_printout_sha256);
    const std::string start =
        "\n"
        "List of current players\n"
        "\t0 - Warden of Highland, currently not active.\n"
        "\n"
        "Printing the Kravon of Highland.\n"
        "\n"
        "*****Printout for player # 0\n"
        "    4444333333333322222222221111111111---------000000000011111111112222222222333333333344444\n"
        "    3210987654321098765432109876543210987654321012345678901234567890123456789012345678901234\n";
    EXPECT_EQ(run.out.substr(0, start.size()), start);
    // A fresh world is clean: nothing to warn about.
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
}

TEST(PrintoutOfCreatedWorld, TheBlankCountriesOfAFreshWorldAreRefused) {
    for (const char* keys : {"1", "7"}) {
        const RunResult run = run_program(KRVPRT_PATH, {}, keys, world_777().path);
        EXPECT_EQ(run.status, 1) << keys;
        EXPECT_NE(run.out.find("\nHey!  No cheating!  I just marked you down, buddy.\n"), std::string::npos);
    }
    // The deity may still print an empty slot: no land, no ships.
    const RunResult run = run_program(KRVPRT_PATH, {"4"}, "0tide5\n", world_777().path);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("  0 sector \n\n\nShip Report: Country #4.\nYou have no ships.\nNation...\n"),
              std::string::npos);
}

// Every country's printout of the eight-country world, with the keys a
// player types: capitals, radar stations, foreign land shown as "?", ships.
TEST(PrintoutOfCreatedWorld, EightCountryWorldMatchesTheReference) {
    if (password_mask != world_4242_password_mask) GTEST_SKIP() << "the world's passwords are masked with 13";
    TempDir dir;
    mkdir((dir / "DATA").c_str(), 0700);
    for (const char* file : {"krvnat", "krvsect", "krvship"}) {
        write_file(dir / "DATA/" + file, read_file(std::string(KRV_TEST_WORLDS) + "/w4242/" + file));
    }
    for (const CountryPrintout& c : world_4242_printouts) {
        const RunResult run = run_program(KRVPRT_PATH, {}, c.keys, dir.path);
        EXPECT_EQ(run.status, 0) << c.country;
        EXPECT_EQ(run.out.size(), c.size) << c.country;
        EXPECT_EQ(static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n')), c.lines) << c.country;
        EXPECT_EQ(sha256_hex(run.out), c.sha256) << c.country;
    }
}
