/*
 * Gives the time from one of two sources, the system clock or a fixed test time, chosen in
 * clock_source. The first reading or pause looks at the environment once, and a valid setting
 * there fixes the clock; the two clock_use functions choose a source directly and rule out that
 * look. Between settings a fixed clock moves only in clock_pause, a second a call, so a loop
 * waiting for the time to change still ends.
 */
#include "platform/clock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

struct ClockSource {
    bool checked_environment;
    bool fixed;
    int32_t fixed_time;
};

ClockSource clock_source = {false, false, 0};

void check_environment() {
    if (clock_source.checked_environment) return;
    clock_source.checked_environment = true;
    const char* setting = std::getenv("KRV_TEST_CLOCK");
    if (setting == nullptr || *setting == '\0') return;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(setting, &end, 10);
    // The whole setting must be one number that fits 32 bits; "12x" stops at the x and leaves the
    // real clock in use.
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return;
    clock_source.fixed = true;
    clock_source.fixed_time = static_cast<int32_t>(value);
}

}  // namespace

int32_t clock_now() {
    check_environment();
    if (clock_source.fixed) return clock_source.fixed_time;
    return static_cast<int32_t>(std::time(nullptr));
}

void clock_pause() {
    check_environment();
    if (clock_source.fixed) {
        ++clock_source.fixed_time;
        return;
    }
    // Sleep to just past the next second boundary rather than spin.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    timespec rest{0, 1000000000L - now.tv_nsec + 1000000L};
    // At 400000 ns into a second the wait is 1000600000 ns. nanosleep refuses a nanosecond part of
    // a whole second or more, so this becomes 1 s and 600000 ns.
    if (rest.tv_nsec >= 1000000000L) {
        rest.tv_sec = 1;
        rest.tv_nsec -= 1000000000L;
    }
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

void clock_calendar_text(int32_t t, char text[26]) {
    const std::time_t when = t;
    std::tm local{};
    localtime_r(&when, &local);
    static const char* const weekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char full[64];
    std::snprintf(full, sizeof full, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", weekdays[local.tm_wday % 7],
                  months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    // 32-bit times have four-digit years, so the text with its newline fills exactly 25 bytes.
    std::memcpy(text, full, 25);
    text[25] = '\0';
}

void clock_use_test_time(int32_t t) {
    clock_source.checked_environment = true;
    clock_source.fixed = true;
    clock_source.fixed_time = t;
}

void clock_use_real_time() {
    clock_source.checked_environment = true;
    clock_source.fixed = false;
}
