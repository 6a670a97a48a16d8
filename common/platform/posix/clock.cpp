// The clock on POSIX: the system's calendar time, sleeps, and a pause point
// that stops the program (SIGSTOP) for a test to act.

#include <platform/clock.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <platform/portable/system.h>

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

std::tm local_time_of(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

void pause_point(const char* stage) {
    if (clock_source.pause_point_name == nullptr || std::strcmp(clock_source.pause_point_name, stage) != 0) return;
    // Stopped until the test sends SIGCONT: the test sees the stop with waitpid.
    raise(SIGSTOP);
}
