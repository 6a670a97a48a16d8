// Turning records into JSON.
//
// Passwords are not written in any form, not even masked: a masked
// password is the typed one combined with a constant byte, so writing it
// would be writing the password.  A nation carries has_password only,
// unless the deity asked for the stored bytes (krvdump --secrets).
//
// Values are read from the record only; a record cut off by the end of its
// file was zero-filled by the reader, and says so in "damaged".
//
// A world has 7744 sectors of twenty fields each, so the objects are
// written straight into the caller's buffer rather than built as JSON
// values or grown as strings: the keys are plain ASCII names from the
// record tables and integers need no escaping (std::to_chars writes them).
// Every string of a field and every float still goes through the JSON
// library's serializer, which does the escaping and the exact float form
// (and writes a non-finite float as null, its bits then beside it); the
// table names that every sector and ship carries are serialized once.

#include "record_json.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <kravon/tables.h>

namespace {

// One JSON object being written at a cursor: the caller gave record_text_room bytes.
struct ObjectText {
    char* at;
    bool first;
};

char* put(char* at, const char* text, std::size_t length) {
    std::memcpy(at, text, length);
    return at + length;
}

char* put(char* at, const std::string& text) { return put(at, text.data(), text.size()); }

template <std::size_t N>
char* put(char* at, const char (&text)[N]) {
    return put(at, text, N - 1);
}

// A member's key as it stands in an object, with the separator before it:
// '"name": ' for the first member, ', "name": ' for the others.  Each is
// kept in a slot of a fixed size and copied whole, which the compiler does
// without a call; only its length is taken into the object.
constexpr std::size_t key_slot = 48;
struct MemberKey {
    char first[key_slot];
    char later[key_slot];
    uint8_t first_length;
    uint8_t later_length;
};

void key(ObjectText& object, const MemberKey& member) {
    static_assert(key_slot <= 64, "a key is copied whole into the object's room");
    if (object.first) {
        std::memcpy(object.at, member.first, key_slot);
        object.at += member.first_length;
    } else {
        std::memcpy(object.at, member.later, key_slot);
        object.at += member.later_length;
    }
    object.first = false;
}

// name: a member name from a record table, lower-case ASCII with nothing to escape.
MemberKey member_key(const char* name) {
    MemberKey made{};
    const std::string first = std::string("\"") + name + "\": ";
    const std::string later = ", " + first;
    if (later.size() > key_slot) std::abort();  // a field name longer than any the layouts have
    std::memcpy(made.first, first.data(), first.size());
    std::memcpy(made.later, later.data(), later.size());
    made.first_length = static_cast<uint8_t>(first.size());
    made.later_length = static_cast<uint8_t>(later.size());
    return made;
}

// The keys of every record table's fields, made once: a world's sectors
// carry some 200,000 of them.
struct TableKeys {
    std::vector<MemberKey> of[record_kind_count];
};

const std::vector<MemberKey>& keys_of(RecordKind kind) {
    static const TableKeys keys = [] {
        TableKeys made;
        for (int k = 0; k < record_kind_count; ++k) {
            const RecordTable& table = record_table(static_cast<RecordKind>(k));
            for (int i = 0; i < table.field_count; ++i) made.of[k].push_back(member_key(table.fields[i].name));
        }
        return made;
    }();
    return keys.of[static_cast<int>(kind)];
}


// The problems of one record, joined into its "damaged" member.
void add_damage(std::string& damage, const std::string& problem) {
    if (!damage.empty()) damage += "; ";
    damage += problem;
}

// The name of a country a news item names; a number that is no country is
// shown as such and marks the item damaged.
std::string country_name(int16_t country, const char* role, const std::string names[country_count],
                         std::string& damage) {
    if (country >= 0 && country < country_count) return names[country];
    add_damage(damage, std::string(role) + " " + std::to_string(country) + " is no country");
    return "country " + std::to_string(country);
}

// The strings that every sector and ship carries, serialized once.
struct TableTexts {
    std::string designation_names[designation_count];
    std::string ship_type_names[ship_type_count];
    std::string fleets[256];  // the one-byte fleet field, by byte
};

TableTexts make_table_texts() {
    TableTexts made;
    for (int d = 0; d < designation_count; ++d) made.designation_names[d] = Json(designation_table[d].name).dump();
    for (int t = 0; t < ship_type_count; ++t) made.ship_type_names[t] = Json(ship_type_table[t].name).dump();
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        made.fleets[b] = Json(latin1_to_utf8(&byte, 1)).dump();
    }
    return made;
}

