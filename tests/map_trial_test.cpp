// krvmap -t: a trial world's sector file as the deity's picture of a world
// with those sectors, and several of them as a contact sheet, each map found
// from its "Kravon map" chunk.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "map_fixture.h"
#include "map_png_support.h"

namespace {

const char answers[] = "Highland\nWarden\ntide5\n";

// A trial world of creation number n in dir, as "t<n>", and the creator's
// summary of its land shares: "SEA 57.2%", "MOUNTAIN 7.2%", "WILDERNESS 35.7%".
std::vector<std::string> make_trial_world(const TempDir& dir, int n) {
    const RunResult made = run_program(KRVCRE_PATH, {std::to_string(n), "-s=t" + std::to_string(n)}, "", dir.path);
    EXPECT_EQ(made.status, 1) << made.out;  // a trial world ends as a refusal
    std::vector<std::string> shares;
    // "Actual 4426 sea              (57.2%)"
    for (const std::string& line : split_lines(made.out)) {
        int count = 0;
        char name[32] = {};
        char percent[16] = {};
        if (std::sscanf(line.c_str(), "Actual %d %31s (%15[0-9.]%%)", &count, name, percent) != 3) continue;
        std::string shown = name;
        for (char& c : shown) c = static_cast<char>(c - 'a' + 'A');
        shares.push_back(shown + " " + percent + "%");
    }
    EXPECT_EQ(shares.size(), 3u);
    return shares;
}

// Whether the z x z squares of map a in picture pa are pixel for pixel those
// of map b in picture pb.
bool same_squares(const DecodedPng& pa, const MapPlace& a, const DecodedPng& pb, const MapPlace& b) {
    if (a.z != b.z) return false;
    for (int y = 0; y < 88 * a.z; ++y) {
        for (int x = 0; x < 88 * a.z; ++x) {
            if (!(pixel(pa, a.x + x, a.y + y) == pixel(pb, b.x + x, b.y + y))) return false;
        }
    }
    return true;
}

}  // namespace

// The trial world of 777 against the deity's picture of the world that
// "krvcre 777" makes: the same squares, pixel for pixel; nothing asked, no
// world read.
TEST(MapTrial, ATrialWorldIsTheDeitysPictureOfThatWorld) {
    TempDir world;
    ASSERT_EQ(run_program(KRVCRE_PATH, {"777"}, answers, world.path).status, 0);
    ASSERT_EQ(run_map(world, {}, "0tide5\n").status, 0);
    const DecodedPng deity = decode_png(read_file(world / "krvmap.png"));

    TempDir trial;
    make_trial_world(trial, 777);
    const RunResult run = run_map(trial, {"-t", "t777"}, "");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "KRAVON Map Utility: by the Kravon administration team\n"
              "krvmap: wrote krvmap.png (729 \u00d7 748 pixels, trial world t777)\n");
    EXPECT_EQ(entries(trial.path), (std::set<std::string>{"t777", "krvmap.png"}));
    const DecodedPng picture = decode_png(read_file(trial / "krvmap.png"));
    ASSERT_TRUE(deity.ok && picture.ok);
    ASSERT_EQ(deity.maps.size(), 1u);
    ASSERT_EQ(picture.maps.size(), 1u);
    const MapPlace& map = picture.maps[0];
    EXPECT_EQ(map.z, 8);
    EXPECT_EQ(map.country, 0);
    EXPECT_EQ(map.world, "-");
    EXPECT_TRUE(same_squares(picture, map, deity, deity.maps[0]));
    EXPECT_EQ(find_text(picture, "TRIAL WORLD T777", 1, map.y + 88 * 8).size(), 1u);
}

// Five trial worlds on one sheet: at the sheet's 2 pixels, four maps in the
// first row and one in the second, each map the squares of its file's own
// picture, each labelled below with its file's name and its land shares as
// the creator counted them.
TEST(MapTrial, AContactSheetShowsItsWorldsInAGridWithTheirLabels) {
    TempDir dir;
    const std::vector<int> numbers = {777, 1, 2, 3, 4};
    std::vector<std::string> files;
    std::vector<std::vector<std::string>> shares;
    for (const int n : numbers) {
        shares.push_back(make_trial_world(dir, n));
        files.push_back("t" + std::to_string(n));
    }
    std::vector<std::string> args = {"-t"};
    args.insert(args.end(), files.begin(), files.end());
    args.insert(args.end(), {"-o", "sheet.png"});
    const RunResult run = run_map(dir, args, "");
    ASSERT_EQ(run.status, 0) << run.err;
    const DecodedPng sheet = decode_png(read_file(dir / "sheet.png"));
    ASSERT_TRUE(sheet.ok);
    ASSERT_EQ(sheet.maps.size(), files.size());

    const std::vector<MapPlace>& maps = sheet.maps;
    const int step = maps[1].x - maps[0].x;
    EXPECT_GE(step, 88 * 2);
    for (std::size_t i = 0; i < maps.size(); ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_EQ(maps[i].z, 2);
        EXPECT_EQ(maps[i].world, "-");
        EXPECT_EQ(maps[i].x, maps[0].x + static_cast<int>(i % 4) * step);
        if (i < 4) {
            EXPECT_EQ(maps[i].y, maps[0].y);
        } else {
            EXPECT_GT(maps[i].y, maps[0].y + 88 * 2);
        }
        // The file's own picture at the same size.
        const RunResult single = run_map(dir, {"-t", "-z2", "-o", "single.png", files[i]}, "");
        ASSERT_EQ(single.status, 0) << single.err;
        const DecodedPng own = decode_png(read_file(dir / "single.png"));
        ASSERT_EQ(own.maps.size(), 1u);
        EXPECT_TRUE(same_squares(sheet, maps[i], own, own.maps[0]));

        // The label under the map: the name at its left edge, then the shares.
        const int below = maps[i].y + 88 * 2;
        std::vector<std::string> label = {files[i]};
        label.insert(label.end(), shares[i].begin(), shares[i].end());
        for (const std::string& text : label) {
            int under_the_map = 0;
            for (const TextPlace& found : find_text(sheet, text, 1, below, below + 6 * 9)) {
                under_the_map += text == files[i] ? found.left == maps[i].x
                                                  : found.left >= maps[i].x && found.left < maps[i].x + 88 * 2;
            }
            EXPECT_EQ(under_the_map, 1) << text;
        }
    }
}

