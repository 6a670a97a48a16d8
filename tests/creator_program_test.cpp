// krvcre run as a user runs it: in a temporary directory, answers piped in,
// looking at the files, the bytes, the output streams and the exit status.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include <kravon/records.h>
#include "reference_figures.h"
#include "test_support.h"

namespace {

const std::string krvcre = KRVCRE_PATH;
const std::string answers = "Highland\nWarden\ntide5\n";
// A fixed calendar clock: 1000000000 seconds, whose low 16 bits are 51712.
const std::vector<std::string> fixed_clock = {"KRV_TEST_CLOCK=1000000000"};

RunResult create(const TempDir& dir, std::vector<std::string> args, const std::string& input = answers) {
    return run_program(krvcre, args, input, dir.path, fixed_clock);
}

const char* const seed_777_output =
    "Name for Country 0? Representative's name? Enter password: ******\n"
    "All praise to Warden of Highland!\n"
    "World size: 88 by 88 [-43, 44 by -43, 44]\n"
    "nation size = 142\n"
    "sector size = 32\n"
    "Likelihood of Sea           55%\n"
    "Likelihood of Mountains      8%\n"
    "Likelihood of Wilderness    37%\n"
    "Volcanos\n"
    "Gold strikes\n"
    "Determine sector types\n"
    "\n"
    "Rivers\n"
    "Actual 4426 sea              (57.2%)\n"
    "Actual  554 mountain         (7.2%)\n"
    "Actual 2764 wilderness       (35.7%)\n"
    "World creation number = 777\n";

const char* const usage_text =
    "Usage: KRVCRE [options]\n where options are:\n"
    "\t[randnum]\trandom seed\n"
    "\t[-s=sectfil]\ttrial world\n"
    "\t[-trace]\tdisplay world as it is made\n"
    "\t[-cream]\tcream the old world and make new one\n"
    "\t[-debug]\tdisplay debug info\n"
    "\t[-Mxx]\t\txx is percent of mountains\n"
    "\t[-Lxx]\t\txx is percent of wilderness\n"
    "\t[-Sxx]\t\txx is percent of sea\n"
    "\t[-Vxx]\t\txx is number of volcanos\n"
    "\t[-Pxx]\t\txx is likelyhood of gold\n"
    "\t[-Ixx]\t\txx is likelyhood of iron\n";

NationRecord nation(const std::string& file, int n) {
    NationRecord record;
    std::memcpy(&record, file.data() + n * 142, sizeof record);
    return record;
}

}  // namespace

