#include <gtest/gtest.h>

#include <sys/stat.h>

#include <kravon/platform/clock.h>
#include <kravon/platform/files.h>
#include "test_support.h"

TEST(Platform, DosPathsFindExistingComponentsWithoutRegardToCase) {
    TempDir dir;
    mkdir((dir / "DATA").c_str(), 0777);
    write_file(dir / "DATA/KRVSECT", "x");
    const std::string base = dir.path + "\\";
    EXPECT_EQ(dos_path_to_host((base + "data\\logfile").c_str()), dir.path + "/DATA/logfile");
    EXPECT_EQ(dos_path_to_host((base + "DATA\\krvsect").c_str()), dir.path + "/DATA/KRVSECT");
    EXPECT_EQ(dos_path_to_host((base + "Info\\x").c_str()), dir.path + "/Info/x");
    EXPECT_EQ(dos_path_to_host(".\\nothing\\here"), "./nothing/here");
}

TEST(Platform, CreateCutsAnExistingFileInPlace) {
    TempDir dir;
    write_file(dir / "f", "old content");
    struct stat before{};
    stat((dir / "f").c_str(), &before);
    const int handle = file_create(dir / "f");
    ASSERT_GE(handle, 0);
    file_close(handle);
    struct stat after{};
    stat((dir / "f").c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, 0);
    EXPECT_TRUE(file_exists(dir / "f"));
    EXPECT_FALSE(file_exists(dir / "g"));
}

TEST(Platform, CalendarTextHasTheStandardLayout) {
    char text[26];
    clock_calendar_text(1796481000, text);  // 2026-12-05 14:30 UTC
    EXPECT_STREQ(text, "Sat Dec  5 14:30:00 2026\n");
}
