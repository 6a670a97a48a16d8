// The members of a record's JSON object, in the order a dump writes them:
// one table per record kind, which krvdump writes from and krvload reads by,
// so that the two can never disagree about a name, a width or an offset.
//
// Most members are a field of the record layout, under its name and typed
// as the layout types it.  Around them are members for people (a sector's
// designation_name, a ship's type_name, a news item's date and text,
// has_password), which krvload only checks against the number beside them,
// and the members that carry what a clean record never holds, written only
// when the record holds it, so that a clean world's dump reads as ever:
//
//   <text>_after_zero  the bytes after a text's terminating zero, when one is not zero
//   <float>_bits       the bit pattern of a float that is not a finite number
//   spare_NN, unused_NN  bytes the layout leaves unnamed, when one is not zero
//   cut_off            the bytes the file holds of a record cut off by its end
//   stored_password    the six stored password bytes (krvdump --secrets only)
//   password           a new password as typed (krvload only; never written)
#pragma once

#include <cstddef>
#include <cstdint>

enum class FieldKind : uint8_t {
    record_number,     // "number": the record's place in its file
    sector_x,          // a sector's place: record y * world_width + x
    sector_y,
    unsigned_number,   // little-endian, width 1, 2 or 4
    signed_number,
    float_number,      // IEEE single; null when not finite
    float_bits,        // the float at the same offset as 8 hex digits, when it is not finite
    text,              // zero-terminated Latin-1 text of width bytes
    text_after_zero,   // the bytes after that text's zero, as hex, when one is not zero
    character,         // one byte as a one-character string (a ship's fleet letter)
    byte_list,         // width bytes as an array of numbers
    unnamed_bytes,     // width bytes as hex, when one is not zero
    designation_name,  // the designation table's name of the number at offset; null outside it
    type_name,         // the ship type table's name of the number at offset; null outside it
    has_password,      // whether the password at offset is not empty
    stored_password,   // the password bytes at offset as hex
    typed_password,    // a new password as typed, masked on the way in
    news_date,         // the stamp at offset in ISO 8601 UTC
    news_text,         // the news item told with the countries' names
    cut_off,           // how many bytes of the record its file holds, when not all
    damaged,           // what is wrong with the record, in words
};

struct RecordField {
    const char* name;
    FieldKind kind;
    uint8_t offset;
    uint8_t width;
};

enum class RecordKind : uint8_t { nation, sector, ship, news };
constexpr int record_kind_count = 4;

struct RecordTable {
    const char* member;        // the document's member ("nations")
    int file_kind;             // its world file
    std::size_t size;          // bytes of one record
    int32_t usual_count;       // the records of a whole file, 0 when any number is whole
    const char* beyond_words;  // how a record past usual_count is described
    const RecordField* fields;
    int field_count;
};

const RecordTable& record_table(RecordKind kind);

// The field's index in the table, -1 for none.  Fields are usually asked
// for in table order, so the one after `after` is tried first.
int find_record_field(const RecordTable& table, const char* name, std::size_t length, int after);

// Whether a field must be given for every record on input: the record's
// own fields and its place are; the members for people and those that
// carry what a clean record never holds are not.
bool field_required(FieldKind kind);
