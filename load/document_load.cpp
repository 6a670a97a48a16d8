// Reading a document: the JSON reader (document_reader.h) hands over one
// value at a time, and a stack of places says what the value must be there.  Records
// are built in one buffer by the record tables that krvdump writes from
// (record_fields.h) and written out at the end of their object, once their
// members are checked against each other; nothing of the document is kept
// but the one record, the countries' names and a few counts.
//
// What can only be checked once the document is over (the record counts, a
// world's nations and sectors, a file marked missing that the document
// fills) is checked then.

#include "document_load.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include <kravon/tables.h>
#include <kravon/world_reading.h>

#include "document_reader.h"
#include "record_json.h"

namespace {

using ParsedJson = nlohmann::json;

// What the reader handed over.
using Got = JsonGot;
using Value = JsonValue;

// The order is used as numbers: member_nations to member_news must follow the order of RecordKind,
// because document_member subtracts member_nations to get a kind and end_document adds it to get
// back.
enum Member {
    member_world,
    member_files,
    member_nations,
    member_sectors,
    member_ships,
    member_news,
    member_telegrams,
    member_treaty,
    member_loan,
    member_log_lf_lines,
    member_log_last_line_without_end,
    member_log,
    member_count
};

// Indexed by Member, so a name must stand at its enumerator's position.
constexpr const char* member_names[member_count] = {
    "world", "files", "nations", "sectors", "ships", "news", "telegrams",
    "treaty", "loan", "log_lf_lines", "log_last_line_without_end", "log",
};

// What the innermost open object or array is. It decides which function judges the next value, and
// whether path() shows the frame by a key or by an index.
enum class Place { top, document, world, files, file_entry, records, record, byte_list, telegrams, telegram, log, lf_lines, skipped };

struct Frame {
    Place place;
    std::string key;  // objects: the member being read (a record: an unknown one)
    // arrays: the item being read, -1 before the first; skipped: the depth;
    // a record: the field of the member being read, -1 for none
    int64_t index;
    DocumentPlace start;
    int kind;  // file_entry: the file; records, record: the RecordKind; byte_list: the field
};

// Sizes the arrays kept for each field, so no record table may have more fields than this. It must
// also stay at or below 64, since seen holds one bit a field.
constexpr int most_fields = 40;

// The record being read.
struct RecordState {
    const RecordTable* table;
    RecordKind kind;
    unsigned char bytes[sizeof(NationRecord)];
    uint64_t seen;
    int last_field;
    int64_t number;  // its index in the document's list
    // Its place in its file: for nations and sectors from its own number or
    // x and y (the two parts kept as they come, -1 until given), for ships
    // and news its index.  -1 while unknown.
    int64_t place;
    int64_t place_part[2];
    // The designation's two members, its name and its number (-1 for a
    // kind without them), found once for the record's table.
    int designation_name_field;
    int designation_number_field;
    DocumentPlace start;
    DocumentPlace field_at[most_fields];
    std::string text[most_fields];  // the people's members and the hex members as given
    bool null_given[most_fields];
    bool truth[most_fields];
    int64_t cut_off;
    int list_count;  // the byte_list being read: bytes so far
    bool bad_byte[sizeof(NationRecord)];  // bytes of a field whose value was wrong: nothing is checked against them
};

struct TelegramState {
    int country;
    int64_t size;
    bool missing;
    bool text_given;
    int64_t text_bytes;
    std::string held_text;  // a text given before its country
    DocumentPlace start;
    DocumentPlace size_at;
};

// A file whose records name their own places (the nations by number, the
// sectors by x and y): each of a world's records is held at its place as it
// comes, in any order, so that one left out or written twice is one error
// that names it, and the file is written in place order once the document
// is over.  That is little to hold: a world has 8 nations and 7744 sectors.
// A damaged file can hold records past those (the dump gives them the
// places that follow); they come in the file's order after all of the
// world's, and stream on once the world's are written.
struct PlacedFile {
    std::vector<unsigned char> bytes;   // the world's records at their places
    std::vector<int64_t> first_index;   // each place's record: its index in the document's list, -1 for none
    int64_t cut_place = -1;             // the place of a record cut off by the end of its file
    std::size_t cut_size = 0;
    bool written = false;               // the world's records have gone to the file
    int64_t unplaced = 0;               // records whose number or x and y were wrong or missing
    int64_t beyond_count = 0;           // records past the world's, written as they came
    int64_t first_beyond_index = -1;    // the index in the document's list of the first of them
};

// Whether a kind's records name their own places (the kinds of a fixed count).
bool placed_by_own_fields(RecordKind kind) { return record_table(kind).usual_count > 0; }

// A place as its message names it: "sector 12,1", "nation 3".
std::string place_words(RecordKind kind, int64_t place) {
    if (kind == RecordKind::sector) {
        return "sector " + std::to_string(place % world_width) + "," + std::to_string(place / world_width);
    }
    return "nation " + std::to_string(place);
}

// What the document's "files" member says about one file. end_document holds it against the number
// of records that came, and load_document does not make a file marked missing.
struct FileShape {
    bool given;
    bool missing;
    int64_t records;  // -1: not given
    int64_t trailing_bytes;
};

std::string json_quoted(const std::string& text) {
    std::string shown = text.size() > 40 ? text.substr(0, 40) : text;
    // Keep whole characters when cutting.
    while (!shown.empty() && text.size() > 40 && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80) shown.pop_back();
    // The loop above stops at the lead byte, which goes too. A character of several bytes at the
    // cut is therefore dropped even if it was complete: with "é" in bytes 38 and 39, 38 bytes are
    // left.
    if (!shown.empty() && text.size() > 40 && static_cast<unsigned char>(shown.back()) >= 0xC0) shown.pop_back();
    // The replace handler matters: without it, dump throws on bytes that are not valid UTF-8.
    std::string json = ParsedJson(shown).dump(-1, ' ', false, ParsedJson::error_handler_t::replace);
    // The last character of the JSON is its closing quote, so the ellipsis goes just before it.
    if (shown.size() < text.size()) json.insert(json.size() - 1, "…");
    return json;
}

// A float is shown by its text as written, not printed again from the double, so the user finds in
// the message what stands in the document.
std::string shown_value(const Value& value) {
    switch (value.got) {
        case Got::integer: return std::to_string(value.integer);
        case Got::floating: return *value.text;
        case Got::string: return json_quoted(*value.text);
        case Got::boolean: return value.boolean ? "true" : "false";
        case Got::null: return "null";
        case Got::object: return "an object";
        case Got::array: return "an array";
    }
    return "";
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// For hex digits alone. Setting bit 0x20 makes a letter lower case: 'F' is 0x46, becomes 0x66, and
// gives 5 + 10 = 15.
int hex_value(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// A UTF-8 string as the Latin-1 bytes it stands for; false at the first
// code point above U+00FF, which is then in bad.
bool latin1_bytes(const std::string& utf8, std::string& bytes, uint32_t& bad) {
    bytes.clear();
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            bytes += static_cast<char>(c);
            continue;
        }
        // The parser takes only valid UTF-8, so the bytes that follow are there.
        if (c < 0xC4) {
            // Lead bytes below 0xC4 carry the code points U+0080 to U+00FF. "é" is C3 A9: the low
            // two bits of C3 give 0xC0, the low six of A9 give 0x29, together the byte 0xE9.
            bytes += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
            continue;
        }
        const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        // Decodes the whole code point so that the message can name it. "€" is E2 82 AC: more is
        // 2, the mask 0x0F leaves 2, and the two steps give 0x82 and then 0x20AC.
        bad = c & (0x3F >> more);
        for (int k = 0; k < more; ++k) bad = (bad << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        return false;
    }
    return true;
}

std::string code_point_text(uint32_t code_point) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
    return text;
}

struct Loader {
    DocumentInput& input;
    const LoadSetting& setting;
    LoadedFiles& files;
    LoadOutcome outcome{};

