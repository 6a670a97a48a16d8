// krvload's JSON reader against the JSON library, on the documents where
// the two could part: every token at the end of what the reader holds,
// numbers at the edges of 64 bits and of a double, the byte order mark,
// escapes and surrogates, UTF-8 that is not well formed, and every kind of
// syntax error, each wherever the document ends.  The accounts must agree
// event for event, and in the error's words, line and column.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "json_transcripts.h"

namespace {

using json_transcripts::library_transcript;
using json_transcripts::reader_transcript;

const std::vector<std::string> documents = {
    // Whole documents.
    "{\"ships\": [\n{\"number\": 0, \"owner\": -1, \"fleet\": \"a\"},\n{\"number\": 1, \"x\": 10}\n]}\n",
    "[true, false, null, \"\", {}, [], [[]], {\"\": {}}]",
    "  \t\r\n 7 \n",
    " 2.53",
    "\n -12",
    "\xEF\xBB\xBF{\"bom\": 1}",
    // Numbers: the edges of int64 and uint64, of 18 digits, of a double.
    "[0, -0, 1, -1, 999999999999999999, 1000000000000000000, -999999999999999999]",
    "[9223372036854775807, 9223372036854775808, -9223372036854775808, -9223372036854775809]",
    "[18446744073709551615, 18446744073709551616, 123456789012345678901234567890]",
    "[0.5, -0.0, 1e5, 1E-5, 2.5e+3, 1e-400, 4.9e-324, 1.7976931348623157e308]",
    // Strings: escapes, surrogates, UTF-8 of every length, a zero.
    "[\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\", \"\\u0041\\u00e9\\u20ac\\ud83d\\ude00\", \"\\u0000x\"]",
    "{\"S\xc3\xa9ville\": \"\xe2\x82\xac \xf0\x9f\x98\x80 \xed\x9f\xbf \xee\x80\x80 \xf4\x8f\xbf\xbf\"}",
    "\"\xc3\xa9\xc3\xa9\xc3\xa9\"",
    // Syntax errors, each of its kind.
    "{\"ships\" []}",
    "{\"a\": 1,}",
    "[1,]",
    "[1 2]",
    "{\"a\" 1}",
    "{1: 2}",
    "{\"a\": 1 \"b\": 2}",
    "[1}",
    "{\"a\": 1]",
    "{} {}",
    "[] x",
    "truex",
    "[tru]",
    "[nul",
    "[-]",
    "[-x]",
    "[01]",
    "[1-2]",
    "[1.]",
    "[1.e5]",
    "[1e]",
    "[1e+]",
    "[.5]",
    "[+1]",
    "[1e400]",
    "[-1e400]",
    "[1" + std::string(400, '0') + "]",
    "[\"\\x\"]",
    "[\"\\u12\"]",
    "[\"\\u12G4\"]",
    "[\"\\ud800\"]",
    "[\"\\ud800\\u0041\"]",
    "[\"\\ud800x\"]",
    "[\"\\udc00\"]",
    "[\"a\nb\"]",
    "[\"a\tb\"]",
    std::string("[\"a\0b\"]", 6),
    "[\"\xc3\"]",
    "[\"\xc3\x28\"]",
    "[\"\x80\"]",
    "[\"\xc0\xaf\"]",
    "[\"\xe0\x80\xaf\"]",
    "[\"\xed\xa0\x80\"]",
    "[\"\xf4\x90\x80\x80\"]",
    "[\"\xf5\"]",
    "[\"\xff\"]",
    "[\"\\\xc3\xa9\"]",
    "\n\n  \xc3\xa9",
    "\n\x80",
    "[\"abc",
    "[\"abc\\",
    "/* comment */ 1",
    "\xEF\xBB",
    "\xEF\xBBX{}",
    " \xEF\xBB\xBF{}",
    "\xEF\xBB\xBF\xEF\xBB\xBF{}",
    "",
    "   ",
    "{",
    "[",
    "{\"a\"",
    "{\"a\":",
    "\x01",
    "\"\xc3\xa9\" \xc3\xa9 x",
    // The library's words quote what it read since the latest string or
    // number began: brackets and literals after one, closed and opened.
    "[true, false, tru]",
    "[\"a\", [[true, nul",
    "{\"k\": [[\"a\"]], tru}",
    "{\"k\": {\"j\": [1]}, \"l\": [{}, x]}",
    "[[[[[[x",
    "[7, [], {}, [{}], -]",
    // A zero byte outside a string is the library's end of the document.
    std::string("[1]\0garbage", 11),
    std::string("[\0]", 3),
    std::string("[1, 2]  \0", 9),
};

// Every piece size from one byte up, and the whole document at once.
const std::size_t pieces[] = {1, 2, 3, 5, 8, document_chunk_size};

TEST(LoadDocumentReader, ReadsEveryDocumentAsTheLibraryDoes) {
    for (const std::string& document : documents) {
        SCOPED_TRACE(document);
        const std::string library = library_transcript(document);
        for (const std::size_t piece : pieces) {
            EXPECT_EQ(reader_transcript(document, piece), library) << "in pieces of " << piece;
        }
    }
}

// The same documents cut short at every byte: an end may come anywhere.
TEST(LoadDocumentReader, EndsAnywhereAsTheLibraryDoes) {
    for (const std::string& document : documents) {
        for (std::size_t size = 0; size < document.size(); ++size) {
            const std::string cut = document.substr(0, size);
            SCOPED_TRACE(cut);
            EXPECT_EQ(reader_transcript(cut, 3), library_transcript(cut));
        }
    }
}

// A string longer than the buffer: the buffer grows to hold it, and the
// places after it are counted right.
TEST(LoadDocumentReader, ATokenLongerThanTheBufferIsReadWhole) {
    const std::string long_text(3 * document_chunk_size + 17, 'q');
    const std::string document = "[\n\"" + long_text + "\",\n\"\xc3\xa9" + long_text + "\", 5 x]";
    const std::string library = library_transcript(document);
    EXPECT_EQ(reader_transcript(document, document_chunk_size), library);
    EXPECT_EQ(reader_transcript(document, 1000), library);
    EXPECT_NE(library.find("error at 3:"), std::string::npos) << library;
}

// The reader's eight-bytes-at-a-time test for plain string bytes against
// its table: every byte value at every place of a word, behind plain bytes
// of several values, and a second byte that is not plain behind the first.
TEST(LoadDocumentReader, EightPlainBytesAtATimeAsTheTableHasThem) {
    using json_reading::string_bytes;
    using json_reading::string_plain;
    for (const unsigned char filler : {'a', ' ', '~', '\x7f', '!'}) {
        for (int place = 0; place < 8; ++place) {
            for (int byte = 0; byte < 256; ++byte) {
                unsigned char word[8];
                std::memset(word, filler, sizeof word);
                word[place] = static_cast<unsigned char>(byte);
                const bool plain = string_bytes.of[byte] == string_plain;
                EXPECT_EQ(json_reading::plain_bytes_at(word), plain ? 8 : place) << byte << " at " << place;
                if (place < 7) {
                    word[7] = '"';
                    EXPECT_EQ(json_reading::plain_bytes_at(word), plain ? 7 : place) << byte << " at " << place;
                }
            }
        }
    }
}

}  // namespace
