// The JSON reader: a document taken from its input (document_input.h) and
// handed over one value at a time to the caller's events, a SAX parser:
//
//     events.value(v)        a string, number, true, false or null, or the
//                            start of an object or array (v.got says which)
//     events.key(name)       an object's member name (a string_view that holds
//                            until the event returns)
//     events.end_container() the end of the latest object or array
//     events.syntax_error(place, words)
//                            the document is no JSON from `place` on
//
// each returning false to stop the reading (all but syntax_error).  It reads
// JSON exactly as the JSON library (nlohmann-json) reads it: the same
// tokens, the same values (an integer beyond 64 bits and every fraction or
// exponent as a double, by strtod), the same UTF-8 checks, a byte order mark
// allowed at the start and a zero byte taken for the end; so that every
// value and every message is the one the library gives.  It is not the library's own parser
// because that one takes a character at a time through an iterator and
// builds each token twice, which made it the whole cost of a load; this one
// looks at a byte once where it can, scans a string to its closing quote and
// copies it whole, and reads small integers itself.
//
// A syntax error's words are the library's.  The library is given the state
// the reader was in at the latest string or number before the error (a few
// bytes that leave its parser with the same objects and arrays open,
// expecting the same), and the document from there on, and what it says is
// the message (document_reader.cpp).  From there, because the library's
// words quote what it read since the latest string or number began.  The
// place is the last byte it read, as it always was.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "document_input.h"

// What a value is.
enum class JsonGot : uint8_t { integer, floating, string, boolean, null, object, array };

struct JsonValue {
    JsonGot got;
    bool beyond_int64;  // an integer too large for int64: a floating value whose text has no . e E
    int64_t integer;
    double number;
    const std::string* text;  // a string's bytes, or a floating value's text as written
    bool boolean;
};

// What the reader expected where a string or number began.
enum class JsonExpected : uint8_t {
    top_value,     // the document's value
    first_item,    // an array's first value, or ]
    next_item,     // a value after , in an array
    member_value,  // a value after :
    first_key,     // a member name, or }, after {
    next_key,      // a member name after , in an object
};

// Where the library is to take up the document: the place of the latest
// string or number (0 before the first), what was expected there, and the
// objects and arrays open there, outermost first (1: an array).
struct JsonReplayStart {
    DocumentPlace from;
    JsonExpected expected;
    std::vector<uint8_t> in_array;
};

// The library's words for the document's syntax error, and the place of the
// last byte the library read.  False when the input failed meanwhile
// (input.error): a failed read is no syntax error.
bool describe_syntax_error(DocumentInput& input, const JsonReplayStart& start, DocumentPlace& place, std::string& words);

// The library's words for an error (its exception's what()) as krvload
// shows them: without the library's own prefix and position.
std::string library_words(std::string what);

