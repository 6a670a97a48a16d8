// The country map: the whole world as country p sees it, centred on its origin.
#pragma once

#include <cstdint>
#include <cstdio>

#include <kravon/country_view.h>  // reach_pair_count, which the map's tests check

// The map buffer as country p sees the world from the current origin.
void fill_map_buffer(int16_t p);

// The two heading lines, the 88 rows and the form feed line.
void print_country_map(std::FILE* out, int16_t p);
