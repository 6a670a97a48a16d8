/*
 * Moves sector and nation records between the world's files and memory. Sectors take two routes:
 * read_sector and write_sector pass a record between the file and sector_buffer, while gsect and
 * psect pass it between the file and sector_store, with fetch_sector and store_sector copying
 * between store and buffer. Positions are relative to the current origin, and sector_index turns
 * them into record numbers. The file handles must be open, and the store pointers set, before the
 * functions that use them are called.
 */
#include <kravon/record_access.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <platform/files.h>

int16_t current_country = 0;

SectorRecord sector_buffer = {};
NationRecord nation_buffer = {};
NationRecord nation_array[country_count] = {};
// Pointers, not records: they start null, and each must point to a SectorRecord before its sector
// is fetched, stored or passed to gsect or psect.
SectorRecord* sector_store[sector_count] = {};

int16_t current_origin_x = 0;
int16_t current_origin_y = 0;

int sector_file = -1;
int nation_file = -1;
int ship_file = -1;

namespace {

constexpr long sector_size = sizeof(SectorRecord);
constexpr long nation_size = sizeof(NationRecord);

// A true (never negative) remainder, so that origins and positions read from
// damaged files still name a record inside the world.
int32_t floor_mod(int32_t value, int32_t size) {
    // The % operator keeps the sign of the dividend: -3 % 10 is -3, which becomes 7 on the next
    // line.
    const int32_t rest = value % size;
    return rest < 0 ? rest + size : rest;
}

long sector_place(int16_t x, int16_t y) { return long{sector_index(x, y)} * sector_size; }

}  // namespace

int16_t sector_index(int16_t x, int16_t y) {
    // The sum is made in 32 bits, so extreme origins cannot overflow it. With origin 2 and y = -3
    // the row is world_height - 1, the last one.
    const int32_t row = floor_mod(int32_t{world_height} + current_origin_y + y, world_height);
    const int32_t column = floor_mod(int32_t{world_width} + current_origin_x + x, world_width);
    return static_cast<int16_t>(row * world_width + column);
}

int16_t read_sector(int16_t x, int16_t y) {
    file_seek(sector_file, sector_place(x, y), SeekFrom::start);
    // A partly read record counts as a failure too, and ends the program.
    if (file_read(sector_file, &sector_buffer, sizeof sector_buffer) != sector_size) {
        std::printf("Ooops, couldn't read sector %d,%d\n", x, y);
        std::exit(exit_record_unreadable);
    }
    return 1;
}

// Writes whatever sector_buffer holds now, so the buffer must be filled for this sector first. The
// byte count goes back to the caller.
long write_sector(int16_t x, int16_t y) {
    file_seek(sector_file, sector_place(x, y), SeekFrom::start);
    return file_write(sector_file, &sector_buffer, sizeof sector_buffer);
}

int16_t fetch_sector(int16_t x, int16_t y) {
    const int16_t record = sector_index(x, y);
    std::memcpy(&sector_buffer, sector_store[record], sizeof sector_buffer);
    return record;
}

// Changes memory only; psect carries the record on to the file.
int16_t store_sector(int16_t x, int16_t y) {
    const int16_t record = sector_index(x, y);
    std::memcpy(sector_store[record], &sector_buffer, sizeof sector_buffer);
    return record;
}

// Refreshes the stored copy from the file and leaves sector_buffer as it was; fetch_sector brings
// the record there.
int16_t gsect(int16_t x, int16_t y) {
    const int16_t record = sector_index(x, y);
    file_seek(sector_file, long{record} * sector_size, SeekFrom::start);
    if (file_read(sector_file, sector_store[record], sizeof(SectorRecord)) != sector_size) {
        std::printf("gsect: couldn't read sector %d,%d\n", x, y);
        std::exit(exit_record_unreadable);
    }
    return record;
}

int16_t psect(int16_t x, int16_t y) {
    const int16_t record = sector_index(x, y);
    file_seek(sector_file, long{record} * sector_size, SeekFrom::start);
    file_write(sector_file, sector_store[record], sizeof(SectorRecord));
    return record;
}

int16_t read_nation(int16_t n) {
    // A number outside the nation array returns -1 before the file or nation_buffer is touched.
    if (n < 0 || n >= country_count) return -1;
    file_seek(nation_file, long{n} * nation_size, SeekFrom::start);
    if (file_read(nation_file, &nation_buffer, sizeof nation_buffer) != nation_size) {
        std::printf("Ooops, couldn't read nation %d\n", n);
        std::exit(exit_record_unreadable);
    }
    return 0;
}

int16_t write_nation(int16_t n) {
    if (n < 0 || n >= country_count) return -1;
    file_seek(nation_file, long{n} * nation_size, SeekFrom::start);
    if (file_write(nation_file, &nation_buffer, sizeof nation_buffer) != nation_size) {
        std::printf("Ooops, couldn't write nation %d\n", n);
        std::exit(exit_record_unreadable);
    }
    return 0;
}

// Passes each record through nation_buffer, which afterwards holds the last country.
void read_all_nations() {
    for (int16_t n = 0; n < country_count; ++n) {
        read_nation(n);
        std::memcpy(&nation_array[n], &nation_buffer, sizeof nation_buffer);
    }
}

int16_t write_all_nations() {
    for (int16_t n = 0; n < country_count; ++n) {
        // Overwrites nation_buffer, so changes made only there are lost unless they were copied
        // into nation_array first.
        std::memcpy(&nation_buffer, &nation_array[n], sizeof nation_buffer);
        write_nation(n);
    }
    return country_count;
}
