// Helpers shared by the creator's steps.

#include "creation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <kravon/tables.h>

void set_defaults(Creation& c) {
    std::memset(&c, 0, sizeof c);
    set_default_settings(c);
}

void set_default_settings(Creation& c) {
    c.volcano_count = 0;
    c.trial_flag = 0;
    c.trace_flag = 0;
    c.cream_flag = 0;
    c.debug_flag = 0;
    c.world_creation_number = 0;
    c.iron_likelihood = 45;
    c.gold_likelihood = 29;
    // The three shares must total 100, as 55 + 8 + 37 do, or check_percentages ends the run;
    // changing one default means adjusting another.
    c.sea_percentage = 55;
    c.mountain_percentage = 8;
    c.wilderness_percentage = 37;
    c.sector_path = sector_file_path;
    // check_percentages fills in the percentages by row index, so this order must stay.
    c.band_table[0] = {designation_wilderness, 0, 0};
    c.band_table[1] = {designation_mountain, 0, 0};
    c.band_table[2] = {designation_sea, 0, 0};
}

Position draw_position(Creation& c) {
    // x takes the first draw and y the second; swapping them would change the world a seed gives.
    const int16_t x = static_cast<int16_t>((next_random(c.generator) / 4) % world_width);
    const int16_t y = static_cast<int16_t>((next_random(c.generator) / 4) % world_height);
    return {x, y};
}

void count_up(int16_t& flag) {
    if (flag < flag_limit) ++flag;
}
