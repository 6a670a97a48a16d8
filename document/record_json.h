// The records of a world as JSON values: every member of the record tables
// (record_fields.h), texts byte for byte as Latin-1, and a "damaged" member
// on a record that is cut off, holds a number outside its table or a text
// without its terminating zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include <kravon/records.h>

#include "record_fields.h"

using Json = nlohmann::ordered_json;

// Byte n of text becomes code point U+00nn, so every byte maps back.
std::string latin1_to_utf8(const char* text, std::size_t length);

// The inside of a JSON string (no quotes) for count Latin-1 bytes, escaped
// exactly as the JSON library escapes latin1_to_utf8 of them, so that a
// text of any length can be written piece by piece.  At most
// json_chars_per_byte characters per byte.
constexpr std::size_t json_chars_per_byte = 6;
char* put_latin1_json_chars(char* at, const unsigned char* bytes, std::size_t count);

// Lower-case hex, two digits a byte.
char* put_hex_bytes(char* at, const unsigned char* bytes, std::size_t count);

// A text field up to its terminating zero, or the whole field when it has none.
std::string field_text(const char* field, std::size_t width, bool* terminated);

// Room enough for the object of any one record, texts and "damaged" member included.
constexpr std::size_t record_text_room = 8192;

// What a record's object needs besides its bytes.
struct RecordContext {
    const std::string* names;  // for news: names[n] is country n's name as stored (the field up to its zero)
    bool secrets;              // for nations: stored_password too
};

// Writes one record as a JSON object at `at`, which has record_text_room
// bytes of room, and returns the end of what it wrote.  record holds the
// table's size bytes; bytes_read below that means the record was cut off by
// the end of its file, and its missing bytes are zero.  number is the
// record's number in its file.
char* put_record_json(char* at, RecordKind kind, const unsigned char* record, int32_t number, long bytes_read,
                      const RecordContext& context);
// The same object as the record table writes it, field by field: the rule
// that put_record_json's fast form for a plain sector is held against.
char* put_record_json_by_table(char* at, RecordKind kind, const unsigned char* record, int32_t number,
                               long bytes_read, const RecordContext& context);

// value in decimal at `at` (20 bytes of room), as std::to_chars writes it;
// returns the end.
char* put_decimal(char* at, long long value);

// Seconds since 1970 as "YYYY-MM-DDTHH:MM:SSZ".
std::string iso_utc(int32_t stamp);

// A news item's text: the actor's name and the verb's phrase with the
// victim's name for "%s".  damage gets "actor 9 is no country" and the like;
// false for a verb outside the table (then there is no text).
bool news_item_text(const NewsRecord& item, const std::string names[country_count], std::string& text,
                    std::string& damage);

// The field's value, sign-extended for signed_number (widths 1, 2, 4).
int64_t record_number_at(const unsigned char* record, const RecordField& field);
