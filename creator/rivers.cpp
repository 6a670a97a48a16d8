// Rivers: each rises within distance 4 of a volcano and runs downhill from
// sector to sector, turning every sector it passes into sea.  Only the choice
// of sources draws from the generator; the flow is fully determined.
//
// The river carries the lowest elevation seen so far and steps onto the
// lowest land neighbour that is no higher (the one scanned last wins a tie).
// It can never step onto sea, so it neither flows back nor crosses an earlier
// river, and it ends where no such neighbour is left.

#include <cstdio>
#include <cstdlib>

#include "creation.h"
#include <kravon/record_access.h>
#include <kravon/tables.h>

namespace {

constexpr int16_t source_reach = 5;  // a source lies below this distance from a volcano

bool near_a_volcano(const Creation& creation, Position p) {
    for (int16_t v = static_cast<int16_t>(creation.volcano_count - 1); v >= 0; --v) {
        if (point_distance(p, creation.volcano_list[v]) < source_reach) return true;
    }
    return false;
}

}  // namespace

void choose_sources(Creation& creation) {
    for (int16_t r = river_count - 1; r >= 0; --r) {
        Position source;
        do {
            source = draw_position(creation);
        } while (!near_a_volcano(creation, source));
        creation.river_sources[r] = source;
        if (creation.debug_flag != 0) std::printf("R%d\t%2d,%2d\n", r, source.x, source.y);
    }
}

namespace {

void turn_into_sea(Creation& creation, Position p) {
    read_sector(p.x, p.y);
    --creation.designation_tally[sector_buffer.designation < tallied_designations ? sector_buffer.designation : 0];
    ++creation.designation_tally[designation_sea];
    sector_buffer.designation = designation_sea;
    if (write_sector(p.x, p.y) != static_cast<long>(sizeof sector_buffer)) end_with_write_failure(creation.sector_path);
}

int16_t wrapped(int16_t value, int16_t size) { return static_cast<int16_t>((value + size) % size); }

}  // namespace

int16_t let_river_flow(Creation& creation, Position source) {
    Position current = source;
    uint16_t lowest = 9999;
    int16_t length = 0;
    for (;;) {
        turn_into_sea(creation, current);
        ++length;
        Position next = current;
        for (int16_t dx = -1; dx <= 1; ++dx) {
            for (int16_t dy = -1; dy <= 1; ++dy) {
                if (dx == 0 && dy == 0) continue;
                const Position neighbour = {wrapped(static_cast<int16_t>(current.x + dx), world_width),
                                            wrapped(static_cast<int16_t>(current.y + dy), world_height)};
                read_sector(neighbour.x, neighbour.y);
                if (sector_buffer.elevation <= lowest && sector_buffer.designation != designation_sea) {
                    next = neighbour;
                    lowest = static_cast<uint16_t>(sector_buffer.elevation);
                }
            }
        }
        if (next.x == current.x && next.y == current.y) break;
        current = next;
    }
    return length;
}

void lay_rivers(Creation& creation) {
    std::fputs("\nRivers\n", stdout);
    choose_sources(creation);
    for (int16_t r = river_count - 1; r >= 0; --r) {
        const int16_t length = let_river_flow(creation, creation.river_sources[r]);
        if (creation.debug_flag != 0) std::printf("River %d is %d long\n", r, length);
    }
}
