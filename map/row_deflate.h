// The picture's pixel rows as the zlib stream of a PNG's IDAT chunks, made
// from the runs that a picture of plain squares is built of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pixels.h"

struct RowStream;

// One stream of rows: runs in, bytes out.  The rows go in from top to
// bottom; bytes holds the finished bytes of the stream, which the caller may
// take away (and clear) between rows; they come a block at a time.
struct RowDeflater {
    std::vector<uint8_t> bytes;        // finished stream bytes not yet taken
    std::unique_ptr<RowStream> stream;  // the stream's own state
    RowDeflater();
    ~RowDeflater();
};

// Starts a stream of rows of width pixels (at most 100,000): its zlib header.
void start_rows(RowDeflater& deflater, int width);
// Adds the next row; its runs add up to width pixels.  It is taken as a new
// row whatever it holds: whether a row repeats the one above is the caller's
// to know, and to say with add_row_again.
void add_row(RowDeflater& deflater, const PixelRow& row);
// Adds the row before once more; there must be one.
void add_row_again(RowDeflater& deflater);
// Ends the last block and the stream: after it, bytes holds the rest of the stream.
void finish_rows(RowDeflater& deflater);

// The lengths of a prefix code for count symbols with these frequencies:
// the shortest codes on the whole (Huffman's), none longer than limit, and
// 0 for a symbol of frequency 0.  At least two frequencies must be above 0
// and count must be at most 2^limit.
void prefix_code_lengths(const uint32_t* frequencies, int count, int limit, uint8_t* lengths);
