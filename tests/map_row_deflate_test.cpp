// The picture's zlib stream, held against zlib itself: whatever rows go in,
// zlib's inflate must take the stream and its Adler-32, and the rows it
// gives back, their filters undone, must be the pixels that went in.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "row_deflate.h"
#include "row_stream_support.h"

namespace {

// Colours of the darkest and the palest bytes and of some between.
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
                case 3: add_row_again(deflater); append_pixel_bytes(expected, row); continue;
                case 4: row = random_row(random, c.width, 2); break;
            }
            add_row(deflater, row);
            append_pixel_bytes(expected, row);
            // The caller takes the finished bytes away between rows now and then.
            if (y % 3 == 0) {
                stream.insert(stream.end(), deflater.bytes.begin(), deflater.bytes.end());
                deflater.bytes.clear();
            }
        }
        finish_rows(deflater);
        stream.insert(stream.end(), deflater.bytes.begin(), deflater.bytes.end());
        std::vector<uint8_t> got;
        EXPECT_TRUE(decoded_rows(stream, c.width, 40, got));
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
            append_pixel_bytes(expected, row);
        }
        finish_rows(deflater);
        std::vector<uint8_t> got;
        EXPECT_TRUE(decoded_rows(deflater.bytes, c.width, c.rows.size(), got));
        EXPECT_EQ(got, expected);
    }
}

// The block codes: Huffman's lengths where they fit, and where the rarest
// symbols would take codes longer than deflate allows (frequencies growing
// as the Fibonacci numbers make the deepest tree), a complete code within
// the limit all the same.
TEST(RowDeflate, PrefixCodesAreCompleteAndWithinTheLimit) {
    struct Case {
        const char* what;
        std::vector<uint32_t> frequencies;
        int limit;
        std::vector<uint8_t> lengths;  // where Huffman's fit the limit, as they must be
    };
    std::vector<uint32_t> fibonacci = {1, 1};
    while (fibonacci.size() < 30) fibonacci.push_back(fibonacci[fibonacci.size() - 1] + fibonacci[fibonacci.size() - 2]);
    const Case cases[] = {
        {"two symbols", {0, 5, 0, 9}, 15, {0, 1, 0, 1}},
        {"one of each weight", {1, 1, 2, 4}, 15, {3, 3, 2, 1}},
        {"unused symbols between", {10, 0, 10, 0, 10, 10}, 15, {2, 0, 2, 0, 2, 2}},
        {"thirty Fibonacci weights, limit 15", fibonacci, 15, {}},
        {"thirty Fibonacci weights, limit 7", fibonacci, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> lengths(c.frequencies.size());
        prefix_code_lengths(c.frequencies.data(), static_cast<int>(c.frequencies.size()), c.limit, lengths.data());
        if (!c.lengths.empty()) {
            EXPECT_EQ(lengths, c.lengths);
        }
        // Complete: the code space 2^-length of the used symbols adds up to one.
        uint64_t space = 0;
        for (std::size_t s = 0; s < lengths.size(); ++s) {
            EXPECT_EQ(lengths[s] == 0, c.frequencies[s] == 0);
            EXPECT_LE(lengths[s], c.limit);
            if (lengths[s] > 0) space += uint64_t{1} << (c.limit - lengths[s]);
        }
        EXPECT_EQ(space, uint64_t{1} << c.limit);
    }
}

// The repeats are what the stream is made of: a picture of plain squares,
// each row of squares new and its other rows said as repeats, packs to a
// small fraction of its bytes.
TEST(RowDeflate, RepeatedRowsAndRunsPackSmall) {
    RowDeflater deflater;
    start_rows(deflater, 704);
    const Colour sea = {40, 90, 170};
    const Colour mountain = {130, 110, 90};
    std::vector<uint8_t> expected;
    PixelRow squares;
    for (int y = 0; y < 704; ++y) {
        if (y % 8 == 0) {
            // A mountain that moves one square east with every row of squares.
            const int west = y / 8 * 8 % 696;
            squares = {{sea, west}, {mountain, 8}, {sea, 696 - west}};
            if (west == 0) squares.erase(squares.begin());
            add_row(deflater, squares);
        } else {
            add_row_again(deflater);
        }
        append_pixel_bytes(expected, squares);
    }
    finish_rows(deflater);
    std::vector<uint8_t> got;
    EXPECT_TRUE(decoded_rows(deflater.bytes, 704, 704, got));
    EXPECT_EQ(got, expected);
    // 704 rows of 2,113 bytes: a repeat is 11 symbols of a few bits each, a
    // new row 6 literals and 4 matches; about 4 kB in all.
    EXPECT_LT(deflater.bytes.size(), expected.size() / 300);
}

}  // namespace