// A trial world's file is read by the world reader's rules: a file that is
// not there or is no regular file stops the run with its name and the
// reason, and so does one whose size no sector file has (longer than one, or
// without one whole row); a short one is read as zero past its end with one
// warning.
TEST(MapTrial, ATrialFileIsReadByTheReadersRules) {
    TempDir dir;
    make_trial_world(dir, 777);
    const std::string sectors = read_file(dir / "t777");
    write_file(dir / "short", sectors.substr(0, 100000));
    write_file(dir / "one_row", sectors.substr(0, 2816));
    write_file(dir / "less_than_a_row", sectors.substr(0, 2815));
    write_file(dir / "longer", sectors + "x");
    write_file(dir / "empty", "");
    mkdir((dir / "DATA").c_str(), 0755);
    write_file(dir / "DATA/krvnat", std::string(1136, 'n'));
#ifndef _WIN32
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
#endif
    ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
    const std::string expected = " bytes, where a sector file has 247808 (a cut-off one at least 2816, one row)\n";
    const std::string short_warning = "the file ends before this record is whole (it and the rest read as zero)\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // after the banner
        bool picture;
    };
    const Case cases[] = {
        {{"-t", "missing"}, 3, "krvmap: cannot read missing: No such file or directory\n", false},
#ifndef _WIN32
        // (Windows has no FIFO that can take a file's name.)
        {{"-t", "t777", "fifo"}, 3, "krvmap: cannot read fifo: is a FIFO, not a data file\n", false},
#endif
        {{"-t", "folder"}, 3, "krvmap: cannot read folder: is a directory, not a data file\n", false},
        {{"-t", "DATA/krvnat"}, 3, "krvmap: DATA/krvnat is not a sector file: 1136" + expected, false},
        {{"-t", "t777", "longer"}, 3, "krvmap: longer is not a sector file: 247809" + expected, false},
        {{"-t", "less_than_a_row"}, 3, "krvmap: less_than_a_row is not a sector file: 2815" + expected, false},
        {{"-t", "empty"}, 3, "krvmap: empty is not a sector file: 0" + expected, false},
        {{"-t", "short"}, 0,
         "krvmap: warning: damaged file short, first bad record 3125: " + short_warning +
             "krvmap: wrote krvmap.png (729 \u00d7 748 pixels, trial world short)\n",
         true},
        {{"-t", "one_row"}, 0,
         "krvmap: warning: damaged file one_row, first bad record 88: " + short_warning +
             "krvmap: wrote krvmap.png (729 \u00d7 748 pixels, trial world one_row)\n",
         true},
        {{"-t", "t777", "short", "-z1"}, 0,
         "krvmap: warning: damaged file short, first bad record 3125: " + short_warning +
             "krvmap: wrote krvmap.png (194 \u00d7 167 pixels, 2 trial worlds)\n",
         true},
    };
    const std::string banner = "KRAVON Map Utility: by the Kravon administration team\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const RunResult run = run_map(dir, c.args, "");
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, banner + c.err);
        EXPECT_EQ(path_exists(dir / "krvmap.png"), c.picture);
        if (c.picture) {
            // The size the last line gives is the picture's.
            const DecodedPng png = decode_png(read_file(dir / "krvmap.png"));
            const std::string size = std::to_string(png.width) + " \u00d7 " + std::to_string(png.height) + " pixels";
            EXPECT_TRUE(has(run.err, "(" + size + ", ")) << size;
        }
        std::remove((dir / "krvmap.png").c_str());
    }
    const RunResult none = run_map(dir, {"-t"}, "");
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(has(none.err, "krvmap: -t needs a trial world's sector file, or several\n")) << none.err;
}
