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

#ifdef _WIN32
// A Windows console shows the kit's Latin-1 names as its code page has them:
// set to 1252, the bytes as they are; set to UTF-8, translated by the kit.
// Either way the screen shows the letters (the pseudo console sends its
// screen as UTF-8); untranslated on a UTF-8 console they would be no letters.
TEST(PrintoutTerminal, Latin1NamesOnAWindowsConsoleOfEitherCodePage) {
    TempDir dir;
    FixtureWorld world;
    world.nations[0] = make_nation("Gr\xf8nland", "J\xf8rgen", "tide5");
    world.nations[3] = make_nation("\xc6gir Isle", "Rep3", "Kq7", 2);
    write_world_files(dir, world);
    for (const char* code_page : {"1252", "65001"}) {
        const TerminalRun run = run_in_terminal(KRVPRT_PATH, {}, {{"country number? ", "9"}}, dir.path,
                                                {std::string("KRV_TEST_CONSOLE_CODE_PAGE=") + code_page});
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.status, 1) << code_page << run.screen;  // no country 9
        EXPECT_NE(run.screen.find("J\xc3\xb8rgen of Gr\xc3\xb8nland, currently not active."), std::string::npos)
            << code_page << run.screen;
        EXPECT_NE(run.screen.find("Rep3 of \xc3\x86gir Isle"), std::string::npos) << code_page << run.screen;
    }
}
#endif
