// Fuzz target: krvload's JSON reader held against the JSON library on
// arbitrary bytes (json_transcripts.h): the same events, the same syntax
// error in the same words at the same line and column, and every value's
// counted place the one a count from the start gives.
//
// The first byte chooses how many bytes the reader is given at a time (1 to
// 8, or all at once), so that tokens and lines fall across what it holds;
// the rest is the document.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "json_transcripts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] % 9 == 8 ? document_chunk_size : 1 + data[0] % 9;
    const std::string document(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string library = json_transcripts::library_transcript(document);
    const std::string reader = json_transcripts::reader_transcript(document, piece);
    if (reader != library) {
        std::fprintf(stderr, "the library read:\n%s\nthe reader read (in pieces of %zu):\n%s\n", library.c_str(), piece,
                     reader.c_str());
        std::abort();
    }
    return 0;
}
