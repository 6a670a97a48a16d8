#include <platform/clock.h>

#include <platform/seams.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

struct ClockSource {
    bool fixed;
    int32_t fixed_time;
    const char* pause_point_name;  // where a test build holds the program
};

ClockSource clock_source = {false, 0, nullptr};

}  // namespace

int32_t clock_now() {
    if (clock_source.fixed) return clock_source.fixed_time;
    return static_cast<int32_t>(std::time(nullptr));
}

void clock_pause() {
    if (clock_source.fixed) {
        ++clock_source.fixed_time;
        return;
    }
    // Sleep to just past the next second boundary rather than spin.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    timespec rest{0, 1000000000L - now.tv_nsec + 1000000L};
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
    std::memcpy(text, full, 25);
    text[25] = '\0';
}

void clock_use_test_time(int32_t t) {
    clock_source.fixed = true;
    clock_source.fixed_time = t;
}

void clock_use_real_time() { clock_source.fixed = false; }

void pause_point(const char* stage) {
    if (clock_source.pause_point_name == nullptr || std::strcmp(clock_source.pause_point_name, stage) != 0) return;
    // Stopped until the test sends SIGCONT: the test sees the stop with waitpid.
    raise(SIGSTOP);
}

void clock_use_pause_point(const char* stage) { clock_source.pause_point_name = stage; }
