// krvmap reads the same files as krvprt and gets the same world: a missing
// or short sector file leaves zero sectors (sea owned by the deity) with the
// same warning, and a file that exists but cannot be read ends the run
// before anything is drawn.

#include "map_world.h"

#include <kravon/record_access.h>

SectorRecord map_sectors[sector_count];

WorldReading read_map_world() {
    const WorldReader reader = {"krvmap", stderr, stderr};
    bool wanted[world_file_count] = {};
    wanted[nation_world_file] = true;
    wanted[sector_world_file] = true;
    OpenWorld world;
    WorldReading reading = open_world(reader, wanted, world);
    if (reading == WorldReading::done) reading = load_sectors(reader, world, map_sectors);
    if (reading == WorldReading::done) reading = load_nations(reader, world, nation_array);
    close_world(world);
    return reading;
}
