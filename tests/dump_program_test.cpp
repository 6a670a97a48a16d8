// The real krvdump on handmade, damaged and large worlds: its output parsed
// with the JSON library and held against the bytes that were written.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/ptrace.h>
#include <sys/wait.h>
#endif

#include <climits>
#include <cmath>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#ifndef _WIN32
#include "dump_peak_memory.h"
#endif
#include "printout_fixture.h"
#include "record_json.h"
#include <kravon/tables.h>

using nlohmann::json;

namespace {

RunResult run_dump(const TempDir& dir, const std::vector<std::string>& args) {
    return run_program(KRVDUMP_PATH, args, "", dir.path);
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A JSON string back to the bytes it stands for, each code point U+0000 to
// U+00FF one byte; "" and a failure for anything else.
std::string latin1_bytes(const json& value) {
    const std::string utf8 = value.get<std::string>();
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            bytes += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            ADD_FAILURE() << "code point above U+00FF in " << utf8;
            return "";
        }
    }
    return bytes;
}

// A field of a packed record by value: gtest takes its arguments by
// reference, which a packed field cannot be bound to.
template <typename T>
long long value(T field) {
    return field;
}

std::string text_of(const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); }

NewsRecord make_news(int16_t actor, int16_t verb, int16_t victim, int16_t tag, int32_t stamp) {
    NewsRecord item{};
    item.actor = actor;
    item.verb = verb;
    item.victim = victim;
    item.tag = tag;
    item.stamp = stamp;
    return item;
}

// A world whose fields all hold different values, Latin-1 bytes in its texts.
struct DumpWorld {
    FixtureWorld world;
    std::vector<NewsRecord> news;
};

DumpWorld handmade_world() {
    DumpWorld w;
    FixtureWorld& world = w.world;
    world.nations[0] = make_nation("Highland", "Warden", "tide5");
    world.nations[2] = make_nation("S\xe9ville\x01", "R\xffp", "", 3, -5, 87);
    NationRecord& n = world.nations[2];
    n.news_tag = -300;
    n.flags = 1;
    n.telegram_count = 250;
    n.long_72 = -99999;
    n.range_base = 1.5f;
    n.float_90 = 30473894.0f;
    n.word_98 = 1;
    n.word_100 = -127;
    n.word_102 = 32767;
    n.ships_owned = 65535;
    for (int i = 0; i < sector_count; ++i) {
        auto* raw = reinterpret_cast<uint8_t*>(&world.sectors[i]);
        for (std::size_t b = 0; b < sizeof(SectorRecord); ++b) raw[b] = static_cast<uint8_t>((i * 7 + b * 13) % 251);
        world.sectors[i].designation = static_cast<uint8_t>(i % designation_count);
    }
    ShipRecord ship = make_ship(-1, 7, 100, -1, 300);
    ship.fleet = '\xe9';
    ship.cm = 1;
    ship.shells = 2;
    ship.guns = 3;
    ship.planes = 4;
    ship.ore = 5;
    ship.gold = 255;
    ship.dollar_flag = 1;
    ship.reserved_15 = 9;
    ship.mobility = -127;
    ship.time_stamp = 65535;
    ship.reserved_20 = 4242;
    world.ships = {ship, make_ship(2, 0, 16, 44, -43)};
    w.news = {make_news(2, 1, 0, 127, 0), make_news(0, 24, 0, 7, 1000000000), make_news(2, 16, 2, 1, -1)};
    return w;
}

const std::string telegram_bytes = "\nBULLETIN:  Sat\r\nCarrier #0 sunk!\n\xff\x01";
const std::string log_bytes = "World creation number = 777\r\nWorld creation number = 8\r\n";

void write_dump_world(const TempDir& dir, const DumpWorld& w) {
    write_world_files(dir, w.world);
    write_file(dir / "DATA/krvnews", record_bytes(w.news.data(), w.news.size()));
    for (int n = 0; n < country_count; ++n) write_file(dir / ("DATA/krvtel0" + std::to_string(n)), "");
    write_file(dir / "DATA/krvtel02", telegram_bytes);
    write_file(dir / "DATA/krvtreat", "");
    write_file(dir / "DATA/krvloan", "");
    write_file(dir / "DATA/logfile", log_bytes);
}

