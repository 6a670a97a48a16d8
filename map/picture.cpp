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
// the larger squares.
//
// Nothing is drawn into pixels.  The layout puts each thing (the map, a tick,
// a line of text, a legend's swatch) into a band of rows, and a row is said
// as runs straight from the things its band holds, left to right, paper
// between them.  Every row of a band that shows each of its things the way
// the row above does is that row again: the rows of a row of squares but for
// their ring edges, the rows of a scaled glyph row, the blank rows between.
// The stream gives such a row a few bits (row_deflate.cpp); here it is known
// without comparing a pixel.

#include "picture.h"

#include <algorithm>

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

// ---------------------------------------------------------------- layout

PictureItem block_item(int left, int top, int width, int height, Colour colour) {
    return {ItemKind::block, left, top, width, height, colour, 1, false, {}};
}

PictureItem text_item(int left, int top, const std::string& text, int scale) {
    return {ItemKind::text, left, top, text_width(text, scale), glyph_height * scale, ink_colour, scale, false, text};
}

PictureItem swatch_item(int left, int top, Colour colour, bool ring, int scale) {
    const int side = swatch_size * scale;
    return {ItemKind::swatch, left, top, side, side, colour, scale, ring, {}};
}

// The bands are laid out from the top down; each new one starts where the
// last one ends.
struct Layout {
    Picture& picture;
    int bottom() const { return picture.bands.empty() ? 0 : picture.bands.back().bottom; }
    PictureBand& add_band(int height) {
        const int top = bottom();
        picture.bands.push_back({top, top + height, {}});
        return picture.bands.back();
    }
};

void sort_by_left(PictureBand& band) {
    std::stable_sort(band.items.begin(), band.items.end(),
                     [](const PictureItem& a, const PictureItem& b) { return a.left < b.left; });
}

// The strip: a tick under every 10th column and its relative x below, left
// out where it would run into the previous label.
void lay_out_column_strip(Layout& layout, int z, int scale) {
    PictureBand& band = layout.add_band((margin + tick_height + 1 + glyph_height + margin) * scale);
    const int label_top = band.top + (margin + tick_height + 1) * scale;
    int free_from = 0;
    for (int column = 0; column < world_width; ++column) {
        const int x = column - frame_centre;
        if (x % column_mark_step != 0) continue;
        const int centre = column * z + z / 2;
        band.items.push_back(block_item(centre, band.top + margin * scale, 1, tick_height * scale, ink_colour));
        const std::string label = std::to_string(x);
        const int left = centre - text_width(label, scale) / 2;
        if (left < free_from || left + text_width(label, scale) > world_width * z) continue;
        band.items.push_back(text_item(left, label_top, label, scale));
        free_from = left + text_width(label, scale) + glyph_advance * scale;
    }
    sort_by_left(band);
}

