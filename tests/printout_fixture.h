// Small worlds for the printout's tests: a few sectors, nations and ships
// whose bytes show one rule each, either placed straight into the in-memory
// world (for the reports) or written as data files (for the real program).
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "printout_state.h"
#include <kravon/record_access.h>
#include <kravon/records.h>
#include "test_support.h"
#include "world_loading.h"

struct FixtureWorld {
    std::vector<SectorRecord> sectors = std::vector<SectorRecord>(sector_count, SectorRecord{});
    NationRecord nations[country_count] = {};
    std::vector<ShipRecord> ships;
};

// The sector at absolute (x, y).
inline SectorRecord& sector_at(FixtureWorld& world, int x, int y) { return world.sectors[y * world_width + x]; }

// A sector record from its leading bytes, in file order (owner, designation,
// efficiency, mineral, gold, production, mobility, star flag, dollar flag,
// seven commodities, seven deliveries, line mark); the rest is zero.
inline SectorRecord sector_bytes(std::initializer_list<int> bytes) {
    SectorRecord sector{};
    auto* raw = reinterpret_cast<uint8_t*>(&sector);
    std::size_t i = 0;
    for (int b : bytes) raw[i++] = static_cast<uint8_t>(b);
    return sector;
}

inline SectorRecord make_sector(uint8_t owner, uint8_t designation, uint8_t efficiency = 0) {
    return sector_bytes({owner, designation, efficiency});
}

// A nation in play with the password stored masked, as the creator stores it.
inline NationRecord make_nation(const char* name, const char* representative, const char* password,
                                uint8_t status = 7, int16_t origin_x = 0, int16_t origin_y = 0) {
    NationRecord nation{};
    // A text as long as its field is stored without terminator, as a damaged file would hold it.
    std::memcpy(nation.name, name, std::min(std::strlen(name), sizeof nation.name));
    std::memcpy(nation.representative, representative, std::min(std::strlen(representative), sizeof nation.representative));
    for (std::size_t i = 0; password[i] != '\0' && i < sizeof nation.password; ++i) {
        nation.password[i] = static_cast<char>(password[i] ^ password_mask);
    }
    nation.status = status;
    nation.origin_x = origin_x;
    nation.origin_y = origin_y;
    return nation;
}

inline ShipRecord make_ship(int8_t owner, int8_t type, int8_t efficiency, int16_t x, int16_t y) {
    ShipRecord ship{};
    ship.owner = owner;
    ship.type = type;
    ship.efficiency = efficiency;
    ship.fleet = 'a';
    ship.x = x;
    ship.y = y;
    return ship;
}

template <typename Record>
std::string record_bytes(const Record* records, std::size_t count) {
    return std::string(reinterpret_cast<const char*>(records), count * sizeof(Record));
}

// The world as the three data files the printout reads, in dir/DATA, closed
// to others as the kit's makers close a world.
inline void write_world_files(const TempDir& dir, const FixtureWorld& world) {
    mkdir((dir / "DATA").c_str(), 0700);
    write_file(dir / "DATA/krvsect", record_bytes(world.sectors.data(), world.sectors.size()));
    write_file(dir / "DATA/krvnat", record_bytes(world.nations, country_count));
    write_file(dir / "DATA/krvship", record_bytes(world.ships.data(), world.ships.size()));
}

// The world straight into the sector store and the nation array, seen from
// country p's origin.  The store's blocks are obtained once per test program.
inline void use_world(const FixtureWorld& world, int16_t p = 0) {
    if (sector_store[0] == nullptr) obtain_world_memory();
    for (int i = 0; i < sector_count; ++i) *sector_store[i] = world.sectors[i];
    std::memcpy(nation_array, world.nations, sizeof nation_array);
    current_origin_x = world.nations[p].origin_x;
    current_origin_y = world.nations[p].origin_y;
}

// What a report prints for country p.
template <typename Report>
std::string report_text(Report report, int16_t p) {
    CapturedStream out;
    report(out.stream(), p);
    return out.text();
}

// What a step of the printout says on the console.
template <typename Step>
std::string console_text(Step step) {
    CapturedStream console;
    const PrintoutStreams saved = printout_streams;
    printout_streams.console = console.stream();
    step();
    printout_streams = saved;
    return console.text();
}

inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}
