// A world dumped and loaded back is the same world, byte for byte: the 777
// world the creator makes, the eight-country reference world, a world with
// every kind of damage a file can hold, and a world of 100,000 ships; each
// into an empty directory with the stored passwords, and each over itself
// without them.  And a document of a million ships loads in memory that
// does not grow with it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include "dump_peak_memory.h"
#endif
#include "load_support.h"
#include "printout_fixture.h"
#include "reference_figures.h"

namespace {

// A nation record with every kind of damage: a name that fills its field
// without a zero, a representative with bytes after its zero, unnamed bytes
// that are not zero, floats that are no numbers.
NationRecord damaged_nation() {
    NationRecord nation = make_nation("Nineteenlettersname", "Rep", "ab", 3, 87, -1);
    std::memcpy(nation.representative + 4, "\xff\x01", 2);
    nation.password[4] = 'x';  // behind the password's zero
    nation.spare_47 = 0x47;
    nation.unused_52[7] = 0x52;
    nation.unused_130[11] = 0xff;
    const uint32_t quiet_nan_with_payload = 0x7fc00123;
    const uint32_t minus_infinity = 0xff800000;
    std::memcpy(&nation.range_base, &quiet_nan_with_payload, 4);
    std::memcpy(&nation.float_90, &minus_infinity, 4);
    return nation;
}

struct WorldCase {
    const char* name;
    const char* deity_password;  // typed for krvdump --secrets ("" when the deity has none)
    WorldFiles files;
};

WorldFiles world_777() {
    TempDir dir;
    make_777_world(dir);
    return world_files(dir.path);
}

WorldFiles world_4242() {
    WorldFiles files;
    for (const char* name : {"krvnat", "krvsect", "krvship"}) {
        files[name] = read_file(std::string(KRV_TEST_WORLDS) + "/w4242/" + name);
    }
    return files;
}

WorldFiles damaged_world() {
    WorldFiles files;
    std::vector<NationRecord> nations(5, make_nation("", "", "", 0));
    nations[0] = damaged_nation();
    nations[2] = make_nation("S\xe9ville", "R\xffp", "q", 2);
    files["krvnat"] = record_bytes(nations.data(), nations.size()) + record_bytes(&nations[0], 1).substr(0, 71);
    std::vector<SectorRecord> sectors(sector_count + 1);
    for (int i = 0; i < sector_count + 1; ++i) {
        auto* raw = reinterpret_cast<uint8_t*>(&sectors[i]);
        for (std::size_t b = 0; b < sizeof(SectorRecord); ++b) raw[b] = static_cast<uint8_t>((i * 7 + b * 13) % 251);
    }
    sectors[5].designation = 200;
    files["krvsect"] = record_bytes(sectors.data(), sectors.size()) + std::string("\x01\x1a\x05", 3);
    std::vector<ShipRecord> ships = {make_ship(-1, 9, 100, -1, 300), make_ship(1, 3, 16, 87, 87)};
    ships[0].fleet = '\0';
    files["krvship"] = record_bytes(ships.data(), ships.size()) + record_bytes(&ships[1], 1).substr(0, 10);
    NewsRecord news[2] = {{9, 40, -3, 1, -1}, {2, 16, 2, 127, 1000000000}};
    files["krvnews"] = record_bytes(news, 2) + "\x02";
    std::string every_byte;
    for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
    files["krvtel00"] = every_byte + "\r\n\r";
    for (int n = 1; n < country_count - 1; ++n) files["krvtel0" + std::to_string(n)] = "";
    // krvtel07 and the loan file are missing.
    files["krvtreat"] = std::string("\x00\x01treaty\xff", 9);
    files["logfile"] = "World creation number = 777\r\nby hand\n\r\n\nlast\r";
    return files;
}

WorldFiles world_of_many_ships(int count) {
    WorldFiles files = world_777();
    std::string ships;
    for (int i = 0; i < count; ++i) {
        ShipRecord ship = make_ship(static_cast<int8_t>(i % 9 - 1), static_cast<int8_t>(i % 8), static_cast<int8_t>(i % 101),
                                   static_cast<int16_t>(i % 88), static_cast<int16_t>(i / 88 % 88));
        ship.fleet = static_cast<char>('a' + i % 26);
        ship.cm = static_cast<uint8_t>(i);
        ship.mobility = static_cast<int16_t>(i % 255 - 127);
        ship.time_stamp = static_cast<uint16_t>(i);
        ships += record_bytes(&ship, 1);
    }
    files["krvship"] = ships;
    return files;
}

std::string sha_of(const WorldFiles& files, const std::string& name) {
    const auto found = files.find(name);
    return found == files.end() ? "(missing)" : sha256_hex(found->second);
}

// The table the closing note shows: every file's sha256 before and after.
void print_table(const char* world, const char* way, const WorldFiles& before, const WorldFiles& after) {
    for (const auto& [name, bytes] : before) {
        std::cout << "round trip | " << world << " | " << way << " | " << name << " | " << sha_of(before, name)
                  << " | " << sha_of(after, name) << "\n";
    }
}

}  // namespace

