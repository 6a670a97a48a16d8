// krvmap's command line and the place its picture goes: --help and
// --version, the option forms, the refusals that come before the first
// question, what -o may replace, and a write that a file size limit stops.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#endif

#include <cstring>
#include <string>
#include <vector>

#include <kravon/version.h>

#include "map_fixture.h"
#include "map_png_support.h"

namespace {

#ifndef _WIN32
bool is_regular_file(const std::string& path) {
    struct stat info{};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
#endif

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The map's z in the picture in a file of dir, 0 when there is none.
int picture_z(const TempDir& dir, const std::string& name) {
    if (!path_exists(dir / name)) return 0;
    const DecodedPng png = decode_png(read_file(dir / name));
    return png.ok && png.maps.size() == 1 ? png.maps[0].z : 0;
}

}  // namespace

TEST(MapCommandLine, HelpAndVersionAreAnsweredWhereverTheyStand) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out_start;  // the whole of standard output where whole
        bool whole;
        std::string err;
    };
    const Case cases[] = {
        {{"--version"}, 0, std::string("krvmap (Kravon administration kit) ") + kit_version + "\n", true, ""},
        {{"--help"}, 0, "Usage: krvmap [-w] [-o FILE.png] [-z PIXELS] [country]\n", false, ""},
        // Among other words too, but not as a value or after "--".
        {{"-z4", "--version"}, 0, std::string("krvmap (Kravon administration kit) ") + kit_version + "\n", true, ""},
        {{"-wo", "--help"}, 0, "", true, ""},
        {{"-t", "--", "--help"}, 3, "", true, "KRAVON Map Utility: by "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        TempDir dir;
        // A world and keys, so that a run that went on would draw.
        write_world_files(dir, small_world());
        const RunResult run = run_map(dir, c.args, "0tide5\n");
        EXPECT_EQ(run.status, c.status);
        if (c.whole) {
            EXPECT_EQ(run.out, c.out_start);
        } else {
            EXPECT_EQ(run.out.rfind(c.out_start, 0), 0u) << run.out;
            EXPECT_TRUE(has(run.out, "--help | --version\n")) << run.out;
        }
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        const std::set<std::string> written = c.args[0] == "-wo" ? std::set<std::string>{"DATA", "--help"}
                                                                   : std::set<std::string>{"DATA"};
        EXPECT_EQ(entries(dir.path), written);
    }
}

// Attached and separate values, "--", options after a country word, and the
// last of a repeated option: each run leaves exactly the picture named, at
// the size named.
TEST(MapCommandLine, OptionFormsAndTheLastOfARepeatedOptionCount) {
    struct Case {
        std::vector<std::string> args;
        const char* picture;
        int z;
    };
    const Case cases[] = {
        {{"-z4"}, "krvmap.png", 4},
        {{"-z", "4"}, "krvmap.png", 4},
        {{"-oa.png"}, "a.png", 8},
        {{"-o", "a.png"}, "a.png", 8},
        {{"-z", "4", "-z5"}, "krvmap.png", 5},
        {{"-o", "a.png", "-ob.png", "-z3"}, "b.png", 3},
        {{"3", "-z2"}, "krvmap.png", 2},          // an option after the country word
        {{"-z2", "--", "3"}, "krvmap.png", 2},    // "--" before the country word
        {{"-o", "-z.png"}, "-z.png", 8},          // a value that looks like an option
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        TempDir dir;
        write_world_files(dir, small_world());
        const RunResult run = run_map(dir, c.args, "3abc\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(entries(dir.path), (std::set<std::string>{"DATA", c.picture}));
        EXPECT_EQ(picture_z(dir, c.picture), c.z);
        // The last line names the picture as -o gave it.
        const std::string last = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
        EXPECT_EQ(last.rfind(std::string("krvmap: wrote ") + c.picture + " (", 0), 0u) << last;
        EXPECT_TRUE(ends_with(last, " pixels, country 3)\n")) << last;
    }
}

// Whatever can be refused without the world is refused at once: one line on
// standard error, no banner, no question, nothing written.
TEST(MapCommandLine, RefusalsBeforeTheFirstQuestion) {
    TempDir dir;
    write_world_files(dir, small_world());
    write_file(dir / "plain", "a file, not a directory");
    write_file(dir / "krvmap.png", "old picture");
    const std::string usage =
        "usage: krvmap [-w] [-o FILE.png] [-z PIXELS] [country]\n"
        "       krvmap -t [-w] [-o FILE.png] [-z PIXELS] FILE...\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    std::vector<Case> cases = {
        {{"-z", "0"}, 2, "krvmap: -z takes a number of pixels from 1 to 32, not \"0\"\n" + usage},
        {{"-z33"}, 2, "krvmap: -z takes a number of pixels from 1 to 32, not \"33\"\n" + usage},
        {{"-z", "8x"}, 2, "krvmap: -z takes a number of pixels from 1 to 32, not \"8x\"\n" + usage},
        {{"-z"}, 2, "krvmap: -z needs a value\n" + usage},
        {{"-o"}, 2, "krvmap: -o needs a value\n" + usage},
        {{"-o", ""}, 2, "krvmap: -o needs a file name\n" + usage},
        {{"-q"}, 2, "krvmap: unknown option '-q'\n" + usage},
        {{"--colour"}, 2, "krvmap: unknown option '--colour'\n" + usage},
        {{"-wo", "--colour", "--z"}, 2, "krvmap: unknown option '--z'\n" + usage},
        {{"-o", "missing/x.png"}, 1, "krvmap: cannot write missing/x.png: No such file or directory\n"},
        {{"-omissing/x.png"}, 1, "krvmap: cannot write missing/x.png: No such file or directory\n"},
        {{"-o", "plain/x.png"}, 1, "krvmap: cannot write plain/x.png: Not a directory\n"},
    };
#ifndef _WIN32
    // Permissions hold only for someone other than root (and Windows has no
    // permission bits to take them away with).
    if (geteuid() != 0) {
        mkdir((dir / "locked").c_str(), 0555);
        cases.push_back({{"-o", "locked/x.png"}, 1, "krvmap: cannot write locked/x.png: Permission denied\n"});
    }
#endif
    const std::set<std::string> before = entries(dir.path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const RunResult run = run_map(dir, c.args, "0tide5\n");
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(entries(dir.path), before);
        EXPECT_EQ(read_file(dir / "krvmap.png"), "old picture");
    }
}

