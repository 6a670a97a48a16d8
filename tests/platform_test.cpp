#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <platform/clock.h>
#include <platform/files.h>
#include <platform/folder_lock.h>
#include <platform/signals.h>
#include <platform/streams.h>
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
    // An empty name names nothing: not the root directory.
    EXPECT_EQ(dos_path_to_host(""), "");
    EXPECT_EQ(dos_path_to_host("\\"), "/");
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

namespace {

// Runs body in a child process, whose standard descriptors it may change
// freely, and returns the child's exit status, or 128 + the signal that
// ended it.
template <typename Body>
int in_child(Body body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int raw = 0;
    waitpid(child, &raw, 0);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

// 0 when the stream's first failure is reported as expected, on the first
// check and on the final one, by when the stream has thrown away what it
// could not write and kept only its error flag.
int expect_output_error(int expected) {
    for (int i = 0; i < 100000; ++i) std::printf("line %d of the printout\n", i);
    if (stream_output_error(stdout) != expected) return 1;
    return stream_output_error(stdout) == expected ? 0 : 2;
}

}  // namespace

TEST(Streams, ClosedDescriptorsAreTakenBeforeAnyFile) {
    TempDir dir;
    const std::string file = dir / "data";
    const int status = in_child([&] {
        close(0);
        close(1);
        prepare_standard_streams();
        const int data = open(file.c_str(), O_RDWR | O_CREAT, 0600);
        if (data < 3) return 1;
        if (fcntl(0, F_GETFD) == -1 || fcntl(1, F_GETFD) == -1) return 2;
        std::fputs("lost", stdout);
        // Standard output was closed: a failure, however many times it is asked.
        if (stream_output_error(stdout) != EBADF || stream_output_error(stdout) != EBADF) return 3;
        return stream_output_error(stderr) == 0 ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(file), "");
}

TEST(Streams, TheFirstFailureIsReported) {
    struct Case {
        const char* name;
        int expected;
    } cases[] = {{"/dev/null", 0}, {"/dev/full", ENOSPC}};
    for (const Case& c : cases) {
        if (!path_exists(c.name)) continue;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(in_child([&] {
                      const int device = open(c.name, O_WRONLY);
                      if (device < 0 || dup2(device, 1) != 1) return 9;
                      return expect_output_error(c.expected);
                  }),
                  0);
    }
}

// A reader that has gone away: EPIPE when SIGPIPE was ignored, and then the
// program ends by SIGPIPE, as a Unix tool does.
TEST(Streams, BrokenPipeEndsTheProgramBySigpipe) {
    const int status = in_child([] {
        int ends[2];
        if (pipe(ends) != 0 || dup2(ends[1], 1) != 1) return 9;
        close(ends[0]);
        close(ends[1]);
        std::signal(SIGPIPE, SIG_IGN);
        if (expect_output_error(EPIPE) != 0) return 1;
        end_by_broken_pipe();
    });
    EXPECT_EQ(status, 128 + SIGPIPE);
}

// Which lock is in the way of which, with the lock of the first column held
// by another process: a maker refuses another maker at once but holds no
// reader back, and a reader is kept out only while a maker moves its files.
TEST(FolderLock, MakersExcludeEachOtherAndReadersWaitOnlyForTheMoves) {
    enum Lock { making, moving, reading };
    struct Case {
        Lock held;
        Lock wanted;
        bool granted;
    } cases[] = {
        {making, making, false},
        {making, reading, true},
        {moving, reading, false},
        {reading, reading, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        int ready[2];
        int done[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(done), 0);
        const pid_t child = fork();
        if (child == 0) {
            const int handle = c.held == making   ? lock_world_for_making(dir.path)
                               : c.held == moving ? lock_world_for_moving(dir.path)
                                                  : lock_world_for_reading(dir.path, false);
            if (handle < 0 || write(ready[1], "x", 1) != 1) _exit(1);
            char byte;
            if (read(done[0], &byte, 1) != 1) _exit(1);
            _exit(0);
        }
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        const int handle = c.wanted == making ? lock_world_for_making(dir.path) : lock_world_for_reading(dir.path, false);
        const int error = errno;
        EXPECT_EQ(handle >= 0, c.granted) << c.held << " then " << c.wanted;
        if (handle < 0) {
            EXPECT_EQ(error, EWOULDBLOCK) << c.held << " then " << c.wanted;
        }
        unlock_world(handle);
        ASSERT_EQ(write(done[1], "x", 1), 1);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(status, 0);
        for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
    }
}

// The moves wait for a reader that is opening its files, however long it takes.
TEST(FolderLock, MovesWaitForAReader) {
    TempDir dir;
    int ready[2];
    int letting_go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(letting_go), 0);
    const pid_t child = fork();
    if (child == 0) {
        const int handle = lock_world_for_reading(dir.path, false);
        if (handle < 0 || write(ready[1], "x", 1) != 1) _exit(1);
        usleep(200000);
        // Said before the lock goes: whoever gets the lock after it finds this.
        if (write(letting_go[1], "x", 1) != 1) _exit(1);
        unlock_world(handle);
        _exit(0);
    }
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    const int handle = lock_world_for_moving(dir.path);
    EXPECT_GE(handle, 0);
    fcntl(letting_go[0], F_SETFL, O_NONBLOCK);
    EXPECT_EQ(read(letting_go[0], &byte, 1), 1) << "the moves went ahead while the reader held the lock";
    unlock_world(handle);
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    for (int fd : {ready[0], ready[1], letting_go[0], letting_go[1]}) close(fd);
}
