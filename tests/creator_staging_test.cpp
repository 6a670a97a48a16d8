// The staged world's moves, in process on a real folder: all files or none.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

#include <platform/files.h>
#include <platform/folder_lock.h>
#include <platform/signals.h>
#include <platform/staging.h>
#include "test_support.h"

namespace {

int stage(const std::string& name, const std::string& bytes) {
    bool folder_failed = false;
    const int handle = staging_create(name, {0644}, folder_failed);
    EXPECT_GE(handle, 0) << name;
    EXPECT_EQ(file_write(handle, bytes.data(), bytes.size()), static_cast<int64_t>(bytes.size()));
    return handle;
}

// The move holds the ending signals for the rest of a creator's run; a test
// goes on.  (On Windows no console event comes to a test: nothing to release.)
void release_held_signals() {
#ifndef _WIN32
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_UNBLOCK, &all, nullptr);
#endif
}

// The entries of a folder, but for the lock file that the moves' lock makes
// on Windows (POSIX locks the folder itself).
std::size_t entries_of(const std::string& path) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.path().filename() != making_lock_name) ++count;
    }
    return count;
}

}  // namespace

TEST(StagedMoves, AFailedMoveTakesBackThoseAlreadyMade) {
    TempDir dir;
    write_file(dir / "first", "old first");
    write_file(dir / "third", "in the way");  // the move expects a free name here
    const int folder = folder_open(dir.path);
    ASSERT_GE(folder, 0);
    staging_use_folder(folder, dir.path, "krvcre");
    for (const char* name : {"first", "second", "third"}) stage(name, std::string("new ") + name);

    const PlacedFiles placed = staging_move_into_place({{"first", true}, {"second", false}, {"third", false}}, "a journal");
    release_held_signals();
    EXPECT_EQ(placed.error, EEXIST);
    EXPECT_EQ(placed.failed, 2);
    EXPECT_FALSE(placed.left_to_finish);
    // The folder is as it was: the old first back, no second, third untouched.
    EXPECT_EQ(read_file(dir / "first"), "old first");
    EXPECT_FALSE(path_exists(dir / "second"));
    EXPECT_EQ(read_file(dir / "third"), "in the way");
    remove_cleanup_paths();
    EXPECT_EQ(entries_of(dir.path), 2u);  // the staging folder is gone
    // The staging ended as a maker ends it (end_world_change), so that the
    // next world made in this process starts a staging folder of its own.
    staging_finish();
    file_close(folder);
}

#ifndef _WIN32
TEST(StagedMoves, AllInPlaceAndTheOldFilesRemoved) {
    TempDir dir;
    write_file(dir / "first", "old first");
    ASSERT_EQ(symlink("first", (dir / "link").c_str()), 0);
    const int folder = folder_open(dir.path);
    ASSERT_GE(folder, 0);
    staging_use_folder(folder, dir.path, "krvcre");
    for (const char* name : {"first", "link", "new"}) stage(name, std::string("new ") + name);
    const PlacedFiles placed = staging_move_into_place({{"first", true}, {"link", true}, {"new", false}}, "a journal");
    release_held_signals();
    EXPECT_EQ(placed.error, 0);
    EXPECT_EQ(placed.journal_left, 0);
    EXPECT_EQ(staging_finish(), 0);
    EXPECT_EQ(read_file(dir / "first"), "new first");
    EXPECT_EQ(read_file(dir / "link"), "new link");  // the link itself was replaced
    EXPECT_EQ(read_file(dir / "new"), "new new");
    EXPECT_EQ(entries_of(dir.path), 3u);
    file_close(folder);
}
#else
// Windows: the same without the link, which needs a privilege there; and a
// reader holding an old file open does not stop its replacement.
TEST(StagedMoves, AllInPlaceAndTheOldFilesRemoved) {
    TempDir dir;
    write_file(dir / "first", "old first");
    write_file(dir / "second", "old second");
    // Opened as every reader of a world opens its files.
    const OpenedDataFile reader = open_data_file(dir / "second");
    ASSERT_GE(reader.handle, 0);
    const int folder = folder_open(dir.path);
    ASSERT_GE(folder, 0);
    staging_use_folder(folder, dir.path, "krvcre");
    for (const char* name : {"first", "second", "new"}) stage(name, std::string("new ") + name);
    const PlacedFiles placed = staging_move_into_place({{"first", true}, {"second", true}, {"new", false}}, "a journal");
    release_held_signals();
    EXPECT_EQ(placed.error, 0);
    EXPECT_EQ(placed.journal_left, 0);
    char held[16] = {};
    EXPECT_EQ(file_read(reader.handle, held, sizeof held - 1), 10);
    EXPECT_STREQ(held, "old second");  // the reader keeps the world it opened
    file_close(reader.handle);
    EXPECT_EQ(staging_finish(), 0);
    EXPECT_EQ(read_file(dir / "first"), "new first");
    EXPECT_EQ(read_file(dir / "second"), "new second");
    EXPECT_EQ(read_file(dir / "new"), "new new");
    EXPECT_EQ(entries_of(dir.path), 3u);
    file_close(folder);
}
#endif