void expect_nation(const json& j, const NationRecord& n, int number) {
    const std::string at = "nation " + std::to_string(number);
    EXPECT_EQ(j.at("number"), number) << at;
    EXPECT_EQ(latin1_bytes(j.at("name")), text_of(n.name, sizeof n.name)) << at;
    EXPECT_EQ(latin1_bytes(j.at("representative")), text_of(n.representative, sizeof n.representative)) << at;
    EXPECT_EQ(j.at("news_tag"), value(n.news_tag)) << at;
    EXPECT_EQ(j.at("has_password"), n.password[0] != 0) << at;
    EXPECT_EQ(j.at("flags"), value(n.flags)) << at;
    EXPECT_EQ(j.at("telegram_count"), value(n.telegram_count)) << at;
    EXPECT_EQ(j.at("status"), value(n.status)) << at;
    EXPECT_EQ(j.at("origin_x"), value(n.origin_x)) << at;
    EXPECT_EQ(j.at("origin_y"), value(n.origin_y)) << at;
    EXPECT_EQ(j.at("long_72"), value(n.long_72)) << at;
    EXPECT_EQ(j.at("range_base").get<double>(), double{n.range_base}) << at;
    EXPECT_EQ(j.at("float_90").get<double>(), double{n.float_90}) << at;
    EXPECT_EQ(j.at("word_98"), value(n.word_98)) << at;
    EXPECT_EQ(j.at("word_100"), value(n.word_100)) << at;
    EXPECT_EQ(j.at("word_102"), value(n.word_102)) << at;
    EXPECT_EQ(j.at("ships_owned"), value(n.ships_owned)) << at;
    EXPECT_FALSE(j.contains("damaged")) << at;
    EXPECT_FALSE(j.contains("password")) << at;
}

void expect_sector(const json& j, const SectorRecord& s, int number) {
    const std::string at = "sector " + std::to_string(number);
    ASSERT_EQ(j.at("x"), number % 88) << at;
    ASSERT_EQ(j.at("y"), number / 88) << at;
    ASSERT_EQ(j.at("owner"), value(s.owner)) << at;
    ASSERT_EQ(j.at("designation"), value(s.designation)) << at;
    ASSERT_EQ(j.at("designation_name"), designation_table[s.designation].name) << at;
    ASSERT_EQ(j.at("efficiency"), value(s.efficiency)) << at;
    ASSERT_EQ(j.at("mineral"), value(s.mineral)) << at;
    ASSERT_EQ(j.at("gold"), value(s.gold)) << at;
    ASSERT_EQ(j.at("production"), value(s.production)) << at;
    ASSERT_EQ(j.at("mobility"), value(s.mobility)) << at;
    ASSERT_EQ(j.at("star_flag"), value(s.star_flag)) << at;
    ASSERT_EQ(j.at("dollar_flag"), value(s.dollar_flag)) << at;
    ASSERT_EQ(j.at("commodities"), json(std::vector<int>(s.commodities, s.commodities + 7))) << at;
    ASSERT_EQ(j.at("deliveries"), json(std::vector<int>(s.deliveries, s.deliveries + 7))) << at;
    ASSERT_EQ(j.at("line_mark"), value(s.line_mark)) << at;
    ASSERT_EQ(j.at("reserved_24"), value(s.reserved_24)) << at;
    ASSERT_EQ(j.at("elevation"), value(s.elevation)) << at;
    ASSERT_EQ(j.at("ships_here"), value(s.ships_here)) << at;
    ASSERT_EQ(j.at("reserved_30"), value(s.reserved_30)) << at;
    ASSERT_FALSE(j.contains("damaged")) << at;
}

