// The dump's document, member by member, written through the kit's output
// buffer as the files are read.

#include "document.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <kit/output_buffer.h>
#include <kravon/records.h>
#include <kravon/tables.h>

#include "record_json.h"

const WorldReader dump_reader = {"krvdump", stderr, stderr};
const char* const dump_part_words[no_part] = {"all", "nations", "sectors", "ships", "news", "telegrams"};

namespace {

// The reader of the document being written.
const WorldReader* reader_in_use = &dump_reader;

bool part_has(Part part, Part member) { return part == part_all || part == member; }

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

void start_item(ArrayWriter& array) {
    put_text(array.empty ? "[\n" : ",\n");
    array.empty = false;
}

void end_array(const ArrayWriter& array) { put_text(array.empty ? "[]" : "\n]"); }

// Bytes of a file taken at a time into the output, so that their escaped
// text (at most six characters a byte) always fits the output buffer.
constexpr std::size_t text_piece = 16 * 1024;
static_assert(text_piece * json_chars_per_byte <= output_capacity);

void put_json_chars(const unsigned char* bytes, std::size_t count) {
    for (std::size_t done = 0; done < count; done += text_piece) {
        const std::size_t piece = count - done < text_piece ? count - done : text_piece;
        output_advance(put_latin1_json_chars(output_cursor(piece * json_chars_per_byte), bytes + done, piece));
    }
}

void put_hex(const unsigned char* bytes, std::size_t count) {
    for (std::size_t done = 0; done < count; done += text_piece) {
        const std::size_t piece = count - done < text_piece ? count - done : text_piece;
        output_advance(put_hex_bytes(output_cursor(2 * piece), bytes + done, piece));
    }
}

// Every block of a file, at most limit bytes of it, to use(bytes, count).
// Stops early once the output has failed: the rest would go nowhere.
template <typename UseBlock>
WorldReading for_each_block(const OpenWorld& world, int kind, int64_t limit, UseBlock use) {
    static WorldStream stream;
    start_world_stream(world.handle[kind], kind, stream);
    int64_t taken = 0;
    for (;;) {
        WorldBlock block;
        const WorldReading reading = next_world_block(*reader_in_use, stream, block);
        if (reading != WorldReading::done) return reading;
        const int64_t bytes = static_cast<int64_t>(block.whole) * static_cast<int64_t>(stream.unit) +
                              static_cast<int64_t>(block.tail);
        const int64_t used = bytes < limit - taken ? bytes : limit - taken;
        use(block.bytes, static_cast<std::size_t>(used));
        taken += used;
        if (block.last || taken >= limit || output_error() != 0) return WorldReading::done;
    }
}

constexpr int64_t whole_file = INT64_MAX;

// Every record of a file, block by block: each whole record, then one cut
// off by the end of the file with its missing bytes zero.  Each is handed to
// write_one with its bytes, its number and the bytes the file had for it.
template <typename WriteOne>
WorldReading for_each_record(const OpenWorld& world, RecordKind kind, WriteOne write_one) {
    const RecordTable& table = record_table(kind);
    int64_t number = 0;
    return for_each_block(world, table.file_kind, whole_file, [&](const unsigned char* bytes, std::size_t count) {
        unsigned char record[sizeof(NationRecord)];
        for (std::size_t at = 0; at < count; at += table.size, ++number) {
            const std::size_t have = count - at < table.size ? count - at : table.size;
            std::memset(record, 0, table.size);
            std::memcpy(record, bytes + at, have);
            write_one(record, number, static_cast<long>(have));
        }
    });
}
static_assert(sizeof(NationRecord) >= sizeof(SectorRecord) && sizeof(NationRecord) >= sizeof(ShipRecord) &&
              sizeof(NationRecord) >= sizeof(NewsRecord));

Written write_records(const OpenWorld& world, RecordKind kind, const RecordContext& context) {
    ArrayWriter array{true};
    const WorldReading reading = for_each_record(world, kind, [&](const unsigned char* record, int64_t number, long bytes) {
        output_advance(put_record_json(begin_item(array), kind, record, static_cast<int32_t>(number), bytes, context));
    });
    end_array(array);
    return written_of(reading);
}

Written write_ships(const OpenWorld& world, const RecordContext& context) {
    return write_records(world, RecordKind::ship, context);
}

Written write_nations(const OpenWorld& world, const RecordContext& context) {
    warn_about_nation_file(*reader_in_use, world);
    return write_records(world, RecordKind::nation, context);
}

// The sectors, with the one warning every reader gives about the sector file.
Written write_sectors(const OpenWorld& world, const RecordContext& context) {
    ArrayWriter array{true};
    int64_t whole = 0;
    int64_t unknown = -1;
    int unknown_designation = 0;
    const WorldReading reading =
        for_each_record(world, RecordKind::sector, [&](const unsigned char* record, int64_t number, long bytes) {
            SectorRecord sector;
            std::memcpy(&sector, record, sizeof sector);
            if (bytes == static_cast<long>(sizeof sector) && number < sector_count) {
                whole = number + 1;
                if (unknown < 0 && sector.designation >= designation_count) {
                    unknown = number;
                    unknown_designation = sector.designation;
                }
            }
            output_advance(put_record_json(begin_item(array), RecordKind::sector, record, static_cast<int32_t>(number),
                                           bytes, context));
        });
    end_array(array);
    // A dump that stopped because its output failed has not seen the whole
    // file, and says nothing about it.
    const Written written = written_of(reading);
    if (written == Written::done) warn_about_sector_file(*reader_in_use, world, whole, unknown, unknown_designation);
    return written;
}

// The names of the countries for the news texts, from the nation file.
WorldReading read_names(const OpenWorld& world, std::string names[country_count]) {
    for (int16_t n = 0; n < country_count; ++n) names[n].clear();
    return for_each_record(world, RecordKind::nation, [&](const unsigned char* record, int64_t number, long) {
        if (number < country_count) names[number] = field_text(reinterpret_cast<const char*>(record), sizeof(NationRecord::name), nullptr);
    });
}

Written write_news(const OpenWorld& world, const RecordContext&) {
    std::string names[country_count];
    const WorldReading named = read_names(world, names);
    if (named != WorldReading::done) return written_of(named);
    return write_records(world, RecordKind::news, RecordContext{names, false});
}

// One string per telegram file, written a block at a time: the file as it
// was when it was opened, so that its text always has the size beside it.
Written write_telegrams(const OpenWorld& world, const RecordContext&) {
    ArrayWriter array{true};
    for (int16_t n = 0; n < country_count; ++n) {
        const int kind = telegram_world_file(n);
        start_item(array);
        put_text("{\"country\":");
        put_decimal(n, 0);
        put_text(",\"path\":");
        write_json(Json(world.host_path[kind]));
        put_text(",\"size\":");
        put_decimal(world.size[kind], 0);
        put_text(",\"text\":\"");
        const WorldReading reading = for_each_block(world, kind, world.size[kind], put_json_chars);
        if (reading != WorldReading::done) return written_of(reading);
        put_text(world.missing[kind] ? "\",\"missing\":true}" : "\"}");
    }
    end_array(array);
    return written_of(WorldReading::done);
}

// A file without records that a clean world holds empty (the treaties, the
// loans), as hex: a member only when the file holds something.
Written write_bytes_member(const OpenWorld& world, int kind, const char* member) {
    if (world.size[kind] == 0) return Written::done;
    begin_member(member);
    put_char('"');
    const WorldReading reading = for_each_block(world, kind, world.size[kind], put_hex);
    put_char('"');
    return written_of(reading);
}

// The log's lines are what lies between line feeds, each without its CR LF
// (or its LF alone).  Most logs end every line with CR LF, as the creator
// writes it; the few lines that do not are named before the log, so that
// the lines themselves read the same: first the numbers of the lines that
// end with a line feed alone, then whether the last line has no line end at
// all.  One pass over the file finds them, and they are written as found.
Written write_log_line_ends(const OpenWorld& world) {
    int64_t line = 0;
    bool in_line = false;         // bytes of a line not ended yet
    bool after_return = false;    // the last byte was a carriage return
    bool listed = false;          // the list of lines ended by LF alone has begun
    const WorldReading reading =
        for_each_block(world, log_world_file, whole_file, [&](const unsigned char* bytes, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i) {
                if (bytes[i] != '\n') {
                    in_line = true;
                    after_return = bytes[i] == '\r';
                    continue;
                }
                if (!after_return) {
                    if (!listed) begin_member("log_lf_lines");
                    put_text(listed ? ", " : "[");
                    put_decimal(line, 0);
                    listed = true;
                }
                ++line;
                in_line = false;
                after_return = false;
            }
        });
    if (listed) put_char(']');
    if (reading == WorldReading::done && in_line) {
        begin_member("log_last_line_without_end");
        put_text("true");
    }
    return written_of(reading);
}

