// Deflating a picture of squares.
//
// A PNG's pixels are one zlib stream: every row as its filter byte and its
// pixels, compressed with deflate.  A general compressor hunts through a
// window for repeats and checksums every byte; for a whole world that is
// many times the work of drawing the picture.  This picture is plain squares
// and lines of text on paper, and its repeats are known before any search:
// most rows are the row above again, and a row is runs of one colour.  So
//
//   - a row the same as the row above is one match at the distance of a
//     row, cut into pieces of at most 258 bytes, deflate's longest match;
//   - any other row is its filter byte, then each run as its first pixel
//     (3 literal bytes) and a match of the rest at the distance of a pixel,
//     3 bytes (a run of one pixel is its 3 literals alone); but runs that
//     the row above has over the same pixels, as the rows of a ringed
//     square have but at its edges, go together as one match a row back.
//
// Everything is one block with deflate's fixed codes, which need no table
// in the stream.  Worked numbers, the default 8 pixels: a row is 704 pixels,
// 2,113 bytes with its filter byte.  A repeated row goes as eight matches of
// 258 bytes and one of 49, each 8 or 10 bits of length and 15 bits of
// distance (2,113 is distance code 22 and 10 extra bits): 209 bits against
// 16,904.  A square of 8 pixels in a new row goes as its first pixel, 3
// literals of 8 or 9 bits, and a match of 21 bytes at distance 3 (9 bits of
// length, 5 of distance): 38 to 41 bits against 192.
//
// The checksum goes the same way, without a byte-by-byte pass: a run's share
// of Adler-32 follows from its colour and length (see add_run_to_adler), a
// row's is joined to the stream's with zlib's adler32_combine, and a
// repeated row joins the one it repeats again.

#include "row_deflate.h"

#include <zlib.h>

#include <array>