void expect_ship(const json& j, const ShipRecord& s, int number) {
    const std::string at = "ship " + std::to_string(number);
    EXPECT_EQ(j.at("number"), number) << at;
    EXPECT_EQ(j.at("owner"), value(s.owner)) << at;
    EXPECT_EQ(j.at("type"), value(s.type)) << at;
    EXPECT_EQ(j.at("type_name"), ship_type_table[s.type].name) << at;
    EXPECT_EQ(j.at("efficiency"), value(s.efficiency)) << at;
    EXPECT_EQ(latin1_bytes(j.at("fleet")), std::string(1, s.fleet)) << at;
    EXPECT_EQ(j.at("x"), value(s.x)) << at;
    EXPECT_EQ(j.at("y"), value(s.y)) << at;
    EXPECT_EQ(j.at("cm"), value(s.cm)) << at;
    EXPECT_EQ(j.at("shells"), value(s.shells)) << at;
    EXPECT_EQ(j.at("guns"), value(s.guns)) << at;
    EXPECT_EQ(j.at("planes"), value(s.planes)) << at;
    EXPECT_EQ(j.at("ore"), value(s.ore)) << at;
    EXPECT_EQ(j.at("gold"), value(s.gold)) << at;
    EXPECT_EQ(j.at("dollar_flag"), value(s.dollar_flag)) << at;
    EXPECT_EQ(j.at("reserved_15"), value(s.reserved_15)) << at;
    EXPECT_EQ(j.at("mobility"), value(s.mobility)) << at;
    EXPECT_EQ(j.at("time_stamp"), value(s.time_stamp)) << at;
    EXPECT_EQ(j.at("reserved_20"), value(s.reserved_20)) << at;
    EXPECT_FALSE(j.contains("damaged")) << at;
}

// Counts the members named "damaged" anywhere in the document.
int damaged_count(const json& value) {
    int count = 0;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) count += (it.key() == "damaged") + damaged_count(*it);
    } else if (value.is_array()) {
        for (const json& item : value) count += damaged_count(item);
    }
    return count;
}

}  // namespace

TEST(DumpProgram, EveryFieldOfAHandmadeWorld) {
    TempDir dir;
    const DumpWorld w = handmade_world();
    write_dump_world(dir, w);
    const RunResult run = run_dump(dir, {});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const json doc = json::parse(run.out);
    EXPECT_EQ(doc.at("world"), json({{"width", 88}, {"height", 88}}));

    ASSERT_EQ(doc.at("nations").size(), 8u);
    for (int n = 0; n < country_count; ++n) expect_nation(doc["nations"][n], w.world.nations[n], n);
    ASSERT_EQ(doc.at("sectors").size(), static_cast<std::size_t>(sector_count));
    for (int i = 0; i < sector_count; ++i) expect_sector(doc["sectors"][i], w.world.sectors[i], i);
    ASSERT_EQ(doc.at("ships").size(), 2u);
    for (int i = 0; i < 2; ++i) expect_ship(doc["ships"][i], w.world.ships[i], i);
    EXPECT_EQ(doc["ships"][0]["owner"], -1);

    const json& news = doc.at("news");
    ASSERT_EQ(news.size(), 3u);
    struct NewsCase {
        const char* text;
        const char* date;
    };
    const NewsCase expected[] = {
        {"S\xc3\xa9ville\x01 won a sector from Highland", "1970-01-01T00:00:00Z"},
        {"Highland dissolved its government", "2001-09-09T01:46:40Z"},
        {"S\xc3\xa9ville\x01 bombed one of S\xc3\xa9ville\x01's sectors", "1969-12-31T23:59:59Z"},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(news[i]["number"], i);
        EXPECT_EQ(news[i]["actor"], value(w.news[i].actor));
        EXPECT_EQ(news[i]["verb"], value(w.news[i].verb));
        EXPECT_EQ(news[i]["victim"], value(w.news[i].victim));
        EXPECT_EQ(news[i]["tag"], value(w.news[i].tag));
        EXPECT_EQ(news[i]["stamp"], value(w.news[i].stamp));
        EXPECT_EQ(news[i]["text"], expected[i].text) << i;
        EXPECT_EQ(news[i]["date"], expected[i].date) << i;
    }

    const json& telegrams = doc.at("telegrams");
    ASSERT_EQ(telegrams.size(), 8u);
    EXPECT_EQ(telegrams[2]["country"], 2);
    EXPECT_EQ(telegrams[2]["size"], telegram_bytes.size());
    EXPECT_EQ(latin1_bytes(telegrams[2]["text"]), telegram_bytes);
    EXPECT_EQ(telegrams[5]["text"], "");
    EXPECT_EQ(doc.at("log"), json({"World creation number = 777", "World creation number = 8"}));

    const json& files = doc.at("files");
    EXPECT_EQ(files.size(), 15u);
    EXPECT_EQ(files["sector"]["size"], 247808);
    EXPECT_EQ(files["sector"]["records"], 7744);
    EXPECT_EQ(files["nation"]["records"], 8);
    EXPECT_EQ(files["ship"]["records"], 2);
    EXPECT_EQ(files["news"]["records"], 3);
    EXPECT_EQ(files["telegram_02"]["size"], telegram_bytes.size());
    EXPECT_FALSE(files["telegram_02"].contains("records"));
    EXPECT_EQ(files["log"]["size"], log_bytes.size());
    EXPECT_TRUE(has(files["loan"]["path"].get<std::string>(), "DATA/krvloan"));
    EXPECT_EQ(damaged_count(doc), 0);
}

