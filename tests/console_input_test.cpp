// The console readers in process, on input given through the keyboard's
// text seam (read like a pipe holding the bytes, then its end).

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <kravon/console_input.h>
#include <platform/seams.h>
#include <platform/keyboard.h>

namespace {

class ConsoleReaders : public testing::Test {
protected:
    std::string input;
    void use(const std::string& bytes) {
        input = bytes;
        keyboard_use_text(input.data(), input.size());
    }
    void TearDown() override { keyboard_use_standard_input(); }
};

}  // namespace

TEST_F(ConsoleReaders, LinesAreCutToTheirBufferAndTheRestDropped) {
    struct Case {
        std::string input;
        int16_t size;
        std::string text;
        int16_t taken;
        bool cut;
        std::string next_line;  // what the following input_line(32) reads
    } cases[] = {
        {"Highland\nWarden\n", 19, "Highland", 9, false, "Warden"},
        {"ABCDEFGHIJKLMNOPQRST\nnext\n", 16, "ABCDEFGHIJKLMNO", 16, true, "next"},
        {"ABCDEFGHIJKLMNOP\nnext\n", 16, "ABCDEFGHIJKLMNO", 16, true, "next"},
        {"exactly\n", 8, "exactly", 8, false, ""},
        {"exactly", 8, "exactly", 7, false, ""},
        {"exactly!", 8, "exactly", 8, true, ""},
        {"ab", 19, "ab", 2, false, ""},
        {"", 19, "", 0, false, ""},
        {"\n", 19, "", 1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        use(c.input);
        char buffer[40];
        std::memset(buffer, 'x', sizeof buffer);
        bool cut = !c.cut;
        EXPECT_EQ(input_line(buffer, c.size, cut), c.taken);
        EXPECT_EQ(cut, c.cut);
        EXPECT_EQ(std::string(buffer), c.text);
        char next[32];
        input_line(next, sizeof next);
        EXPECT_EQ(std::string(next), c.next_line);
    }
}

// The rest of a cut line is dropped only as far as it has already been read:
// on input that never ends a line each reader takes its share of the next
// bytes that arrive, instead of reading on for ever to find the line's end.
TEST_F(ConsoleReaders, EndlessLineIsNotReadToItsEnd) {
    // Two full reads of zeros, then six zeros and a line in the third.
    use(std::string(2 * 4096 + 6, '\0') + "tail\n");
    char name[19], representative[16], password[6];
    EXPECT_EQ(input_line(name, sizeof name), 19);
    EXPECT_EQ(input_line(representative, sizeof representative), 16);
    testing::internal::CaptureStdout();
    EXPECT_EQ(input_password(password, sizeof password), 6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "******");
    EXPECT_EQ(std::string(name, sizeof name), std::string(sizeof name, '\0'));
    char last[8];
    input_line(last, sizeof last);
    EXPECT_STREQ(last, "tail");
}

TEST_F(ConsoleReaders, ASizeBelowOneReadsNothing) {
    use("kept\n");
    char untouched = 'x';
    EXPECT_EQ(input_line(&untouched, 0), 0);
    EXPECT_EQ(input_password(&untouched, -1), 0);
    EXPECT_EQ(untouched, 'x');
    char line[8];
    input_line(line, sizeof line);
    EXPECT_STREQ(line, "kept");
}

TEST_F(ConsoleReaders, PasswordReaders) {
    struct Case {
        bool creator;  // input_password(6), else read_password
        std::string input;
        std::string text;
        std::string stars;
        int16_t next_key;
        bool cut;  // input_password: the key that ended the entry was no Enter
    } cases[] = {
        {true, "tide5\r", "tide5", "******", key_end_of_input, false},
        // From a pipe the line feed ends the entry as Return does.
        {true, "ab\ncd", "ab", "***", 'c', false},
        {true, "abcdefg", "abcde", "******", 'g', true},
        {true, "abcde", "abcde", "*****", key_end_of_input, false},
        {true, "", "", "", key_end_of_input, false},
        {false, "\r", "", "", key_end_of_input, false},
        {false, "Kq7\rz", "Kq7", "***", 'z', false},
        {false, "abcdefg", "abcde", "*****", 'g', false},
        // Backspace is stored like a letter; a line feed from a pipe is Return.
        {false, "a\bb\nz", "a\bb", "***", 'z', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        use(c.input);
        char buffer[8];
        std::memset(buffer, 'x', sizeof buffer);
        testing::internal::CaptureStdout();
        if (c.creator) {
            bool cut = !c.cut;
            input_password(buffer, 6, cut);
            EXPECT_EQ(cut, c.cut);
        } else {
            read_password(buffer);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.stars);
        EXPECT_EQ(std::string(buffer), c.text);
        EXPECT_EQ(key_wait(), c.next_key);
    }
}

TEST_F(ConsoleReaders, KeysComeBackAsSignedBytes) {
    use(std::string("\x00\x7f\xc8\xff", 4));
    for (int16_t expected : {0, 127, -56, -1, int{key_end_of_input}}) EXPECT_EQ(key_wait(), expected);
}

// Answers typed ahead, or piped in as consecutive lines, are never lost
// between a line reader and a key reader.
TEST_F(ConsoleReaders, LineAndKeyReadersShareOneBuffer) {
    use("Isle\nKeeper\nab\r");
    char name[19], representative[16], password[6];
    input_line(name, sizeof name);
    input_line(representative, sizeof representative);
    testing::internal::CaptureStdout();
    input_password(password, sizeof password);
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(name, "Isle");
    EXPECT_STREQ(representative, "Keeper");
    EXPECT_STREQ(password, "ab");
}
