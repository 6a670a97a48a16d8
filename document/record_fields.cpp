// The record tables.  Offsets and widths are taken from the layouts in
// kravon/records.h, so that a change there shows here at compile time.

#include "record_fields.h"

#include <cstring>

#include <kravon/records.h>
#include <kravon/world_reading.h>

namespace {

using K = FieldKind;

// One use fills the last two members of a RecordField, offset and then width, so a row gives only
// its name and kind. Both values must stay below 256: the casts would turn an offset of 256 into 0
// without a compile error. The field's type is not carried over, so signed_number or
// unsigned_number has to be matched to the layout by hand in each row.
#define KRV_AT(Record, field) static_cast<uint8_t>(offsetof(Record, field)), static_cast<uint8_t>(sizeof(Record::field))

// Several rows may read the same bytes in different forms: password has three rows, and range_base
// has one for its value and one for its bits. Rows with 0, 0 have no bytes of their own. cut_off
// and damaged stay last because put_field writes nothing for them; put_record_json_by_table adds
// them after its loop, once the damage from the other fields has been gathered.
constexpr RecordField nation_fields[] = {
    // name, kind, offset, width
    {"number", K::record_number, 0, 0},
    {"name", K::text, KRV_AT(NationRecord, name)},
    {"name_after_zero", K::text_after_zero, KRV_AT(NationRecord, name)},
    {"representative", K::text, KRV_AT(NationRecord, representative)},
    {"representative_after_zero", K::text_after_zero, KRV_AT(NationRecord, representative)},
    {"news_tag", K::signed_number, KRV_AT(NationRecord, news_tag)},
    {"has_password", K::has_password, KRV_AT(NationRecord, password)},
    {"stored_password", K::stored_password, KRV_AT(NationRecord, password)},
    {"password", K::typed_password, KRV_AT(NationRecord, password)},
    {"flags", K::unsigned_number, KRV_AT(NationRecord, flags)},
    {"telegram_count", K::unsigned_number, KRV_AT(NationRecord, telegram_count)},
    {"status", K::unsigned_number, KRV_AT(NationRecord, status)},
    {"spare_47", K::unnamed_bytes, KRV_AT(NationRecord, spare_47)},
    {"origin_x", K::signed_number, KRV_AT(NationRecord, origin_x)},
    {"origin_y", K::signed_number, KRV_AT(NationRecord, origin_y)},
    {"unused_52", K::unnamed_bytes, KRV_AT(NationRecord, unused_52)},
    {"long_72", K::signed_number, KRV_AT(NationRecord, long_72)},
    {"unused_76", K::unnamed_bytes, KRV_AT(NationRecord, unused_76)},
    {"range_base", K::float_number, KRV_AT(NationRecord, range_base)},
    {"range_base_bits", K::float_bits, KRV_AT(NationRecord, range_base)},
    {"unused_82", K::unnamed_bytes, KRV_AT(NationRecord, unused_82)},
    {"float_90", K::float_number, KRV_AT(NationRecord, float_90)},
    {"float_90_bits", K::float_bits, KRV_AT(NationRecord, float_90)},
    {"unused_94", K::unnamed_bytes, KRV_AT(NationRecord, unused_94)},
    {"word_98", K::signed_number, KRV_AT(NationRecord, word_98)},
    {"word_100", K::signed_number, KRV_AT(NationRecord, word_100)},
    {"word_102", K::signed_number, KRV_AT(NationRecord, word_102)},
    {"unused_104", K::unnamed_bytes, KRV_AT(NationRecord, unused_104)},
    {"ships_owned", K::unsigned_number, KRV_AT(NationRecord, ships_owned)},
    {"unused_130", K::unnamed_bytes, KRV_AT(NationRecord, unused_130)},
    {"cut_off", K::cut_off, 0, 0},
    {"damaged", K::damaged, 0, 0},
};

// put_plain_sector_json spells these members out by hand in the same order, so a row added, moved
// or renamed here must be changed there too. It leaves out the two spare rows, since
// is_plain_sector admits a record only when both are zero. x and y come from the record's number:
// with a width of 88, sector 100 is x 12, y 1.
constexpr RecordField sector_fields[] = {
    {"x", K::sector_x, 0, 0},
    {"y", K::sector_y, 0, 0},
    {"owner", K::unsigned_number, KRV_AT(SectorRecord, owner)},
    {"designation", K::unsigned_number, KRV_AT(SectorRecord, designation)},
    {"designation_name", K::designation_name, KRV_AT(SectorRecord, designation)},
    {"efficiency", K::unsigned_number, KRV_AT(SectorRecord, efficiency)},
    {"mineral", K::unsigned_number, KRV_AT(SectorRecord, mineral)},
    {"gold", K::unsigned_number, KRV_AT(SectorRecord, gold)},
    {"production", K::unsigned_number, KRV_AT(SectorRecord, production)},
    {"mobility", K::unsigned_number, KRV_AT(SectorRecord, mobility)},
    {"star_flag", K::unsigned_number, KRV_AT(SectorRecord, star_flag)},
    {"dollar_flag", K::unsigned_number, KRV_AT(SectorRecord, dollar_flag)},
    {"commodities", K::byte_list, KRV_AT(SectorRecord, commodities)},
    {"deliveries", K::byte_list, KRV_AT(SectorRecord, deliveries)},
    {"line_mark", K::unsigned_number, KRV_AT(SectorRecord, line_mark)},
    {"reserved_24", K::unsigned_number, KRV_AT(SectorRecord, reserved_24)},
    {"spare_25", K::unnamed_bytes, KRV_AT(SectorRecord, spare_25)},
    {"elevation", K::signed_number, KRV_AT(SectorRecord, elevation)},
    {"ships_here", K::unsigned_number, KRV_AT(SectorRecord, ships_here)},
    {"spare_29", K::unnamed_bytes, KRV_AT(SectorRecord, spare_29)},
    {"reserved_30", K::signed_number, KRV_AT(SectorRecord, reserved_30)},
    {"cut_off", K::cut_off, 0, 0},
    {"damaged", K::damaged, 0, 0},
};

// Signed kinds matter here: a type byte of 255 is written as -1, and type_name, reading the same
// byte as signed, then becomes null with a note in damaged.
constexpr RecordField ship_fields[] = {
    {"number", K::record_number, 0, 0},
    {"owner", K::signed_number, KRV_AT(ShipRecord, owner)},
    {"type", K::signed_number, KRV_AT(ShipRecord, type)},
    {"type_name", K::type_name, KRV_AT(ShipRecord, type)},
    {"efficiency", K::signed_number, KRV_AT(ShipRecord, efficiency)},
    {"fleet", K::character, KRV_AT(ShipRecord, fleet)},
    {"x", K::signed_number, KRV_AT(ShipRecord, x)},
    {"y", K::signed_number, KRV_AT(ShipRecord, y)},
    {"cm", K::unsigned_number, KRV_AT(ShipRecord, cm)},
    {"shells", K::unsigned_number, KRV_AT(ShipRecord, shells)},
    {"guns", K::unsigned_number, KRV_AT(ShipRecord, guns)},
    {"planes", K::unsigned_number, KRV_AT(ShipRecord, planes)},
    {"ore", K::unsigned_number, KRV_AT(ShipRecord, ore)},
    {"gold", K::unsigned_number, KRV_AT(ShipRecord, gold)},
    {"dollar_flag", K::unsigned_number, KRV_AT(ShipRecord, dollar_flag)},
    {"reserved_15", K::unsigned_number, KRV_AT(ShipRecord, reserved_15)},
    {"mobility", K::signed_number, KRV_AT(ShipRecord, mobility)},
    {"time_stamp", K::unsigned_number, KRV_AT(ShipRecord, time_stamp)},
    {"reserved_20", K::unsigned_number, KRV_AT(ShipRecord, reserved_20)},
    {"cut_off", K::cut_off, 0, 0},
    {"damaged", K::damaged, 0, 0},
};

// A news item's text is told from its actor, verb and victim.
constexpr RecordField news_fields[] = {
    {"number", K::record_number, 0, 0},
    {"actor", K::signed_number, KRV_AT(NewsRecord, actor)},
    {"verb", K::signed_number, KRV_AT(NewsRecord, verb)},
    {"victim", K::signed_number, KRV_AT(NewsRecord, victim)},
    {"tag", K::signed_number, KRV_AT(NewsRecord, tag)},
    {"stamp", K::signed_number, KRV_AT(NewsRecord, stamp)},
    {"date", K::news_date, KRV_AT(NewsRecord, stamp)},
    {"text", K::news_text, 0, 0},
    {"cut_off", K::cut_off, 0, 0},
    {"damaged", K::damaged, 0, 0},
};

#undef KRV_AT

// Taking the array by reference lets N be deduced from the rows, so field_count follows when a row
// is added or removed.
template <std::size_t N>
constexpr int count_of(const RecordField (&)[N]) {
    return static_cast<int>(N);
}

// Indexed by RecordKind, so the rows must keep the order of that enum. A usual_count of 0 switches
// off the beyond-the-end note, which is why ships and news have empty words; nation number 8 is
// noted as "record beyond the 8 countries".
const RecordTable tables[record_kind_count] = {
    {"nations", nation_world_file, sizeof(NationRecord), country_count, "the 8 countries", nation_fields,
     count_of(nation_fields)},
    {"sectors", sector_world_file, sizeof(SectorRecord), sector_count, "the world's 7744 sectors", sector_fields,
     count_of(sector_fields)},
    {"ships", ship_world_file, sizeof(ShipRecord), 0, "", ship_fields, count_of(ship_fields)},
    {"news", news_world_file, sizeof(NewsRecord), 0, "", news_fields, count_of(news_fields)},
};
// The counts in those words are typed text and do not follow the constants; this stops the build
// if either constant changes.
static_assert(country_count == 8 && sector_count == 7744, "the words of beyond_words above");

}  // namespace

