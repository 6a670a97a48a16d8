// The real krvmap on handmade worlds and on the reference worlds: its
// pictures decoded with libpng, each map found from its "Kravon map" chunk
// and held against the printout's map; coordinates, text and rings as the
// picture grows; the owners' map; and the file it leaves (or does not
// leave) behind.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "map_fixture.h"
#include "map_png_support.h"
#include "reference_figures.h"

namespace {

const char cheating[] = "\nHey!  No cheating!  I just marked you down, buddy.\n";

// The picture in a file of dir, with its one map.
struct OneMap {
    DecodedPng png;
    MapPlace map;
};

OneMap read_one_map(const std::string& path) {
    OneMap picture{decode_png(read_file(path)), {}};
    EXPECT_TRUE(picture.png.ok) << path;
    EXPECT_EQ(picture.png.maps.size(), 1u) << path;
    if (!picture.png.maps.empty()) picture.map = picture.png.maps.front();
    return picture;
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
              "\nPlease wait.  I'm a little busy right now.\n"
              "krvmap: wrote krvmap.png (377 \u00d7 405 pixels, country 3)\n");
    const OneMap picture = read_one_map(dir / "krvmap.png");
    const DecodedPng& png = picture.png;
    EXPECT_EQ(png.bit_depth, 8);
    EXPECT_EQ(png.colour_type, 2);  // RGB
    EXPECT_EQ(png.interlace, 0);
    const MapPlace& map = picture.map;
    // No creation log in this world: no creation number.
    EXPECT_EQ(map.z, 4);
    EXPECT_EQ(map.columns, 88);
    EXPECT_EQ(map.rows, 88);
    EXPECT_EQ(map.country, 3);
    EXPECT_EQ(map.world, "-");
    EXPECT_GE(png.width, map.x + 88 * 4);
    EXPECT_GT(png.height, map.y + 88 * 4);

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
        EXPECT_EQ(cell_colour(png, map, column, row), c.colour) << c.x << "," << c.y;
        EXPECT_EQ(cell_pixel(png, map, column, row, 0, 1), c.ringed ? country_colours[3] : c.colour)
            << "ring at " << c.x << "," << c.y;
    }
}

// Every country of the eight-country world: each cell of the picture
// against the printout's map of the same country, and the rings against the
// sector file.
TEST(MapProgram, EveryCountryOfTheReferenceWorldMatchesItsPrintout) {
    if (password_mask != world_4242_password_mask) GTEST_SKIP() << "the world's passwords are masked with 13";
    const World4242 world;
    const TempDir& dir = world.dir;
    for (const CountryPrintout& country : world_4242_printouts) {
        const int p = country.country;
        const RunResult printout = run_program(KRVPRT_PATH, {}, country.keys, dir.path);
        ASSERT_EQ(printout.status, 0);
        const std::vector<std::string> shown = printout_map(printout.out, p);
        ASSERT_EQ(shown.size(), 88u) << p;
        const RunResult run = run_map(dir, {"-z", "5", "-o", "p.png"}, country.keys);
        ASSERT_EQ(run.status, 0) << p << run.err;
        const OneMap picture = read_one_map(dir / "p.png");
        EXPECT_EQ(picture.map.country, p);
        int seen = 0;
        for (int row = 0; row < world_height; ++row) {
            for (int column = 0; column < world_width; ++column) {
                const char c = shown[row][column];
                const Colour expected = colour_of_shown(c);
                ASSERT_EQ(cell_colour(picture.png, picture.map, column, row), expected)
                    << "country " << p << " cell " << column << "," << row;
                seen += c != ' ';
                const uint8_t owner = world.owner_in_frame(p, column, row);
                const bool ringed = c != ' ' && (p == 0 ? owner != 0 && owner < 8 : owner == p);
                ASSERT_EQ(cell_pixel(picture.png, picture.map, column, row, 2, 0),
                          ringed ? country_colours[owner] : expected)
                    << "ring of country " << p << " cell " << column << "," << row;
            }
        }
        EXPECT_GT(seen, 0) << p;
    }
}

