// KRVDUMP: every data file of a world as one JSON document on standard output.
//
//     krvdump [nations|sectors|ships|news|telegrams|all]
//
// The document is written as it is read, one record per line, so memory
// holds one chunk of one file and one buffer of output at a time however
// long the files are.  Every
// file is opened first: a file that exists but cannot be read is reported
// before a byte of the document is written.  No data file is ever written.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <platform/signals.h>
#include <platform/streams.h>
#include <kravon/records.h>

#include "record_json.h"
#include "world_files.h"

namespace {

constexpr int exit_done = 0;
constexpr int exit_file_unreadable = 1;
constexpr int exit_usage = 2;
constexpr int exit_standard_output = 4;

enum Part { part_all, part_nations, part_sectors, part_ships, part_news, part_telegrams };

constexpr const char* part_words[] = {"all", "nations", "sectors", "ships", "news", "telegrams"};

[[noreturn]] void refuse_usage() {
    std::fputs("usage: krvdump [nations|sectors|ships|news|telegrams|all]\n", stderr);
    std::exit(exit_usage);
}

Part read_part(int argc, char** argv) {
    if (argc == 1) return part_all;
    if (argc > 2) refuse_usage();
    for (int p = 0; p < static_cast<int>(sizeof part_words / sizeof part_words[0]); ++p) {
        if (std::strcmp(argv[1], part_words[p]) == 0) return static_cast<Part>(p);
    }
    refuse_usage();
}

[[noreturn]] void fail_file(const WorldFile& file, const std::string& reason) {
    std::fprintf(stderr, "krvdump: cannot read %s: %s\n", file.path.c_str(), reason.c_str());
    std::exit(exit_file_unreadable);
}

[[noreturn]] void fail_standard_output(int error) {
    std::fprintf(stderr, "krvdump: cannot write to standard output: %s\n", std::strerror(error != 0 ? error : EIO));
    std::exit(exit_standard_output);
}

// Ends the run once standard output has failed: the rest would go nowhere.
void check_standard_output() {
    if (std::ferror(stdout)) fail_standard_output(stream_output_error(stdout));
}

// A large piece goes past the stream's own buffer, so a failed write is
// reported here, with its reason, while errno still holds it.
void write_out(const char* bytes, std::size_t length) {
    errno = 0;
    if (std::fwrite(bytes, 1, length, stdout) != length) fail_standard_output(errno);
}

// The document is put together in one large buffer and handed to standard
// output in big pieces: a record is formatted in place at the end of the
// buffer, which is written out whenever less than a record's room is left.
struct Output {
    char bytes[256 * 1024];
    std::size_t used;
};

Output output;

void flush_output() {
    if (output.used > 0) write_out(output.bytes, output.used);
    output.used = 0;
    check_standard_output();
}

// Room for at least `room` bytes at the end of the buffer.
char* output_room(std::size_t room) {
    if (sizeof output.bytes - output.used < room) flush_output();
    return output.bytes + output.used;
}

void output_done(const char* end) { output.used = static_cast<std::size_t>(end - output.bytes); }

void write_text(const char* text, std::size_t length) {
    if (length > sizeof output.bytes / 2) {
        flush_output();
        write_out(text, length);
        return;
    }
    char* at = output_room(length);
    std::memcpy(at, text, length);
    output_done(at + length);
}

void write_text(const std::string& text) { write_text(text.data(), text.size()); }

void write_text(const char* text) { write_text(text, std::strlen(text)); }

void write_json(const Json& value) { write_text(value.dump()); }

// The members of the document, each preceded by its separator.
bool first_member = true;

void begin_member(const char* name) {
    write_text(first_member ? "{" : ",\n");
    first_member = false;
    write_json(Json(name));
    write_text(": ");
}

struct ArrayWriter {
    bool empty;
};

// Room for an item's separator and its record, with the separator written.
char* begin_item(ArrayWriter& array) {
    char* at = output_room(2 + record_text_room);
    *at++ = array.empty ? '[' : ',';
    *at++ = '\n';
    array.empty = false;
    return at;
}

void array_item(ArrayWriter& array, const Json& item) {
    write_text(array.empty ? "[\n" : ",\n");
    array.empty = false;
    write_json(item);
}

void end_array(const ArrayWriter& array) {
    write_text(array.empty ? "[]" : "\n]");
    check_standard_output();
}

// The records of a file, one item each; put_record_json is chosen by the record's type.
template <typename Record>
void write_records(const WorldFile& file) {
    RecordReader reader;
    start_records(reader, file);
    ArrayWriter array{true};
    Record record;
    int32_t number = 0;
    for (long got; (got = next_record(reader, &record)) > 0; ++number) {
        output_done(put_record_json(begin_item(array), record, number, got));
    }
    if (reader.error != 0) fail_file(file, std::strerror(reader.error));
    end_array(array);
}

// The names of the countries for the news texts, from the nation file.
void read_names(std::string names[country_count]) {
    RecordReader reader;
    start_records(reader, world_files[nation_world_file]);
    NationRecord nation;
    for (int16_t n = 0; n < country_count; ++n) {
        const long got = next_record(reader, &nation);
        if (got < 0) fail_file(world_files[nation_world_file], std::strerror(reader.error));
        names[n] = got > 0 ? field_text(nation.name, sizeof nation.name, nullptr) : "";
    }
}

void write_news() {
    std::string names[country_count];
    read_names(names);
    const WorldFile& file = world_files[news_world_file];
    RecordReader reader;
    start_records(reader, file);
    ArrayWriter array{true};
    NewsRecord item;
    int32_t number = 0;
    for (long got; (got = next_record(reader, &item)) > 0; ++number) {
        output_done(put_news_json(begin_item(array), item, number, got, names));
    }
    if (reader.error != 0) fail_file(file, std::strerror(reader.error));
    end_array(array);
}

void write_telegrams() {
    ArrayWriter array{true};
    for (int16_t n = 0; n < country_count; ++n) {
        const WorldFile& file = world_files[first_telegram_world_file + n];
        std::string bytes;
        int error = 0;
        if (!read_whole_file(file, bytes, &error)) fail_file(file, std::strerror(error));
        Json telegram;
        telegram["country"] = n;
        telegram["path"] = file.path;
        telegram["size"] = bytes.size();
        telegram["text"] = latin1_to_utf8(bytes.data(), bytes.size());
        if (file.missing) telegram["missing"] = true;
        array_item(array, telegram);
    }
    end_array(array);
}

// The creation log's lines, each without its line end (CR LF or LF).
void write_log() {
    const WorldFile& file = world_files[log_world_file];
    std::string bytes;
    int error = 0;
    if (!read_whole_file(file, bytes, &error)) fail_file(file, std::strerror(error));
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
}

void write_files_member() {
    Json files;
    for (const WorldFile& file : world_files) {
        Json entry;
        entry["path"] = file.path;
        if (file.missing) {
            entry["missing"] = true;
        } else {
            entry["size"] = file.size;
            if (file.record_size > 0) {
                entry["records"] = file.size / static_cast<long long>(file.record_size);
                const long long trailing = file.size % static_cast<long long>(file.record_size);
                if (trailing != 0) entry["trailing_bytes"] = trailing;
            }
        }
        files[file.key] = entry;
    }
    write_json(files);
}

// Which files a part reads; a file it does not read need not be readable.
bool part_reads(Part part, int kind) {
    switch (part) {
        case part_all: return true;
        case part_nations: return kind == nation_world_file;
        case part_sectors: return kind == sector_world_file;
        case part_ships: return kind == ship_world_file;
        case part_news: return kind == news_world_file || kind == nation_world_file;
        case part_telegrams: return kind >= first_telegram_world_file && kind < treaty_world_file;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    prepare_standard_streams();
    install_ending_signals();
    const Part part = read_part(argc, argv);
    open_world_files();
    for (int kind = 0; kind < world_file_count; ++kind) {
        if (part_reads(part, kind) && !world_files[kind].failure.empty()) {
            fail_file(world_files[kind], world_files[kind].failure);
        }
    }

    if (part == part_all) {
        begin_member("world");
        write_json(Json{{"width", world_width}, {"height", world_height}});
        begin_member("files");
        write_files_member();
    }
    if (part == part_all || part == part_nations) {
        begin_member("nations");
        write_records<NationRecord>(world_files[nation_world_file]);
    }
    if (part == part_all || part == part_sectors) {
        begin_member("sectors");
        write_records<SectorRecord>(world_files[sector_world_file]);
    }
    if (part == part_all || part == part_ships) {
        begin_member("ships");
        write_records<ShipRecord>(world_files[ship_world_file]);
    }
    if (part == part_all || part == part_news) {
        begin_member("news");
        write_news();
    }
    if (part == part_all || part == part_telegrams) {
        begin_member("telegrams");
        write_telegrams();
    }
    if (part == part_all) {
        begin_member("log");
        write_log();
    }
    write_text("}\n");
    flush_output();
    const int error = stream_output_error(stdout);
    if (error != 0) {
        std::fprintf(stderr, "krvdump: cannot write to standard output: %s\n", std::strerror(error));
        return exit_standard_output;
    }
    return exit_done;
}
