// The picture's pixel rows as the zlib stream of a PNG's IDAT chunks, made
// from the runs that a picture of plain squares is built of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixels.h"

// A code as it goes into the stream: its bits lowest first, and how many.
struct BitCode {
    uint32_t bits;
    int length;
};

// The state of one stream.  The rows go in from top to bottom, each with
// the PNG filter "none"; bytes holds the finished bytes of the stream, which
// the caller may take away (and clear) between rows.
struct RowDeflater {
    int width;                  // pixels in a row
    std::vector<uint8_t> bytes;  // finished stream bytes not yet taken
    uint64_t bit_buffer;        // bits not yet a whole byte, lowest first
    int bit_count;
    bool any_row;               // whether a row went in yet
    PixelRow above;             // the row before
    uint32_t above_adler;       // Adler-32 of the row before, on its own
    uint32_t adler;             // Adler-32 of everything so far
    BitCode up_distance;        // a match with the row above
    BitCode left_distance;      // a match with the pixel before
    std::vector<BitCode> row_repeat;  // the matches of a whole row again
};

// Starts a stream of rows of width pixels (at most 100,000): the zlib header
// and the head of its one block.
void start_rows(RowDeflater& deflater, int width);
// Adds the next row; its runs add up to width pixels.
void add_row(RowDeflater& deflater, const PixelRow& row);
// Adds the row before once more; there must be one.
void add_row_again(RowDeflater& deflater);
// Ends the block and the stream: after it, bytes holds the rest of the stream.
void finish_rows(RowDeflater& deflater);
