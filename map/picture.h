// krvmap's pictures: one country's map with its coordinates, title and
// legend, or a contact sheet of trial worlds; laid out once and said row by
// row as runs of one colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <kravon/records.h>
#include <kravon/tables.h>

#include "map_view.h"
#include "pixels.h"

constexpr int smallest_cell_size = 1;
constexpr int largest_cell_size = 32;
constexpr int default_cell_size = 8;
// A contact sheet's maps are small: 16 of them fit a screen.
constexpr int default_sheet_cell_size = 2;
constexpr int most_sheet_columns = 4;

// The font's scale and the rings' thickness at cells of z pixels: they grow
// with the picture, one step for every 8 pixels.
constexpr int text_scale_of(int z) { return z / 8 > 1 ? z / 8 : 1; }
constexpr int ring_width_of(int z) { return z / 8 > 1 ? z / 8 : 1; }

// How a row of squares looks in one of its pixel rows: where a square has
// a ring, from its edge inwards the ring, the dark edge and its own colour.
enum RingPart {
    plain_row,  // a row of cells without a ring: every square one colour
    ring_row,   // the rings' top or bottom: all ring colour
    edge_row,   // the dark edges' top or bottom: ring, edge across, ring
    inner_row,  // ring, edge, the square's colour, edge, ring
    ring_part_count
};

// A map as squares: each cell's colour and, where the country may know the
// owner and the squares are drawn with rings, the owner's ring.
struct PictureMap {
    int z;
    int ring_width;  // 0 for a map without rings (the owners' map)
    bool ringed_row[world_height];
    // Each row of cells as runs, made once for each part of the rings its
    // pixel rows cross: index cell row * ring_part_count + part.
    std::vector<PixelRow> square_runs;
};

// The part of the rings that pixel row in_cell of a row of cells crosses.
RingPart ring_part(const PictureMap& map, int cell_row, int in_cell);
// Makes the runs of one row of cells, from each cell's colour and the
// country whose ring it gets (or no_ring), and sets its ringed_row.
void make_square_runs(PictureMap& map, int cell_row, const Colour (&fill)[world_width],
                      const int16_t (&ring)[world_width]);

// What a map's legend has to list.
struct LegendNeeds {
    bool designation_seen[designation_count];
    bool unseen;
    bool unknown;
};

// The squares of view at z pixels, with the owners' rings, or (owners) as
// the owners' map: every cell whose owner the country may know filled with
// the owner's colour, the others as on the plain map.  What the legend
// needs is added to needs.
void colour_map(const MapView& view, int z, bool owners, PictureMap& map, LegendNeeds& needs);

// What the picture is made of, each thing with its box on the paper.
enum class ItemKind {
    map,     // the squares of one of the picture's maps
    block,   // a plain rectangle (a tick mark)
    text,    // a line of text in the font
    swatch,  // a legend's square: its colour inside an ink edge
};

struct PictureItem {
    ItemKind kind;
    int left;
    int top;
    int width;
    int height;
    Colour colour;     // a block's or a swatch's colour, a text's ink
    int scale;         // a text's font scale
    std::string text;  // a text's characters
    int map;           // a map's index in the picture's maps
};

// A band of the picture's rows and what lies in it, from left to right.
// Things in a band never overlap: where one would, the one further left
// keeps its pixels.  What nothing covers is paper.
struct PictureBand {
    int top;
    int bottom;  // one past its last row
    std::vector<PictureItem> items;
};

// A picture: width x height pixels, its bands from the top down, one after
// the other without a gap, and for each map the text of its "Kravon map"
// chunk, which says where the map lies: "x=L y=T z=Z columns=88 rows=88
// country=N world=W".
struct Picture {
    int width;
    int height;
    std::vector<PictureMap> maps;
    std::vector<PictureBand> bands;
    std::vector<std::string> map_texts;
    // Whether each row is new, or the row above again (find_new_rows).
    std::vector<bool> row_is_new;
};

// Decides, once for the whole picture, which rows are new: a row is the row
// above again unless it begins a band or one of the band's things looks
// different in it (the next cell row or ring part of a map, the next glyph
// row of a text, a swatch's edge).  The layout calls it last.
void find_new_rows(Picture& picture);

// What row y of a picture is.
enum class PictureRow {
    again,  // row y - 1 once more: nothing in it changes from that row
    runs,   // new: its runs are in the row given
};

// Row y of the picture; a repeat, as find_new_rows decided, leaves row as
// it was.
PictureRow picture_row(const Picture& picture, int y, PixelRow& row);

// One country's picture.
struct MapWords {
    int16_t country;
    std::string world;  // the creation number, or "-" when there is none
    std::string title;  // the title line, and the frame in words below it
    std::string frame;
    const char* const* names;  // names[n], the name of country n as the legend shows it
};

// The title lines of a picture: "WORLD 777 - COUNTRY 0, HIGHLAND" (without
// the world when it has no number; with " - OWNERS" for the owners' map),
// or for a trial world "TRIAL WORLD " and its file.
MapWords world_words(int16_t country, const std::string& world, const char* const names[country_count], bool owners);
MapWords trial_words(const std::string& file);

// The picture of one map, already coloured: the map with every 10th row's
// relative y in a margin on its left and every 10th column's x in a strip
// below, ticks at both, then the title, the frame in words and the legend.
void lay_out_map_picture(PictureMap&& map, const LegendNeeds& needs, const MapWords& words, Picture& picture);

// One map of a contact sheet and its label: the file's name and its land
// shares.
struct SheetTile {
    PictureMap map;
    std::string name;
    std::string shares;
};

// The contact sheet: the tiles' maps in a grid of at most 4 columns, each
// labelled below, then the legend.
void lay_out_contact_sheet(std::vector<SheetTile>& tiles, const LegendNeeds& needs, Picture& picture);