// A designation of 200, a cut-off ship, a name of 19 letters without its
// zero: each record is still there, with a "damaged" member, and nothing
// else is marked.  Missing files are empty arrays.
TEST(DumpProgram, DamagedAndMissingFilesAreDumpedAndMarked) {
    TempDir dir;
    FixtureWorld world;
    world.nations[0] = make_nation("Highland", "Warden", "tide5");
    world.nations[1] = make_nation("Nineteenlettersname", "Rep", "");
    world.sectors[5].designation = 200;
    world.ships = {make_ship(1, 2, 50, 3, 4), make_ship(1, 9, 50, 3, 4)};
    write_world_files(dir, world);
    ShipRecord cut = make_ship(1, 3, 77, 1, 1);
    write_file(dir / "DATA/krvship", read_file(dir / "DATA/krvship") + record_bytes(&cut, 1).substr(0, 10));

    const RunResult run = run_dump(dir, {});
    ASSERT_EQ(run.status, 0) << run.err;
    const json doc = json::parse(run.out);
    const json& name_damaged = doc["nations"][1];
    EXPECT_EQ(name_damaged["name"], "Nineteenlettersname");
    EXPECT_TRUE(has(name_damaged.value("damaged", ""), "name has no terminating zero"));
    const json& sector = doc["sectors"][5];
    EXPECT_EQ(sector["designation"], 200);
    EXPECT_TRUE(sector["designation_name"].is_null());
    EXPECT_TRUE(has(sector.value("damaged", ""), "designation 200 is not in the table"));
    const json& ships = doc["ships"];
    ASSERT_EQ(ships.size(), 3u);
    EXPECT_TRUE(has(ships[1].value("damaged", ""), "type 9 is not in the table"));
    EXPECT_TRUE(ships[1]["type_name"].is_null());
    EXPECT_TRUE(has(ships[2].value("damaged", ""), "cut off: only 10 of 22 bytes"));
    EXPECT_EQ(ships[2]["efficiency"], 77);  // the bytes that are there
    EXPECT_EQ(ships[2]["mobility"], 0);     // and zero for the rest
    EXPECT_EQ(damaged_count(doc), 4);

    EXPECT_EQ(doc["files"]["ship"]["records"], 2);
    EXPECT_EQ(doc["files"]["ship"]["trailing_bytes"], 10);
    for (const char* missing : {"news", "log", "treaty", "telegram_00"}) {
        EXPECT_EQ(doc["files"][missing]["missing"], true) << missing;
    }
    EXPECT_EQ(doc["news"], json::array());
    EXPECT_EQ(doc["log"], json::array());
    EXPECT_EQ(doc["telegrams"][0]["missing"], true);
}