    std::vector<Frame> frames;
    bool member_seen[member_count] = {};
    FileShape shape[world_file_count] = {};
    bool file_given[world_file_count] = {};
    bool telegram_seen[country_count] = {};
    int64_t record_count[record_kind_count] = {};
    bool cut_record_seen[record_kind_count] = {};
    PlacedFile placed[record_kind_count];

    // The countries' names for the news texts: the document's, once its
    // nations are read, else the replaced world's.
    std::string names[country_count];
    bool names_from_document = false;
    // Set when a news text was compared using the replaced world's names. Nations that come later
    // could change those names and make the comparison worthless, so document_member then refuses
    // them.
    bool news_told_with_old_names = false;

    RecordState record{};
    TelegramState telegram{};

    // The log: its lines are written as they come, each one's line end once
    // the next one (or the end of the log) shows which it is.
    std::vector<int64_t> lf_lines;
    // Moves forward only. The line numbers in lf_lines ascend and so do the log's lines, so one
    // pass over both is enough.
    std::size_t lf_cursor = 0;
    bool last_line_without_end = false;
    // A line was written without its end. end_pending_line clears this and writes the end, if the
    // line has one.
    bool line_end_pending = false;
    bool pending_line_empty = false;
    bool pending_ends_in_return = false;
    int64_t log_lines = 0;

    std::string scratch;  // bytes of a text, reused
    // Set at the error limit or on a failed write. value, key and end_container then return false,
    // which ends the parsing.
    bool stopped = false;
    // The value being read is a password: no message ever shows it.
    bool secret = false;

    Loader(DocumentInput& in, const LoadSetting& s, LoadedFiles& f) : input(in), setting(s), files(f) {
        for (FileShape& file : shape) file = {false, false, -1, 0};
        for (int k = 0; k < record_kind_count; ++k) {
            const RecordTable& table = record_table(static_cast<RecordKind>(k));
            if (!placed_by_own_fields(static_cast<RecordKind>(k))) continue;
            placed[k].bytes.assign(static_cast<std::size_t>(table.usual_count) * table.size, 0);
            placed[k].first_index.assign(static_cast<std::size_t>(table.usual_count), -1);
        }
        if (setting.old_nations != nullptr) {
            for (int n = 0; n < country_count; ++n) names[n] = field_text(setting.old_nations[n].name, sizeof(NationRecord::name), nullptr);
        }
        frames.push_back({Place::top, "", -1, 0, 0});
    }

    // ---- messages ----------------------------------------------------------

    // The member's path: every frame's key or index, up to `depth` frames.
    std::string path(std::size_t depth) const {
        std::string text;
        for (std::size_t i = 1; i < depth && i < frames.size(); ++i) {
            const Frame& frame = frames[i];
            switch (frame.place) {
                case Place::document: case Place::world: case Place::files: case Place::file_entry:
                case Place::telegram:
                    if (!frame.key.empty()) text += (text.empty() ? "" : ".") + frame.key;
                    break;
                case Place::record: {
                    // A known member by its field's name, an unknown one by its own.
                    const std::string member = !frame.key.empty() ? frame.key
                                               : frame.index >= 0 ? record.table->fields[frame.index].name
                                                                  : "";
                    if (!member.empty()) text += (text.empty() ? "" : ".") + member;
                    break;
                }
                case Place::records: case Place::byte_list: case Place::telegrams: case Place::log: case Place::lf_lines:
                    if (frame.index >= 0) text += "[" + std::to_string(frame.index) + "]";
                    break;
                default: break;
            }
        }
        return text;
    }

    std::string here() const { return path(frames.size()); }

    // One error line; at the tenth the reading stops.
    void error(DocumentPlace place, const std::string& where, const std::string& message) {
        if (stopped) return;
        ++outcome.errors;
        const DocumentPosition at = document_position(input, place);
        std::fprintf(setting.messages, "%s: %s:%lld:%lld: %s%s%s\n", setting.program, input.name.c_str(),
                     static_cast<long long>(at.line), static_cast<long long>(at.column), where.c_str(),
                     where.empty() ? "" : ": ", message.c_str());
        if (outcome.errors >= most_errors_shown) {
            std::fprintf(setting.messages, "%s: %s: stopped after %d errors\n", setting.program, input.name.c_str(),
                         most_errors_shown);
            stopped = true;
        }
    }

    void value_error(const std::string& message) { error(input.value_start, here(), message); }

    // The value as a message shows it.
    std::string shown(const Value& value) const { return secret ? "the value given" : shown_value(value); }
    std::string shown_text(const std::string& text) const { return secret ? "the value given" : json_quoted(text); }

    // Returns false so that it can stand behind a failed call in an expression, as in write().
    bool write_failed() {
        outcome.write_failed = true;
        stopped = true;
        return false;
    }

    bool write(int kind, const void* bytes, std::size_t count) {
        // Marked before the early return below, so that a file given with no bytes still counts as
        // given.
        file_given[kind] = true;
        // Nothing of a wrong document is kept anyway; a file with no bytes yet is made at the end.
        if (outcome.errors > 0 || count == 0) return true;
        return loaded_write(files, kind, bytes, count) || write_failed();
    }

    // ---- what a value must be --------------------------------------------

    // A wrong value's message; an object or array is then passed over.
    void wrong(const Value& value, const char* wanted) {
        value_error(shown(value) + " is not " + wanted);
        // The container has already started, so its members and its end are still to come. The
        // skipped frame takes them without looking, beginning at depth 1 for this container
        // itself.
        if (value.got == Got::object || value.got == Got::array) frames.push_back({Place::skipped, "", 1, input.structure, 0});
    }

    bool integer_in(const Value& value, int64_t low, int64_t high) {
        // A whole number too large for int64 reaches this place as a float but is still an integer
        // to the user. It goes on to the range message, whereas 3.0 is told that it is not an
        // integer.
        if (value.got != Got::integer && !(value.got == Got::floating && value.beyond_int64)) {
            wrong(value, "an integer");
            return false;
        }
        // A float that gets this far is one beyond int64, and so outside any range that low and
        // high can name. Its integer member is not set and must not be compared.
        if (value.got == Got::floating || value.integer < low || value.integer > high) {
            value_error(shown(value) + " is outside " + std::to_string(low) + " … " + std::to_string(high));
            return false;
        }
        return true;
    }

    bool string_value(const Value& value) {
        if (value.got == Got::string) return true;
        wrong(value, "a string");
        return false;
    }

    bool latin1_value(const Value& value, std::string& bytes) {
        if (!string_value(value)) return false;
        uint32_t bad = 0;
        if (latin1_bytes(*value.text, bytes, bad)) return true;
        value_error(shown_text(*value.text) + " holds " + code_point_text(bad) + ", which is no byte (U+0000 … U+00FF)");
        return false;
    }

