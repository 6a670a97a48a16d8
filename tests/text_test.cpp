#include <gtest/gtest.h>

#include <string>

#include "messages_support.h"
#include <kravon/text.h>

TEST(Text, DateTextOfAnAfternoonOnTheFifth) {
    // The suite runs with TZ=UTC; a single-digit day keeps its leading blank.
    EXPECT_STREQ(date_text(test_time, 1), "Sat Dec  5, 2026 - 14:30");
    EXPECT_STREQ(date_text(test_time, 0), "Sat Dec  5, 2026");
    // Two-digit day, morning hour, and the full 24 characters of its buffer.
    const std::string later = date_text(test_time + 13 * 86400 - 6 * 3600 - 25 * 60, 1);
    EXPECT_EQ(later, "Fri Dec 18, 2026 - 08:05");
    EXPECT_EQ(later.size(), static_cast<std::size_t>(date_text_capacity - 1));
}

TEST(Text, SubstringStaysInsideTextAndBuffer) {
    struct Case {
        const char* text;
        int16_t start, count;
        std::string expected;
    } cases[] = {
        {"abcdef", 2, 3, "cde"}, {"abcdef", 4, 10, "ef"}, {"abcdef", 0, 0, ""},
        {"abcdef", 6, 5, ""},    {"abcdef", 9, 5, ""},    {"abcdef", -3, 2, "ab"},
        {"abcdef", 1, -1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(substring(c.text, c.start, c.count), c.expected) << c.text << " " << c.start << " " << c.count;
    // A count beyond the buffer keeps the copy to 255 characters.
    const std::string long_text(1000, 'x');
    EXPECT_EQ(std::string(substring(long_text.c_str(), 10, 900)), std::string(substring_capacity - 1, 'x'));
}