TEST(DumpProgram, PasswordsAppearInNoForm) {
    TempDir dir;
    const DumpWorld w = handmade_world();
    write_dump_world(dir, w);
    const RunResult run = run_dump(dir, {});
    ASSERT_EQ(run.status, 0);
    const std::string typed = "tide5";
    std::string masked;
    for (char c : typed) masked += static_cast<char>(c ^ password_mask);
    const std::string stored = text_of(w.world.nations[0].password, sizeof w.world.nations[0].password);
    ASSERT_EQ(stored, masked);
    for (const std::string& form : {typed, masked, json(masked).dump(), json(typed).dump()}) {
        EXPECT_FALSE(has(run.out, form)) << form;
    }
    EXPECT_FALSE(has(run.out, "\"password\""));
    EXPECT_TRUE(has(run.out, "\"has_password\": true"));
}

TEST(DumpProgram, APartIsOneMemberAndAnyOtherWordIsAUsageError) {
    TempDir dir;
    write_dump_world(dir, handmade_world());
    struct PartCase {
        const char* word;
        const char* member;
    };
    const PartCase parts[] = {{"nations", "nations"}, {"sectors", "sectors"}, {"ships", "ships"},
                              {"news", "news"},       {"telegrams", "telegrams"}};
    for (const PartCase& c : parts) {
        const RunResult run = run_dump(dir, {c.word});
        ASSERT_EQ(run.status, 0) << c.word;
        const json doc = json::parse(run.out);
        ASSERT_EQ(doc.size(), 1u) << c.word;
        EXPECT_TRUE(doc.at(c.member).is_array()) << c.word;
    }
    EXPECT_EQ(json::parse(run_dump(dir, {"all"}).out).size(), 8u);
    // Every other command line: the line naming the word and why, then the usage.
    struct WrongCase {
        std::vector<std::string> args;
        std::string line;
    };
    const WrongCase wrong[] = {
        {{"ship"}, "krvdump: unknown part 'ship'\n"},
        {{"ALL"}, "krvdump: unknown part 'ALL'\n"},
        {{""}, "krvdump: unknown part ''\n"},
        {{"-"}, "krvdump: unknown part '-'\n"},
        {{"--bogus", "sectors"}, "krvdump: unknown option '--bogus'\n"},
        {{"-s"}, "krvdump: unknown option '-s'\n"},
        {{"ships", "news"}, "krvdump: one part at a time: 'news' after 'ships' (all gives every part)\n"},
        {{"--secrets", "all", "--secrets"}, "krvdump: '--secrets' is given twice\n"},
    };
    for (const WrongCase& c : wrong) {
        const RunResult run = run_dump(dir, c.args);
        EXPECT_EQ(run.status, 2) << c.args[0];
        EXPECT_EQ(run.out, "") << c.args[0];
        EXPECT_EQ(run.err, c.line + "usage: krvdump [--secrets] [nations|sectors|ships|news|telegrams|all]\n") << c.args[0];
    }
}

