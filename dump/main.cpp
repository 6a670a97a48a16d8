// KRVDUMP: every data file of a world as one JSON document on standard output.
//
//     krvdump [nations|sectors|ships|news|telegrams|all]
//
// The world is opened by the world reader, as every reader of the kit opens
// it: every file the document needs is opened first, so a file that exists
// but cannot be read is reported before a byte of the document is written.
// The document is then written as the files are read, one record per line,
// through the kit's output buffer.  A dump of a broken world is what its
// administrator needs, so damaged and missing files are dumped as they are,
// with their "damaged" and "missing" members and one warning per file.  No
// data file is ever written.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <kit/output_buffer.h>
#include <kravon/records.h>
#include <kravon/tables.h>
#include <kravon/world_reading.h>
#include <platform/signals.h>
#include <platform/streams.h>

#include "record_json.h"

namespace {

constexpr int exit_done = 0;
constexpr int exit_usage = 2;
constexpr int exit_unreadable = 3;  // no world here, or a file that cannot be read
constexpr int exit_standard_output = 4;

const WorldReader reader = {"krvdump", stderr, stderr};

enum Part { part_all, part_nations, part_sectors, part_ships, part_news, part_telegrams, no_part };

constexpr const char* part_words[] = {"all", "nations", "sectors", "ships", "news", "telegrams"};

Part read_part(int argc, char** argv) {
    if (argc == 1) return part_all;
    if (argc > 2) return no_part;
    for (int p = 0; p < no_part; ++p) {
        if (std::strcmp(argv[1], part_words[p]) == 0) return static_cast<Part>(p);
    }
    return no_part;
}

// Which files a part reads; a file it does not read need not be readable.
bool part_reads(Part part, int kind) {
    switch (part) {
        case part_nations: return kind == nation_world_file;
        case part_sectors: return kind == sector_world_file;
        case part_ships: return kind == ship_world_file;
        case part_news: return kind == news_world_file || kind == nation_world_file;
        case part_telegrams: return kind >= first_telegram_world_file && kind < treaty_world_file;
        default: return true;
    }
}

bool part_has(Part part, Part member) { return part == part_all || part == member; }

// How the writing of the document went: a file that could not be read (its
// line printed), or the output that failed; the document is then not
// finished.
enum class Written { done, unreadable, output_failed };

Written written_of(WorldReading reading) {
    if (reading != WorldReading::done) return Written::unreadable;
    return output_error() != 0 ? Written::output_failed : Written::done;
}

void write_json(const Json& value) {
    const std::string text = value.dump();
    put_bytes(text.data(), text.size());
}

// The members of the document, each preceded by its separator.
bool first_member = true;

void begin_member(const char* name) {
    put_text(first_member ? "{" : ",\n");
    first_member = false;
    write_json(Json(name));
    put_text(": ");
}

struct ArrayWriter {
    bool empty;
};

// Room for an item's separator and its record, with the separator written.
char* begin_item(ArrayWriter& array) {
    char* at = output_cursor(2 + record_text_room);
    *at++ = array.empty ? '[' : ',';
    *at++ = '\n';
    array.empty = false;
    return at;
}

void array_item(ArrayWriter& array, const Json& item) {
    put_text(array.empty ? "[\n" : ",\n");
    array.empty = false;
    write_json(item);
}

void end_array(const ArrayWriter& array) { put_text(array.empty ? "[]" : "\n]"); }

// Every record of a file, block by block: each whole record, then one cut
// off by the end of the file with its missing bytes zero.  Each is handed to
// write_one with its number and the bytes the file had for it.  Stops early
// once the output has failed: the rest would go nowhere.
template <typename Record, typename WriteOne>
WorldReading for_each_record(const OpenWorld& world, int kind, WriteOne write_one) {
    static WorldStream stream;
    start_world_stream(world.handle[kind], kind, stream);
    for (;;) {
        WorldBlock block;
        const WorldReading reading = next_world_block(reader, stream, block);
        if (reading != WorldReading::done) return reading;
        Record record;
        for (int32_t i = 0; i < block.whole; ++i) {
            std::memcpy(&record, block.bytes + static_cast<std::size_t>(i) * sizeof record, sizeof record);
            write_one(record, block.first_record + i, static_cast<long>(sizeof record));
        }
        if (block.tail > 0) {
            std::memset(&record, 0, sizeof record);
            std::memcpy(&record, block.bytes + static_cast<std::size_t>(block.whole) * sizeof record, block.tail);
            write_one(record, block.first_record + block.whole, static_cast<long>(block.tail));
        }
        if (block.last || output_error() != 0) return WorldReading::done;
    }
}

template <typename Record>
Written write_records(const OpenWorld& world, int kind) {
    ArrayWriter array{true};
    const WorldReading reading =
        for_each_record<Record>(world, kind, [&](const Record& record, int64_t number, long bytes) {
            output_advance(put_record_json(begin_item(array), record, static_cast<int32_t>(number), bytes));
        });
    end_array(array);
    return written_of(reading);
}

Written write_ships(const OpenWorld& world) { return write_records<ShipRecord>(world, ship_world_file); }

Written write_nations(const OpenWorld& world) {
    warn_about_nation_file(reader, world);
    return write_records<NationRecord>(world, nation_world_file);
}

// The sectors, with the one warning every reader gives about the sector file.
Written write_sectors(const OpenWorld& world) {
    ArrayWriter array{true};
    int64_t whole = 0;
    int64_t unknown = -1;
    int unknown_designation = 0;
    const WorldReading reading =
        for_each_record<SectorRecord>(world, sector_world_file, [&](const SectorRecord& sector, int64_t number, long bytes) {
            if (bytes == static_cast<long>(sizeof sector) && number < sector_count) {
                whole = number + 1;
                if (unknown < 0 && sector.designation >= designation_count) {
                    unknown = number;
                    unknown_designation = sector.designation;
                }
            }
            output_advance(put_record_json(begin_item(array), sector, static_cast<int32_t>(number), bytes));
        });
    end_array(array);
    if (reading == WorldReading::done) warn_about_sector_file(reader, world, whole, unknown, unknown_designation);
    return written_of(reading);
}

// The names of the countries for the news texts, from the nation file.
WorldReading read_names(const OpenWorld& world, std::string names[country_count]) {
    for (int16_t n = 0; n < country_count; ++n) names[n].clear();
    return for_each_record<NationRecord>(world, nation_world_file, [&](const NationRecord& nation, int64_t number, long) {
        if (number < country_count) names[number] = field_text(nation.name, sizeof nation.name, nullptr);
    });
}

Written write_news(const OpenWorld& world) {
    std::string names[country_count];
    const WorldReading named = read_names(world, names);
    if (named != WorldReading::done) return written_of(named);
    ArrayWriter array{true};
    const WorldReading reading =
        for_each_record<NewsRecord>(world, news_world_file, [&](const NewsRecord& item, int64_t number, long bytes) {
            output_advance(put_news_json(begin_item(array), item, static_cast<int32_t>(number), bytes, names));
        });
    end_array(array);
    return written_of(reading);
}

// A file without records, whole.
WorldReading read_text_file(const OpenWorld& world, int kind, std::string& bytes) {
    static WorldStream stream;
    bytes.clear();
    start_world_stream(world.handle[kind], kind, stream);
    for (;;) {
        WorldBlock block;
        const WorldReading reading = next_world_block(reader, stream, block);
        if (reading != WorldReading::done) return reading;
        bytes.append(reinterpret_cast<const char*>(block.bytes), static_cast<std::size_t>(block.whole));
        if (block.last) return WorldReading::done;
    }
}

Written write_telegrams(const OpenWorld& world) {
    ArrayWriter array{true};
    for (int16_t n = 0; n < country_count; ++n) {
        const int kind = telegram_world_file(n);
        std::string bytes;
        const WorldReading reading = read_text_file(world, kind, bytes);
        if (reading != WorldReading::done) return written_of(reading);
        Json telegram;
        telegram["country"] = n;
        telegram["path"] = world.host_path[kind];
        telegram["size"] = bytes.size();
        telegram["text"] = latin1_to_utf8(bytes.data(), bytes.size());
        if (world.missing[kind]) telegram["missing"] = true;
        array_item(array, telegram);
    }
    end_array(array);
    return written_of(WorldReading::done);
}

// The creation log's lines, each without its line end (CR LF or LF).
Written write_log(const OpenWorld& world) {
    std::string bytes;
    const WorldReading reading = read_text_file(world, log_world_file, bytes);
    if (reading != WorldReading::done) return written_of(reading);
    ArrayWriter array{true};
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos) end = bytes.size();
        if (end > start && bytes[end - 1] == '\r' && end < bytes.size()) --end;
        array_item(array, Json(latin1_to_utf8(bytes.data() + start, end - start)));
        start = next;
    }
    end_array(array);
    return written_of(WorldReading::done);
}

