// The real krvload: its errors (each kind once, with the line, column and
// path it names), its refusal of a world without --replace, the passwords
// of a new world, a replacement of some files only, and the faults that
// must leave the old world as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <kravon/records.h>
#include <kravon/tables.h>
#include <kravon/version.h>

#include "load_support.h"
#include "printout_fixture.h"

namespace {

// "line:column" of the byte at `at`, as an editor counts them (the documents here are ASCII).
std::string position_at(const std::string& document, std::size_t at) {
    int line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < at; ++i) {
        if (document[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return std::to_string(line) + ":" + std::to_string(at - line_start + 1);
}

// The same for the first character of the occurrence-th needle (from 1).
std::string position_of(const std::string& document, const std::string& needle, int occurrence = 1) {
    std::size_t at = document.find(needle);
    for (int k = 1; k < occurrence && at != std::string::npos; ++k) at = document.find(needle, at + 1);
    return at == std::string::npos ? "(not in the document)" : position_at(document, at);
}

std::string ship_json(int number, const std::string& extra = "", const std::string& owner = "1") {
    return "{\"number\": " + std::to_string(number) + ", \"owner\": " + owner +
           ", \"type\": 4, \"efficiency\": 90, \"fleet\": \"a\", \"x\": 10, \"y\": 20, \"cm\": 0, \"shells\": 0, "
           "\"guns\": 0, \"planes\": 0, \"ore\": 0, \"gold\": 0, \"dollar_flag\": 0, \"reserved_15\": 0, "
           "\"mobility\": 0, \"time_stamp\": 0, \"reserved_20\": 0" +
           extra + "}";
}

std::string ships_document(const std::vector<std::string>& ships) {
    std::string document = "{\"ships\": [";
    for (std::size_t i = 0; i < ships.size(); ++i) document += (i == 0 ? "\n" : ",\n") + ships[i];
    return document + "\n]}\n";
}

// The 777 world's own dump, for documents that differ from it in one place.
struct DumpedWorld {
    TempDir dir;
    std::string document;
    DumpedWorld() {
        make_777_world(dir);
        document = run_program(krvdump, {"all"}, "", dir.path).out;
    }
};

// The document with one member's value of the record that begins with
// record_start given as value instead.
std::string with_value(std::string document, const std::string& record_start, const std::string& member,
                       const std::string& value) {
    const std::size_t record = document.find(record_start);
    const std::size_t at = document.find("\"" + member + "\": ", record) + member.size() + 4;
    document.replace(at, document.find_first_of(",}", at) - at, value);
    return document;
}

std::string replaced_once(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(LoadErrors, EachKindIsNamedByLineColumnAndPathAndNothingChanges) {
    DumpedWorld world;
    const WorldFiles before = world_files(world.dir.path);
    const std::string& dump = world.document;
    const std::string designation_4021 = with_value(dump, "{\"x\": 61, \"y\": 45, ", "designation", "300");
    const std::string name_of_12 = with_value(with_value(dump, "{\"x\": 12, \"y\": 0, ", "designation", "0"),
                                              "{\"x\": 12, \"y\": 0, ", "designation_name", "\"capital\"");
    const std::string x_of_3 = with_value(dump, "{\"x\": 3, \"y\": 0, ", "x", "90");
    // Sector 12,1 (sectors[100]) taken out, or turned into a second 13,1.
    const std::size_t sector_100 = dump.find("{\"x\": 12, \"y\": 1, ");
    const std::string without_12_1 = std::string(dump).erase(sector_100, dump.find('\n', sector_100) + 1 - sector_100);
    const std::string twice_13_1 = with_value(dump, "{\"x\": 12, \"y\": 1, ", "x", "13");
    const std::string sector_101 = "{\"x\": 13, \"y\": 1, ";
    const std::string unknown_name_of_12 = with_value(dump, "{\"x\": 12, \"y\": 0, ", "designation_name", "\"capitol\"");
    const std::string only_unknown_name =
        replaced_once(unknown_name_of_12, "{\"x\": 12, \"y\": 0, \"owner\": 0, \"designation\": 1, ",
                      "{\"x\": 12, \"y\": 0, \"owner\": 0, ");
    const std::string neither = replaced_once(
        dump, "{\"x\": 12, \"y\": 0, \"owner\": 0, \"designation\": 1, \"designation_name\": \"mountain\", ",
        "{\"x\": 12, \"y\": 0, \"owner\": 0, ");
    const std::string ship_number = ships_document({ship_json(0), ship_json(2)});
    const std::string no_guns = ships_document({replaced_once(ship_json(0), "\"guns\": 0, ", "")});
    const std::string unknown = ships_document({ship_json(0, ", \"colour\": 2")});
    const std::string wrong_type = ships_document({ship_json(0, "", "\"one\"")});
    std::string seven_nations = "{\"nations\": [\n";
    for (int n = 0; n < 7; ++n) {
        seven_nations += (n == 0 ? "" : ",\n") + std::string("{\"number\": ") + std::to_string(n) +
                         ", \"name\": \"\", \"representative\": \"\", \"news_tag\": 0, \"flags\": 0, \"telegram_count\": 0, "
                         "\"status\": 0, \"origin_x\": 0, \"origin_y\": 0, \"long_72\": 0, \"range_base\": 0.0, "
                         "\"float_90\": 0.0, \"word_98\": 0, \"word_100\": 0, \"word_102\": 0, \"ships_owned\": 0}";
    }
    seven_nations += "\n]}\n";
    const std::size_t last_nation = seven_nations.rfind("{\"number\": 6");
    std::string nine_nations = seven_nations;
    for (const char* number : {"7", "8"}) {
        nine_nations.insert(nine_nations.rfind("\n]}"), ",\n" + replaced_once(seven_nations.substr(last_nation, seven_nations.rfind("\n]}") - last_nation),
                                                                    "\"number\": 6", std::string("\"number\": ") + number));
    }
    const std::string syntax = "{\"ships\" []}";
    // A number run on into a string: the error in the number is named where the number stands.
    const std::string run_on = ships_document({ship_json(0, "", "300\"x\"")});

    struct ErrorCase {
        const char* kind;
        std::string document;
        std::string position;
        std::string words;
    };
    const ErrorCase cases[] = {
        {"range", designation_4021, position_of(designation_4021, "300, \"designation_name\""),
         "sectors[4021].designation: 300 is outside 0 … 255"},
        {"type", wrong_type, position_of(wrong_type, "\"one\""), "ships[0].owner: \"one\" is not an integer"},
        {"missing field", no_guns, position_of(no_guns, "{\"number\""), "ships[0]: missing guns"},
        {"unknown member", unknown, position_of(unknown, "\"colour\""), "ships[0].colour: unknown member"},
        {"missing nation", seven_nations, position_at(seven_nations, seven_nations.rfind('}')),
         "nations: nation 7 is missing"},
        {"record count", nine_nations, position_at(nine_nations, nine_nations.rfind('}')),
         "nations: 9 records, but a world has 8"},
        {"missing sector", without_12_1, position_at(without_12_1, without_12_1.rfind('}')),
         "sectors: sector 12,1 is missing"},
        {"sector written twice", twice_13_1, position_of(twice_13_1, sector_101, 2),
         "sectors[101]: sector 13,1 is written twice (also at [100])"},
        {"place", x_of_3, position_of(x_of_3, "90, \"y\": 0,"), "sectors[3].x: 90 is outside 0 … 87"},
        {"ship's place", ship_number, position_of(ship_number, "2, \"owner\""),
         "ships[1].number: 2 is not this record's number (1)"},
        {"people's member", name_of_12, position_of(name_of_12, "\"designation_name\": \"capital\""),
         "sectors[12]: designation_name \"capital\" and designation 0 (sea) disagree: change one to match, or leave "
         "out designation_name"},
        {"name not in the table", unknown_name_of_12, position_of(unknown_name_of_12, "\"designation_name\": \"capitol\""),
         "sectors[12].designation_name: \"capitol\" does not match designation 1 (mountain)"},
        {"name alone not in the table", only_unknown_name, position_of(only_unknown_name, "\"designation_name\": \"capitol\""),
         "sectors[12].designation_name: \"capitol\" is not a designation's name; give designation instead"},
        {"neither name nor number", neither, position_of(neither, "{\"x\": 12, \"y\": 0, "), "sectors[12]: missing designation"},
        {"syntax", syntax, position_of(syntax, "["), "syntax error while parsing object separator - unexpected '['; expected ':'"},
        {"number run on", run_on, position_of(run_on, "300"), "ships[0].owner: 300 is outside -128 … 127"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.kind);
        const RunResult run = load(world.dir, {"--replace", "-"}, c.document);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        ASSERT_FALSE(split_lines(run.err).empty());
        EXPECT_EQ(split_lines(run.err).at(0), "krvload: -:" + c.position + ": " + c.words);
        // One fact, one line: a sector left out is not also told as the
        // sectors after it out of place, nor as the count.  (The number run
        // on is two facts: the number, then the syntax.)
        if (c.document != twice_13_1 && c.document != run_on) {
            EXPECT_EQ(split_lines(run.err).size(), 1u) << run.err;
        }
        EXPECT_EQ(differences(before, world_files(world.dir.path)), "");
    }
}

TEST(LoadErrors, TheFirstTenAreSaidAndTheReadingStops) {
    DumpedWorld world;
    const WorldFiles before = world_files(world.dir.path);
    std::vector<std::string> ships;
    for (int i = 0; i < 12; ++i) ships.push_back(ship_json(i, "", "300"));
    const std::string document = ships_document(ships);
    write_file(world.dir / "ships.json", document);
    const RunResult run = load(world.dir, {"--replace", "ships.json"}, "");
    EXPECT_EQ(run.status, 2);
    const std::vector<std::string> lines = split_lines(run.err);
    ASSERT_EQ(lines.size(), 11u) << run.err;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(lines[i], "krvload: ships.json:" + position_of(document, "300", i + 1) + ": ships[" + std::to_string(i) +
                                "].owner: 300 is outside -128 … 127");
    }
    EXPECT_EQ(lines[10], "krvload: ships.json: stopped after 10 errors");
    EXPECT_EQ(differences(before, world_files(world.dir.path)), "");
}

// The members a record's end checks are named where they stand, also when
// the record began in an earlier chunk of the document than it ends in.
TEST(LoadErrors, APlaceInAnEarlierChunkIsNamedRight) {
    DumpedWorld world;
    const std::string wrong_name = "{\"type_name\": \"Raft\", \"number\"";
    const auto document_with_wrong_names = [&](int first, int last) {
        std::vector<std::string> ships;
        for (int i = 0; i < 400; ++i) {
            ships.push_back(i >= first && i <= last ? replaced_once(ship_json(i), "{\"number\"", wrong_name) : ship_json(i));
        }
        return ships_document(ships);
    };
    // The ship across the end of the first 64 KiB that krvload reads.
    const std::string plain = document_with_wrong_names(-1, -1);
    const int across = static_cast<int>(std::count(plain.begin(), plain.begin() + 65536, '\n')) - 1;
    const std::string document = document_with_wrong_names(across - 4, across + 4);
    ASSERT_GT(document.size(), 65536u);
    write_file(world.dir / "ships.json", document);
    const RunResult run = load(world.dir, {"--replace", "ships.json"}, "");
    EXPECT_EQ(run.status, 2);
    const std::vector<std::string> lines = split_lines(run.err);
    ASSERT_EQ(lines.size(), 9u) << run.err;
    for (int k = 0; k < 9; ++k) {
        const std::string start = "krvload: ships.json:" + position_of(document, "\"type_name\": \"Raft\"", k + 1) + ": ships[" +
                                  std::to_string(across - 4 + k) + "].type_name: \"Raft\" does not match type 4 (";
        EXPECT_EQ(lines[k].rfind(start, 0), 0u) << lines[k] << "\nnot: " << start;
    }
}

TEST(LoadWorld, AWorldHereIsRefusedWithoutReplace) {
    DumpedWorld world;
    const WorldFiles before = world_files(world.dir.path);
    const RunResult run = load(world.dir, {}, world.document);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "krvload: .\\DATA already holds a world; --replace replaces it\n");
    EXPECT_EQ(differences(before, world_files(world.dir.path)), "");
}

// Only the members the document gives replace their files; the others keep
// every byte.
TEST(LoadWorld, ReplaceChangesOnlyTheFilesTheDocumentGives) {
    DumpedWorld world;
    const WorldFiles before = world_files(world.dir.path);
    // A document that gives none replaces none.
    const RunResult none = load(world.dir, {"--replace"}, "{}");
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.err, "");
    EXPECT_EQ(differences(before, world_files(world.dir.path)), "");
    const RunResult run = load(world.dir, {"--replace"}, ships_document({ship_json(0), ship_json(1, "", "-1")}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(differences(before, world_files(world.dir.path)), "changed: krvship\n");
    ShipRecord ships[2];
    ASSERT_EQ(read_file(world.dir / "DATA/krvship").size(), sizeof ships);
    std::memcpy(ships, read_file(world.dir / "DATA/krvship").data(), sizeof ships);
    EXPECT_EQ(ships[1].owner, -1);
    EXPECT_EQ(ships[0].x, 10);
}

// A designation is edited by its name or by its number, the other left out;
// both given must agree.  What is loaded is the one byte, and krvdump writes
// both again.
TEST(LoadWorld, ADesignationIsEditedByItsNameOrItsNumber) {
    DumpedWorld world;
    const WorldFiles before = world_files(world.dir.path);
    // Sector 12,0 of the 777 world is a mountain (1).
    const std::string mountain = "{\"x\": 12, \"y\": 0, \"owner\": 0, \"designation\": 1, \"designation_name\": \"mountain\", ";
    struct Case {
        const char* what;
        std::string sector_start;
        int designation;
    };
    const Case cases[] = {
        {"the name alone", "{\"x\": 12, \"y\": 0, \"owner\": 0, \"designation_name\": \"mine\", ", 8},
        {"the number alone", "{\"x\": 12, \"y\": 0, \"owner\": 0, \"designation\": 5, ", 5},
        {"both, agreeing", "{\"x\": 12, \"y\": 0, \"owner\": 0, \"designation\": 9, \"designation_name\": \"gold mine\", ", 9},
        {"the number alone, outside the table", "{\"x\": 12, \"y\": 0, \"owner\": 0, \"designation\": 200, ", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_world(world.dir, before);
        const RunResult run = load(world.dir, {"--replace"}, replaced_once(world.document, mountain, c.sector_start));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(differences(before, world_files(world.dir.path)), "changed: krvsect\n");
        const std::string sectors = read_file(world.dir / "DATA/krvsect");
        std::string expected = before.at("krvsect");
        expected[12 * sizeof(SectorRecord) + offsetof(SectorRecord, designation)] = static_cast<char>(c.designation);
        EXPECT_EQ(sectors == expected, true);
        const std::string dumped = run_program(krvdump, {"sectors"}, "", world.dir.path).out;
        const std::string name = c.designation < designation_count
                                     ? std::string("\"") + designation_table[c.designation].name + "\""
                                     : std::string("null");
        EXPECT_TRUE(has(dumped, "{\"x\": 12, \"y\": 0, \"owner\": 0, \"designation\": " + std::to_string(c.designation) +
                                    ", \"designation_name\": " + name + ", "))
            << c.what;
    }
}

// Records are matched to their places by their own members: nations and
// sectors in any order load as the world they are.
TEST(LoadWorld, NationsAndSectorsInAnyOrderFindTheirPlaces) {
    DumpedWorld world;
    // The stored passwords too, so that the new world is the old one byte for byte.
    const RunResult dumped = run_program(krvdump, {"--secrets", "all"}, "tide5\n", world.dir.path);
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    // Each list's records, one a line, in the opposite order.
    std::string reversed = dumped.out;
    for (const char* member : {"\"nations\": [\n", "\"sectors\": [\n"}) {
        const std::size_t start = reversed.find(member) + std::strlen(member);
        const std::size_t end = reversed.find("\n]", start);
        std::vector<std::string> records;
        for (std::size_t at = start; at < end;) {
            const std::size_t line_end = reversed.find('\n', at);
            std::string line = reversed.substr(at, std::min(line_end, end) - at);
            if (!line.empty() && line.back() == ',') line.pop_back();
            records.push_back(line);
            at = std::min(line_end, end) + 1;
        }
        std::string lines;
        for (std::size_t i = records.size(); i-- > 0;) lines += records[i] + (i > 0 ? ",\n" : "");
        reversed.replace(start, end - start, lines);
    }
    ASSERT_NE(reversed, dumped.out);
    TempDir fresh;
    const RunResult run = load(fresh, {}, reversed);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(differences(world_files(world.dir.path), world_files(fresh.path)), "");
}

// A new world from a document without passwords: the country that has one
// in the dump gets the empty one, with a warning; a typed password is
// masked as the creator masks it; and every file the document does not give
// is made empty.
TEST(LoadWorld, ANewWorldsPasswordsAndEmptyFiles) {
    DumpedWorld world;
    std::string document = world.document;
    // Country 1 gets a name and a password as typed.
    document = replaced_once(document, "{\"number\": 1, \"name\": \"\", \"representative\": \"\", \"news_tag\": 0, \"has_password\": false,",
                             "{\"number\": 1, \"name\": \"Fjordheim\", \"representative\": \"\", \"news_tag\": 0, \"password\": \"ab\",");
    const std::size_t ships = document.find(",\n\"ships\"");
    const std::string nations_and_sectors = document.substr(0, ships) + "}\n";
    TempDir fresh;
    const RunResult run = load(fresh, {}, nations_and_sectors);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "krvload: warning: country 0 (Highland) gets the empty password: the document gives none\n");
    const WorldFiles made = world_files(fresh.path);
    EXPECT_EQ(made.size(), 15u);
    for (const auto& [name, bytes] : made) {
        if (name != "krvnat" && name != "krvsect") {
            EXPECT_EQ(bytes, "") << name;
        }
    }
    EXPECT_EQ(made.at("krvsect"), world_files(world.dir.path).at("krvsect"));
    NationRecord nations[country_count];
    std::memcpy(nations, made.at("krvnat").data(), sizeof nations);
    EXPECT_EQ(nations[0].password[0], 0);
    EXPECT_EQ(std::string(nations[1].password, 3), std::string({static_cast<char>('a' ^ password_mask), static_cast<char>('b' ^ password_mask), '\0'}));

    // Without nations or sectors there is no new world, and nothing is made.
    TempDir nothing;
    const RunResult refused = load(nothing, {}, ships_document({ship_json(0)}));
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(has(refused.err, ": nations: missing: a new world needs them\n")) << refused.err;
    EXPECT_TRUE(has(refused.err, ": sectors: missing: a new world needs them\n")) << refused.err;
    EXPECT_TRUE(std::filesystem::is_empty(nothing.path));

    // A has_password that the password does not bear out is caught.
    const std::string liar = replaced_once(nations_and_sectors, "\"password\": \"ab\",", "\"password\": \"\", \"has_password\": true,");
    TempDir caught;
    const RunResult wrong = load(caught, {}, liar);
    EXPECT_EQ(wrong.status, 2);
    EXPECT_TRUE(has(wrong.err, "nations[1].has_password: true does not match the password it gets (none)")) << wrong.err;

    // A password that cannot be stored is refused without being shown.
    for (const std::string& member : {std::string("\"password\": \"toolong\""), std::string("\"stored_password\": \"toolong\"")}) {
        const RunResult shown = load(caught, {}, replaced_once(nations_and_sectors, "\"password\": \"ab\"", member));
        EXPECT_EQ(shown.status, 2);
        EXPECT_TRUE(has(shown.err, "nations[1].")) << shown.err;
        EXPECT_FALSE(has(shown.err, "toolong")) << shown.err;
    }
}

// A signal before the moves leaves the old world; once the moves have
// begun the signal waits for them, and the new world stands whole.  A file
// size limit fails the write, and the old world stays.
TEST(LoadFaults, SignalsAndAFileSizeLimitLeaveOneWholeWorld) {
    DumpedWorld world;
    const WorldFiles before = world_files(world.dir.path);
    // The new world differs from the old in its ship file and its sectors.
    std::string sectors_too = replaced_once(world.document, "\"ships\": [],", "\"ships\": [\n" + ship_json(0) + "\n],");
    sectors_too = replaced_once(sectors_too, "{\"x\": 5, \"y\": 0, \"owner\": 0,", "{\"x\": 5, \"y\": 0, \"owner\": 3,");
    write_file(world.dir / "new.json", sectors_too);

    for (const char* stage : {"locked", "checked"}) {
        PausedRun run = start_paused(krvload, {"--replace", "new.json"}, "", world.dir.path, {}, stage);
        ASSERT_TRUE(run.stopped) << stage;
        EXPECT_EQ(finish_paused(run, SIGTERM), 128 + SIGTERM) << stage;
        EXPECT_EQ(differences(before, world_files(world.dir.path)), "") << stage;
    }

#ifndef _WIN32
    // (Windows has no file size limit to set.)
    RunLimits limits;
    limits.file_size_limit = 100000;  // below the sector file's 247,808 bytes
    const RunResult limited = run_program_limited(krvload, {"--replace", "new.json"}, "", world.dir.path, {}, limits);
    EXPECT_EQ(limited.status, 1);
    EXPECT_EQ(limited.err, "krvload: cannot write .\\DATA\\krvsect: File too large; nothing was changed\n");
    EXPECT_EQ(differences(before, world_files(world.dir.path)), "");
#endif

    PausedRun moving = start_paused(krvload, {"--replace", "new.json"}, "", world.dir.path, {}, "moving");
    ASSERT_TRUE(moving.stopped);
    EXPECT_EQ(finish_paused(moving, SIGTERM), 0);
    EXPECT_EQ(differences(before, world_files(world.dir.path)), "changed: krvsect\nchanged: krvship\n");
    EXPECT_EQ(world_files(world.dir.path).at("krvsect")[5 * sizeof(SectorRecord)], 3);
}

// The load stages in a folder of its own name; killed half way through its
// moves, it leaves a change that the next program finishes, naming it.
TEST(LoadFaults, AKilledLoadIsFinishedByTheNextProgram) {
    DumpedWorld world;
    const WorldFiles before = world_files(world.dir.path);
    write_file(world.dir / "new.json",
               replaced_once(world.document, "\"ships\": [],", "\"ships\": [\n" + ship_json(0) + "\n],"));

    PausedRun checked = start_paused(krvload, {"--replace", "new.json"}, "", world.dir.path, {}, "checked");
    ASSERT_TRUE(checked.stopped);
    std::vector<std::string> staged;
    for (const auto& [name, bytes] : world_files(world.dir.path)) {
        if (before.count(name) == 0) staged.push_back(name);
    }
    ASSERT_EQ(staged.size(), 1u);
    EXPECT_EQ(staged[0].rfind(".krvload-", 0), 0u) << staged[0];
    EXPECT_EQ(staged[0].size(), std::string(".krvload-XXXXXX").size()) << staged[0];
    EXPECT_EQ(finish_paused(checked, SIGKILL), 128 + SIGKILL);

    PausedRun moving = start_paused(krvload, {"--replace", "new.json"}, "", world.dir.path, {}, "moving");
    ASSERT_TRUE(moving.stopped);
    EXPECT_EQ(finish_paused(moving, SIGKILL), 128 + SIGKILL);
    const RunResult dumped = run_program(krvdump, {"ships"}, "", world.dir.path);
    EXPECT_EQ(dumped.status, 0);
    EXPECT_EQ(dumped.err, "krvdump: finished replacing the world that an interrupted krvload left half done\n");
    EXPECT_EQ(differences(before, world_files(world.dir.path)), "changed: krvship\n");
}

TEST(LoadProgram, HelpAndVersionAloneAreAnsweredOnStandardOutput) {
    struct Case {
        const std::string* program;
        const char* word;
        std::string start;
    };
    const Case cases[] = {
        {&krvload, "--version", std::string("krvload (Kravon administration kit) ") + kit_version + "\n"},
        {&krvdump, "--version", std::string("krvdump (Kravon administration kit) ") + kit_version + "\n"},
        {&krvload, "--help", "Usage: krvload [--replace] [FILE | -]\n"},
        {&krvdump, "--help", "Usage: krvdump [--secrets] [nations|sectors|ships|news|telegrams|all]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.program + " " + c.word);
        TempDir dir;
        const RunResult run = run_program(*c.program, {c.word}, "", dir.path);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind(c.start, 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    }
}

// A command line krvload cannot take: the line naming the word and why, the
// usage, status 2, and the world as it was.
TEST(LoadProgram, CommandLineRefusalsNameTheWord) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const Case cases[] = {
        {{"--bogus"}, "krvload: unknown option '--bogus'\n"},
        {{"world.json", "-r"}, "krvload: unknown option '-r'\n"},
        {{"--replace", "--replace", "world.json"}, "krvload: '--replace' is given twice\n"},
        {{"a.json", "b.json"}, "krvload: one document at a time: 'b.json' after 'a.json'\n"},
        {{"-", "world.json"}, "krvload: one document at a time: 'world.json' after '-'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        TempDir dir;
        write_file(dir / "world.json", "{}");
        const RunResult run = run_program(krvload, c.args, "", dir.path);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.line + "usage: krvload [--replace] [FILE | -]\n");
        EXPECT_FALSE(path_exists(dir / "DATA"));
    }
}
