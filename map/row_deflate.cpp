// Deflating a picture of squares.
//
// A PNG's pixels are one zlib stream: every row as its filter byte and its
// filtered pixels, compressed with deflate.  A general compressor hunts
// through a window for repeats and checksums every byte; for a whole world
// that is many times the work of drawing the picture.  This picture is plain
// squares and lines of text on paper, and its repeats are known before any
// search: most rows are the row above again, and a row is runs of one
// colour.  So
//
//   - a row the same as the row above goes with the filter "up", which
//     leaves its filter byte and then only zeros: one zero and a match of
//     the rest one byte back;
//   - any other row goes with the filter "none": its filter byte, then each
//     run as its first pixel (3 literal bytes) and a match of the rest at
//     the distance of a pixel, 3 bytes.  A run's first pixel is a match too
//     where it repeats the last pixel of the run before the run before, as
//     ink and paper take turns in a line of letters; and the runs that the
//     last row written as pixels has over the same pixels go together as one
//     match back to it, as the rows of a ringed square are the same but at
//     the ring's edges.
//
// The symbols are gathered into blocks of about 8,000 and each block is
// written with the codes that fit it best (deflate's dynamic codes), which
// makes the many long matches of a picture cost a few bits each.  Worked
// numbers, the default 8 pixels: a row is 704 pixels, 2,113 bytes with its
// filter byte.  Again with "up" it is a filter byte of 2, a zero, and 2,111
// zeros one byte back: eight matches of 258 bytes and one of 47, 11 symbols
// for 2,113 bytes.  A square of 8 pixels in a new row is 3 literals and one
// match of 21 bytes 3 bytes back.
//
// The checksum goes the same way, without a byte-by-byte pass: a run's share
// of Adler-32 follows from its colour and length (see add_run_to_adler), a
// row's is joined to the stream's with zlib's adler32_combine, and every
// row written as the row above again has the same.

#include "row_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>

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

// The stream's own state, behind RowDeflater.
struct RowStream {
    int width;                         // pixels in a row
    uint64_t bit_buffer;               // bits not yet a whole byte, lowest first
    int bit_count;
    std::vector<DeflateToken> tokens;  // the block being gathered
    uint32_t literal_frequency[literal_length_symbols];  // how often each symbol is in it
    uint32_t distance_frequency[distance_symbols];
    std::vector<DeflateToken> row_again;  // a row written as the row above again
    // How often each symbol is in row_again, for the block's frequencies:
    // (symbol, count), a few of them.
    std::vector<std::pair<uint16_t, uint32_t>> row_again_literals;
    std::vector<std::pair<uint16_t, uint32_t>> row_again_distances;
    bool any_row;                      // whether a row went in yet
    PixelRow above;                    // the pixels of the row before
    std::size_t pixels_distance;       // how far back the last row written as its pixels begins
    uint32_t repeat_adler;             // Adler-32 of a row written as the row above again
    uint32_t adler;                    // Adler-32 of everything so far
};

RowDeflater::RowDeflater() = default;
RowDeflater::~RowDeflater() = default;

namespace {

// The longest distance deflate can reach back, its window.
constexpr std::size_t window_size = 32768;
constexpr std::size_t shortest_match = 3;
constexpr std::size_t longest_match = 258;
constexpr std::size_t pixel_bytes = 3;
constexpr uint8_t filter_none = 0;
constexpr uint8_t filter_up = 2;

// Deflate's codes are at most 15 bits long.
constexpr int end_of_block = 256;
constexpr int first_length_symbol = 257;
constexpr int longest_code = 15;
// The symbols gathered into one block before it is written.
constexpr std::size_t block_tokens = 8192;

// The code lengths of a block's codes are sent in a code of their own: the
// lengths 0 ... 15 as its symbols (its run-length symbols 16 ... 18 are not
// used), each of its own lengths in 3 bits, in this order.
constexpr int code_length_symbols = 19;
constexpr int longest_code_length_code = 7;
constexpr int code_length_order[code_length_symbols] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                         11, 4, 12, 3, 13, 2, 14, 1, 15};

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

