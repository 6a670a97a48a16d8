// The test support on POSIX: programs run with fork and exec, at
// pseudo-terminals and under job control, as another user and with limits.

#include "test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <grp.h>
#include <pty.h>
#include <signal.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

extern char** environ;

TempDir::TempDir() : TempDir(std::string()) {}

// An unset TMPDIR and an empty one count the same: both lead to /tmp.
TempDir::TempDir(const std::string& base) {
    std::string folder = base;
    if (folder.empty()) {
        const char* tmpdir = std::getenv("TMPDIR");
        folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    }
    std::string pattern = folder + "/krvtest.XXXXXX";
    // mkdtemp writes the name it chose over the six X's in place, so it needs a writable copy that
    // ends with a null byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = name.data();
}

TempDir::~TempDir() {
    // The overload with an error code keeps the destructor from throwing when something in the
    // folder cannot be removed; such a folder is left behind without a word.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

namespace {

// The pointers borrow from program and args, so both must outlive the exec. The callers build the
// list before they fork, which leaves the child nothing to allocate for it.
std::vector<char*> build_argv(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// A program on a pseudo-terminal sees the terminal a login on it would name,
// whatever the shell that runs the tests has (CI may have no TERM at all); a
// test about another TERM, or none, says so in its own environment.
void name_the_terminal() { setenv("TERM", "xterm", 1); }

// Called in the child between fork and exec, so the environment of the tests stays as it was. An
// entry is split at its first '=': "A=b=c" sets A to "b=c", and an entry without '=' is passed
// over.
void apply_environment(const std::vector<std::string>& extra_env) {
    for (const std::string& entry : extra_env) {
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos) continue;
        setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    }
}

// Turns what waitpid stored into the status a shell would show: exit(3) gives 3, an end by SIGINT
// (2) gives 130, by SIGPIPE (13) gives 141. A program that itself exits with 130 looks the same as
// one that was interrupted. Neither an exit nor a signal, such as a mere stop, gives -1.
int decode_status(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

// What the program has written to the terminal within timeout_ms, added to
// screen; false when nothing came.
bool read_screen(int master, std::string& screen, int timeout_ms) {
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return false;
    char chunk[4096];
    const ssize_t got = read(master, chunk, sizeof chunk);
    // Once the last process has let go of the terminal, Linux fails this read with EIO instead of
    // reporting an end of file. A false result therefore means either silence or the end, and
    // callers that care must ask waitpid.
    if (got <= 0) return false;
    screen.append(chunk, static_cast<std::size_t>(got));
    return true;
}

}  // namespace

// CI may start the tests with standard input closed: keep descriptors 0 to 2
// taken, so that no pipe end lands on them and is closed by mistake.
void keep_standard_descriptors_open() {
    for (int fd = 0; fd <= 2; ++fd) {
        // F_GETFD fails for a closed descriptor, and open hands out the lowest free number. Going
        // upwards from 0, the new descriptor therefore lands on fd itself.
        if (fcntl(fd, F_GETFD) == -1) open("/dev/null", O_RDWR);
    }
}

// bytes_ and size_ are declared before stream_, so their initial values are in place before
// open_memstream gets their addresses. Declared after it, they would overwrite what it stored.
CapturedStream::CapturedStream() : stream_(open_memstream(&bytes_, &size_)) {
    if (stream_ == nullptr) throw std::runtime_error("open_memstream failed");
}

CapturedStream::~CapturedStream() {
    // Closing comes before freeing, because fclose may still write to the buffer and move it;
    // bytes_ is final once it returns.
    std::fclose(stream_);
    std::free(bytes_);
}

std::string CapturedStream::text() {
    // bytes_ and size_ are brought up to date by a flush or a close, and may be stale before it.
    // Passing the size keeps null bytes within the text.
    std::fflush(stream_);
    return std::string(bytes_, size_);
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input, const std::string& cwd,
                      const std::vector<std::string>& extra_env) {
    return run_program_limited(program, args, input, cwd, extra_env, RunLimits{});
}

namespace {

// Null has two meanings here: the tests do not run as root, or the system has no such user. The
// entry lies in storage that getpwnam reuses, so take what is needed from it before the next
// lookup.
const passwd* nobody() {
    if (geteuid() != 0) return nullptr;
    return getpwnam("nobody");
}

// In the child, before exec: the limits of run_program_limited.
void apply_limits(const RunLimits& limits) {
    if (limits.file_size_limit >= 0) {
        // The soft and the hard limit are set alike. A write that would pass the limit raises
        // SIGXFSZ, or fails with EFBIG where that signal is ignored. Zero is a real limit, which
        // is why -1 stands for none.
        rlimit limit{static_cast<rlim_t>(limits.file_size_limit), static_cast<rlim_t>(limits.file_size_limit)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    if (limits.umask >= 0) umask(static_cast<mode_t>(limits.umask));
    if (limits.descriptor_limit >= 0) {
        // Only the three standard streams stay: what a terminal, an IDE or
        // script(1) left open in the shell that started ctest goes.
        if (close_range(3, ~0U, 0) != 0) {
            // The slow way round where close_range fails, as on a kernel without it. It has to run
            // before the limit is lowered below: sysconf reports the limit in force, and the loop
            // would stop too early.
            for (long fd = 3, end = sysconf(_SC_OPEN_MAX); fd < end; ++fd) close(static_cast<int>(fd));
        }
        rlimit limit{static_cast<rlim_t>(limits.descriptor_limit), static_cast<rlim_t>(limits.descriptor_limit)};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(125);
    }
    if (!limits.stdout_path.empty()) {
        const int out = open(limits.stdout_path.c_str(), O_WRONLY);
        if (out < 0 || dup2(out, 1) < 0) _exit(125);
        // Descriptors 0 to 2 are taken when this runs, so out is a higher number, and closing it
        // leaves the copy on 1 in place.
        close(out);
    }
    if (limits.stdout_reader_gone) {
        int gone[2];
        if (pipe(gone) != 0 || dup2(gone[1], 1) < 0) _exit(125);
        // With this end closed nobody can read the pipe, so the first write to standard output
        // meets a broken pipe: an end by SIGPIPE (status 141), or EPIPE where the signal is
        // ignored.
        close(gone[0]);
        close(gone[1]);
        // An ignored signal stays ignored across exec, and run_program_limited makes the test
        // process itself ignore SIGPIPE. The default must therefore be set here in so many words,
        // not just left alone.
        signal(SIGPIPE, limits.sigpipe_ignored ? SIG_IGN : SIG_DFL);
    }
    if (limits.stdout_closed) close(1);
    if (limits.stdin_closed) close(0);
    if (limits.stderr_closed) close(2);
    if (limits.as_nobody) {
        if (const passwd* user = nobody()) {
            // Groups first, user last: after setuid the process no longer has the right to change
            // its groups.
            if (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0) _exit(125);
        }
    }
}

}  // namespace

// Also -1 when the tests run as root but the system has no user nobody.
int nobody_uid() {
    const passwd* user = nobody();
    return user != nullptr ? static_cast<int>(user->pw_uid) : -1;
}

int nobody_gid() {
    const passwd* user = nobody();
    return user != nullptr ? static_cast<int>(user->pw_gid) : -1;
}

namespace {

namespace fs = std::filesystem;

// Whether the user may search the folder: the kernel looks at the owner's,
// the group's or the others' bit, the first that applies (nobody runs with
// its own group only, run_program_limited drops the others).
bool searchable_by(const struct stat& info, uid_t uid, gid_t gid) {
    // The first class that fits decides, even when it refuses: a folder of mode 0701 that belongs
    // to the user's group is closed to the user, although others may pass.
    if (info.st_uid == uid) return (info.st_mode & S_IXUSR) != 0;
    if (info.st_gid == gid) return (info.st_mode & S_IXGRP) != 0;
    return (info.st_mode & S_IXOTH) != 0;
}

// The first folder on the way from / down to folder that the user cannot
// pass, with its mode; empty when the whole way is open.
std::string barrier_on_the_way(const std::string& folder, uid_t uid, gid_t gid) {
    std::error_code error;
    // Resolving links first means that the folders really passed are the ones checked, not the
    // names that lead to them.
    const fs::path real = fs::canonical(folder, error);
    if (error) return folder + ": " + error.message();
    fs::path walked;
    for (const fs::path& part : real) {
        // For /var/tmp the walk checks "/", then "/var", then "/var/tmp". A folder /root of mode
        // 0700 owned by root would come back as "/root (mode 0700, owner 0)".
        walked /= part;
        struct stat info{};
        if (stat(walked.c_str(), &info) != 0) return walked.string() + ": " + std::strerror(errno);
        if (!S_ISDIR(info.st_mode)) return walked.string() + " is not a folder";
        if (!searchable_by(info, uid, gid)) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
            return walked.string() + " (mode " + mode + ", owner " + std::to_string(info.st_uid) + ")";
        }
    }
    return "";
}

// Whether the user can run the file, asked of the kernel as that user: an
// access list, a mount without exec or a security module is counted too.
bool runnable_by(const std::string& path, uid_t uid, gid_t gid) {
    // The change of user cannot be undone, so a child makes it and the tests stay root. The child
    // exits with 0 for runnable, 1 for not, and 2 when it could not become the user; the last two
    // both count as not runnable.
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(2);
        // access asks for the real user, not the effective one. setuid called by root changes
        // both, so the answer is the one for the given user.
        _exit(access(path.c_str(), X_OK) == 0 ? 0 : 1);
    }
    int raw = 0;
    if (child < 0 || waitpid(child, &raw, 0) != child) return false;
    return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

}  // namespace

// Ends in one of four ways. Not root: the program stays where it is and base_ stays empty, which
// TempDir takes as its default. Root without a user nobody: unavailable_ gives the reason. Root
// with a usable folder: program_ is the copy and base_ the folder made for it. Root with none: it
// throws, listing why each candidate was refused.
PermissionsInForce::PermissionsInForce(const std::string& program) : program_(program) {
    if (geteuid() != 0) return;  // every check is in force already
    const passwd* user = nobody();
    if (user == nullptr) {
        unavailable_ = "the tests run as root, who passes every permission check, and there is no user "
                       "nobody to run " + program + " as";
        return;
    }
    // Copied out at once, since the entry lies in storage that a later lookup may overwrite.
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    std::vector<std::string> candidates;
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && *tmpdir != '\0') candidates.push_back(tmpdir);
    for (const char* usual : {"/tmp", "/var/tmp", "/dev/shm"}) candidates.push_back(usual);

    std::string refusals;
    for (const std::string& candidate : candidates) {
        // Checked before anything is created, so a candidate behind a closed folder is left
        // untouched.
        const std::string barrier = barrier_on_the_way(candidate, uid, gid);
        if (!barrier.empty()) {
            refusals += "\n  " + candidate + ": nobody cannot pass " + barrier;
            continue;
        }
        std::string pattern = candidate + "/krvtest-nobody.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            refusals += "\n  " + candidate + ": " + std::strerror(errno);
            continue;
        }
        const std::string place = pattern;
        const std::string copy = place + "/" + fs::path(program).filename().string();
        std::error_code error;
        fs::copy_file(program, copy, error);
        // mkdtemp makes the folder with mode 0700, which would shut nobody out, hence the first
        // chmod. The trial comes last, when copy and modes are in place; it catches what modes do
        // not show, such as a mount without exec.
        if (error || chmod(place.c_str(), 0755) != 0 || chmod(copy.c_str(), 0755) != 0 ||
            !runnable_by(copy, uid, gid)) {
            refusals += "\n  " + candidate + ": nobody cannot run a copy of the program there" +
                        (error ? " (" + error.message() + ")" : std::string());
            fs::remove_all(place, error);
            continue;
        }
        // Set once the folder has passed every check. Refused folders are removed in the loop,
        // which matters for the throw below: a constructor that throws gets no destructor call.
        place_ = place;
        base_ = place;
        program_ = copy;
        return;
    }
    throw std::runtime_error("no temporary folder where nobody can run " + program + ":" + refusals);
}

PermissionsInForce::~PermissionsInForce() {
    std::error_code ignored;
    if (!place_.empty()) fs::remove_all(place_, ignored);
}

RunLimits PermissionsInForce::limits() const {
    RunLimits limits;
    // Without a user nobody the flag stays off; the test is expected to look at unavailable() and
    // skip.
    limits.as_nobody = geteuid() == 0 && unavailable_.empty();
    return limits;
}

bool PermissionsInForce::hand_over(const std::string& path) const {
    // Any other user already owns what the test made, so there is nothing to hand over and that
    // counts as success.
    if (geteuid() != 0) return true;
    const passwd* user = nobody();
    if (user == nullptr) return false;
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    if (lchown(path.c_str(), uid, gid) != 0) return false;
    std::error_code error;
    // The iterator leaves out path itself, which is why it is changed above, and it does not
    // descend through links to folders. A failed increment sets error, which ends the loop and
    // makes the result false.
    for (fs::recursive_directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error)) {
        if (lchown(entry->path().c_str(), uid, gid) != 0) return false;
    }
    return !error;
}

