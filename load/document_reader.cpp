#include "document_reader.h"

#include <cmath>
#include <iterator>

#include <nlohmann/json.hpp>

namespace json_reading {

namespace {

int hex_digit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four hex digits after \u at p (p[0] p[1] are the \u), or -1.
int escaped_code_point(const unsigned char* p, const unsigned char* to) {
    if (to - p < 6) return -1;
    int code_point = 0;
    for (int k = 2; k < 6; ++k) {
        const int digit = hex_digit(p[k]);
        if (digit < 0) return -1;
        code_point = code_point * 16 + digit;
    }
    return code_point;
}

void append_utf8(std::string& text, uint32_t code_point) {
    if (code_point < 0x80) {
        text += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        text += static_cast<char>(0xC0 | (code_point >> 6));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        text += static_cast<char>(0xE0 | (code_point >> 12));
        text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code_point >> 18));
        text += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

// The bytes of a well-formed UTF-8 character that begins with lead, the
// range its second byte must be in (the rest are 80 ... BF), or 0 for a
// byte that begins none (Unicode's table of well-formed byte sequences: no
// overlong form, no surrogate, nothing above U+10FFFF).
struct Utf8Lead {
    int length;
    unsigned char second_low;
    unsigned char second_high;
};
Utf8Lead utf8_lead(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) return {3, 0x80, 0xBF};
    if (lead == 0xED) return {3, 0x80, 0x9F};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
    if (lead == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

}  // namespace

bool decode_string(const unsigned char* from, const unsigned char* to, std::string& text) {
    text.clear();
    const unsigned char* p = from;
    while (p < to) {
        const unsigned char c = *p;
        if (c == '\\') {
            if (to - p < 2) return false;
            switch (p[1]) {
                case '"': text += '"'; break;
                case '\\': text += '\\'; break;
                case '/': text += '/'; break;
                case 'b': text += '\b'; break;
                case 'f': text += '\f'; break;
                case 'n': text += '\n'; break;
                case 'r': text += '\r'; break;
                case 't': text += '\t'; break;
                case 'u': {
                    const int first = escaped_code_point(p, to);
                    if (first < 0) return false;
                    if (first >= 0xDC00 && first <= 0xDFFF) return false;  // a low surrogate alone
                    if (first >= 0xD800 && first <= 0xDBFF) {
                        // A high surrogate: its low one must follow as \u.
                        if (to - p < 12 || p[6] != '\\' || p[7] != 'u') return false;
                        const int second = escaped_code_point(p + 6, to);
                        if (second < 0xDC00 || second > 0xDFFF) return false;
                        append_utf8(text, 0x10000 + ((static_cast<uint32_t>(first) - 0xD800) << 10) +
                                              (static_cast<uint32_t>(second) - 0xDC00));
                        p += 12;
                        continue;
                    }
                    append_utf8(text, static_cast<uint32_t>(first));
                    p += 6;
                    continue;
                }
                default: return false;
            }
            p += 2;
        } else if (c < 0x20) {
            return false;
        } else if (c < 0x80) {
            text += static_cast<char>(c);
            ++p;
        } else {
            const Utf8Lead lead = utf8_lead(c);
            if (lead.length == 0 || to - p < lead.length) return false;
            if (p[1] < lead.second_low || p[1] > lead.second_high) return false;
            for (int k = 2; k < lead.length; ++k) {
                if (p[k] < 0x80 || p[k] > 0xBF) return false;
            }
            text.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(lead.length));
            p += lead.length;
        }
    }
    return true;
}

bool convert_number(const unsigned char* from, const unsigned char* to, bool integral, JsonValue& value,
                    std::string& text) {
    if (integral) {
        // Within 64 bits the library keeps an integer: int64, or uint64 for
        // a larger positive one (which the loader takes as beyond int64).
        const bool negative = *from == '-';
        uint64_t magnitude = 0;
        bool fits = true;
        for (const unsigned char* p = from + (negative ? 1 : 0); p < to && fits; ++p) {
            const auto digit = static_cast<uint64_t>(*p - '0');
            fits = magnitude <= (UINT64_MAX - digit) / 10;
            if (fits) magnitude = magnitude * 10 + digit;
        }
        constexpr uint64_t int64_magnitude = uint64_t{1} << 63;
        if (fits && !negative && magnitude < int64_magnitude) {
            value.got = JsonGot::integer;
            value.integer = static_cast<int64_t>(magnitude);
            return true;
        }
        if (fits && negative && magnitude <= int64_magnitude) {
            value.got = JsonGot::integer;
            value.integer = magnitude == int64_magnitude ? INT64_MIN : -static_cast<int64_t>(magnitude);
            return true;
        }
        if (fits && !negative) {
            value.got = JsonGot::floating;
            value.beyond_int64 = true;
            value.number = static_cast<double>(magnitude);
            text.assign(reinterpret_cast<const char*>(from), static_cast<std::size_t>(to - from));
            value.text = &text;
            return true;
        }
    }
    // Anything else is a double, as strtod makes it; one that is not finite
    // is the library's "number overflow".
    text.assign(reinterpret_cast<const char*>(from), static_cast<std::size_t>(to - from));
    const double number = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(number)) return false;
    value.got = JsonGot::floating;
    value.beyond_int64 = integral;
    value.number = number;
    value.text = &text;
    return true;
}

}  // namespace json_reading

