// Both programs at a real terminal, run as a shell with job control runs
// them: Ctrl-Z and a broken pipe at each prompt, the cursor shape, terminals
// without escape sequences, and endless input.  What is checked is what the
// user would find: the terminal's settings while the program is stopped and
// after it has ended, what the screen shows, and the files written.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#ifndef _WIN32
#include <pty.h>
#endif

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <platform/keyboard.h>
#include <kravon/records.h>
#include <kravon/terminal.h>
#include "printout_fixture.h"
#include "reference_figures.h"
#include "test_support.h"

// Every test here needs a pseudo-terminal, job control or a POSIX device.
#ifndef _WIN32
namespace {

const std::string krvcre = KRVCRE_PATH;
const std::string krvprt = KRVPRT_PATH;
const std::vector<std::string> fixed_clock = {"KRV_TEST_CLOCK=1000000000", "TERM=xterm"};

constexpr char block_cursor_sequence[] = "\033[2 q";
constexpr char own_cursor_sequence[] = "\033[0 q";

// Country 3 (password "Kq7") owns one sector, so its printout is short.
void write_printout_world(const TempDir& dir) {
    FixtureWorld world;
    world.nations[0] = make_nation("Highland", "Warden", "tide5");
    world.nations[3] = make_nation("Three", "Rep3", "Kq7", 2);
    sector_at(world, 5, 5) = make_sector(3, 4, 50);
    write_world_files(dir, world);
}

struct Prompt {
    const char* text;
    bool reads_keys;  // the answer is read key by key, without echo
};

struct Dialogue {
    const char* name;
    bool creator;
    std::vector<Prompt> prompts;
    std::vector<std::string> answers;  // one per prompt, as typed
};

const Dialogue dialogues[] = {
    {"creator",
     true,
     {{"Name for Country 0? ", false}, {"Representative's name? ", false}, {"Enter password: ", true}},
     {"Highland\r", "Warden\r", "tide5\r"}},
    {"printout", false, {{"country number? ", true}, {"password. ", true}}, {"3", "Kq7\r"}},
};

JobRun run_dialogue(const Dialogue& d, const TempDir& dir, const std::vector<JobStep>& steps) {
    if (d.creator) return run_terminal_job(krvcre, {"777"}, steps, dir.path, fixed_clock);
    write_printout_world(dir);
    return run_terminal_job(krvprt, {}, steps, dir.path, {"TERM=xterm"});
}

// Whether the cursor shape the program last sent is the terminal's own.
bool cursor_shape_is_own(const std::string& screen) {
    const std::size_t block = screen.rfind(block_cursor_sequence);
    return block == std::string::npos ||
           (screen.find(own_cursor_sequence, block) != std::string::npos);
}

// The answers went in whole: the world was made, or the printout printed.
void expect_dialogue_done(const Dialogue& d, const TempDir& dir, const JobRun& run) {
    EXPECT_EQ(run.status, 0) << run.screen;
    if (d.creator) {
        const std::string nations = read_file(dir / "DATA/krvnat");
        ASSERT_GE(nations.size(), 44u);
        EXPECT_EQ(nations.substr(0, 9), std::string("Highland\0", 9));
        EXPECT_EQ(nations.substr(19, 7), std::string("Warden\0", 7));
        const char masked[6] = {'t' ^ password_mask, 'i' ^ password_mask, 'd' ^ password_mask,
                                'e' ^ password_mask, '5' ^ password_mask, 0};
        EXPECT_EQ(nations.substr(38, 6), std::string(masked, 6));
        EXPECT_EQ(sha256_hex(read_file(dir / "DATA/krvsect")), world_777_sector_sha256);
    } else {
        EXPECT_NE(run.screen.find("Printout for player # 3"), std::string::npos) << run.screen;
    }
}

}  // namespace