namespace json_reading {

// What a byte is inside a string: an ASCII character taken as it is, the
// closing quote, a backslash, a control character (never allowed raw), or
// a byte of a multi-byte character (checked when the string is decoded).
enum StringByte : uint8_t { string_plain, string_quote, string_backslash, string_control, string_high };

struct StringBytes {
    StringByte of[256];
};
constexpr StringBytes make_string_bytes() {
    StringBytes table{};
    for (int c = 0; c < 256; ++c) {
        table.of[c] = c < 0x20 ? string_control : c >= 0x80 ? string_high : string_plain;
    }
    table.of[static_cast<unsigned char>('"')] = string_quote;
    table.of[static_cast<unsigned char>('\\')] = string_backslash;
    return table;
}
inline constexpr StringBytes string_bytes = make_string_bytes();

// How many of the eight bytes at p, from the first on, are plain in a
// string (string_plain in the table above: 0x20 ... 0x7F but the quote and
// the backslash), found in one 64-bit word: a byte is flagged where it is
// the quote or the backslash (x ^ c has a zero byte there), below 0x20, or
// at or above 0x80.  The zero-byte test can also flag a byte after a flagged
// one (its borrow runs on), never one before, so the lowest flag is the
// first byte that is not plain.  The reader's test holds this against the
// table at every position of a word.
inline int plain_bytes_at(const unsigned char* p) {
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    uint64_t x;
    std::memcpy(&x, p, 8);
    constexpr uint64_t ones = 0x0101010101010101u;
    constexpr uint64_t highs = 0x8080808080808080u;
    const auto zero_byte = [](uint64_t y) { return (y - ones) & ~y & highs; };
    const uint64_t flagged = zero_byte(x ^ (ones * '"')) | zero_byte(x ^ (ones * '\\')) | ((x - ones * 0x20) & ~x & highs) |
                             (x & highs);
    return flagged == 0 ? 8 : std::countr_zero(flagged) / 8;
}

inline bool is_blank(unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

// A string's bytes between its quotes, escapes and all, into text: false
// where the library would refuse them (document_reader.cpp).
bool decode_string(const unsigned char* from, const unsigned char* to, std::string& text);

// A number's text as the library takes it: an integer within 64 bits, or
// else a double by strtod.  False for a double that is not finite.
bool convert_number(const unsigned char* from, const unsigned char* to, bool integral, JsonValue& value,
                    std::string& text);

struct Reader {
    DocumentInput& input;
    std::string text;      // the latest string or member name, or a floating value's text
    // The open objects and arrays, innermost last (1: an array).  Bytes, not
    // a vector<bool>, whose bits cost a shift and a mask at every bracket.
    std::vector<uint8_t> in_array;

    // The latest string or number: its place, what was expected there, how
    // many of the objects and arrays open there are still open, and the
    // ones closed since (innermost first).
    DocumentPlace replay_from = 0;
    JsonExpected replay_expected = JsonExpected::top_value;
    std::size_t replay_open = 0;
    std::vector<uint8_t> replay_closed;

    // The next byte that is not a blank, held at input.at; -1 at the end.
    int next_token() {
        for (;;) {
            while (input.at < input.end) {
                const unsigned char c = input.bytes[input.at];
                if (!is_blank(c)) return c;
                ++input.at;
            }
            std::size_t hold = input.at;
            if (!read_more_document(input, hold)) return -1;
        }
    }

    // The byte at bytes[i] of a token that began at bytes[start], reading
    // more if need be (both indices move with the buffer); -1 at the end.
    int byte_of_token(std::size_t& start, std::size_t& i) {
        if (i < input.end) return input.bytes[i];
        return byte_after_more(start, i);
    }
    int byte_after_more(std::size_t& start, std::size_t& i) {
        while (i >= input.end) {
            std::size_t hold = start;
            const bool more = read_more_document(input, hold);
            i -= start - hold;
            start = hold;
            if (!more) return -1;
        }
        return input.bytes[i];
    }

    // A string or number begins at input.at.
    void replay_point(JsonExpected where) {
        replay_from = document_place(input, input.at);
        input.reader_kept = replay_from;
        replay_expected = where;
        replay_open = in_array.size();
        replay_closed.clear();
    }

    void close_container() {
        if (in_array.size() == replay_open) {
            replay_closed.push_back(in_array.back());
            --replay_open;
        }
        in_array.pop_back();
    }

    JsonReplayStart replay_start() const {
        JsonReplayStart start{replay_from, replay_expected, {}};
        start.in_array.assign(in_array.begin(), in_array.begin() + static_cast<std::ptrdiff_t>(replay_open));
        start.in_array.insert(start.in_array.end(), replay_closed.rbegin(), replay_closed.rend());
        return start;
    }

    static bool fail() { return false; }

    void mark_structure() { input.structure = document_place(input, input.at++); }

    // The string whose quote is at input.at, into text.
    bool read_string() {
        std::string_view bytes;
        if (!read_string(bytes)) return false;
        if (bytes.data() != text.data()) text.assign(bytes);
        return true;
    }

    // The same, as a view of its bytes: of the input itself when the string
    // has no escape and nothing but ASCII, else of text.  The view holds
    // until the reader goes on.
    bool read_string(std::string_view& string) {
        std::size_t start = input.at;
        std::size_t i = start + 1;
        bool plain = true;
        for (;;) {
            const unsigned char* bytes = input.bytes;
            const std::size_t end = input.end;
            while (i < end) {
                // Eight plain bytes at a time while eight are there.
                if (end - i >= 8) {
                    const int plain_bytes = plain_bytes_at(bytes + i);
                    i += static_cast<std::size_t>(plain_bytes);
                    if (plain_bytes == 8) continue;
                }
                const StringByte kind = string_bytes.of[bytes[i]];
                if (kind == string_plain) {
                    ++i;
                    continue;
                }
                if (kind == string_quote) {
                    if (plain) {
                        string = std::string_view(reinterpret_cast<const char*>(bytes + start + 1), i - start - 1);
                    } else if (decode_string(bytes + start + 1, bytes + i, text)) {
                        string = text;
                    } else {
                        return false;
                    }
                    input.at = i + 1;
                    return true;
                }
                if (kind == string_control) return false;
                plain = false;
                i += kind == string_backslash ? 2 : 1;
            }
            std::size_t hold = start;
            const bool more = read_more_document(input, hold);
            i -= start - hold;
            start = hold;
            if (!more) return false;
        }
    }

    // The number that begins at input.at.  An integer of at most 18 digits
    // (below 10^18 < 2^63, so exact), with the byte that ends it in the
    // buffer, is made here as its digits go by: the most a document holds.
    bool read_number(JsonValue& value) {
        const unsigned char* const end = input.bytes + input.end;
        const unsigned char* p = input.bytes + input.at;
        const bool negative = *p == '-';
        if (negative) ++p;
        if (p < end && is_digit(*p)) {
            const unsigned char* const first = p;
            uint64_t magnitude = static_cast<uint64_t>(*p++ - '0');
            if (magnitude != 0) {
                while (p < end && is_digit(*p) && p - first < 18) magnitude = magnitude * 10 + static_cast<uint64_t>(*p++ - '0');
            }
            if (p < end && !is_digit(*p) && *p != '.' && *p != 'e' && *p != 'E') {
                value.got = JsonGot::integer;
                value.integer = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
                input.at = static_cast<std::size_t>(p - input.bytes);
                return true;
            }
        }
        return read_any_number(value);
    }

    // Any number, reading more of the document as it needs: anything longer,
    // or with a fraction or an exponent, is made by convert_number.
    bool read_any_number(JsonValue& value) {
        std::size_t start = input.at;
        std::size_t i = start;
        int c = byte_of_token(start, i);
        const bool negative = c == '-';
        if (negative) c = byte_of_token(start, ++i);
        if (!is_digit(c)) return false;
        int digits = 1;
        uint64_t magnitude = static_cast<uint64_t>(c - '0');
        c = byte_of_token(start, ++i);
        if (magnitude != 0) {
            while (is_digit(c)) {
                magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');  // wraps past 19 digits: see below
                ++digits;
                c = byte_of_token(start, ++i);
            }
        }
        bool integral = true;
        if (c == '.') {
            integral = false;
            c = byte_of_token(start, ++i);
            if (!is_digit(c)) return false;
            do c = byte_of_token(start, ++i);
            while (is_digit(c));
        }
        if (c == 'e' || c == 'E') {
            integral = false;
            c = byte_of_token(start, ++i);
            if (c == '+' || c == '-') c = byte_of_token(start, ++i);
            if (!is_digit(c)) return false;
            do c = byte_of_token(start, ++i);
            while (is_digit(c));
        }
        input.at = i;
        // 18 digits are below 10^18 < 2^63: the magnitude is exact.
        if (integral && digits <= 18) {
            value.got = JsonGot::integer;
            value.integer = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
            return true;
        }
        input.at = start;
        if (!convert_number(input.bytes + start, input.bytes + i, integral, value, text)) return false;
        input.at = i;
        return true;
    }

    // true, false or null, spelled out in full.
    bool read_literal(const char* word, std::size_t length) {
        std::size_t start = input.at;
        for (std::size_t k = 0; k < length; ++k) {
            std::size_t i = start + k;
            const int c = byte_of_token(start, i);
            if (c != static_cast<unsigned char>(word[k])) {
                input.at = start;
                return false;
            }
        }
        input.at = start + length;
        return true;
    }

    // A member name at input.at (a string is what must be there), its
    // separator, and the blanks up to its value.
    template <class Events>
    bool read_member_name(Events& events, JsonExpected where, bool& go_on) {
        go_on = false;
        if (next_token() != '"') return fail();
        input.value_start = document_place(input, input.at);
        replay_point(where);
        std::string_view name;
        if (!read_string(name)) return fail();
        if (!events.key(name)) return true;
        if (next_token() != ':') return fail();
        mark_structure();
        go_on = true;
        return true;
    }

    // The document, to its end or to the first event that says stop; false
    // at a syntax error (or a failed read), with expected and wrong set.
    template <class Events>
    bool read(Events& events) {
        // A byte order mark is passed over at the very start (before any
        // blank), and only there.
        std::size_t start = input.at;
        std::size_t i = start;
        if (byte_of_token(start, i) == 0xEF) {
            if (byte_of_token(start, ++i) != 0xBB || byte_of_token(start, ++i) != 0xBF) {
                input.at = start;
                return fail();
            }
            input.at = start + 3;
        }
        JsonExpected where = JsonExpected::top_value;
        bool go_on = false;
        for (;;) {
            // A value is due.
            JsonValue value{JsonGot::null, false, 0, 0.0, nullptr, false};
            const int c = next_token();
            switch (c) {
                case '{':
                case '[': {
                    const bool array = c == '[';
                    mark_structure();
                    value.got = array ? JsonGot::array : JsonGot::object;
                    if (!events.value(value)) return true;
                    if (next_token() == (array ? ']' : '}')) {
                        mark_structure();
                        if (!events.end_container()) return true;
                        break;
                    }
                    in_array.push_back(array ? 1 : 0);
                    if (array) {
                        where = JsonExpected::first_item;
                        continue;
                    }
                    if (!read_member_name(events, JsonExpected::first_key, go_on)) return false;
                    if (!go_on) return true;
                    where = JsonExpected::member_value;
                    continue;
                }
                case '"':
                    input.value_start = document_place(input, input.at);
                    replay_point(where);
                    if (!read_string()) return fail();
                    value.got = JsonGot::string;
                    value.text = &text;
                    if (!events.value(value)) return true;
                    break;
                case 't':
                case 'f':
                case 'n': {
                    input.value_start = document_place(input, input.at);
                    const char* word = c == 't' ? "true" : c == 'f' ? "false" : "null";
                    if (!read_literal(word, c == 'f' ? 5 : 4)) return fail();
                    value.got = c == 'n' ? JsonGot::null : JsonGot::boolean;
                    value.boolean = c == 't';
                    if (!events.value(value)) return true;
                    break;
                }
                default:
                    if (c != '-' && !is_digit(c)) return fail();
                    input.value_start = document_place(input, input.at);
                    replay_point(where);
                    if (!read_number(value)) return fail();
                    if (!events.value(value)) return true;
                    break;
            }
            // A value is read: what follows it, closing objects and arrays.
            for (;;) {
                if (in_array.empty()) {
                    // The library takes a zero byte outside a string for
                    // the end, and so what follows it for nothing.
                    const int c = next_token();
                    if (c != -1 && c != 0) return fail();
                    return input.error == 0;
                }
                const int after = next_token();
                if (in_array.back()) {
                    if (after == ',') {
                        mark_structure();
                        where = JsonExpected::next_item;
                        break;
                    }
                    if (after != ']') return fail();
                } else {
                    if (after == ',') {
                        mark_structure();
                        if (!read_member_name(events, JsonExpected::next_key, go_on)) return false;
                        if (!go_on) return true;
                        where = JsonExpected::member_value;
                        break;
                    }
                    if (after != '}') return fail();
                }
                mark_structure();
                if (!events.end_container()) return true;
                close_container();
            }
        }
    }
};

}  // namespace json_reading

// Reads the document through to its end, a syntax error, a failed read or
// an event that says stop.
template <class Events>
void read_document(DocumentInput& input, Events& events) {
    json_reading::Reader reader{input, {}, {}, 0, JsonExpected::top_value, 0, {}};
    if (reader.read(events)) return;
    DocumentPlace place = 0;
    std::string words;
    if (describe_syntax_error(input, reader.replay_start(), place, words)) events.syntax_error(place, words);
}