// Distance symbols 0 ... 29.
constexpr Band distance_bands[] = {
    // first, extra bits
    {1, 0},     {2, 0},     {3, 0},     {4, 0},     {5, 1},      {7, 1},      {9, 2},      {13, 2},
    {17, 3},    {25, 3},    {33, 4},    {49, 4},    {65, 5},     {97, 5},     {129, 6},    {193, 6},
    {257, 7},   {385, 7},   {513, 8},   {769, 8},   {1025, 9},   {1537, 9},   {2049, 10},  {3073, 10},
    {4097, 11}, {6145, 11}, {8193, 12}, {12289, 12}, {16385, 13}, {24577, 13},
};
constexpr int length_band_count = static_cast<int>(sizeof length_bands / sizeof length_bands[0]);
constexpr int distance_band_count = static_cast<int>(sizeof distance_bands / sizeof distance_bands[0]);
static_assert(first_length_symbol + length_band_count == literal_length_symbols);
static_assert(distance_band_count == distance_symbols);

// The last band that starts at or below value: 258 has a symbol of its own
// (285), which the band before would also reach with all its extra bits set.
constexpr int band_of(const Band* bands, int count, std::size_t value) {
    int band = count - 1;
    while (bands[band].first > value) --band;
    return band;
}

// The length symbol of each match length, 3 ... 258.
constexpr std::array<uint8_t, longest_match + 1> make_length_bands() {
    std::array<uint8_t, longest_match + 1> bands{};
    for (std::size_t length = shortest_match; length <= longest_match; ++length) {
        bands[length] = static_cast<uint8_t>(band_of(length_bands, length_band_count, length));
    }
    return bands;
}
constexpr std::array<uint8_t, longest_match + 1> length_band = make_length_bands();

// The distance symbol of each distance: the first 256 from a table of their
// own; from 257 on every band starts one past a multiple of 128, so the
// distance less one, divided by 128, finds it (12,289 and 12,290 are both
// symbol 27; 12,288 is 26).
constexpr std::size_t near_distances = 256;
constexpr std::array<uint8_t, near_distances + 1> make_near_distance_bands() {
    std::array<uint8_t, near_distances + 1> bands{};
    for (std::size_t d = 1; d <= near_distances; ++d) bands[d] = static_cast<uint8_t>(band_of(distance_bands, distance_band_count, d));
    return bands;
}
constexpr std::array<uint8_t, window_size / 128> make_far_distance_bands() {
    std::array<uint8_t, window_size / 128> bands{};
    for (std::size_t k = near_distances / 128; k < window_size / 128; ++k) {
        bands[k] = static_cast<uint8_t>(band_of(distance_bands, distance_band_count, k * 128 + 1));
    }
    return bands;
}
constexpr std::array<uint8_t, near_distances + 1> near_distance_band = make_near_distance_bands();
constexpr std::array<uint8_t, window_size / 128> far_distance_band = make_far_distance_bands();

int distance_band_of(std::size_t distance) {
    return distance <= near_distances ? near_distance_band[distance] : far_distance_band[(distance - 1) / 128];
}

// A code as it goes into the stream: its bits lowest first, and how many.
struct BitCode {
    uint32_t bits;
    int length;
};

// Deflate sends its codes' bits from the most significant one, into a stream
// that is otherwise filled from the lowest bit: the codes are kept reversed.
uint32_t reversed(uint32_t code, int length) {
    uint32_t bits = 0;
    for (int i = 0; i < length; ++i) bits |= ((code >> i) & 1u) << (length - 1 - i);
    return bits;
}

