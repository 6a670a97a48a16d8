// krvmap reads the same files as krvprt and gets the same world: a missing
// or short sector file leaves zero sectors (sea owned by the deity) with the
// same warning, and a file that exists but cannot be read ends the run
// before anything is drawn.  The creation log is read a block at a time, so
// that a log of any length costs one block.

#include "map_world.h"

#include <cstdio>
#include <cstring>

#include <kravon/record_access.h>
#include <kravon/tables.h>

#include "ship_lines.h"

namespace {

const WorldReader map_reader = {"krvmap", stderr, stderr};

// The creator ends every creation by a line "World creation number = N"
// and CR LF; the last one is the world's.
constexpr char creation_line[] = "World creation number = ";
// A line longer than this is no creation line, and is not kept whole.
constexpr std::size_t longest_kept_line = 64;

struct LogLine {
    std::string text;
    bool too_long;
};

// The number of a creation line, or "" for any other line.
std::string creation_number_of(const LogLine& line) {
    if (line.too_long || line.text.rfind(creation_line, 0) != 0) return "";
    std::string number = line.text.substr(sizeof creation_line - 1);
    if (!number.empty() && number.back() == '\r') number.pop_back();
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return "";
    return number;
}

WorldReading read_creation_number(const OpenWorld& opened, std::string& creation_number) {
    std::string number(1, '-');
    static WorldStream stream;
    start_world_stream(opened.handle[log_world_file], log_world_file, stream);
    LogLine line{"", false};
    for (WorldBlock block{}; !block.last;) {
        if (const WorldReading reading = next_world_block(map_reader, stream, block); reading != WorldReading::done) {
            return reading;
        }
        for (int32_t i = 0; i < block.whole; ++i) {
            const char c = static_cast<char>(block.bytes[i]);
            if (c == '\n') {
                if (const std::string found = creation_number_of(line); !found.empty()) number = found;
                line = {"", false};
            } else if (line.text.size() < longest_kept_line) {
                line.text += c;
            } else {
                line.too_long = true;
            }
        }
    }
    if (const std::string found = creation_number_of(line); !found.empty()) number = found;
    creation_number.swap(number);
    return WorldReading::done;
}

}  // namespace

const WorldReader& map_world_reader() { return map_reader; }

WorldReading read_map_world(MapWorld& world, bool ships) {
    bool wanted[world_file_count] = {};
    wanted[nation_world_file] = true;
    wanted[sector_world_file] = true;
    wanted[ship_world_file] = ships;
    wanted[log_world_file] = true;
    OpenWorld opened;
    WorldReading reading = open_world(map_reader, wanted, opened);
    if (reading == WorldReading::done) reading = load_sectors(map_reader, opened, world.sectors);
    if (reading == WorldReading::done) reading = load_nations(map_reader, opened, nation_array);
    if (reading == WorldReading::done) reading = read_creation_number(opened, world.creation_number);
    if (reading == WorldReading::done && ships) reading = warn_about_ship_file(map_reader, opened.handle[ship_world_file]);
    world.ship_handle = -1;
    if (reading == WorldReading::done && ships) {
        world.ship_handle = opened.handle[ship_world_file];
        opened.handle[ship_world_file] = -1;
    }
    close_world(opened);
    return reading;
}

void close_map_world(MapWorld& world) {
    close_world_file(world.ship_handle);
    world.ship_handle = -1;
}

std::string country_name_of(int16_t n) {
    const NationRecord& nation = nation_array[n];
    std::string name(nation.name, strnlen(nation.name, sizeof nation.name));
    const char first = name.empty() ? '\0' : name[0];
    const bool is_country = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || (first >= '0' && first <= '9');
    if (!is_country) name.clear();
    return name;
}

WorldReading read_trial_world(const std::string& path, SectorRecord (&sectors)[sector_count]) {
    return load_trial_sectors(map_reader, path, sectors);
}

// The creator counts every sector under its terrain before it makes the
// origin the sanctuary, so its summary counts the sanctuary as the terrain
// it replaced, which the file no longer holds.  Its mineral and gold tell
// most of it: the creator empties both for sea and mountains and keeps
// them for wilderness.  So a sanctuary with either counts as wilderness,
// one without as sea, what the origin most often was.  (A mountain there,
// or a river through wilderness, is the rare case where a share can come
// out 0.1 off the creator's.)
std::string land_shares(const SectorRecord (&sectors)[sector_count]) {
    int count[designation_count] = {};
    for (const SectorRecord& sector : sectors) {
        if (sector.designation == designation_sanctuary) {
            ++count[sector.mineral != 0 || sector.gold != 0 ? designation_wilderness : designation_sea];
        } else if (sector.designation < designation_count) {
            ++count[sector.designation];
        }
    }
    char text[96];
    std::snprintf(text, sizeof text, "SEA %.1f%%, MOUNTAIN %.1f%%, WILDERNESS %.1f%%",
                  count[designation_sea] * 100.0 / sector_count, count[designation_mountain] * 100.0 / sector_count,
                  count[designation_wilderness] * 100.0 / sector_count);
    return text;
}
