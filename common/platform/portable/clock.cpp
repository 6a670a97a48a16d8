// The calendar text and the clock's test seams, the same on every system.

#include <platform/clock.h>

#include <platform/seams.h>

#include <cstdio>
#include <cstring>

#include <platform/portable/system.h>

// Formats a time as fixed-width calendar text and sets the shared clock state that clock_now,
// clock_pause and pause_point read. It starts on real time with no pause point.
ClockSource clock_source = {false, 0, nullptr};

void clock_calendar_text(int32_t t, char text[26]) {
    const std::tm local = local_time_of(t);
    static const char* const weekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char full[64];
    std::snprintf(full, sizeof full, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", weekdays[local.tm_wday % 7],
                  months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    // An int32_t time falls between 1901 and 2038, so the year has four digits and the text, line
    // feed included, is 25 characters; the 26th byte ends it.
    std::memcpy(text, full, 25);
    text[25] = '\0';
}

void clock_use_test_time(int32_t t) {
    clock_source.fixed = true;
    clock_source.fixed_time = t;
}

void clock_use_real_time() { clock_source.fixed = false; }

void clock_use_pause_point(const char* stage) { clock_source.pause_point_name = stage; }
