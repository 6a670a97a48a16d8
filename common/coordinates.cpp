// Folding works as if the world were repeated endlessly in both directions:
// a coordinate is moved by whole world widths until it lies in the centred
// frame -43 .. 44.  Done in 16 bits as repeated additions of the width and one
// remainder, the sum overflows for x >= 32724; a single floored remainder in
// 32 bits gives the same result for every other input and folds those too.
//
// Worked numbers for W = 88 (h = 44): 45 -> (45 + 43) mod 88 - 43 = -43;
// -44 -> (-1 mod 88) - 43 = 87 - 43 = 44; -1000 -> (-957 mod 88) - 43 = 11 - 43 = -32.

#include <kravon/coordinates.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <kravon/record_access.h>
#include <platform/clock.h>
#include <kravon/records.h>

namespace {

int16_t fold(int16_t value, int16_t size) {
    const int32_t half = size >> 1;
    int32_t shifted = (int32_t{value} + half - 1) % size;
    if (shifted < 0) shifted += size;
    return static_cast<int16_t>(shifted - half + 1);
}

}  // namespace

int16_t wrap_x(int16_t x) { return fold(x, world_width); }

int16_t wrap_y(int16_t y) { return fold(y, world_height); }

int16_t map_distance(int16_t dx, int16_t dy) {
    const int16_t a = static_cast<int16_t>(std::abs(wrap_x(dx)));
    const int16_t b = static_cast<int16_t>(std::abs(wrap_y(dy)));
    if (a <= b) return static_cast<int16_t>(b + a / 2);
    return static_cast<int16_t>(a + b / 2);
}

int16_t point_distance(Position p, Position q) {
    return map_distance(static_cast<int16_t>(p.x - q.x), static_cast<int16_t>(p.y - q.y));
}

const char* format_xy(int16_t x, int16_t y, int16_t country) {
    static char text[16];
    // Both origins come from the nation array, which has no record for them.
    if (country < 0 || country >= country_count || current_country < 0 || current_country >= country_count) {
        return nullptr;
    }
    const NationRecord& own = nation_array[current_country];
    const NationRecord& other = nation_array[country];
    const int16_t shown_x = wrap_x(static_cast<int16_t>(own.origin_x - other.origin_x + x));
    const int16_t shown_y = wrap_y(static_cast<int16_t>(own.origin_y - other.origin_y + y));
    std::snprintf(text, sizeof text, "%d,%d", shown_x, shown_y);
    return text;
}

namespace {

// The standard decimal conversion of a piece, kept to its low 16 bits:
// leading blanks and tabs, an optional sign, then digits.  Accumulating
// modulo 2^16 never overflows, whatever the number of digits.
int16_t piece_value(const char* piece) {
    while (*piece == ' ' || *piece == '\t') ++piece;
    bool negative = false;
    if (*piece == '+' || *piece == '-') negative = *piece++ == '-';
    uint16_t value = 0;
    while (*piece >= '0' && *piece <= '9') value = static_cast<uint16_t>(value * 10 + (*piece++ - '0'));
    if (negative) value = static_cast<uint16_t>(-value);
    return static_cast<int16_t>(value);
}

}  // namespace

int parse_numbers(const char* text, int16_t numbers[parse_numbers_capacity]) {
    for (int i = 0; i < parse_numbers_capacity; ++i) numbers[i] = -1;
    // A piece keeps its first nine characters; further ones are dropped, and
    // numbers past the 32nd are not stored.
    char piece[parse_numbers_piece_length + 1] = {};
    int piece_length = 0;
    int stored = 0;
    const int length = static_cast<int>(std::strlen(text));
    for (int i = 0; i <= length; ++i) {
        const char c = text[i];
        if (c == ',' || c == ' ' || c == '\0') {
            piece[piece_length] = '\0';
            if (stored < parse_numbers_capacity) numbers[stored++] = piece_value(piece);
            piece_length = 0;
        } else if (piece_length < parse_numbers_piece_length) {
            piece[piece_length++] = c;
        }
    }
    return length;
}

const char* plural_suffix(int16_t n) { return n <= 1 ? "" : "s"; }

void wait_seconds(int16_t n) {
    const int32_t start = clock_now();
    while (clock_now() <= start + n) clock_pause();
}