    // Hex digits, two a byte, into bytes; at most `most` bytes (exactly, when exact).
    bool hex_value_of(const Value& value, std::string& bytes, std::size_t most, bool exact) {
        if (!string_value(value)) return false;
        const std::string& text = *value.text;
        // An odd number of digits is refused, since two make a byte. The empty string passes and
        // stands for no bytes, unless exact asks for some.
        bool hex = text.size() % 2 == 0;
        for (char c : text) hex = hex && is_hex_digit(c);
        if (!hex) {
            value_error(shown_text(text) + " is not hex (two digits 0-9, a-f a byte)");
            return false;
        }
        // Sizes are compared in bytes, half the digits: with a most of 4, "0102" is 2 bytes, which
        // passes as a limit and fails when exact.
        if (text.size() / 2 > most || (exact && text.size() / 2 != most)) {
            value_error(shown_text(text) + " is " + std::to_string(text.size() / 2) + " bytes; the member holds " +
                        (exact ? "" : "at most ") + std::to_string(most));
            return false;
        }
        bytes.resize(text.size() / 2);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // The first digit of a pair is the high one: "3f" gives 3 * 16 + 15 = 63.
            bytes[i] = static_cast<char>(hex_value(text[2 * i]) * 16 + hex_value(text[2 * i + 1]));
        }
        return true;
    }

    // ---- the parser's events ---------------------------------------------

    bool value(const Value& value) {
        if (stopped) return false;
        Frame& frame = frames.back();
        switch (frame.place) {
            case Place::top:
                if (value.got == Got::object) {
                    frames.push_back({Place::document, "", -1, input.structure, 0});
                } else {
                    error(input.value_start, "", "the document is " + shown_value(value) + ", not an object");
                    if (value.got == Got::array) frames.push_back({Place::skipped, "", 1, input.structure, 0});
                }
                break;
            case Place::document: document_member(value); break;
            case Place::world: world_member(value); break;
            case Place::files: {
                int kind = -1;
                for (int k = 0; k < world_file_count; ++k) {
                    if (frame.key == world_file_table[k].key) kind = k;
                }
                if (kind < 0) {
                    value_error("unknown file");
                    if (value.got == Got::object || value.got == Got::array) frames.push_back({Place::skipped, "", 1, input.structure, 0});
                } else if (value.got == Got::object) {
                    frames.push_back({Place::file_entry, "", -1, input.structure, kind});
                } else {
                    wrong(value, "an object");
                }
                break;
            }
            case Place::file_entry: file_entry_member(value); break;
            case Place::records:
                ++frame.index;
                if (value.got == Got::object) {
                    start_record(static_cast<RecordKind>(frame.kind), frame.index);
                } else {
                    wrong(value, "an object");
                }
                break;
            case Place::record: record_member(value); break;
            case Place::byte_list: byte_list_item(value); break;
            case Place::telegrams:
                ++frame.index;
                if (value.got == Got::object) {
                    telegram = TelegramState{-1, -1, false, false, 0, "", input.structure, 0};
                    // A telegram's places are named at its end.
                    keep_document_from(input, input.structure);
                    frames.push_back({Place::telegram, "", -1, input.structure, 0});
                } else {
                    wrong(value, "an object");
                }
                break;
            case Place::telegram: telegram_member(value); break;
            case Place::log: ++frame.index; log_line(value); break;
            case Place::lf_lines: ++frame.index; lf_line(value); break;
            case Place::skipped:
                if (value.got == Got::object || value.got == Got::array) ++frame.index;
                break;
        }
        return !stopped;
    }

    bool key(std::string_view name) {
        if (stopped) return false;
        Frame& frame = frames.back();
        frame.key.clear();
        if (frame.place == Place::record) {
            // A record's member is named by its field, which the path takes
            // from the table: its name is copied only when it is unknown.
            const int field = find_record_field(*record.table, name.data(), name.size(), record.last_field);
            frame.index = field;
            if (field < 0) {
                frame.key.append(name);
                unknown_member();
                return !stopped;
            }
            if ((record.seen >> field & 1) != 0) {
                error(input.value_start, here(), "given twice");
            }
            record.last_field = field;
            record.field_at[field] = input.value_start;
            return !stopped;
        }
        // (An append to the emptied key, which costs far less than an assignment.)
        frame.key.append(name);
        return !stopped;
    }

    // The error comes first, because it names the member by its key. The key is then replaced by a
    // mark that passing_over recognizes when the value arrives.
    void unknown_member() {
        error(input.value_start, here(), "unknown member");
        // Its value is passed over, whatever it is.
        frames.back().key = "\x01";
    }

    bool end_container() {
        if (stopped) return false;
        Frame& frame = frames.back();
        if (frame.place == Place::skipped) {
            // The frame goes when the container that opened it ends; the end of an inner one just
            // lowers the depth.
            if (--frame.index == 0) frames.pop_back();
            return true;
        }
        // The handlers run while the frame is still on the stack, since they use its key, index,
        // kind or start and build their paths from it. It is popped after them.
        switch (frame.place) {
            case Place::record: end_record(); break;
            case Place::byte_list: end_byte_list(); break;
            case Place::telegram: end_telegram(); break;
            case Place::records: end_records(static_cast<RecordKind>(frame.kind)); break;
            case Place::log: end_log(); break;
            case Place::document: end_document(); break;
            default: break;
        }
        frames.pop_back();
        return !stopped;
    }

    // A member whose name was unknown: its value is passed over.
    bool passing_over(const Value& value) {
        if (frames.back().key != "\x01") return false;
        if (value.got == Got::object || value.got == Got::array) frames.push_back({Place::skipped, "", 1, input.structure, 0});
        return true;
    }

    // ---- the document's members ------------------------------------------