// Bits go out four whole bytes at a time; at most 32 at a time go in, so the
// buffer never holds more than 63.
void put_bits(RowDeflater& deflater, uint64_t bits, int length) {
    deflater.stream->bit_buffer |= bits << deflater.stream->bit_count;
    deflater.stream->bit_count += length;
    if (deflater.stream->bit_count >= 32) {
        const std::size_t end = deflater.bytes.size();
        deflater.bytes.resize(end + 4);
        for (int i = 0; i < 4; ++i) deflater.bytes[end + i] = static_cast<uint8_t>(deflater.stream->bit_buffer >> (8 * i));
        deflater.stream->bit_buffer >>= 32;
        deflater.stream->bit_count -= 32;
    }
}

void put_code(RowDeflater& deflater, BitCode code) { put_bits(deflater, code.bits, code.length); }

// The codes of a prefix code given by its lengths, as deflate assigns them:
// shorter codes first, and within a length in the order of the symbols.
void assign_codes(const uint8_t* lengths, int count, BitCode* codes) {
    int length_count[longest_code + 1] = {};
    for (int s = 0; s < count; ++s) ++length_count[lengths[s]];
    length_count[0] = 0;
    uint32_t next[longest_code + 1] = {};
    uint32_t code = 0;
    for (int length = 1; length <= longest_code; ++length) {
        code = (code + length_count[length - 1]) << 1;
        next[length] = code;
    }
    for (int s = 0; s < count; ++s) {
        codes[s] = {lengths[s] == 0 ? 0 : reversed(next[lengths[s]]++, lengths[s]), lengths[s]};
    }
}

// Deflate wants two codes at least in each of a block's codes (one code of
// one bit is a code with a hole, which not every reader takes): a symbol
// that was not used gets a frequency of 1 where fewer than two were used.
void make_two_used(uint32_t* frequencies, int count) {
    int used = 0;
    for (int s = 0; s < count; ++s) used += frequencies[s] > 0;
    for (int s = 0; s < count && used < 2; ++s) {
        if (frequencies[s] == 0) {
            frequencies[s] = 1;
            ++used;
        }
    }
}

void add_token(RowDeflater& deflater, DeflateToken token) {
    deflater.stream->tokens.push_back(token);
    ++deflater.stream->literal_frequency[token.symbol];
    if (token.symbol > end_of_block) ++deflater.stream->distance_frequency[token.distance_symbol];
}

void add_literal(RowDeflater& deflater, uint8_t byte) { add_token(deflater, {byte, 0, 0, 0}); }

// A repeat of length bytes from distance back, in matches deflate can hold;
// the last piece is kept at 3 bytes or more.
void add_match(RowDeflater& deflater, std::size_t length, std::size_t distance) {
    const int d = distance_band_of(distance);
    const auto distance_extra = static_cast<uint16_t>(distance - distance_bands[d].first);
    while (length > 0) {
        std::size_t piece = length;
        if (piece > longest_match) piece = length - longest_match < shortest_match ? length - shortest_match : longest_match;
        const int band = length_band[piece];
        add_token(deflater, {static_cast<uint16_t>(first_length_symbol + band),
                             static_cast<uint16_t>(piece - length_bands[band].first), static_cast<uint16_t>(d),
                             distance_extra});
        length -= piece;
    }
}

