// Loading the world.
//
// The world reader reads the sector file into an array of the world's size;
// the printout then copies it record by record into the sector store, one
// heap block per sector as the memory check obtained them.  This gives the
// same store as reading it a row of 88 records at a time into a zeroed row
// buffer.

#include "world_loading.h"

#include <cstdlib>
#include <cstring>

#include "printout_state.h"
#include "ship_report.h"

OpenWorld printout_world;

namespace {

constexpr int opened_files[] = {nation_world_file, sector_world_file, ship_world_file};

// Whether the heap still gives a block under the test limit.
bool heap_grants(int32_t blocks_obtained) { return heap_block_limit < 0 || blocks_obtained < heap_block_limit; }

void* obtain_block(int32_t blocks_obtained, std::size_t size) {
    if (!heap_grants(blocks_obtained)) return nullptr;
    return std::malloc(size);
}

bool text_has_terminator(const char* field, std::size_t width) { return std::memchr(field, 0, width) != nullptr; }

int status_of(WorldReading reading) {
    return reading == WorldReading::done ? exit_done : exit_record_unreadable;
}

}  // namespace

int open_data_files() {
    bool wanted[world_file_count] = {};
    for (int kind : opened_files) wanted[kind] = true;
    const WorldReading opened = open_world(printout_reader(), wanted, printout_world);
    nation_file = printout_world.handle[nation_world_file];
    sector_file = printout_world.handle[sector_world_file];
    ship_file = printout_world.handle[ship_world_file];
    return status_of(opened);
}

void close_data_files() {
    close_world(printout_world);
    nation_file = -1;
    sector_file = -1;
    ship_file = -1;
}

int obtain_world_memory() {
    int32_t obtained = 0;
    for (; obtained < sector_count; ++obtained) {
        // A run driven again in the same process keeps the blocks it has.
        if (sector_store[obtained] != nullptr) continue;
        void* block = obtain_block(obtained, sizeof(SectorRecord));
        if (block == nullptr) return report_out_of_memory(obtained);
        sector_store[obtained] = static_cast<SectorRecord*>(block);
    }
    if (map_buffer == nullptr) map_buffer = static_cast<char*>(obtain_block(obtained, sector_count));
    if (map_buffer == nullptr) return report_out_of_memory(sector_count);
    return exit_done;
}

void release_world_memory() {
    for (SectorRecord*& block : sector_store) {
        std::free(block);
        block = nullptr;
    }
    std::free(map_buffer);
    map_buffer = nullptr;
}

int load_sector_file() {
    static SectorRecord whole_file[sector_count];
    const WorldReading loaded = load_sectors(printout_reader(), printout_world, whole_file);
    if (loaded != WorldReading::done) return status_of(loaded);
    for (int32_t i = 0; i < sector_count; ++i) std::memcpy(sector_store[i], &whole_file[i], sizeof(SectorRecord));
    return exit_done;
}

int load_nation_file() { return status_of(load_nations(printout_reader(), printout_world, nation_array)); }

void check_nation_array() {
    for (int16_t n = 0; n < country_count; ++n) {
        const NationRecord& nation = nation_array[n];
        const char* problem = nullptr;
        if (!text_has_terminator(nation.name, sizeof nation.name)) {
            problem = "name without terminator (taken up to its field's width)";
        } else if (!text_has_terminator(nation.representative, sizeof nation.representative)) {
            problem = "representative without terminator (taken up to its field's width)";
        } else if (!text_has_terminator(nation.password, sizeof nation.password)) {
            problem = "password without terminator (no typed password can match it)";
        } else if (!range_base_is_usable(nation.range_base)) {
            problem = "range_base has no finite logarithm (ship ranges show as 0.00)";
        }
        if (problem != nullptr) {
            warn_damaged_file(printout_reader(), nation_world_file, n, problem);
            return;
        }
    }
}
