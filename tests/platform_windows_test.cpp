// The platform layer's promises on Windows, where the POSIX tests of the
// same names cannot run: native paths, a file cut in place, the standard
// streams of a program that found one closed or its reader gone, and the
// locks between two processes.  The second process is this test program
// started again with KRV_TEST_CHILD naming what it does there.

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include <platform/files.h>
#include <platform/folder_lock.h>
#include <platform/signals.h>
#include <platform/streams.h>
#include "test_support.h"

namespace {

// 0 when the stream's first failure is reported as expected, on the first
// check and on the final one.
int expect_output_error(int expected) {
    for (int i = 0; i < 100000; ++i) std::printf("line %d of the printout\n", i);
    if (stream_output_error(stdout) != expected) return 1;
    return stream_output_error(stdout) == expected ? 0 : 2;
}

// Waits until standard input ends: the test lets go of a child so.
void wait_for_end_of_input() {
    char byte;
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got > 0) {
    }
}

// What the child does, by the name in KRV_TEST_CHILD ("what folder").
int child_body(const std::string& what, const std::string& folder) {
    if (what == "closed-output") {
        prepare_standard_streams();
        const int data = file_create(folder + "\\data");
        if (data < 0) return 1;
        std::fputs("lost", stdout);
        // Standard output was closed: a failure, however many times it is asked.
        if (stream_output_error(stdout) != EBADF || stream_output_error(stdout) != EBADF) return 3;
        return stream_output_error(stderr) == 0 ? 0 : 4;
    }
    if (what == "reader-gone") {
        prepare_standard_streams();
        if (expect_output_error(EPIPE) != 0) return 1;
        end_by_broken_pipe();
    }
    const int handle = what == "making"   ? lock_world_for_making(folder)
                       : what == "moving" ? lock_world_for_moving(folder)
                                          : lock_world_for_reading(folder, false);
    if (handle < 0) return 1;
    DWORD put = 0;
    if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "x", 1, &put, nullptr)) return 1;
    wait_for_end_of_input();
    return 0;
}

// Runs before main: a child does its part and ends.
const bool child_done = [] {
    const char* child = std::getenv("KRV_TEST_CHILD");
    if (child == nullptr || *child == '\0') return false;
    const std::string text = child;
    const std::size_t blank = text.find(' ');
    std::fflush(nullptr);
    ExitProcess(static_cast<UINT>(child_body(text.substr(0, blank), blank == std::string::npos ? "" : text.substr(blank + 1))));
}();

struct Child {
    PROCESS_INFORMATION process{};
    HANDLE to_child = nullptr;    // its standard input, for letting it go
    HANDLE from_child = nullptr;  // its standard output

    // Waits for the child's first byte: true when it came.
    bool ready() {
        char byte;
        DWORD got = 0;
        return ReadFile(from_child, &byte, 1, &got, nullptr) && got == 1;
    }
    // Lets it go and returns its exit status.
    int finish() {
        if (to_child != nullptr) CloseHandle(to_child);
        to_child = nullptr;
        WaitForSingleObject(process.hProcess, 30000);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        if (from_child != nullptr) CloseHandle(from_child);
        from_child = nullptr;
        return static_cast<int>(code);
    }
};

enum class Output { pipe, closed, reader_gone };

// This program again, as the child named.
Child start_child(const std::string& what, const std::string& folder, Output output = Output::pipe) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Child child;
    HANDLE in_read = nullptr, out_write = nullptr;
    CreatePipe(&in_read, &child.to_child, &inherit, 0);
    SetHandleInformation(child.to_child, HANDLE_FLAG_INHERIT, 0);
    CreatePipe(&child.from_child, &out_write, &inherit, 0);
    SetHandleInformation(child.from_child, HANDLE_FLAG_INHERIT, 0);
    if (output == Output::reader_gone) {
        CloseHandle(child.from_child);
        child.from_child = nullptr;
    }
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\"";
    const std::string variable = what + " " + folder;
    SetEnvironmentVariableA("KRV_TEST_CHILD", variable.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read;
    startup.hStdOutput = output == Output::closed ? INVALID_HANDLE_VALUE : out_write;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const BOOL started =
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child.process);
    SetEnvironmentVariableA("KRV_TEST_CHILD", nullptr);
    CloseHandle(in_read);
    CloseHandle(out_write);
    if (!started) throw std::runtime_error("the child could not be started");
    return child;
}

std::string windows_path(const std::string& path) {
    std::string native = !path.empty() && path[0] == '/' ? "Z:" + path : path;
    for (char& c : native) {
        if (c == '/') c = '\\';
    }
    return native;
}