TEST(LoadRoundTrip, EveryFileComesBackByteForByte) {
    const WorldCase cases[] = {
        {"777", "tide5", world_777()},
        {"w4242", "", world_4242()},
        {"damaged", "ab", damaged_world()},
        {"100000 ships", "tide5", world_of_many_ships(100000)},
    };
    for (const WorldCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir world;
        put_world(world, c.files);

        // With the stored passwords, into an empty directory.
        const RunResult secrets =
            run_program(krvdump, {"--secrets", "all"}, std::string(c.deity_password) + "\n", world.path);
        ASSERT_EQ(secrets.status, 0) << secrets.err;
        TempDir empty;
        const RunResult made = load(empty, {}, secrets.out);
        ASSERT_EQ(made.status, 0) << made.err;
        EXPECT_EQ(made.err, "");
        EXPECT_EQ(differences(c.files, world_files(empty.path)), "");
        print_table(c.name, "--secrets into an empty directory", c.files, world_files(empty.path));

        // Without them, over the world itself: the passwords are kept.
        const RunResult plain = run_program(krvdump, {"all"}, "", world.path);
        ASSERT_EQ(plain.status, 0) << plain.err;
        EXPECT_FALSE(has(plain.out, "stored_password"));
        const RunResult replaced = load(world, {"--replace"}, plain.out);
        ASSERT_EQ(replaced.status, 0) << replaced.err;
        EXPECT_EQ(replaced.err, "");
        EXPECT_EQ(differences(c.files, world_files(world.path)), "");
        print_table(c.name, "over itself with --replace", c.files, world_files(world.path));
    }
}

// A damaged file's records keep the file's order where the world gives
// them no place of their own: a sector past the world's comes after all of
// them, and only the file's last record can be cut off.
TEST(LoadRoundTrip, ADamagedFilesRecordsPastTheWorldAndCutOffKeepTheirOrder) {
    TempDir world;
    put_world(world, damaged_world());
    const RunResult dumped = run_program(krvdump, {"all"}, "", world.path);
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    const std::string& document = dumped.out;
    const auto line_at = [&](const std::string& start) {
        const std::size_t at = document.find(start);
        return document.substr(at, document.find('\n', at) + 1 - at);
    };
    // The sector past the world's (0,88) put before the world's last (87,87).
    const std::string last_sector = line_at("{\"x\": 87, \"y\": 87, ");
    const std::string past_world = line_at("{\"x\": 0, \"y\": 88, ");
    std::string early = document;
    early.replace(early.find(past_world), past_world.size(), "");
    early.insert(early.find(last_sector), past_world);
    // The cut-off nation (5, the file's last) and nation 3 trade numbers.
    std::string cut_early = document;
    const std::size_t nation_3 = cut_early.find("{\"number\": 3, ");
    cut_early.replace(nation_3, 14, "{\"number\": 5, ");
    const std::size_t nation_5 = cut_early.find("{\"number\": 5, ", nation_3 + 1);
    cut_early.replace(nation_5, 14, "{\"number\": 3, ");
    struct Case {
        const char* what;
        std::string document;
        std::string words;
    };
    const Case cases[] = {
        {"past the world, too early", early,
         "sectors[7743]: sector 0,88 is past the world's 7744 sectors and comes after all of them, but sector 87,87 "
         "is not given before it"},
        {"cut off, not the last", cut_early, "nations: nation 3 is cut off, but only the file's last record (nation 5) can be"},
    };
    const WorldFiles before = world_files(world.path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.document, document);
        const RunResult run = load(world, {"--replace"}, c.document);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(has(run.err, ": " + c.words + "\n")) << run.err;
        EXPECT_EQ(differences(before, world_files(world.path)), "");
    }
}

#ifndef _WIN32
// Ten times the ships take ten times the document, but not more memory:
// the document is read as it streams in and its records written as they come.
TEST(LoadRoundTrip, AMillionShipsLoadInBoundedMemory) {
    TempDir world;
    make_777_world(world);
    const int counts[2] = {100000, 1000000};
    long peak[2] = {};
    for (int k = 0; k < 2; ++k) {
        std::string ships;
        ships.reserve(static_cast<std::size_t>(counts[k]) * sizeof(ShipRecord));
        for (int i = 0; i < counts[k]; ++i) {
            const ShipRecord ship = make_ship(static_cast<int8_t>(i % 8), static_cast<int8_t>(i % 8), 90,
                                              static_cast<int16_t>(i % 88), static_cast<int16_t>(i % 87));
            ships += record_bytes(&ship, 1);
        }
        write_file(world / "DATA/krvship", ships);
        // The document, as krvdump writes it.
        ASSERT_GT(peak_memory_kb(world.path, krvdump, {"ships"}, "/dev/null", world / "ships.json"), 0);
        write_file(world / "DATA/krvship", "");
        peak[k] = peak_memory_kb(world.path, krvload, {"--replace", "ships.json"}, "/dev/null", "/dev/null");
        ASSERT_GT(peak[k], 0);
        EXPECT_EQ(read_file(world / "DATA/krvship"), ships) << counts[k];
        std::cout << "krvload peak memory with " << counts[k] << " ships: " << peak[k] << " kB\n";
    }
    EXPECT_LT(peak[1], 64 * 1024);
    EXPECT_LT(peak[1] - peak[0], 4 * 1024) << peak[0] << " kB, then " << peak[1] << " kB";
}
#endif
