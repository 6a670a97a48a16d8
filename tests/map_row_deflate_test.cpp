// The picture's zlib stream, held against zlib itself: whatever rows go in,
// zlib's inflate must give back every byte (each row's filter byte and its
// pixels) and find the Adler-32 at the end right.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "row_deflate.h"

namespace {

// The bytes a PNG decoder sees for a row: the filter byte "none", then the pixels.
void append_row_bytes(std::vector<uint8_t>& bytes, const PixelRow& row) {
    bytes.push_back(0);
    append_pixel_bytes(bytes, row);
}

std::vector<uint8_t> inflated(const std::vector<uint8_t>& stream, std::size_t expected_size, int& status) {
    std::vector<uint8_t> out(expected_size + 16);
    uLongf size = out.size();
    status = uncompress(out.data(), &size, stream.data(), stream.size());
    out.resize(size);
    return out;
}

// Colours whose bytes take 8-bit and 9-bit literal codes (below and from 144).
const Colour palette[] = {{0, 0, 0}, {255, 255, 255}, {143, 144, 145}, {40, 90, 170}, {255, 0, 255}, {1, 2, 3}};

// A row of width pixels in random runs, now and then two runs of one colour side by side.
PixelRow random_row(std::mt19937& random, int width, int longest_run) {
    PixelRow row;
    for (int left = width; left > 0;) {
        const int length = std::min(left, 1 + static_cast<int>(random() % longest_run));
        row.push_back({palette[random() % std::size(palette)], length});
        left -= length;
    }
    return row;
}

struct StreamCase {
    const char* what;
    int width;
    int longest_run;  // of the random rows
};

// 86 pixels make a row of 259 bytes: one byte more than the longest match.
// 11,000 pixels make a row too long for deflate to reach back to the row above.
const StreamCase stream_cases[] = {
    {"one pixel wide", 1, 1},
    {"a row just over the longest match", 86, 5},
    {"the map at 1 pixel, short runs", 88, 3},
    {"the map at 8 pixels, square runs", 704, 40},
    {"the map at 32 pixels, long runs", 2816, 900},
    {"rows beyond deflate's reach", 11000, 3000},
};

TEST(RowDeflate, ZlibGivesBackEveryRow) {
    for (const StreamCase& c : stream_cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 random(static_cast<unsigned>(c.width));
        RowDeflater deflater;
        start_rows(deflater, c.width);
        std::vector<uint8_t> stream;
        std::vector<uint8_t> expected;
        PixelRow row;
        for (int y = 0; y < 40; ++y) {
            switch (y % 5) {
                case 0: row = random_row(random, c.width, c.longest_run); break;
                case 1: row = {{palette[y % std::size(palette)], c.width}}; break;  // one run across
                case 2: break;                                                    // the same runs again
                case 3: add_row_again(deflater); append_row_bytes(expected, row); continue;
                case 4: row = random_row(random, c.width, 2); break;
            }
            add_row(deflater, row);
            append_row_bytes(expected, row);
            // The caller takes the finished bytes away between rows now and then.
            if (y % 3 == 0) {
                stream.insert(stream.end(), deflater.bytes.begin(), deflater.bytes.end());
                deflater.bytes.clear();
            }
        }
        finish_rows(deflater);
        stream.insert(stream.end(), deflater.bytes.begin(), deflater.bytes.end());
        int status = 0;
        const std::vector<uint8_t> got = inflated(stream, expected.size(), status);
        ASSERT_EQ(status, Z_OK);
        EXPECT_EQ(got, expected);
    }
}

// Rows made to reach the edges of what deflate can say: a colour coming
// back just within and just beyond its 32 kB window (10,922 pixels), runs
// just longer than one match, and a row the same as the one above but for a
// single pixel.
TEST(RowDeflate, RowsAtTheEdgesOfTheWindowAndTheLongestMatch) {
    const Colour ink = {0, 0, 0};
    const Colour paper = {255, 255, 255};
    struct Case {
        const char* what;
        int width;
        std::vector<PixelRow> rows;
    };
    const Case cases[] = {
        {"a colour back within the window", 11000, {{{ink, 1}, {paper, 10921}, {ink, 78}}}},
        {"a colour back beyond the window", 11000, {{{ink, 1}, {paper, 10922}, {ink, 77}}}},
        {"runs of 87 and 88 pixels", 175, {{{ink, 87}, {paper, 88}}, {{paper, 88}, {ink, 87}}}},
        {"one pixel off the row above", 704,
         {{{paper, 704}}, {{paper, 300}, {ink, 1}, {paper, 403}}, {{paper, 704}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RowDeflater deflater;
        start_rows(deflater, c.width);
        std::vector<uint8_t> expected;
        for (const PixelRow& row : c.rows) {
            add_row(deflater, row);
            append_row_bytes(expected, row);
        }
        finish_rows(deflater);
        int status = 0;
        EXPECT_EQ(inflated(deflater.bytes, expected.size(), status), expected);
        EXPECT_EQ(status, Z_OK);
    }
}

// The repeats are what the stream is made of: a picture of plain squares
// packs to a small fraction of its bytes.
TEST(RowDeflate, RepeatedRowsAndRunsPackSmall) {
    RowDeflater deflater;
    start_rows(deflater, 704);
    const PixelRow squares = {{{40, 90, 170}, 352}, {{130, 110, 90}, 8}, {{40, 90, 170}, 344}};
    std::vector<uint8_t> expected;
    for (int y = 0; y < 704; ++y) {
        if (y % 8 == 0) {
            add_row(deflater, squares);
        } else {
            add_row_again(deflater);
        }
        append_row_bytes(expected, squares);
    }
    finish_rows(deflater);
    int status = 0;
    EXPECT_EQ(inflated(deflater.bytes, expected.size(), status), expected);
    EXPECT_EQ(status, Z_OK);
    // 704 rows of 2,113 bytes: each repeat is 209 bits, each new row a few
    // codes, about 17 kB in all.
    EXPECT_LT(deflater.bytes.size(), expected.size() / 50);
}

}  // namespace