    void document_member(const Value& value) {
        Frame& frame = frames.back();
        int member = -1;
        for (int m = 0; m < member_count; ++m) {
            if (frame.key == member_names[m]) member = m;
        }
        // An unknown or repeated member is an error, but its value is still passed over whole, so
        // that the members after it are checked as well.
        if (member < 0) {
            error(input.value_start, here(), "unknown member");
            if (value.got == Got::object || value.got == Got::array) frames.push_back({Place::skipped, "", 1, input.structure, 0});
            return;
        }
        if (member_seen[member]) {
            value_error("given twice");
            if (value.got == Got::object || value.got == Got::array) frames.push_back({Place::skipped, "", 1, input.structure, 0});
            return;
        }
        // Set when the member begins, not when it ends. Other members rely on it for questions of
        // order, and end_document to see which were left out.
        member_seen[member] = true;
        switch (member) {
            case member_world:
                if (value.got == Got::object) frames.push_back({Place::world, "", -1, input.structure, 0});
                else wrong(value, "an object");
                return;
            case member_files:
                if (value.got == Got::object) frames.push_back({Place::files, "", -1, input.structure, 0});
                else wrong(value, "an object");
                return;
            case member_nations: case member_sectors: case member_ships: case member_news: {
                const auto kind = static_cast<RecordKind>(member - member_nations);
                if (kind == RecordKind::nation && news_told_with_old_names) {
                    value_error("come after news whose texts were checked against the world's own names; put them first");
                }
                if (value.got != Got::array) return wrong(value, "an array");
                // Marked here and not at the first record, so that an empty array still gives its
                // file.
                file_given[record_table(kind).file_kind] = true;
                frames.push_back({Place::records, "", -1, input.structure, static_cast<int>(kind)});
                return;
            }
            case member_telegrams:
                if (value.got == Got::array) frames.push_back({Place::telegrams, "", -1, input.structure, 0});
                else wrong(value, "an array");
                return;
            case member_treaty: case member_loan: {
                const int kind = member == member_treaty ? treaty_world_file : loan_world_file;
                // These two files have no record structure here: their bytes come as one hex
                // string of any length, and the whole string is in memory at once.
                if (hex_value_of(value, scratch, std::numeric_limits<std::size_t>::max(), false)) {
                    write(kind, scratch.data(), scratch.size());
                }
                file_given[kind] = true;
                return;
            }
            case member_log_lf_lines:
                // The log is written while it is read, and each line's end is chosen from lf_lines
                // and last_line_without_end. Given after the log, they would come too late to have
                // any effect.
                if (member_seen[member_log]) value_error("must come before the log");
                if (value.got == Got::array) frames.push_back({Place::lf_lines, "", -1, input.structure, 0});
                else wrong(value, "an array");
                return;
            case member_log_last_line_without_end:
                if (member_seen[member_log]) value_error("must come before the log");
                if (value.got == Got::boolean) last_line_without_end = value.boolean;
                else wrong(value, "true or false");
                return;
            case member_log:
                file_given[log_world_file] = true;
                if (value.got == Got::array) frames.push_back({Place::log, "", -1, input.structure, 0});
                else wrong(value, "an array");
                return;
            default: return;
        }
    }

    void world_member(const Value& value) {
        const std::string& name = frames.back().key;
        if (name != "width" && name != "height") {
            unknown_member();
            passing_over(value);
            return;
        }
        const int64_t size = name == "width" ? world_width : world_height;
        if (!integer_in(value, 0, INT32_MAX)) return;
        // The record layout is built for one world size. The document may state the size, but a
        // different one is refused, not converted.
        if (value.integer != size) value_error(std::to_string(value.integer) + " is not this kit's " + std::to_string(size));
    }

    void file_entry_member(const Value& value) {
        Frame& frame = frames.back();
        const int kind = frame.kind;
        FileShape& file = shape[kind];
        file.given = true;
        // A file without a record size has no records to count, so "records" and "trailing_bytes"
        // are unknown members in its entry.
        const bool has_records = world_file_table[kind].record_size > 0;
        if (frame.key == "path") {
            // The path and the size are checked for their type and then dropped: where a file goes
            // and how long it gets follow from the rest of the document.
            string_value(value);
        } else if (frame.key == "size") {
            integer_in(value, 0, INT64_MAX);
        } else if (frame.key == "missing") {
            if (value.got == Got::boolean) file.missing = value.boolean;
            else wrong(value, "true or false");
        } else if (has_records && frame.key == "records") {
            if (integer_in(value, 0, INT32_MAX)) file.records = value.integer;
        } else if (has_records && frame.key == "trailing_bytes") {
            // As many bytes as a whole record would be one more record, so the remainder ends one
            // below the record size. Zero is left out of the range: without trailing bytes the
            // member is not given.
            if (integer_in(value, 1, static_cast<int64_t>(world_file_table[kind].record_size) - 1)) {
                file.trailing_bytes = value.integer;
            }
        } else {
            unknown_member();
            passing_over(value);
        }
    }

    // ---- records ----------------------------------------------------------

    void start_record(RecordKind kind, int64_t number) {
        if (cut_record_seen[static_cast<int>(kind)]) {
            error(input.structure, here(), "comes after a record that is cut off; only the last one can be");
        }
        record.table = &record_table(kind);
        record.kind = kind;
        std::memset(record.bytes, 0, sizeof record.bytes);
        std::memset(record.bad_byte, 0, sizeof record.bad_byte);
        record.seen = 0;
        record.last_field = -1;
        record.number = number;
        record.place = placed_by_own_fields(kind) ? -1 : number;
        record.place_part[0] = record.place_part[1] = -1;
        record.designation_name_field = field_index(FieldKind::designation_name);
        record.designation_number_field = -1;
        for (int i = 0; record.designation_name_field >= 0 && i < record.table->field_count; ++i) {
            const RecordField& field = record.table->fields[i];
            if (field.kind == FieldKind::unsigned_number && field.offset == record.table->fields[record.designation_name_field].offset) {
                record.designation_number_field = i;
            }
        }
        record.start = input.structure;
        // The members' places are named at the record's end.
        keep_document_from(input, record.start);
        record.cut_off = -1;
        for (int i = 0; i < record.table->field_count; ++i) {
            record.null_given[i] = false;
            record.text[i].clear();
        }
        frames.push_back({Place::record, "", -1, input.structure, static_cast<int>(kind)});
    }

    void put_number(const RecordField& field, int64_t number) {
        // Writes the low byte first, whatever the machine's own order: 300 in two bytes becomes 2C
        // 01. A negative number keeps its two's complement form: -2 becomes FE FF.
        for (int b = 0; b < field.width; ++b) record.bytes[field.offset + b] = static_cast<unsigned char>(number >> (8 * b));
    }

    // A member's value, with the bytes of a wrong one marked, so that the
    // members beside it are not held against what it did not set.
    void record_member(const Value& value) {
        const int errors = outcome.errors;
        record_value(value);
        // No new error means the value was fine, or belonged to an unknown member, whose error was
        // counted at its name. Before the first known member last_field is -1 and there are no
        // bytes to mark.
        if (outcome.errors == errors || record.last_field < 0) return;
        const RecordField& field = record.table->fields[record.last_field];
        for (int b = 0; b < field.width; ++b) record.bad_byte[field.offset + b] = true;
    }

    void record_value(const Value& value) {
        if (passing_over(value)) return;
        const int index = record.last_field;
        const RecordField& field = record.table->fields[index];
        // While secret is set, shown and shown_text write "the value given" in place of the value.
        // The reading is a function of its own so that each of its early returns comes back here
        // and secret is cleared.
        secret = field.kind == FieldKind::typed_password || field.kind == FieldKind::stored_password;
        read_field(value, index, field);
        secret = false;
    }