#ifndef _WIN32
TEST(DumpProgram, UnreadableFileAndFailedOutputEndWithTheirStatus) {
    TempDir dir;
    write_dump_world(dir, handmade_world());
    unlink((dir / "DATA/krvship").c_str());
    mkdir((dir / "DATA/krvship").c_str(), 0777);
    const RunResult run = run_dump(dir, {});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(has(run.err, "krvdump: cannot read .\\DATA\\krvship: is a directory, not a data file")) << run.err;
    // A part that does not read that file does not mind it.
    EXPECT_EQ(run_dump(dir, {"sectors"}).status, 0);

    const RunResult full =
        run_program("/bin/sh", {"-c", std::string("'") + KRVDUMP_PATH + "' sectors > /dev/full"}, "", dir.path);
    EXPECT_EQ(full.status, 4);
    EXPECT_TRUE(has(full.err, "cannot write to standard output: No space left on device")) << full.err;
    // A file size limit is a failed write like any other, not an end by SIGXFSZ.
    const RunResult limited = run_program(
        "/bin/sh", {"-c", std::string("ulimit -f 20; exec '") + KRVDUMP_PATH + "' sectors > dump.json"}, "", dir.path);
    EXPECT_EQ(limited.status, 4);
    EXPECT_TRUE(has(limited.err, "cannot write to standard output: File too large")) << limited.err;
    // It has not read the whole sector file then, and warns about nothing in it.
    EXPECT_FALSE(has(limited.err, "warning")) << limited.err;
}
#endif

#ifndef _WIN32
// Ten times the ships take ten times the output but not more memory: the
// ships are written as they are read.
TEST(DumpProgram, ShipFileIsStreamedInBoundedMemory) {
    TempDir dir;
    mkdir((dir / "DATA").c_str(), 0700);
    // A world: its nation file, eight blank countries.
    write_file(dir / "DATA/krvnat", std::string(sizeof(NationRecord) * country_count, '\0'));
    long peak[2] = {};
    const int counts[2] = {10000, 100000};
    for (int k = 0; k < 2; ++k) {
        std::vector<ShipRecord> ships(counts[k], make_ship(1, 4, 90, 10, 20));
        write_file(dir / "DATA/krvship", record_bytes(ships.data(), ships.size()));
        peak[k] = peak_memory_kb(dir.path, KRVDUMP_PATH, {"ships"}, "/dev/null", dir / "out.json");
        ASSERT_GT(peak[k], 0);
        const std::string out = read_file(dir / "out.json");
        EXPECT_TRUE(has(out.substr(out.size() - 400), "{\"number\": " + std::to_string(counts[k] - 1) + ", "));
        EXPECT_GT(out.size(), static_cast<std::size_t>(counts[k]) * 200);
    }
    // The output of the large file alone is over 20 MB; holding it would show.
    EXPECT_LT(peak[1] - peak[0], 4 * 1024) << peak[0] << " kB, then " << peak[1] << " kB";
}
#endif