void write_files_member(const OpenWorld& world) {
    Json files;
    for (int kind = 0; kind < world_file_count; ++kind) {
        const WorldFileEntry& file = world_file_table[kind];
        Json entry;
        entry["path"] = world.host_path[kind];
        if (world.missing[kind]) {
            entry["missing"] = true;
        } else {
            entry["size"] = world.size[kind];
            if (file.record_size > 0) {
                const auto record_size = static_cast<int64_t>(file.record_size);
                entry["records"] = world.size[kind] / record_size;
                if (world.size[kind] % record_size != 0) entry["trailing_bytes"] = world.size[kind] % record_size;
            }
        }
        files[file.key] = entry;
    }
    write_json(files);
}

Written write_document(Part part, const OpenWorld& world) {
    Written written = Written::done;
    if (part == part_all) {
        begin_member("world");
        write_json(Json{{"width", world_width}, {"height", world_height}});
        begin_member("files");
        write_files_member(world);
    }
    struct Member {
        Part part;
        const char* name;
        Written (*write)(const OpenWorld&);
    };
    const Member members[] = {
        {part_nations, "nations", write_nations},
        {part_sectors, "sectors", write_sectors},
        {part_ships, "ships", write_ships},
        {part_news, "news", write_news},
        {part_telegrams, "telegrams", write_telegrams},
        {part_all, "log", write_log},
    };
    for (const Member& member : members) {
        if (written != Written::done || !part_has(part, member.part)) continue;
        begin_member(member.name);
        written = member.write(world);
    }
    if (written == Written::done) put_text("}\n");
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    prepare_standard_streams();
    install_ending_signals();
    ignore_file_size_signal();
    const Part part = read_part(argc, argv);
    if (part == no_part) {
        std::fputs("usage: krvdump [nations|sectors|ships|news|telegrams|all]\n", stderr);
        return exit_usage;
    }

    bool wanted[world_file_count];
    for (int kind = 0; kind < world_file_count; ++kind) wanted[kind] = part_reads(part, kind);
    static OpenWorld world;
    if (open_world(reader, wanted, world) != WorldReading::done) return exit_unreadable;
    if (refuse_missing_world(reader, world) != WorldReading::done) return exit_unreadable;

    output_start(stdout);
    const Written written = write_document(part, world);
    close_world(world);
    output_flush();
    if (written == Written::unreadable) return exit_unreadable;

    const int error = output_error() != 0 ? output_error() : stream_output_error(stdout);
    if (error == EPIPE) end_by_broken_pipe();
    if (error != 0) {
        std::fprintf(stderr, "krvdump: cannot write to standard output: %s\n", std::strerror(error));
        return exit_standard_output;
    }
    return exit_done;
}
