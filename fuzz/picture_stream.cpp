// krvmap's zlib stream on arbitrary rows: the first two bytes give the width
// (1 ... 12,000 pixels, so that rows beyond deflate's 32 kB window come up
// too), then every 3 bytes a run: its colour from a small palette and its
// length, with "the row before again" and "end of row" as commands.  zlib's
// inflate must take the stream and its checksum, and the rows, their filters
// undone, must be the pixels that went in.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "row_deflate.h"
#include "row_stream_support.h"

namespace {

const Colour palette[] = {{0, 0, 0},     {255, 255, 255}, {143, 144, 145},
                          {40, 90, 170}, {255, 0, 255},   {1, 2, 3}};
constexpr int palette_size = static_cast<int>(sizeof palette / sizeof palette[0]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int width = 1 + (data[0] | data[1] << 8) % 12000;
    RowDeflater deflater;
    start_rows(deflater, width);
    std::vector<uint8_t> stream;
    std::vector<uint8_t> expected;
    PixelRow row;
    PixelRow before;
    int filled = 0;
    int rows = 0;
    // A row is ended by its command or by being full; the last one is padded.
    for (std::size_t at = 2; at + 3 <= size && rows < 12; at += 3) {
        const int command = data[at] % (palette_size + 2);
        if (command == palette_size && rows > 0 && filled == 0) {
            add_row_again(deflater);
            append_pixel_bytes(expected, before);
            ++rows;
            continue;
        }
        if (command < palette_size) {
            const int length = 1 + ((data[at + 1] | data[at + 2] << 8) % width);
            const int fits = length < width - filled ? length : width - filled;
            row.push_back({palette[command], fits});
            filled += fits;
        }
        if (filled == width || (command == palette_size + 1 && filled > 0)) {
            if (filled < width) row.push_back({palette[0], width - filled});
            add_row(deflater, row);
            append_pixel_bytes(expected, row);
            before = row;
            row.clear();
            filled = 0;
            ++rows;
        }
        if (deflater.bytes.size() > 4096) {
            stream.insert(stream.end(), deflater.bytes.begin(), deflater.bytes.end());
            deflater.bytes.clear();
        }
    }
    finish_rows(deflater);
    stream.insert(stream.end(), deflater.bytes.begin(), deflater.bytes.end());

    std::vector<uint8_t> got;
    if (!decoded_rows(stream, width, static_cast<std::size_t>(rows), got) || got != expected) std::abort();
    return 0;
}
