// The clock on Windows, and the pause points of the test builds.
//
// A pause point cannot stop the program as SIGSTOP does; it waits instead.
// The test that starts the program names two events after the program's
// process id ("krv-pause-<pid>-reached" and "krv-pause-<pid>-go-on"): the
// program sets the first when it reaches the point and waits for the second.
// Meanwhile the test can look at the world, end the program or let it go
// on.  A console Ctrl-C reaches the program's handler as it would anywhere;
// the other console events cannot be sent to a program, so the test sets
// the event "krv-pause-<pid>-break", "-close" or "-logoff" instead, and the
// program raises that console event for itself: its handler then runs in a
// thread of its own, as when the system raises it.

#include <platform/clock.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include <platform/portable/system.h>

#include "native.h"

namespace {

HANDLE pause_event(const char* which) {
    char name[64];
    std::snprintf(name, sizeof name, "Local\\krv-pause-%lu-%s", GetCurrentProcessId(), which);
    return OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, name);
}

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
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    const uint64_t ticks = (uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;  // 100 ns each
    const uint64_t into_second = ticks % 10000000u;
    Sleep(static_cast<DWORD>((10000000u - into_second) / 10000u + 1));
}

std::tm local_time_of(std::time_t t) {
    std::tm local{};
    localtime_s(&local, &t);
    return local;
}

void pause_point(const char* stage) {
    if (clock_source.pause_point_name == nullptr || std::strcmp(clock_source.pause_point_name, stage) != 0) return;
    const HANDLE reached = pause_event("reached");
    const HANDLE waits[4] = {pause_event("go-on"), pause_event("break"), pause_event("close"), pause_event("logoff")};
    static constexpr DWORD console_events[3] = {CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT};
    const bool all_there = reached != nullptr && waits[0] != nullptr && waits[1] != nullptr && waits[2] != nullptr &&
                           waits[3] != nullptr;
    if (all_there) {
        SetEvent(reached);
        const DWORD which = WaitForMultipleObjects(4, waits, FALSE, INFINITE);
        if (which > WAIT_OBJECT_0 && which < WAIT_OBJECT_0 + 4) {
            raise_console_event(console_events[which - WAIT_OBJECT_0 - 1]);
            // The handler ends the program, unless the endings are held: then
            // it goes on when it is let go, as a POSIX program with the
            // signal blocked.
            WaitForSingleObject(waits[0], INFINITE);
        }
    }
    if (reached != nullptr) CloseHandle(reached);
    for (HANDLE wait : waits) {
        if (wait != nullptr) CloseHandle(wait);
    }
}
