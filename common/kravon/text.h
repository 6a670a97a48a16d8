// Small text helpers of the message writers and the creator.
#pragma once

#include <cstdint>

constexpr int substring_capacity = 256;

// At most c characters of s from position k on (fewer where s ends first),
// in a static buffer that the next call overwrites.  A start beyond the end
// of s gives the empty text; c is cut to 255.
const char* substring(const char* s, int16_t k, int16_t c);

constexpr int date_text_capacity = 25;

// The calendar text of t in local time, shortened to weekday, month and day,
// a comma and the year ("Sat Dec  5, 2026"); with the switch at 1 also a dash
// and the hours and minutes ("Sat Dec  5, 2026 - 14:30").  The text lives in
// a static buffer that the next call overwrites.
const char* date_text(int32_t t, int16_t with_time);

// Copies source with its terminator into destination and returns the place
// of the terminator, so that a caller can append right there.
char* copy_end(const char* source, char* destination);
