// Reading krvmap's pictures back in the tests, with libpng itself, so that a
// test looks at the pixels a viewer would show.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "font.h"
#include "palette.h"
#include "picture.h"
#include "test_support.h"

// Where a map lies in a picture, as its "Kravon map" chunk says:
// "x=L y=T z=Z columns=88 rows=88 country=N world=W".
struct MapPlace {
    int x;
    int y;
    int z;
    int columns;
    int rows;
    int country;
    std::string world;
};

struct DecodedPng {
    bool ok;
    int width;
    int height;
    int bit_depth;
    int colour_type;
    int interlace;
    std::vector<uint8_t> rgb;
    std::vector<MapPlace> maps;        // from the "Kravon map" chunks, in their order
    std::vector<std::string> chunks;   // the type of every chunk, in its order
};

inline uint32_t big_endian(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The chunks read as they stand in the file, without libpng, so that what a
// script would find is what the test finds.
inline void read_chunks(const std::string& bytes, DecodedPng& decoded) {
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = big_endian(bytes, at);
        const std::string type = bytes.substr(at + 4, 4);
        decoded.chunks.push_back(type);
        const std::string data = bytes.substr(at + 8, length);
        if (type == "tEXt" && data.rfind(std::string("Kravon map") + '\0', 0) == 0) {
            MapPlace place{};
            char world[64] = {};
            const std::string text = data.substr(std::strlen("Kravon map") + 1);
            if (std::sscanf(text.c_str(), "x=%d y=%d z=%d columns=%d rows=%d country=%d world=%63s", &place.x,
                            &place.y, &place.z, &place.columns, &place.rows, &place.country, world) == 7) {
                place.world = world;
                decoded.maps.push_back(place);
            }
        }
        at += 12 + length;
    }
}

inline DecodedPng decode_png(const std::string& bytes) {
    DecodedPng decoded{};
    read_chunks(bytes, decoded);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return decoded;
    // The header as written, before the simplified reader converts anything.
    if (bytes.size() >= 29) {
        decoded.bit_depth = static_cast<unsigned char>(bytes[24]);
        decoded.colour_type = static_cast<unsigned char>(bytes[25]);
        decoded.interlace = static_cast<unsigned char>(bytes[28]);
    }
    image.format = PNG_FORMAT_RGB;
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    decoded.rgb.resize(PNG_IMAGE_SIZE(image));
    decoded.ok = png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return decoded;
}

inline bool operator==(Colour a, Colour b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

inline Colour pixel(const DecodedPng& png, int x, int y) {
    const uint8_t* p = &png.rgb[(static_cast<std::size_t>(y) * png.width + x) * 3];
    return {p[0], p[1], p[2]};
}

inline std::ostream& operator<<(std::ostream& out, Colour c) {
    return out << "rgb(" << int{c.red} << ", " << int{c.green} << ", " << int{c.blue} << ")";
}

// The pixel at (x, y) of cell (column, row) of a map.
inline Colour cell_pixel(const DecodedPng& png, const MapPlace& map, int column, int row, int x, int y) {
    return pixel(png, map.x + column * map.z + x, map.y + row * map.z + y);
}

// The colour of the middle of cell (column, row) of a map, away from any ring.
inline Colour cell_colour(const DecodedPng& png, const MapPlace& map, int column, int row) {
    return cell_pixel(png, map, column, row, map.z / 2, map.z / 2);
}

// The width of text in the program's font at this scale.
inline int text_width_in_font(const std::string& text, int scale) {
    return (static_cast<int>(text.size()) * glyph_advance - 1) * scale;
}

// Whether text stands at (left, top) in the program's font at this scale:
// every glyph pixel ink, every other pixel of its glyphs and of the blank
// columns between them paper, all of it inside the picture.
inline bool text_at(const DecodedPng& png, const std::string& text, int scale, int left, int top) {
    const int width = text_width_in_font(text, scale);
    if (left < 0 || top < 0 || left + width > png.width || top + glyph_height * scale > png.height) return false;
    for (int r = 0; r < glyph_height * scale; ++r) {
        for (int x = 0; x < width; ++x) {
            const int column = x / scale;
            const int in_glyph = column % glyph_advance;
            const auto c = static_cast<unsigned char>(text[column / glyph_advance]);
            const bool ink = in_glyph < glyph_width && ((glyph_row(c, r / scale) >> (glyph_width - 1 - in_glyph)) & 1) != 0;
            if (!(pixel(png, left + x, top + r) == (ink ? ink_colour : paper_colour))) return false;
        }
    }
    return true;
}

struct TextPlace {
    int left;
    int top;
};

// Every place in the rows from top to bottom where text stands whole.
inline std::vector<TextPlace> find_text(const DecodedPng& png, const std::string& text, int scale, int top = 0,
                                        int bottom = -1) {
    std::vector<TextPlace> found;
    if (bottom < 0 || bottom > png.height) bottom = png.height;
    for (int y = top; y + glyph_height * scale <= bottom; ++y) {
        for (int x = 0; x < png.width; ++x) {
            if (text_at(png, text, scale, x, y)) found.push_back({x, y});
        }
    }
    return found;
}

// The sha256 of what a picture shows: its size and its pixels, so that the
// figure does not depend on how zlib happens to pack them.
inline std::string picture_sha256(const DecodedPng& png) {
    std::string bytes = std::to_string(png.width) + "x" + std::to_string(png.height) + "\n";
    bytes.append(reinterpret_cast<const char*>(png.rgb.data()), png.rgb.size());
    return sha256_hex(bytes);
}