TEST(CreatorProgram, Seed777MakesTheReferenceWorld) {
    TempDir dir;
    const RunResult run = create(dir, {"777"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, seed_777_output);
    EXPECT_EQ(run.err, "");
    const std::string sectors = read_file(dir / "DATA/krvsect");
    ASSERT_EQ(sectors.size(), 247808u);
    EXPECT_EQ(sha256_hex(sectors), world_777_sector_sha256);
    EXPECT_EQ(read_file(dir / "DATA/logfile"), "World creation number = 777\r\n");
    for (const char* empty : {"krvship", "krvtreat", "krvloan", "krvnews", "krvtel00", "krvtel07"}) {
        EXPECT_TRUE(path_exists(dir / "DATA/" + empty)) << empty;
        EXPECT_EQ(read_file(dir / "DATA/" + empty), "") << empty;
    }
    EXPECT_FALSE(path_exists(dir / "DATA/krvtel08"));

    // The finished sector file: the sanctuary at the origin, no elevation left,
    // and nothing but terrain bytes in any other record.
    SectorRecord origin;
    std::memcpy(&origin, sectors.data(), 32);
    EXPECT_EQ(origin.designation, 2);
    EXPECT_EQ(origin.efficiency, 99);
    EXPECT_EQ(origin.commodities[0], 127);
    for (std::size_t i = 1; i < 7744; ++i) {
        const unsigned char* record = reinterpret_cast<const unsigned char*>(sectors.data()) + i * 32;
        ASSERT_TRUE(record[1] == 0 || record[1] == 1 || record[1] == 3) << i;
        for (int b = 0; b < 32; ++b) {
            if (b == 1 || b == 3 || b == 4) continue;
            ASSERT_EQ(record[b], 0) << "record " << i << " byte " << b;
        }
        if (record[1] == 1) {  // river sectors keep their contents, mountains have none
            ASSERT_EQ(record[3] | record[4], 0) << i;
        }
    }
}

TEST(CreatorProgram, NationFileBytes) {
    TempDir dir;
    ASSERT_EQ(create(dir, {"777"}).status, 0);
    const std::string file = read_file(dir / "DATA/krvnat");
    ASSERT_EQ(file.size(), 1136u);
    const NationRecord deity = nation(file, 0);
    EXPECT_EQ(std::string(file.data(), 19), std::string("Highland\0\0\0\0\0\0\0\0\0\0\0", 19));
    EXPECT_EQ(std::string(file.data() + 19, 17), std::string("Warden\0\0\0\0\0\0\0\0\0\0\0", 17));
    const char masked[6] = {'t' ^ password_mask, 'i' ^ password_mask, 'd' ^ password_mask, 'e' ^ password_mask, '5' ^ password_mask, 0};
    EXPECT_EQ(std::string(file.data() + 38, 6), std::string(masked, 6));
    EXPECT_EQ(deity.status, 7);
    EXPECT_EQ(int{deity.news_tag}, 127);
    EXPECT_EQ(int{deity.word_98}, 1);
    EXPECT_EQ(int{deity.word_100}, 127);
    EXPECT_EQ(hex_bytes(file.substr(72, 4)), "9f860100");
    const float creation_float = deity.float_90;  // packed field: copy before comparing
    EXPECT_EQ(creation_float, static_cast<float>(1000000000 / 59));
    EXPECT_EQ(int{deity.ships_owned}, 0);
    EXPECT_EQ(int{deity.origin_x}, 0);
    // Records 1 to 7 are one blank record repeated: empty texts, status 0,
    // the other values as country 0's.
    NationRecord blank = deity;
    std::memset(blank.name, 0, sizeof blank.name);
    std::memset(blank.representative, 0, sizeof blank.representative);
    std::memset(blank.password, 0, sizeof blank.password);
    blank.news_tag = 0;
    blank.status = 0;
    for (int n = 1; n < 8; ++n) EXPECT_EQ(std::memcmp(file.data() + n * 142, &blank, 142), 0) << n;
}

TEST(CreatorProgram, SameSeedSameWorldAndSeedsWrapAt65536) {
    TempDir first, second, wrapped;
    ASSERT_EQ(create(first, {"4242"}).status, 0);
    ASSERT_EQ(create(second, {"4242"}).status, 0);
    const RunResult run = create(wrapped, {std::to_string(65536 + 4242)});
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("World creation number = 4242\n"), std::string::npos);
    const std::string sectors = read_file(first / "DATA/krvsect");
    EXPECT_EQ(read_file(second / "DATA/krvsect"), sectors);
    EXPECT_EQ(read_file(wrapped / "DATA/krvsect"), sectors);
}

TEST(CreatorProgram, WithoutSeedTheClockGivesTheCreationNumber) {
    TempDir dir;
    const RunResult run = create(dir, {});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("World creation number = 51712\n"), std::string::npos);
    EXPECT_EQ(read_file(dir / "DATA/logfile"), "World creation number = 51712\r\n");
}

// Each refusal of the command line: the line on standard error that names
// the word (the last bad one, since the words are examined from the last),
// the game's own text on standard output, and the status.
TEST(CreatorProgram, RefusalsAndTheirExitStatuses) {
    const std::string unknown_word = " is no option and no seed: an option begins with -, a seed with a digit\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"-x"}, 2, usage_text, "krvcre: unknown option '-x'\n"},
        {{"-5"}, 2, usage_text, "krvcre: unknown option '-5'\n"},
        {{"-"}, 2, usage_text, "krvcre: unknown option '-'\n"},
        {{"--bogus"}, 2, usage_text, "krvcre: unknown option '--bogus'\n"},
        {{"-help"}, 2, usage_text, "krvcre: unknown option '-help'\n"},
        {{"abc"}, 2, usage_text, "krvcre: 'abc'" + unknown_word},
        {{""}, 2, usage_text, "krvcre: ''" + unknown_word},
        {{"xs=foo"}, 2, usage_text, "krvcre: 'xs=foo'" + unknown_word},
        {{"-s"}, 2, usage_text, "krvcre: unknown option '-s': a trial world is given as -s=FILE\n"},
        {{"777", "-sfoo"}, 2, usage_text, "krvcre: unknown option '-sfoo': a trial world is given as -s=FILE\n"},
        {{"-q", "777", "abc"}, 2, usage_text, "krvcre: 'abc'" + unknown_word},
        {{"-S60"}, 1, "\nPercentages do not add to 100%.", ""},
        {{"-S60", "-S50", "-M5", "-L45"}, 1, "\nPercentages do not add to 100%.", ""},
        {{"-s="}, 2, "The trial world path must have 1 to 15 characters: \"\"\n", ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const RunResult run = create(dir, c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0];
        EXPECT_EQ(run.out, c.out) << c.args[0];
        EXPECT_EQ(run.err, c.err) << c.args[0];
        // Nothing is created.
        EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << c.args[0];
    }
}

