/*
 * Opens a document over a file handle or over bytes in memory, and refills the chunk when it comes
 * from a handle. Both starts reset the positions, the mode and the error, so one DocumentInput can
 * serve several documents in turn.
 */
#include "document_input.h"

#include <cerrno>

#include <platform/files.h>

namespace {

void reset(DocumentInput& input, const std::string& name) {
    input.name = name;
    input.handle = -1;
    input.error = 0;
    input.bytes = input.chunk;
    input.at = 0;
    input.end = 0;
    input.ended = false;
    input.next = {1, 1};
    input.last = {1, 1};
    input.value_start = {1, 1};
    input.structure = {1, 1};
    input.mode = DocumentMode::outside;
}

}  // namespace

void start_document_input(DocumentInput& input, const std::string& name, int handle) {
    reset(input, name);
    input.handle = handle;
}

void start_document_input(DocumentInput& input, const std::string& name, const void* bytes, std::size_t count) {
    reset(input, name);
    input.bytes = static_cast<const unsigned char*>(bytes);
    input.end = count;
    input.ended = true;
}

bool read_document_chunk(DocumentInput& input) {
    if (input.ended) return false;
    const long got = file_read(input.handle, input.chunk, sizeof input.chunk);
    // A result of zero is the end and a negative one a failure; both set ended, so the handle is
    // not read again.
    if (got <= 0) {
        input.ended = true;
        if (got < 0) input.error = file_last_error();
        return false;
    }
    input.at = 0;
    input.end = static_cast<std::size_t>(got);
    return true;
}
