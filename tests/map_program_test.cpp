// The real krvmap on handmade worlds and on the reference worlds: its
// pictures decoded with libpng and held against the printout's map, its
// refusals, and the file it leaves (or does not leave) behind.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "map_fixture.h"
#include "map_png_support.h"
#include "reference_figures.h"

namespace {

const char cheating[] = "\nHey!  No cheating!  I just marked you down, buddy.\n";

Colour designation_colour(char letter) {
    const char* at = std::strchr(designation_characters, letter);
    return designation_colours[at - designation_characters];
}

}  // namespace

// The player's picture of the small world at 4 pixels: what the printout
// would show, where, and the ring around the country's own land only.
TEST(MapProgram, PlayerViewShowsWhatThePrintoutShowsAroundTheOrigin) {
    TempDir dir;
    write_world_files(dir, small_world());
    const RunResult run = run_map(dir, {"-z", "4"}, "3abc\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "KRAVON Map Utility: by the Kravon administration team\n"
              "\nList of current players\n"
              "\t0 - Warden of Highland, currently not active.\n"
              "\t3 - Rep3 of Three, currently not active.\n"
              "\t5 - Rep5 of Five, currently not active.\n"
              "\nPrint out which country number? "
              "\nPrinting the Kravon of Three.\n\n"
              "\nPlease enter the password. ***"
              "\nPlease wait.  I'm a little busy right now.\n");
    const DecodedPng png = decode_png(read_file(dir / "krvmap.png"));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 88 * 4);
    EXPECT_GT(png.height, 88 * 4);
    EXPECT_EQ(png.bit_depth, 8);
    EXPECT_EQ(png.colour_type, 2);  // RGB
    EXPECT_EQ(png.interlace, 0);

    const int z = 4;
    struct CellCase {
        int x, y;  // relative to country 3's origin
        Colour colour;
        bool ringed;
    };
    const CellCase cases[] = {
        {0, 0, designation_colours[4], true},                     // its capital, at the centre
        {1, 0, unknown_colour, false},                            // country 5's harbour east of it
        {0, -1, designation_colours[designation_sea], false},     // sea to the north
        {-1, 0, designation_colours[designation_wilderness], false},
        {1, -1, unseen_colour, false},                            // diagonal: out of reach
        {2, 5, designation_colours[designation_mine], true},      // its mine, 2 east and 5 south
        {5, 2, unseen_colour, false},                             // the same, x and y swapped
        {44, 44, unseen_colour, false},
    };
    for (const CellCase& c : cases) {
        const int column = c.x + 43;
        const int row = c.y + 43;
        EXPECT_EQ(cell_colour(png, z, column, row), c.colour) << c.x << "," << c.y;
        const Colour edge = pixel(png, column * z, row * z + 1);
        EXPECT_EQ(edge, c.ringed ? country_colours[3] : c.colour) << "ring at " << c.x << "," << c.y;
    }
}