namespace {

// The library's input for the replay of a syntax error: a few bytes of its
// own, then the document from the wrong token on, taken from the input as
// the reader takes it.  consumed counts the document's bytes it read.
struct Replay {
    const char* prefix;
    std::size_t prefix_size;
    std::size_t prefix_at;
    DocumentInput* input;
    std::size_t start;  // the wrong token in input.bytes
    std::size_t at;
    std::size_t consumed;
};

struct ReplayIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    Replay* replay;

    bool has_more() const {
        if (replay == nullptr) return false;
        if (replay->prefix_at < replay->prefix_size) return true;
        DocumentInput& input = *replay->input;
        while (replay->at >= input.end) {
            std::size_t hold = replay->start;
            const bool more = read_more_document(input, hold);
            replay->at -= replay->start - hold;
            replay->start = hold;
            if (!more) return false;
        }
        return true;
    }
    char operator*() const {
        if (replay->prefix_at < replay->prefix_size) return replay->prefix[replay->prefix_at];
        return static_cast<char>(replay->input->bytes[replay->at]);
    }
    ReplayIterator& operator++() {
        if (replay->prefix_at < replay->prefix_size) {
            ++replay->prefix_at;
        } else {
            ++replay->at;
            ++replay->consumed;
        }
        return *this;
    }
    // Only ever held against the end: equal once the input has ended.
    bool operator==(const ReplayIterator& other) const { return has_more() == other.has_more(); }
};

// Takes nothing but the error.
struct ErrorOnly {
    std::string words;
    bool found = false;
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(nlohmann::json::number_integer_t) { return true; }
    bool number_unsigned(nlohmann::json::number_unsigned_t) { return true; }
    bool number_float(nlohmann::json::number_float_t, const std::string&) { return true; }
    bool string(std::string&) { return true; }
    bool binary(nlohmann::json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(std::string&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        words = e.what();
        found = true;
        return false;
    }
};

// The bytes that leave the library's parser as the reader was at the replay
// start: each open array or object (an object as one with a member name
// given, its value due), and for the innermost one what was due there.
// Each piece ends in a quote or a bracket, so that nothing of the document
// can run on from it into one token.
std::string replay_prefix(const JsonReplayStart& start) {
    if (start.in_array.empty()) {
        // A blank, so that the library looks for a byte order mark only at
        // the document's own start.
        return start.from == 0 ? "" : " ";
    }
    std::string prefix;
    for (std::size_t level = 0; level + 1 < start.in_array.size(); ++level) prefix += start.in_array[level] ? "[" : "{\"\":";
    switch (start.expected) {
        case JsonExpected::top_value: break;
        case JsonExpected::first_item: prefix += "["; break;
        case JsonExpected::next_item: prefix += "[[],"; break;
        case JsonExpected::member_value: prefix += "{\"\":"; break;
        case JsonExpected::first_key: prefix += "{"; break;
        case JsonExpected::next_key: prefix += "{\"\":[],"; break;
    }
    return prefix;
}

}  // namespace

std::string library_words(std::string words) {
    const std::size_t column = words.find("column ");
    const std::size_t colon = column == std::string::npos ? std::string::npos : words.find(": ", column);
    if (colon != std::string::npos) words = words.substr(colon + 2);
    const std::size_t bracket = words.find("] ");
    if (words.rfind("[json.exception", 0) == 0 && bracket != std::string::npos) words = words.substr(bracket + 2);
    return words;
}

bool describe_syntax_error(DocumentInput& input, const JsonReplayStart& start, DocumentPlace& place, std::string& words) {
    if (input.error != 0) return false;
    const std::string prefix = replay_prefix(start);
    const auto from = static_cast<std::size_t>(start.from - input.buffer_place);
    Replay replay{prefix.data(), prefix.size(), 0, &input, from, from, 0};
    ErrorOnly events;
    nlohmann::json::sax_parse(ReplayIterator{&replay}, ReplayIterator{nullptr}, &events,
                              nlohmann::json::input_format_t::json, true);
    if (input.error != 0) return false;
    // The reader and the library read the same JSON, so the library finds
    // the error too; the fuzz target document_reader holds them to that.
    words = events.found ? library_words(events.words) : "syntax error";
    // The last byte the library read: of the document from the replay start
    // on, or else the byte before it (none at the very start).
    const DocumentPlace last = start.from + static_cast<DocumentPlace>(replay.consumed);
    place = last > 0 ? last - 1 : 0;
    return true;
}
