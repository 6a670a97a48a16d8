// A small bitmap font kept in the program, so that krvmap needs no font file
// at run time: 5 x 7 glyphs for the digits, the letters (drawn as capitals)
// and the few signs that titles, names and the legend use.
#pragma once

#include <cstdint>

constexpr int glyph_width = 5;
constexpr int glyph_height = 7;
// A glyph and the blank column after it.
constexpr int glyph_advance = glyph_width + 1;

// Row r of the glyph for byte c, its bit 4 the leftmost pixel.  Lower-case
// letters share the capitals' glyphs; a byte without a glyph of its own is
// drawn as "?".
uint8_t glyph_row(unsigned char c, int r);
