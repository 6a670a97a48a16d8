#include <gtest/gtest.h>

#include <platform/files.h>
#include "printout_fixture.h"
#include "world_loading.h"

namespace {

// Loads the given bytes as the sector file into the in-memory world.
void load_sector_bytes(const std::string& bytes) {
    if (sector_store[0] == nullptr) obtain_world_memory();
    TempDir dir;
    write_file(dir / "krvsect", bytes);
    printout_world.handle[sector_world_file] = file_open_read(dir / "krvsect");
    printout_world.missing[sector_world_file] = false;
    console_text([] { load_sector_file(); });
    file_close(printout_world.handle[sector_world_file]);
    printout_world.handle[sector_world_file] = -1;
}

bool block_is_zero(int i) {
    const SectorRecord zero{};
    return std::memcmp(sector_store[i], &zero, sizeof zero) == 0;
}

// A world whose every record says which record it is.
FixtureWorld numbered_world() {
    FixtureWorld world;
    for (int i = 0; i < sector_count; ++i) {
        world.sectors[i].designation = 3;
        world.sectors[i].mineral = static_cast<uint8_t>(i & 0xFF);
        world.sectors[i].gold = static_cast<uint8_t>(i >> 8);
        world.sectors[i].reserved_30 = 0x5A5A;
    }
    return world;
}

}  // namespace

TEST(WorldLoading, MemoryExhaustionNamesTheBlocksObtained) {
    struct LimitCase {
        int32_t limit;
        const char* message;
    };
    const LimitCase cases[] = {
        {0, "Couldn't find enough memory.  Exitting: 0\n"},
        {999, "Couldn't find enough memory.  Exitting: 999\n"},
        // Every sector block, but no map buffer.
        {sector_count, "Couldn't find enough memory.  Exitting: 7744\n"},
    };
    for (const LimitCase& c : cases) {
        release_world_memory();
        heap_block_limit = c.limit;
        const std::string console = console_text([] { EXPECT_EQ(obtain_world_memory(), exit_memory); });
        EXPECT_EQ(console, c.message) << c.limit;
    }
    heap_block_limit = -1;
    release_world_memory();
    EXPECT_EQ(obtain_world_memory(), exit_done);
}

TEST(WorldLoading, EveryRecordLandsInItsOwnBlock) {
    const FixtureWorld world = numbered_world();
    load_sector_bytes(record_bytes(world.sectors.data(), world.sectors.size()));
    for (int i = 0; i < sector_count; ++i) {
        ASSERT_EQ(std::memcmp(sector_store[i], &world.sectors[i], sizeof(SectorRecord)), 0) << i;
    }
}

TEST(WorldLoading, SectorsPastTheEndOfAShortOrMissingFileAreZero) {
    const FixtureWorld world = numbered_world();
    // One and a half rows, the last record cut after 5 bytes.
    const int whole = world_width + world_width / 2;
    load_sector_bytes(record_bytes(world.sectors.data(), whole) +
                      record_bytes(&world.sectors[whole], 1).substr(0, 5));
    for (int i = 0; i < whole; ++i) ASSERT_FALSE(block_is_zero(i)) << i;
    // Never the previous row's bytes in the tail of the short row.
    for (int i = whole; i < sector_count; ++i) ASSERT_TRUE(block_is_zero(i)) << i;

    // A missing sector file reads as zero sectors too.
    load_sector_bytes(record_bytes(world.sectors.data(), world.sectors.size()));
    printout_world.handle[sector_world_file] = -1;
    printout_world.missing[sector_world_file] = true;
    console_text([] { load_sector_file(); });
    for (int i = 0; i < sector_count; ++i) ASSERT_TRUE(block_is_zero(i)) << i;
}
