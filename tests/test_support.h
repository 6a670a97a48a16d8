// Helpers for tests that run the real programs in temporary directories and
// look at what a user would see: files, bytes, output streams, exit status.
#pragma once

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
// A program of the kit ends with 128 + the number of the POSIX signal that
// ends it the same way on every system (Ctrl-C 130, a reader gone 141), so
// the tests expect the same statuses on Windows, whose C runtime names only
// some of these signals.
#ifndef SIGHUP
#define SIGHUP 1
#endif
#ifndef SIGQUIT
#define SIGQUIT 3
#endif
#ifndef SIGKILL
#define SIGKILL 9
#endif
#ifndef SIGPIPE
#define SIGPIPE 13
#endif

// POSIX's mkdir takes a mode, which Windows has no use for; Windows has no
// links that the tests make, so lstat is stat.
#include <direct.h>
#include <sys/stat.h>
inline int mkdir(const char* path, int) { return _mkdir(path); }
inline int lstat(const char* path, struct stat* info) { return stat(path, info); }
#ifndef S_ISLNK
#define S_ISLNK(mode) false
#endif
// The name of a signal, for the tests' messages.
inline const char* strsignal(int signal_number) {
    switch (signal_number) {
        case SIGHUP: return "Hangup";
        case SIGINT: return "Interrupt";
        case SIGQUIT: return "Quit";
        case SIGKILL: return "Killed";
        case SIGPIPE: return "Broken pipe";
        case SIGTERM: return "Terminated";
        default: return "Unknown signal";
    }
}
#endif

// A fresh directory below base (by default $TMPDIR, or /tmp), removed with
// everything in it when the object goes.
struct TempDir {
    std::string path;
    TempDir();
    explicit TempDir(const std::string& base);  // an empty base is the default
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

struct RunResult {
    int status;  // exit status, or 128 + signal number
    std::string out;
    std::string err;
};

// Runs program with args in directory cwd, feeding input on standard input
// and closing it; extra_env entries ("NAME=value") are added to the environment.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input, const std::string& cwd,
                      const std::vector<std::string>& extra_env = {});

// What the child of run_program_limited gets besides: a file size limit
// (RLIMIT_FSIZE, in bytes), a umask, standard output on a given path (such as
// /dev/full) or on a pipe whose reader has gone, and, when the tests run as
// root, the user "nobody" so that permissions are in force.
struct RunLimits {
    long file_size_limit = -1;
    int umask = -1;
    std::string stdout_path;
    bool stdout_reader_gone = false;
    bool as_nobody = false;
    bool sigpipe_ignored = false;  // with stdout_reader_gone: SIGPIPE ignored, so writes fail with EPIPE
    bool stdout_closed = false;    // standard output closed when the program starts
    bool stdin_closed = false;     // and the same for standard input and error (POSIX only)
    bool stderr_closed = false;
};
RunResult run_program_limited(const std::string& program, const std::vector<std::string>& args,
                              const std::string& input, const std::string& cwd,
                              const std::vector<std::string>& extra_env, const RunLimits& limits);
// The uid and gid the child of run_program_limited runs as with as_nobody,
// for the test to hand it the directories (chown); -1 when not running as root.
int nobody_uid();
int nobody_gid();

// Permission checks in force for a program a test runs.  Root passes them all,
// so as root the program runs as nobody; and nobody must reach the program and
// the world wherever the checkout and $TMPDIR lie (root's home folder and any
// mktemp -d are mode 0700).  So as root this copies the program into a fresh
// folder of mode 0755 below a temporary folder that nobody can search all the
// way down to, and the test makes its folders there and hands them over.  As
// any other user the program runs where it is, from the usual TempDir.
class PermissionsInForce {
public:
    explicit PermissionsInForce(const std::string& program);
    ~PermissionsInForce();
    PermissionsInForce(const PermissionsInForce&) = delete;
    PermissionsInForce& operator=(const PermissionsInForce&) = delete;

    // Why permissions cannot be put in force here (root, and no user nobody):
    // the reason to skip with; empty when they are.
    const std::string& unavailable() const { return unavailable_; }
    const std::string& program() const { return program_; }
    // Where the test makes the folders the program works in: TempDir(base()).
    const std::string& base() const { return base_; }
    // The limits to run with: as_nobody when the tests run as root.
    RunLimits limits() const;
    // As root, gives the tree at path, everything in it included, to nobody
    // (lchown, so a link's target is left alone); false when that fails.
    bool hand_over(const std::string& path) const;

private:
    std::string unavailable_;
    std::string program_;
    std::string base_;
    std::string place_;  // the folder made for nobody, removed at the end
};