TEST(CreatorProgram, AnExistingWorldIsKeptWithoutCream) {
    TempDir dir;
    ASSERT_EQ(create(dir, {"777"}).status, 0);
    write_file(dir / "DATA/krvtel03", "old telegram");
    const std::string nations = read_file(dir / "DATA/krvnat");
    const RunResult again = create(dir, {"778"}, "Other\nName\nab\n");
    EXPECT_EQ(again.status, 1);
    // Refused before any question is asked and before anything changes.
    EXPECT_EQ(again.out, ".\\DATA\\krvnat already exists.  Remove it to do creation\n");
    EXPECT_EQ(read_file(dir / "DATA/krvnat"), nations);
    EXPECT_EQ(read_file(dir / "DATA/krvtel03"), "old telegram");

    // A file that exists is never taken as absent, whatever its permissions.
    TempDir locked;
    mkdir((locked / "DATA").c_str(), 0777);
    write_file(locked / "DATA/KRVNAT", "keep");
    chmod((locked / "DATA/KRVNAT").c_str(), 0);
    const RunResult refused = create(locked, {"777"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, ".\\DATA\\krvnat already exists.  Remove it to do creation\n");
    chmod((locked / "DATA/KRVNAT").c_str(), 0644);
    EXPECT_EQ(read_file(locked / "DATA/KRVNAT"), "keep");
}

TEST(CreatorProgram, LeftoverSectorFileStopsAtItsTurnAndChangesNothing) {
    TempDir dir;
    mkdir((dir / "DATA").c_str(), 0777);
    write_file(dir / "DATA/krvsect", "old");
    const RunResult run = create(dir, {"777"});
    EXPECT_EQ(run.status, 1);
    // The questions are asked and the refusal comes where it always came...
    EXPECT_NE(run.out.find("Gold strikes\n.\\DATA\\krvsect already exists.  Remove it to do creation\n"),
              std::string::npos);
    // ...but nothing was moved into place: DATA holds what it held.
    EXPECT_FALSE(path_exists(dir / "DATA/krvnat"));
    EXPECT_EQ(read_file(dir / "DATA/krvsect"), "old");
    // And the making lock's file, which stays.
    EXPECT_TRUE(path_exists(dir / "DATA/.krvlock"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "DATA"), {}), 2);
}

