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

// Each appends one record as a JSON object to out.  bytes_read below the
// record's size means the record was cut off by the end of its file, and its
// missing bytes are zero.  number is the record's number in its file.
void append_record_json(std::string& out, const NationRecord& nation, int32_t number, long bytes_read);
void append_record_json(std::string& out, const SectorRecord& sector, int32_t number, long bytes_read);
void append_record_json(std::string& out, const ShipRecord& ship, int32_t number, long bytes_read);
// names[n] is country n's name as stored (the field up to its zero).
void append_news_json(std::string& out, const NewsRecord& item, int32_t number, long bytes_read,
                      const std::string names[country_count]);

// Seconds since 1970 as "YYYY-MM-DDTHH:MM:SSZ".
std::string iso_utc(int32_t stamp);
