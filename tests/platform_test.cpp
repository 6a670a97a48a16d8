#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <kravon/platform/clock.h>
#include <kravon/platform/files.h>
#include <kravon/platform/folder_lock.h>
#include <kravon/platform/signals.h>
#include <kravon/platform/streams.h>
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

// A writer that does not wait refuses at once when another writer holds the
// folder, but waits out a reader that holds it for a moment.
TEST(FolderLock, WriterRefusesAWriterAndWaitsForAReader) {
    TempDir dir;
    struct Case {
        int held;  // LOCK_EX or LOCK_SH, held by a child for a moment
        bool locked;
    } cases[] = {{LOCK_EX, false}, {LOCK_SH, true}};
    for (const Case& c : cases) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            const int handle = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
            flock(handle, c.held);
            if (write(ready[1], "x", 1) != 1) _exit(1);
            usleep(100000);
            _exit(0);
        }
        char signal_byte;
        ASSERT_EQ(read(ready[0], &signal_byte, 1), 1);
        const int handle = lock_folder(dir.path, FolderLock::exclusive, false);
        const int error = errno;
        EXPECT_EQ(handle >= 0, c.locked) << c.held;
        if (handle < 0) {
            EXPECT_EQ(error, EWOULDBLOCK);
        }
        unlock_folder(handle);
        int status = 0;
        waitpid(child, &status, 0);
        close(ready[0]);
        close(ready[1]);
    }
}