// Forks the program onto three pipes, collects both outputs in one poll loop, and takes the exit
// status once they have ended. Reading both as they come keeps a program that fills one stream
// from being stuck while the test waits on the other.
RunResult run_program_limited(const std::string& program, const std::vector<std::string>& args,
                              const std::string& input, const std::string& cwd,
                              const std::vector<std::string>& extra_env, const RunLimits& limits) {
    keep_standard_descriptors_open();
    // Closed on exec, so that a program started at the same time from another
    // thread of the test inherits none of these ends and holds none open.
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    std::vector<char*> argv = build_argv(program, args);
    const pid_t child = fork();
    if (child == 0) {
        // dup2 does not copy the close-on-exec flag, so 0, 1 and 2 survive the exec while the pipe
        // ends they came from do not.
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        apply_environment(extra_env);
        // After chdir, so that a relative stdout_path is taken from cwd, and so that cwd is
        // entered with the rights of the tests even when the program then runs as nobody.
        apply_limits(limits);
        // execv does not search PATH, so program must be a path; a relative one is resolved from
        // cwd, as chdir has already happened.
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(in_pipe[0]);
    // The parent must drop its copies of the writing ends: as long as it held them, the reads
    // below would not see the end of the output.
    close(out_pipe[1]);
    close(err_pipe[1]);
    // A program may end without reading all its input. Ignoring SIGPIPE turns that write into an
    // error handled below instead of the end of the test process. The setting stays for the rest
    // of the process.
    signal(SIGPIPE, SIG_IGN);
    RunResult result{-1, "", ""};
    std::size_t written = 0;
    int to_child = in_pipe[1];
    // With no input the pipe is closed right away, so the program finds the end of its input at
    // its first read.
    if (input.empty()) {
        close(to_child);
        to_child = -1;
    }
    bool out_open = true, err_open = true;
    while (out_open || err_open) {
        pollfd fds[3];
        int count = 0;
        if (out_open) fds[count++] = {out_pipe[0], POLLIN, 0};
        if (err_open) fds[count++] = {err_pipe[0], POLLIN, 0};
        if (to_child >= 0) fds[count++] = {to_child, POLLOUT, 0};
        // Twenty seconds without any event, or a failed poll, end the collecting; what came so far
        // is kept.
        if (poll(fds, static_cast<nfds_t>(count), 20000) <= 0) break;
        for (int i = 0; i < count; ++i) {
            // Tests for any event, not just POLLIN: a pipe whose writers have gone may report
            // POLLHUP alone, and the read that follows is what notices the end.
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == to_child) {
                const ssize_t put = write(to_child, input.data() + written, input.size() - written);
                if (put > 0) written += static_cast<std::size_t>(put);
                // Closed when all is written, which gives the program its end of input, or when
                // the write fails because nobody reads any more.
                if (put < 0 || written == input.size()) {
                    close(to_child);
                    to_child = -1;
                }
                continue;
            }
            char chunk[65536];
            const ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
            std::string& sink = fds[i].fd == out_pipe[0] ? result.out : result.err;
            if (got > 0) {
                sink.append(chunk, static_cast<std::size_t>(got));
            } else {
                // Zero bytes mean that the last writer has closed the stream; a read error is
                // treated as the same end.
                if (fds[i].fd == out_pipe[0]) out_open = false;
                else err_open = false;
            }
        }
    }
    // Still open when the program closed its outputs before taking all its input. Closing it
    // before the wait lets a program that is still reading see the end.
    if (to_child >= 0) close(to_child);
    close(out_pipe[0]);
    close(err_pipe[0]);
    int raw = 0;
    waitpid(child, &raw, 0);
    result.status = decode_status(raw);
    return result;
}

