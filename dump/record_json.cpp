// Turning records into JSON.
//
// Passwords are never written in any form, not even masked: a masked
// password is the typed one combined with a constant byte, so writing it
// would be writing the password.  A nation carries has_password only.
//
// Values are read from the record only; a record cut off by the end of its
// file was zero-filled by the reader, and says so in "damaged".
//
// A world has 7744 sectors of twenty fields each, so the objects are
// written by hand straight into the caller's buffer rather than built as
// JSON values or grown as strings: the keys are plain ASCII names known at
// compile time and integers need no escaping (std::to_chars writes them).  Every string and every float
// still goes through the JSON library's serializer, which does the escaping
// and the exact float form (and writes a non-finite float as null); the
// table names that every sector and ship carries are serialized once.

#include "record_json.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <kravon/record_access.h>
#include <kravon/tables.h>

namespace {

// One JSON object being written at a cursor: the caller gave record_text_room bytes.
struct ObjectText {
    char* at;
    bool first;
};

template <std::size_t N>
char* put(char* at, const char (&text)[N]) {
    std::memcpy(at, text, N - 1);
    return at + N - 1;
}

char* put(char* at, const std::string& text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

ObjectText begin_object(char* at) {
    *at = '{';
    return {at + 1, true};
}

// name: a field name, lower-case ASCII with nothing to escape.
template <std::size_t N>
void key(ObjectText& object, const char (&name)[N]) {
    if (!object.first) object.at = put(object.at, ", ");
    object.first = false;
    *object.at++ = '"';
    object.at = put(object.at, name);
    object.at = put(object.at, "\": ");
}

template <std::size_t N>
void add_integer(ObjectText& object, const char (&name)[N], long long value) {
    key(object, name);
    object.at = put_decimal(object.at, value);
}

// Serialized once: the longest text a field can bring (a name of Latin-1
// bytes, each at most six characters as \u00XX) stays far below the room.
template <std::size_t N>
void add_string(ObjectText& object, const char (&name)[N], const std::string& utf8) {
    key(object, name);
    object.at = put(object.at, Json(utf8).dump());
}

template <std::size_t N>
void add_json_text(ObjectText& object, const char (&name)[N], const std::string& json_text) {
    key(object, name);
    object.at = put(object.at, json_text);
}

template <std::size_t N>
void add_null(ObjectText& object, const char (&name)[N]) {
    key(object, name);
    object.at = put(object.at, "null");
}

template <std::size_t N>
void add_bool(ObjectText& object, const char (&name)[N], bool value) {
    key(object, name);
    object.at = value ? put(object.at, "true") : put(object.at, "false");
}

template <std::size_t N>
void add_float(ObjectText& object, const char (&name)[N], float value) {
    key(object, name);
    object.at = put(object.at, Json(value).dump());
}

template <std::size_t N, std::size_t M>
void add_byte_array(ObjectText& object, const char (&name)[N], const uint8_t (&values)[M]) {
    key(object, name);
    *object.at++ = '[';
    for (std::size_t i = 0; i < M; ++i) {
        if (i > 0) object.at = put(object.at, ", ");
        object.at = put_decimal(object.at, values[i]);
    }
    *object.at++ = ']';
}

// The problems of one record, joined into its "damaged" member.
void add_damage(std::string& damage, const std::string& problem) {
    if (!damage.empty()) damage += "; ";
    damage += problem;
}

char* end_object(ObjectText& object, const std::string& damage) {
    if (!damage.empty()) add_string(object, "damaged", damage);
    *object.at++ = '}';
    return object.at;
}

void check_cut_off(std::string& damage, long bytes_read, std::size_t size) {
    if (bytes_read < static_cast<long>(size)) {
        add_damage(damage, "cut off: only " + std::to_string(bytes_read) + " of " + std::to_string(size) +
                               " bytes (the rest read as zero)");
    }
}

template <std::size_t N>
void add_text(ObjectText& object, const char (&name)[N], const char* field, std::size_t width, std::string& damage) {
    bool terminated = false;
    add_string(object, name, field_text(field, width, &terminated));
    if (!terminated) add_damage(damage, std::string(name) + " has no terminating zero");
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

// The widest record text: a nation's two names (or a news item's two
// countries' names) at six characters a byte, with its floats, some 20 keys
// and numbers and its damage note.
static_assert(6 * (sizeof(NationRecord::name) + sizeof(NationRecord::representative)) + 2048 < record_text_room);

}  // namespace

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

char* put_record_json(char* at, const NationRecord& nation, int32_t number, long bytes_read) {
    std::string damage;
    check_cut_off(damage, bytes_read, sizeof nation);
    if (number >= country_count) add_damage(damage, "record beyond the " + std::to_string(country_count) + " countries");
    ObjectText record = begin_object(at);
    add_integer(record, "number", number);
    add_text(record, "name", nation.name, sizeof nation.name, damage);
    add_text(record, "representative", nation.representative, sizeof nation.representative, damage);
    add_integer(record, "news_tag", nation.news_tag);
    add_bool(record, "has_password", nation.password[0] != '\0');
    if (std::memchr(nation.password, 0, sizeof nation.password) == nullptr) {
        add_damage(damage, "password has no terminating zero");
    }
    add_integer(record, "flags", nation.flags);
    add_integer(record, "telegram_count", nation.telegram_count);
    add_integer(record, "status", nation.status);
    add_integer(record, "origin_x", nation.origin_x);
    add_integer(record, "origin_y", nation.origin_y);
    add_integer(record, "long_72", nation.long_72);
    add_float(record, "range_base", nation.range_base);
    add_float(record, "float_90", nation.float_90);
    add_integer(record, "word_98", nation.word_98);
    add_integer(record, "word_100", nation.word_100);
    add_integer(record, "word_102", nation.word_102);
    add_integer(record, "ships_owned", nation.ships_owned);
    return end_object(record, damage);
}

char* put_record_json(char* at, const SectorRecord& sector, int32_t number, long bytes_read) {
    std::string damage;
    check_cut_off(damage, bytes_read, sizeof sector);
    if (number >= sector_count) {
        add_damage(damage, "record beyond the world's " + std::to_string(sector_count) + " sectors");
    }
    ObjectText record = begin_object(at);
    add_integer(record, "x", number % world_width);
    add_integer(record, "y", number / world_width);
    add_integer(record, "owner", sector.owner);
    add_integer(record, "designation", sector.designation);
    if (sector.designation < designation_count) {
        add_json_text(record, "designation_name", table_texts().designation_names[sector.designation]);
    } else {
        add_null(record, "designation_name");
        add_damage(damage, "designation " + std::to_string(sector.designation) + " is not in the table");
    }
    add_integer(record, "efficiency", sector.efficiency);
    add_integer(record, "mineral", sector.mineral);
    add_integer(record, "gold", sector.gold);
    add_integer(record, "production", sector.production);
    add_integer(record, "mobility", sector.mobility);
    add_integer(record, "star_flag", sector.star_flag);
    add_integer(record, "dollar_flag", sector.dollar_flag);
    add_byte_array(record, "commodities", sector.commodities);
    add_byte_array(record, "deliveries", sector.deliveries);
    add_integer(record, "line_mark", sector.line_mark);
    add_integer(record, "reserved_24", sector.reserved_24);
    add_integer(record, "elevation", sector.elevation);
    add_integer(record, "ships_here", sector.ships_here);
    add_integer(record, "reserved_30", sector.reserved_30);
    return end_object(record, damage);
}

char* put_record_json(char* at, const ShipRecord& ship, int32_t number, long bytes_read) {
    std::string damage;
    check_cut_off(damage, bytes_read, sizeof ship);
    ObjectText record = begin_object(at);
    add_integer(record, "number", number);
    add_integer(record, "owner", ship.owner);
    add_integer(record, "type", ship.type);
    if (ship.type >= 0 && ship.type < ship_type_count) {
        add_json_text(record, "type_name", table_texts().ship_type_names[ship.type]);
    } else {
        add_null(record, "type_name");
        add_damage(damage, "type " + std::to_string(ship.type) + " is not in the table");
    }
    add_integer(record, "efficiency", ship.efficiency);
    add_json_text(record, "fleet", table_texts().fleets[static_cast<unsigned char>(ship.fleet)]);
    add_integer(record, "x", ship.x);
    add_integer(record, "y", ship.y);
    add_integer(record, "cm", ship.cm);
    add_integer(record, "shells", ship.shells);
    add_integer(record, "guns", ship.guns);
    add_integer(record, "planes", ship.planes);
    add_integer(record, "ore", ship.ore);
    add_integer(record, "gold", ship.gold);
    add_integer(record, "dollar_flag", ship.dollar_flag);
    add_integer(record, "reserved_15", ship.reserved_15);
    add_integer(record, "mobility", ship.mobility);
    add_integer(record, "time_stamp", ship.time_stamp);
    add_integer(record, "reserved_20", ship.reserved_20);
    return end_object(record, damage);
}

char* put_news_json(char* at, const NewsRecord& item, int32_t number, long bytes_read,
                    const std::string names[country_count]) {
    std::string damage;
    check_cut_off(damage, bytes_read, sizeof item);
    ObjectText record = begin_object(at);
    add_integer(record, "number", number);
    add_integer(record, "actor", item.actor);
    add_integer(record, "verb", item.verb);
    add_integer(record, "victim", item.victim);
    add_integer(record, "tag", item.tag);
    add_integer(record, "stamp", item.stamp);
    add_string(record, "date", iso_utc(item.stamp));
    if (item.verb >= 0 && item.verb < news_verb_count) {
        // The verb is a phrase about the actor; "%s" is the victim's name.
        std::string text = country_name(item.actor, "actor", names, damage) + " ";
        const std::string verb = news_verb_table[item.verb].text;
        const std::size_t mark = verb.find("%s");
        if (mark == std::string::npos) {
            text += verb;
        } else {
            text += verb.substr(0, mark) + country_name(item.victim, "victim", names, damage) + verb.substr(mark + 2);
        }
        add_string(record, "text", text);
    } else {
        add_null(record, "text");
        add_damage(damage, "verb " + std::to_string(item.verb) + " is not in the table");
    }
    return end_object(record, damage);
}