const TableTexts& table_texts() {
    static const TableTexts texts = make_table_texts();
    return texts;
}

// The widest record text: a nation's unnamed bytes as hex, its two names
// (or a news item's two countries' names) at six characters a byte with
// their tails, its floats, some 30 keys and numbers and its damage note.
static_assert(2 * sizeof(NationRecord) + 12 * (sizeof(NationRecord::name) + sizeof(NationRecord::representative)) +
                  2048 <
              record_text_room);

bool all_zero(const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

void add_hex(ObjectText& object, const MemberKey& member, const unsigned char* bytes, std::size_t count) {
    key(object, member);
    *object.at++ = '"';
    object.at = put_hex_bytes(object.at, bytes, count);
    *object.at++ = '"';
}

// One member of a record's object, with what it finds wrong added to damage.
void put_field(ObjectText& object, const RecordField& field, const MemberKey& field_key,
               const unsigned char* record, int32_t number, const RecordContext& context, std::string& damage) {
    const unsigned char* at = record + field.offset;
    const char* field_bytes = reinterpret_cast<const char*>(at);
    switch (field.kind) {
        case FieldKind::record_number:
            key(object, field_key);
            object.at = put_decimal(object.at, number);
            return;
        case FieldKind::sector_x:
        case FieldKind::sector_y:
            key(object, field_key);
            object.at = put_decimal(object.at, field.kind == FieldKind::sector_x ? number % world_width : number / world_width);
            return;
        case FieldKind::unsigned_number:
        case FieldKind::signed_number:
            key(object, field_key);
            object.at = put_decimal(object.at, record_number_at(record, field));
            return;
        case FieldKind::float_number: {
            float value;
            std::memcpy(&value, at, sizeof value);
            key(object, field_key);
            object.at = put(object.at, Json(value).dump());
            return;
        }
        case FieldKind::float_bits: {
            float value;
            std::memcpy(&value, at, sizeof value);
            if (std::isfinite(value)) return;
            // The bit pattern as a 32-bit number reads, most significant digit first.
            const unsigned char bits[4] = {at[3], at[2], at[1], at[0]};
            add_hex(object, field_key, bits, sizeof bits);
            return;
        }
        case FieldKind::text: {
            bool terminated = false;
            key(object, field_key);
            object.at = put(object.at, Json(field_text(field_bytes, field.width, &terminated)).dump());
            if (!terminated) add_damage(damage, std::string(field.name) + " has no terminating zero");
            return;
        }
        case FieldKind::text_after_zero: {
            const std::size_t length = strnlen(field_bytes, field.width);
            if (length + 1 >= field.width || all_zero(at + length + 1, field.width - length - 1)) return;
            add_hex(object, field_key, at + length + 1, field.width - length - 1);
            return;
        }
        case FieldKind::character:
            key(object, field_key);
            object.at = put(object.at, table_texts().fleets[*at]);
            return;
        case FieldKind::byte_list:
            key(object, field_key);
            *object.at++ = '[';
            for (std::size_t i = 0; i < field.width; ++i) {
                if (i > 0) object.at = put(object.at, ", ");
                object.at = put_decimal(object.at, at[i]);
            }
            *object.at++ = ']';
            return;
        case FieldKind::unnamed_bytes:
            if (!all_zero(at, field.width)) add_hex(object, field_key, at, field.width);
            return;
        case FieldKind::designation_name:
            key(object, field_key);
            if (*at < designation_count) {
                object.at = put(object.at, table_texts().designation_names[*at]);
            } else {
                object.at = put(object.at, "null");
                add_damage(damage, "designation " + std::to_string(*at) + " is not in the table");
            }
            return;
        case FieldKind::type_name: {
            const auto type = static_cast<int8_t>(*at);
            key(object, field_key);
            if (type >= 0 && type < ship_type_count) {
                object.at = put(object.at, table_texts().ship_type_names[type]);
            } else {
                object.at = put(object.at, "null");
                add_damage(damage, "type " + std::to_string(type) + " is not in the table");
            }
            return;
        }
        case FieldKind::has_password:
            key(object, field_key);
            object.at = *at != 0 ? put(object.at, "true") : put(object.at, "false");
            if (std::memchr(at, 0, field.width) == nullptr) add_damage(damage, "password has no terminating zero");
            return;
        case FieldKind::stored_password:
            if (context.secrets) add_hex(object, field_key, at, field.width);
            return;
        case FieldKind::news_date: {
            int32_t stamp;
            std::memcpy(&stamp, at, sizeof stamp);
            key(object, field_key);
            object.at = put(object.at, Json(iso_utc(stamp)).dump());
            return;
        }
        case FieldKind::news_text: {
            NewsRecord item;
            std::memcpy(&item, record, sizeof item);
            std::string text;
            key(object, field_key);
            if (news_item_text(item, context.names, text, damage)) {
                object.at = put(object.at, Json(text).dump());
            } else {
                object.at = put(object.at, "null");
            }
            return;
        }
        case FieldKind::typed_password:  // only ever read
        case FieldKind::cut_off:         // the record's own, written by put_record_json
        case FieldKind::damaged: return;
    }
}

// A sector as the table writes it when nothing about it needs more than
// its named fields: the whole record read, a designation in the table, the
// two spare bytes zero, a place inside the world.  Nearly every sector of a
// world is such a one, and the table's walk over its fields costs more than
// the text itself; this form spells the same members out with their keys
// known at compile time.  The tests hold it against the table's form.
template <std::size_t N>
void literal_key(ObjectText& object, const char (&quoted)[N]) {
    if (!object.first) object.at = put(object.at, ", ");
    object.first = false;
    object.at = put(object.at, quoted);
}

template <std::size_t N>
void literal_number(ObjectText& object, const char (&quoted)[N], long long value) {
    literal_key(object, quoted);
    object.at = put_decimal(object.at, value);
}

template <std::size_t N, std::size_t M>
void literal_bytes(ObjectText& object, const char (&quoted)[N], const uint8_t (&values)[M]) {
    literal_key(object, quoted);
    *object.at++ = '[';
    for (std::size_t i = 0; i < M; ++i) {
        if (i > 0) object.at = put(object.at, ", ");
        object.at = put_decimal(object.at, values[i]);
    }
    *object.at++ = ']';
}

bool is_plain_sector(const SectorRecord& sector, int32_t number, long bytes_read) {
    return bytes_read == static_cast<long>(sizeof sector) && number >= 0 && number < sector_count &&
           sector.designation < designation_count && sector.spare_25 == 0 && sector.spare_29 == 0;
}

char* put_plain_sector_json(char* at, const SectorRecord& sector, int32_t number) {
    ObjectText object{at + 1, true};
    *at = '{';
    literal_number(object, "\"x\": ", number % world_width);
    literal_number(object, "\"y\": ", number / world_width);
    literal_number(object, "\"owner\": ", sector.owner);
    literal_number(object, "\"designation\": ", sector.designation);
    literal_key(object, "\"designation_name\": ");
    object.at = put(object.at, table_texts().designation_names[sector.designation]);
    literal_number(object, "\"efficiency\": ", sector.efficiency);
    literal_number(object, "\"mineral\": ", sector.mineral);
    literal_number(object, "\"gold\": ", sector.gold);
    literal_number(object, "\"production\": ", sector.production);
    literal_number(object, "\"mobility\": ", sector.mobility);
    literal_number(object, "\"star_flag\": ", sector.star_flag);
    literal_number(object, "\"dollar_flag\": ", sector.dollar_flag);
    literal_bytes(object, "\"commodities\": ", sector.commodities);
    literal_bytes(object, "\"deliveries\": ", sector.deliveries);
    literal_number(object, "\"line_mark\": ", sector.line_mark);
    literal_number(object, "\"reserved_24\": ", sector.reserved_24);
    literal_number(object, "\"elevation\": ", sector.elevation);
    literal_number(object, "\"ships_here\": ", sector.ships_here);
    literal_number(object, "\"reserved_30\": ", sector.reserved_30);
    *object.at++ = '}';
    return object.at;
}

}  // namespace

