// What the shared parts of the platform layer (portable/) ask of each
// system's implementation.  Private to the layer.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include <platform/files.h>
#include <platform/replacing_file.h>

// The name of an entry of folder ("" for the current one) that matches name
// without regard to case, in the case it has there; name itself when it
// exists as written or nothing matches.  error gets the error number of a
// lookup or listing that failed for another reason than a missing name.
std::string component_as_found(const std::string& folder, const std::string& name, int& error);

// What may stand at the name a replacing file is to take: nothing, a
// regular file or a symbolic link; anything else is refused in words.
ReplacingCheck replacing_check_of(const EntryStatus& target);

// The local time of t, broken down.
std::tm local_time_of(std::time_t t);

// The test clock and the pause point a test build stops at (seams.h).
struct ClockSource {
    bool fixed;
    int32_t fixed_time;
    const char* pause_point_name;  // where a test build holds the program
};
extern ClockSource clock_source;
