// Reading krvmap's zlib stream back as a PNG decoder does, for its test and
// its fuzz target: zlib's inflate, then each row's filter undone.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "pixels.h"

// The row's pixels as bytes, red, green and blue for each, added to bytes.
inline void append_pixel_bytes(std::vector<uint8_t>& bytes, const PixelRow& row) {
    for (const PixelRun& run : row) {
        for (int i = 0; i < run.length; ++i) bytes.insert(bytes.end(), {run.colour.red, run.colour.green, run.colour.blue});
    }
}

// The pixels of every row of the stream, width pixels a row, one after the
// other; false (with pixels as far as they went) where inflate fails, the
// checksum is wrong, a row is cut off, or a row has a filter other than
// "none" (0) and "up" (2), the two the stream is made with.
inline bool decoded_rows(const std::vector<uint8_t>& stream, int width, std::size_t most_rows,
                         std::vector<uint8_t>& pixels) {
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
    std::vector<uint8_t> filtered((row_bytes + 1) * most_rows + 1);
    uLongf size = filtered.size();
    if (uncompress(filtered.data(), &size, stream.data(), stream.size()) != Z_OK) return false;
    if (size % (row_bytes + 1) != 0) return false;
    pixels.clear();
    for (std::size_t start = 0; start < size; start += row_bytes + 1) {
        const uint8_t filter = filtered[start];
        if (filter != 0 && filter != 2) return false;
        const std::size_t above = pixels.size() - (start == 0 ? 0 : row_bytes);
        for (std::size_t i = 0; i < row_bytes; ++i) {
            const uint8_t byte = filtered[start + 1 + i];
            pixels.push_back(filter == 2 && start > 0 ? static_cast<uint8_t>(byte + pixels[above + i]) : byte);
        }
    }
    return true;
}
