// Drawing the picture.
//
// The map fills the top 88 z x 88 z pixels: the cell in row i and column j
// of the printout's map is the square at x = j z, y = i z.  A square is one
// plain colour (its designation's, or the unseen or unknown colour); from
// z = 3 on, a cell whose owner the country may know gets a one-pixel ring in
// the owner's colour, so the picture tells no more than the printout does.
//
// Below the map, on plain paper: a strip that marks every 10th column with
// its relative x, the title, and the legend.  Text is drawn with the font in
// font.cpp, twice as large from z = 16 on so that it stays readable beside
// the larger squares.  The strip and the legend are laid out once to measure
// the picture's height and a second time to draw.

#include "picture.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "font.h"

const Colour designation_colours[designation_count] = {
    // red, green, blue
    {40, 90, 170},    // sea
    {130, 110, 90},   // mountain
    {250, 250, 210},  // sanctuary
    {110, 160, 80},   // wilderness
    {220, 30, 30},    // capital
    {190, 120, 120},  // urban area
    {120, 60, 60},    // defense plant
    {170, 90, 40},    // shell industry
    {90, 90, 90},     // mine
    {230, 190, 40},   // gold mine
    {70, 190, 200},   // harbor
    {160, 140, 100},  // warehouse
    {200, 200, 200},  // airfield
    {170, 210, 60},   // agribusiness
    {90, 90, 200},    // technical center
    {60, 40, 30},     // fortress
    {180, 90, 200},   // research lab
    {240, 160, 60},   // highway
    {240, 90, 170},   // radar station
    {140, 200, 240},  // weather station
    {150, 80, 20},    // bridge head
    {210, 150, 90},   // bridge span
    {250, 220, 120},  // bank
    {40, 140, 100},   // exchange
    {130, 30, 90},    // enlistment center
    {200, 170, 130},  // excavation site
};

const Colour unseen_colour = {24, 24, 24};
const Colour unknown_colour = {255, 0, 255};

const Colour country_colours[country_count] = {
    {255, 255, 255},  // 0, the deity
    {255, 0, 0},      // 1
    {255, 255, 0},    // 2
    {0, 255, 255},    // 3
    {255, 128, 0},    // 4
    {0, 255, 0},      // 5
    {0, 0, 255},      // 6
    {255, 105, 180},  // 7
};

const Colour paper_colour = {255, 255, 255};
const Colour ink_colour = {0, 0, 0};

namespace {

constexpr int column_mark_step = 10;

// Where the map's two pixel rows lie in Picture::pixels: the edge row first.
constexpr std::size_t edge_row_offset = 0;

// Sizes below the map, in font pixels (multiplied by the text scale).
constexpr int margin = 2;
constexpr int tick_height = 3;
constexpr int line_height = glyph_height + 2;
constexpr int swatch_size = glyph_height;
constexpr int swatch_gap = 3;
constexpr int entry_gap = 6;

struct Canvas {
    Picture* picture;  // nullptr while only measuring
};

void fill(Canvas canvas, int x, int y, int w, int h, Colour c) {
    Picture* p = canvas.picture;
    if (p == nullptr) return;
    for (int row = y; row < y + h && row < p->height; ++row) {
        if (row < 0) continue;
        for (int column = x; column < x + w && column < p->width; ++column) {
            if (column < 0) continue;
            uint8_t* pixel = &p->pixels[p->row_offset[row] + static_cast<std::size_t>(column) * 3];
            pixel[0] = c.red;
            pixel[1] = c.green;
            pixel[2] = c.blue;
        }
    }
}

// Draws text with its top left corner at (x, y); what passes the right edge is cut off.
void draw_text(Canvas canvas, int x, int y, const std::string& text, int scale) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int left = x + static_cast<int>(i) * glyph_advance * scale;
        for (int r = 0; r < glyph_height; ++r) {
            const uint8_t bits = glyph_row(static_cast<unsigned char>(text[i]), r);
            for (int b = 0; b < glyph_width; ++b) {
                if ((bits >> (glyph_width - 1 - b)) & 1) {
                    fill(canvas, left + b * scale, y + r * scale, scale, scale, ink_colour);
                }
            }
        }
    }
}