// The deity sees every sector; the rings tell it every country's land but
// not its own (owner 0 is also the owner of all unclaimed land).
TEST(MapProgram, DeityViewRingsEveryCountrysLandInItsColour) {
    TempDir dir;
    write_world_files(dir, small_world());
    const RunResult run = run_map(dir, {"-o", "deity.png"}, "0tide5\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const DecodedPng png = decode_png(read_file(dir / "deity.png"));
    ASSERT_TRUE(png.ok);
    const int z = 8;
    // The deity's origin is absolute (0, 0): absolute (x, y) is cell (x + 43, y + 43).
    EXPECT_EQ(cell_colour(png, z, 11 + 43, 20 + 43), unknown_colour);
    EXPECT_EQ(pixel(png, (11 + 43) * z + z - 1, (20 + 43) * z + 3), country_colours[5]);
    EXPECT_EQ(pixel(png, (10 + 43) * z + 3, (20 + 43) * z), country_colours[3]);
    EXPECT_EQ(cell_colour(png, z, 10 + 43, 19 + 43), designation_colours[designation_sea]);
    const Colour wild = designation_colours[designation_wilderness];
    EXPECT_EQ(pixel(png, (30 + 43) * z, (30 + 43) * z), wild);
    EXPECT_EQ(cell_colour(png, z, 0, 0), wild);
    for (int x = 0; x < png.width; ++x) ASSERT_EQ(pixel(png, x, 88 * z - 1), wild) << x;
}

// Every country of the eight-country world: each cell of the picture
// against the printout's map of the same country, and the rings against the
// sector file.
TEST(MapProgram, EveryCountryOfTheReferenceWorldMatchesItsPrintout) {
    if (password_mask != world_4242_password_mask) GTEST_SKIP() << "the world's passwords are masked with 13";
    TempDir dir;
    mkdir((dir / "DATA").c_str(), 0777);
    for (const char* file : {"krvnat", "krvsect", "krvship"}) {
        write_file(dir / "DATA/" + file, read_file(std::string(KRV_TEST_WORLDS) + "/w4242/" + file));
    }
    std::vector<SectorRecord> sectors(sector_count);
    std::memcpy(sectors.data(), read_file(dir / "DATA/krvsect").data(), sizeof(SectorRecord) * sector_count);
    NationRecord nations[country_count];
    std::memcpy(nations, read_file(dir / "DATA/krvnat").data(), sizeof nations);

    const int z = 5;
    for (const CountryPrintout& country : world_4242_printouts) {
        const int p = country.country;
        const RunResult printout = run_program(KRVPRT_PATH, {}, country.keys, dir.path);
        ASSERT_EQ(printout.status, 0);
        const RunResult run = run_map(dir, {"-z", "5", "-o", "p.png"}, country.keys);
        ASSERT_EQ(run.status, 0) << p << run.err;
        const DecodedPng png = decode_png(read_file(dir / "p.png"));
        ASSERT_TRUE(png.ok) << p;

        const std::vector<std::string> lines = split_lines(printout.out);
        // The password stars, if any, come before it on the same line.
        const std::string heading = "Printout for player # " + std::to_string(p);
        const auto start = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.size() >= heading.size() && line.compare(line.size() - heading.size(), heading.size(), heading) == 0;
        });
        ASSERT_NE(start, lines.end());
        int seen = 0;
        for (int row = 0; row < world_height; ++row) {
            const std::string& line = *(start + 3 + row);
            for (int column = 0; column < world_width; ++column) {
                const char shown = line[4 + column];
                const Colour expected = shown == ' '   ? unseen_colour
                                        : shown == '?' ? unknown_colour
                                                       : designation_colour(shown);
                ASSERT_EQ(cell_colour(png, z, column, row), expected) << "country " << p << " cell " << column << "," << row;
                seen += shown != ' ';
                const int ax = ((column - 43 + nations[p].origin_x) % 88 + 88) % 88;
                const int ay = ((row - 43 + nations[p].origin_y) % 88 + 88) % 88;
                const uint8_t owner = sectors[ay * 88 + ax].owner;
                const bool ringed = shown != ' ' && (p == 0 ? owner != 0 && owner < 8 : owner == p);
                ASSERT_EQ(pixel(png, column * z + 2, row * z), ringed ? country_colours[owner] : expected)
                    << "ring of country " << p << " cell " << column << "," << row;
            }
        }
        EXPECT_GT(seen, 0) << p;
    }
}

TEST(MapProgram, SizeFollowsZAndRingsNeedThreePixels) {
    TempDir dir;
    write_world_files(dir, small_world());
    struct SizeCase {
        const char* z;
        int width;
        bool ringed;
    };
    const SizeCase cases[] = {{"1", 88, false}, {"2", 176, false}, {"3", 264, true}, {"32", 2816, true}};
    for (const SizeCase& c : cases) {
        const RunResult run = run_map(dir, {"-z", c.z, "3"}, "3abc\n");
        ASSERT_EQ(run.status, 0) << c.z << run.err;
        const DecodedPng png = decode_png(read_file(dir / "krvmap.png"));
        ASSERT_TRUE(png.ok) << c.z;
        const int z = std::atoi(c.z);
        EXPECT_EQ(png.width, c.width) << c.z;
        EXPECT_GT(png.height, 88 * z) << c.z;
        EXPECT_EQ(cell_colour(png, z, 43, 43), designation_colours[4]) << c.z;
        EXPECT_EQ(pixel(png, 43 * z, 43 * z), c.ringed ? country_colours[3] : designation_colours[4]) << c.z;
        // Below the map comes paper, not more squares.
        EXPECT_EQ(pixel(png, png.width - 1, 88 * z), paper_colour) << c.z;
    }
}

// Refused runs: the message, the status, and nothing left behind; an
// existing picture of that name stays as it was.
TEST(MapProgram, RefusalsLeaveNoFileBehind) {
    TempDir dir;
    write_world_files(dir, small_world());
    write_file(dir / "krvmap.png", "old picture");
    struct RefusalCase {
        std::vector<std::string> args;
        const char* keys;
        int status;
        const char* message;
    };
    const RefusalCase cases[] = {
        {{}, "3xyz\n", 1, cheating},
        {{}, "9", 1, cheating},
        {{}, "4", 1, cheating},                  // an empty slot
        {{"5"}, "3abc\n", 1, cheating},          // a player may not show another country
        {{"12"}, "0tide5\n", 1, ""},             // no country: refused without a word
        {{"--", "-z4"}, "0tide5\n", 1, ""},      // after "--" a word, and no country
    };
    const std::set<std::string> before = entries(dir.path);
    for (const RefusalCase& c : cases) {
        const std::string label = c.args.empty() ? std::string(c.keys) : c.args[0] + " " + c.keys;
        const RunResult run = run_map(dir, c.args, c.keys);
        EXPECT_EQ(run.status, c.status) << label;
        EXPECT_TRUE(has(run.err, c.message)) << label << ": " << run.err;
        EXPECT_EQ(run.out, "") << label;
        EXPECT_EQ(entries(dir.path), before) << label;
        EXPECT_EQ(read_file(dir / "krvmap.png"), "old picture") << label;
    }
    const RunResult replaced = run_map(dir, {}, "3abc\n");
    EXPECT_EQ(replaced.status, 0);
    EXPECT_TRUE(decode_png(read_file(dir / "krvmap.png")).ok);
    EXPECT_EQ(entries(dir.path), before);
}