    void read_field(const Value& value, int index, const RecordField& field) {
        const bool first_time = (record.seen >> index & 1) == 0;
        record.seen |= uint64_t{1} << index;
        if (!first_time) {
            if (value.got == Got::object || value.got == Got::array) frames.push_back({Place::skipped, "", 1, input.structure, 0});
            return;
        }
        switch (field.kind) {
            case FieldKind::record_number:
            case FieldKind::sector_x:
            case FieldKind::sector_y: {
                // A nation's number and a sector's x and y say where the
                // record goes; a ship's and a news item's number must be its
                // place in the list.
                // (A damaged file's records past the world's have the places
                // that follow: a nation 8, a sector of y 88.)
                if (placed_by_own_fields(record.kind)) {
                    const bool is_x = field.kind == FieldKind::sector_x;
                    if (integer_in(value, 0, is_x ? world_width - 1 : INT32_MAX)) {
                        record.place_part[field.kind == FieldKind::sector_y ? 1 : 0] = value.integer;
                    }
                    return;
                }
                if (!integer_in(value, 0, INT32_MAX)) return;
                if (value.integer != record.number) {
                    value_error(std::to_string(value.integer) + " is not this record's " + field.name + " (" +
                                std::to_string(record.number) + ")");
                }
                return;
            }
            case FieldKind::unsigned_number:
            case FieldKind::signed_number: {
                const int bits = 8 * field.width;
                const bool is_signed = field.kind == FieldKind::signed_number;
                const int64_t low = is_signed ? -(int64_t{1} << (bits - 1)) : 0;
                const int64_t high = is_signed ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
                if (integer_in(value, low, high)) put_number(field, value.integer);
                return;
            }
            case FieldKind::float_number: {
                if (value.got == Got::null) {
                    record.null_given[index] = true;
                    return;
                }
                if (value.got != Got::integer && value.got != Got::floating) return wrong(value, "a number");
                const double number = value.got == Got::integer ? static_cast<double>(value.integer) : value.number;
                if (!(std::fabs(number) <= std::numeric_limits<float>::max())) {
                    value_error(shown_value(value) + " is outside the range of a 32-bit float");
                    return;
                }
                const auto single = static_cast<float>(number);
                std::memcpy(record.bytes + field.offset, &single, sizeof single);
                return;
            }
            case FieldKind::float_bits: {
                std::string bytes;
                if (!hex_value_of(value, bytes, 4, true)) return;
                const unsigned char le[4] = {static_cast<unsigned char>(bytes[3]), static_cast<unsigned char>(bytes[2]),
                                             static_cast<unsigned char>(bytes[1]), static_cast<unsigned char>(bytes[0])};
                float single;
                std::memcpy(&single, le, sizeof single);
                if (std::isfinite(single)) {
                    value_error(json_quoted(*value.text) + " is a finite number; give it as the number");
                    return;
                }
                record.text[index].assign(reinterpret_cast<const char*>(le), 4);
                return;
            }
            case FieldKind::text: {
                if (!latin1_value(value, scratch)) return;
                if (scratch.size() > field.width) {
                    value_error(json_quoted(*value.text) + " is " + std::to_string(scratch.size()) +
                                " bytes; the field holds " + std::to_string(field.width));
                } else if (scratch.find('\0') != std::string::npos) {
                    value_error(json_quoted(*value.text) + " holds a zero, which would end it");
                } else {
                    std::memcpy(record.bytes + field.offset, scratch.data(), scratch.size());
                }
                return;
            }
            case FieldKind::text_after_zero:
            case FieldKind::stored_password: {
                std::string bytes;
                if (hex_value_of(value, bytes, field.width - (field.kind == FieldKind::text_after_zero ? 1 : 0),
                                 field.kind == FieldKind::stored_password)) {
                    record.text[index] = bytes;
                    record.truth[index] = true;
                }
                return;
            }
            case FieldKind::unnamed_bytes: {
                std::string bytes;
                if (hex_value_of(value, bytes, field.width, true)) std::memcpy(record.bytes + field.offset, bytes.data(), field.width);
                return;
            }
            case FieldKind::character: {
                if (!latin1_value(value, scratch)) return;
                if (scratch.size() != 1) {
                    value_error(json_quoted(*value.text) + " is not one character");
                    return;
                }
                record.bytes[field.offset] = static_cast<unsigned char>(scratch[0]);
                return;
            }
            case FieldKind::byte_list:
                if (value.got != Got::array) return wrong(value, "an array");
                record.list_count = 0;
                frames.push_back({Place::byte_list, "", -1, input.structure, index});
                return;
            case FieldKind::designation_name:
            case FieldKind::type_name:
            case FieldKind::news_date:
            case FieldKind::news_text:
                if (value.got == Got::null && field.kind != FieldKind::news_date) {
                    record.null_given[index] = true;
                } else if (string_value(value)) {
                    record.text[index] = *value.text;
                    record.truth[index] = true;
                }
                return;
            case FieldKind::has_password:
                if (value.got != Got::boolean) return wrong(value, "true or false");
                record.truth[index] = value.boolean;
                return;
            case FieldKind::typed_password: {
                if (!latin1_value(value, scratch)) return;
                if (scratch.size() > sizeof(NationRecord::password) - 1) {
                    value_error("is longer than 5 characters");
                    return;
                }
                for (char c : scratch) {
                    if (c == '\0' || static_cast<uint8_t>(c) == password_mask) {
                        value_error("holds a character that cannot be stored in a password");
                        return;
                    }
                }
                record.text[index] = scratch;
                record.truth[index] = true;
                return;
            }
            case FieldKind::cut_off:
                if (integer_in(value, 1, static_cast<int64_t>(record.table->size) - 1)) record.cut_off = value.integer;
                return;
            case FieldKind::damaged:
                string_value(value);
                return;
        }
    }

    void byte_list_item(const Value& value) {
        Frame& frame = frames.back();
        ++frame.index;
        const RecordField& field = record.table->fields[frame.kind];
        if (!integer_in(value, 0, 255)) {
            record.bad_byte[field.offset] = true;
            return;
        }
        // Numbers past the field's width are counted but not stored, so that they cannot run into
        // the next field and end_byte_list can still say how many came: 6 numbers for a field of 4
        // give "6 numbers; it holds 4".
        if (record.list_count < field.width) record.bytes[field.offset + record.list_count] = static_cast<unsigned char>(value.integer);
        ++record.list_count;
    }

    void end_byte_list() {
        const RecordField& field = record.table->fields[frames.back().kind];
        if (record.list_count != field.width) {
            // Leaves the list's own frame out of the path, because the message is about the list
            // as a whole and not about its last item. The position is the list's opening bracket.
            error(frames.back().start, path(frames.size() - 1), std::to_string(record.list_count) + " numbers; it holds " +
                                                                    std::to_string(field.width));
        }
    }

    int field_index(FieldKind kind, int from = 0) const {
        for (int i = from; i < record.table->field_count; ++i) {
            if (record.table->fields[i].kind == kind) return i;
        }
        return -1;
    }

    // Takes the -1 of field_index as not given, so its result can be passed on without a check
    // first.
    bool given(int index) const { return index >= 0 && (record.seen >> index & 1) != 0; }

    // Adds the field's name itself, so the frame's key must be empty; end_record clears it before
    // the checks. The position is that of the member's name, or the record's opening brace when
    // the member was left out.
    void record_error(int index, const std::string& message) {
        const std::string where = path(frames.size()) ;
        error(given(index) ? record.field_at[index] : record.start,
              where + (where.empty() ? "" : ".") + record.table->fields[index].name, message);
    }

    // A member for people against the number it names.
    bool bad(const RecordField& field) const {
        for (int b = 0; b < field.width; ++b) {
            if (record.bad_byte[field.offset + b]) return true;
        }
        return false;
    }

    void check_name(int index, int64_t number, const char* table_name, bool in_table, const char* name) {
        if (!given(index) || bad(record.table->fields[index])) return;
        const bool agrees = in_table ? !record.null_given[index] && record.text[index] == name : record.null_given[index];
        if (agrees) return;
        const std::string shown_given = record.null_given[index] ? "null" : json_quoted(record.text[index]);
        record_error(index, shown_given + " does not match " + table_name + " " + std::to_string(number) + " (" +
                                (in_table ? name : "not in the table") + ")");
    }

