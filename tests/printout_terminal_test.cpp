// krvprt at a real terminal: the country key and the password are read
// without echo, and the terminal gets its own settings back however the
// program ends.

#include <gtest/gtest.h>

#include <csignal>

#include "printout_fixture.h"

namespace {

// Country 3 (password "Kq7") owns one sector, so its printout is short.
void write_terminal_world(const TempDir& dir) {
    FixtureWorld world;
    world.nations[0] = make_nation("Highland", "Warden", "tide5");
    world.nations[3] = make_nation("Three", "Rep3", "Kq7", 2);
    sector_at(world, 5, 5) = make_sector(3, 4, 50);
    write_world_files(dir, world);
}

}  // namespace

TEST(PrintoutTerminal, KeyAndPasswordAreNotEchoed) {
    TempDir dir;
    write_terminal_world(dir);
    const TerminalRun run = run_in_terminal(KRVPRT_PATH, {}, {{"country number? ", "3"}, {"password. ", "Kq7\r"}},
                                            dir.path);
    if (!run.started) GTEST_SKIP() << "no pseudo-terminal available";
    EXPECT_EQ(run.status, 0) << run.screen;
    // The terminal turns each line feed into carriage return and line feed.
    const std::string after_prompt = "country number? \r\nPrinting the Kravon of Three.\r\n";
    EXPECT_NE(run.screen.find(after_prompt), std::string::npos) << run.screen;
    EXPECT_NE(run.screen.find("password. ***\r\nPlease wait.  I'm a little busy right now.\r\nPrintout for player # 3\r\n"),
              std::string::npos)
        << run.screen;
    EXPECT_EQ(run.screen.find("Kq7"), std::string::npos);
    EXPECT_NE(run.screen.find("  1 sector \r\n"), std::string::npos);
    EXPECT_TRUE(run.terminal_restored);
}

#ifndef _WIN32
TEST(PrintoutTerminal, InterruptDuringThePasswordRestoresTheTerminal) {
    TempDir dir;
    write_terminal_world(dir);
    // The break key (Ctrl-C) stays in force while keys are read one by one.
    const TerminalRun run =
        run_in_terminal(KRVPRT_PATH, {}, {{"country number? ", "3"}, {"password. ", "K\x03"}}, dir.path);
    if (!run.started) GTEST_SKIP() << "no pseudo-terminal available";
    EXPECT_EQ(run.status, 128 + SIGINT) << run.screen;
    EXPECT_TRUE(run.terminal_restored);
    EXPECT_EQ(run.screen.find("Printout for player"), std::string::npos);
}
#else
// Windows: Ctrl-C on the console while the password is read key by key.
TEST(PrintoutTerminal, InterruptDuringThePasswordRestoresTheTerminal) {
    TempDir dir;
    write_terminal_world(dir);
    const RunResult run = run_dialogue(KRVPRT_PATH, {}, {{"country number? ", "3"}, {"password. ", "K", SIGINT}}, dir.path);
    EXPECT_EQ(run.status, 128 + SIGINT) << run.out;
    EXPECT_EQ(run.out.find("Printout for player"), std::string::npos);
}
#endif