int text_width(const std::string& text, int scale) {
    return text.empty() ? 0 : (static_cast<int>(text.size()) * glyph_advance - 1) * scale;
}

// Breaks text at blanks into lines of at most width_in_characters; a word
// longer than a line is cut.
std::vector<std::string> wrap_words(const std::string& text, int width_in_characters) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        if (static_cast<int>(word.size()) > width_in_characters) word.resize(width_in_characters);
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width_in_characters) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A row of cells is painted as two pixel rows: the edge row, which the top
// and the bottom pixel rows of its squares share (all ring colour where a
// square has a ring), and the middle row for the rows between them (ring
// colour only at a ringed square's left and right pixel).  Below 3 pixels
// there are no rings and the two rows are the same.
void paint_square_row(Picture& picture, int row) {
    const MapView& view = *picture.view;
    const int z = picture.z;
    const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
    uint8_t* edge = &picture.pixels[edge_row_offset];
    uint8_t* middle = edge + row_bytes;
    for (int column = 0; column < world_width; ++column) {
        const int at = row * world_width + column;
        Colour colour = unseen_colour;
        if (view.shown[at] == '?') {
            colour = unknown_colour;
        } else if (view.shown[at] != ' ') {
            colour = designation_colours[view.designation[at]];
        }
        const bool ringed = z >= smallest_ringed_cell_size && view.ring[at] != no_ring;
        const Colour ring = ringed ? country_colours[view.ring[at]] : colour;
        uint8_t* e = edge + static_cast<std::size_t>(column) * z * 3;
        uint8_t* m = middle + static_cast<std::size_t>(column) * z * 3;
        for (int i = 0; i < z; ++i, e += 3, m += 3) {
            const Colour side = (i == 0 || i == z - 1) ? ring : colour;
            m[0] = side.red;
            m[1] = side.green;
            m[2] = side.blue;
            e[0] = ring.red;
            e[1] = ring.green;
            e[2] = ring.blue;
        }
    }
    picture.painted_square_row = row;
}

// The strip: a tick under every 10th column and its relative x below, left
// out where it would run into the previous label.  Returns the strip's height.
int draw_column_strip(Canvas canvas, int top, int z, int scale) {
    const int label_top = top + (margin + tick_height + 1) * scale;
    int free_from = 0;
    for (int column = 0; column < world_width; ++column) {
        const int x = column - frame_centre;
        if (x % column_mark_step != 0) continue;
        const int centre = column * z + z / 2;
        fill(canvas, centre, top + margin * scale, 1, tick_height * scale, ink_colour);
        const std::string label = std::to_string(x);
        const int left = centre - text_width(label, scale) / 2;
        if (left < free_from || left + text_width(label, scale) > world_width * z) continue;
        draw_text(canvas, left, label_top, label, scale);
        free_from = left + text_width(label, scale) + glyph_advance * scale;
    }
    return (margin + tick_height + 1 + glyph_height + margin) * scale;
}

// The title lines; returns their height.
int draw_title(Canvas canvas, int top, int width, const MapView& view, const char* name, int scale) {
    const std::string title = "Country " + std::to_string(view.country) + ", " + name +
                              ": -43 ... 44, origin at the centre";
    const int characters = (width - 2 * margin * scale) / (glyph_advance * scale);
    int y = top;
    for (const std::string& line : wrap_words(title, characters > 0 ? characters : 1)) {
        draw_text(canvas, margin * scale, y, line, scale);
        y += line_height * scale;
    }
    return y - top;
}

struct LegendEntry {
    Colour colour;
    std::string name;
    bool ring;  // drawn as a ring around the unseen colour, as on the map
};