    // The designation a name given at index stands for, -1 for none.
    int designation_named(int index) const {
        for (int d = 0; d < designation_count && !record.null_given[index]; ++d) {
            if (record.text[index] == designation_table[d].name) return d;
        }
        return -1;
    }

    // The designation by its number, its name or both.  krvdump writes both;
    // a person edits the readable one and leaves out the other, so a name
    // alone stands for its number.  Where both are given and disagree the
    // person has changed one of them, and is told which to change.
    void end_designation(int index, const RecordField& field) {
        const int number_index = record.designation_number_field;
        const bool number_given = given(number_index) && !bad(record.table->fields[number_index]);
        if (!given(index) || bad(field)) return;
        const int named = designation_named(index);
        if (!number_given) {
            if (record.null_given[index]) return;  // told as the missing designation
            if (named < 0) {
                record_error(index, json_quoted(record.text[index]) + " is not a designation's name; give designation instead");
                return;
            }
            record.bytes[field.offset] = static_cast<unsigned char>(named);
            return;
        }
        const int designation = record.bytes[field.offset];
        const bool in_table = designation < designation_count;
        if (named < 0 || named == designation) {
            check_name(index, designation, "designation", in_table, in_table ? designation_table[designation].name : "");
            return;
        }
        error(record.field_at[index], path(frames.size()),
              "designation_name " + json_quoted(record.text[index]) + " and designation " + std::to_string(designation) +
                  " (" + (in_table ? designation_table[designation].name : "not in the table") +
                  ") disagree: change one to match, or leave out designation_name");
    }

    // A member that must be given, unless another member stands for it: the
    // designation's number is taken from its name when the name alone is given.
    bool required_here(int index) const {
        if (!field_required(record.table->fields[index].kind)) return false;
        if (index != record.designation_number_field) return true;
        const int name = record.designation_name_field;
        return !given(name) || record.null_given[name];
    }

    // A nation's or a sector's place from its own members, once both are known.
    void find_own_place() {
        if (!placed_by_own_fields(record.kind)) return;
        if (record.kind == RecordKind::sector) {
            if (record.place_part[0] >= 0 && record.place_part[1] >= 0) {
                record.place = record.place_part[1] * world_width + record.place_part[0];
            }
        } else {
            record.place = record.place_part[0];
        }
    }

    void end_record() {
        frames.back().key.clear();
        frames.back().index = -1;
        keep_document_from(input, no_document_place);
        const RecordTable& table = *record.table;
        // Every member that is missing, in one line.
        std::string missing;
        for (int i = 0; i < table.field_count; ++i) {
            if (required_here(i) && !given(i)) missing += (missing.empty() ? "" : ", ") + std::string(table.fields[i].name);
        }
        if (!missing.empty()) error(record.start, path(frames.size()), "missing " + missing);
        find_own_place();
        // The record is whole from here on: the people's members and the
        // members beside a field are checked against it.
        for (int i = 0; i < table.field_count && !stopped; ++i) {
            const RecordField& field = table.fields[i];
            switch (field.kind) {
                case FieldKind::designation_name: end_designation(i, field); break;
                case FieldKind::type_name: {
                    const int type = static_cast<int8_t>(record.bytes[field.offset]);
                    const bool in_table = type >= 0 && type < ship_type_count;
                    check_name(i, type, "type", in_table, in_table ? ship_type_table[type].name : "");
                    break;
                }
                case FieldKind::float_number: {
                    const int bits = i + 1;  // its _bits member follows it in the table
                    if (record.null_given[i] && !given(bits)) {
                        record_error(i, std::string("null is no number; a float that is no number is given by ") +
                                            table.fields[bits].name);
                    } else if (given(bits) && !record.text[bits].empty()) {
                        if (!record.null_given[i] && given(i)) {
                            record_error(bits, std::string("is given beside a number; ") + field.name + " must then be null");
                        }
                        std::memcpy(record.bytes + field.offset, record.text[bits].data(), 4);
                    }
                    break;
                }
                case FieldKind::text_after_zero: {
                    if (!given(i) || record.text[i].empty()) break;
                    const std::size_t length = strnlen(reinterpret_cast<const char*>(record.bytes + field.offset), field.width);
                    const std::size_t room = length + 1 < field.width ? field.width - length - 1 : 0;
                    if (record.text[i].size() > room) {
                        record_error(i, std::to_string(record.text[i].size()) + " bytes, but the field has room for " +
                                            std::to_string(room) + " after its text");
                    } else {
                        std::memcpy(record.bytes + field.offset + length + 1, record.text[i].data(), record.text[i].size());
                    }
                    break;
                }
                case FieldKind::has_password: end_password(i, field); break;
                case FieldKind::news_date: {
                    int32_t stamp;
                    std::memcpy(&stamp, record.bytes + field.offset, sizeof stamp);
                    const std::string date = iso_utc(stamp);
                    if (given(i) && !bad(field) && record.text[i] != date) {
                        record_error(i, json_quoted(record.text[i]) + " does not match stamp " + std::to_string(stamp) + " (" + date + ")");
                    }
                    break;
                }
                case FieldKind::news_text: end_news_text(i); break;
                default: break;
            }
        }
        std::size_t count = table.size;
        const int cut = field_index(FieldKind::cut_off);
        if (record.cut_off > 0) {
            count = static_cast<std::size_t>(record.cut_off);
            cut_record_seen[static_cast<int>(record.kind)] = true;
            for (std::size_t b = count; b < table.size; ++b) {
                if (record.bytes[b] != 0) {
                    record_error(cut, "the file holds " + std::to_string(count) +
                                          " bytes of this record, but its members give bytes past them that are not zero");
                    break;
                }
            }
        }
        if (record.kind == RecordKind::nation && record.place >= 0 && record.place < country_count) {
            names[record.place] = field_text(reinterpret_cast<const char*>(record.bytes), sizeof(NationRecord::name), nullptr);
        }
        ++record_count[static_cast<int>(record.kind)];
        if (placed_by_own_fields(record.kind)) {
            hold_at_place(count);
        } else {
            write(table.file_kind, record.bytes, count);
        }
    }

    // A nation or a sector at the place its own members give; one that comes
    // again is told where the first one stood.
    void hold_at_place(std::size_t count) {
        PlacedFile& file = placed[static_cast<int>(record.kind)];
        if (record.place < 0) {
            ++file.unplaced;  // its number or x and y are wrong or missing, and told
            return;
        }
        if (record.place >= record.table->usual_count) return hold_past_world(file, count);
        const auto place = static_cast<std::size_t>(record.place);
        if (file.first_index[place] >= 0) return written_twice(file.first_index[place]);
        file.first_index[place] = record.number;
        std::memcpy(file.bytes.data() + place * record.table->size, record.bytes, record.table->size);
        if (record.cut_off > 0) {
            file.cut_place = record.place;
            file.cut_size = count;
        }
    }

    void written_twice(int64_t first_index) {
        error(record.start, path(frames.size()),
              place_words(record.kind, record.place) + " is written twice (also at [" + std::to_string(first_index) + "])");
    }

