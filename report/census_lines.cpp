// The census's headings and the text of a position; the lines themselves
// are made in census_lines.h.

#include "census_lines.h"

const char* const census_field_headings[census_field_count] = {
    "sect", "*", "cmsgpob", "des", "eff", "min", "gold", "mob", "civ",
    "mil",  "sh", "gun",    "pl",  "ore", "bar", "prod", "-*-",
};

void census_position_at(char* text, int16_t x, int16_t y) {
    char* at = decimal_at(text, x, 3);
    *at++ = ',';
    decimal_left_at(at, y, 3);
}