#ifndef _WIN32
TEST(CreatorProgram, CreamReplacesEveryFileKeepingNamesAndPermissions) {
    TempDir dir;
    ASSERT_EQ(create(dir, {"777"}).status, 0);
    write_file(dir / "DATA/krvtel05", "telegram");
    write_file(dir / "DATA/krvnews", "news");
    // A file keeps its bits, except those for others.
    chmod((dir / "DATA/krvsect").c_str(), 0664);
    chmod((dir / "DATA/krvtel04").c_str(), 0444);  // a read-only telegram is replaced too
    write_file(dir / "DATA/krvtel04", "");
    // A world copied from DOS in capitals is replaced under the same names.
    std::filesystem::rename(dir / "DATA/krvnat", dir / "DATA/KRVNAT");
    std::filesystem::rename(dir / "DATA/logfile", dir / "DATA/LOGFILE");
    // The news file as the first creation made it, under the umask of
    // whatever shell runs the tests.
    struct stat made{};
    ASSERT_EQ(stat((dir / "DATA/krvnews").c_str(), &made), 0);
    const unsigned news_mode = made.st_mode & 07777;
    const RunResult run = create(dir, {"-cream", "4242"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(dir / "DATA/krvtel05"), "");
    EXPECT_EQ(read_file(dir / "DATA/krvnews"), "");
    EXPECT_EQ(read_file(dir / "DATA/LOGFILE"), "World creation number = 4242\r\n");
    EXPECT_EQ(read_file(dir / "DATA/KRVNAT").size(), 1136u);
    EXPECT_FALSE(path_exists(dir / "DATA/krvnat"));
    EXPECT_FALSE(path_exists(dir / "DATA/logfile"));
    struct stat sectors{}, telegram{}, news{};
    stat((dir / "DATA/krvsect").c_str(), &sectors);
    stat((dir / "DATA/krvtel04").c_str(), &telegram);
    stat((dir / "DATA/krvnews").c_str(), &news);
    EXPECT_EQ(sectors.st_mode & 07777, 0660u);
    EXPECT_EQ(telegram.st_mode & 07777, 0440u);
    EXPECT_EQ(news.st_mode & 07777, news_mode);
    // DATA holds the world's 15 files and of the creator's own only the
    // making lock's file.
    EXPECT_TRUE(path_exists(dir / "DATA/.krvlock"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "DATA"), {}), 16);
}

