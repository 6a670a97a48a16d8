// The census report.
#pragma once

#include <cstdint>
#include <cstdio>

// One line per sector of country p, row by row from the top left of the
// frame, and the count line; the deity's census (p = 0) lists every sector,
// sea included.
void print_census(std::FILE* out, int16_t p);
