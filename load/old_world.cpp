/*
 * Reads one block of the nation file through the world reader and copies it over a zeroed array,
 * so a short file leaves zeros behind its data.
 */
#include "old_world.h"

#include <cstdio>
#include <cstring>

#include <kravon/world_reading.h>

bool read_old_nations(NationRecord (&nations)[country_count]) {
    static const WorldReader reader = {"krvload", stderr, stderr};
    std::memset(nations, 0, sizeof nations);
    bool wanted[world_file_count] = {};
    wanted[nation_world_file] = true;
    static OpenWorld world;
    if (open_world(reader, wanted, world) != WorldReading::done) return false;
    static WorldStream stream;
    start_world_stream(world.handle[nation_world_file], nation_world_file, stream);
    WorldBlock block;
    const WorldReading reading = next_world_block(reader, stream, block);
    // Closed before the result is tested, so a failed read releases the files too.
    close_world(world);
    if (reading != WorldReading::done) return false;
    // Eight records fit the first block: what is past them is no country's.
    const std::size_t bytes = static_cast<std::size_t>(block.whole) * sizeof(NationRecord) + block.tail;
    // With whole 2 and tail 5, two records and five bytes of the third are copied.
    std::memcpy(nations, block.bytes, bytes < sizeof nations ? bytes : sizeof nations);
    return true;
}
