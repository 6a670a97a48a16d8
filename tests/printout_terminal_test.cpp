// krvprt at a real terminal: the country key and the password are read
// without echo, and the terminal gets its own settings back however the
// program ends.

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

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
}

TEST(PrintoutTerminal, InterruptDuringThePasswordRestoresTheTerminal) {
    TempDir dir;
    write_terminal_world(dir);
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) GTEST_SKIP() << "no pseudo-terminal available";
    if (child == 0) {
        if (chdir(dir.path.c_str()) != 0) _exit(126);
        execl(KRVPRT_PATH, KRVPRT_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    termios before{};
    ASSERT_EQ(tcgetattr(master, &before), 0);

    // Reads what the program writes until the text appears (or 10 s pass).
    std::string screen;
    auto wait_for = [&](const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (screen.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd fd{master, POLLIN, 0};
            if (poll(&fd, 1, 100) <= 0) continue;
            char chunk[4096];
            const ssize_t got = read(master, chunk, sizeof chunk);
            if (got <= 0) break;
            screen.append(chunk, static_cast<std::size_t>(got));
        }
        return screen.find(text) != std::string::npos;
    };
    ASSERT_TRUE(wait_for("country number? ")) << screen;
    ASSERT_EQ(write(master, "3", 1), 1);
    ASSERT_TRUE(wait_for("password. ")) << screen;
    ASSERT_EQ(write(master, "K", 1), 1);
    ASSERT_TRUE(wait_for("*")) << screen;

    // In the middle of the entry the keys are read one by one without echo.
    termios during{};
    ASSERT_EQ(tcgetattr(master, &during), 0);
    EXPECT_EQ(during.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_NE(during.c_lflag & ISIG, 0u);  // the break keys stay in force

    ASSERT_EQ(write(master, &during.c_cc[VINTR], 1), 1);
    int raw = 0;
    waitpid(child, &raw, 0);
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGINT) << raw;

    termios after{};
    ASSERT_EQ(tcgetattr(master, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    close(master);
}
