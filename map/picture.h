// krvmap's picture: the map's squares, the owner rings, the strip of column
// marks, the title and the legend, laid out once and said row by row as runs
// of one colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <kravon/records.h>
#include <kravon/tables.h>

#include "map_view.h"
#include "pixels.h"

// One fixed colour per designation, in designation order.
extern const Colour designation_colours[designation_count];
// A cell the country does not see, and a cell it sees as "?".
extern const Colour unseen_colour;
extern const Colour unknown_colour;
// The owner rings, by country number.
extern const Colour country_colours[country_count];
// The ground and the ink of the strip, the title and the legend.
extern const Colour paper_colour;
extern const Colour ink_colour;

constexpr int smallest_cell_size = 1;
constexpr int largest_cell_size = 32;
constexpr int default_cell_size = 8;
// Rings need a square with an inside: at 1 or 2 pixels a ring would hide the colour.
constexpr int smallest_ringed_cell_size = 3;

// What the picture is made of, each thing with its box on the paper.
enum class ItemKind {
    map,     // the squares of one map
    block,   // a plain rectangle (a tick mark)
    text,    // a line of text in the font
    swatch,  // a legend's square: an ink edge around its colour, or around a ring
};

struct PictureItem {
    ItemKind kind;
    int left;
    int top;
    int width;
    int height;
    Colour colour;     // a block's or a swatch's colour, a text's ink
    int scale;         // a text's or a swatch's font scale
    bool ring;         // a swatch drawn as a ring around the unseen colour
    std::string text;  // a text's characters
};

// A band of the picture's rows and what lies in it, from left to right.
// Things in a band never overlap: where one would, the one further left
// keeps its pixels.  What nothing covers is paper.
struct PictureBand {
    int top;
    int bottom;  // one past its last row
    std::vector<PictureItem> items;
};

// A map on the paper: the view's cells as squares of z pixels.
struct PictureMap {
    const MapView* view;
    int z;
    int ring_width;   // 0: no rings
    Colour fill[sector_count];   // each cell's square
    int16_t ring[sector_count];  // the country whose ring the cell gets, or no_ring
    bool ringed_row[world_height];
};

// A picture: width x height pixels, its bands from the top down, one after
// the other without a gap.
struct Picture {
    int width;
    int height;
    PictureMap map;
    std::vector<PictureBand> bands;
};

// What row y of a picture is.
enum class PictureRow {
    again,  // row y - 1 once more: nothing in it changes from that row
    runs,   // new: its runs are in the row given
};

// Row y of the picture.  Whether it repeats the row above is decided here,
// from what the picture is made of, and only here; a repeat leaves row as
// it was.
PictureRow picture_row(const Picture& picture, int y, PixelRow& row);

// The picture of view with cells of z x z pixels: 88 * z wide, the map in
// its top 88 * z rows and the strip, the title and the legend below.
// names[n] is the name of country n as the title and the legend show it.
// The picture refers to view, which must outlive it.
void draw_picture(const MapView& view, int z, const char* const names[country_count], Picture& picture);