Written write_log(const OpenWorld& world) {
    ArrayWriter array{true};
    bool in_line = false;
    bool held_return = false;  // a carriage return that ends its line if a line feed follows
    const auto open_line = [&]() {
        if (in_line) return;
        start_item(array);
        put_char('"');
        in_line = true;
    };
    const WorldReading reading =
        for_each_block(world, log_world_file, whole_file, [&](const unsigned char* bytes, std::size_t count) {
            std::size_t run = 0;  // the start of the bytes not yet written
            for (std::size_t i = 0; i < count; ++i) {
                if (bytes[i] != '\n' && bytes[i] != '\r') continue;
                open_line();
                // A held return right before the line feed is the line's end; any other is text.
                if (held_return && !(bytes[i] == '\n' && run == i)) put_text("\\r");
                held_return = false;
                put_json_chars(bytes + run, i - run);
                if (bytes[i] == '\r') {
                    held_return = true;
                } else {
                    put_char('"');
                    in_line = false;
                }
                run = i + 1;
            }
            if (run < count) {
                open_line();
                if (held_return) put_text("\\r");
                held_return = false;
                put_json_chars(bytes + run, count - run);
            }
        });
    if (held_return) put_text("\\r");
    if (in_line) put_char('"');
    end_array(array);
    return written_of(reading);
}