std::vector<LegendEntry> legend_entries(const MapView& view, const char* const names[country_count], int z) {
    bool designation_seen[designation_count] = {};
    bool any_unseen = false;
    bool any_unknown = false;
    for (int i = 0; i < sector_count; ++i) {
        if (view.shown[i] == ' ') {
            any_unseen = true;
        } else if (view.shown[i] == '?') {
            any_unknown = true;
        } else {
            designation_seen[view.designation[i]] = true;
        }
    }
    std::vector<LegendEntry> entries;
    for (int d = 0; d < designation_count; ++d) {
        if (designation_seen[d]) entries.push_back({designation_colours[d], designation_table[d].name, false});
    }
    if (any_unknown) entries.push_back({unknown_colour, "unknown (?)", false});
    if (any_unseen) entries.push_back({unseen_colour, "unseen", false});
    if (z >= smallest_ringed_cell_size) {
        for (int16_t n = 0; n < country_count; ++n) {
            const bool listed = view.country == 0 ? n != 0 && names[n][0] != '\0' : n == view.country;
            if (listed) entries.push_back({country_colours[n], std::to_string(n) + ": " + names[n], true});
        }
    }
    return entries;
}

// The legend, entries side by side as far as the width allows; returns its height.
int draw_legend(Canvas canvas, int top, int width, const std::vector<LegendEntry>& entries, int scale) {
    int x = margin * scale;
    int y = top;
    for (const LegendEntry& entry : entries) {
        const int entry_width = (swatch_size + swatch_gap) * scale + text_width(entry.name, scale);
        if (x > margin * scale && x + entry_width > width - margin * scale) {
            x = margin * scale;
            y += line_height * scale;
        }
        const int s = swatch_size * scale;
        // An ink edge keeps a pale swatch (sanctuary, the deity's white) visible on the paper.
        fill(canvas, x, y, s, s, ink_colour);
        fill(canvas, x + 1, y + 1, s - 2, s - 2, entry.colour);
        if (entry.ring) fill(canvas, x + 1 + scale, y + 1 + scale, s - 2 - 2 * scale, s - 2 - 2 * scale, unseen_colour);
        draw_text(canvas, x + (swatch_size + swatch_gap) * scale, y, entry.name, scale);
        x += entry_width + entry_gap * scale;
    }
    return entries.empty() ? 0 : y - top + (line_height + margin) * scale;
}

int draw_below_map(Canvas canvas, int top, int width, const MapView& view, int z,
                   const char* const names[country_count]) {
    const int scale = z >= 16 ? 2 : 1;
    int y = top;
    y += draw_column_strip(canvas, y, z, scale);
    y += draw_title(canvas, y, width, view, names[view.country], scale);
    y += draw_legend(canvas, y, width, legend_entries(view, names, z), scale);
    return y - top;
}

}  // namespace

Picture draw_picture(const MapView& view, int z, const char* const names[country_count]) {
    Picture picture{};
    picture.width = world_width * z;
    picture.z = z;
    picture.view = &view;
    picture.painted_square_row = -1;
    const int map_height = world_height * z;
    picture.height = map_height + draw_below_map({nullptr}, map_height, picture.width, view, z, names);
    const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
    picture.pixels.resize(row_bytes * (2 + picture.height - map_height));
    picture.row_offset.resize(picture.height);
    for (int y = 0; y < map_height; ++y) {
        const int i = y % z;
        const bool edge = z >= smallest_ringed_cell_size && (i == 0 || i == z - 1);
        picture.row_offset[y] = edge ? edge_row_offset : row_bytes;
    }
    // The rows below the map are all distinct and follow the two of the map.
    for (int y = map_height; y < picture.height; ++y) {
        picture.row_offset[y] = (2 + (y - map_height)) * row_bytes;
    }
    fill({&picture}, 0, map_height, picture.width, picture.height - map_height, paper_colour);
    draw_below_map({&picture}, map_height, picture.width, view, z, names);
    return picture;
}

const uint8_t* picture_row(Picture& picture, int y) {
    const int square_row = y / picture.z;
    if (square_row < world_height && square_row != picture.painted_square_row) paint_square_row(picture, square_row);
    return &picture.pixels[picture.row_offset[y]];
}