#ifndef _WIN32
// -o replaces a regular file or a symbolic link (the link itself, never what
// it points to), and refuses anything else at the name before it writes a
// byte.
TEST(MapCommandLine, OnlyARegularFileOrALinkIsReplaced) {
    TempDir dir;
    write_world_files(dir, small_world());
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = dir / "socket";
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_path.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    struct Case {
        const char* name;
        const char* what;
    };
    std::vector<Case> cases = {{"fifo", "a FIFO"}, {"folder", "a directory"}, {"socket", "a socket"}};
    // A device node can be made by root only: /dev/null's numbers.
    if (mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) cases.push_back({"null", "a device"});
    const std::set<std::string> before = entries(dir.path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = run_map(dir, {"-o", c.name}, "3abc\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string("krvmap: ") + c.name + ": is " + c.what + ", not a regular file\n");
        EXPECT_EQ(entries(dir.path), before);
        EXPECT_FALSE(is_regular_file(dir / c.name));
    }
    close(listener);

    write_file(dir / "target.png", "old picture");
    ASSERT_EQ(symlink("target.png", (dir / "link.png").c_str()), 0);
    const RunResult linked = run_map(dir, {"-o", "link.png"}, "3abc\n");
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_TRUE(is_regular_file(dir / "link.png"));
    EXPECT_EQ(picture_z(dir, "link.png"), default_cell_size);
    EXPECT_EQ(read_file(dir / "target.png"), "old picture");
}
#endif

#ifndef _WIN32
// A file size limit makes the write fail instead of ending krvmap by
// SIGXFSZ: the message, status 1, no temporary file, the old picture kept.
TEST(MapCommandLine, AFileSizeLimitIsReportedAndKeepsTheOldPicture) {
    TempDir dir;
    write_world_files(dir, small_world());
    write_file(dir / "pic.png", "old picture");
    const std::set<std::string> before = entries(dir.path);
    RunLimits limits;
    limits.file_size_limit = 4096;
    // The deity's picture at 32 pixels is well over the limit.
    const RunResult run = run_program_limited(KRVMAP_PATH, {"-z32", "-o", "pic.png"}, "0tide5\n", dir.path, {}, limits);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(ends_with(run.err, "\nkrvmap: cannot write pic.png: File too large\n")) << run.err;
    EXPECT_EQ(entries(dir.path), before);
    EXPECT_EQ(read_file(dir / "pic.png"), "old picture");
}
#endif

// The temporary name is short and of fixed length, so a legal name of 255
// bytes is written as any other.
TEST(MapCommandLine, ANameOfTheLongestLegalLengthIsWritten) {
    TempDir dir;
    write_world_files(dir, small_world());
    const std::string name = std::string(255 - 4, 'n') + ".png";
    const RunResult run = run_map(dir, {"-o", name}, "3abc\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(entries(dir.path), (std::set<std::string>{"DATA", name}));
    EXPECT_EQ(picture_z(dir, name), default_cell_size);
}