    // A record of a damaged file past the world's: in the file's order, after
    // every one of the world's, which go to the file before the first of them.
    void hold_past_world(PlacedFile& file, std::size_t count) {
        const RecordTable& table = *record.table;
        const int64_t next = table.usual_count + file.beyond_count;
        if (record.place < next) return written_twice(file.first_beyond_index + (record.place - table.usual_count));
        const std::string words = place_words(record.kind, record.place) + " is past " + table.beyond_words;
        if (record.place > next) {
            error(record.start, path(frames.size()),
                  words + ", where records come in the file's order: the next one is " + place_words(record.kind, next));
            return;
        }
        if (!file.written) {
            for (int64_t place = 0; place < table.usual_count; ++place) {
                if (file.first_index[place] >= 0) continue;
                error(record.start, path(frames.size()),
                      words + " and comes after all of them, but " + place_words(record.kind, place) + " is not given before it");
                return;
            }
            write(table.file_kind, file.bytes.data(), file.bytes.size());
            file.written = true;
            file.first_beyond_index = record.number;
        }
        ++file.beyond_count;
        write(table.file_kind, record.bytes, count);
    }

    // The password bytes: stored as given, masked as typed, or kept.
    void end_password(int has_index, const RecordField& field) {
        const int stored = field_index(FieldKind::stored_password);
        const int typed = field_index(FieldKind::typed_password);
        unsigned char* password = record.bytes + field.offset;
        bool known = true;
        if (given(stored) && given(typed)) {
            record_error(typed, "is given beside stored_password; give one of them");
            return;
        }
        if (given(stored)) {
            std::memcpy(password, record.text[stored].data(), field.width);
        } else if (given(typed)) {
            const std::string& text = record.text[typed];
            for (std::size_t c = 0; c < text.size(); ++c) password[c] = static_cast<unsigned char>(text[c] ^ password_mask);
        } else if (setting.old_nations != nullptr && record.place >= 0 && record.place < country_count) {
            std::memcpy(password, setting.old_nations[record.place].password, field.width);
        } else {
            known = false;
        }
        if (given(has_index) && known && record.truth[has_index] != (password[0] != 0)) {
            record_error(has_index, std::string(record.truth[has_index] ? "true" : "false") +
                                        " does not match the password it gets (" + (password[0] != 0 ? "one" : "none") + ")");
        }
        if (!known && record.place >= 0 && record.place < country_count) {
            const char first = static_cast<char>(record.bytes[0]);
            const bool exists = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || (first >= '0' && first <= '9');
            if (exists || (given(has_index) && record.truth[has_index])) {
                outcome.passwordless[record.place] = true;
                outcome.passwordless_names[record.place] = field_text(reinterpret_cast<const char*>(record.bytes), sizeof(NationRecord::name), nullptr);
            }
        }
    }

    void end_news_text(int index) {
        if (!given(index)) return;
        for (int b = 0; b < 6; ++b) {
            if (record.bad_byte[b]) return;  // the actor, the verb or the victim was wrong
        }
        // A new world has no older names to fall back on, so its news texts can be checked only
        // after the document's nations have been read.
        if (!names_from_document && setting.old_nations == nullptr) {
            record_error(index, "cannot be checked before the nations; put them first or leave the text out");
            return;
        }
        if (!names_from_document) news_told_with_old_names = true;
        NewsRecord item;
        std::memcpy(&item, record.bytes, sizeof item);
        std::string text;
        std::string damage;
        const bool told = news_item_text(item, names, text, damage);
        // told is false when the verb is not in the table. No text can be made then, and null is
        // what the document must say.
        const bool agrees = told ? !record.null_given[index] && record.text[index] == text : record.null_given[index];
        if (agrees) return;
        const std::string shown_given = record.null_given[index] ? "null" : json_quoted(record.text[index]);
        record_error(index, shown_given + " does not match the item (" + (told ? json_quoted(text) : "verb not in the table") + ")");
    }

    void end_records(RecordKind kind) {
        // Set at the end of the array, not at its start: names is complete for the document only
        // when the last nation has been read.
        if (kind == RecordKind::nation) names_from_document = true;
    }

    // ---- telegrams --------------------------------------------------------

    void telegram_member(const Value& value) {
        const std::string& name = frames.back().key;
        if (name == "country") {
            if (!integer_in(value, 0, country_count - 1)) return;
            // Two objects for one country would write to the same file one after the other, so the
            // second one is refused and keeps a country of -1.
            if (telegram_seen[value.integer]) {
                value_error("country " + std::to_string(value.integer) + "'s telegrams are given twice");
                return;
            }
            telegram_seen[value.integer] = true;
            telegram.country = static_cast<int>(value.integer);
            file_given[telegram_world_file(static_cast<int16_t>(telegram.country))] = true;
            // The text came before the country, when it was not yet known which file it goes to.
            // It can be written now.
            if (!telegram.held_text.empty()) {
                write(telegram_world_file(static_cast<int16_t>(telegram.country)), telegram.held_text.data(), telegram.held_text.size());
                telegram.held_text.clear();
            }
        } else if (name == "path") {
            string_value(value);
        } else if (name == "size") {
            if (integer_in(value, 0, INT64_MAX)) {
                telegram.size = value.integer;
                telegram.size_at = input.value_start;
            }
        } else if (name == "missing") {
            if (value.got == Got::boolean) telegram.missing = value.boolean;
            else wrong(value, "true or false");
        } else if (name == "text") {
            if (!latin1_value(value, scratch)) return;
            telegram.text_given = true;
            // Counted after the conversion, as the file's bytes are: "é" is two bytes in the
            // document and one here, and the given size must match the latter.
            telegram.text_bytes = static_cast<int64_t>(scratch.size());
            if (telegram.country >= 0) {
                write(telegram_world_file(static_cast<int16_t>(telegram.country)), scratch.data(), scratch.size());
            } else {
                telegram.held_text = scratch;
            }
        } else {
            unknown_member();
            passing_over(value);
        }
    }

    void end_telegram() {
        const std::string where = path(frames.size() - 1);
        if (telegram.country < 0) error(telegram.start, where + ".country", "missing");
        if (!telegram.text_given) error(telegram.start, where + ".text", "missing");
        if (telegram.size >= 0 && telegram.text_given && telegram.size != telegram.text_bytes) {
            error(telegram.size_at, where + ".size",
                  std::to_string(telegram.size) + " does not match the text (" + std::to_string(telegram.text_bytes) + " bytes)");
        }
        if (telegram.missing && telegram.country >= 0) {
            if (telegram.text_bytes > 0) error(telegram.start, where + ".missing", "true, but the text is not empty");
            shape[telegram_world_file(static_cast<int16_t>(telegram.country))].missing = true;
        }
        keep_document_from(input, no_document_place);
    }

    // ---- the log ----------------------------------------------------------

    void lf_line(const Value& value) {
        if (!integer_in(value, 0, INT64_MAX)) return;
        // Strictly ascending, which also refuses a number given twice. end_pending_line relies on
        // this order to walk the list once.
        if (!lf_lines.empty() && value.integer <= lf_lines.back()) {
            value_error(std::to_string(value.integer) + " does not come after " + std::to_string(lf_lines.back()));
            return;
        }
        lf_lines.push_back(value.integer);
    }

