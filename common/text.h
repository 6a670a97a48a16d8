// Small text helpers of the message writers and the creator.
#pragma once

#include <cstdint>

constexpr int substring_capacity = 256;

// At most c characters of s from position k on (fewer where s ends first),
// in a static buffer that the next call overwrites.  A start beyond the end
// of s gives the empty text; c is cut to 255.
const char* substring(const char* s, int16_t k, int16_t c);

// Copies source with its terminator into destination and returns the place
// of the terminator, so that a caller can append right there.
char* copy_end(const char* source, char* destination);