namespace {

// The longest distance deflate can reach back, its window.
constexpr std::size_t window_size = 32768;
constexpr std::size_t shortest_match = 3;
constexpr std::size_t longest_match = 258;
constexpr std::size_t pixel_bytes = 3;
constexpr uint8_t filter_none = 0;
constexpr int end_of_block = 256;

// Deflate sends its codes' bits from the most significant one, into a stream
// that is otherwise filled from the lowest bit: the codes are kept reversed.
constexpr uint32_t reversed(uint32_t code, int length) {
    uint32_t bits = 0;
    for (int i = 0; i < length; ++i) bits |= ((code >> i) & 1u) << (length - 1 - i);
    return bits;
}

// The fixed code of a literal or length symbol.
constexpr BitCode fixed_symbol_code(int symbol) {
    if (symbol < 144) return {reversed(0x30 + symbol, 8), 8};
    if (symbol < 256) return {reversed(0x190 + symbol - 144, 9), 9};
    if (symbol < 280) return {reversed(symbol - 256, 7), 7};
    return {reversed(0xc0 + symbol - 280, 8), 8};
}

// A band of match lengths or distances: its first value and the extra bits
// that count from it.
struct Band {
    uint16_t first;
    uint8_t extra_bits;
};

// Length symbols 257 ... 285.
constexpr Band length_bands[] = {
    // first, extra bits
    {3, 0},   {4, 0},   {5, 0},   {6, 0},   {7, 0},   {8, 0},   {9, 0},   {10, 0},  {11, 1},  {13, 1},
    {15, 1},  {17, 1},  {19, 2},  {23, 2},  {27, 2},  {31, 2},  {35, 3},  {43, 3},  {51, 3},  {59, 3},
    {67, 4},  {83, 4},  {99, 4},  {115, 4}, {131, 5}, {163, 5}, {195, 5}, {227, 5}, {258, 0},
};

// Distance codes 0 ... 29, each sent in 5 bits.
constexpr Band distance_bands[] = {
    // first, extra bits
    {1, 0},     {2, 0},     {3, 0},     {4, 0},     {5, 1},      {7, 1},      {9, 2},      {13, 2},
    {17, 3},    {25, 3},    {33, 4},    {49, 4},    {65, 5},     {97, 5},     {129, 6},    {193, 6},
    {257, 7},   {385, 7},   {513, 8},   {769, 8},   {1025, 9},   {1537, 9},   {2049, 10},  {3073, 10},
    {4097, 11}, {6145, 11}, {8193, 12}, {12289, 12}, {16385, 13}, {24577, 13},
};
constexpr int length_band_count = static_cast<int>(sizeof length_bands / sizeof length_bands[0]);
constexpr int distance_band_count = static_cast<int>(sizeof distance_bands / sizeof distance_bands[0]);

// The last band that starts at or below value: 258 has a symbol of its own
// (285), which the band before would also reach with all its extra bits set.
constexpr int band_of(const Band* bands, int count, std::size_t value) {
    int band = count - 1;
    while (bands[band].first > value) --band;
    return band;
}

// A band's code followed by the extra bits of value within it.
constexpr BitCode with_extra_bits(BitCode code, Band band, std::size_t value) {
    return {code.bits | static_cast<uint32_t>(value - band.first) << code.length, code.length + band.extra_bits};
}

constexpr std::array<BitCode, 256> make_literal_codes() {
    std::array<BitCode, 256> codes{};
    for (int byte = 0; byte < 256; ++byte) codes[byte] = fixed_symbol_code(byte);
    return codes;
}

// Indexed by the length itself; 0 ... 2 are no match.
constexpr std::array<BitCode, longest_match + 1> make_length_codes() {
    std::array<BitCode, longest_match + 1> codes{};
    for (std::size_t length = shortest_match; length <= longest_match; ++length) {
        const int band = band_of(length_bands, length_band_count, length);
        codes[length] = with_extra_bits(fixed_symbol_code(257 + band), length_bands[band], length);
    }
    return codes;
}

constexpr std::array<BitCode, 256> literal_codes = make_literal_codes();
constexpr std::array<BitCode, longest_match + 1> length_codes = make_length_codes();

BitCode distance_code(std::size_t distance) {
    const int band = band_of(distance_bands, distance_band_count, distance);
    return with_extra_bits({reversed(static_cast<uint32_t>(band), 5), 5}, distance_bands[band], distance);
}

// Bits go out four whole bytes at a time; a code is at most 31 bits (a
// length of 8 + 5 and a distance of 5 + 13), so the buffer never holds more
// than 62.
constexpr int longest_code = 31;
static_assert(31 + longest_code < 64);

void put_bits(RowDeflater& deflater, uint64_t bits, int length) {
    deflater.bit_buffer |= bits << deflater.bit_count;
    deflater.bit_count += length;
    if (deflater.bit_count >= 32) {
        const std::size_t end = deflater.bytes.size();
        deflater.bytes.resize(end + 4);
        for (int i = 0; i < 4; ++i) deflater.bytes[end + i] = static_cast<uint8_t>(deflater.bit_buffer >> (8 * i));
        deflater.bit_buffer >>= 32;
        deflater.bit_count -= 32;
    }
}

void put_literal(RowDeflater& deflater, uint8_t byte) {
    put_bits(deflater, literal_codes[byte].bits, literal_codes[byte].length);
}

// A pixel's three bytes as literals, at most 27 bits in one go.
void put_pixel(RowDeflater& deflater, Colour c) {
    const BitCode red = literal_codes[c.red];
    const BitCode green = literal_codes[c.green];
    const BitCode blue = literal_codes[c.blue];
    put_bits(deflater,
             red.bits | static_cast<uint64_t>(green.bits) << red.length |
                 static_cast<uint64_t>(blue.bits) << (red.length + green.length),
             red.length + green.length + blue.length);
}

// A repeat of length bytes goes as matches deflate can hold: this is the
// first one's length, which keeps the last at 3 bytes or more.
std::size_t first_piece(std::size_t length) {
    if (length <= longest_match) return length;
    return length - longest_match < shortest_match ? length - shortest_match : longest_match;
}

// A match's length code and its distance's code, in one.
BitCode match_code(std::size_t piece, BitCode distance) {
    const BitCode code = length_codes[piece];
    return {code.bits | distance.bits << code.length, code.length + distance.length};
}

// A repeat of length bytes from distance back.
void put_match(RowDeflater& deflater, std::size_t length, BitCode distance) {
    while (length > 0) {
        const std::size_t piece = first_piece(length);
        const BitCode code = match_code(piece, distance);
        put_bits(deflater, code.bits, code.length);
        length -= piece;
    }
}

// Adler-32 of a row on its own, while it is made.  Its rule is a chain over
// the bytes: a starts at 1 and adds each byte, b adds each new a, both
// modulo 65521.  The sums are kept whole while the row is made and reduced
// once at its end: a row of L bytes takes a to at most 1 + 255 L and b to at
// most L times that, under 2^45 for a row of 100,000 pixels (L = 300,001).
struct RowAdler {
    uint64_t a;
    uint64_t b;
};

constexpr uint64_t adler_modulus = 65521;

void add_byte_to_adler(RowAdler& adler, uint8_t byte) {
    adler.a += byte;
    adler.b += adler.a;
}

uint32_t adler_value(const RowAdler& adler) {
    return static_cast<uint32_t>((adler.b % adler_modulus) << 16 | (adler.a % adler_modulus));
}

// n pixels of colour c, 3n bytes, in one step.  Over bytes x1 ... xm the
// chain adds x1 + ... + xm to a, and m a + (m x1 + (m - 1) x2 + ... + 1 xm)
// to b.  With m = 3n and the bytes red, green, blue n times over, the
// weights of pixel t (from 0) are 3(n - t), 3(n - t) - 1 and 3(n - t) - 2,
// so the weighted sum is 3 (red + green + blue) n (n + 1) / 2 less
// n (green + 2 blue).  One pixel (1, 2, 3) after a = 1, b = 0: the chain
// gives a = 2, 4, 7 and b = 2, 6, 13; the step gives a = 1 + 6 = 7 and
// b = 0 + 3 + 3 x 6 - (2 + 6) = 13.
void add_run_to_adler(RowAdler& adler, Colour c, uint64_t n) {
    const uint64_t sum = uint64_t{c.red} + c.green + c.blue;
    const uint64_t weighted = 3 * sum * (n * (n + 1) / 2) - n * (uint64_t{c.green} + 2 * uint64_t{c.blue});
    adler.b += 3 * n * adler.a + weighted;
    adler.a += n * sum;
}

bool same_row(const PixelRow& a, const PixelRow& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].length != b[i].length || !same_colour(a[i].colour, b[i].colour)) return false;
    }
    return true;
}

}  // namespace