// A signal that ends krvmap while its picture stands under the temporary
// name removes that file, and the picture already there stays as it was.
TEST(MapProgram, EndingSignalLeavesNoTemporaryFile) {
    TempDir dir;
    write_world_files(dir, small_world());
    write_file(dir / "krvmap.png", "old picture");
    const std::set<std::string> before = entries(dir.path);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        PausedRun run = start_paused(KRVMAP_PATH, {}, "3abc\n", dir.path, {}, "picture written");
        ASSERT_TRUE(run.stopped) << strsignal(signal_number) << ": ended with " << run.status;
        // The pause is real: the picture's file is there under another name.
        std::set<std::string> during = entries(dir.path);
        ASSERT_EQ(during.size(), before.size() + 1) << strsignal(signal_number);
        for (const std::string& name : before) during.erase(name);
        // A short name of fixed length, whatever the picture's name.
        EXPECT_EQ(during.begin()->rfind(".krvmap-", 0), 0u) << *during.begin();
        EXPECT_EQ(during.begin()->size(), std::string(".krvmap-XXXXXX").size()) << *during.begin();

        EXPECT_EQ(finish_paused(run, signal_number), 128 + signal_number) << strsignal(signal_number);
        EXPECT_EQ(entries(dir.path), before) << strsignal(signal_number);
        EXPECT_EQ(read_file(dir / "krvmap.png"), "old picture") << strsignal(signal_number);
    }
    // Let go without a signal, the same run puts its picture in place.
    PausedRun run = start_paused(KRVMAP_PATH, {}, "3abc\n", dir.path, {}, "picture written");
    ASSERT_TRUE(run.stopped);
    EXPECT_EQ(finish_paused(run, 0), 0);
    EXPECT_EQ(entries(dir.path), before);
    EXPECT_TRUE(decode_png(read_file(dir / "krvmap.png")).ok);
}

TEST(MapProgram, PictureOnStandardOutputButNeverToATerminal) {
    TempDir dir;
    write_world_files(dir, small_world());
    const RunResult piped = run_map(dir, {"-o", "-"}, "3abc\n");
    EXPECT_EQ(piped.status, 0) << piped.err;
    const DecodedPng png = decode_png(piped.out);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(cell_colour(png, 8, 43, 43), designation_colours[4]);
    EXPECT_TRUE(has(piped.err, "\nPrinting the Kravon of Three.\n\n"));
    EXPECT_EQ(entries(dir.path), std::set<std::string>{"DATA"});

    const TerminalRun terminal = run_in_terminal(KRVMAP_PATH, {"-o", "-"}, {}, dir.path);
    ASSERT_TRUE(terminal.started);
    EXPECT_EQ(terminal.status, 2);
    EXPECT_TRUE(has(terminal.screen, "will not write a PNG picture to a terminal")) << terminal.screen;
    EXPECT_FALSE(has(terminal.screen, "Print out which")) << terminal.screen;

    const RunResult full = run_program("/bin/sh", {"-c", std::string("'") + KRVMAP_PATH + "' -o - > /dev/full"},
                                       "3abc\n", dir.path);
    EXPECT_EQ(full.status, 4);
    EXPECT_TRUE(has(full.err, "cannot write the picture to standard output: No space left on device")) << full.err;
}

// The seed-777 world's deity picture at the default size, against the
// figure this program gave when the picture was checked by eye.
TEST(MapProgram, Seed777DeityPictureMatchesItsFigure) {
    TempDir dir;
    const RunResult made =
        run_program(KRVCRE_PATH, {"777"}, "Highland\nWarden\ntide5\n", dir.path, {"KRV_TEST_CLOCK=1000000000"});
    ASSERT_EQ(made.status, 0);
    const RunResult run = run_map(dir, {}, "0tide5\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const DecodedPng png = decode_png(read_file(dir / "krvmap.png"));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 704);
    EXPECT_EQ(picture_sha256(png), world_777_deity_picture_sha256);
    // The origin, the deity's sanctuary, is the centre cell.
    EXPECT_EQ(cell_colour(png, 8, 43, 43), designation_colours[designation_sanctuary]);
}