#ifndef _WIN32
// A telegram file and a log of 64 MB each cost no more memory than small
// ones: each is written a block at a time, and the document is the same as
// when they were read whole: one string per telegram file, one array of
// lines for the log, a line that spans blocks one string all the same.
TEST(DumpProgram, TelegramFileAndLogAreStreamedInBoundedMemory) {
    TempDir dir;
    mkdir((dir / "DATA").c_str(), 0700);
    write_file(dir / "DATA/krvnat", std::string(sizeof(NationRecord) * country_count, '\0'));
    constexpr std::size_t size = 64u << 20;
    std::string telegram(size, '\0');
    for (std::size_t i = 0; i < size; ++i) telegram[i] = static_cast<char>((i * 131) >> 3);
    std::string log;
    log.reserve(size);
    // Lines of a kilobyte, a few of them longer than a block, some ended by a line feed alone.
    for (int line = 0; log.size() + 200000 < size; ++line) {
        const std::size_t length = line % 500 == 0 ? 150000 : 1000;
        log += "World creation number = " + std::to_string(line) + std::string(length, static_cast<char>(' ' + line % 95)) +
               (line % 7 == 3 ? "\n" : "\r\n");
    }
    log += "last\r";

    // The same world with small files first: under the address sanitizer
    // the program's own memory is the part above what that one takes.
    write_file(dir / "DATA/krvtel05", "small");
    write_file(dir / "DATA/logfile", "small\r\n");
    const long small_peak = peak_memory_kb(dir.path, KRVDUMP_PATH, {"all"}, "/dev/null", dir / "out.json");
    write_file(dir / "DATA/krvtel05", telegram);
    write_file(dir / "DATA/logfile", log);
    const long peak = peak_memory_kb(dir.path, KRVDUMP_PATH, {"all"}, "/dev/null", dir / "out.json");
    ASSERT_GT(small_peak, 0);
    ASSERT_GT(peak, 0);
    EXPECT_LT(peak - small_peak, 4 * 1024) << small_peak << " kB, then " << peak << " kB";
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(peak, 8 * 1024);
#endif
    std::cout << "krvdump peak memory with a 64 MB telegram file and a 64 MB log: " << peak << " kB\n";
    const std::string out = read_file(dir / "out.json");
    // Each long text is found by its short start and compared once, in one
    // piece (a search with a long needle costs its length at every try).
    const auto holds_at = [&](const std::string& start, const std::string& rest) {
        const std::size_t at = out.find(start);
        return at != std::string::npos && out.compare(at + start.size(), rest.size(), rest) == 0;
    };
    const std::string text = "\"text\":" + Json(latin1_to_utf8(telegram.data(), telegram.size())).dump() + "}";
    EXPECT_TRUE(holds_at("{\"country\":5,\"path\":\"./DATA/krvtel05\",\"size\":" + std::to_string(size) + ",", text));
    // The log's lines as they were split when the file was read whole.
    std::string lines = "\"log\": [";
    std::string lf_lines;
    std::size_t start = 0;
    for (int n = 0; start < log.size(); ++n) {
        std::size_t end = log.find('\n', start);
        const std::size_t next = end == std::string::npos ? log.size() : end + 1;
        if (end == std::string::npos) end = log.size();
        const bool return_before = end > start && log[end - 1] == '\r' && end < log.size();
        if (end < log.size() && !return_before) lf_lines += (lf_lines.empty() ? "" : ", ") + std::to_string(n);
        if (return_before) --end;
        lines += (n == 0 ? "\n" : ",\n") + Json(latin1_to_utf8(log.data() + start, end - start)).dump();
        start = next;
    }
    EXPECT_TRUE(holds_at("\"log_lf_lines\": [", lf_lines + "],\n\"log_last_line_without_end\": true,\n" + lines + "\n]}\n"));
}
#endif

// The escapes written piece by piece are the library's, for every byte.
TEST(DumpProgram, TextIsEscapedAsTheLibraryEscapesIt) {
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        char written[8];
        const auto* bytes = reinterpret_cast<const unsigned char*>(&byte);
        const std::string piece(written, put_latin1_json_chars(written, bytes, 1));
        EXPECT_EQ("\"" + piece + "\"", Json(latin1_to_utf8(&byte, 1)).dump()) << b;
    }
}

// A clean world's dump reads as it always has: the members that carry what
// only a damaged world holds are not there.  The reference is the dump of
// this world by krvdump before they came.
TEST(DumpProgram, ACleanWorldsDumpIsAsBefore) {
    TempDir dir;
    ASSERT_EQ(run_program(KRVCRE_PATH, {"777"}, "Highland\nWarden\ntide5\n", dir.path, {"KRV_TEST_CLOCK=1000000000"}).status, 0);
    const RunResult run = run_dump(dir, {});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(sha256_hex(run.out), "6925b00e3c3e89e0563bd61749dbf10421d1579958c699bd88a686fd1ae1f8a2");
}

// --secrets asks the deity's password as krvprt asks it, and only then
// adds the stored bytes.
TEST(DumpProgram, SecretsNeedTheDeitysPassword) {
    TempDir dir;
    const DumpWorld w = handmade_world();
    write_dump_world(dir, w);
    const RunResult wrong = run_program(KRVDUMP_PATH, {"--secrets"}, "tide6\n", dir.path);
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err, "\nPlease enter the password. *****\nHey!  No cheating!  I just marked you down, buddy.\n");

    const RunResult right = run_program(KRVDUMP_PATH, {"nations", "--secrets"}, "tide5\n", dir.path);
    ASSERT_EQ(right.status, 0) << right.err;
    EXPECT_EQ(right.err, "\nPlease enter the password. *****");
    const json doc = json::parse(right.out);
    for (int n = 0; n < country_count; ++n) {
        const NationRecord& nation = w.world.nations[n];
        EXPECT_EQ(doc["nations"][n]["stored_password"], hex_bytes(std::string(nation.password, sizeof nation.password))) << n;
    }
    // A deity without a password is asked nothing.
    TempDir open;
    FixtureWorld world;
    world.nations[0] = make_nation("Open", "Door", "");
    write_world_files(open, world);
    const RunResult asked_nothing = run_program(KRVDUMP_PATH, {"--secrets", "nations"}, "", open.path);
    EXPECT_EQ(asked_nothing.status, 0);
    EXPECT_EQ(asked_nothing.err, "");
}

