#include <kravon/text.h>

#include <cstring>

#include <platform/clock.h>

const char* substring(const char* s, int16_t k, int16_t c) {
    static char copy[substring_capacity];
    const int length = static_cast<int>(std::strlen(s));
    int start = k < 0 ? 0 : k;
    if (start > length) start = length;
    int count = c < 0 ? 0 : c;
    if (count > substring_capacity - 1) count = substring_capacity - 1;
    if (count > length - start) count = length - start;
    std::memcpy(copy, s + start, static_cast<std::size_t>(count));
    copy[count] = '\0';
    return copy;
}

char* copy_end(const char* source, char* destination) {
    while ((*destination = *source++) != '\0') ++destination;
    return destination;
}

// The pieces are cut from the standard 24-character calendar text
// "Www Mmm dd hh:mm:ss yyyy": characters 0..9 are weekday, month and day (a
// blank before a single-digit day), 11..15 the hours and minutes, 20..23 the
// year.  The longest result, 24 characters, fills the buffer to its terminator.
const char* date_text(int32_t t, int16_t with_time) {
    static char text[date_text_capacity];
    char calendar[26];
    clock_calendar_text(t, calendar);
    char* end = copy_end(substring(calendar, 0, 10), text);
    end = copy_end(", ", end);
    end = copy_end(substring(calendar, 20, 4), end);
    if (with_time == 1) {
        end = copy_end(" - ", end);
        copy_end(substring(calendar, 11, 5), end);
    }
    return text;
}
