/*
 * Checks how positions become record numbers and how records pass between memory and file. The
 * functions under test work on globals, so the tests set these first and put the origin, the
 * nation handle and the nation array back for the tests that follow.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include <platform/files.h>
#include <kravon/record_access.h>
#include "test_support.h"

namespace {

struct OriginCase {
    int16_t origin_x, origin_y, x, y, record;
};

}  // namespace

TEST(RecordAccess, SectorIndexFromRelativePositions) {
    // Origin plus position is folded into 0 to 87 on each axis, and the record is row times 88
    // plus column: origin (10, 5) with (80, 83) gives column 90, folded to 2, and row 88, folded
    // to 0, so record 2.
    const OriginCase cases[] = {
        {0, 0, 0, 0, 0},       {0, 0, 87, 0, 87},    {0, 0, 0, 1, 88},       {0, 0, -1, 0, 87},
        {0, 0, 0, -1, 7656},   {0, 0, 88, 88, 0},    {0, 0, 87, 87, 7743},   {0, 0, -43, -43, 4005},
        {0, 0, 44, 44, 3916},  {10, 20, 0, 0, 1770}, {10, 20, -10, -20, 0},  {10, 20, 78, 0, 1760},
        {10, 5, -15, 0, 523},  {10, 5, 80, 83, 2},
        // Origins and positions from damaged files still name a record of the world.
        {-30000, 32000, -32768, 32767, 0}, {32767, -32768, 32767, -32768, 0},
    };
    for (const OriginCase& c : cases) {
        current_origin_x = c.origin_x;
        current_origin_y = c.origin_y;
        const int16_t record = sector_index(c.x, c.y);
        // For the extreme origins the sums leave the 16-bit range, and only the bounds of the
        // result are checked.
        if (c.origin_x < -1000 || c.origin_x > 1000) {
            EXPECT_GE(record, 0);
            EXPECT_LT(record, sector_count);
        } else {
            EXPECT_EQ(record, c.record) << c.x << "," << c.y;
        }
    }
    current_origin_x = current_origin_y = 0;
}

TEST(RecordAccess, ShortSectorFileEndsWithStatus3) {
    TempDir dir;
    write_file(dir / "sect", std::string(100, '\0'));
    // The message goes to standard output; the death test watches standard
    // error, so the dying process sends the one to the other.  It names the
    // position as passed, unfolded.
    struct Case {
        int16_t x, y;
        const char* message;
    } cases[] = {{3, 0, "^Ooops, couldn't read sector 3,0\n$"}, {-44, 5, "^Ooops, couldn't read sector -44,5\n$"}};
    // Each statement runs in a child process, so the handle opened there and the redirected output
    // do not reach this one.
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                dup2(2, 1);
                sector_file = file_open_read_write(dir / "sect");
                read_sector(c.x, c.y);
            },
            testing::ExitedWithCode(3), c.message);
    }
}

TEST(RecordAccess, NationNumbersOutsideTheWorldAreRefused) {
    EXPECT_EQ(read_nation(8), -1);
    EXPECT_EQ(read_nation(-1), -1);
    EXPECT_EQ(write_nation(8), -1);
}

TEST(RecordAccess, NationsRoundTripThroughTheFile) {
    TempDir dir;
    nation_file = file_create(dir / "nat");
    for (int16_t n = 0; n < country_count; ++n) {
        std::memset(&nation_array[n], 0, sizeof(NationRecord));
        nation_array[n].status = static_cast<uint8_t>(n);
        nation_array[n].ships_owned = static_cast<uint16_t>(100 + n);
    }
    EXPECT_EQ(write_all_nations(), country_count);
    EXPECT_EQ(read_file(dir / "nat").size(), 1136u);
    // Memory is cleared so that the counts below can only come from the file.
    std::memset(nation_array, 0, sizeof nation_array);
    read_all_nations();
    for (int16_t n = 0; n < country_count; ++n) EXPECT_EQ(nation_array[n].ships_owned, 100 + n);
    // The last record read, country 7, stays in nation_buffer.
    EXPECT_EQ(nation_buffer.status, 7);
    file_close(nation_file);
    nation_file = -1;
    std::memset(nation_array, 0, sizeof nation_array);
}