int start_in_background(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                        const std::string& cwd, const std::string& out_path, const std::string& err_path) {
    keep_standard_descriptors_open();
    int in_pipe[2];
    if (pipe(in_pipe) != 0) return -1;
    std::vector<char*> argv = build_argv(program, args);
    const pid_t child = fork();
    if (child == 0) {
        dup2(in_pipe[0], 0);
        close(in_pipe[0]);
        close(in_pipe[1]);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The two files were opened before chdir, so relative paths to them are taken from the
        // directory of the tests, whereas program is resolved from cwd. A failure here shows as
        // status 126 from wait_for_background.
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(cwd.c_str()) != 0) _exit(126);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(in_pipe[0]);
    // The input is short: it fits the pipe at once.
    const bool written = write(in_pipe[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    close(in_pipe[1]);
    return written ? child : -1;
}

// Waits without a time limit, and can collect a process once. Do not pass on the -1 of a failed
// start: waitpid takes -1 as any child.
int wait_for_background(int pid) {
    int raw = 0;
    waitpid(pid, &raw, 0);
    return decode_status(raw);
}

PausedRun start_paused(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                       const std::string& cwd, const std::vector<std::string>& extra_env, const std::string& stage) {
    keep_standard_descriptors_open();
    int in_pipe[2];
    if (pipe(in_pipe) != 0) throw std::runtime_error("pipe");
    std::vector<char*> argv = build_argv(program, args);
    const pid_t child = fork();
    if (child == 0) {
        dup2(in_pipe[0], 0);
        close(in_pipe[0]);
        close(in_pipe[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        // The guard spares the standard streams themselves, should open have returned one of their
        // numbers.
        if (null > 2) close(null);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        apply_environment(extra_env);
        // Set after extra_env, so that stage wins over an entry of the same name.
        setenv("KRV_TEST_PAUSE", stage.c_str(), 1);
        // The test process may be ignoring SIGPIPE since an earlier run_program_limited, and the
        // program would inherit that.
        signal(SIGPIPE, SIG_DFL);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(in_pipe[0]);
    // The answers are short: they fit the pipe at once.
    if (!input.empty() && write(in_pipe[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        throw std::runtime_error("input");
    }
    close(in_pipe[1]);
    PausedRun run{child, false, -1};
    int raw = 0;
    // WUNTRACED makes the wait return for a stop as well as for an end, whichever comes first.
    // There is no time limit, so the program must do one or the other.
    if (waitpid(child, &raw, WUNTRACED) == child) {
        if (WIFSTOPPED(raw)) {
            run.stopped = true;
        } else {
            run.status = decode_status(raw);
        }
    }
    return run;
}

int finish_paused(PausedRun& run, int signal_number) {
    // Covers a run that ended before its pause point, and a second call: stopped is cleared below,
    // so the process is not waited for twice.
    if (!run.stopped) return run.status;
    // Sent while the program is still stopped, the signal stays pending and is met as soon as
    // SIGCONT wakes it, before it gets on with its work. SIGKILL does not wait for that.
    if (signal_number != 0) kill(run.pid, signal_number);
    kill(run.pid, SIGCONT);
    int raw = 0;
    waitpid(run.pid, &raw, 0);
    run.stopped = false;
    run.status = decode_status(raw);
    return run.status;
}

TerminalRun run_in_terminal(const std::string& program, const std::vector<std::string>& args,
                            const std::vector<TerminalStep>& steps, const std::string& cwd,
                            const std::vector<std::string>& extra_env) {
    keep_standard_descriptors_open();
    TerminalRun run{false, -1, "", false};
    int master = -1;
    std::vector<char*> argv = build_argv(program, args);
    // forkpty gives the child a session of its own with the new terminal as controlling terminal
    // and as its three streams; master is the side from which the test types and reads.
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) return run;
    if (child == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(126);
        // Before extra_env, so that a test can still choose another TERM.
        name_the_terminal();
        apply_environment(extra_env);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    run.started = true;
    auto read_some = [&](int timeout_ms) { return read_screen(master, run.screen, timeout_ms); };
    // Where the search for the next prompt begins: just after the last one found. Two steps that
    // wait for the same prompt thus need it to appear twice.
    std::size_t seen = 0;
    for (const TerminalStep& step : steps) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!step.wait_for.empty() && run.screen.find(step.wait_for, seen) == std::string::npos) {
            // After ten seconds the keys are typed all the same, so a missing prompt shows up in
            // the screen and status instead of hanging here.
            if (std::chrono::steady_clock::now() > deadline) break;
            read_some(200);
        }
        const std::size_t at = run.screen.find(step.wait_for, seen);
        if (at != std::string::npos) seen = at + step.wait_for.size();
        // Give the program a moment to switch the terminal's mode after its prompt.
        usleep(100000);
        for (char c : step.type) {
            if (write(master, &c, 1) != 1) break;
            usleep(20000);
        }
        if (step.send_signal != 0) kill(child, step.send_signal);
    }
    // Collects the rest until the terminal has ended or been silent for two seconds.
    while (read_some(2000)) {
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    run.status = decode_status(raw);
    termios after{};
    // The settings belong to the terminal, not to the program, so they can be read through master
    // after its end, but not after master is closed.
    if (tcgetattr(master, &after) == 0) {
        run.terminal_restored = (after.c_lflag & ICANON) != 0 && (after.c_lflag & ECHO) != 0 &&
                                (after.c_iflag & ICRNL) != 0;
    }
    close(master);
    return run;
}

namespace {

bool terminal_in_own_settings(int master) {
    termios now{};
    if (tcgetattr(master, &now) != 0) return false;
    return (now.c_lflag & ICANON) != 0 && (now.c_lflag & ECHO) != 0 && (now.c_iflag & ICRNL) != 0;
}

// Both echo and line editing must be off. A terminal with just the echo off is in neither this
// state nor its own settings, so one test is not the opposite of the other.
bool terminal_in_key_mode(int master) {
    termios now{};
    return tcgetattr(master, &now) == 0 && (now.c_lflag & ECHO) == 0 && (now.c_lflag & ICANON) == 0;
}

// Differs from apply_environment in the entry without '=': "NAME" removes the variable, while
// "NAME=" sets it to nothing.
void apply_job_environment(const std::vector<std::string>& extra_env) {
    for (const std::string& entry : extra_env) {
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos) {
            unsetenv(entry.c_str());
        } else {
            setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
        }
    }
}

// The signals a shell starts a job with: defaults, nothing blocked.
void reset_job_signals() {
    // Ignored signals and the blocked mask both survive exec, so whatever the test process had
    // changed would otherwise reach the job.
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGCHLD}) {
        signal(s, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The session's keeper: it starts the job in a process group of its own and
// gives it the terminal, then mirrors it for the test, which can wait only
// for its own child: when the job stops the keeper stops itself, when the
// keeper is continued it continues the job, and it ends as the job ended.
[[noreturn]] void keep_job(const std::string& program, std::vector<char*>& argv) {
    reset_job_signals();
    // The kernel drops the stop of a Ctrl-Z for a process group that is orphaned, one with no
    // parent in the same session outside the group. The keeper is that parent, so it must stay
    // alive and in a group other than the job's.
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        // A process in a background group that calls tcsetpgrp is sent SIGTTOU, which would stop
        // the job before it began. The default is put back before the exec, which would otherwise
        // pass on the ignoring.
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(STDIN_FILENO, getpid());
        signal(SIGTTOU, SIG_DFL);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (job < 0) _exit(126);
    // Done by the keeper as well as by the job, so the group exists whichever of the two runs
    // first; the call that comes second changes nothing.
    setpgid(job, job);
    for (;;) {
        int raw = 0;
        if (waitpid(job, &raw, WUNTRACED) < 0) {
            if (errno == EINTR) continue;
            _exit(126);
        }
        if (WIFSTOPPED(raw)) {
            // The keeper halts on this line, which the test sees through waitpid with WUNTRACED.
            // The next line runs once the test has sent the keeper SIGCONT.
            kill(getpid(), SIGSTOP);
            kill(job, SIGCONT);
            continue;
        }
        if (WIFEXITED(raw)) _exit(WEXITSTATUS(raw));
        const int ended_by = WTERMSIG(raw);
        signal(ended_by, SIG_DFL);
        // Ending by the same signal lets the test decode the same status as for the job itself,
        // such as 130 for SIGINT. Should the signal not end the keeper, the exit below gives the
        // same number.
        kill(getpid(), ended_by);
        _exit(128 + ended_by);
    }
}

using Clock = std::chrono::steady_clock;

}  // namespace

FileInputRun run_program_with_input_file(const std::string& program, const std::vector<std::string>& args,
                                         const std::string& input_path, const std::string& cwd,
                                         int time_limit_seconds, const std::vector<std::string>& extra_env) {
    keep_standard_descriptors_open();
    FileInputRun run{{-1, "", ""}, false};
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe");
    std::vector<char*> argv = build_argv(program, args);
    const pid_t child = fork();
    if (child == 0) {
        // Opened before chdir, so a relative input_path is taken from the directory of the tests.
        // An input that cannot be opened gives status 125.
        const int in = open(input_path.c_str(), O_RDONLY);
        if (in < 0) _exit(125);
        dup2(in, 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        for (int fd : {in, out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        apply_environment(extra_env);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    const auto deadline = Clock::now() + std::chrono::seconds(time_limit_seconds);
    bool out_open = true, err_open = true;
    while (out_open || err_open) {
        // Checked on every turn, not just when poll finds nothing, so that a program that writes
        // without end is stopped too. With poll waiting 200 ms at most, a silent one is noticed
        // soon after its limit.
        if (Clock::now() > deadline) {
            run.timed_out = true;
            kill(child, SIGKILL);
            break;
        }
        pollfd fds[2];
        int count = 0;
        if (out_open) fds[count++] = {out_pipe[0], POLLIN, 0};
        if (err_open) fds[count++] = {err_pipe[0], POLLIN, 0};
        if (poll(fds, static_cast<nfds_t>(count), 200) <= 0) continue;
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            char chunk[65536];
            const ssize_t got = read(fds[i].fd, chunk, sizeof chunk);
            std::string& sink = fds[i].fd == out_pipe[0] ? run.result.out : run.result.err;
            if (got > 0) {
                sink.append(chunk, static_cast<std::size_t>(got));
            } else if (fds[i].fd == out_pipe[0]) {
                out_open = false;
            } else {
                err_open = false;
            }
        }
    }
    close(out_pipe[0]);
    close(err_pipe[0]);
    int raw = 0;
    waitpid(child, &raw, 0);
    run.result.status = decode_status(raw);
    return run;
}

// Plays the steps, then gives the job twenty seconds to end, and kills what is left. The test
// waits for the keeper, whose stops and end mirror the job's; raw holds the last state seen and
// becomes the status.
JobRun run_terminal_job(const std::string& program, const std::vector<std::string>& args,
                        const std::vector<JobStep>& steps, const std::string& cwd,
                        const std::vector<std::string>& extra_env) {
    keep_standard_descriptors_open();
    JobRun run{false, -1, "", false, {}};
    int master = -1;
    std::vector<char*> argv = build_argv(program, args);
    const pid_t keeper = forkpty(&master, nullptr, nullptr, nullptr);
    if (keeper < 0) return run;
    if (keeper == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(126);
        name_the_terminal();
        apply_job_environment(extra_env);
        // Does not return: the child becomes the keeper and leaves through _exit or a signal.
        keep_job(program, argv);
    }
    run.started = true;
    auto read_some = [&](int timeout_ms) { return read_screen(master, run.screen, timeout_ms); };
    auto type = [&](const std::string& keys) {
        for (char c : keys) {
            if (write(master, &c, 1) != 1) break;
            usleep(20000);
        }
    };
    bool ended = false;
    int raw = 0;
    std::size_t seen = 0;
    for (const JobStep& step : steps) {
        if (ended) break;
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!step.wait_for.empty() && run.screen.find(step.wait_for, seen) == std::string::npos &&
               Clock::now() < deadline) {
            read_some(100);
        }
        const std::size_t at = run.screen.find(step.wait_for, seen);
        if (at != std::string::npos) seen = at + step.wait_for.size();
        deadline = Clock::now() + std::chrono::seconds(10);
        while (step.wait_for_key_mode && !terminal_in_key_mode(master) && Clock::now() < deadline) read_some(20);
        // A moment for the program to reach its read after the prompt.
        usleep(100000);
        type(step.type);
        if (step.then == JobStep::Then::send_signal) {
            // The foreground group of the terminal is the job's, whose id the test is not told
            // otherwise. The negative number sends the signal to the whole group.
            const pid_t job = tcgetpgrp(master);
            if (job > 0) kill(-job, step.signal);
        } else if (step.then == JobStep::Then::stop_and_continue) {
            termios settings{};
            tcgetattr(master, &settings);
            // Noted before the key is typed, because a program that stops properly puts the
            // terminal back first. It decides whether there is a key mode to wait for after
            // SIGCONT.
            const bool was_key_mode = terminal_in_key_mode(master);
            // Typed as a key, taken from the terminal's own settings, instead of sent as a signal:
            // the program thus meets it as it would from a user.
            type(std::string(1, static_cast<char>(settings.c_cc[VSUSP])));
            StopSeen stop{false, false, false, 0};
            deadline = Clock::now() + std::chrono::seconds(10);
            while (Clock::now() < deadline) {
                // Looks without blocking, so that the screen goes on being read; a program stuck
                // on a full terminal could not reach its stop.
                const pid_t got = waitpid(keeper, &raw, WUNTRACED | WNOHANG);
                if (got == keeper && WIFSTOPPED(raw)) {
                    stop.stopped = true;
                    break;
                }
                // The keeper ended instead of stopping. This call has already collected it, so
                // ended keeps the later code from waiting again, and raw keeps its status.
                if (got == keeper) {
                    ended = true;
                    break;
                }
                read_some(20);
            }
            // Takes in what was written before the stop, so that screen_at_stop marks the place
            // where output after SIGCONT begins.
            while (read_some(100)) {
            }
            stop.screen_at_stop = run.screen.size();
            stop.restored_while_stopped = stop.stopped && terminal_in_own_settings(master);
            if (stop.stopped) {
                kill(keeper, SIGCONT);
                deadline = Clock::now() + std::chrono::seconds(10);
                while (was_key_mode && !terminal_in_key_mode(master) && Clock::now() < deadline) read_some(20);
                stop.key_mode_after_continue = terminal_in_key_mode(master);
            }
            run.stops.push_back(stop);
        }
    }
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    // Reads while it waits, so that the job can write its last output and end.
    while (!ended && Clock::now() < deadline) {
        read_some(100);
        const pid_t got = waitpid(keeper, &raw, WNOHANG);
        if (got == keeper) ended = true;
    }
    while (read_some(100)) {
    }
    if (!ended) {
        const pid_t job = tcgetpgrp(master);
        // Until the job has been given the terminal, the foreground group may be the keeper's own,
        // which the next line deals with. SIGKILL also ends processes that are stopped, and the
        // status comes out as 137.
        if (job > 0 && job != keeper) kill(-job, SIGKILL);
        kill(keeper, SIGKILL);
        waitpid(keeper, &raw, 0);
    }
    run.status = decode_status(raw);
    run.terminal_restored = terminal_in_own_settings(master);
    close(master);
    return run;
}
