// Rivers: each rises within distance 4 of a volcano and runs downhill from
// sector to sector, turning every sector it passes into sea.  Only the choice
// of sources draws from the generator; the flow is fully determined.
//
// The river carries the lowest elevation seen so far and steps onto the
// lowest land neighbour that is no higher (the one scanned last wins a tie).
// It can never step onto sea, so it neither flows back nor crosses an earlier
// river, and it ends where no such neighbour is left.  The sectors are read
// and changed in the world in memory, record by record as the file holds them.

#include <cstdio>

#include "creation.h"
#include <platform/clock.h>
#include <kravon/tables.h>

namespace {

constexpr int16_t source_reach = 5;  // a source lies below this distance from a volcano

bool near_a_volcano(const Creation& creation, Position p) {
    for (int16_t v = static_cast<int16_t>(creation.volcano_count - 1); v >= 0; --v) {
        if (terrain_point_distance(p, creation.volcano_list[v]) < source_reach) return true;
    }
    return false;
}

SectorRecord& sector_at(Creation& creation, Position p) { return creation.world[p.y * world_width + p.x]; }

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
    SectorRecord& sector = sector_at(creation, p);
    --creation.designation_tally[sector.designation < tallied_designations ? sector.designation : 0];
    ++creation.designation_tally[designation_sea];
    sector.designation = designation_sea;
}

// A neighbour's coordinate, across the world's edge where it lies beyond it.
int16_t wrapped(int16_t value, int16_t size) {
    if (value < 0) return static_cast<int16_t>(value + size);
    if (value >= size) return static_cast<int16_t>(value - size);
    return value;
}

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
                const SectorRecord& sector = sector_at(creation, neighbour);
                if (sector.elevation <= lowest && sector.designation != designation_sea) {
                    next = neighbour;
                    lowest = static_cast<uint16_t>(sector.elevation);
                }
            }
        }
        if (next.x == current.x && next.y == current.y) break;
        current = next;
    }
    return length;
}

void lay_rivers(Creation& creation) {
    pause_point("rivers");
    std::fputs("\nRivers\n", stdout);
    choose_sources(creation);
    for (int16_t r = river_count - 1; r >= 0; --r) {
        const int16_t length = let_river_flow(creation, creation.river_sources[r]);
        if (creation.debug_flag != 0) std::printf("River %d is %d long\n", r, length);
    }
}
