// Reading krvmap's pictures back in the tests, with libpng itself, so that a
// test looks at the pixels a viewer would show.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "picture.h"
#include "test_support.h"

struct DecodedPng {
    bool ok;
    int width;
    int height;
    int bit_depth;
    int colour_type;
    int interlace;
    std::vector<uint8_t> rgb;
};

inline DecodedPng decode_png(const std::string& bytes) {
    DecodedPng decoded{};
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

inline Colour pixel(const DecodedPng& png, int x, int y) {
    const uint8_t* p = &png.rgb[(static_cast<std::size_t>(y) * png.width + x) * 3];
    return {p[0], p[1], p[2]};
}

inline bool operator==(Colour a, Colour b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

inline std::ostream& operator<<(std::ostream& out, Colour c) {
    return out << "rgb(" << int{c.red} << ", " << int{c.green} << ", " << int{c.blue} << ")";
}

// The colour of the middle of cell (column, row) of the map, away from any ring.
inline Colour cell_colour(const DecodedPng& png, int z, int column, int row) {
    return pixel(png, column * z + z / 2, row * z + z / 2);
}

// The sha256 of what a picture shows: its size and its pixels, so that the
// figure does not depend on how zlib happens to pack them.
inline std::string picture_sha256(const DecodedPng& png) {
    std::string bytes = std::to_string(png.width) + "x" + std::to_string(png.height) + "\n";
    bytes.append(reinterpret_cast<const char*>(png.rgb.data()), png.rgb.size());
    return sha256_hex(bytes);
}