// Ctrl-Z at each prompt, with part of the answer typed before it and the rest
// after the program has been continued.  While it is stopped the terminal is
// in its own settings for the shell; after it, a prompt that reads keys is
// back in key mode, so the rest is not echoed, and no key is lost.
TEST(TerminalJob, StopAndContinueAtEachPrompt) {
    for (const Dialogue& d : dialogues) {
        for (std::size_t stop_at = 0; stop_at < d.prompts.size(); ++stop_at) {
            SCOPED_TRACE(std::string(d.name) + " at " + d.prompts[stop_at].text);
            const Prompt& prompt = d.prompts[stop_at];
            const std::string& answer = d.answers[stop_at];
            // At a line prompt the terminal itself holds what is typed until
            // Return (and drops it at Ctrl-Z, as for any program): the whole
            // answer comes after the resume.  At a key prompt about half the
            // keys go before the stop ("ti", Ctrl-Z, then "de5" and Return).
            const std::size_t before = prompt.reads_keys ? (answer.size() - 1) / 2 : 0;
            std::vector<JobStep> steps;
            for (std::size_t i = 0; i < d.prompts.size(); ++i) {
                JobStep step{d.prompts[i].text, d.answers[i], d.prompts[i].reads_keys};
                if (i == stop_at) {
                    step.type = answer.substr(0, before);
                    step.then = JobStep::Then::stop_and_continue;
                    steps.push_back(step);
                    step = JobStep{"", answer.substr(before), false};
                }
                steps.push_back(step);
            }
            TempDir dir;
            const JobRun run = run_dialogue(d, dir, steps);
            if (!run.started) GTEST_SKIP() << "no pseudo-terminal available";
            ASSERT_EQ(run.stops.size(), 1u);
            const StopSeen& stop = run.stops[0];
            ASSERT_TRUE(stop.stopped) << run.screen;
            EXPECT_TRUE(stop.restored_while_stopped);
            EXPECT_TRUE(cursor_shape_is_own(run.screen.substr(0, stop.screen_at_stop)));
            if (prompt.reads_keys) {
                EXPECT_TRUE(stop.key_mode_after_continue);
                // Up to the program's next line the screen shows at most
                // stars and the cursor shape: no key typed after the resume.
                std::string shown = run.screen.substr(stop.screen_at_stop);
                shown = shown.substr(0, shown.find("\r\n"));
                for (std::size_t at; (at = shown.find(block_cursor_sequence)) != std::string::npos;) {
                    shown.erase(at, sizeof block_cursor_sequence - 1);
                }
                EXPECT_EQ(shown.find_first_not_of('*'), std::string::npos) << shown;
            }
            expect_dialogue_done(d, dir, run);
            EXPECT_TRUE(run.terminal_restored);
            EXPECT_TRUE(cursor_shape_is_own(run.screen));
        }
    }
}

// A broken pipe (or any ending signal) at a prompt ends the program by that
// signal with the terminal and the cursor shape given back first.
TEST(TerminalJob, BrokenPipeAtEachPromptRestoresTheTerminal) {
    for (const Dialogue& d : dialogues) {
        for (std::size_t end_at = 0; end_at < d.prompts.size(); ++end_at) {
            SCOPED_TRACE(std::string(d.name) + " at " + d.prompts[end_at].text);
            std::vector<JobStep> steps;
            for (std::size_t i = 0; i < end_at; ++i) {
                steps.push_back(JobStep{d.prompts[i].text, d.answers[i], d.prompts[i].reads_keys});
            }
            JobStep last{d.prompts[end_at].text, "", d.prompts[end_at].reads_keys};
            last.then = JobStep::Then::send_signal;
            last.signal = SIGPIPE;
            steps.push_back(last);
            TempDir dir;
            const JobRun run = run_dialogue(d, dir, steps);
            if (!run.started) GTEST_SKIP() << "no pseudo-terminal available";
            EXPECT_EQ(run.status, 128 + SIGPIPE) << run.screen;
            EXPECT_TRUE(run.terminal_restored);
            EXPECT_TRUE(cursor_shape_is_own(run.screen)) << run.screen;
            if (d.creator) {
                EXPECT_FALSE(path_exists(dir / "DATA/krvsect"));
            }
            EXPECT_EQ(run.screen.find("Printout for player"), std::string::npos);
        }
    }
}

// The block cursor of the creator's dialogue is set only where the terminal
// understands the sequence, and the terminal's own shape is back at the end.
// A terminal without escape sequences gets no ESC byte at all.
TEST(TerminalJob, CursorShapeFollowsTheTerminalType) {
    struct Case {
        const char* term;  // "NAME=value", or the bare name to remove it
        bool escapes;
    } cases[] = {{"TERM=xterm", true}, {"TERM=dumb", false}, {"TERM", false}, {"TERM=", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        TempDir dir;
        const JobRun run = run_terminal_job(krvcre, {"777"},
                                            {{"Name for Country 0? ", "Highland\r"},
                                             {"Representative's name? ", "Warden\r"},
                                             {"Enter password: ", "tide5\r", true}},
                                            dir.path, {"KRV_TEST_CLOCK=1000000000", c.term});
        if (!run.started) GTEST_SKIP() << "no pseudo-terminal available";
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.screen.find("All praise to Warden of Highland!"), std::string::npos) << run.screen;
        if (c.escapes) {
            EXPECT_NE(run.screen.find(block_cursor_sequence), std::string::npos);
            // The terminal's own shape is the last thing the program sends.
            const std::size_t reset = run.screen.rfind(own_cursor_sequence);
            ASSERT_NE(reset, std::string::npos);
            EXPECT_EQ(run.screen.find("\033", reset + 1), std::string::npos);
            EXPECT_GT(reset, run.screen.find("World creation number = 777"));
        } else {
            EXPECT_EQ(run.screen.find('\033'), std::string::npos) << run.screen;
        }
        EXPECT_TRUE(run.terminal_restored);
    }
}

