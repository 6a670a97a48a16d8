// Positions on the wrap-around world: folding into the centred range, the
// game's distance, and the small text helpers that go with them.
#pragma once

#include <cstdint>

struct Position {
    int16_t x;
    int16_t y;
};

// x folded onto 1 - world_width/2 .. world_width/2 (-43 .. 44).
int16_t wrap_x(int16_t x);
// y folded onto 1 - world_height/2 .. world_height/2.
int16_t wrap_y(int16_t y);

// The length of a step (dx, dy): the larger folded component plus half the smaller.
int16_t map_distance(int16_t dx, int16_t dy);
// map_distance(p - q).
int16_t point_distance(Position p, Position q);

// Position (x, y), relative to current_country's origin, as country k sees it
// ("%d,%d").  The text lives in a static buffer that the next call overwrites.
// nullptr when country or current_country names no country.
const char* format_xy(int16_t x, int16_t y, int16_t country);

constexpr int parse_numbers_capacity = 32;
constexpr int parse_numbers_piece_length = 9;
// Splits text at commas, blanks and its end into up to 32 numbers; entries
// that receive no value stay -1.  Returns the length of the text.
int parse_numbers(const char* text, int16_t numbers[parse_numbers_capacity]);

// "" for n <= 1, "s" otherwise.
const char* plural_suffix(int16_t n);

// Returns once the calendar clock has passed the current second plus n.
void wait_seconds(int16_t n);