// A ringed square from its edge inwards, at every size: t = max(1, z / 8)
// pixels of ring, t of dark edge where the square has room for it and an
// inside (more than 4 t pixels), then the square's own colour; at 1 and 2
// pixels the whole square is the owner's colour.  A square without a ring
// is its colour to the edge.
TEST(MapProgram, RingsGrowWithThePictureAndHaveADarkInnerEdge) {
    TempDir dir;
    write_world_files(dir, small_world());
    struct Case {
        int z;
        int ring;
        int edge;
    };
    const Case cases[] = {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 1, 1}, {8, 1, 1},
                          {15, 1, 1}, {16, 2, 2}, {24, 3, 3}, {32, 4, 4}};
    const Colour ring = country_colours[3];
    const Colour capital = designation_colours[4];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        const RunResult run = run_map(dir, {"-z" + std::to_string(c.z)}, "3abc\n");
        ASSERT_EQ(run.status, 0) << run.err;
        const OneMap picture = read_one_map(dir / "krvmap.png");
        ASSERT_EQ(picture.map.z, c.z);
        // Country 3's capital at the origin, cell (43, 43): along its middle
        // row from the left edge, and down its middle column from the top.
        for (int i = 0; i < c.z; ++i) {
            const int from_edge = std::min(i, c.z - 1 - i);
            const Colour expected = c.z <= 2 * c.ring || from_edge < c.ring ? ring
                                    : from_edge < c.ring + c.edge          ? ring_edge_colour
                                                                           : capital;
            EXPECT_EQ(cell_pixel(picture.png, picture.map, 43, 43, i, c.z / 2), expected) << "across, " << i;
            EXPECT_EQ(cell_pixel(picture.png, picture.map, 43, 43, c.z / 2, i), expected) << "down, " << i;
            // The sea north of it has no ring.
            EXPECT_EQ(cell_pixel(picture.png, picture.map, 43, 42, i, i), designation_colours[designation_sea]) << i;
        }
    }
}

// Every 10th row's relative y in the margin on the left of the map, centred
// on its row, and every 10th column's tick below it; the ticks against the
// map; the text at the scale max(1, z / 8).
TEST(MapProgram, CoordinatesOnBothAxesAndTextGrowWithThePicture) {
    TempDir dir;
    write_world_files(dir, small_world());
    for (const int z : {1, 8, 16, 32}) {
        SCOPED_TRACE(z);
        const int s = z / 8 > 1 ? z / 8 : 1;
        const RunResult run = run_map(dir, {"-z" + std::to_string(z)}, "3abc\n");
        ASSERT_EQ(run.status, 0) << run.err;
        const OneMap picture = read_one_map(dir / "krvmap.png");
        const DecodedPng& png = picture.png;
        const MapPlace& map = picture.map;
        for (int y = -40; y <= 40; y += 10) {
            const int row_centre = map.y + (y + 43) * z + z / 2;
            std::vector<TextPlace> labels;
            for (const TextPlace& found : find_text(png, std::to_string(y), s, row_centre - glyph_height * s,
                                                    row_centre + glyph_height * s)) {
                if (found.left < map.x) labels.push_back(found);
            }
            ASSERT_EQ(labels.size(), 1u) << "row " << y;
            EXPECT_LE(std::abs(labels[0].top + glyph_height * s / 2 - row_centre), s / 2) << "row " << y;
            EXPECT_LT(labels[0].left + text_width_in_font(std::to_string(y), s), map.x - s) << "row " << y;
            EXPECT_EQ(pixel(png, map.x - 1, row_centre), ink_colour) << "tick of row " << y;
            // Rows between the labelled ones have no tick.
            EXPECT_EQ(pixel(png, map.x - 1, row_centre + z), paper_colour) << "row " << y + 1;
        }
        const int below_map = map.y + 88 * z;
        for (int x = -40; x <= 40; x += 10) {
            EXPECT_EQ(pixel(png, map.x + (x + 43) * z + z / 2, below_map), ink_colour) << "tick of column " << x;
        }
        // The origin's column: its label centred under it (the nearest "0":
        // the others are the last digits of -40 ... 40).
        const int origin_centre = map.x + 43 * z + z / 2;
        int nearest = png.width;
        for (const TextPlace& zero : find_text(png, "0", s, below_map, below_map + 16 * s)) {
            nearest = std::min(nearest, std::abs(zero.left + text_width_in_font("0", s) / 2 - origin_centre));
        }
        EXPECT_LE(nearest, s);
        // The title at the same scale.
        EXPECT_EQ(find_text(png, "COUNTRY 3, THREE", s, below_map).size(), 1u);
    }
}

