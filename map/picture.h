// krvmap's picture: the map's squares, the owner rings, the strip of column
// marks, the title and the legend, drawn into 8-bit RGB pixels.
#pragma once

#include <cstdint>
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

// A picture: width x height pixels.  The map's rows are not kept as pixels:
// each is said as runs when it is asked for, from the view (a row of squares
// is one run per square, or three where a ring crosses it).  The rows below
// the map, with their letters, are drawn as pixels.
struct Picture {
    int width;
    int height;
    int z;                       // the side of a map square
    const MapView* view;         // the map's cells
    bool ringed_row[world_height];  // whether a row of cells has a ringed square
    std::vector<uint8_t> below;  // the rows below the map, width x 3 bytes each
};

// Row y of the picture as runs, into row.
void picture_row(const Picture& picture, int y, PixelRow& row);
// Whether row y is row y - 1 again, as the rows of a row of squares are but
// for their ring edges.
bool repeats_row_above(const Picture& picture, int y);

// The picture of view with cells of z x z pixels: 88 * z wide, the map in
// its top 88 * z rows and the strip, the title and the legend below.
// names[n] is the name of country n as the title and the legend show it.
// The picture refers to view, which must outlive it.
Picture draw_picture(const MapView& view, int z, const char* const names[country_count]);
