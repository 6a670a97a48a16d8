/*
 * Opens the files of a world into one shared table and reads them back, either record by record or
 * whole. open_world_files must run first: it fills world_files with a handle, size and failure
 * state per file. A caller then pairs start_records with repeated next_record calls for files that
 * have a record size, or calls read_whole_file for the rest. Both ways rewind the handle kept in
 * the table, so two reads of the same file must not be interleaved.
 */
#include "world_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <platform/files.h>
#include <platform/folder_lock.h>
#include <platform/files.h>
#include <kravon/records.h>
#include <kravon/tables.h>

// Zero-initialized, so before open_world_files runs each handle is 0, not the -1 that the readers
// take as "no file".
WorldFile world_files[world_file_count];

namespace {

constexpr char data_folder_path[] = ".\\DATA";

struct FileName {
    const char* key;
    std::string dos_path;
    std::size_t record_size;
};

// Telegram kinds form a range, so the country is the offset into it: kind 5 gives n = 2, key
// "telegram_02" and a path ending in "02".
FileName file_name(int kind) {
    if (kind >= first_telegram_world_file && kind < treaty_world_file) {
        static const char* const keys[] = {"telegram_00", "telegram_01", "telegram_02", "telegram_03",
                                           "telegram_04", "telegram_05", "telegram_06", "telegram_07"};
        const int n = kind - first_telegram_world_file;
        std::string path = telegram_file_prefix;
        path += static_cast<char>('0' + n / 10);
        path += static_cast<char>('0' + n % 10);
        return {keys[n], path, 0};
    }
    switch (kind) {
        case nation_world_file: return {"nation", nation_file_path, sizeof(NationRecord)};
        case sector_world_file: return {"sector", sector_file_path, sizeof(SectorRecord)};
        case ship_world_file: return {"ship", ship_file_path, sizeof(ShipRecord)};
        case treaty_world_file: return {"treaty", treaty_file_path, 0};
        case loan_world_file: return {"loan", loan_file_path, 0};
        case news_world_file: return {"news", news_file_path, sizeof(NewsRecord)};
        default: return {"log", creation_log_path, 0};
    }
}

}  // namespace

void open_world_files() {
    // Held until the loop is done; a file that fails to open uses continue, not return, so
    // unlock_world is still reached.
    const int lock = lock_world_for_reading(dos_path_to_host(data_folder_path), true);
    for (int kind = 0; kind < world_file_count; ++kind) {
        const FileName name = file_name(kind);
        WorldFile& file = world_files[kind];
        file = {name.key, dos_path_to_host(name.dos_path.c_str()), name.record_size, -1, false, 0, ""};
        const OpenedDataFile opened = open_data_file(file.path);
        if (opened.handle < 0) {
            // Only ENOENT counts as missing; any other failure leaves a reason in failure instead.
            file.missing = opened.not_regular == nullptr && opened.error == ENOENT;
            if (!file.missing) file.failure = open_failure_reason(opened);
            continue;
        }
        file.handle = opened.handle;
        const long end = file_seek(file.handle, 0, SeekFrom::end);
        file_seek(file.handle, 0, SeekFrom::start);
        file.size = end < 0 ? 0 : end;
    }
    unlock_world(lock);
}

void start_records(RecordReader& reader, const WorldFile& file) {
    reader.handle = file.handle;
    reader.record_size = file.record_size;
    reader.filled = 0;
    reader.used = 0;
    // Without a handle the reader starts out ended, so next_record returns 0 and never calls
    // file_read.
    reader.ended = file.handle < 0;
    reader.error = 0;
    if (file.handle >= 0) file_seek(file.handle, 0, SeekFrom::start);
}

long next_record(RecordReader& reader, void* record) {
    if (reader.error != 0) return -1;
    if (reader.filled - reader.used < reader.record_size && !reader.ended) {
        // Keep the part of a record left at the end of the chunk and read on.
        const std::size_t left = reader.filled - reader.used;
        std::memmove(reader.chunk, reader.chunk + reader.used, left);
        reader.filled = left;
        reader.used = 0;
        // Whole records only, so a chunk never ends inside one while the file goes on.
        const std::size_t room = sizeof reader.chunk - sizeof reader.chunk % reader.record_size - left;
        const long got = file_read(reader.handle, reader.chunk + left, room);
        if (got < 0) {
            reader.error = file_last_error();
            return -1;
        }
        reader.filled += static_cast<std::size_t>(got);
        // A short read is taken as the end. A file that exactly fills the chunk needs one more
        // read, which gets 0 bytes.
        if (static_cast<std::size_t>(got) < room) reader.ended = true;
    }
    // With 100-byte records, a 250-byte file yields 100, 100, 50, then 0.
    const std::size_t available = std::min(reader.filled - reader.used, reader.record_size);
    if (available == 0) return 0;
    std::memset(record, 0, reader.record_size);
    std::memcpy(record, reader.chunk + reader.used, available);
    reader.used += available;
    return static_cast<long>(available);
}

bool read_whole_file(const WorldFile& file, std::string& bytes, int* error) {
    bytes.clear();
    // An unopened file counts as success with empty bytes; missing and failure in the WorldFile
    // tell it from an empty one.
    if (file.handle < 0) return true;
    file_seek(file.handle, 0, SeekFrom::start);
    char chunk[64 * 1024];
    for (;;) {
        const long got = file_read(file.handle, chunk, sizeof chunk);
        if (got < 0) {
            *error = file_last_error();
            return false;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
        if (got < static_cast<long>(sizeof chunk)) return true;
    }
}
