// krvload's JSON reader held against the JSON library it reads like: each
// tells what it read of a document, event by event, and then the syntax
// error's words and the line and column they name; the two accounts must be
// the same, byte for byte.  The reader is given the document a few bytes at
// a time, so that every token and every counted line can fall across the
// end of what it holds.  Shared by the reader's test and its fuzz target.
#pragma once

#include <cinttypes>
#include <cstdio>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "document_reader.h"

namespace json_transcripts {

// The line and column of the character at byte `at`, counted a character
// at a time from the start: the rule that the reader's counting in chunks
// stands for.  At -1 (nothing read yet) it is 1:1.
inline std::string counted_position(const std::string& document, int64_t at) {
    int64_t line = 1, column = 1, last_line = 1, last_column = 1;
    for (int64_t i = 0; i <= at && i < static_cast<int64_t>(document.size()); ++i) {
        const auto c = static_cast<unsigned char>(document[static_cast<std::size_t>(i)]);
        if ((c & 0xC0) == 0x80) continue;
        last_line = line;
        last_column = column;
        if (c == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(last_line) + ":" + std::to_string(last_column);
}

inline std::string floating(double number, const std::string& text, bool beyond_int64) {
    char shown[64];
    std::snprintf(shown, sizeof shown, "%a", number);
    return std::string(beyond_int64 ? "beyond " : "float ") + shown + " " + text + "\n";
}

// The library's account, through the SAX interface as krvload used it.
struct LibraryEvents {
    std::string said;
    bool null() { return said += "null\n", true; }
    bool boolean(bool b) { return said += b ? "true\n" : "false\n", true; }
    bool number_integer(nlohmann::json::number_integer_t n) { return said += "integer " + std::to_string(n) + "\n", true; }
    bool number_unsigned(nlohmann::json::number_unsigned_t n) {
        if (n <= static_cast<uint64_t>(INT64_MAX)) return number_integer(static_cast<int64_t>(n));
        return said += floating(static_cast<double>(n), std::to_string(n), true), true;
    }
    bool number_float(nlohmann::json::number_float_t x, const std::string& s) {
        return said += floating(x, s, s.find_first_of(".eE") == std::string::npos), true;
    }
    bool string(std::string& s) { return said += "string " + s + "\n", true; }
    bool binary(nlohmann::json::binary_t&) { return true; }
    bool start_object(std::size_t) { return said += "{\n", true; }
    bool key(std::string& s) { return said += "key " + s + "\n", true; }
    bool end_object() { return said += "end\n", true; }
    bool start_array(std::size_t) { return said += "[\n", true; }
    bool end_array() { return said += "end\n", true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error = e.what();
        return false;
    }
    std::string error;
};

// Counts the bytes the library takes.
struct CountingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;
    const std::string* document;
    std::size_t* at;
    char operator*() const { return (*document)[*at]; }
    CountingIterator& operator++() {
        ++*at;
        return *this;
    }
    bool operator==(const CountingIterator& other) const {
        const bool here = document != nullptr && *at < document->size();
        const bool there = other.document != nullptr && *other.at < other.document->size();
        return here == there;
    }
};

inline std::string library_transcript(const std::string& document) {
    LibraryEvents events;
    std::size_t at = 0;
    nlohmann::json::sax_parse(CountingIterator{&document, &at}, CountingIterator{nullptr, nullptr}, &events,
                              nlohmann::json::input_format_t::json, true);
    if (events.error.empty()) return events.said;
    return events.said + "error at " + counted_position(document, static_cast<int64_t>(at) - 1) + ": " +
           library_words(events.error) + "\n";
}

// The reader's account; every value's place is also held against the
// counting from the start.
struct ReaderEvents {
    const std::string& document;
    DocumentInput& input;
    std::string said;

    void check_place() {
        const DocumentPosition at = document_position(input, input.value_start);
        const std::string counted = counted_position(document, input.value_start);
        const std::string shown = std::to_string(at.line) + ":" + std::to_string(at.column);
        if (shown != counted) said += "place " + shown + ", counted " + counted + "\n";
    }
    bool value(const JsonValue& v) {
        switch (v.got) {
            case JsonGot::integer: said += "integer " + std::to_string(v.integer) + "\n"; break;
            case JsonGot::floating: said += floating(v.number, *v.text, v.beyond_int64); break;
            case JsonGot::string: said += "string " + *v.text + "\n"; break;
            case JsonGot::boolean: said += v.boolean ? "true\n" : "false\n"; break;
            case JsonGot::null: said += "null\n"; break;
            case JsonGot::object: said += "{\n"; return true;
            case JsonGot::array: said += "[\n"; return true;
        }
        check_place();
        return true;
    }
    bool key(std::string_view name) {
        said += "key " + std::string(name) + "\n";
        check_place();
        return true;
    }
    bool end_container() { return said += "end\n", true; }
    void syntax_error(DocumentPlace place, const std::string& words) {
        const DocumentPosition at = document_position(input, place);
        said += "error at " + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + words + "\n";
    }
};

inline std::string reader_transcript(const std::string& document, std::size_t piece) {
    static DocumentInput input;
    start_document_input(input, "-", document.data(), document.size(), piece);
    ReaderEvents events{document, input, ""};
    read_document(input, events);
    return events.said;
}

}  // namespace json_transcripts
