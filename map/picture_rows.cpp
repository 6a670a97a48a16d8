// A picture's rows, said as runs of one colour.
//
// Nothing is drawn into pixels.  A row is said straight from the things its
// band holds, left to right, with paper between them: a map's squares (one
// run each, or a few where a ring crosses it), a tick, the glyph rows of a
// line of text, a legend's swatch.
//
// Every row of a band that shows each of its things the way the row above
// does is that row again, and is said as such: the rows inside a row of
// squares but for its ring edges, the rows of a scaled glyph row, the blank
// rows between.  The stream gives such a row a few bits (row_deflate.cpp).
// Which rows are new is worked out once, from the rows where each thing's
// look changes, without comparing a pixel; and each row of squares is made
// into runs once for each part of its rings.
//
// A ringed square of z pixels, with rings t = max(1, z / 8) pixels thick:
// from its edge inwards the ring (t), the dark edge (t) and the square's own
// colour.  At 8 pixels that is 1 + 1 + 4 + 1 + 1; at 32 pixels 4 + 4 + 16 +
// 4 + 4.  Where the square has no room for the edge (3 and 4 pixels) the
// ring meets the colour, which differs from it by the palette's margin;
// where it has no room for an inside at all (1 and 2 pixels) the whole
// square is the ring, the owner's colour.

#include <algorithm>

#include "font.h"
#include "palette.h"
#include "picture.h"

