// The printout reads the same files and gives the same world: a missing or
// short sector file leaves zero sectors (sea owned by the deity), and a
// record cut off by the end of the file is zero as well.  A sector file that
// exists but cannot be opened is drawn the same way, with a warning, since a
// picture of empty sea should not pass for the world without a word.

#include "map_world.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <platform/files.h>
#include <platform/folder_lock.h>
#include <platform/files.h>
#include <kravon/record_access.h>
#include <kravon/tables.h>

#include "map_view.h"

namespace {

constexpr char data_folder_path[] = ".\\DATA";

OpenedDataFile open_world_file(const char* dos_path) {
    const std::string host = dos_path_to_host(dos_path);
    const OpenedDataFile opened = open_data_file(host);
    if (opened.handle < 0 && opened.error != ENOENT) {
        std::fprintf(stderr, "krvmap: warning: cannot read %s: %s\n", host.c_str(), open_failure_reason(opened).c_str());
    }
    return opened;
}

void read_nations(int handle) {
    for (int16_t n = 0; n < country_count; ++n) {
        const long got = handle < 0 ? -1
                                    : (file_seek(handle, long{n} * long{sizeof(NationRecord)}, SeekFrom::start) < 0
                                           ? -1
                                           : file_read(handle, &nation_array[n], sizeof(NationRecord)));
        if (got != static_cast<long>(sizeof(NationRecord))) {
            std::fprintf(stderr, "Ooops, couldn't read nation %d\n", n);
            std::exit(exit_record_unreadable);
        }
    }
}

void read_sectors(int handle) {
    long got = handle < 0 ? 0 : file_read(handle, map_sectors, sizeof map_sectors);
    if (got < 0) got = 0;
    // A record cut off by the end of the file is no record: it and every
    // record after it are zero.
    const long whole = got / static_cast<long>(sizeof(SectorRecord));
    std::memset(&map_sectors[whole], 0, (sector_count - whole) * sizeof(SectorRecord));
}

}  // namespace

void read_map_world() {
    const int lock = lock_world_for_reading(dos_path_to_host(data_folder_path), true);
    const OpenedDataFile nations = open_world_file(nation_file_path);
    const OpenedDataFile sectors = open_world_file(sector_file_path);
    unlock_world(lock);
    read_nations(nations.handle);
    read_sectors(sectors.handle);
    if (nations.handle >= 0) file_close(nations.handle);
    if (sectors.handle >= 0) file_close(sectors.handle);
}