void lay_out_title(Layout& layout, int width, const MapView& view, const char* name, int scale) {
    const std::string title = "Country " + std::to_string(view.country) + ", " + name +
                              ": -43 ... 44, origin at the centre";
    const int characters = (width - 2 * margin * scale) / (glyph_advance * scale);
    for (const std::string& line : wrap_words(title, characters > 0 ? characters : 1)) {
        PictureBand& band = layout.add_band(line_height * scale);
        band.items.push_back(text_item(margin * scale, band.top, line, scale));
    }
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

// The legend, entries side by side as far as the width allows, a band per line.
void lay_out_legend(Layout& layout, int width, const std::vector<LegendEntry>& entries, int scale) {
    if (entries.empty()) return;
    int x = margin * scale;
    PictureBand* band = &layout.add_band(line_height * scale);
    for (const LegendEntry& entry : entries) {
        const int entry_width = (swatch_size + swatch_gap) * scale + text_width(entry.name, scale);
        if (x > margin * scale && x + entry_width > width - margin * scale) {
            x = margin * scale;
            band = &layout.add_band(line_height * scale);
        }
        band->items.push_back(swatch_item(x, band->top, entry.colour, entry.ring, scale));
        band->items.push_back(text_item(x + (swatch_size + swatch_gap) * scale, band->top, entry.name, scale));
        x += entry_width + entry_gap * scale;
    }
    layout.add_band(margin * scale);
}

// The colour of each cell's square and its ring, once for the whole map.
void colour_cells(const MapView& view, int z, PictureMap& map) {
    map.view = &view;
    map.z = z;
    map.ring_width = z >= smallest_ringed_cell_size ? 1 : 0;
    for (int row = 0; row < world_height; ++row) {
        map.ringed_row[row] = false;
        for (int column = 0; column < world_width; ++column) {
            const int at = row * world_width + column;
            Colour colour = unseen_colour;
            if (view.shown[at] == '?') {
                colour = unknown_colour;
            } else if (view.shown[at] != ' ') {
                colour = designation_colours[view.designation[at]];
            }
            map.fill[at] = colour;
            map.ring[at] = map.ring_width > 0 ? view.ring[at] : no_ring;
            if (map.ring[at] != no_ring) map.ringed_row[row] = true;
        }
    }
}

// ---------------------------------------------------------------- rows

// Adds n pixels of colour c to row, as one run with the run before if that
// has the same colour.
void add_pixels(PixelRow& row, Colour c, int n) {
    if (n <= 0) return;
    if (!row.empty() && same_colour(row.back().colour, c)) {
        row.back().length += n;
    } else {
        row.push_back({c, n});
    }
}

// A row being said from left to right, cut off at the picture's width.
struct RowWriter {
    PixelRow& row;
    int width;
    int x;  // how far the row is said
    // n pixels of colour c from at; what lies left of x is already said.
    void put(int at, int n, Colour c) {
        if (at < x) {
            n -= x - at;
            at = x;
        }
        if (at + n > width) n = width - at;
        if (n <= 0) return;
        add_pixels(row, paper_colour, at - x);
        add_pixels(row, c, n);
        x = at + n;
    }
    void finish() {
        add_pixels(row, paper_colour, width - x);
        x = width;
    }
};

// Which of its looks a thing shows in row y, -1 for none: two rows in which
// every thing of a band shows the same look are the same pixels.
//
// A map's look is its cell row and, in a row of cells with a ring, whether
// the row crosses the rings' top or bottom edge (all ring colour) or their
// sides; a text's is its glyph row; a swatch's is its edge, its colour and
// the ring inside it.
int swatch_look(const PictureItem& item, int within) {
    const int side = item.height;
    if (within == 0 || within == side - 1) return 0;
    const bool inside_ring = within >= 1 + item.scale && within < side - 1 - item.scale;
    return item.ring && inside_ring ? 2 : 1;
}

int look_of(const PictureMap& map, const PictureItem& item, int y) {
    if (y < item.top || y >= item.top + item.height) return -1;
    const int within = y - item.top;
    switch (item.kind) {
        case ItemKind::block: return 0;
        case ItemKind::text: return within / item.scale;
        case ItemKind::swatch: return swatch_look(item, within);
        case ItemKind::map: {
            const int z = map.z;
            const int cell_row = within / z;
            const int in_cell = within % z;
            const int from_edge = std::min(in_cell, z - 1 - in_cell);
            const int part = map.ringed_row[cell_row] && from_edge < map.ring_width ? 1 : 0;
            return cell_row * 2 + part;
        }
    }
    return -1;
}

void put_map_row(const PictureMap& map, const PictureItem& item, int y, RowWriter& writer) {
    const int z = map.z;
    const int cell_row = (y - item.top) / z;
    const int in_cell = (y - item.top) % z;
    const bool ring_edge = std::min(in_cell, z - 1 - in_cell) < map.ring_width;
    const int t = map.ring_width;
    int left = item.left;
    for (int at = cell_row * world_width; at < (cell_row + 1) * world_width; ++at, left += z) {
        const int16_t owner = map.ring[at];
        if (owner == no_ring) {
            writer.put(left, z, map.fill[at]);
        } else if (ring_edge) {
            writer.put(left, z, country_colours[owner]);
        } else {
            writer.put(left, t, country_colours[owner]);
            writer.put(left + t, z - 2 * t, map.fill[at]);
            writer.put(left + z - t, t, country_colours[owner]);
        }
    }
}

void put_text_row(const PictureItem& item, int y, RowWriter& writer) {
    const int r = (y - item.top) / item.scale;
    const int s = item.scale;
    int left = item.left;
    for (const char c : item.text) {
        const uint8_t bits = glyph_row(static_cast<unsigned char>(c), r);
        // Neighbouring pixels of a glyph row go as one piece.
        for (int b = 0; b < glyph_width;) {
            if (((bits >> (glyph_width - 1 - b)) & 1) == 0) {
                ++b;
                continue;
            }
            int end = b;
            while (end < glyph_width && ((bits >> (glyph_width - 1 - end)) & 1) != 0) ++end;
            writer.put(left + b * s, (end - b) * s, item.colour);
            b = end;
        }
        left += glyph_advance * s;
    }
}

// An ink edge keeps a pale swatch (sanctuary, the deity's white) visible on
// the paper; a ring's swatch has the unseen colour inside, as on the map.
void put_swatch_row(const PictureItem& item, int y, RowWriter& writer) {
    const int side = item.width;
    const int look = swatch_look(item, y - item.top);
    if (look == 0) {
        writer.put(item.left, side, ink_colour);
        return;
    }
    writer.put(item.left, 1, ink_colour);
    if (look == 2) {
        writer.put(item.left + 1, item.scale, item.colour);
        writer.put(item.left + 1 + item.scale, side - 2 - 2 * item.scale, unseen_colour);
        writer.put(item.left + side - 1 - item.scale, item.scale, item.colour);
    } else {
        writer.put(item.left + 1, side - 2, item.colour);
    }
    writer.put(item.left + side - 1, 1, ink_colour);
}

void put_item_row(const Picture& picture, const PictureItem& item, int y, RowWriter& writer) {
    switch (item.kind) {
        case ItemKind::map: put_map_row(picture.map, item, y, writer); break;
        case ItemKind::block: writer.put(item.left, item.width, item.colour); break;
        case ItemKind::text: put_text_row(item, y, writer); break;
        case ItemKind::swatch: put_swatch_row(item, y, writer); break;
    }
}

const PictureBand& band_of_row(const Picture& picture, int y) {
    const auto band = std::upper_bound(picture.bands.begin(), picture.bands.end(), y,
                                       [](int row, const PictureBand& b) { return row < b.bottom; });
    return *band;
}

}  // namespace

