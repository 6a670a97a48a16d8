// The real krvprt on small handmade worlds: arguments, refusals, passwords,
// which stream carries what, files left untouched, damaged files.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <map>

#include <platform/seams.h>
#include <platform/keyboard.h>

#include "printout_fixture.h"
#include "printout_run.h"

namespace {

// Both a refused country choice and a wrong password print this text, the first on standard
// output, the second on standard error, so the tests check the stream as well as the words. The
// array's sizeof minus 1 is the length without the closing zero.
const char cheating[] = "\nHey!  No cheating!  I just marked you down, buddy.\n";

// Country 0 with a five-key password, 3 and 5 with shorter ones, 6 with
// none; slot 4 has a name that is no country's, the others are blank.
FixtureWorld small_world() {
    FixtureWorld world;
    world.nations[0] = make_nation("Highland", "Warden", "tide5");
    world.nations[3] = make_nation("Three", "Rep3", "abc", 2, 10, 20);
    // A zero count would end this country's ship report at "You have no ships." before any ship is
    // listed.
    world.nations[3].ships_owned = 1;
    world.nations[5] = make_nation("Five", "Rep5", "xy", 2);
    world.nations[6] = make_nation("Six", "Rep6", "", 2);
    world.nations[4] = make_nation("#hash", "Rep4", "", 2);
    // In file order: owner 0, designation 2, efficiency 99, six zero fields, then 127 of the first
    // commodity.
    sector_at(world, 0, 0) = sector_bytes({0, 2, 99, 0, 0, 0, 0, 0, 0, 127});
    // Absolute (10, 20) is also nation 3's origin, so country 3 sees this sector as its own (0,
    // 0).
    sector_at(world, 10, 20) = make_sector(3, 4, 40);
    // The order sets the record numbers that the damage test expects: country 3's ship is record
    // 0, the deity's is 1, and appended ships start at 2.
    world.ships = {make_ship(3, 6, 100, 12, 21), make_ship(0, 2, 80, 1, 1)};
    return world;
}

// The first key answers the country prompt and the following ones the password prompt, so
// "0tide5\n" logs in as country 0.
RunResult run_printout(const TempDir& dir, const std::vector<std::string>& args, const std::string& keys) {
    return run_program(KRVPRT_PATH, args, keys, dir.path);
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The closing newline keeps longer numbers from matching: player 1 is not found in the line of
// player 12.
std::string printed_line(int p) { return "Printout for player # " + std::to_string(p) + "\n"; }

std::vector<std::string> warnings(const std::string& err) {
    std::vector<std::string> found;
    for (const std::string& line : split_lines(err)) {
        if (has(line, "warning")) found.push_back(line);
    }
    return found;
}

}  // namespace

TEST(PrintoutDriver, StreamsAndSectionOrder) {
    TempDir dir;
    write_world_files(dir, small_world());
    const RunResult run = run_printout(dir, {}, "0tide5\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "KRAVON Printout Utility: by the Kravon administration team\n"
              "\nLooking for memory... \n"
              "\nPrint out which country number? "
              "\nPlease enter the password. "
              "\nPlease wait.  I'm a little busy right now.\n");
    // Slots 1, 2 and 7 are blank and get no line, while slot 4 is listed although it cannot be
    // chosen. The five stars stand for the five password keys and run straight into the report.
    // The final 4444 opens the map's heading of tens: columns -43 to -40 each give 4.
    const std::string start =
        "\nList of current players\n"
        "\t0 - Warden of Highland, currently not active.\n"
        "\t3 - Rep3 of Three, currently not active.\n"
        "\t4 - Rep4 of #hash, currently not active.\n"
        "\t5 - Rep5 of Five, currently not active.\n"
        "\t6 - Rep6 of Six, currently not active.\n"
        "\nPrinting the Kravon of Highland.\n\n"
        "*****Printout for player # 0\n"
        "    4444";
    EXPECT_EQ(run.out.substr(0, start.size()), start);
    // The deity's census counts the whole world, 88 * 88 = 7744 sectors, and its ship report
    // counts both ships whoever owns them.
    const std::string sections[] = {"\f\n",
                                    "\nCensus Report: Country #0.\n",
                                    "  7744 sectors\n",
                                    "\n\nShip Report: Country #0.\n",
                                    "2 ship(s)\n\nNation...\nNaval...\nPower...\n"};
    std::size_t at = 0;
    for (const std::string& section : sections) {
        // Searching from the end of the previous match proves the order: a section that appears
        // only too early is not found.
        const std::size_t found = run.out.find(section, at);
        ASSERT_NE(found, std::string::npos) << section;
        at = found + section.size();
    }
    // The last section has to end where the output ends, so nothing may follow "Power...".
    EXPECT_EQ(at, run.out.size());
}

TEST(PrintoutDriver, CountryArgument) {
    struct ArgumentCase {
        std::vector<std::string> args;
        // The keys say who is asking, the arguments which country is to be printed.
        std::string keys;
        int status;
        int printed;  // -1: nothing printed
        // Tells two refusals apart: a bad choice or a foreign country brings the message, while an
        // unusable argument ends with status 1 and no message.
        bool cheating_on_stdout;
    };
    // Leading digits are enough, so "3abc" and "03" both give 3, while "x3" starts with none.
    // 65539 is 65536 + 3 and would become 3 if it were cut to 16 bits.
    const ArgumentCase cases[] = {
        {{"3"}, "3abc\n", 0, 3, false},
        {{"3"}, "0tide5\n", 0, 3, false},   // the deity prints anyone
        {{"3"}, "5xy\n", 1, -1, true},      // nobody else prints another country
        {{"3"}, "a", 1, -1, true},          // the choice is refused first
        {{"x3"}, "0tide5\n", 1, -1, false},
        {{"8"}, "0tide5\n", 1, -1, false},
        {{"12"}, "0tide5\n", 1, -1, false},
        {{"65539"}, "0tide5\n", 1, -1, false},  // not country 3 by wrapping
        {{"3abc"}, "0tide5\n", 0, 3, false},
        {{"03"}, "3abc\n", 0, 3, false},
        {{"5", "3"}, "3abc\n", 0, 3, false},    // only the last argument counts
        {{"3", "x"}, "3abc\n", 1, -1, false},
        {{"6"}, "6", 0, 6, false},
        {{"2"}, "0tide5\n", 0, 2, false},       // even a blank slot, for the deity
    };
    TempDir dir;
    write_world_files(dir, small_world());
    for (const ArgumentCase& c : cases) {
        const std::string label = c.args.back() + " after " + c.keys;
        const RunResult run = run_printout(dir, c.args, c.keys);
        EXPECT_EQ(run.status, c.status) << label;
        // An argument replaces the menu, so the player list is absent even from refused runs.
        EXPECT_FALSE(has(run.out, "List of current players")) << label;
        EXPECT_EQ(has(run.out, cheating), c.cheating_on_stdout) << label;
        EXPECT_FALSE(has(run.err, cheating)) << label;
        if (c.printed >= 0) {
            EXPECT_TRUE(has(run.out, printed_line(c.printed))) << label;
            EXPECT_TRUE(has(run.out, "\nCensus Report: Country #" + std::to_string(c.printed) + ".\n")) << label;
        } else {
            EXPECT_FALSE(has(run.out, "Printout for player")) << label;
        }
    }
}

TEST(PrintoutDriver, KeysThatChooseNoCountryAreRefused) {
    TempDir dir;
    write_world_files(dir, small_world());
    // A letter, 8 and 9, a function key (0 and its scan code), a code above
    // 127, blank slot 2, slot 4 whose name begins with "#", and no key at all.
    for (const std::string& keys : std::vector<std::string>{"a", "8", "9", std::string("\0;", 2), "\xb0", "2", "4", ""}) {
        const RunResult run = run_printout(dir, {}, keys);
        // The label is in hex because some keys hold a zero byte or a code that cannot be printed.
        EXPECT_EQ(run.status, 1) << hex_bytes(keys);
        EXPECT_TRUE(has(run.out, "List of current players")) << hex_bytes(keys);
        // The message has to be the very end of standard output, so no report can follow the
        // refusal.
        EXPECT_EQ(run.out.substr(run.out.size() - (sizeof cheating - 1)), cheating) << hex_bytes(keys);
        EXPECT_FALSE(has(run.out, "Printing the Kravon")) << hex_bytes(keys);
        EXPECT_TRUE(has(run.err, "\nPrint out which country number? ")) << hex_bytes(keys);
        EXPECT_FALSE(has(run.err, "password")) << hex_bytes(keys);
    }
}

TEST(PrintoutDriver, PasswordEntry) {
    struct PasswordCase {
        std::string keys;
        int status;
        // One star for each password key taken, right or wrong; the key that ends the entry adds
        // none.
        std::string stars;
    };
    // An entry takes five keys at most. In "0tide5XYZ\n" the keys t, i, d, e and 5 give five
    // stars, and X only ends the entry. In "3ab\b\n" the three keys a, b and backspace are
    // compared with "abc" and fail.
    const PasswordCase cases[] = {
        {"0tide5\n", 0, "*****"},
        {"0tide5\r", 0, "*****"},
        {"0tide5XYZ\n", 0, "*****"},  // the sixth key ends the entry and is dropped
        {"0tide5", 0, "*****"},       // the end of input ends it like Enter
        {"0tide\n", 1, "****"},
        {"0TIDE5\n", 1, "*****"},
        {"0tidex\n", 1, "*****"},
        {"0\n", 1, ""},
        {"0ti", 1, "**"},
        {"3abc\n", 0, "***"},
        {"3abc", 0, "***"},
        {"3ab\b\n", 1, "***"},  // backspace is a key like any other
    };
    TempDir dir;
    write_world_files(dir, small_world());
    for (const PasswordCase& c : cases) {
        const RunResult run = run_printout(dir, {}, c.keys);
        const std::string name = c.keys[0] == '0' ? "Highland" : "Three";
        EXPECT_EQ(run.status, c.status) << hex_bytes(c.keys);
        const std::string after_name = "\nPrinting the Kravon of " + name + ".\n\n" + c.stars;
        ASSERT_TRUE(has(run.out, after_name)) << hex_bytes(c.keys);
        const std::size_t stars_end = run.out.find(after_name) + after_name.size();
        if (c.status == 0) {
            // 22 is the length of the expected text. Finding it right after the stars also proves
            // that no extra star was printed.
            EXPECT_EQ(run.out.substr(stars_end, 22), "Printout for player # ") << hex_bytes(c.keys);
            EXPECT_FALSE(has(run.err, cheating)) << hex_bytes(c.keys);
        } else {
            // A wrong password is told on the console, not in the printout.
            EXPECT_EQ(run.out.size(), stars_end) << hex_bytes(c.keys);
            // The prompt and the message are adjacent in this stream, so no star was echoed
            // between them.
            EXPECT_TRUE(has(run.err, "\nPlease enter the password. " + std::string(cheating))) << hex_bytes(c.keys);
        }
    }

    // A country without a password is printed without a prompt.
    const RunResult open = run_printout(dir, {}, "6");
    EXPECT_EQ(open.status, 0);
    EXPECT_TRUE(has(open.out, "\nPrinting the Kravon of Six.\n\nPrintout for player # 6\n"));
    EXPECT_FALSE(has(open.err, "password"));
}

#ifndef _WIN32
TEST(PrintoutDriver, ChangesNoFile) {
    TempDir dir;
    write_world_files(dir, small_world());
    // An empty news file is added so that a write to it would be noticed as well.
    write_file(dir / "DATA/krvnews", "");
    const std::vector<std::string> names = {"krvsect", "krvnat", "krvship", "krvnews"};
    // An old modification time, so that any write would show.
    for (const std::string& name : names) {
        const timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
        utimensat(AT_FDCWD, (dir / ("DATA/" + name)).c_str(), old_times, 0);
    }
    // Maps each path to its content and modification time, so a changed, added, removed or
    // rewritten file makes two snapshots differ.
    auto snapshot = [&] {
        std::map<std::string, std::pair<std::string, long>> files;
        for (const char* sub : {"", "/DATA"}) {
            DIR* listing = opendir((dir.path + sub).c_str());
            while (const dirent* entry = readdir(listing)) {
                // Skips "." and "..", and with them any other name that starts with a dot.
                if (entry->d_name[0] == '.') continue;
                const std::string path = dir.path + sub + "/" + entry->d_name;
                struct stat info{};
                stat(path.c_str(), &info);
                // A directory has no text to read, so it is compared by its time alone.
                files[path] = {S_ISREG(info.st_mode) ? read_file(path) : "", info.st_mtim.tv_sec};
            }
            closedir(listing);
        }
        return files;
    };
    const auto before = snapshot();
    // In turn a full deity run, a player's run, a wrong password and a refused choice; the next
    // line adds a run with an argument.
    for (const std::string keys : {"0tide5\n", "3abc\n", "3wrong\n", "9"}) run_printout(dir, {}, keys);
    run_printout(dir, {"3"}, "0tide5\n");
    EXPECT_EQ(snapshot(), before);
}
#endif

TEST(PrintoutDriver, UnreadableNationFileEndsWithStatus3) {
    struct NationFileCase {
        bool present;
        std::size_t length;
        const char* message;
    };
    // A missing and an empty file both fail at the first record. With two whole records and five
    // bytes of the next, nations 0 and 1 can be read and nation 2 is the one named.
    const NationFileCase cases[] = {
        {false, 0, "Ooops, couldn't read nation 0\n"},
        {true, 0, "Ooops, couldn't read nation 0\n"},
        {true, 2 * sizeof(NationRecord) + 5, "Ooops, couldn't read nation 2\n"},
    };
    for (const NationFileCase& c : cases) {
        TempDir dir;
        write_world_files(dir, small_world());
        const std::string nations = read_file(dir / "DATA/krvnat");
        std::remove((dir / "DATA/krvnat").c_str());
        if (c.present) write_file(dir / "DATA/krvnat", nations.substr(0, c.length));
        const RunResult run = run_printout(dir, {}, "0tide5\n");
        EXPECT_EQ(run.status, 3) << c.length;
        // The message is all of standard output, so the list of players was not begun.
        EXPECT_EQ(run.out, c.message);
        EXPECT_FALSE(has(run.err, "country number"));
    }
}

TEST(PrintoutDriver, DamagedFilesAreShownSafelyWithOneWarningEach) {
    struct DamageCase {
        const char* what;
        std::function<void(FixtureWorld&)> damage;
        // A sector file cut to 100 bytes, for example, ends inside record 3, which the warning
        // then names.
        std::function<void(const TempDir&)> cut;  // applied to the written files
        std::vector<std::string> warnings;         // one per file: its name and first bad record
        std::vector<std::string> shown;            // on standard output
    };
    const DamageCase cases[] = {
        {"designations outside the table",
         [](FixtureWorld& w) {
             // A sector's record number is y * 88 + x, so (3, 2) is 2 * 88 + 3 = 179. Its
             // neighbour 180 is bad too, but only the first is named. In the map row, the 46
             // columns from -43 to 2 come before the two question marks and 40 follow, 88 in all.
             sector_at(w, 3, 2).designation = 200;
             sector_at(w, 4, 2).designation = 26;
         },
         nullptr,
         {".\\DATA\\krvsect, first bad record 179: designation 200"},
         {"\n  2 " + std::string(46, '.') + "??" + std::string(40, '.') + "\n", "  3,2   .......  ?   0%",
          "  4,2   .......  ?   0%"}},
        {"a short sector file", nullptr,
         [](const TempDir& d) { write_file(d / "DATA/krvsect", read_file(d / "DATA/krvsect").substr(0, 100)); },
         {".\\DATA\\krvsect, first bad record 3:"},
         {"  7744 sectors\n"}},
        {"a missing sector file", nullptr, [](const TempDir& d) { std::remove((d / "DATA/krvsect").c_str()); },
         {"missing file .\\DATA\\krvsect: every sector reads as zero"},
         {"  0,0   .......  .   0%"}},
        {"ship types outside the table and a negative efficiency",
         [](FixtureWorld& w) {
             // Appended after the small world's two ships, so these are records 2 and 3. Both
             // types print as "?", the negative one included, and the efficiency -7 is printed as
             // stored.
             w.ships.push_back(make_ship(0, 9, 50, 0, 0));
             w.ships.push_back(make_ship(0, -3, -7, 0, 0));
         },
         nullptr,
         {".\\DATA\\krvship, first bad record 2: ship type 9"},
         {"  2  ?" + std::string(13, ' ') + "0,0     a     50%", "  3  ?" + std::string(13, ' ') + "0,0     a     -7%",
          "4 ship(s)"}},
        {"a negative efficiency", [](FixtureWorld& w) { w.ships[1].efficiency = -100; }, nullptr,
         {".\\DATA\\krvship, first bad record 1: efficiency -100"},
         {"  1  Destroyer     1,1     a   -100%   0     0    0      0    0    0    0  0.00\n"}},
        {"a partial ship record", nullptr,
         [](const TempDir& d) { write_file(d / "DATA/krvship", read_file(d / "DATA/krvship") + "abcdefg"); },
         {".\\DATA\\krvship, first bad record 2:"},
         {"2 ship(s)\n"}},
        {"texts without terminators",
         [](FixtureWorld& w) {
             // The texts fill their fields and leave no closing zero, so the list has to stop at
             // the field's end. Nation 6's password is unterminated too, but nation 5 comes first
             // and gets the one warning.
             w.nations[5] = make_nation("NNNNNNNNNNNNNNNNNNN", "RRRRRRRRRRRRRRRRR", "", 2);
             w.nations[6] = make_nation("Six", "Rep6", "abcdef", 2);
         },
         nullptr,
         {".\\DATA\\krvnat, first bad record 5: name"},
         {"\t5 - RRRRRRRRRRRRRRRRR of NNNNNNNNNNNNNNNNNNN, currently not active.\n"}},
        {"an unusable range_base", [](FixtureWorld& w) { w.nations[0].range_base = -10.0f; }, nullptr,
         {".\\DATA\\krvnat, first bad record 0: range_base"},
         {"  0  Battleship   12,21    a    100%   0     0    0      0    0    0    0  0.00\n"}},
        {"origins far outside the world",
         [](FixtureWorld& w) {
             // Extreme 16-bit values, where adding or subtracting a coordinate can leave the
             // 16-bit range. They do not count as damage, so no warning is expected.
             w.nations[0].origin_x = -32768;
             w.nations[0].origin_y = 32767;
             w.ships[0].x = 32767;
         },
         nullptr, {}, {"  7744 sectors\n", "2 ship(s)\n"}},
        {"damage in all three files",
         [](FixtureWorld& w) {
             // Sector (0, 1) is record 1 * 88 + 0 = 88. The three warnings are expected in the
             // order sectors, nations, ships.
             sector_at(w, 0, 1).designation = 255;
             w.ships[0].type = 100;
             w.nations[7] = make_nation("Seven", "RRRRRRRRRRRRRRRRR", "", 2);
         },
         nullptr,
         {".\\DATA\\krvsect, first bad record 88:", ".\\DATA\\krvnat, first bad record 7:",
          ".\\DATA\\krvship, first bad record 0:"},
         {}},
    };
    for (const DamageCase& c : cases) {
        TempDir dir;
        FixtureWorld world = small_world();
        // The order matters: damage works on records in memory, cut on the files written from
        // them.
        if (c.damage) c.damage(world);
        write_world_files(dir, world);
        if (c.cut) c.cut(dir);
        const RunResult run = run_printout(dir, {}, "0tide5\n");
        EXPECT_EQ(run.status, 0) << c.what;
        const std::vector<std::string> found = warnings(run.err);
        // The counts must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(found.size(), c.warnings.size()) << c.what << "\n" << run.err;
        for (std::size_t i = 0; i < found.size(); ++i) EXPECT_TRUE(has(found[i], c.warnings[i])) << found[i];
        for (const std::string& text : c.shown) EXPECT_TRUE(has(run.out, text)) << c.what << ": " << text;
        EXPECT_TRUE(has(run.out, "Nation...\nNaval...\nPower...\n")) << c.what;
    }

    // A stored password without terminator matches no typed password.
    TempDir dir;
    FixtureWorld world = small_world();
    world.nations[6] = make_nation("Six", "Rep6", "abcdef", 2);
    write_world_files(dir, world);
    // Five keys are the most that an entry takes: in the second input f is the sixth and only ends
    // it. Even the right first five letters are therefore refused.
    for (const std::string keys : {"6abcde\n", "6abcdef"}) {
        const RunResult run = run_printout(dir, {}, keys);
        EXPECT_EQ(run.status, 1) << keys;
        EXPECT_TRUE(has(run.err, cheating)) << keys;
    }
}

TEST(PrintoutDriver, RunsInProcessAsTheProgramDoes) {
    // The whole run driven in this process, twice on different worlds and
    // once refused, gives the program's bytes and status each time: no step
    // ends the process, and a second run sees its own world.
    struct InProcessCase {
        std::function<void(FixtureWorld&)> change;
        std::string keys;
    };
    const InProcessCase cases[] = {
        {nullptr, "0tide5\n"},
        {[](FixtureWorld& w) { sector_at(w, 0, 0) = make_sector(3, 9, 100); }, "3abc\n"},
        {nullptr, "3abx\n"},
    };
    // Given null, getcwd allocates the buffer itself, so the test releases it with free at its
    // end.
    char* const old_directory = getcwd(nullptr, 0);
    for (const InProcessCase& c : cases) {
        TempDir dir;
        FixtureWorld world = small_world();
        if (c.change) c.change(world);
        write_world_files(dir, world);
        // The real program runs first on the same files and supplies the expected bytes and
        // status.
        const RunResult program = run_printout(dir, {}, c.keys);

        CapturedStream out;
        CapturedStream err;
        const PrintoutStreams saved = printout_streams;
        printout_streams = {out.stream(), err.stream()};
        // The data files are named relative to the current directory, so the run has to start in
        // this world's directory.
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        keyboard_use_text(c.keys.data(), c.keys.size());
        char name[] = "krvprt";
        char* argv[] = {name, nullptr};
        // The leading :: picks the program's function instead of the helper above. argc is 1
        // because the closing null of argv is not counted.
        const int status = ::run_printout(1, argv);
        // Closed here so that the next round opens its own world's files instead of reading on in
        // these.
        close_data_files();
        ASSERT_EQ(chdir(old_directory), 0);
        printout_streams = saved;
        EXPECT_EQ(status, program.status) << c.keys;
        EXPECT_EQ(out.text(), program.out) << c.keys;
        EXPECT_EQ(err.text(), program.err) << c.keys;
    }
    std::free(old_directory);
}