// The dump writes single digits by hand and every other number through
// std::to_chars; all must read exactly as std::to_string writes them, at the
// ends of every field type and where the number of digits changes.  Each is
// written between guard bytes, so that a digit too many or too few shows.
TEST(DumpFormat, DecimalsReadAsToStringWritesThem) {
    const long long values[] = {LLONG_MIN, LLONG_MIN + 1, INT_MIN, -2147483647, -32769, -32768, -32767, -129, -128,
                                -100, -99, -10, -9, -1, 0, 1, 9, 10, 11, 99, 100, 101, 127, 128, 255, 256, 999, 1000,
                                9999, 10000, 32767, 32768, 65535, 65536, 99999, 100000, INT_MAX, 2147483648LL,
                                4294967295LL, 1000000000000LL, LLONG_MAX - 1, LLONG_MAX};
    for (const long long value : values) {
        char text[32];
        std::memset(text, '#', sizeof text);
        char* end = put_decimal(text + 1, value);
        const std::string expected = std::to_string(value);
        EXPECT_EQ(std::string(text + 1, end), expected) << value;
        EXPECT_EQ(text[0], '#') << value;
        EXPECT_EQ(*end, '#') << value;
    }
}

// The plain sector's fast form against the table's, field by field, on
// random sectors and on the edge values of every field; a sector that is not
// plain (a spare byte set, a designation outside the table, a cut-off or
// surplus record) is written by the table either way.
TEST(DumpFormat, PlainSectorsReadAsTheTableWritesThem) {
    std::mt19937 random(1234);
    std::vector<SectorRecord> sectors;
    for (int i = 0; i < 3000; ++i) {
        SectorRecord sector;
        auto* bytes = reinterpret_cast<unsigned char*>(&sector);
        for (std::size_t b = 0; b < sizeof sector; ++b) bytes[b] = static_cast<unsigned char>(random());
        if (i % 3 != 0) {
            sector.designation = static_cast<uint8_t>(sector.designation % designation_count);
            sector.spare_25 = 0;
            sector.spare_29 = 0;
        }
        sectors.push_back(sector);
    }
    SectorRecord high;
    std::memset(&high, 0xFF, sizeof high);
    high.designation = designation_count - 1;
    high.spare_25 = 0;
    high.spare_29 = 0;
    sectors.push_back(high);
    sectors.push_back(SectorRecord{});
    const RecordContext context{nullptr, false};
    const int32_t numbers[] = {0, 87, 88, 7743, 7744};
    const long lengths[] = {32, 31};
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        const auto* record = reinterpret_cast<const unsigned char*>(&sectors[i]);
        const int32_t number = numbers[i % 5];
        const long length = i % 7 == 0 ? lengths[1] : lengths[0];
        std::vector<char> fast(record_text_room);
        std::vector<char> by_table(record_text_room);
        char* fast_end = put_record_json(fast.data(), RecordKind::sector, record, number, length, context);
        char* table_end =
            put_record_json_by_table(by_table.data(), RecordKind::sector, record, number, length, context);
        ASSERT_EQ(std::string(fast.data(), static_cast<std::size_t>(fast_end - fast.data())),
                  std::string(by_table.data(), static_cast<std::size_t>(table_end - by_table.data())))
            << i;
    }
}
