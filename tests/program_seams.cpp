// Linked only into the test builds of the programs: the settings that let the
// end-to-end tests fix the clock and stop a run at a named point.  The
// programs that are installed are built without this file and never read
// these variables.
//
//   KRV_TEST_CLOCK=<seconds>   the calendar clock reads that time; waits pass at once
//   KRV_TEST_PAUSE=<stage>     the program stops itself (SIGSTOP) at that pause point
//   KRV_TEST_GROUP=<name>      the kit's group is the group of that name
//
// Without KRV_TEST_GROUP a test build knows no kit's group, so that what the
// tests see does not depend on whether the machine has one.

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <platform/seams.h>
#include <platform/clock.h>

namespace {

bool use_test_settings() {
    const char* clock = std::getenv("KRV_TEST_CLOCK");
    if (clock != nullptr && *clock != '\0') {
        char* end = nullptr;
        errno = 0;
        const long long value = std::strtoll(clock, &end, 10);
        if (errno == 0 && *end == '\0' && value >= INT32_MIN && value <= INT32_MAX) {
            clock_use_test_time(static_cast<int32_t>(value));
        }
    }
    const char* pause = std::getenv("KRV_TEST_PAUSE");
    if (pause != nullptr && *pause != '\0') clock_use_pause_point(pause);
    const char* group = std::getenv("KRV_TEST_GROUP");
    privilege_use_group_name(group != nullptr ? group : "");
    return true;
}

// Runs before main.
const bool test_settings_in_use = use_test_settings();

}  // namespace