// The legend lists every designation in the picture, the unknown colour and
// each country with its name, each entry whole at every size; at 1 pixel the
// picture is as wide as its widest entry needs and the map stays at the left.
TEST(MapProgram, LegendIsNeverCut) {
    const World4242 world;
    const TempDir& dir = world.dir;
    // The deity's printout shows the letters of its own land and of natural
    // terrain, "?" for all the rest.
    std::set<char> letters;
    for (const std::string& row : printout_map(run_program(KRVPRT_PATH, {}, "\x30", dir.path).out, 0)) {
        letters.insert(row.begin(), row.end());
    }
    ASSERT_GT(letters.size(), 10u);
    std::vector<std::string> entries;
    for (int d = 0; d < designation_count; ++d) {
        if (letters.count(designation_characters[d]) != 0) entries.push_back(designation_table[d].name);
    }
    entries.push_back("unknown (?)");
    for (int n = 1; n < country_count; ++n) entries.push_back(std::to_string(n) + ": " + world.name(n));
    for (int z = 1; z <= 32; ++z) {
        SCOPED_TRACE(z);
        const int s = z / 8 > 1 ? z / 8 : 1;
        const RunResult run = run_map(dir, {"-z", std::to_string(z)}, "\x30");
        ASSERT_EQ(run.status, 0) << run.err;
        const OneMap picture = read_one_map(dir / "krvmap.png");
        const int below_map = picture.map.y + 88 * z;
        for (const std::string& entry : entries) {
            EXPECT_FALSE(find_text(picture.png, entry, s, below_map).empty()) << entry;
        }
        if (z == 1) {
            EXPECT_GT(picture.png.width, picture.map.x + 88 + 2);
            EXPECT_LT(picture.map.x, 32);
        }
    }
}