// Writes the block gathered so far, with its own codes.
void write_block(RowDeflater& deflater, bool last) {
    uint32_t literal_frequency[literal_length_symbols];
    uint32_t distance_frequency[distance_symbols];
    std::copy(std::begin(deflater.stream->literal_frequency), std::end(deflater.stream->literal_frequency), literal_frequency);
    std::copy(std::begin(deflater.stream->distance_frequency), std::end(deflater.stream->distance_frequency), distance_frequency);
    std::fill(std::begin(deflater.stream->literal_frequency), std::end(deflater.stream->literal_frequency), 0);
    std::fill(std::begin(deflater.stream->distance_frequency), std::end(deflater.stream->distance_frequency), 0);
    literal_frequency[end_of_block] = 1;
    make_two_used(literal_frequency, literal_length_symbols);
    make_two_used(distance_frequency, distance_symbols);
    // Both codes' lengths, one after the other, as the block header sends them.
    uint8_t lengths[literal_length_symbols + distance_symbols];
    prefix_code_lengths(literal_frequency, literal_length_symbols, longest_code, lengths);
    prefix_code_lengths(distance_frequency, distance_symbols, longest_code, lengths + literal_length_symbols);
    int literal_count = literal_length_symbols;
    while (lengths[literal_count - 1] == 0) --literal_count;
    int distance_count = distance_symbols;
    while (lengths[literal_length_symbols + distance_count - 1] == 0) --distance_count;
    uint8_t sent[literal_length_symbols + distance_symbols];
    std::copy(lengths, lengths + literal_count, sent);
    std::copy(lengths + literal_length_symbols, lengths + literal_length_symbols + distance_count, sent + literal_count);
    const int sent_count = literal_count + distance_count;

    uint32_t length_frequency[code_length_symbols] = {};
    for (int i = 0; i < sent_count; ++i) ++length_frequency[sent[i]];
    make_two_used(length_frequency, code_length_symbols);
    uint8_t length_lengths[code_length_symbols];
    prefix_code_lengths(length_frequency, code_length_symbols, longest_code_length_code, length_lengths);
    int length_lengths_count = code_length_symbols;
    while (length_lengths_count > 4 && length_lengths[code_length_order[length_lengths_count - 1]] == 0) --length_lengths_count;

    BitCode literal_codes[literal_length_symbols];
    BitCode distance_codes[distance_symbols];
    BitCode length_codes[code_length_symbols];
    assign_codes(lengths, literal_length_symbols, literal_codes);
    assign_codes(lengths + literal_length_symbols, distance_symbols, distance_codes);
    assign_codes(length_lengths, code_length_symbols, length_codes);

    // The header: last block or not, dynamic codes (2), the counts, the code
    // of the lengths, and the lengths.
    put_bits(deflater, last ? 1 : 0, 1);
    put_bits(deflater, 2, 2);
    put_bits(deflater, static_cast<uint64_t>(literal_count - first_length_symbol), 5);
    put_bits(deflater, static_cast<uint64_t>(distance_count - 1), 5);
    put_bits(deflater, static_cast<uint64_t>(length_lengths_count - 4), 4);
    for (int i = 0; i < length_lengths_count; ++i) put_bits(deflater, length_lengths[code_length_order[i]], 3);
    for (int i = 0; i < sent_count; ++i) put_code(deflater, length_codes[sent[i]]);

    // A match goes in two pieces of at most 20 and 28 bits: the length's
    // code and extra bits, the distance's code and extra bits.
    for (const DeflateToken& token : deflater.stream->tokens) {
        const BitCode symbol = literal_codes[token.symbol];
        if (token.symbol <= end_of_block) {
            put_code(deflater, symbol);
            continue;
        }
        put_bits(deflater, symbol.bits | uint64_t{token.length_extra} << symbol.length,
                 symbol.length + length_bands[token.symbol - first_length_symbol].extra_bits);
        const BitCode distance = distance_codes[token.distance_symbol];
        put_bits(deflater, distance.bits | uint64_t{token.distance_extra} << distance.length,
                 distance.length + distance_bands[token.distance_symbol].extra_bits);
    }
    put_code(deflater, literal_codes[end_of_block]);
    deflater.stream->tokens.clear();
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

uint32_t adler_value(const RowAdler& adler) {
    return static_cast<uint32_t>((adler.b % adler_modulus) << 16 | (adler.a % adler_modulus));
}

void join_adler(RowDeflater& deflater, uint32_t row_adler) {
    const auto stride = static_cast<z_off_t>(deflater.stream->width) * static_cast<z_off_t>(pixel_bytes) + 1;
    deflater.stream->adler = static_cast<uint32_t>(adler32_combine(deflater.stream->adler, row_adler, stride));
}

void end_of_row(RowDeflater& deflater) {
    if (deflater.stream->tokens.size() >= block_tokens) write_block(deflater, false);
}

// The tree of Huffman's construction for weights sorted from the lightest:
// the depth of each leaf.  Leaves are nodes 0 ... n - 1, the joined nodes
// follow in the order they are made, which is also the order of their
// weights, so the two lightest are always at the head of one of the two.
std::vector<int> leaf_depths(const std::vector<uint64_t>& sorted_weights) {
    const int n = static_cast<int>(sorted_weights.size());
    std::vector<uint64_t> weight(sorted_weights);
    weight.resize(2 * n - 1);
    std::vector<int> parent(2 * n - 1, -1);
    int leaf = 0;
    int joined = n;
    for (int made = n; made < 2 * n - 1; ++made) {
        int lightest[2];
        for (int& pick : lightest) {
            if (leaf < n && (joined >= made || weight[leaf] <= weight[joined])) {
                pick = leaf++;
            } else {
                pick = joined++;
            }
        }
        weight[made] = weight[lightest[0]] + weight[lightest[1]];
        parent[lightest[0]] = made;
        parent[lightest[1]] = made;
    }
    // A parent is made after its children: from the root down, each depth
    // is its parent's and one.
    std::vector<int> depth(2 * n - 1, 0);
    for (int node = 2 * n - 3; node >= 0; --node) depth[node] = depth[parent[node]] + 1;
    depth.resize(n);
    return depth;
}

}  // namespace

