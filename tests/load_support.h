// What krvload's tests share: worlds to load into and over, the programs
// run on them, and a directory's bytes before and after.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"

const std::string krvload = KRVLOAD_PATH;
const std::string krvdump = KRVDUMP_PATH;
const std::string krvcre = KRVCRE_PATH;
const std::string deity_answers = "Highland\nWarden\ntide5\n";
const std::vector<std::string> fixed_clock = {"KRV_TEST_CLOCK=1000000000"};

// The data files below a directory's DATA, by name, with their bytes; the
// making lock's file, which means nothing, left out.
using WorldFiles = std::map<std::string, std::string>;

inline WorldFiles world_files(const std::string& dir) {
    WorldFiles files;
    const std::filesystem::path data = dir + "/DATA";
    if (!std::filesystem::exists(data)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        if (name == ".krvlock") continue;
        files[name] = entry.is_regular_file() ? read_file(entry.path().string()) : "(not a file)";
    }
    return files;
}

// The names whose bytes differ, are gone or are new.
inline std::string differences(const WorldFiles& before, const WorldFiles& after) {
    std::string changed;
    for (const auto& [name, bytes] : before) {
        const auto found = after.find(name);
        if (found == after.end()) changed += "gone: " + name + "\n";
        else if (found->second != bytes) changed += "changed: " + name + "\n";
    }
    for (const auto& [name, bytes] : after) {
        if (before.count(name) == 0) changed += "new: " + name + "\n";
    }
    return changed;
}

inline void make_777_world(const TempDir& dir) {
    const RunResult made = run_program(krvcre, {"777"}, deity_answers, dir.path, fixed_clock);
    if (made.status != 0) throw std::runtime_error("the 777 world could not be made: " + made.out);
}

// The files in dir/DATA, closed to others as the kit's makers close a world.
inline void put_world(const TempDir& dir, const WorldFiles& files) {
    std::filesystem::create_directories(dir / "DATA");
    std::filesystem::permissions(dir / "DATA", std::filesystem::perms::owner_all);
    for (const auto& [name, bytes] : files) write_file(dir / ("DATA/" + name), bytes);
}

inline RunResult load(const TempDir& dir, const std::vector<std::string>& args, const std::string& document) {
    return run_program(krvload, args, document, dir.path);
}

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