namespace {

// Adds n pixels of colour c to row, as one run with the run before if that
// has the same colour.
inline void add_pixels(PixelRow& row, Colour c, int n) {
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
    // The runs one after the other from at.  Where they all lie in what is
    // still to be said, they are spliced in whole (the first joined to the
    // run before where it has its colour); otherwise they go one by one.
    void put_runs(int at, int length, const PixelRow& runs) {
        if (at < x || at + length > width || runs.empty()) {
            for (const PixelRun& run : runs) {
                put(at, run.length, run.colour);
                at += run.length;
            }
            return;
        }
        add_pixels(row, paper_colour, at - x);
        add_pixels(row, runs.front().colour, runs.front().length);
        row.insert(row.end(), runs.begin() + 1, runs.end());
        x = at + length;
    }
    void finish() {
        add_pixels(row, paper_colour, width - x);
        x = width;
    }
};

// The dark edge needs room for itself and an inside: more than 4 t pixels.
int edge_width_of(const PictureMap& map) { return map.z > 4 * map.ring_width ? map.ring_width : 0; }

// Marks the rows of a thing where it looks different from the row above:
// its first row and the row after its last, and within it a map's next
// cell row or ring part, a text's next glyph row, a swatch's ink edges.
void mark_changes(const Picture& picture, const PictureItem& item, std::vector<bool>& changes) {
    const auto mark = [&](int y) {
        if (y >= 0 && y < static_cast<int>(changes.size())) changes[y] = true;
    };
    mark(item.top);
    mark(item.top + item.height);
    switch (item.kind) {
        case ItemKind::block: break;
        case ItemKind::text:
            for (int r = 1; r < glyph_height; ++r) mark(item.top + r * item.scale);
            break;
        case ItemKind::swatch:
            mark(item.top + 1);
            mark(item.top + item.height - 1);
            break;
        case ItemKind::map: {
            const PictureMap& map = picture.maps[item.map];
            for (int cell_row = 0; cell_row < world_height; ++cell_row) {
                const int top = item.top + cell_row * map.z;
                mark(top);
                for (int in_cell = 1; in_cell < map.z; ++in_cell) {
                    if (ring_part(map, cell_row, in_cell) != ring_part(map, cell_row, in_cell - 1)) mark(top + in_cell);
                }
            }
            break;
        }
    }
}

void put_map_row(const PictureMap& map, const PictureItem& item, int y, RowWriter& writer) {
    const int cell_row = (y - item.top) / map.z;
    const RingPart part = ring_part(map, cell_row, (y - item.top) % map.z);
    writer.put_runs(item.left, item.width, map.square_runs[cell_row * ring_part_count + part]);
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

// An ink edge keeps a pale swatch (sanctuary, a pale country) visible on the paper.
void put_swatch_row(const PictureItem& item, int y, RowWriter& writer) {
    const int within = y - item.top;
    if (within == 0 || within == item.height - 1) {
        writer.put(item.left, item.width, ink_colour);
        return;
    }
    writer.put(item.left, 1, ink_colour);
    writer.put(item.left + 1, item.width - 2, item.colour);
    writer.put(item.left + item.width - 1, 1, ink_colour);
}

void put_item_row(const Picture& picture, const PictureItem& item, int y, RowWriter& writer) {
    switch (item.kind) {
        case ItemKind::map: put_map_row(picture.maps[item.map], item, y, writer); break;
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

RingPart ring_part(const PictureMap& map, int cell_row, int in_cell) {
    if (!map.ringed_row[cell_row]) return plain_row;
    const int from_edge = std::min(in_cell, map.z - 1 - in_cell);
    if (from_edge < map.ring_width) return ring_row;
    if (from_edge < map.ring_width + edge_width_of(map)) return edge_row;
    return inner_row;
}

void make_square_runs(PictureMap& map, int cell_row, const Colour (&fill)[world_width],
                      const int16_t (&ring)[world_width]) {
    const int z = map.z;
    const int t = map.ring_width;
    const int e = edge_width_of(map);
    if (map.square_runs.empty()) map.square_runs.resize(static_cast<std::size_t>(world_height) * ring_part_count);
    map.ringed_row[cell_row] = std::any_of(std::begin(ring), std::end(ring), [](int16_t owner) { return owner != no_ring; });
    for (int part = plain_row; part < ring_part_count; ++part) {
        if ((part == plain_row) == map.ringed_row[cell_row]) continue;
        PixelRow& runs = map.square_runs[cell_row * ring_part_count + part];
        runs.clear();
        if (part == plain_row) {
            // Most rows of most maps: one run for each stretch of one colour.
            runs.reserve(world_width);
            int from = 0;
            for (int column = 1; column <= world_width; ++column) {
                if (column < world_width && same_colour(fill[column], fill[from])) continue;
                runs.push_back({fill[from], (column - from) * z});
                from = column;
            }
            continue;
        }
        // At most five runs a square.
        runs.reserve(5 * world_width);
        for (int column = 0; column < world_width; ++column) {
            if (ring[column] == no_ring) {
                add_pixels(runs, fill[column], z);
                continue;
            }
            const Colour owner = country_colours[ring[column]];
            switch (part) {
                case edge_row:
                    add_pixels(runs, owner, t);
                    add_pixels(runs, ring_edge_colour, z - 2 * t);
                    add_pixels(runs, owner, t);
                    break;
                case inner_row:
                    add_pixels(runs, owner, t);
                    add_pixels(runs, ring_edge_colour, e);
                    add_pixels(runs, fill[column], z - 2 * (t + e));
                    add_pixels(runs, ring_edge_colour, e);
                    add_pixels(runs, owner, t);
                    break;
                default: add_pixels(runs, owner, z); break;
            }
        }
    }
}

void find_new_rows(Picture& picture) {
    picture.row_is_new.assign(static_cast<std::size_t>(picture.height), false);
    for (const PictureBand& band : picture.bands) {
        if (band.top < picture.height) picture.row_is_new[band.top] = true;
        for (const PictureItem& item : band.items) mark_changes(picture, item, picture.row_is_new);
    }
}

PictureRow picture_row(const Picture& picture, int y, PixelRow& row) {
    if (!picture.row_is_new[y]) return PictureRow::again;
    const PictureBand& band = band_of_row(picture, y);
    row.clear();
    RowWriter writer{row, picture.width, 0};
    for (const PictureItem& item : band.items) {
        if (y >= item.top && y < item.top + item.height) put_item_row(picture, item, y, writer);
    }
    writer.finish();
    return PictureRow::runs;
}
