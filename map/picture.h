// krvmap's picture: the map's squares, the owner rings, the strip of column
// marks, the title and the legend, drawn into 8-bit RGB pixels.
#pragma once

#include <cstdint>
#include <vector>

#include <kravon/records.h>
#include <kravon/tables.h>

#include "map_view.h"

struct Colour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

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

// The rows of a picture, each width pixels of 3 bytes.  Within a row of map
// cells every pixel row is the same but for the ring edges at the top and
// the bottom of each square, so the map's rows are painted as they are
// asked for, one row of cells at a time, into the two rows that are all it
// needs (edge and middle), and the picture's rows point at them: no memory
// for the 88 z rows of the map, whose pages would cost more to come by than
// the painting does.
struct Picture {
    int width;
    int height;
    int z;                                // the side of a map square
    const MapView* view;                  // the map's cells, painted row by row
    int painted_square_row;               // the row of cells the map's two rows hold, or -1
    std::vector<uint8_t> pixels;          // the map's two rows, then the distinct rows below the map
    std::vector<std::size_t> row_offset;  // for each of the height rows, where its pixels begin
};

// Row y of the picture, painted if it is a map row of a row of cells that
// is not painted yet: the rows are to be asked for from top to bottom.
const uint8_t* picture_row(Picture& picture, int y);

// The picture of view with cells of z x z pixels: 88 * z wide, the map in
// its top 88 * z rows and the strip, the title and the legend below.
// names[n] is the name of country n as the title and the legend show it.
// The picture refers to view, which must outlive it.
Picture draw_picture(const MapView& view, int z, const char* const names[country_count]);
