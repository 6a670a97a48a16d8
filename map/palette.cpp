// The palette.  The designation colours keep the colours a player expects
// (blue sea, brown mountains, green wilderness, a red capital); the
// country colours lie where none of those is, and were moved there until
// every distance of palette.h held with some room to spare: the smallest
// between two squares is 11.0, between two countries 26.0, between a
// country and a square 22.0, between a country and the dark edge 40.0.

#include "palette.h"

const Colour designation_colours[designation_count] = {
    // red, green, blue
    {26, 98, 171},    // sea
    {130, 110, 90},   // mountain
    {254, 253, 217},  // sanctuary
    {110, 160, 84},   // wilderness
    {203, 0, 33},     // capital
    {189, 119, 119},  // urban area
    {120, 61, 61},    // defense plant
    {150, 86, 59},    // shell industry
    {87, 83, 83},     // mine
    {219, 171, 27},   // gold mine
    {6, 190, 228},    // harbor
    {158, 139, 100},  // warehouse
    {178, 181, 165},  // airfield
    {151, 179, 56},   // agribusiness
    {100, 110, 188},  // technical center
    {59, 39, 29},     // fortress
    {166, 88, 190},   // research lab
    {252, 168, 59},   // highway
    {237, 64, 144},   // radar station
    {145, 200, 239},  // weather station
    {149, 80, 0},     // bridge head
    {199, 150, 84},   // bridge span
    {247, 202, 132},  // bank
    {3, 142, 81},     // exchange
    {131, 30, 91},    // enlistment center
    {203, 177, 143},  // excavation site
};

const Colour unseen_colour = {24, 24, 24};
const Colour unknown_colour = {211, 0, 255};

const Colour country_colours[country_count] = {
    {245, 242, 255},  // 0, the deity
    {255, 88, 0},     // 1
    {155, 255, 244},  // 2
    {96, 129, 131},   // 3
    {255, 255, 0},    // 4
    {1, 255, 99},     // 5
    {37, 0, 255},     // 6
    {254, 151, 255},  // 7
};

const Colour ring_edge_colour = {0, 0, 0};
const Colour paper_colour = {255, 255, 255};
const Colour ink_colour = {0, 0, 0};
