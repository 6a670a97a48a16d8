// krvprt against a hostile environment: output that cannot be written, a
// reader that goes away, data files that are not what they seem, a creator
// that holds the world, and names that carry terminal commands.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <thread>

#include <platform/files.h>
#include <kit/shown_text.h>

#include "printout_fixture.h"

namespace {

const char timeout_program[] = "/usr/bin/timeout";

FixtureWorld hostile_world() {
    FixtureWorld world;
    world.nations[0] = make_nation("Highland", "Warden", "tide5");
    world.nations[3] = make_nation("Three", "Rep3", "", 2);
    sector_at(world, 1, 1) = make_sector(3, 4, 40);
    world.ships = {make_ship(3, 6, 100, 12, 21)};
    return world;
}

#ifndef _WIN32
// krvprt (or the given copy of it) through the shell, so that a test can
// shape its streams and signals; a run that hangs is ended by timeout
// (status 124) and fails.
RunResult run_shaped(const TempDir& dir, const std::string& shell_line, const std::string& keys,
                     const std::string& program = KRVPRT_PATH, const RunLimits& limits = {}) {
    return run_program_limited(timeout_program, {"10", "/bin/bash", "-c", shell_line, program}, keys, dir.path, {},
                               limits);
}
#endif

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

#ifndef _WIN32
TEST(PrintoutHostile, OutputThatCannotBeWrittenEndsWithStatus4) {
    struct OutputCase {
        const char* what;
        const char* shell_line;
        const char* reason;  // in the message on standard error; nullptr when that is what failed
    };
    const OutputCase cases[] = {
        {"a full disk", "exec \"$0\" > /dev/full", "No space left on device"},
        {"a file size limit", "ulimit -f 20; exec \"$0\" > printout.txt", "File too large"},
        {"standard output closed", "exec \"$0\" >&-", "Bad file descriptor"},
        {"standard error full", "exec \"$0\" 2> /dev/full > /dev/null", nullptr},
        {"standard error closed", "exec \"$0\" 2>&- > /dev/null", nullptr},
    };
    TempDir dir;
    write_world_files(dir, hostile_world());
    for (const OutputCase& c : cases) {
        const RunResult run = run_shaped(dir, c.shell_line, "0tide5\n");
        EXPECT_EQ(run.status, 4) << c.what << "\n" << run.err;
        if (c.reason != nullptr) {
            EXPECT_TRUE(has(run.err, std::string("krvprt: the printout could not be written: ") + c.reason + "\n"))
                << c.what << "\n" << run.err;
        }
    }
    // A refused choice into a full disk keeps its own status, and says what was lost.
    const RunResult refused = run_shaped(dir, "exec \"$0\" > /dev/full", "9");
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(has(refused.err, "could not be written"));
}
#endif

#ifndef _WIN32
TEST(PrintoutHostile, AReaderThatGoesAwayEndsThePrintoutBySigpipe) {
    // With SIGPIPE in force the write kills; with it ignored (as some
    // parents leave it) the write fails with EPIPE: both end the same way,
    // quietly.  The printout is far larger than the pipe holds.
    for (const char* ignore : {"", "trap '' PIPE; "}) {
        TempDir dir;
        write_world_files(dir, hostile_world());
        const RunResult run = run_shaped(
            dir, std::string(ignore) + "\"$0\" 0 | head -c 10 > /dev/null; exit ${PIPESTATUS[0]}", "0tide5\n");
        EXPECT_EQ(run.status, 128 + SIGPIPE) << ignore << "\n" << run.err;
        EXPECT_FALSE(has(run.err, "could not be written")) << ignore;
    }
}
#else
// Windows: a pipe whose reader has gone fails the write (there is no SIGPIPE),
// and the printout ends as on POSIX, quietly, with SIGPIPE's status.
TEST(PrintoutHostile, AReaderThatGoesAwayEndsThePrintoutBySigpipe) {
    TempDir dir;
    write_world_files(dir, hostile_world());
    RunLimits gone;
    gone.stdout_reader_gone = true;
    const RunResult run = run_program_limited(KRVPRT_PATH, {"0"}, "0tide5\n", dir.path, {}, gone);
    EXPECT_EQ(run.status, 128 + SIGPIPE) << run.err;
    EXPECT_FALSE(has(run.err, "could not be written"));
}
#endif

#ifndef _WIN32
TEST(PrintoutHostile, DataFilesThatCannotBeReadEndWithStatus3) {
    struct FileCase {
        const char* what;
        std::function<void(const std::string& path)> make;
        const char* reason;
    };
    const FileCase kinds[] = {
        {"a directory", [](const std::string& path) { mkdir(path.c_str(), 0777); }, "is a directory, not a data file"},
        {"a FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0666); }, "is a FIFO, not a data file"},
        {"a link to /dev/zero", [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); },
         "is a device, not a data file"},
    };
    for (const char* file : {"krvnat", "krvsect", "krvship"}) {
        for (const FileCase& kind : kinds) {
            TempDir dir;
            write_world_files(dir, hostile_world());
            const std::string path = dir / (std::string("DATA/") + file);
            std::remove(path.c_str());
            kind.make(path);
            const RunResult run = run_shaped(dir, "exec \"$0\"", "0tide5\n");
            const std::string label = std::string(file) + " as " + kind.what;
            EXPECT_EQ(run.status, 3) << label << "\n" << run.err;
            EXPECT_TRUE(has(run.err, std::string("krvprt: cannot read .\\DATA\\") + file + ": " + kind.reason + "\n"))
                << label << "\n" << run.err;
            EXPECT_FALSE(has(run.err, "country number")) << label;
            EXPECT_EQ(run.out, "") << label;
        }
    }

    // No descriptor left: the program starts with its three standard streams
    // and room for two more, whatever the shell that ran the tests held; the
    // world's folder and its first file take them, and the next file meets
    // the limit.
    TempDir dir;
    write_world_files(dir, hostile_world());
    RunLimits five;
    five.descriptor_limit = 5;
    const RunResult run = run_shaped(dir, "exec \"$0\"", "0tide5\n", KRVPRT_PATH, five);
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(has(run.err, "krvprt: cannot read .\\DATA")) << run.err;
    EXPECT_TRUE(has(run.err, ": Too many open files\n")) << run.err;
    EXPECT_EQ(run.out, "");
}
#endif

#ifndef _WIN32
TEST(PrintoutHostile, AFileThePrintoutMayNotReadEndsWithStatus3) {
    // Root reads every file: as root the printout runs as nobody, who owns
    // the world but may not read the file.
    const PermissionsInForce in_force(KRVPRT_PATH);
    if (!in_force.unavailable().empty()) GTEST_SKIP() << in_force.unavailable();
    for (const char* file : {"krvnat", "krvsect", "krvship"}) {
        TempDir dir(in_force.base());
        write_world_files(dir, hostile_world());
        const std::string path = dir / (std::string("DATA/") + file);
        ASSERT_EQ(chmod(path.c_str(), 0), 0);
        ASSERT_TRUE(in_force.hand_over(dir.path));
        const RunResult run = run_shaped(dir, "exec \"$0\"", "0tide5\n", in_force.program(), in_force.limits());
        EXPECT_EQ(run.status, 3) << file << "\n" << run.err;
        EXPECT_TRUE(has(run.err, std::string("krvprt: cannot read .\\DATA\\") + file + ": Permission denied\n"))
            << file << "\n" << run.err;
        EXPECT_FALSE(has(run.err, "country number")) << file;
        EXPECT_EQ(run.out, "") << file;
    }
}
#endif

#ifndef _WIN32
TEST(PrintoutHostile, NoWorldHereSaysHowOneIsMade) {
    const char hint[] = "krvprt: there is no world in this directory (no .\\DATA\\krvnat); krvcre makes one\n";
    struct NoWorldCase {
        const char* what;
        bool data_folder;
        bool nation_file;
        bool hinted;
    };
    const NoWorldCase cases[] = {
        {"no DATA folder", false, false, true},
        {"no nation file", true, false, true},
        {"an empty nation file", true, true, false},
    };
    for (const NoWorldCase& c : cases) {
        TempDir dir;
        if (c.data_folder) {
            write_world_files(dir, hostile_world());
            std::remove((dir / "DATA/krvnat").c_str());
            if (c.nation_file) write_file(dir / "DATA/krvnat", "");
        }
        const RunResult run = run_shaped(dir, "exec \"$0\"", "0tide5\n");
        EXPECT_EQ(run.status, 3) << c.what;
        EXPECT_EQ(run.out, "Ooops, couldn't read nation 0\n") << c.what;
        EXPECT_EQ(has(run.err, hint), c.hinted) << c.what << "\n" << run.err;
        // Where there is no world, that one line says it all.
        if (c.hinted) {
            EXPECT_FALSE(has(run.err, "warning")) << c.what << "\n" << run.err;
        }
    }
}
#endif

#ifndef _WIN32
TEST(PrintoutHostile, FilesAreOpenedOnlyOnceTheCreatorLetsGoOfTheWorld) {
    TempDir dir;
    write_world_files(dir, hostile_world());
    // The creator's lock, held by this test: an exclusive flock on DATA/.
    const int creator_lock = open((dir / "DATA").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(creator_lock, 0);
    ASSERT_EQ(flock(creator_lock, LOCK_EX), 0);

    int console_pipe[2];
    ASSERT_EQ(pipe(console_pipe), 0);
    std::FILE* console = fdopen(console_pipe[1], "w");
    setvbuf(console, nullptr, _IONBF, 0);
    const PrintoutStreams saved = printout_streams;
    printout_streams.console = console;
    char* const old_directory = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);

    int status = -1;
    std::thread printout([&] { status = open_data_files(); });
    // The printout says that it waits before it waits; only then is the lock let go.
    std::string said;
    char c;
    while (said.find('\n') == std::string::npos && read(console_pipe[0], &c, 1) == 1) said += c;
    EXPECT_EQ(said, "krvprt: waiting for a world creation in this directory to end\n");
    EXPECT_EQ(nation_file, -1) << "nothing is opened while the creator holds the world";
    flock(creator_lock, LOCK_UN);
    printout.join();

    EXPECT_EQ(status, exit_done);
    EXPECT_GE(nation_file, 0);
    EXPECT_GE(sector_file, 0);
    EXPECT_GE(ship_file, 0);
    // The shared lock is given back after the opens: a creator gets it at once.
    EXPECT_EQ(flock(creator_lock, LOCK_EX | LOCK_NB), 0);

    close_data_files();
    close(creator_lock);
    printout_streams = saved;
    std::fclose(console);
    close(console_pipe[0]);
    EXPECT_EQ(chdir(old_directory), 0);
    std::free(old_directory);
}
#endif

TEST(PrintoutHostile, NamesWithTerminalCommandsAreDefusedOnlyAtATerminal) {
    // An operating system command (retitle the window), and DEL and a C1
    // control sequence introducer in the representative.
    const std::string title = "\x1b]2;pwned\x07";
    FixtureWorld world = hostile_world();
    world.nations[3] = make_nation(("N" + title).c_str(), ("R\x7f\x9b" + title).c_str(), "", 2);
    world.nations[3].ships_owned = 1;
    world.ships[0].fleet = '\x1b';
    TempDir dir;
    write_world_files(dir, world);

    // Into a file every byte is kept.
#ifndef _WIN32
    const RunResult filed = run_shaped(dir, "exec \"$0\" > printout.txt", "3");
    EXPECT_EQ(filed.status, 0);
    const std::string printout = read_file(dir / "printout.txt");
#else
    // (Into a pipe, as Windows has no shell here to redirect with.)
    const RunResult filed = run_program(KRVPRT_PATH, {}, "3", dir.path);
    EXPECT_EQ(filed.status, 0);
    const std::string printout = filed.out;
#endif
    EXPECT_TRUE(has(printout, "\t3 - R\x7f\x9b" + title + " of N" + title + ", currently not active.\n"));
    EXPECT_TRUE(has(printout, "\nPrinting the Kravon of N" + title + ".\n"));
    EXPECT_TRUE(has(printout, " 12,21    \x1b    100%"));

    // At a terminal each control byte shows as "?", and no escape reaches it.
    const TerminalRun shown = run_in_terminal(KRVPRT_PATH, {}, {{"country number? ", "3"}}, dir.path);
    if (!shown.started) GTEST_SKIP() << "no pseudo-terminal available";
    EXPECT_EQ(shown.status, 0) << shown.screen;
#ifndef _WIN32
    EXPECT_TRUE(has(shown.screen, "\t3 - R???]2;pwned? of N?]2;pwned?, currently not active.")) << shown.screen;
#else
    // A Windows console turns the tab into blanks on its screen.
    EXPECT_TRUE(has(shown.screen, "   3 - R???]2;pwned? of N?]2;pwned?, currently not active.")) << shown.screen;
#endif
    EXPECT_TRUE(has(shown.screen, "Printing the Kravon of N?]2;pwned?.")) << shown.screen;
    EXPECT_TRUE(has(shown.screen, " 12,21    ?    100%")) << shown.screen;
    for (const char control : {'\x1b', '\x07', '\x7f', '\x9b'}) {
        EXPECT_EQ(shown.screen.find(control), std::string::npos) << int{control};
    }
}

TEST(ShownText, OnlyControlBytesAreDefused) {
    struct ByteCase {
        unsigned char byte;
        bool control;
    };
    const ByteCase cases[] = {{0x00, true}, {0x09, true}, {0x1B, true}, {0x1F, true}, {0x20, false},
                              {0x7E, false}, {0x7F, true}, {0x80, true}, {0x9B, true}, {0x9F, true},
                              {0xA0, false}, {0xE9, false}, {0xFF, false}};
    for (const ByteCase& c : cases) {
        const char byte = static_cast<char>(c.byte);
        EXPECT_EQ(shown_character(byte, true), c.control ? '?' : byte) << int{c.byte};
        EXPECT_EQ(shown_character(byte, false), byte) << int{c.byte};
        // A terminal that shows UTF-8 gets a Latin-1 letter as its two bytes
        // (U+00nn), a control byte as "?" and ASCII as it is.
        char shown[2];
        const std::string utf8(shown, shown_character_at(shown, byte, Shown::defused_utf8));
        const std::string expected = c.control ? "?"
                                     : c.byte < 0x80
                                         ? std::string(1, byte)
                                         : std::string{static_cast<char>(0xC0 | (c.byte >> 6)), static_cast<char>(0x80 | (c.byte & 0x3F))};
        EXPECT_EQ(utf8, expected) << int{c.byte};
        EXPECT_EQ(std::string(shown, shown_character_at(shown, byte, Shown::as_is)), std::string(1, byte)) << int{c.byte};
    }
    char e_acute[2];
    EXPECT_EQ(std::string(e_acute, shown_character_at(e_acute, '\xe9', Shown::defused_utf8)), "\xc3\xa9");
    // Not a terminal: the field's bytes as they are, up to its terminator or its width.
    CapturedStream out;
    put_shown_text(out.stream(), "a\x1b" "b\0c", 5);
    put_shown_text(out.stream(), "\x9b" "defg", 3);
    EXPECT_EQ(out.text(), "a\x1b" "b\x9b" "de");
}
