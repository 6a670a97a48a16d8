// The document as the JSON parser reads it: a file or standard input taken
// a chunk at a time, so that memory stays one chunk however long the
// document is, and counted as it goes, so that every message can name the
// line and column of the value it is about.
//
// The parser does not say where a value began, so the counting follows the
// document's tokens itself, as far as that needs: inside or outside a
// string, and where the latest value outside one began.  A value is reported
// after the parser has read it (a number with the character after it), so
// the start of the latest value is what a message names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

struct DocumentPosition {
    int64_t line;
    int64_t column;  // in characters (UTF-8 code points), from 1
};

constexpr std::size_t document_chunk_size = 64 * 1024;

// Where the counting stands: outside any value, inside a number or a
// literal, inside a string, or right after a backslash in one.
enum class DocumentMode : uint8_t { outside, bare, string, escape };

struct DocumentInput {
    std::string name;  // as messages name it: the path given, or "-"
    int handle;
    int error;  // the error number of a failed read, else 0
    const unsigned char* bytes;  // the chunk, or a document in memory (tests, fuzz targets)
    std::size_t at;
    std::size_t end;
    bool ended;
    DocumentMode mode;
    DocumentPosition next;         // where the next character stands
    DocumentPosition last;         // where the last character read stood
    DocumentPosition value_start;  // where the latest value (or member name) began
    DocumentPosition structure;    // the latest of { } [ ] , :
    unsigned char chunk[document_chunk_size];
};

// From the start of an open handle, or of bytes in memory (handle -1).
void start_document_input(DocumentInput& input, const std::string& name, int handle);
void start_document_input(DocumentInput& input, const std::string& name, const void* bytes, std::size_t count);

// Whether a character is there to read, reading the next chunk if need be.
bool read_document_chunk(DocumentInput& input);
inline bool document_has_more(DocumentInput& input) { return input.at < input.end || read_document_chunk(input); }

// What a character is to the counting.
enum DocumentCharacter : uint8_t { plain_character, quote_character, backslash_character, structure_character,
                                   blank_character, line_feed_character, continuation_byte };

struct DocumentCharacters {
    DocumentCharacter of[256];
};
constexpr DocumentCharacters make_document_characters() {
    DocumentCharacters table{};
    for (int c = 0; c < 256; ++c) {
        table.of[c] = (c & 0xC0) == 0x80 ? continuation_byte : plain_character;
    }
    table.of[static_cast<unsigned char>('"')] = quote_character;
    table.of[static_cast<unsigned char>('\\')] = backslash_character;
    for (char c : {'{', '}', '[', ']', ',', ':'}) table.of[static_cast<unsigned char>(c)] = structure_character;
    for (char c : {' ', '\t', '\r'}) table.of[static_cast<unsigned char>(c)] = blank_character;
    table.of[static_cast<unsigned char>('\n')] = line_feed_character;
    return table;
}
inline constexpr DocumentCharacters document_characters = make_document_characters();

// Takes the character the parser has just looked at, and counts it.
inline void take_document_character(DocumentInput& input) {
    const DocumentCharacter kind = document_characters.of[input.bytes[input.at++]];
    // A continuation byte is part of the character before it.
    if (kind == continuation_byte) return;
    input.last = input.next;
    if (kind == line_feed_character) {
        ++input.next.line;
        input.next.column = 1;
    } else {
        ++input.next.column;
    }
    switch (input.mode) {
        case DocumentMode::string:
            if (kind == backslash_character) input.mode = DocumentMode::escape;
            if (kind == quote_character) input.mode = DocumentMode::outside;
            return;
        case DocumentMode::escape: input.mode = DocumentMode::string; return;
        case DocumentMode::outside:
        case DocumentMode::bare:
            switch (kind) {
                case quote_character:
                    input.mode = DocumentMode::string;
                    input.value_start = input.last;
                    return;
                case structure_character:
                    input.mode = DocumentMode::outside;
                    input.structure = input.last;
                    return;
                case blank_character:
                case line_feed_character: input.mode = DocumentMode::outside; return;
                default:
                    if (input.mode == DocumentMode::outside) input.value_start = input.last;
                    input.mode = DocumentMode::bare;
                    return;
            }
    }
}

// The iterator pair the parser reads through: begin is the input, end is
// the one with no input.
struct DocumentIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    DocumentInput* input;

    char operator*() const { return static_cast<char>(input->bytes[input->at]); }
    DocumentIterator& operator++() {
        take_document_character(*input);
        return *this;
    }
    // Only ever held against the end: equal once the input has ended.
    bool operator==(const DocumentIterator& other) const {
        const bool here = input != nullptr && document_has_more(*input);
        const bool there = other.input != nullptr && document_has_more(*other.input);
        return here == there;
    }
};
