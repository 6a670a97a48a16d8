// Laying out a picture.
//
// One country's picture, at cells of z pixels and text at the scale
// s = max(1, z / 8) (s font pixels for each pixel of a glyph):
//
//     +---------------------------------------------+
//     |     .                                       |  margin
//     | -40 -+  88 x 88 squares, the map             |
//     |      |  (left L, top T)                      |
//     |  40 -+                                       |
//     |      +--+---------+---------+----  ticks     |
//     |      -40        -30       ...   column x     |
//     | WORLD 777 - COUNTRY 0, HIGHLAND              |  title
//     | COLUMNS AND ROWS FROM THE COUNTRY'S ORIGIN, ..|  the frame in words
//     | [] SEA  [] MOUNTAIN  [] WILDERNESS  ...       |  legend, wrapped by entries
//     +---------------------------------------------+
//
// Every 10th row (relative y -40, -30, ... 40, as the printout numbers its
// rows) has its y right-aligned in the margin, centred on the row, and a
// tick against the map; every 10th column has a tick under it and its x
// below, where the label does not run into the one before.  The left margin
// is as wide as "-40" and its tick need: at the default 8 pixels, 2 + 17 +
// 1 + 3 = 23 pixels, so the map starts at x = 23, y = 2.
//
// The picture is as wide as the map and its margins, or, where a legend
// entry or a word of the title is wider (at -z 1 the map is 88 pixels, and
// "ENLISTMENT CENTER" alone takes 111), as wide as that needs; the map stays
// at the left.  Nothing is cut: the legend wraps by whole entries, the title
// by whole words.
//
// Everything is laid out once, into bands of rows (picture.h); the rows are
// said from the bands as runs (picture_rows.cpp).

#include "picture.h"

#include <algorithm>
#include <cstdio>

#include "font.h"
#include "palette.h"