void start_rows(RowDeflater& deflater, int width) {
    deflater = {};
    deflater.width = width;
    deflater.adler = static_cast<uint32_t>(adler32(0, nullptr, 0));
    const std::size_t stride = static_cast<std::size_t>(width) * pixel_bytes + 1;
    deflater.up_distance = distance_code(stride);
    deflater.left_distance = distance_code(pixel_bytes);
    // A whole row again, the same codes every time.
    for (std::size_t length = stride; length > 0 && stride <= window_size;) {
        const std::size_t piece = first_piece(length);
        deflater.row_repeat.push_back(match_code(piece, deflater.up_distance));
        length -= piece;
    }
    // The zlib header: deflate with a 32 kB window, no dictionary, and the
    // check bits that make it a multiple of 31 (0x7801 = 31 x 991).
    deflater.bytes.reserve(64 * 1024);
    deflater.bytes = {0x78, 0x01};
    // The only block: last block, fixed codes.
    put_bits(deflater, 0b011, 3);
}

void add_row_again(RowDeflater& deflater) {
    const std::size_t stride = static_cast<std::size_t>(deflater.width) * pixel_bytes + 1;
    if (stride > window_size) {
        // Too far back for deflate: the row goes in whole once more.
        const PixelRow row = deflater.above;
        deflater.any_row = false;
        add_row(deflater, row);
        return;
    }
    for (const BitCode code : deflater.row_repeat) put_bits(deflater, code.bits, code.length);
    deflater.adler = static_cast<uint32_t>(adler32_combine(deflater.adler, deflater.above_adler, static_cast<z_off_t>(stride)));
}

