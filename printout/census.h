// The player list and the census report.
#pragma once

#include <cstdint>
#include <cstdio>

// The countries in play (status 2 to 7), with their representatives and
// whether they are active.
void print_player_list(std::FILE* out);

// One line per sector of country p, row by row from the top left of the
// frame, and the count line; the deity's census (p = 0) lists every sector,
// sea included.
void print_census(std::FILE* out, int16_t p);
