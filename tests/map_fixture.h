// What krvmap's end-to-end tests share: running the test build of krvmap in
// a temporary directory, what a directory holds, and a small world with one
// player whose view shows every kind of cell.
#pragma once

#include <dirent.h>

#include <set>
#include <string>
#include <vector>

#include <kravon/tables.h>

#include "printout_fixture.h"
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

