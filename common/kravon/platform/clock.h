// The calendar clock and the pause between its readings.
//
// Tests use a fixed, controllable clock: a pause then moves it on by one
// second at once instead of sleeping, so waits of whole seconds cost nothing.
// Only the tests turn it on (in process, or in the test builds of the
// programs, which read KRV_TEST_CLOCK); the programs that are installed always
// keep real time and real waits.
#pragma once

#include <cstdint>

// Seconds since 1 January 1970, 32-bit.
int32_t clock_now();

// Gives up the processor until the clock may have moved on: until the next
// whole second of real time, or one second on the test clock.
void clock_pause();

// The standard calendar text of t in local time, 24 characters and a
// newline: "Sat Dec  5 14:30:00 2026\n".
void clock_calendar_text(int32_t t, char text[26]);

// The test seam: from now on the clock reads t and every pause adds 1.
void clock_use_test_time(int32_t t);
// Back to the real clock.
void clock_use_real_time();

// A named point in a program's run (a creator holding its lock, a pass about
// to begin).  A test build may be told to stop itself there (SIGSTOP) so that
// a test can act at that moment; everywhere else it does nothing.
void pause_point(const char* stage);
// The test seam: from now on the program stops at the pause point of this name.
void clock_use_pause_point(const char* stage);
