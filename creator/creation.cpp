// Helpers shared by the creator's steps.

#include "creation.h"

#include <cstdio>
#include <cstdlib>

#include <kravon/platform/files.h>

Position draw_position(Creation& c) {
    const int16_t x = static_cast<int16_t>((next_random(c.generator) / 4) % world_width);
    const int16_t y = static_cast<int16_t>((next_random(c.generator) / 4) % world_height);
    return {x, y};
}

void end_with_write_failure(const char* shown_path) {
    std::printf("Write to %s failed.\n", shown_path);
    std::exit(exit_refused);
}

void write_or_fail(int handle, const void* bytes, long count, const char* shown_path) {
    if (file_write(handle, bytes, static_cast<std::size_t>(count)) != count) end_with_write_failure(shown_path);
}