namespace {

constexpr int label_step = 10;

// Sizes in font pixels, each multiplied by the text scale.
constexpr int margin = 2;
constexpr int tick_length = 3;
constexpr int tick_gap = 1;  // between a tick and its label
constexpr int line_height = glyph_height + 2;
constexpr int swatch_size = glyph_height;
constexpr int swatch_gap = 3;
constexpr int entry_gap = 6;
constexpr int tile_gap = 6;
// The widest row label.
constexpr char widest_row_label[] = "-40";

int text_width(const std::string& text, int scale) {
    return text.empty() ? 0 : (static_cast<int>(text.size()) * glyph_advance - 1) * scale;
}

// Breaks text at blanks into lines of at most width_in_characters.  A word
// longer than a line gets a line of its own; the picture is made wide
// enough for the longest word, so it is never cut.
std::vector<std::string> wrap_words(const std::string& text, int width_in_characters) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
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

// A name without blanks to break it at (a file's path) in pieces of at most
// width_in_characters.
std::vector<std::string> wrap_characters(const std::string& text, int width_in_characters) {
    std::vector<std::string> lines;
    const auto step = static_cast<std::size_t>(std::max(1, width_in_characters));
    for (std::size_t at = 0; at < text.size(); at += step) lines.push_back(text.substr(at, step));
    return lines;
}

int widest_word(const std::string& text, int scale) {
    int widest = 0;
    for (const std::string& word : wrap_words(text, 1)) widest = std::max(widest, text_width(word, scale));
    return widest;
}

PictureItem block_item(int left, int top, int width, int height, Colour colour) {
    return {ItemKind::block, left, top, width, height, colour, 1, {}, 0};
}

PictureItem text_item(int left, int top, const std::string& text, int scale) {
    return {ItemKind::text, left, top, text_width(text, scale), glyph_height * scale, ink_colour, scale, text, 0};
}

PictureItem swatch_item(int left, int top, Colour colour, int scale) {
    const int side = swatch_size * scale;
    return {ItemKind::swatch, left, top, side, side, colour, scale, {}, 0};
}

PictureItem map_item(int left, int top, int z, int map) {
    return {ItemKind::map, left, top, world_width * z, world_height * z, ink_colour, 1, {}, map};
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

// "x=L y=T z=Z columns=88 rows=88 country=N world=W"
std::string map_text(int left, int top, int z, int16_t country, const std::string& world) {
    char text[128];
    std::snprintf(text, sizeof text, "x=%d y=%d z=%d columns=%d rows=%d country=%d world=%s", left, top, z,
                  world_width, world_height, country, world.c_str());
    return text;
}

struct LegendEntry {
    Colour colour;
    std::string name;
};

int entry_width(const LegendEntry& entry, int scale) {
    return (swatch_size + swatch_gap) * scale + text_width(entry.name, scale);
}

std::vector<LegendEntry> legend_entries(const LegendNeeds& needs, const MapWords* words) {
    std::vector<LegendEntry> entries;
    for (int d = 0; d < designation_count; ++d) {
        if (needs.designation_seen[d]) entries.push_back({designation_colours[d], designation_table[d].name});
    }
    if (needs.unknown) entries.push_back({unknown_colour, "unknown (?)"});
    if (needs.unseen) entries.push_back({unseen_colour, "unseen"});
    if (words != nullptr && words->names != nullptr) {
        for (int16_t n = 0; n < country_count; ++n) {
            if (map_tells_of_country(words->country, n, words->names[n])) {
                entries.push_back({country_colours[n], std::to_string(n) + ": " + words->names[n]});
            }
        }
    }
    return entries;
}

int widest_entry(const std::vector<LegendEntry>& entries, int scale) {
    int widest = 0;
    for (const LegendEntry& entry : entries) widest = std::max(widest, entry_width(entry, scale));
    return widest;
}

// The legend, entries side by side as far as the width allows, a band per line.
void lay_out_legend(Layout& layout, int width, const std::vector<LegendEntry>& entries, int scale) {
    if (entries.empty()) return;
    int x = margin * scale;
    PictureBand* band = &layout.add_band(line_height * scale);
    for (const LegendEntry& entry : entries) {
        if (x > margin * scale && x + entry_width(entry, scale) > width - margin * scale) {
            x = margin * scale;
            band = &layout.add_band(line_height * scale);
        }
        band->items.push_back(swatch_item(x, band->top, entry.colour, scale));
        band->items.push_back(text_item(x + (swatch_size + swatch_gap) * scale, band->top, entry.name, scale));
        x += entry_width(entry, scale) + entry_gap * scale;
    }
    layout.add_band(margin * scale);
}

void lay_out_text_lines(Layout& layout, int width, const std::string& text, int scale) {
    const int characters = (width - 2 * margin * scale) / (glyph_advance * scale);
    for (const std::string& line : wrap_words(text, characters)) {
        PictureBand& band = layout.add_band(line_height * scale);
        band.items.push_back(text_item(margin * scale, band.top, line, scale));
    }
}

// The map's band: the map, and every 10th row's label and tick in the
// margin on its left.
void lay_out_map_band(Layout& layout, int left, int z, int scale) {
    PictureBand& band = layout.add_band(world_height * z);
    for (int row = 0; row < world_height; ++row) {
        const int y = row - frame_centre;
        if (y % label_step != 0) continue;
        const int centre = band.top + row * z + z / 2;
        const int tick_left = left - tick_length * scale;
        band.items.push_back(block_item(tick_left, centre - scale / 2, tick_length * scale, scale, ink_colour));
        const std::string label = std::to_string(y);
        const int label_right = tick_left - tick_gap * scale;
        band.items.push_back(text_item(label_right - text_width(label, scale), centre - glyph_height * scale / 2, label, scale));
    }
    band.items.push_back(map_item(left, band.top, z, 0));
    sort_by_left(band);
}

// The strip under the map: a tick under every 10th column and its x below.
// Where labels would run into each other (at 1 pixel they are 10 pixels
// apart and "-40" is 17 wide) the ones nearer the origin are kept, the
// origin's first, and none runs off the picture.
void lay_out_column_strip(Layout& layout, int left, int z, int width, int scale) {
    PictureBand& band = layout.add_band((tick_length + tick_gap + glyph_height + margin) * scale);
    const int label_top = band.top + (tick_length + tick_gap) * scale;
    const auto centre_of = [&](int x) { return left + (x + frame_centre) * z + z / 2; };
    const int farthest = (world_width - 1 - frame_centre) / label_step * label_step;
    for (int x = -farthest; x <= farthest; x += label_step) {
        band.items.push_back(block_item(centre_of(x) - scale / 2, band.top, scale, tick_length * scale, ink_colour));
    }
    std::vector<PictureItem> labels;
    for (int distance = 0; distance <= farthest; distance += label_step) {
        for (const int x : {-distance, distance}) {
            if (distance == 0 && x != 0) continue;
            const std::string text = std::to_string(x);
            const PictureItem label = text_item(centre_of(x) - text_width(text, scale) / 2, label_top, text, scale);
            const int gap = glyph_advance * scale;
            const bool fits = label.left >= 0 && label.left + label.width <= width &&
                              std::none_of(labels.begin(), labels.end(), [&](const PictureItem& other) {
                                  return label.left < other.left + other.width + gap && other.left < label.left + label.width + gap;
                              });
            if (fits) labels.push_back(label);
        }
    }
    band.items.insert(band.items.end(), labels.begin(), labels.end());
    sort_by_left(band);
}

}  // namespace

void colour_map(const MapView& view, int z, bool owners, PictureMap& map, LegendNeeds& needs) {
    map.z = z;
    map.ring_width = owners ? 0 : ring_width_of(z);
    for (int row = 0; row < world_height; ++row) {
        Colour fill[world_width];
        int16_t ring[world_width];
        for (int column = 0; column < world_width; ++column) {
            const int at = row * world_width + column;
            const char shown = view.shown[at];
            const int16_t owner = view.ring[at];
            Colour colour = unseen_colour;
            if (owners && owner != no_ring) {
                colour = country_colours[owner];
            } else if (shown == ' ') {
                needs.unseen = true;
            } else if (shown == '?') {
                colour = unknown_colour;
                needs.unknown = true;
            } else {
                colour = designation_colours[view.designation[at]];
                needs.designation_seen[view.designation[at]] = true;
            }
            fill[column] = colour;
            ring[column] = owners ? no_ring : owner;
        }
        make_square_runs(map, row, fill, ring);
    }
}

MapWords world_words(int16_t country, const std::string& world, const char* const names[country_count], bool owners) {
    std::string title = world == "-" ? "" : "WORLD " + world + " - ";
    title += "COUNTRY " + std::to_string(country) + ", " + names[country];
    if (owners) title += " - OWNERS";
    return {country, world, title, "COLUMNS AND ROWS FROM THE COUNTRY'S ORIGIN, -43 ... 44", names};
}

MapWords trial_words(const std::string& file) {
    return {0, "-", "TRIAL WORLD " + file, "COLUMNS AND ROWS FROM THE ORIGIN, -43 ... 44", nullptr};
}

void lay_out_map_picture(PictureMap&& map, const LegendNeeds& needs, const MapWords& words, Picture& picture) {
    const int z = map.z;
    const int s = text_scale_of(z);
    const int left = (margin + tick_gap + tick_length) * s + text_width(widest_row_label, s);
    const int top = margin * s;
    const std::vector<LegendEntry> legend = legend_entries(needs, &words);
    picture.width = std::max({left + world_width * z + margin * s, widest_entry(legend, s) + 2 * margin * s,
                              widest_word(words.title, s) + 2 * margin * s,
                              widest_word(words.frame, s) + 2 * margin * s});
    picture.maps.clear();
    picture.maps.push_back(std::move(map));
    picture.bands.clear();
    picture.map_texts = {map_text(left, top, z, words.country, words.world)};
    Layout layout{picture};
    layout.add_band(top);
    lay_out_map_band(layout, left, z, s);
    lay_out_column_strip(layout, left, z, picture.width, s);
    lay_out_text_lines(layout, picture.width, words.title, s);
    lay_out_text_lines(layout, picture.width, words.frame, s);
    lay_out_legend(layout, picture.width, legend, s);
    picture.height = layout.bottom();
    find_new_rows(picture);
}

void lay_out_contact_sheet(std::vector<SheetTile>& tiles, const LegendNeeds& needs, Picture& picture) {
    const int z = tiles.empty() ? default_sheet_cell_size : tiles.front().map.z;
    const int s = text_scale_of(z);
    const int tile_width = world_width * z;
    const int gap = tile_gap * s;
    const int columns = std::min(most_sheet_columns, std::max(1, static_cast<int>(tiles.size())));
    const std::vector<LegendEntry> legend = legend_entries(needs, nullptr);
    picture.width = std::max(columns * tile_width + (columns + 1) * gap, widest_entry(legend, s) + 2 * margin * s);
    picture.maps.clear();
    picture.bands.clear();
    picture.map_texts.clear();
    const int characters = tile_width / (glyph_advance * s);
    Layout layout{picture};
    layout.add_band(gap);
    for (std::size_t first = 0; first < tiles.size(); first += columns) {
        const std::size_t end = std::min(tiles.size(), first + columns);
        PictureBand& maps = layout.add_band(world_height * z);
        std::vector<std::vector<std::string>> labels;
        for (std::size_t i = first; i < end; ++i) {
            const int left = gap + static_cast<int>(i - first) * (tile_width + gap);
            maps.items.push_back(map_item(left, maps.top, z, static_cast<int>(picture.maps.size())));
            picture.map_texts.push_back(map_text(left, maps.top, z, 0, "-"));
            picture.maps.push_back(std::move(tiles[i].map));
            std::vector<std::string> lines = wrap_characters(tiles[i].name, characters);
            for (const std::string& line : wrap_words(tiles[i].shares, characters)) lines.push_back(line);
            labels.push_back(lines);
        }
        layout.add_band(margin * s);
        std::size_t most_lines = 0;
        for (const auto& lines : labels) most_lines = std::max(most_lines, lines.size());
        for (std::size_t line = 0; line < most_lines; ++line) {
            PictureBand& band = layout.add_band(line_height * s);
            for (std::size_t i = 0; i < labels.size(); ++i) {
                if (line >= labels[i].size()) continue;
                const int left = gap + static_cast<int>(i) * (tile_width + gap);
                band.items.push_back(text_item(left, band.top, labels[i][line], s));
            }
        }
        layout.add_band(gap);
    }
    lay_out_legend(layout, picture.width, legend, s);
    picture.height = layout.bottom();
    find_new_rows(picture);
}
