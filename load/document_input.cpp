#include "document_input.h"

#include <algorithm>
#include <cstring>

#include <platform/files.h>

namespace {

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Characters among bytes[0] ... bytes[count - 1]: the bytes that are not
// continuation bytes.  (A loop the compiler turns into wide compares.)
int64_t characters_in(const unsigned char* bytes, std::size_t count) {
    int64_t characters = 0;
    for (std::size_t i = 0; i < count; ++i) characters += continuation(bytes[i]) ? 0 : 1;
    return characters;
}

// Line feeds among bytes[0] ... bytes[count - 1], and where the last one is
// (count when there is none).  memchr runs a line at a time.
int64_t line_feeds_in(const unsigned char* bytes, std::size_t count, std::size_t& last_line_feed) {
    int64_t line_feeds = 0;
    last_line_feed = count;
    const unsigned char* p = bytes;
    const unsigned char* const end = bytes + count;
    while (p < end) {
        const auto* found = static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (found == nullptr) break;
        ++line_feeds;
        last_line_feed = static_cast<std::size_t>(found - bytes);
        p = found + 1;
    }
    return line_feeds;
}

// The counting carried over bytes[0] ... bytes[count - 1], as if each
// character were counted in turn (a line feed ends its line; a continuation
// byte counts for nothing), but a chunk at a time: the last character's
// place is found from the line feeds before it and the characters after
// the last of them.
DocumentCount counted_over(DocumentCount count, const unsigned char* bytes, std::size_t size) {
    std::size_t last = size;
    while (last > 0 && continuation(bytes[last - 1])) --last;
    if (last == 0) return count;
    --last;  // bytes[last] is the last character
    std::size_t last_line_feed;
    const int64_t line_feeds = line_feeds_in(bytes, last, last_line_feed);
    DocumentPosition at{count.next.line + line_feeds, 0};
    if (line_feeds == 0) {
        at.column = count.next.column + characters_in(bytes, last);
    } else {
        at.column = 1 + characters_in(bytes + last_line_feed + 1, last - last_line_feed - 1);
    }
    count.last = at;
    count.next = bytes[last] == '\n' ? DocumentPosition{at.line + 1, 1} : DocumentPosition{at.line, at.column + 1};
    return count;
}

void reset(DocumentInput& input, const std::string& name) {
    input.name = name;
    input.handle = -1;
    input.error = 0;
    input.memory = nullptr;
    input.memory_size = 0;
    input.memory_read = 0;
    input.piece = document_chunk_size;
    input.ended = false;
    if (input.buffer == nullptr || input.capacity != document_chunk_size) {
        input.buffer = std::make_unique<unsigned char[]>(document_chunk_size);
        input.capacity = document_chunk_size;
    }
    input.bytes = input.buffer.get();
    input.at = 0;
    input.end = 0;
    input.buffer_place = 0;
    input.counted = {{1, 1}, {1, 1}};
    input.kept = no_document_place;
    input.reader_kept = 0;
    input.value_start = 0;
    input.structure = 0;
}

}  // namespace

void start_document_input(DocumentInput& input, const std::string& name, int handle) {
    reset(input, name);
    input.handle = handle;
}

void start_document_input(DocumentInput& input, const std::string& name, const void* bytes, std::size_t count,
                          std::size_t piece) {
    reset(input, name);
    input.memory = static_cast<const unsigned char*>(bytes);
    input.memory_size = count;
    input.piece = std::max<std::size_t>(piece, 1);
}

bool read_more_document(DocumentInput& input, std::size_t& hold) {
    if (input.ended) return false;
    // What is no longer held leaves the buffer, its lines counted.
    std::size_t drop = std::min(hold, input.end);
    for (const DocumentPlace kept : {input.kept, input.reader_kept}) {
        if (kept != no_document_place && kept >= input.buffer_place) {
            drop = std::min(drop, static_cast<std::size_t>(kept - input.buffer_place));
        }
    }
    if (drop > 0) {
        input.counted = counted_over(input.counted, input.bytes, drop);
        std::memmove(input.bytes, input.bytes + drop, input.end - drop);
        input.end -= drop;
        input.at -= std::min(drop, input.at);
        hold -= drop;
        input.buffer_place += static_cast<DocumentPlace>(drop);
    }
    // A token or kept stretch that fills the buffer makes it grow.
    if (input.end == input.capacity) {
        auto larger = std::make_unique<unsigned char[]>(2 * input.capacity);
        std::memcpy(larger.get(), input.bytes, input.end);
        input.buffer = std::move(larger);
        input.bytes = input.buffer.get();
        input.capacity *= 2;
    }
    const std::size_t room = input.capacity - input.end;
    int64_t got;
    if (input.memory != nullptr) {
        got = static_cast<int64_t>(std::min({room, input.piece, input.memory_size - input.memory_read}));
        std::memcpy(input.bytes + input.end, input.memory + input.memory_read, static_cast<std::size_t>(got));
        input.memory_read += static_cast<std::size_t>(got);
    } else {
        got = file_read(input.handle, input.bytes + input.end, room);
    }
    if (got <= 0) {
        input.ended = true;
        if (got < 0) input.error = file_last_error();
        return false;
    }
    input.end += static_cast<std::size_t>(got);
    return true;
}

DocumentPosition document_position(const DocumentInput& input, DocumentPlace place) {
    if (place < input.buffer_place) return input.counted.last;
    const auto through = static_cast<std::size_t>(place - input.buffer_place) + 1;
    return counted_over(input.counted, input.bytes, std::min(through, input.end)).last;
}