PictureRow picture_row(const Picture& picture, int y, PixelRow& row) {
    const PictureBand& band = band_of_row(picture, y);
    if (y > band.top) {
        bool same = true;
        for (const PictureItem& item : band.items) {
            if (look_of(picture.map, item, y) != look_of(picture.map, item, y - 1)) {
                same = false;
                break;
            }
        }
        if (same) return PictureRow::again;
    }
    row.clear();
    RowWriter writer{row, picture.width, 0};
    for (const PictureItem& item : band.items) {
        if (y >= item.top && y < item.top + item.height) put_item_row(picture, item, y, writer);
    }
    writer.finish();
    return PictureRow::runs;
}

void draw_picture(const MapView& view, int z, const char* const names[country_count], Picture& picture) {
    picture.width = world_width * z;
    picture.bands.clear();
    colour_cells(view, z, picture.map);
    Layout layout{picture};
    PictureBand& map_band = layout.add_band(world_height * z);
    map_band.items.push_back({ItemKind::map, 0, 0, world_width * z, world_height * z, ink_colour, 1, false, {}});
    const int scale = z >= 16 ? 2 : 1;
    lay_out_column_strip(layout, z, scale);
    lay_out_title(layout, picture.width, view, names[view.country], scale);
    lay_out_legend(layout, picture.width, legend_entries(view, names, z), scale);
    picture.height = layout.bottom();
}
