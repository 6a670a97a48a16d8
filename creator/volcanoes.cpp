// Volcanoes and gold strikes: positions only, in memory.
//
// Volcanoes keep a minimum separation that starts at (W + H) / 4 (44 on the
// 88 x 88 world) and relaxes as placement gets harder: each volcano may be
// rejected ten times at the current separation; after that every further
// ten rejections cost one unit of separation, which then stays lower for all
// volcanoes placed later.  Separation 0 accepts every position, so placement
// always ends.  Gold strikes fall anywhere, even onto each other.

#include <cstdio>

#include "creation.h"

void place_volcanoes(Creation& creation) {
    std::fputs("Volcanos\n", stdout);
    const int16_t n = creation.volcano_count;
    creation.separation = static_cast<int16_t>((world_width + world_height) / 4);
    for (int16_t v = static_cast<int16_t>(n - 1); v >= 0; --v) {
        int16_t retries = 10;
        for (;;) {
            creation.volcano_list[v] = draw_position(creation);
            bool too_close = false;
            for (int16_t earlier = static_cast<int16_t>(n - 1); earlier > v; --earlier) {
                if (terrain_point_distance(creation.volcano_list[earlier], creation.volcano_list[v]) < creation.separation) {
                    too_close = true;
                    break;
                }
            }
            if (!too_close) break;
            if (--retries < 0) {
                --creation.separation;
                retries = 9;
            }
        }
        if (creation.debug_flag != 0) {
            std::printf("V%d\t%2d,%2d [sep = %d]\n", v, creation.volcano_list[v].x, creation.volcano_list[v].y,
                        creation.separation);
        }
    }
}

void place_gold_strikes(Creation& creation) {
    std::fputs("Gold strikes\n", stdout);
    for (int16_t k = gold_strike_count - 1; k >= 0; --k) {
        creation.gold_strike_list[k] = draw_position(creation);
        if (creation.debug_flag != 0) {
            std::printf("G%d\t%2d,%2d\n", k, creation.gold_strike_list[k].x, creation.gold_strike_list[k].y);
        }
    }
}