// Input that never ends a line: each answer takes its share of the bytes and
// the creation goes on as with any other text.
TEST(EndlessInput, CreatorOnDevZeroMakesAWorld) {
    if (!path_exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero here";
    TempDir dir;
    const FileInputRun run =
        run_program_with_input_file(krvcre, {"777"}, "/dev/zero", dir.path, 20, {"KRV_TEST_CLOCK=1000000000"});
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_NE(run.result.out.find("World creation number = 777"), std::string::npos);
    const std::string nations = read_file(dir / "DATA/krvnat");
    ASSERT_EQ(nations.size(), country_count * sizeof(NationRecord));
    // Zero bytes for name, representative and password, each cut to its
    // field; between them country 0's own byte 127.
    EXPECT_EQ(nations.substr(0, 44), std::string(44, '\0').replace(36, 2, "\x7f\0", 2));
    EXPECT_EQ(sha256_hex(read_file(dir / "DATA/krvsect")), world_777_sector_sha256);
}

namespace {

// What the terminal control sends to a screen, caught at a pseudo-terminal
// (or a pipe) standing in for standard output.
std::string screen_bytes(bool terminal, const char* term) {
    int reader = -1, writer = -1;
    if (terminal) {
        if (openpty(&reader, &writer, nullptr, nullptr, nullptr) != 0) return "no terminal";
        termios raw{};
        tcgetattr(writer, &raw);
        raw.c_oflag &= static_cast<tcflag_t>(~OPOST);  // the bytes as sent
        tcsetattr(writer, TCSANOW, &raw);
    } else {
        int ends[2];
        if (pipe(ends) != 0) return "no pipe";
        reader = ends[0];
        writer = ends[1];
    }
    const char* old_term = std::getenv("TERM");
    const std::string saved_term = old_term != nullptr ? old_term : "";
    if (term != nullptr) setenv("TERM", term, 1);
    else unsetenv("TERM");
    std::fflush(stdout);
    const int saved_out = dup(STDOUT_FILENO);
    dup2(writer, STDOUT_FILENO);
    move_and_clear(25, 1);
    std::fputs("x", stdout);
    move_cursor(30, 100);
    clear_screen();
    set_attributes(1, 7);
    reset_attributes();
    std::fflush(stdout);
    dup2(saved_out, STDOUT_FILENO);
    close(saved_out);
    close(writer);
    if (old_term != nullptr) setenv("TERM", saved_term.c_str(), 1);
    else unsetenv("TERM");
    std::string bytes;
    char chunk[256];
    fcntl(reader, F_SETFL, O_NONBLOCK);
    for (ssize_t got; (got = read(reader, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(got));
    close(reader);
    return bytes;
}

}  // namespace

TEST(TerminalControl, PlainOutputForTerminalsWithoutEscapes) {
    const std::string sequences = "\033[25;1H\033[Kx\033[25;80H\033[2J\033[1;7m\033[0m";
    struct Case {
        bool terminal;
        const char* term;
        std::string expected;
    } cases[] = {
        {true, "xterm", sequences},
        {true, "dumb", "\nx\n"},
        {true, nullptr, "\nx\n"},
        {true, "", "\nx\n"},
        // A file or a pipe keeps every byte of the output, whatever TERM says.
        {false, "dumb", sequences},
        {false, nullptr, sequences},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.terminal ? "terminal, TERM=" : "pipe, TERM=") + (c.term ? c.term : "(unset)"));
        EXPECT_EQ(hex_bytes(screen_bytes(c.terminal, c.term)), hex_bytes(c.expected));
    }
}

// Started with no shell's job control (the program leads its own session,
// as under setsid), Ctrl-Z cannot stop it: the system drops the stop.  The
// program then carries on in key mode, so the rest of the password is still
// not echoed.
TEST(TerminalJob, CtrlZWithoutJobControlKeepsKeyMode) {
    TempDir dir;
    const TerminalRun run = run_in_terminal(krvcre, {"777"},
                                            {{"Name for Country 0? ", "Highland\r"},
                                             {"Representative's name? ", "Warden\r"},
                                             {"Enter password: ", "ti\x1a" "de5\r"}},
                                            dir.path, fixed_clock);
    if (!run.started) GTEST_SKIP() << "no pseudo-terminal available";
    EXPECT_EQ(run.status, 0) << run.screen;
    EXPECT_EQ(run.screen.find("de5"), std::string::npos) << run.screen;
    const char masked[6] = {'t' ^ password_mask, 'i' ^ password_mask, 'd' ^ password_mask,
                            'e' ^ password_mask, '5' ^ password_mask, 0};
    EXPECT_EQ(read_file(dir / "DATA/krvnat").substr(38, 6), std::string(masked, 6));
    EXPECT_TRUE(run.terminal_restored);
}
#endif