uint64_t file_index(const std::string& path) {
    const HANDLE handle = CreateFileA(windows_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    return (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
}

}  // namespace

// Windows takes a DOS name as it is and finds it in any case; the host path
// is written as on POSIX all the same ('/' between the components, each in
// the case it has on the disk), so that a host path reads the same on both.
TEST(Platform, DosPathsFindExistingComponentsWithoutRegardToCase) {
    TempDir dir;
    mkdir((dir / "DATA").c_str(), 0777);
    write_file(dir / "DATA/KRVSECT", "x");
    std::string base = windows_path(dir.path);
    std::string slashed = base;
    for (char& c : slashed) {
        if (c == '\\') c = '/';
    }
    base += "\\";
    EXPECT_EQ(dos_path_to_host((base + "data\\logfile").c_str()), slashed + "/DATA/logfile");
    EXPECT_EQ(dos_path_to_host((base + "DATA\\krvsect").c_str()), slashed + "/DATA/KRVSECT");
    EXPECT_EQ(dos_path_to_host((base + "Info\\x").c_str()), slashed + "/Info/x");
    EXPECT_EQ(dos_path_to_host(".\\nothing\\here"), "./nothing/here");
    EXPECT_TRUE(file_exists(dos_path_to_host((base + "data\\krvsect").c_str())));
    EXPECT_FALSE(file_exists(dos_path_to_host((base + "DATA\\krvnat").c_str())));
    // An empty name names nothing: not the root directory.
    EXPECT_EQ(dos_path_to_host(""), "");
    EXPECT_EQ(dos_path_to_host("\\"), "/");
}

TEST(Platform, CreateCutsAnExistingFileInPlace) {
    TempDir dir;
    write_file(dir / "f", "old content");
    write_file(dir / "other", "another file");
    const uint64_t before = file_index(dir / "f");
    ASSERT_NE(before, file_index(dir / "other"));
    const int handle = file_create(windows_path(dir / "f"));
    ASSERT_GE(handle, 0);
    file_close(handle);
    EXPECT_EQ(file_index(dir / "f"), before);
    EXPECT_EQ(read_file(dir / "f"), "");
    EXPECT_TRUE(file_exists(windows_path(dir / "f")));
    EXPECT_FALSE(file_exists(windows_path(dir / "g")));
}

TEST(Streams, ClosedDescriptorsAreTakenBeforeAnyFile) {
    TempDir dir;
    Child child = start_child("closed-output", windows_path(dir.path), Output::closed);
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(read_file(dir / "data"), "");
}

// A reader that has gone away: the write fails with EPIPE (Windows' own words
// for it translated), and the program ends with the status of SIGPIPE.
TEST(Streams, BrokenPipeEndsTheProgramBySigpipe) {
    TempDir dir;
    Child child = start_child("reader-gone", windows_path(dir.path), Output::reader_gone);
    EXPECT_EQ(child.finish(), 128 + SIGPIPE);
}

// Which lock is in the way of which, with the lock of the first column held
// by another process: a maker refuses another maker at once but holds no
// reader back, and a reader is kept out only while a maker moves its files.
TEST(FolderLock, MakersExcludeEachOtherAndReadersWaitOnlyForTheMoves) {
    struct Case {
        const char* held;
        const char* wanted;
        bool granted;
    } cases[] = {
        {"making", "making", false},
        {"making", "reading", true},
        {"moving", "reading", false},
        {"reading", "reading", true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string folder = windows_path(dir.path);
        Child child = start_child(c.held, folder);
        ASSERT_TRUE(child.ready()) << c.held;
        const bool making = std::string(c.wanted) == "making";
        const int handle = making ? lock_world_for_making(folder) : lock_world_for_reading(folder, false);
        const int error = errno;
        EXPECT_EQ(handle >= 0, c.granted) << c.held << " then " << c.wanted;
        if (handle < 0) {
            EXPECT_EQ(error, EWOULDBLOCK) << c.held << " then " << c.wanted;
        }
        unlock_world(handle);
        EXPECT_EQ(child.finish(), 0);
    }
    // A folder that is not there has no lock to take.
    TempDir dir;
    EXPECT_LT(lock_world_for_reading(windows_path(dir / "missing"), false), 0);
    EXPECT_EQ(errno, ENOENT);
}

// The moves wait for a reader that is opening its files, however long it takes.
TEST(FolderLock, MovesWaitForAReader) {
    TempDir dir;
    const std::string folder = windows_path(dir.path);
    Child child = start_child("reading", folder);
    ASSERT_TRUE(child.ready());
    int handle = -1;
    HANDLE moved = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread mover([&] {
        handle = lock_world_for_moving(folder);
        SetEvent(moved);
    });
    // Held back while the reader holds its lock.
    EXPECT_EQ(WaitForSingleObject(moved, 300), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(WaitForSingleObject(moved, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    mover.join();
    EXPECT_GE(handle, 0);
    unlock_world(handle);
    CloseHandle(moved);
}