void prefix_code_lengths(const uint32_t* frequencies, int count, int limit, uint8_t* lengths) {
    std::vector<int> symbols;
    for (int s = 0; s < count; ++s) {
        lengths[s] = 0;
        if (frequencies[s] > 0) symbols.push_back(s);
    }
    if (symbols.size() == 1) {
        lengths[symbols[0]] = 1;
        return;
    }
    std::stable_sort(symbols.begin(), symbols.end(), [&](int a, int b) { return frequencies[a] < frequencies[b]; });
    std::vector<uint64_t> weights;
    for (int s : symbols) weights.push_back(frequencies[s]);
    // Where Huffman's code runs longer than the limit, the weights are
    // halved (none below 1) until it does not: the rarest symbols draw
    // closer to the others, and the tree grows flatter.
    for (;;) {
        const std::vector<int> depth = leaf_depths(weights);
        if (*std::max_element(depth.begin(), depth.end()) <= limit) {
            for (std::size_t i = 0; i < symbols.size(); ++i) lengths[symbols[i]] = static_cast<uint8_t>(depth[i]);
            return;
        }
        for (uint64_t& w : weights) w = std::max<uint64_t>(1, w / 2);
    }
}

void start_rows(RowDeflater& deflater, int width) {
    deflater.bytes.clear();
    deflater.stream = std::make_unique<RowStream>();
    deflater.stream->width = width;
    deflater.stream->adler = static_cast<uint32_t>(adler32(0, nullptr, 0));
    RowAdler repeat{1, 0};
    add_byte_to_adler(repeat, filter_up);
    add_run_to_adler(repeat, {0, 0, 0}, static_cast<uint64_t>(width));
    deflater.stream->repeat_adler = adler_value(repeat);
    // With the filter "up" each byte is written less the one above it: a row
    // the same as the row above is its filter byte, then zeros.  Its symbols
    // are the same every time.
    add_literal(deflater, filter_up);
    add_literal(deflater, 0);
    const std::size_t zeros = static_cast<std::size_t>(width) * pixel_bytes - 1;
    if (zeros >= shortest_match) {
        add_match(deflater, zeros, 1);
    } else {
        for (std::size_t i = 0; i < zeros; ++i) add_literal(deflater, 0);
    }
    RowStream& stream = *deflater.stream;
    stream.row_again.swap(stream.tokens);
    for (int symbol = 0; symbol < literal_length_symbols; ++symbol) {
        if (stream.literal_frequency[symbol] > 0) {
            stream.row_again_literals.push_back({static_cast<uint16_t>(symbol), stream.literal_frequency[symbol]});
        }
    }
    for (int symbol = 0; symbol < distance_symbols; ++symbol) {
        if (stream.distance_frequency[symbol] > 0) {
            stream.row_again_distances.push_back({static_cast<uint16_t>(symbol), stream.distance_frequency[symbol]});
        }
    }
    stream.tokens.reserve(block_tokens + static_cast<std::size_t>(width) * pixel_bytes + 1);
    std::fill(std::begin(deflater.stream->literal_frequency), std::end(deflater.stream->literal_frequency), 0);
    std::fill(std::begin(deflater.stream->distance_frequency), std::end(deflater.stream->distance_frequency), 0);
    // The zlib header: deflate with a 32 kB window, no dictionary, and the
    // check bits that make it a multiple of 31 (0x7801 = 31 x 991).
    deflater.bytes = {0x78, 0x01};
}