    // The line end of the line before, now that another line follows or the log ends.
    void end_pending_line(bool last) {
        if (!line_end_pending) return;
        line_end_pending = false;
        // The line was counted when it was written, so its number, from 0, is one less than the
        // count.
        const int64_t line = log_lines - 1;
        bool lf_alone = false;
        while (lf_cursor < lf_lines.size() && lf_lines[lf_cursor] < line) ++lf_cursor;
        if (lf_cursor < lf_lines.size() && lf_lines[lf_cursor] == line) lf_alone = true;
        // The last line keeps its end back. An empty one would then leave no byte in the file, and
        // no line, so that is an error.
        if (last && last_line_without_end) {
            if (lf_alone) {
                error(input.structure, "log_lf_lines", std::to_string(line) + " is the last line, which has no line end");
            } else if (pending_line_empty) {
                error(input.structure, "log_last_line_without_end", "the last line is empty; without a line end it is no line");
            }
            return;
        }
        // A carriage return followed by a lone line feed would look in the file just like an
        // ordinary line end, and the line would lose its last character when read back.
        if (lf_alone && pending_ends_in_return) {
            error(input.structure, "log[" + std::to_string(line) + "]",
                  "ends in a carriage return, so it cannot end with a line feed alone");
        }
        // With lf_lines holding 1, the lines a, b and c are written as a CR LF, b LF, c CR LF.
        write(log_world_file, lf_alone ? "\n" : "\r\n", lf_alone ? 1 : 2);
    }

    void log_line(const Value& value) {
        if (!latin1_value(value, scratch)) return;
        if (scratch.find('\n') != std::string::npos) {
            value_error("holds a line feed, which would end the line");
            return;
        }
        // The line before gets its end first, now that it is known not to be the last; the new
        // line's bytes must follow that end in the file.
        end_pending_line(false);
        write(log_world_file, scratch.data(), scratch.size());
        ++log_lines;
        line_end_pending = true;
        pending_line_empty = scratch.empty();
        pending_ends_in_return = !scratch.empty() && scratch.back() == '\r';
    }

    void end_log() {
        if (last_line_without_end && log_lines == 0) {
            error(input.structure, "log_last_line_without_end", "true, but the log has no line");
        }
        end_pending_line(true);
        // Line numbers start at 0, so with 3 lines the highest that can be named is 2. The list
        // ascends, so looking at its last number is enough.
        if (!lf_lines.empty() && lf_lines.back() >= log_lines) {
            error(input.structure, "log_lf_lines", std::to_string(lf_lines.back()) + " is past the log's " +
                                                      std::to_string(log_lines) + " lines");
        }
    }

    // ---- the document as a whole ------------------------------------------

    // Every place of the file up to wanted has its record: a place of the
    // world's without one is named, unless a record without a place (its
    // error told) may be the one meant for it.  Records that the file does
    // not hold (a damaged file the document says is shorter, or missing) and
    // records past the world's that are missing are told by their count.
    void check_places(RecordKind kind, int64_t wanted, const std::string& words) {
        const RecordTable& table = record_table(kind);
        const PlacedFile& held = placed[static_cast<int>(kind)];
        if (held.unplaced > 0) return;
        // At the end of the document, where every place has had its chance.
        const auto at = input.structure;
        int64_t count = held.beyond_count;
        bool miscounted = held.beyond_count != std::max<int64_t>(wanted - table.usual_count, 0);
        for (int64_t place = 0; place < table.usual_count && !stopped; ++place) {
            if (held.first_index[place] >= 0) {
                ++count;
                miscounted = miscounted || place >= wanted;
            } else if (place < wanted) {
                error(at, table.member, place_words(kind, place) + " is missing");
            }
        }
        if (miscounted) {
            error(at, table.member, std::to_string(count) + " records, but " + words);
        } else if (held.cut_place >= 0 && held.cut_place != wanted - 1) {
            error(at, table.member, place_words(kind, held.cut_place) + " is cut off, but only the file's last record (" +
                                        place_words(kind, wanted - 1) + ") can be");
        }
    }

    // The world's records in place order, in one piece, the last one cut off
    // where it is (check_places holds a cut record to the last place); unless
    // records past them have written them already.
    void write_placed(RecordKind kind, int64_t wanted) {
        const RecordTable& table = record_table(kind);
        const PlacedFile& held = placed[static_cast<int>(kind)];
        if (held.written) return;
        const auto places = static_cast<std::size_t>(std::min<int64_t>(wanted, table.usual_count));
        std::size_t bytes = places * table.size;
        if (held.cut_place >= 0 && static_cast<std::size_t>(held.cut_place) + 1 == places) bytes -= table.size - held.cut_size;
        write(table.file_kind, held.bytes.data(), bytes);
    }

    void end_document() {
        const DocumentPlace at = input.structure;
        if ((!lf_lines.empty() || last_line_without_end) && !member_seen[member_log]) {
            error(at, lf_lines.empty() ? "log_last_line_without_end" : "log_lf_lines", "given without the log");
        }
        for (int k = 0; k < record_kind_count; ++k) {
            const auto kind = static_cast<RecordKind>(k);
            const RecordTable& table = record_table(kind);
            if (!member_seen[member_nations + k]) {
                if (setting.new_world && table.usual_count > 0) {
                    error(at, table.member, "missing: a new world needs them");
                }
                continue;
            }
            const FileShape& file = shape[table.file_kind];
            if (table.usual_count == 0) continue;
            // A whole file has its usual count; a damaged one the count its
            // entry in "files" gives, so that no record is dropped unsaid.
            int64_t wanted = table.usual_count;
            std::string words = "a world has " + std::to_string(table.usual_count);
            if (file.missing) {
                wanted = 0;
                words = std::string("files.") + world_file_table[table.file_kind].key + " says the file is missing";
            } else if (file.records >= 0) {
                wanted = file.records + (file.trailing_bytes > 0 ? 1 : 0);
                words = std::string("files.") + world_file_table[table.file_kind].key + " gives " + std::to_string(wanted);
            }
            check_places(kind, wanted, words);
            write_placed(kind, wanted);
        }
        for (int kind = 0; kind < world_file_count; ++kind) {
            if (shape[kind].missing && files.made[kind] && file_given[kind]) {
                error(at, std::string("files.") + world_file_table[kind].key,
                      "says the file is missing, but the document gives its content");
            }
        }
    }
};

// The reader's events, handed on to the loader.
struct Events {
    Loader& loader;

    bool value(const Value& value) { return loader.value(value); }
    bool key(std::string_view name) { return loader.key(name); }
    bool end_container() { return loader.end_container(); }
    void syntax_error(DocumentPlace place, const std::string& words) { loader.error(place, "", words); }
};

}  // namespace

LoadOutcome load_document(DocumentInput& input, const LoadSetting& setting, LoadedFiles& files) {
    const auto loader_memory = std::make_unique<Loader>(input, setting, files);
    Loader& loader = *loader_memory;
    Events events{loader};
    read_document(input, events);
    loader.outcome.input_failed = input.error != 0;
    if (loader.outcome.errors == 0 && !loader.outcome.input_failed && !loader.outcome.write_failed) {
        // Every file the document gives is made, even when it stays empty;
        // a new world gets every other file empty, as the creator makes it.
        for (int kind = 0; kind < world_file_count; ++kind) {
            if (loader.shape[kind].missing) continue;
            if (loader.file_given[kind] || setting.new_world) {
                if (!loaded_make(files, kind)) loader.write_failed();
            }
        }
        if (!loaded_flush(files)) loader.write_failed();
    }
    return loader.outcome;
}