Written write_log_member(const OpenWorld& world, const RecordContext&) {
    const Written ends = write_log_line_ends(world);
    if (ends != Written::done) return ends;
    begin_member("log");
    return write_log(world);
}

Written write_treaty_and_loan(const OpenWorld& world) {
    const Written treaty = write_bytes_member(world, treaty_world_file, "treaty");
    if (treaty != Written::done) return treaty;
    return write_bytes_member(world, loan_world_file, "loan");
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

}  // namespace

// Which files a part reads; a file it does not read need not be readable.
bool dump_reads(const DumpRequest& request, int kind) {
    switch (request.part) {
        case part_nations: return kind == nation_world_file;
        case part_sectors: return kind == sector_world_file || (request.secrets && kind == nation_world_file);
        case part_ships: return kind == ship_world_file || (request.secrets && kind == nation_world_file);
        case part_news: return kind == news_world_file || kind == nation_world_file;
        case part_telegrams:
            return (kind >= first_telegram_world_file && kind < treaty_world_file) ||
                   (request.secrets && kind == nation_world_file);
        default: return true;
    }
}

Written write_world_document(const DumpRequest& request, const OpenWorld& world, const WorldReader& reader) {
    reader_in_use = &reader;
    first_member = true;
    const Part part = request.part;
    Written written = Written::done;
    if (part == part_all) {
        begin_member("world");
        write_json(Json{{"width", world_width}, {"height", world_height}});
        begin_member("files");
        write_files_member(world);
    }
    struct Member {
        Part part;
        const char* name;  // nullptr: the member writes its own names
        Written (*write)(const OpenWorld&, const RecordContext&);
    };
    const Member members[] = {
        {part_nations, "nations", write_nations},
        {part_sectors, "sectors", write_sectors},
        {part_ships, "ships", write_ships},
        {part_news, "news", write_news},
        {part_telegrams, "telegrams", write_telegrams},
        {part_all, nullptr, [](const OpenWorld& w, const RecordContext&) { return write_treaty_and_loan(w); }},
        {part_all, nullptr, write_log_member},
    };
    const RecordContext context{nullptr, request.secrets};
    for (const Member& member : members) {
        if (written != Written::done || !part_has(part, member.part)) continue;
        if (member.name != nullptr) begin_member(member.name);
        written = member.write(world, context);
    }
    if (written == Written::done) put_text("}\n");
    return written;
}

// The deity's record as the nation file holds it (zero where it does not).
WorldReading read_deity(const OpenWorld& world, NationRecord& deity) {
    std::memset(&deity, 0, sizeof deity);
    return for_each_block(world, nation_world_file, sizeof deity, [&](const unsigned char* bytes, std::size_t count) {
        std::memcpy(&deity, bytes, count);
    });
}