TEST(CreatorProgram, UpperCaseWorldFromADosDiskIsFound) {
    TempDir dir;
    mkdir((dir / "data").c_str(), 0777);
    const RunResult run = create(dir, {"777"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(path_exists(dir / "data/krvnat"));
    EXPECT_TRUE(path_exists(dir / "data/logfile"));
    EXPECT_FALSE(path_exists(dir / "DATA"));
}
#else
// Windows: names are found in any case, so which names the folder holds is
// read from its listing; a read-only file (Windows' only permission) stays
// read-only, and a file open in a reader is replaced all the same.
std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(CreatorProgram, CreamReplacesEveryFileKeepingNamesAndPermissions) {
    TempDir dir;
    ASSERT_EQ(create(dir, {"777"}).status, 0);
    write_file(dir / "DATA/krvtel05", "telegram");
    write_file(dir / "DATA/krvnews", "news");
    chmod((dir / "DATA/krvtel04").c_str(), 0444);  // a read-only telegram is replaced too
    // Through another name: a rename that changes only the case may change nothing.
    for (const char* name : {"krvnat", "logfile"}) {
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
        std::filesystem::rename(dir / ("DATA/" + std::string(name)), dir / "DATA/renamed");
        std::filesystem::rename(dir / "DATA/renamed", dir / ("DATA/" + upper));
    }
    const RunResult run = create(dir, {"-cream", "4242"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(dir / "DATA/krvtel05"), "");
    EXPECT_EQ(read_file(dir / "DATA/krvnews"), "");
    EXPECT_EQ(read_file(dir / "DATA/LOGFILE"), "World creation number = 4242\r\n");
    EXPECT_EQ(read_file(dir / "DATA/KRVNAT").size(), 1136u);
    const std::set<std::string> names = names_in(dir / "DATA");
    EXPECT_EQ(names.count("KRVNAT"), 1u);
    EXPECT_EQ(names.count("krvnat"), 0u);
    EXPECT_EQ(names.count("LOGFILE"), 1u);
    EXPECT_EQ(names.count("logfile"), 0u);
    struct stat telegram{}, news{};
    stat((dir / "DATA/krvtel04").c_str(), &telegram);
    stat((dir / "DATA/krvnews").c_str(), &news);
    EXPECT_EQ(telegram.st_mode & 0222, 0u);
    EXPECT_NE(news.st_mode & 0200, 0u);
    // DATA holds the world's 15 files and the making lock's file.
    EXPECT_EQ(names.count(".krvlock"), 1u);
    EXPECT_EQ(names.size(), 16u);
}

TEST(CreatorProgram, UpperCaseWorldFromADosDiskIsFound) {
    TempDir dir;
    mkdir((dir / "data").c_str(), 0777);
    const RunResult run = create(dir, {"777"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(names_in(dir.path), std::set<std::string>{"data"});
    EXPECT_EQ(names_in(dir / "data").count("krvnat"), 1u);
    EXPECT_EQ(names_in(dir / "data").count("logfile"), 1u);
}
#endif

TEST(CreatorProgram, TrialWorldTouchesNoDataDirectory) {
    TempDir dir;
    const RunResult run = create(dir, {"-s=trial", "777"}, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "Likelihood of Sea           55%\n"
              "Likelihood of Mountains      8%\n"
              "Likelihood of Wilderness    37%\n"
              "Volcanos\nGold strikes\nDetermine sector types\n\nRivers\n"
              "Actual 4426 sea              (57.2%)\n"
              "Actual  554 mountain         (7.2%)\n"
              "Actual 2764 wilderness       (35.7%)\n"
              "World creation number = 777\n");
    EXPECT_EQ(sha256_hex(read_file(dir / "trial")), world_777_sector_sha256);
    EXPECT_FALSE(path_exists(dir / "DATA"));
}

TEST(CreatorProgram, TraceAndDebugOutput) {
    TempDir dir;
    const RunResult run = create(dir, {"-s=t", "-trace", "-debug", "-V1", "5"}, "");
    EXPECT_EQ(run.status, 1);
    const std::string& out = run.out;
    EXPECT_NE(out.find("Volcanos\nV0\t"), std::string::npos);
    EXPECT_NE(out.find(" [sep = 44]\nGold strikes\nG28\t"), std::string::npos);
    // The rows as dots, then the traced map: 88 lines of 88 characters.
    const std::size_t start = out.find("Determine sector types" + std::string(88, '.') + "\n");
    ASSERT_NE(start, std::string::npos);
    std::size_t line = out.find('\n', start) + 1;
    for (int row = 0; row < 88; ++row) {
        const std::size_t end = out.find('\n', line);
        ASSERT_EQ(end - line, 88u) << row;
        for (std::size_t i = line; i < end; ++i) ASSERT_NE(std::string(" ^-").find(out[i]), std::string::npos);
        line = end + 1;
    }
    EXPECT_EQ(out.substr(line, 8), "\nRivers\n");
    EXPECT_NE(out.find("\nR78\t"), std::string::npos);
    EXPECT_NE(out.find("River 0 is "), std::string::npos);
}

TEST(CreatorProgram, AFileThatCannotBeMadeFailsTheCreationAndChangesNothing) {
    TempDir dir;
    ASSERT_EQ(create(dir, {"777"}).status, 0);
    const std::string sectors = read_file(dir / "DATA/krvsect");
    // Directories where the loan file and the log should go cannot become files.
    std::filesystem::remove(dir / "DATA/krvloan");
    std::filesystem::remove(dir / "DATA/logfile");
    mkdir((dir / "DATA/logfile").c_str(), 0777);
    mkdir((dir / "DATA/krvloan").c_str(), 0777);
    const RunResult run = create(dir, {"-cream", "4242"});
    EXPECT_EQ(run.status, 1);
    const std::string tail = "World creation number = 4242\n"
                             "Creation of .\\DATA\\krvloan failed.\n"
                             "krvcre: .\\DATA\\krvloan: is a directory, not a regular file\n";
    ASSERT_GE(run.out.size(), tail.size());
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
    EXPECT_EQ(read_file(dir / "DATA/krvsect"), sectors);
    // The world's 15 files and the making lock's file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "DATA"), {}), 16);
}

// An answer longer than its field is cut as the game cuts it, and said on
// standard error once the dialogue is over: the names with what was kept,
// the password with how many keys, never the keys themselves.  An answer
// that just fits gets no warning.
TEST(CreatorProgram, AnswersAreCutToTheirFieldsWithAWarning) {
    const std::string name_cut = "krvcre: warning: the name of country 0 is longer than 18 characters; it is kept as ";
    const std::string representative_cut =
        "krvcre: warning: the representative's name is longer than 15 characters; it is kept as ";
    const std::string password_cut = "krvcre: warning: the password is longer than 5 keys; only its first 5 are kept\n";
    struct Case {
        const char* what;
        std::string answers;
        std::string err;
        std::string name;            // bytes 0 to 18 as stored
        std::string representative;  // bytes 19 to 34
        std::string password;        // the keys stored, before masking, in bytes 38 to 43
    };
    const Case cases[] = {
        {"everything cut", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\nabcdefghijklmnopqrst\nsecret\n",
         name_cut + "\"ABCDEFGHIJKLMNOPQR\"\n" + representative_cut + "\"abcdefghijklmno\"\n" + password_cut,
         std::string("ABCDEFGHIJKLMNOPQR\0", 19), std::string("abcdefghijklmno\0", 16), std::string("secre\0", 6)},
        {"everything just fits", "ABCDEFGHIJKLMNOPQR\nabcdefghijklmno\nsecre\n", "",
         std::string("ABCDEFGHIJKLMNOPQR\0", 19), std::string("abcdefghijklmno\0", 16), std::string("secre\0", 6)},
        {"one character over", "ABCDEFGHIJKLMNOPQRS\nabcdefghijklmnop\nab\n",
         name_cut + "\"ABCDEFGHIJKLMNOPQR\"\n" + representative_cut + "\"abcdefghijklmno\"\n",
         std::string("ABCDEFGHIJKLMNOPQR\0", 19), std::string("abcdefghijklmno\0", 16), std::string("ab\0\0\0\0", 6)},
        {"the password's sixth key", "Isle\nKeeper\nsecretive\n", password_cut, std::string("Isle\0", 5),
         std::string("Keeper\0", 7), std::string("secre\0", 6)},
        // Both warnings about the name, in the order of the field's checks.
        {"a long name that krvprt will not print", " Long name of an isle\nKeeper\nab\n",
         name_cut + "\" Long name of an i\"\n" +
             "krvcre: warning: the name of country 0 does not begin with a letter or digit; krvprt will not print it.\n",
         std::string(" Long name of an i\0", 19), std::string("Keeper\0", 7), std::string("ab\0", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const RunResult run = create(dir, {"777"}, c.answers);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.err);
        const std::string file = read_file(dir / "DATA/krvnat");
        ASSERT_EQ(file.size(), 1136u);
        EXPECT_EQ(file.substr(0, c.name.size()), c.name);
        EXPECT_EQ(file.substr(19, c.representative.size()), c.representative);
        std::string masked = c.password;
        for (char& key : masked) key = key == '\0' ? '\0' : static_cast<char>(key ^ password_mask);
        EXPECT_EQ(hex_bytes(file.substr(38, masked.size())), hex_bytes(masked));
        // The praise line shows the names as kept.
        EXPECT_NE(run.out.find("\nAll praise to " + std::string(c.representative.c_str()) + " of " + c.name.c_str() + "!\n"),
                  std::string::npos)
            << run.out;
    }
}

TEST(CreatorProgram, EmptyPasswordAndZeroKeys) {
    TempDir dir;
    ASSERT_EQ(create(dir, {"777"}, "Land\nRep\n\n").status, 0);
    EXPECT_EQ(hex_bytes(read_file(dir / "DATA/krvnat").substr(38, 6)), "000000000000");

    // A zero key inside the password ends the masked text; nothing behind it stays unmasked.
    TempDir zero;
    ASSERT_EQ(create(zero, {"777"}, std::string("Land\nRep\nab\0cd\n", 16)).status, 0);
    const char masked[6] = {'a' ^ password_mask, 'b' ^ password_mask, 0, 0, 0, 0};
    EXPECT_EQ(read_file(zero / "DATA/krvnat").substr(38, 6), std::string(masked, 6));
}

// Input that ends (or cannot be read) before the three answers are whole
// fails the creation at that question: status 1, the old world byte for
// byte, and no DATA left where there was none.  It never hangs.  An answer
// that input ends inside is whole (a last line without its line feed).
TEST(CreatorProgram, AnswersCutShortFailTheCreationAndChangeNothing) {
    const std::string ended = "krvcre: the input ended before the three answers were given; nothing was changed\n";
    const struct {
        const char* what;
        std::string input;
        const char* shown;  // standard output up to the question it stopped at
    } cases[] = {
        {"no input", "", "Name for Country 0? \n"},
        {"after the name", "Isle", "Name for Country 0? Representative's name? \n"},
        {"before the representative", "Isle\n", "Name for Country 0? Representative's name? \n"},
        {"after the representative", "Isle\nKeeper", "Name for Country 0? Representative's name? Enter password: \n"},
        {"before the password", "Isle\nKeeper\n", "Name for Country 0? Representative's name? Enter password: \n"},
    };
    TempDir world;
    ASSERT_EQ(create(world, {"777"}).status, 0);
    const std::string old_nations = read_file(world / "DATA/krvnat");
    const std::string old_sectors = read_file(world / "DATA/krvsect");
    for (const auto& c : cases) {
        const RunResult over = create(world, {"-cream", "5"}, c.input);
        EXPECT_EQ(over.status, 1) << c.what;
        EXPECT_EQ(over.out, c.shown) << c.what;
        EXPECT_EQ(over.err, ended) << c.what;
        EXPECT_EQ(read_file(world / "DATA/krvnat"), old_nations) << c.what;
        EXPECT_EQ(read_file(world / "DATA/krvsect"), old_sectors) << c.what;

        TempDir empty;
        EXPECT_EQ(create(empty, {"777"}, c.input).status, 1) << c.what;
        EXPECT_FALSE(path_exists(empty / "DATA")) << c.what;
    }
    // The last answer ended by the end of input: the keys that came are the password.
    TempDir unended;
    const RunResult made = create(unended, {"777"}, "Isle\nKeeper\nab");
    EXPECT_EQ(made.status, 0);
    EXPECT_EQ(made.err, "");
    const char masked[3] = {'a' ^ password_mask, 'b' ^ password_mask, 0};
    EXPECT_EQ(read_file(unended / "DATA/krvnat").substr(38, 3), std::string(masked, 3));
#ifndef _WIN32
    // A standard input that cannot be read (a folder) is said with its reason.
    TempDir unreadable;
    const FileInputRun run = run_program_with_input_file(krvcre, {"777"}, unreadable.path, unreadable.path, 10, fixed_clock);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.result.err, "krvcre: cannot read the answers: Is a directory; nothing was changed\n");
    EXPECT_FALSE(path_exists(unreadable / "DATA"));
#endif
}

// A creator killed half way through its moves left the new world half in
// place; the next creator finishes it (and says so) before it makes its own.
TEST(CreatorProgram, AKilledCreationIsFinishedBeforeTheNextOne) {
    TempDir dir;
    ASSERT_EQ(create(dir, {"777"}).status, 0);
    PausedRun killed = start_paused(krvcre, {"-cream", "5"}, answers, dir.path, fixed_clock, "moving");
    ASSERT_TRUE(killed.stopped);
    EXPECT_EQ(finish_paused(killed, SIGKILL), 128 + SIGKILL);
    const RunResult next = create(dir, {"-cream", "6"});
    EXPECT_EQ(next.status, 0) << next.out;
    EXPECT_EQ(next.err, "krvcre: finished replacing the world that an interrupted krvcre left half done\n");
    EXPECT_EQ(read_file(dir / "DATA/logfile"), "World creation number = 6\r\n");
    for (const auto& entry : std::filesystem::directory_iterator(dir / "DATA")) {
        EXPECT_NE(entry.path().filename().string().rfind(".krvcre-", 0), 0u) << entry.path();
    }
}

TEST(CreatorProgram, AnswersTypedAtATerminal) {
    TempDir dir;
    // A terminal that takes the cursor-shape sequence, whatever TERM the
    // shell that runs the tests has (none, under some CI runners).
    std::vector<std::string> environment = fixed_clock;
    environment.push_back("TERM=xterm");
    const TerminalRun run = run_in_terminal(krvcre, {"777"},
                                            {{"Name for Country 0? ", "Highland\r"},
                                             {"Representative's name? ", "Warden\r"},
                                             {"Enter password: ", "tide5\r"}},
                                            dir.path, environment);
    if (!run.started) GTEST_SKIP() << "no pseudo-terminal available";
    EXPECT_EQ(run.status, 0);
    // The names are echoed by the terminal; the password is not, one "*" per key instead, Enter included.
    EXPECT_NE(run.screen.find("Highland"), std::string::npos);
    EXPECT_EQ(run.screen.find("tide5"), std::string::npos);
    // (At a terminal the cursor-shape sequence comes before each answer.)
    const std::size_t prompt = run.screen.find("Enter password: ");
    ASSERT_NE(prompt, std::string::npos);
    EXPECT_NE(run.screen.find("q******\r\nAll praise", prompt), std::string::npos) << run.screen;
    EXPECT_NE(run.screen.find("All praise to Warden of Highland!"), std::string::npos);
    EXPECT_TRUE(run.terminal_restored);
    EXPECT_EQ(sha256_hex(read_file(dir / "DATA/krvsect")),
              world_777_sector_sha256);
    const char masked[6] = {'t' ^ password_mask, 'i' ^ password_mask, 'd' ^ password_mask, 'e' ^ password_mask, '5' ^ password_mask, 0};
    EXPECT_EQ(read_file(dir / "DATA/krvnat").substr(38, 6), std::string(masked, 6));
}

#ifndef _WIN32
// At a terminal the warnings about cut answers come below the praise line,
// each on a line of its own, never after the password's stars.
TEST(CreatorProgram, WarningsAboutCutAnswersComeAfterTheDialogue) {
    TempDir dir;
    const TerminalRun run = run_in_terminal(krvcre, {"777"},
                                            {{"Name for Country 0? ", "The Highland Republic\r"},
                                             {"Representative's name? ", "Warden\r"},
                                             {"Enter password: ", "tide5x"}},
                                            dir.path, fixed_clock);
    if (!run.started) GTEST_SKIP() << "no pseudo-terminal available";
    EXPECT_EQ(run.status, 0) << run.screen;
    EXPECT_NE(run.screen.find("******\r\nAll praise to Warden of The Highland Repub!\r\n"
                              "krvcre: warning: the name of country 0 is longer than 18 characters; it is kept as "
                              "\"The Highland Repub\"\r\n"
                              "krvcre: warning: the password is longer than 5 keys; only its first 5 are kept\r\n"),
              std::string::npos)
        << run.screen;
    EXPECT_EQ(run.screen.find("tide5"), std::string::npos) << run.screen;
    EXPECT_TRUE(run.terminal_restored);
}

TEST(CreatorProgram, BreakKeyDuringThePasswordRestoresTheTerminal) {
    TempDir dir;
    const TerminalRun run = run_in_terminal(krvcre, {"777"},
                                            {{"Name for Country 0? ", "Highland\r"},
                                             {"Representative's name? ", "Warden\r"},
                                             {"Enter password: ", "ab\003"}},
                                            dir.path, fixed_clock);
    if (!run.started) GTEST_SKIP() << "no pseudo-terminal available";
    EXPECT_EQ(run.status, 128 + SIGINT);
    EXPECT_TRUE(run.terminal_restored);
    EXPECT_EQ(run.screen.find("ab"), std::string::npos);
    EXPECT_FALSE(path_exists(dir / "DATA/krvsect"));
}
#endif

#ifdef _WIN32
// Names typed at a Windows console are stored as Latin-1 bytes whatever the
// console's code page: the letter comes from the console as a character
// (the pseudo console takes what is typed as UTF-8), and the kit makes it
// the byte that the code page, or on a UTF-8 console Latin-1, has for it.
TEST(CreatorProgram, Latin1NamesTypedAtAWindowsConsole) {
    for (const char* code_page : {"1252", "65001"}) {
        TempDir dir;
        const TerminalRun run = run_in_terminal(krvcre, {"777"},
                                                {{"Name for Country 0? ", "Gr\xc3\xb8nland\r"},
                                                 {"Representative's name? ", "\xc3\x86sir\r"},
                                                 {"Enter password: ", "tide5\r"}},
                                                dir.path, {"KRV_TEST_CLOCK=1000000000", std::string("KRV_TEST_CONSOLE_CODE_PAGE=") + code_page});
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.status, 0) << code_page << run.screen;
        const std::string nation = read_file(dir / "DATA/krvnat");
        ASSERT_GE(nation.size(), 36u) << code_page;
        EXPECT_EQ(nation.substr(0, 9), std::string("Gr\xf8nland\0", 9)) << code_page;
        EXPECT_EQ(nation.substr(19, 5), std::string("\xc6sir\0", 5)) << code_page;
        // And shown back as the letters typed.
        EXPECT_NE(run.screen.find("All praise to \xc3\x86sir of Gr\xc3\xb8nland!"), std::string::npos) << code_page << run.screen;
        EXPECT_TRUE(run.terminal_restored) << code_page << run.screen;
    }
}
#endif
