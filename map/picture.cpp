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

// Fills a rectangle below the map; what lies outside it is cut off.
void fill(Canvas canvas, int x, int y, int w, int h, Colour c) {
    Picture* p = canvas.picture;
    if (p == nullptr) return;
    const int map_height = world_height * p->z;
    const int left = x < 0 ? 0 : x;
    const int right = x + w < p->width ? x + w : p->width;
    const std::size_t row_bytes = static_cast<std::size_t>(p->width) * 3;
    for (int row = y < map_height ? map_height : y; row < y + h && row < p->height; ++row) {
        uint8_t* at = &p->below[(row - map_height) * row_bytes + static_cast<std::size_t>(left) * 3];
        for (int column = left; column < right; ++column, at += 3) {
            at[0] = c.red;
            at[1] = c.green;
            at[2] = c.blue;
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

// Adds n pixels of colour c to row, as one run with the run before if that
// has the same colour.
void add_pixels(PixelRow& row, Colour c, int n) {
    if (!row.empty() && same_colour(row.back().colour, c)) {
        row.back().length += n;
    } else {
        row.push_back({c, n});
    }
}

// A pixel row of a row of cells.  The top and the bottom pixel rows of a
// ringed square are all ring colour; the rows between have it only at the
// square's left and right pixel.  Below 3 pixels there are no rings.
void map_row(const Picture& picture, int y, PixelRow& row) {
    const MapView& view = *picture.view;
    const int z = picture.z;
    const int cell_row = y / z;
    const int within = y % z;
    const bool edge = within == 0 || within == z - 1;
    for (int column = 0; column < world_width; ++column) {
        const int at = cell_row * world_width + column;
        Colour colour = unseen_colour;
        if (view.shown[at] == '?') {
            colour = unknown_colour;
        } else if (view.shown[at] != ' ') {
            colour = designation_colours[view.designation[at]];
        }
        if (z < smallest_ringed_cell_size || view.ring[at] == no_ring) {
            add_pixels(row, colour, z);
        } else if (edge) {
            add_pixels(row, country_colours[view.ring[at]], z);
        } else {
            add_pixels(row, country_colours[view.ring[at]], 1);
            add_pixels(row, colour, z - 2);
            add_pixels(row, country_colours[view.ring[at]], 1);
        }
    }
}

// How many bytes from the start of a and b are the same, up to n, eight at
// a time; a and b may overlap.
std::size_t common_bytes(const uint8_t* a, const uint8_t* b, std::size_t n) {
    std::size_t k = 0;
    for (uint64_t x, y; k + 8 <= n; k += 8) {
        std::memcpy(&x, a + k, 8);
        std::memcpy(&y, b + k, 8);
        if (x != y) break;
    }
    while (k < n && a[k] == b[k]) ++k;
    return k;
}

// A pixel row below the map, read back from its pixels into runs: a run
// goes on as long as each byte is the one a pixel (3 bytes) before it.
void row_below(const Picture& picture, int y, PixelRow& row) {
    const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
    const uint8_t* pixels = &picture.below[static_cast<std::size_t>(y - world_height * picture.z) * row_bytes];
    for (std::size_t start = 0; start < row_bytes;) {
        const std::size_t end = start + 3 + common_bytes(pixels + start + 3, pixels + start, row_bytes - start - 3) / 3 * 3;
        row.push_back({{pixels[start], pixels[start + 1], pixels[start + 2]}, static_cast<int>((end - start) / 3)});
        start = end;
    }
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
                   const char* const names[country_count], const std::vector<LegendEntry>& legend) {
    const int scale = z >= 16 ? 2 : 1;
    int y = top;
    y += draw_column_strip(canvas, y, z, scale);
    y += draw_title(canvas, y, width, view, names[view.country], scale);
    y += draw_legend(canvas, y, width, legend, scale);
    return y - top;
}

}  // namespace

Picture draw_picture(const MapView& view, int z, const char* const names[country_count]) {
    Picture picture{};
    picture.width = world_width * z;
    picture.z = z;
    picture.view = &view;
    for (int row = 0; row < world_height; ++row) {
        picture.ringed_row[row] = false;
        for (int column = 0; column < world_width; ++column) {
            if (view.ring[row * world_width + column] != no_ring) picture.ringed_row[row] = true;
        }
    }
    const int map_height = world_height * z;
    const std::vector<LegendEntry> legend = legend_entries(view, names, z);
    picture.height = map_height + draw_below_map({nullptr}, map_height, picture.width, view, z, names, legend);
    picture.below.resize(static_cast<std::size_t>(picture.width) * 3 * (picture.height - map_height));
    fill({&picture}, 0, map_height, picture.width, picture.height - map_height, paper_colour);
    draw_below_map({&picture}, map_height, picture.width, view, z, names, legend);
    return picture;
}

void picture_row(const Picture& picture, int y, PixelRow& row) {
    row.clear();
    if (y < world_height * picture.z) {
        map_row(picture, y, row);
    } else {
        row_below(picture, y, row);
    }
}

bool repeats_row_above(const Picture& picture, int y) {
    const int z = picture.z;
    if (y == 0 || y >= world_height * z || y % z == 0) return false;
    if (z < smallest_ringed_cell_size || !picture.ringed_row[y / z]) return true;
    return y % z != 1 && y % z != z - 1;
}