void add_row_again(RowDeflater& deflater) {
    RowStream& stream = *deflater.stream;
    stream.tokens.insert(stream.tokens.end(), stream.row_again.begin(), stream.row_again.end());
    for (const auto& [symbol, count] : stream.row_again_literals) stream.literal_frequency[symbol] += count;
    for (const auto& [symbol, count] : stream.row_again_distances) stream.distance_frequency[symbol] += count;
    join_adler(deflater, deflater.stream->repeat_adler);
    deflater.stream->pixels_distance += static_cast<std::size_t>(deflater.stream->width) * pixel_bytes + 1;
    end_of_row(deflater);
}

void add_row(RowDeflater& deflater, const PixelRow& row) {
    RowAdler adler{1, 0};
    add_literal(deflater, filter_none);
    add_byte_to_adler(adler, filter_none);
    // The runs that the last row written as pixels has too, the same colour
    // over the same pixels, gather into one match back to it; that row's
    // runs (the row above's: the rows between repeat it) are walked
    // alongside, the one at index j covering the pixels from above_start.
    const bool reach_above = deflater.stream->any_row && deflater.stream->pixels_distance <= window_size;
    const PixelRow& above = deflater.stream->above;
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
            if (gathered > 0) add_match(deflater, gathered * pixel_bytes, deflater.stream->pixels_distance);
            gathered = 0;
            std::size_t rest = static_cast<std::size_t>(run.length) * pixel_bytes;
            const std::size_t turn_distance =
                before != nullptr ? (static_cast<std::size_t>(before->length) + 1) * pixel_bytes : 0;
            if (before != nullptr && same_colour(before->colour, run.colour)) {
                // Two runs of one colour meet: the whole run repeats the pixel before.
            } else if (before_that != nullptr && same_colour(before_that->colour, run.colour) &&
                       turn_distance <= window_size) {
                add_match(deflater, pixel_bytes, turn_distance);
                rest -= pixel_bytes;
            } else {
                add_literal(deflater, run.colour.red);
                add_literal(deflater, run.colour.green);
                add_literal(deflater, run.colour.blue);
                rest -= pixel_bytes;
            }
            if (rest >= shortest_match) add_match(deflater, rest, pixel_bytes);
        }
        add_run_to_adler(adler, run.colour, static_cast<uint64_t>(run.length));
        before_that = before;
        before = &run;
        x += run.length;
    }
    if (gathered > 0) add_match(deflater, gathered * pixel_bytes, deflater.stream->pixels_distance);
    join_adler(deflater, adler_value(adler));
    deflater.stream->above = row;
    deflater.stream->pixels_distance = static_cast<std::size_t>(deflater.stream->width) * pixel_bytes + 1;
    deflater.stream->any_row = true;
    end_of_row(deflater);
}

void finish_rows(RowDeflater& deflater) {
    write_block(deflater, true);
    // The block ends within a byte; the checksum starts on the next one.
    for (; deflater.stream->bit_count > 0; deflater.stream->bit_count -= 8) {
        deflater.bytes.push_back(static_cast<uint8_t>(deflater.stream->bit_buffer));
        deflater.stream->bit_buffer >>= 8;
    }
    deflater.stream->bit_count = 0;
    for (int shift = 24; shift >= 0; shift -= 8) deflater.bytes.push_back(static_cast<uint8_t>(deflater.stream->adler >> shift));
}
