// The calendar clock and the pause between its readings.  Tests can fix the
// clock and stop a run at a named point through the seams in seams.h.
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

// A named point in a program's run (a creator holding its lock, a pass about
// to begin).  A test build may be told to stop itself there (SIGSTOP) so that
// a test can act at that moment; everywhere else it does nothing.
void pause_point(const char* stage);
