// Colours, and rows of pixels as runs of one colour: the picture is plain
// squares and lines of text, so a row says its pixels in a few runs.
#pragma once

#include <cstdint>
#include <vector>

struct Colour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

inline bool same_colour(Colour a, Colour b) { return ((a.red ^ b.red) | (a.green ^ b.green) | (a.blue ^ b.blue)) == 0; }

// length pixels of one colour, 3 bytes each (red, green, blue).
struct PixelRun {
    Colour colour;
    int length;
};

// A row of pixels, its runs from left to right.
using PixelRow = std::vector<PixelRun>;