// The owners' map of the eight-country world: every sector the printout
// lets the country know is owned is filled with its owner's colour, every
// other one is what the printout's character for it shows; the legend names
// the countries told.
TEST(MapProgram, OwnersMapShowsNoMoreThanThePrintout) {
    if (password_mask != world_4242_password_mask) GTEST_SKIP() << "the world's passwords are masked with 13";
    const World4242 world;
    const TempDir& dir = world.dir;
    for (const int p : {0, 6}) {
        SCOPED_TRACE(p);
        const CountryPrintout& country = world_4242_printouts[p];
        const std::vector<std::string> shown = printout_map(run_program(KRVPRT_PATH, {}, country.keys, dir.path).out, p);
        ASSERT_EQ(shown.size(), 88u);
        const RunResult run = run_map(dir, {"-w", "-z5", "-o", "owners.png"}, country.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        const OneMap picture = read_one_map(dir / "owners.png");
        int filled = 0;
        for (int row = 0; row < world_height; ++row) {
            for (int column = 0; column < world_width; ++column) {
                const uint8_t owner = world.owner_in_frame(p, column, row);
                const char c = shown[row][column];
                const bool told = c != ' ' && (p == 0 ? owner != 0 && owner < 8 : owner == p);
                const Colour expected = told ? country_colours[owner] : colour_of_shown(c);
                filled += told;
                // The middle and a corner: the owners' map has no rings.
                ASSERT_EQ(cell_colour(picture.png, picture.map, column, row), expected) << column << "," << row;
                ASSERT_EQ(cell_pixel(picture.png, picture.map, column, row, 0, 0), expected) << column << "," << row;
            }
        }
        EXPECT_GT(filled, 0);
        const int below_map = picture.map.y + 88 * 5;
        for (int n = 1; n < country_count; ++n) {
            const std::string entry = std::to_string(n) + ": " + world.name(n);
            EXPECT_EQ(find_text(picture.png, entry, 1, below_map).size(), p == 0 || n == p ? 1u : 0u) << entry;
        }
    }
}

// Refused choices: the message, the status, and nothing left behind; an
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
        {{"-w", "5"}, "3abc\n", 1, cheating},    // nor its owners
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
#ifndef _WIN32
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
#else
    // Windows has no SIGPIPE to send: a program there learns of a reader
    // gone only from a failed write.
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
#endif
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

#ifndef _WIN32
TEST(MapProgram, PictureOnStandardOutputButNeverToATerminal) {
    TempDir dir;
    write_world_files(dir, small_world());
    const RunResult piped = run_map(dir, {"-o", "-"}, "3abc\n");
    EXPECT_EQ(piped.status, 0) << piped.err;
    const DecodedPng png = decode_png(piped.out);
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.maps.size(), 1u);
    EXPECT_EQ(cell_colour(png, png.maps[0], 43, 43), designation_colours[4]);
    EXPECT_TRUE(has(piped.err, "\nPrinting the Kravon of Three.\n\n"));
    // The picture went where the person sent it: no line says so.
    EXPECT_FALSE(has(piped.err, "krvmap: wrote")) << piped.err;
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

    // A reader that went away, with SIGPIPE ignored so that the write sees
    // EPIPE: krvmap ends by SIGPIPE all the same, without a message.
    RunLimits gone;
    gone.stdout_reader_gone = true;
    gone.sigpipe_ignored = true;
    const RunResult broken = run_program_limited(KRVMAP_PATH, {"-o", "-"}, "3abc\n", dir.path, {}, gone);
    EXPECT_EQ(broken.status, 128 + SIGPIPE);
    EXPECT_FALSE(has(broken.err, "cannot write")) << broken.err;
}
#endif

// The seed-777 world's deity picture at the default size: its title and
// chunk, the same bytes whenever it is drawn, and the figure this program
// gave when the picture was checked by eye.
TEST(MapProgram, Seed777DeityPictureMatchesItsFigure) {
    TempDir dir;
    const RunResult made =
        run_program(KRVCRE_PATH, {"777"}, "Highland\nWarden\ntide5\n", dir.path, {"KRV_TEST_CLOCK=1000000000"});
    ASSERT_EQ(made.status, 0);
    const RunResult run = run_program(KRVMAP_PATH, {}, "0tide5\n", dir.path, {"KRV_TEST_CLOCK=1000000000"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(has(run.err, "\nkrvmap: wrote krvmap.png (729 \u00d7 748 pixels, country 0)\n")) << run.err;
    const std::string bytes = read_file(dir / "krvmap.png");
    const OneMap picture = read_one_map(dir / "krvmap.png");
    const MapPlace& map = picture.map;
    EXPECT_EQ(map.z, 8);
    EXPECT_EQ(map.country, 0);
    EXPECT_EQ(map.world, "777");
    // The origin, the deity's sanctuary, is the centre cell.
    EXPECT_EQ(cell_colour(picture.png, map, 43, 43), designation_colours[designation_sanctuary]);
    const int below_map = map.y + 88 * 8;
    EXPECT_EQ(find_text(picture.png, "WORLD 777 - COUNTRY 0, HIGHLAND", 1, below_map).size(), 1u);
    EXPECT_EQ(find_text(picture.png, "COLUMNS AND ROWS FROM THE COUNTRY'S ORIGIN, -43 ... 44", 1, below_map).size(), 1u);
    EXPECT_EQ(picture_sha256(picture.png), world_777_deity_picture_sha256);

    // No date or time in a picture: a day later, the same bytes.
    const RunResult again = run_program(KRVMAP_PATH, {}, "0tide5\n", dir.path, {"KRV_TEST_CLOCK=1000086400"});
    ASSERT_EQ(again.status, 0);
    EXPECT_EQ(read_file(dir / "krvmap.png"), bytes);
    for (const std::string& chunk : picture.png.chunks) EXPECT_NE(chunk, "tIME");
}
