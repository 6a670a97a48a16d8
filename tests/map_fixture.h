// What krvmap's end-to-end tests share: running the test build of krvmap in
// a temporary directory, what a directory holds, and a small world with one
// player whose view shows every kind of cell.
#pragma once

#include <dirent.h>

#include <set>
#include <string>
#include <vector>

#include <algorithm>
#include <cstring>

#include <kravon/tables.h>

#include "palette.h"
#include "printout_fixture.h"
#include "reference_figures.h"
#include "test_support.h"

inline RunResult run_map(const TempDir& dir, const std::vector<std::string>& args, const std::string& keys) {
    return run_program(KRVMAP_PATH, args, keys, dir.path);
}

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The names in a directory, "." and ".." left out.
inline std::set<std::string> entries(const std::string& path) {
    std::set<std::string> names;
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr) return names;
    while (dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    closedir(directory);
    return names;
}

// Country 3 with its origin at absolute (10, 20): a capital of efficiency 0
// there, which sees only its four neighbours, a harbour of country 5 east of
// it, sea north of it and a mine of its own (efficiency 0) at absolute
// (12, 25), so that x and y of the frame cannot be swapped unseen.
inline FixtureWorld small_world() {
    FixtureWorld world;
    world.nations[0] = make_nation("Highland", "Warden", "tide5");
    world.nations[3] = make_nation("Three", "Rep3", "abc", 2, 10, 20);
    world.nations[5] = make_nation("Five", "Rep5", "", 2);
    for (int y = 0; y < world_height; ++y) {
        for (int x = 0; x < world_width; ++x) sector_at(world, x, y) = make_sector(0, designation_wilderness);
    }
    sector_at(world, 10, 20) = make_sector(3, 4, 0);
    sector_at(world, 11, 20) = make_sector(5, 10, 60);
    sector_at(world, 10, 19) = make_sector(0, designation_sea);
    sector_at(world, 12, 25) = make_sector(3, designation_mine, 0);
    return world;
}


// The eight-country reference world's three files in dir/DATA, closed to
// others as the kit's makers close a world.
inline void copy_world_4242(const TempDir& dir) {
    mkdir((dir / "DATA").c_str(), 0700);
    for (const char* file : {"krvnat", "krvsect", "krvship"}) {
        write_file(dir / "DATA/" + file, read_file(std::string(KRV_TEST_WORLDS) + "/w4242/" + file));
    }
}

// The eight-country world in a directory of its own, with its sectors and
// nations as the files hold them.
struct World4242 {
    TempDir dir;
    std::vector<SectorRecord> sectors = std::vector<SectorRecord>(sector_count);
    NationRecord nations[country_count] = {};

    World4242() {
        copy_world_4242(dir);
        std::memcpy(sectors.data(), read_file(dir / "DATA/krvsect").data(), sizeof(SectorRecord) * sector_count);
        std::memcpy(nations, read_file(dir / "DATA/krvnat").data(), sizeof nations);
    }
    // The owner of the sector in cell (column, row) of country p's frame.
    uint8_t owner_in_frame(int p, int column, int row) const {
        const int ax = ((column - 43 + nations[p].origin_x) % 88 + 88) % 88;
        const int ay = ((row - 43 + nations[p].origin_y) % 88 + 88) % 88;
        return sectors[ay * 88 + ax].owner;
    }
    // Country n's name, as far as its field holds it.
    std::string name(int n) const { return std::string(nations[n].name, strnlen(nations[n].name, sizeof nations[n].name)); }
};

// The 88 rows of the map in country p's printout, each its 88 cells; empty
// when the printout has none.
inline std::vector<std::string> printout_map(const std::string& printout, int p) {
    const std::vector<std::string> lines = split_lines(printout);
    // The password stars, if any, come before the heading on its line.
    const std::string heading = "Printout for player # " + std::to_string(p);
    const auto start = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.size() >= heading.size() && line.compare(line.size() - heading.size(), heading.size(), heading) == 0;
    });
    std::vector<std::string> rows;
    if (start == lines.end() || lines.end() - start < 3 + world_height) return rows;
    for (int row = 0; row < world_height; ++row) rows.push_back((start + 3 + row)->substr(4, world_width));
    return rows;
}

// The colour of a cell that the printout's map shows as this character.
inline Colour colour_of_shown(char shown) {
    if (shown == ' ') return unseen_colour;
    if (shown == '?') return unknown_colour;
    return designation_colours[std::strchr(designation_characters, shown) - designation_characters];
}
