// Loading the world.
//
// The whole sector file is read in one read into a buffer of the world's
// size, then copied record by record into the sector store, one heap block
// per sector as the memory check obtained them.  This gives the same store
// as reading it a row of 88 records at a time into a zeroed row buffer:
// whatever the file does not hold (the records past the end of a short or
// missing file, and a last record cut off inside) is zero, empty sea owned by
// the deity, never a copy of an earlier record.  The file is trusted for
// nothing: values that would index a table are checked where they are used;
// here they are only looked at, so that the operator hears about a damaged
// file once, on the console.

#include "world_loading.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <platform/files.h>
#include <platform/folder_lock.h>
#include <platform/files.h>
#include "printout_state.h"
#include "ship_report.h"
#include <kravon/tables.h>

namespace {

constexpr long sector_size = sizeof(SectorRecord);
constexpr long nation_size = sizeof(NationRecord);
constexpr char world_folder_path[] = ".\\DATA";

// Whether the nation file was missing at the open (not merely short).
bool nation_file_missing = false;
bool sector_file_missing = false;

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

// Opens one data file into handle; exit_done also for a missing file, which
// leaves handle at -1 and missing set.
int open_one(const char* path, int& handle, bool& missing) {
    const OpenedDataFile opened = open_data_file(dos_path_to_host(path));
    handle = opened.handle;
    missing = opened.handle < 0 && opened.not_regular == nullptr && opened.error == ENOENT;
    if (opened.handle >= 0 || missing) return exit_done;
    return report_unreadable_file(path, open_failure_reason(opened).c_str());
}

// The world's folder locked shared, or -1 when there is no folder (its files
// are then missing, which the opens report in their way).
int lock_world_folder(int& status) {
    status = exit_done;
    const std::string folder = dos_path_to_host(world_folder_path);
    int lock = lock_world_for_reading(folder, false);
    if (lock < 0 && errno == EWOULDBLOCK) {
        std::fputs("krvprt: waiting for a world creation in this directory to end\n", printout_streams.console);
        lock = lock_world_for_reading(folder, true);
    }
    if (lock < 0 && errno != ENOENT) status = report_unreadable_file(world_folder_path, std::strerror(errno));
    return lock;
}

}  // namespace

int open_data_files() {
    int status = exit_done;
    const int lock = lock_world_folder(status);
    if (status != exit_done) return status;
    bool ship_file_missing = false;
    status = open_one(nation_file_path, nation_file, nation_file_missing);
    if (status == exit_done) status = open_one(sector_file_path, sector_file, sector_file_missing);
    if (status == exit_done) status = open_one(ship_file_path, ship_file, ship_file_missing);
    unlock_world(lock);
    return status;
}

void close_data_files() {
    for (int* handle : {&nation_file, &sector_file, &ship_file}) {
        if (*handle >= 0) file_close(*handle);
        *handle = -1;
    }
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
    std::memset(whole_file, 0, sizeof whole_file);
    long got = 0;
    if (sector_file >= 0) {
        file_seek(sector_file, 0, SeekFrom::start);
        got = file_read(sector_file, whole_file, sizeof whole_file);
        if (got < 0) return report_unreadable_file(sector_file_path, std::strerror(file_last_error()));
    }
    // A record cut off by the end of the file is no record: it is zero too.
    const int32_t whole = static_cast<int32_t>(got / sector_size);
    if (whole < sector_count) std::memset(&whole_file[whole], 0, sizeof(SectorRecord));
    for (int32_t i = 0; i < sector_count; ++i) std::memcpy(sector_store[i], &whole_file[i], sizeof(SectorRecord));

    // One warning, about whichever comes first in the file.
    const int32_t unknown = first_unknown_designation(whole);
    char problem[96];
    if (unknown >= 0) {
        std::snprintf(problem, sizeof problem, "designation %d is not in the table (shown as \"?\")",
                      sector_store[unknown]->designation);
        warn_damaged_file(sector_file_path, unknown, problem);
    } else if (sector_file < 0) {
        // Without a nation file there is no world here at all, which the
        // nation file's loading says in one line of its own.
        if (!nation_file_missing) warn_missing_file(sector_file_path, "every sector reads as zero (sea of the deity)");
    } else if (whole < sector_count) {
        warn_damaged_file(sector_file_path, whole,
                          "the file ends before this record is whole (it and the rest read as zero)");
    }
    return exit_done;
}

int load_nation_file() {
    long got = 0;
    if (nation_file >= 0) {
        file_seek(nation_file, 0, SeekFrom::start);
        got = file_read(nation_file, nation_array, sizeof nation_array);
        if (got < 0) return report_unreadable_file(nation_file_path, std::strerror(file_last_error()));
    }
    if (got == static_cast<long>(sizeof nation_array)) return exit_done;
    // The records are read in order, so the first that is not whole is the one named.
    std::fprintf(printout_streams.printout, "Ooops, couldn't read nation %ld\n", got / nation_size);
    if (nation_file < 0 && nation_file_missing) {
        std::fputs("krvprt: there is no world in this directory (no .\\DATA\\krvnat); krvcre makes one\n",
                   printout_streams.console);
    }
    return exit_record_unreadable;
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