int64_t record_number_at(const unsigned char* record, const RecordField& field) {
    // The field's bytes as the low bytes of a 32-bit number (the host is
    // little-endian, as the records are), sign-extended from its top bit.
    uint32_t raw = 0;
    // Copies of a fixed size, which need no call.
    switch (field.width) {
        case 1: raw = record[field.offset]; break;
        case 2: {
            uint16_t half;
            std::memcpy(&half, record + field.offset, sizeof half);
            raw = half;
            break;
        }
        case 4: std::memcpy(&raw, record + field.offset, sizeof raw); break;
        default: std::memcpy(&raw, record + field.offset, field.width); break;
    }
    if (field.kind != FieldKind::signed_number) return raw;
    const int unused = 32 - 8 * field.width;
    return static_cast<int32_t>(raw << unused) >> unused;
}

char* put_record_json(char* at, RecordKind kind, const unsigned char* record, int32_t number, long bytes_read,
                      const RecordContext& context) {
    if (kind == RecordKind::sector) {
        SectorRecord sector;
        std::memcpy(&sector, record, sizeof sector);
        if (is_plain_sector(sector, number, bytes_read)) return put_plain_sector_json(at, sector, number);
    }
    return put_record_json_by_table(at, kind, record, number, bytes_read, context);
}

