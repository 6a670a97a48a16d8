// The picture's pixel rows as the zlib stream of a PNG's IDAT chunks, made
// from the runs that a picture of plain squares is built of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixels.h"

// Deflate's two alphabets: literals, the end of a block and match lengths;
// and distances.
constexpr int literal_length_symbols = 286;
constexpr int distance_symbols = 30;

// One symbol of a deflate block with the extra bits after it: a literal
// byte, or a match's length with its distance.
struct DeflateToken {
    uint16_t symbol;           // 0 ... 255 a literal byte, 257 ... 285 a match's length
    uint16_t length_extra;     // the value of the length's extra bits
    uint16_t distance_symbol;  // 0 ... 29, for a match
    uint16_t distance_extra;   // the value of the distance's extra bits
};

// The state of one stream.  The rows go in from top to bottom.  bytes holds
// the finished bytes of the stream, which the caller may take away (and
// clear) between rows; they come a block at a time.
struct RowDeflater {
    int width;                         // pixels in a row
    std::vector<uint8_t> bytes;        // finished stream bytes not yet taken
    uint64_t bit_buffer;               // bits not yet a whole byte, lowest first
    int bit_count;
    std::vector<DeflateToken> tokens;  // the block being gathered
    uint32_t literal_frequency[literal_length_symbols];  // how often each symbol is in it
    uint32_t distance_frequency[distance_symbols];
    std::vector<DeflateToken> row_again;  // a row written as the row above again
    bool any_row;                      // whether a row went in yet
    PixelRow above;                    // the pixels of the row before
    std::size_t pixels_distance;       // how far back the last row written as its pixels begins
    uint32_t repeat_adler;             // Adler-32 of a row written as the row above again
    uint32_t adler;                    // Adler-32 of everything so far
};

// Starts a stream of rows of width pixels (at most 100,000): its zlib header.
void start_rows(RowDeflater& deflater, int width);
// Adds the next row; its runs add up to width pixels.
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
