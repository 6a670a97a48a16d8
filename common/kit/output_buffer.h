// The kit's output buffer: texts and numbers formatted in place into one
// large buffer that goes to the stream in big pieces.  The printout's
// reports and the dump's document are written through it.
//
// The reports are tens of thousands of lines of "%Nd" fields (a million
// ship lines for a large game), a dump as many records of twenty numbers;
// formatting each field through printf costs far more than the bytes
// themselves.  The writers here produce exactly what the printf formats
// named beside them produce, for every value of the types the records hold,
// and the tests hold them against snprintf.
//
// A write to the stream that fails is remembered, with its error number;
// from then on nothing more is handed to the stream, since it would go
// nowhere.  Whether a program ends at once or carries on and reports the
// failure at its end is the program's choice.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

constexpr std::size_t output_capacity = 1 << 18;

struct OutputBuffer {
    std::FILE* out;
    std::size_t used;
    int error;  // the error number of the first failed write to the stream, else 0
    char bytes[output_capacity];
};

// The one buffer of a program; output_start points it at a stream.
extern OutputBuffer output_buffer;

// Points the buffer at a stream, empty and without a failure.
void output_start(std::FILE* out);
// Hands what is buffered to the stream.  Returns the error number of the
// first failed write, 0 while there was none.
int output_flush();
// The error number of the first failed write, 0 while there was none.
inline int output_error() { return output_buffer.error; }

inline void output_room(std::size_t count) {
    if (output_buffer.used + count > output_capacity) output_flush();
}

inline void put_char(char c) {
    output_room(1);
    output_buffer.bytes[output_buffer.used++] = c;
}

// count bytes as they are; a piece larger than half the buffer goes to the
// stream straight after what is buffered.
void put_large_bytes(const char* text, std::size_t count);
inline void put_bytes(const char* text, std::size_t count) {
    if (count > output_capacity / 2) {
        put_large_bytes(text, count);
        return;
    }
    output_room(count);
    std::memcpy(output_buffer.bytes + output_buffer.used, text, count);
    output_buffer.used += count;
}

void put_text(const char* text);

// "%3d" and "%-3d" of -99 to 999, three characters each, at value + 99:
// most numbers of the reports are bytes or places relative to a country
// (-43 to 44), and a copy of their text is far cheaper than its digits.
constexpr int small_decimal_low = -99;
constexpr int small_decimal_high = 999;
struct SmallDecimals {
    char right[small_decimal_high - small_decimal_low + 1][3];
    char left[small_decimal_high - small_decimal_low + 1][3];
};
constexpr SmallDecimals make_small_decimals() {
    SmallDecimals table{};
    for (int v = small_decimal_low; v <= small_decimal_high; ++v) {
        // The digits with a minus sign before them, as "%d" writes them.
        char digits[4] = {};
        int length = 0;
        const int magnitude = v < 0 ? -v : v;
        if (v < 0) digits[length++] = '-';
        if (magnitude >= 100) digits[length++] = static_cast<char>('0' + magnitude / 100);
        if (magnitude >= 10) digits[length++] = static_cast<char>('0' + magnitude / 10 % 10);
        digits[length++] = static_cast<char>('0' + magnitude % 10);
        char* right = table.right[v - small_decimal_low];
        char* left = table.left[v - small_decimal_low];
        for (int k = 0; k < 3; ++k) {
            right[k] = k < 3 - length ? ' ' : digits[k - (3 - length)];
            left[k] = k < length ? digits[k] : ' ';
        }
    }
    return table;
}
inline constexpr SmallDecimals small_decimals = make_small_decimals();

// The writers below put their text at a place in the buffer and return the
// place after it; the caller has made the room (a line's worth at most), so
// that a whole line is formatted with one pointer and no check per field.

// count blanks (at most 64).
inline char* blanks_at(char* at, int count) {
    static constexpr char blanks[] = "                                                                ";
    if (count <= 0) return at;
    if (count <= 8) {
        // A copy of a fixed size is a single store; only count of them count.
        std::memcpy(at, blanks, 8);
    } else {
        std::memcpy(at, blanks, static_cast<std::size_t>(count));
    }
    return at + count;
}

// "%*d": value right-aligned in width characters (at most 64), never cut.
inline char* decimal_at(char* at, int64_t value, int width) {
    if (value >= small_decimal_low && value <= small_decimal_high && width >= 3) {
        at = blanks_at(at, width - 3);
        std::memcpy(at, small_decimals.right[value - small_decimal_low], 3);
        return at + 3;
    }
    // Otherwise the digits, as "%d" writes them, and the blanks before them.
    char digits[24];
    const std::size_t length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    at = blanks_at(at, width - static_cast<int>(length));
    std::memcpy(at, digits, length);
    return at + length;
}

// "%-*d": value left-aligned in width characters (at most 64), never cut.
inline char* decimal_left_at(char* at, int64_t value, int width) {
    if (value >= small_decimal_low && value <= small_decimal_high && width >= 3) {
        std::memcpy(at, small_decimals.left[value - small_decimal_low], 3);
        return blanks_at(at + 3, width - 3);
    }
    char* const end = decimal_at(at, value, 0);
    return blanks_at(end, width - static_cast<int>(end - at));
}

template <std::size_t size>
inline char* text_at(char* at, const char (&text)[size]) {
    std::memcpy(at, text, size - 1);
    return at + size - 1;
}

// The place where the next text goes, with room for count bytes.
inline char* output_cursor(std::size_t count) {
    output_room(count);
    return output_buffer.bytes + output_buffer.used;
}

// Takes what was written from output_cursor up to end into the output.
inline void output_advance(char* end) { output_buffer.used = static_cast<std::size_t>(end - output_buffer.bytes); }

inline void put_decimal(int64_t value, int width) { output_advance(decimal_at(output_cursor(static_cast<std::size_t>(width) + 24), value, width)); }
