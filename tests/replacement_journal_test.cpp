// The journal of a replacement: the digest that tells a staged file from
// the old one, and the journal's text as the next program reads it back,
// whole or refused with its reason.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <kit/replacement_journal.h>

namespace {

// Each cut is an offset from the start of the bytes, so the cuts must rise and stay within the
// size; otherwise cut - from wraps round to a huge unsigned length. For 45 bytes and cuts 10 and
// 17 the pieces are 10, 7 and 28 bytes long. Equal cuts add an empty piece.
uint64_t digest_in_pieces(const std::string& bytes, const std::vector<std::size_t>& cuts) {
    ContentDigest digest;
    start_digest(digest);
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        add_to_digest(digest, bytes.data() + from, cut - from);
        from = cut;
    }
    add_to_digest(digest, bytes.data() + from, bytes.size() - from);
    return digest_value(digest);
}

// With no cuts the loop is skipped and the last add takes all the bytes at once.
uint64_t digest_of(const std::string& bytes) { return digest_in_pieces(bytes, {}); }

// The folder and file names differ in case from those in the journals below, which must match all
// the same.
const std::vector<std::string> world_paths = {".\\DATA\\krvnat", ".\\DATA\\krvsect", ".\\DATA\\krvtel03",
                                              ".\\data\\logfile"};

// A journal's text with its last line's check made right again after the
// body was changed, so that what is refused is the body.
std::string with_check(const std::string& body) {
    // The line needs 24 bytes: 6 for "check ", 16 hex digits, the line feed and the closing zero.
    // The digest covers the body alone, which must end in a line feed so that the check starts a
    // line.
    char check[32];
    std::snprintf(check, sizeof check, "check %016llx\n", static_cast<unsigned long long>(digest_of(body)));
    return body + check;
}

// Keeps the line feed before the check, so a case can append another file line directly.
std::string body_of(const std::string& journal) { return journal.substr(0, journal.rfind("check ")); }

// Takes the text by value, so the caller's journal stays whole for the later cases; at() throws if
// the offset is past the end.
std::string with_byte(std::string text, std::size_t at, char byte) {
    text.at(at) = byte;
    return text;
}

}  // namespace

TEST(ContentDigest, TheSameContentInAnyPiecesHasOneDigest) {
    std::string bytes;
    // The 45 byte values are all different, since 37 is odd, so a piece skipped, repeated or out
    // of place changes the content digested.
    for (int i = 0; i < 45; ++i) bytes += static_cast<char>(i * 37 + 11);
    const uint64_t whole = digest_of(bytes);
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        EXPECT_EQ(digest_in_pieces(bytes, {cut}), whole) << "cut at " << cut;
        // Starting at the first cut keeps the cuts in order and includes an empty middle piece.
        for (std::size_t second = cut; second <= bytes.size(); second += 7) {
            EXPECT_EQ(digest_in_pieces(bytes, {cut, second}), whole) << "cut at " << cut << " and " << second;
        }
    }
}

TEST(ContentDigest, ContentsThatDifferHaveDigestsThatDiffer) {
    const std::string eight = "abcdefgh";
    // The pairs differ in as little as a trailing zero byte, the order, or the first or last byte.
    // The explicit length 2 keeps the zero that a plain literal would lose.
    const std::string contents[] = {
        "",  "a", std::string("a\0", 2), "b", "ab", "ba", eight, eight + std::string(1, '\0'), "abcdefgi", "bbcdefgh",
        std::string(247808, '\0'), std::string(247807, '\0'), std::string(247808, '\0') + "x",
    };
    for (const std::string& a : contents) {
        for (const std::string& b : contents) {
            // Compares addresses, so both loop variables must stay references; with copies each
            // content would be tested against itself.
            if (&a == &b) continue;
            EXPECT_NE(digest_of(a), digest_of(b)) << a.size() << " bytes and " << b.size() << " bytes";
        }
    }
}

TEST(ReplacementJournal, ReadsBackWhatWasWritten) {
    const std::vector<JournalEntry> written = {
        {"KRVNAT", 1136, 0x0123456789abcdefULL, true},
        {"krvtel03", 0, 0xfedcba9876543210ULL, false},
        {"logfile", 27, 0, true},
    };
    const std::string text = journal_text(written);
    // Pins the written form: the digest is padded to 16 lowercase hex digits and the name keeps
    // its case.
    EXPECT_EQ(text.rfind("kravon replacement journal 1\nfile KRVNAT 1136 0123456789abcdef replaces\n", 0), 0u);
    std::vector<JournalEntry> read;
    std::string reason;
    ASSERT_TRUE(read_journal_text(text, world_paths, ".\\DATA", read, reason)) << reason;
    // Must stop the test on a mismatch, because the loop indexes both lists by the size of the one
    // read.
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, written[i].name);
        EXPECT_EQ(read[i].size, written[i].size);
        EXPECT_EQ(read[i].digest, written[i].digest);
        EXPECT_EQ(read[i].replaces, written[i].replaces);
    }
}

TEST(ReplacementJournal, WhatIsNotAWholeJournalOfTheWorldIsRefusedWithItsReason) {
    const std::string good = journal_text({{"krvnat", 1136, 1, true}, {"krvsect", 247808, 2, true}});
    const std::string damaged = "it is damaged (its check does not match what it holds)";
    const struct {
        const char* what;
        std::string text;
        std::string reason;
    } cases[] = {
        {"empty", "", damaged},
        {"cut short", good.substr(0, good.size() - 1), damaged},
        {"cut before its check", body_of(good), damaged},
        {"a byte changed", with_byte(good, 40, '9'), damaged},
        {"more after the check", good + "file krvtel03 0 0000000000000000 new\n", damaged},
        {"another heading", with_check("kravon replacement journal 2\n"),
         "it is damaged (it does not begin as a journal does)"},
        {"a line that is no file's", with_check(body_of(good) + "file krvtel03 0 123 new\n"),
         "it is damaged (line 4 is no journal line)"},
        {"a file neither replaced nor new", with_check(body_of(good) + "file krvtel03 0 0000000000000000 old\n"),
         "it is damaged (line 4 is no journal line)"},
        {"a path up", with_check(body_of(good) + "file ../krvnat 0 0000000000000000 new\n"),
         "it names ../krvnat, a path outside .\\DATA"},
        {"a path from the root", with_check(body_of(good) + "file /etc/passwd 0 0000000000000000 new\n"),
         "it names /etc/passwd, a path outside .\\DATA"},
        {"a DOS path", with_check(body_of(good) + "file ..\\krvnat 0 0000000000000000 new\n"),
         "it names ..\\krvnat, a path outside .\\DATA"},
        {"a file that is not the world's", with_check(body_of(good) + "file passwd 0 0000000000000000 new\n"),
         "it names passwd, which is no file of the world"},
        {"the folder's lock", with_check(body_of(good) + "file .krvlock 0 0000000000000000 new\n"),
         "it names .krvlock, which is no file of the world"},
        {"a file twice", with_check(body_of(good) + "file KRVSECT 0 0000000000000000 replaces\n"),
         "it names KRVSECT twice"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a reason left by the case before cannot pass for this one's.
        std::vector<JournalEntry> entries;
        std::string reason;
        EXPECT_FALSE(read_journal_text(c.text, world_paths, ".\\DATA", entries, reason)) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
}
