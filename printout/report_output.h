// The reports' output: texts and numbers formatted by hand into one large
// buffer that goes to the stream in big pieces.
//
// The reports are tens of thousands of lines of "%Nd" fields (a million
// ship lines for a large game); formatting each field through printf costs
// far more than the bytes themselves.  The functions here produce exactly
// what the printf formats named beside them produce, for every value of the
// types the records hold, and the reports' tests hold them against snprintf.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

constexpr std::size_t report_output_capacity = 1 << 18;

struct ReportOutput {
    std::FILE* out;
    std::size_t used;
    char bytes[report_output_capacity];
};

// The one buffer of the reports; output_start points it at a stream.
extern ReportOutput report_output;

void output_start(std::FILE* out);
// Hands what is buffered to the stream.
void output_flush();

inline void output_room(std::size_t count) {
    if (report_output.used + count > report_output_capacity) output_flush();
}

inline void put_char(char c) {
    output_room(1);
    report_output.bytes[report_output.used++] = c;
}

// count bytes as they are (at most report_output_capacity).
inline void put_bytes(const char* text, std::size_t count) {
    output_room(count);
    std::memcpy(report_output.bytes + report_output.used, text, count);
    report_output.used += count;
}

void put_text(const char* text);

// The number of decimal digits of a magnitude.
inline int decimal_length(uint64_t magnitude) {
    int length = 1;
    for (; magnitude >= 10; magnitude /= 10) ++length;
    return length;
}

// "%3d" of 0 to 999, three characters each: most numbers of the reports
// are bytes, and a copy of their text is far cheaper than its digits.
struct SmallDecimals {
    char text[1000][3];
};
constexpr SmallDecimals make_small_decimals() {
    SmallDecimals table{};
    for (int v = 0; v < 1000; ++v) {
        table.text[v][0] = v >= 100 ? static_cast<char>('0' + v / 100) : ' ';
        table.text[v][1] = v >= 10 ? static_cast<char>('0' + v / 10 % 10) : ' ';
        table.text[v][2] = static_cast<char>('0' + v % 10);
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
    if (value >= 0 && value < 1000 && width >= 3) {
        at = blanks_at(at, width - 3);
        std::memcpy(at, small_decimals.text[value], 3);
        return at + 3;
    }
    // Otherwise the digits are written last digit first.
    const bool negative = value < 0;
    // The magnitude as unsigned, so that the most negative value has one too.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const int digits = decimal_length(magnitude);
    at = blanks_at(at, width - digits - (negative ? 1 : 0));
    if (negative) *at++ = '-';
    char* const end = at + digits;
    at = end;
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    return end;
}

// "%-*d": value left-aligned in width characters (at most 64), never cut.
inline char* decimal_left_at(char* at, int64_t value, int width) {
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
    return report_output.bytes + report_output.used;
}

// Takes what was written from output_cursor up to end into the output.
inline void output_advance(char* end) { report_output.used = static_cast<std::size_t>(end - report_output.bytes); }

inline void put_decimal(int64_t value, int width) { output_advance(decimal_at(output_cursor(static_cast<std::size_t>(width) + 24), value, width)); }
inline void put_decimal_left(int64_t value, int width) {
    output_advance(decimal_left_at(output_cursor(static_cast<std::size_t>(width) + 24), value, width));
}