void add_row(RowDeflater& deflater, const PixelRow& row) {
    if (deflater.any_row && same_row(row, deflater.above)) {
        add_row_again(deflater);
        return;
    }
    const std::size_t stride = static_cast<std::size_t>(deflater.width) * pixel_bytes + 1;
    RowAdler adler{1, 0};
    put_literal(deflater, filter_none);
    add_byte_to_adler(adler, filter_none);
    // The runs that the row above has too, the same colour over the same
    // pixels, gather into one match a row back; the row above is walked
    // alongside, its run at index j covering the pixels from above_start.
    const bool reach_above = deflater.any_row && stride <= window_size;
    const PixelRow& above = deflater.above;
    std::size_t j = 0;
    int above_start = 0;
    int x = 0;
    std::size_t gathered = 0;
    const PixelRun* before = nullptr;
    const PixelRun* before_that = nullptr;
    for (const PixelRun& run : row) {
        if (run.length <= 0) continue;
        bool above_too = false;
        if (reach_above) {
            while (j < above.size() && above_start + above[j].length <= x) above_start += above[j++].length;
            above_too = j < above.size() && same_colour(above[j].colour, run.colour) &&
                        above_start + above[j].length >= x + run.length;
        }
        if (above_too) {
            gathered += static_cast<std::size_t>(run.length);
        } else {
            if (gathered > 0) put_match(deflater, gathered * pixel_bytes, deflater.up_distance);
            gathered = 0;
            std::size_t rest = static_cast<std::size_t>(run.length) * pixel_bytes;
            // The first pixel of a run repeats the pixel before where two
            // runs of one colour meet, and the last pixel of the run before
            // that where two colours take turns, as ink and paper do in a
            // line of letters or a ring and the square inside it.
            const bool joins_before = before != nullptr && same_colour(before->colour, run.colour);
            const std::size_t turn_distance = before != nullptr ? (static_cast<std::size_t>(before->length) + 1) * pixel_bytes : 0;
            if (joins_before) {
                // The whole run is a match a pixel back.
            } else if (before_that != nullptr && same_colour(before_that->colour, run.colour) && turn_distance <= window_size) {
                put_match(deflater, pixel_bytes, distance_code(turn_distance));
                rest -= pixel_bytes;
            } else {
                put_pixel(deflater, run.colour);
                rest -= pixel_bytes;
            }
            if (rest > 0) put_match(deflater, rest, deflater.left_distance);
        }
        add_run_to_adler(adler, run.colour, static_cast<uint64_t>(run.length));
        before_that = before;
        before = &run;
        x += run.length;
    }
    if (gathered > 0) put_match(deflater, gathered * pixel_bytes, deflater.up_distance);
    const uint32_t row_adler = adler_value(adler);
    deflater.adler = static_cast<uint32_t>(adler32_combine(deflater.adler, row_adler, static_cast<z_off_t>(stride)));
    deflater.above = row;
    deflater.above_adler = row_adler;
    deflater.any_row = true;
}

void finish_rows(RowDeflater& deflater) {
    const BitCode end = fixed_symbol_code(end_of_block);
    put_bits(deflater, end.bits, end.length);
    // The block ends within a byte; the checksum starts on the next one.
    for (; deflater.bit_count > 0; deflater.bit_count -= 8) {
        deflater.bytes.push_back(static_cast<uint8_t>(deflater.bit_buffer));
        deflater.bit_buffer >>= 8;
    }
    deflater.bit_count = 0;
    for (int shift = 24; shift >= 0; shift -= 8) deflater.bytes.push_back(static_cast<uint8_t>(deflater.adler >> shift));
}
