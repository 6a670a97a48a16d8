// The records of a world as JSON values: every field under the name the
// record layout gives it, typed as the layout types it, texts byte for byte
// as Latin-1, and a "damaged" member on a record that is cut off, holds a
// number outside its table or a text without its terminating zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include <kravon/records.h>

using Json = nlohmann::ordered_json;

// Byte n of text becomes code point U+00nn, so every byte maps back.
std::string latin1_to_utf8(const char* text, std::size_t length);

// A text field up to its terminating zero, or the whole field when it has none.
std::string field_text(const char* field, std::size_t width, bool* terminated);

// Room enough for the object of any one record, texts and "damaged" member included.
constexpr std::size_t record_text_room = 8192;

// Each writes one record as a JSON object at `at`, which has
// record_text_room bytes of room, and returns the end of what it wrote.
// bytes_read below the record's size means the record was cut off by the end
// of its file, and its missing bytes are zero.  number is the record's
// number in its file.
char* put_record_json(char* at, const NationRecord& nation, int32_t number, long bytes_read);
char* put_record_json(char* at, const SectorRecord& sector, int32_t number, long bytes_read);
char* put_record_json(char* at, const ShipRecord& ship, int32_t number, long bytes_read);
// names[n] is country n's name as stored (the field up to its zero).
char* put_news_json(char* at, const NewsRecord& item, int32_t number, long bytes_read,
                    const std::string names[country_count]);

// value in decimal at `at` (20 bytes of room), as std::to_chars writes it;
// returns the end.
char* put_decimal(char* at, long long value);

// Seconds since 1970 as "YYYY-MM-DDTHH:MM:SSZ".
std::string iso_utc(int32_t stamp);
