// The files of a world as krvdump reads them: opened once, read-only, while
// the folder lock is held shared, and read record by record so that memory
// never holds more than a chunk of a file (a telegram file or the log, which
// have no records, is read whole).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum WorldFileKind {
    nation_world_file,
    sector_world_file,
    ship_world_file,
    first_telegram_world_file,  // eight of them, country 0 to 7
    treaty_world_file = first_telegram_world_file + 8,
    loan_world_file,
    news_world_file,
    log_world_file,
    world_file_count
};

struct WorldFile {
    const char* key;          // its member in "files"
    std::string path;         // the host path
    std::size_t record_size;  // 0 for a file without records
    int handle;               // -1 when missing or not opened
    bool missing;
    long long size;
    std::string failure;      // why a file that exists cannot be read, or ""
};

extern WorldFile world_files[world_file_count];

// Opens every file of the world, under the shared folder lock.
void open_world_files();

// Reading a file's records one at a time through a chunk buffer.
struct RecordReader {
    int handle;
    std::size_t record_size;
    unsigned char chunk[64 * 1024];
    std::size_t filled;
    std::size_t used;
    bool ended;
    int error;  // errno of a failed read, else 0
};

void start_records(RecordReader& reader, const WorldFile& file);
// Copies the next record into record (zero-filling what the file lacks) and
// returns the bytes the file had for it: record_size, fewer for a record cut
// off by the end of the file, 0 at the end, -1 after a failed read.
long next_record(RecordReader& reader, void* record);

// A file without records, whole; false after a failed read (errno in *error).
bool read_whole_file(const WorldFile& file, std::string& bytes, int* error);