char* put_record_json_by_table(char* at, RecordKind kind, const unsigned char* record, int32_t number,
                               long bytes_read, const RecordContext& context) {
    const RecordTable& table = record_table(kind);
    std::string damage;
    const bool cut_off = bytes_read < static_cast<long>(table.size);
    if (cut_off) {
        add_damage(damage, "cut off: only " + std::to_string(bytes_read) + " of " + std::to_string(table.size) +
                               " bytes (the rest read as zero)");
    }
    if (table.usual_count > 0 && number >= table.usual_count) {
        add_damage(damage, std::string("record beyond ") + table.beyond_words);
    }
    ObjectText object{at + 1, true};
    *at = '{';
    const std::vector<MemberKey>& keys = keys_of(kind);
    for (int i = 0; i < table.field_count; ++i) put_field(object, table.fields[i], keys[i], record, number, context, damage);
    if (cut_off) {
        static const MemberKey cut_off_key = member_key("cut_off");
        key(object, cut_off_key);
        object.at = put_decimal(object.at, bytes_read);
    }
    if (!damage.empty()) {
        static const MemberKey damaged_key = member_key("damaged");
        key(object, damaged_key);
        object.at = put(object.at, Json(damage).dump());
    }
    *object.at++ = '}';
    return object.at;
}

bool news_item_text(const NewsRecord& item, const std::string names[country_count], std::string& text,
                    std::string& damage) {
    if (item.verb < 0 || item.verb >= news_verb_count) {
        add_damage(damage, "verb " + std::to_string(item.verb) + " is not in the table");
        return false;
    }
    // The verb is a phrase about the actor; "%s" is the victim's name.
    text = country_name(item.actor, "actor", names, damage) + " ";
    const std::string verb = news_verb_table[item.verb].text;
    const std::size_t mark = verb.find("%s");
    if (mark == std::string::npos) {
        text += verb;
    } else {
        text += verb.substr(0, mark) + country_name(item.victim, "victim", names, damage) + verb.substr(mark + 2);
    }
    return true;
}

char* put_decimal(char* at, long long value) {
    // Most fields of a world are single digits, and std::to_chars is a call
    // of its own: those go straight out.
    if (value >= 0 && value < 10) {
        *at = static_cast<char>('0' + value);
        return at + 1;
    }
    return std::to_chars(at, at + 20, value).ptr;
}

std::string latin1_to_utf8(const char* text, std::size_t length) {
    std::string utf8;
    utf8.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            utf8 += static_cast<char>(byte);
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

char* put_latin1_json_chars(char* at, const unsigned char* bytes, std::size_t count) {
    static constexpr char hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char byte = bytes[i];
        // The library's escapes: the short ones where JSON has them, \u00xx
        // for the other control characters, everything else as it is
        // (DEL included), code points from U+0080 on as their two UTF-8 bytes.
        if (byte >= 0x80) {
            *at++ = static_cast<char>(0xC0 | (byte >> 6));
            *at++ = static_cast<char>(0x80 | (byte & 0x3F));
        } else if (byte == '"' || byte == '\\') {
            *at++ = '\\';
            *at++ = static_cast<char>(byte);
        } else if (byte >= 0x20) {
            *at++ = static_cast<char>(byte);
        } else {
            *at++ = '\\';
            switch (byte) {
                case '\b': *at++ = 'b'; break;
                case '\t': *at++ = 't'; break;
                case '\n': *at++ = 'n'; break;
                case '\f': *at++ = 'f'; break;
                case '\r': *at++ = 'r'; break;
                default:
                    at = put(at, "u00");
                    *at++ = hex[byte >> 4];
                    *at++ = hex[byte & 0xF];
            }
        }
    }
    return at;
}

char* put_hex_bytes(char* at, const unsigned char* bytes, std::size_t count) {
    static constexpr char hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < count; ++i) {
        *at++ = hex[bytes[i] >> 4];
        *at++ = hex[bytes[i] & 0xF];
    }
    return at;
}

std::string field_text(const char* field, std::size_t width, bool* terminated) {
    const std::size_t length = strnlen(field, width);
    if (terminated != nullptr) *terminated = length < width;
    return latin1_to_utf8(field, length);
}

std::string iso_utc(int32_t stamp) {
    using namespace std::chrono;
    const sys_seconds time{seconds{stamp}};
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss<seconds> clock{time - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

