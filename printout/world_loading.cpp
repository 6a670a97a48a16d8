// Loading the world.
//
// The whole sector file is read once, a row of 88 records per read, into one
// heap block per sector.  The file is trusted for nothing: a row that comes
// back short leaves the rest of the row buffer as the zeros it was cleared
// to, so the sectors past the end of the file (and a last record cut off
// inside) are empty sea owned by the deity rather than copies of the
// previous row.  Values that would index a
// table are checked where they are used; here they are only looked at, so
// that the operator hears about a damaged file once, on the console.

#include "world_loading.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <kravon/platform/files.h>
#include "printout_state.h"
#include "ship_report.h"
#include <kravon/tables.h>

namespace {

constexpr long sector_size = sizeof(SectorRecord);

// Whether the heap still gives a block under the test limit.
bool heap_grants(int32_t blocks_obtained) { return heap_block_limit < 0 || blocks_obtained < heap_block_limit; }

void* obtain_block(int32_t blocks_obtained, std::size_t size) {
    if (!heap_grants(blocks_obtained)) return nullptr;
    return std::malloc(size);
}

// The first record of the store whose designation is outside the table, or -1.
int32_t first_unknown_designation(int32_t records) {
    for (int32_t i = 0; i < records; ++i) {
        if (sector_store[i]->designation >= designation_count) return i;
    }
    return -1;
}

bool text_has_terminator(const char* field, std::size_t width) { return std::memchr(field, 0, width) != nullptr; }

}  // namespace

void open_data_files() {
    nation_file = file_open_read(dos_path_to_host(nation_file_path));
    sector_file = file_open_read(dos_path_to_host(sector_file_path));
    ship_file = file_open_read(dos_path_to_host(ship_file_path));
}

void obtain_world_memory() {
    int32_t obtained = 0;
    for (; obtained < sector_count; ++obtained) {
        void* block = obtain_block(obtained, sizeof(SectorRecord));
        if (block == nullptr) run_out_of_memory(obtained);
        sector_store[obtained] = static_cast<SectorRecord*>(block);
    }
    map_buffer = static_cast<char*>(obtain_block(obtained, sector_count));
    if (map_buffer == nullptr) run_out_of_memory(sector_count);
}

void load_sector_file() {
    static SectorRecord row[world_width];
    int32_t first_missing = -1;
    file_seek(sector_file, 0, SeekFrom::start);
    for (int32_t y = 0; y < world_height; ++y) {
        std::memset(row, 0, sizeof row);
        long got = file_read(sector_file, row, sizeof row);
        if (got < 0) got = 0;
        if (got < static_cast<long>(sizeof row)) {
            // A record cut off by the end of the file is no record: it is zero too.
            const int32_t whole = static_cast<int32_t>(got / sector_size);
            if (whole < world_width) std::memset(&row[whole], 0, sizeof(SectorRecord));
            if (first_missing < 0) first_missing = y * world_width + whole;
        }
        for (int32_t x = 0; x < world_width; ++x) {
            std::memcpy(sector_store[y * world_width + x], &row[x], sizeof(SectorRecord));
        }
    }

    // One warning, about whichever comes first in the file.
    const int32_t read_whole = first_missing < 0 ? sector_count : first_missing;
    const int32_t unknown = first_unknown_designation(read_whole);
    char problem[96];
    if (unknown >= 0) {
        std::snprintf(problem, sizeof problem, "designation %d is not in the table (shown as \"?\")",
                      sector_store[unknown]->designation);
        warn_damaged_file(sector_file_path, unknown, problem);
    } else if (first_missing >= 0) {
        warn_damaged_file(sector_file_path, first_missing,
                          "the file ends before this record is whole (it and the rest read as zero)");
    }
}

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
            warn_damaged_file(nation_file_path, n, problem);
            return;
        }
    }
}
