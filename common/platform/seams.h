// The seams through which tests drive the kit's programs and modules.
//
// Tests use a fixed, controllable clock: a pause then moves it on by one
// second at once instead of sleeping, so waits of whole seconds cost nothing.
// Only the tests turn it on (in process, or in the test builds of the
// programs, which read KRV_TEST_CLOCK); the programs that are installed always
// keep real time and real waits, and never stop at a pause point.
#pragma once

#include <cstddef>
#include <cstdint>

// From now on the clock reads t and every pause adds 1.
void clock_use_test_time(int32_t t);
// Back to the real clock.
void clock_use_real_time();

// From now on the program stops itself (SIGSTOP) at the pause point of this
// name, so that a test can act at that moment and then let it go on.
void clock_use_pause_point(const char* stage);

// The test seam for in-process use: from now on standard input is replaced
// by these bytes, read like a pipe that holds them and then ends.  The bytes
// must stay in place while they are read.  keyboard_use_standard_input goes
// back to the real standard input; both forget everything buffered.
void keyboard_use_text(const char* bytes, std::size_t count);
void keyboard_use_standard_input();

// From now on the kit's group is the group of this name ("" for none), so
// that a test decides whether there is one, whatever the host has.
void privilege_use_group_name(const char* name);