// The index is not checked, so kind must be one of the four enumerators. The reference stays valid
// for the whole run.
const RecordTable& record_table(RecordKind kind) { return tables[static_cast<int>(kind)]; }

// The name is given by pointer and length and needs no terminating zero. Pass -1 as `after` to
// search from the first field; a lower value would index before the table.
int find_record_field(const RecordTable& table, const char* name, std::size_t length, int after) {
    // The test for the zero rejects fields that merely begin with the name: asking for "name" does
    // not match "name_after_zero". An empty name matches nothing.
    const auto is = [&](int i) {
        const char* field = table.fields[i].name;
        return std::strncmp(field, name, length) == 0 && field[length] == '\0';
    };
    // From the one after `after` on, then from the start: members left out
    // (the ones written only when needed) cost a step each.
    for (int i = after + 1; i < table.field_count; ++i) {
        // After representative (3), a lookup of news_tag tries 4, the absent
        // representative_after_zero, and finds it at 5.
        if (is(i)) return i;
    }
    // Covers just the indexes the first loop skipped, so a name that is in no row costs one pass
    // over the table. The second bound keeps an `after` past the end inside the table.
    for (int i = 0; i <= after && i < table.field_count; ++i) {
        if (is(i)) return i;
    }
    return -1;
}

// Decided by kind alone, so the answer is the same in every table: a news item's stamp is
// required, while the date derived from it is not.
bool field_required(FieldKind kind) {
    switch (kind) {
        case K::record_number:
        case K::sector_x:
        case K::sector_y:
        case K::unsigned_number:
        case K::signed_number:
        // Required even for a value that is not finite, since the dump still writes the member, as
        // null, with the bits beside it.
        case K::float_number:
        case K::text:
        case K::character:
        case K::byte_list: return true;
        // A new FieldKind lands here and is optional until it is listed above.
        default: return false;
    }
}