// A program started in the background, its input on a pipe that holds input
// and then ends, its standard output and error into the files at out_path
// and err_path: a process id, or -1.  wait_for_background waits for its end
// and returns its exit status (128 + signal number when a signal ended it).
int start_in_background(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                        const std::string& cwd, const std::string& out_path, const std::string& err_path);
int wait_for_background(int pid);

// A run held at a pause point (KRV_TEST_PAUSE): started with its input on a
// pipe, its output streams on /dev/null and every signal in its default
// disposition, and stopped there.
struct PausedRun {
    int pid;
    bool stopped;  // false when it ended before reaching the pause point
    int status;    // its status when it ended instead
};
PausedRun start_paused(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                       const std::string& cwd, const std::vector<std::string>& extra_env, const std::string& stage);
// Sends the held run a signal (0 for none), lets it go on and returns its
// exit status (128 + signal number when a signal ended it).
int finish_paused(PausedRun& run, int signal_number);

// Runs program with a pseudo-terminal as its standard input, output and
// error.  The chunks are typed one at a time, each after the previous output
// has been seen to contain the matching prompt (an empty prompt types at once).
struct TerminalStep {
    std::string wait_for;
    std::string type;
    int send_signal = 0;  // sent to the program once the chunk is typed (0: none)
};
struct TerminalRun {
    bool started;  // false when no pseudo-terminal could be had
    int status;
    std::string screen;  // everything the program wrote, and the terminal echoed
    // The terminal's settings once the program has ended: whether line
    // editing and echo are back on and Return is again a line feed.
    bool terminal_restored;
};
TerminalRun run_in_terminal(const std::string& program, const std::vector<std::string>& args,
                            const std::vector<TerminalStep>& steps, const std::string& cwd,
                            const std::vector<std::string>& extra_env = {});

// A stream into memory, for what a report or a step of a program writes:
// text() flushes it and gives everything written so far.
class CapturedStream {
public:
    CapturedStream();
    ~CapturedStream();
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;
    std::FILE* stream() const { return stream_; }
    std::string text();

private:
    char* bytes_ = nullptr;  // where open_memstream keeps them, on POSIX
    std::size_t size_ = 0;
    std::FILE* stream_;
};

#ifdef _WIN32
// Windows has no pseudo-terminal to type at, but a console to share: the
// program runs with its streams on pipes and this process's console, each
// step's keys are written once its output (standard output and error) holds
// the step's prompt, and a step's SIGINT is a Ctrl-C on the console.  The
// result's out holds both streams, as a screen would.
RunResult run_dialogue(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<TerminalStep>& steps, const std::string& cwd,
                       const std::vector<std::string>& extra_env = {});
#endif

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool path_exists(const std::string& path);
std::string sha256_hex(const std::string& bytes);
std::string hex_bytes(const std::string& bytes);

// Runs program with standard input read from the file at input_path (a
// device such as /dev/zero included) and standard output and error caught.
// A program still running after time_limit_seconds is killed; timed_out says so.
struct FileInputRun {
    RunResult result;
    bool timed_out;
};
FileInputRun run_program_with_input_file(const std::string& program, const std::vector<std::string>& args,
                                         const std::string& input_path, const std::string& cwd,
                                         int time_limit_seconds, const std::vector<std::string>& extra_env = {});

// Runs program at a pseudo-terminal as a shell with job control runs it: as
// the foreground job of a process group of its own, below a small keeper
// process of the session, so that Ctrl-Z really stops it.  extra_env entries
// "NAME=value" set a variable, a bare "NAME" removes it; the signals a
// shell would reset are at their defaults.  Every wait is bounded.
struct JobStep {
    enum class Then { go_on, stop_and_continue, send_signal };
    std::string wait_for;   // typed once the output holds this (empty: at once)
    std::string type;
    bool wait_for_key_mode = false;  // and, before typing, the terminal is in key mode (no echo)
    Then then = Then::go_on;
    int signal = 0;  // sent to the job after typing, for Then::send_signal
};
// What a stop by Ctrl-Z (typed after the step's keys) looked like.
struct StopSeen {
    bool stopped;                  // the program stopped within the time limit
    bool restored_while_stopped;   // line editing, echo and Return as line feed were back on
    bool key_mode_after_continue;  // after SIGCONT echo was off again (waited for, bounded)
    std::size_t screen_at_stop;    // how much of the screen had been written at the stop
};
struct JobRun {
    bool started;
    int status;  // exit status, or 128 + signal number
    std::string screen;
    bool terminal_restored;  // as for run_in_terminal, once the program has ended
    std::vector<StopSeen> stops;
};
JobRun run_terminal_job(const std::string& program, const std::vector<std::string>& args,
                        const std::vector<JobStep>& steps, const std::string& cwd,
                        const std::vector<std::string>& extra_env = {});
