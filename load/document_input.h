// The document as the reader takes it: a file or standard input read a
// chunk at a time, so that memory stays a chunk or two however long the
// document is.
//
// A place in the document is its byte offset.  The reader marks places as
// it goes (where the latest value began, the latest { } [ ] , :), which
// costs nothing; a place's line and column are worked out only when a
// message names it, by counting the lines up to it once.  The lines of the
// bytes that have gone by are counted as they leave the buffer, a chunk at a
// time, so that only the bytes still held are counted for a message:
//
//     offset:  0 1 2 3 4 5 6 7 8 9
//     bytes:   { \n " a " : 1 , \n ]
//     the place 6 (the 1) is line 2, column 5: one line feed before it, and
//     four characters (" a " :) between that line feed and it.
//
// A column counts characters, not bytes: a UTF-8 continuation byte stands
// with the character it continues.
//
// What a message may name must still be held: the reader holds the token it
// is reading, and the caller holds more with keep_document_from (the start
// of the record whose members it checks at the record's end).  Memory then
// grows only with the longest token or kept stretch, never with the
// document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// A byte offset in the document, from 0.
using DocumentPlace = int64_t;
constexpr DocumentPlace no_document_place = -1;

struct DocumentPosition {
    int64_t line;
    int64_t column;  // in characters (UTF-8 code points), from 1
};

// The counting of lines and columns, up to some byte: where the last
// character before it stood, and where the next one stands.
struct DocumentCount {
    DocumentPosition last;
    DocumentPosition next;
};

constexpr std::size_t document_chunk_size = 64 * 1024;

struct DocumentInput {
    std::string name;  // as messages name it: the path given, or "-"
    int handle;        // -1: the document is in memory
    int error;         // the error number of a failed read, else 0
    // A document in memory (tests, fuzz targets), read a piece at a time as
    // a file would be.
    const unsigned char* memory;
    std::size_t memory_size;
    std::size_t memory_read;
    std::size_t piece;  // the most one read takes
    bool ended;

    // The bytes held: bytes[0] is the document's byte buffer_place, and
    // bytes[at] the next one the reader takes; bytes[end] is past the last
    // one read.
    std::unique_ptr<unsigned char[]> buffer;
    std::size_t capacity;
    unsigned char* bytes;
    std::size_t at;
    std::size_t end;
    DocumentPlace buffer_place;
    DocumentCount counted;  // up to bytes[0]

    DocumentPlace kept;         // the earliest place the caller may still name, or no_document_place
    DocumentPlace reader_kept;  // the reader's own: where the library would take up the document after an error

    // Marked by the reader.
    DocumentPlace value_start;  // where the latest value (or member name) other than { and [ began
    DocumentPlace structure;    // the latest of { } [ ] , :
};

// From the start of an open handle, or of bytes in memory (handle -1),
// taken at most `piece` bytes at a time.
void start_document_input(DocumentInput& input, const std::string& name, int handle);
void start_document_input(DocumentInput& input, const std::string& name, const void* bytes, std::size_t count,
                          std::size_t piece = document_chunk_size);

// Reads more of the document behind what is held, holding on to everything
// from bytes[hold] on (and from the kept places); the bytes before that may
// go, and then every index into bytes moves by as many: hold and input.at
// are moved here, whatever comes of the read.  False when nothing more
// could be read: the document is over, or a read failed (input.error).
bool read_more_document(DocumentInput& input, std::size_t& hold);

inline DocumentPlace document_place(const DocumentInput& input, std::size_t index) {
    return input.buffer_place + static_cast<DocumentPlace>(index);
}

// The caller may name places from `place` on (no_document_place: none but
// what the reader holds).
inline void keep_document_from(DocumentInput& input, DocumentPlace place) { input.kept = place; }

// The line and column of the character at a place that is still held: the
// byte's own, or for a continuation byte the character it belongs to.
DocumentPosition document_position(const DocumentInput& input, DocumentPlace place);
