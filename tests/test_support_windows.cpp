// The test support on Windows: programs run with CreateProcessW, their
// standard streams on pipes that threads of this process fill and drain.
//
// Tests reach the programs through paths that CMake gives as Unix paths
// (/work/.../krvcre.exe): Wine's drive Z: is the Unix root, so such a path is
// Z: followed by the path.  A run held at a pause point waits on named
// events (see the Windows clock module) instead of stopping; a Ctrl-C reaches
// it as on a console, through GenerateConsoleCtrlEvent on a console that this
// process makes for the purpose and the program shares.  What Windows has not
// got (pseudo-terminals with job control, another user, file size limits,
// POSIX devices) is not offered: the tests that need it are skipped by name
// (the list in the README).

#include "test_support.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::wstring widen(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// A path as Windows takes it: a Unix path under Wine's drive Z:.
std::wstring native_path(const std::string& path) {
    std::string native = !path.empty() && path[0] == '/' ? "Z:" + path : path;
    for (char& c : native) {
        if (c == '/') c = '\\';
    }
    return widen(native);
}

// One argument as the C runtime splits a command line: quoted, with the
// backslashes before a quote doubled.
void append_argument(std::wstring& line, const std::wstring& argument) {
    if (!line.empty()) line += L' ';
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') backslashes = backslashes * 2 + 1;
        line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// This process's environment with the test's entries: "NAME=value" sets
// NAME, a bare "NAME" removes it.  Windows wants the block sorted by name.
std::vector<wchar_t> environment_block(const std::vector<std::string>& extra_env) {
    std::map<std::wstring, std::wstring> entries;
    const auto upper = [](std::wstring name) {
        for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
        return name;
    };
    wchar_t* const all = GetEnvironmentStringsW();
    for (const wchar_t* at = all; *at != L'\0'; at += std::wcslen(at) + 1) {
        const std::wstring entry = at;
        const std::size_t eq = entry.find(L'=', 1);
        if (eq == std::wstring::npos) continue;
        entries[upper(entry.substr(0, eq))] = entry;
    }
    FreeEnvironmentStringsW(all);
    for (const std::string& entry : extra_env) {
        const std::wstring wide = widen(entry);
        const std::size_t eq = wide.find(L'=');
        if (eq == std::wstring::npos) {
            entries.erase(upper(wide));
        } else {
            entries[upper(wide.substr(0, eq))] = wide;
        }
    }
    std::vector<wchar_t> block;
    for (const auto& [name, entry] : entries) {
        block.insert(block.end(), entry.begin(), entry.end());
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
};

// A pipe whose child's end (for_child_reading tells which) is inheritable.
Pipe make_pipe(bool for_child_reading) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Pipe pipe;
    if (!CreatePipe(&pipe.read, &pipe.write, &inherit, 1 << 16)) throw std::runtime_error("CreatePipe");
    SetHandleInformation(for_child_reading ? pipe.write : pipe.read, HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

HANDLE inheritable_file(const std::wstring& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void close_handle(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    handle = nullptr;
}

// Starts the program with these standard handles; throws when it cannot.
PROCESS_INFORMATION start_program(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& cwd, const std::vector<std::string>& extra_env, HANDLE in,
                                  HANDLE out, HANDLE err, DWORD flags) {
    std::wstring line;
    append_argument(line, native_path(program));
    for (const std::string& argument : args) append_argument(line, widen(argument));
    std::vector<wchar_t> command(line.begin(), line.end());
    command.push_back(L'\0');
    std::vector<wchar_t> environment = environment_block(extra_env);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION started{};
    const std::wstring folder = native_path(cwd);
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags | CREATE_UNICODE_ENVIRONMENT,
                        environment.data(), folder.c_str(), &startup, &started)) {
        throw std::runtime_error("CreateProcessW failed for " + program + ": error " + std::to_string(GetLastError()));
    }
    return started;
}

int exit_status(HANDLE process) {
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return static_cast<int>(code);
}

void drain(HANDLE from, std::string& sink) {
    char chunk[65536];
    DWORD got = 0;
    while (ReadFile(from, chunk, sizeof chunk, &got, nullptr) && got > 0) sink.append(chunk, got);
}

// The console that this process shares with the programs it runs, so that
// a Ctrl-C can be given to them; made once.  This process lets the event pass.
BOOL WINAPI let_console_event_pass(DWORD) { return TRUE; }

void have_console() {
    static bool made = false;
    if (made) return;
    made = true;
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    FreeConsole();
    AllocConsole();
    SetStdHandle(STD_INPUT_HANDLE, in);
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    SetConsoleCtrlHandler(let_console_event_pass, TRUE);
}

struct HeldRun {
    HANDLE process;
    HANDLE reached;
    HANDLE go_on;
    HANDLE endings[3];  // the console events the program raises for itself: break, close, logoff
};
std::map<int, HeldRun> held_runs;

void close_held(const HeldRun& held) {
    for (HANDLE handle : {held.process, held.reached, held.go_on, held.endings[0], held.endings[1], held.endings[2]}) {
        if (handle != nullptr) CloseHandle(handle);
    }
}

HANDLE pause_event(DWORD pid, const char* which) {
    char name[64];
    std::snprintf(name, sizeof name, "Local\\krv-pause-%lu-%s", pid, which);
    return CreateEventA(nullptr, TRUE, FALSE, name);
}

}  // namespace

TempDir::TempDir() : TempDir(std::string()) {}

TempDir::TempDir(const std::string& base) {
    std::string folder = base;
    if (folder.empty()) {
        const char* tmpdir = std::getenv("TMPDIR");
        if (tmpdir != nullptr && *tmpdir != '\0') {
            folder = tmpdir;
        } else {
            wchar_t temp[MAX_PATH + 1];
            const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
            folder = fs::path(std::wstring(temp, length)).string();
        }
    }
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "/krvtest.%lu-%u", GetCurrentProcessId(), counter++);
        if (CreateDirectoryW(native_path(folder + name).c_str(), nullptr)) {
            path = folder + name;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw std::runtime_error("no temporary folder could be made in " + folder);
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(native_path(path), ignored);
}

// Windows has no stream in memory: a temporary file that goes when it is closed.
CapturedStream::CapturedStream() : stream_(nullptr) {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"krv", 0, name) == 0 ||
        (stream_ = _wfopen(name, L"w+bD")) == nullptr) {
        throw std::runtime_error("no temporary file for a captured stream");
    }
}

CapturedStream::~CapturedStream() { std::fclose(stream_); }

std::string CapturedStream::text() {
    std::fflush(stream_);
    const long end = std::ftell(stream_);
    std::string bytes(static_cast<std::size_t>(end), '\0');
    std::fseek(stream_, 0, SEEK_SET);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), stream_);
    bytes.resize(got);
    std::fseek(stream_, 0, SEEK_END);
    return bytes;
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                      const std::string& cwd, const std::vector<std::string>& extra_env) {
    return run_program_limited(program, args, input, cwd, extra_env, RunLimits{});
}

RunResult run_program_limited(const std::string& program, const std::vector<std::string>& args,
                              const std::string& input, const std::string& cwd,
                              const std::vector<std::string>& extra_env, const RunLimits& limits) {
    if (limits.file_size_limit >= 0 || limits.umask >= 0 || limits.as_nobody) {
        throw std::runtime_error("run_program_limited: Windows has no file size limit, umask or user nobody");
    }
    Pipe in = make_pipe(true);
    Pipe out = make_pipe(false);
    Pipe err = make_pipe(false);
    HANDLE child_out = out.write;
    HANDLE gone_reader = nullptr;
    if (!limits.stdout_path.empty()) {
        child_out = inheritable_file(native_path(limits.stdout_path), GENERIC_WRITE, OPEN_EXISTING);
    } else if (limits.stdout_reader_gone) {
        Pipe gone = make_pipe(false);
        gone_reader = gone.read;
        child_out = gone.write;
    } else if (limits.stdout_closed) {
        child_out = INVALID_HANDLE_VALUE;
    }
    // The reader goes before the program starts: its first write finds no one.
    close_handle(gone_reader);
    PROCESS_INFORMATION started{};
    try {
        started = start_program(program, args, cwd, extra_env, in.read, child_out, err.write, 0);
    } catch (...) {
        for (HANDLE* handle : {&in.read, &in.write, &out.read, &out.write, &err.read, &err.write}) close_handle(*handle);
        throw;
    }
    close_handle(started.hThread);
    close_handle(in.read);
    close_handle(err.write);
    if (child_out != out.write) close_handle(child_out);
    close_handle(out.write);
    RunResult result{-1, "", ""};
    std::thread feeder([&] {
        DWORD put = 0;
        std::size_t written = 0;
        while (written < input.size() &&
               WriteFile(in.write, input.data() + written, static_cast<DWORD>(input.size() - written), &put, nullptr)) {
            written += put;
        }
        close_handle(in.write);
    });
    std::thread errors([&] { drain(err.read, result.err); });
    drain(out.read, result.out);
    errors.join();
    feeder.join();
    close_handle(out.read);
    close_handle(err.read);
    WaitForSingleObject(started.hProcess, INFINITE);
    result.status = exit_status(started.hProcess);
    close_handle(started.hProcess);
    return result;
}

int nobody_uid() { return -1; }
int nobody_gid() { return -1; }

PermissionsInForce::PermissionsInForce(const std::string& program) : program_(program) {
    unavailable_ = "Windows has no user nobody and no permission bits";
}

PermissionsInForce::~PermissionsInForce() = default;

RunLimits PermissionsInForce::limits() const { return RunLimits{}; }

bool PermissionsInForce::hand_over(const std::string&) const { return false; }

namespace {
std::map<int, HANDLE> background_runs;
}  // namespace

int start_in_background(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                        const std::string& cwd, const std::string& out_path, const std::string& err_path) {
    Pipe in = make_pipe(true);
    const HANDLE out = inheritable_file(native_path(out_path), GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE err = inheritable_file(native_path(err_path), GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION started = start_program(program, args, cwd, {}, in.read, out, err, 0);
    close_handle(in.read);
    CloseHandle(out);
    CloseHandle(err);
    close_handle(started.hThread);
    DWORD put = 0;
    const bool written =
        input.empty() || WriteFile(in.write, input.data(), static_cast<DWORD>(input.size()), &put, nullptr);
    close_handle(in.write);
    background_runs[static_cast<int>(started.dwProcessId)] = started.hProcess;
    return written ? static_cast<int>(started.dwProcessId) : -1;
}

int wait_for_background(int pid) {
    const HANDLE process = background_runs[pid];
    background_runs.erase(pid);
    WaitForSingleObject(process, INFINITE);
    const int status = exit_status(process);
    CloseHandle(process);
    return status;
}

PausedRun start_paused(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                       const std::string& cwd, const std::vector<std::string>& extra_env, const std::string& stage) {
    have_console();
    Pipe in = make_pipe(true);
    const HANDLE null = inheritable_file(L"NUL", GENERIC_WRITE, OPEN_EXISTING);
    std::vector<std::string> environment = extra_env;
    environment.push_back("KRV_TEST_PAUSE=" + stage);
    PROCESS_INFORMATION started =
        start_program(program, args, cwd, environment, in.read, null, null, CREATE_SUSPENDED);
    close_handle(in.read);
    CloseHandle(null);
    const DWORD pid = started.dwProcessId;
    const HeldRun held{started.hProcess, pause_event(pid, "reached"), pause_event(pid, "go-on"),
                       {pause_event(pid, "break"), pause_event(pid, "close"), pause_event(pid, "logoff")}};
    ResumeThread(started.hThread);
    close_handle(started.hThread);
    // The answers are short: they fit the pipe at once.
    DWORD put = 0;
    if (!input.empty()) WriteFile(in.write, input.data(), static_cast<DWORD>(input.size()), &put, nullptr);
    close_handle(in.write);
    PausedRun run{static_cast<int>(started.dwProcessId), false, -1};
    const HANDLE either[2] = {held.reached, held.process};
    if (WaitForMultipleObjects(2, either, FALSE, 60000) == WAIT_OBJECT_0) {
        run.stopped = true;
        held_runs[run.pid] = held;
    } else {
        WaitForSingleObject(held.process, 60000);
        run.status = exit_status(held.process);
        close_held(held);
    }
    return run;
}

int finish_paused(PausedRun& run, int signal_number) {
    if (!run.stopped) return run.status;
    const HeldRun held = held_runs[run.pid];
    held_runs.erase(run.pid);
    // The console event that ends a program as the signal does: Ctrl-C for
    // SIGINT (sent on the console it shares), Ctrl-Break for SIGQUIT, the
    // closed console for SIGHUP, a logoff for SIGTERM (raised by the program
    // itself at the pause point); SIGKILL has its like in TerminateProcess.
    if (signal_number == SIGINT) {
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    } else if (signal_number == SIGQUIT) {
        SetEvent(held.endings[0]);
    } else if (signal_number == SIGHUP) {
        SetEvent(held.endings[1]);
    } else if (signal_number == SIGTERM) {
        SetEvent(held.endings[2]);
    } else if (signal_number != 0) {
        TerminateProcess(held.process, static_cast<UINT>(128 + signal_number));
    }
    // A program that takes the event ends within moments, before it may go
    // on (as a stopped POSIX program takes a pending signal first thing); one
    // that holds its endings goes on when it is let go.
    if (signal_number == 0 || (signal_number != SIGKILL && WaitForSingleObject(held.process, 3000) != WAIT_OBJECT_0)) {
        SetEvent(held.go_on);
    }
    WaitForSingleObject(held.process, 60000);
    run.stopped = false;
    run.status = exit_status(held.process);
    close_held(held);
    return run.status;
}

RunResult run_dialogue(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<TerminalStep>& steps, const std::string& cwd,
                       const std::vector<std::string>& extra_env) {
    have_console();
    Pipe in = make_pipe(true);
    Pipe out = make_pipe(false);
    PROCESS_INFORMATION started = start_program(program, args, cwd, extra_env, in.read, out.write, out.write, 0);
    close_handle(started.hThread);
    close_handle(in.read);
    close_handle(out.write);
    RunResult result{-1, "", ""};
    std::mutex screen_lock;
    std::thread reader([&] {
        char chunk[4096];
        DWORD got = 0;
        while (ReadFile(out.read, chunk, sizeof chunk, &got, nullptr) && got > 0) {
            const std::lock_guard<std::mutex> hold(screen_lock);
            result.out.append(chunk, got);
        }
    });
    std::size_t seen = 0;
    for (const TerminalStep& step : steps) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            {
                const std::lock_guard<std::mutex> hold(screen_lock);
                const std::size_t at = result.out.find(step.wait_for, seen);
                if (at != std::string::npos) {
                    seen = at + step.wait_for.size();
                    break;
                }
            }
            if (std::chrono::steady_clock::now() > deadline) break;
            Sleep(20);
        }
        // A moment for the program to reach its read after the prompt.
        Sleep(100);
        DWORD put = 0;
        if (!step.type.empty()) WriteFile(in.write, step.type.data(), static_cast<DWORD>(step.type.size()), &put, nullptr);
        if (step.send_signal == SIGINT) GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    }
    if (WaitForSingleObject(started.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(started.hProcess, 128 + 9);
    close_handle(in.write);
    reader.join();
    close_handle(out.read);
    result.status = exit_status(started.hProcess);
    close_handle(started.hProcess);
    return result;
}

TerminalRun run_in_terminal(const std::string&, const std::vector<std::string>&, const std::vector<TerminalStep>&,
                            const std::string&, const std::vector<std::string>&) {
    return TerminalRun{false, -1, "", false};
}

FileInputRun run_program_with_input_file(const std::string& program, const std::vector<std::string>& args,
                                         const std::string& input_path, const std::string& cwd,
                                         int time_limit_seconds, const std::vector<std::string>& extra_env) {
    FileInputRun run{{-1, "", ""}, false};
    const HANDLE in = inheritable_file(native_path(input_path), GENERIC_READ, OPEN_EXISTING);
    if (in == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + input_path);
    Pipe out = make_pipe(false);
    Pipe err = make_pipe(false);
    PROCESS_INFORMATION started = start_program(program, args, cwd, extra_env, in, out.write, err.write, 0);
    CloseHandle(in);
    close_handle(started.hThread);
    close_handle(out.write);
    close_handle(err.write);
    std::thread errors([&] { drain(err.read, run.result.err); });
    std::thread output([&] { drain(out.read, run.result.out); });
    if (WaitForSingleObject(started.hProcess, static_cast<DWORD>(time_limit_seconds) * 1000) != WAIT_OBJECT_0) {
        run.timed_out = true;
        TerminateProcess(started.hProcess, 128 + 9);
        WaitForSingleObject(started.hProcess, INFINITE);
    }
    output.join();
    errors.join();
    close_handle(out.read);
    close_handle(err.read);
    run.result.status = exit_status(started.hProcess);
    close_handle(started.hProcess);
    return run;
}

JobRun run_terminal_job(const std::string&, const std::vector<std::string>&, const std::vector<JobStep>&,
                        const std::string&, const std::vector<std::string>&) {
    return JobRun{false, -1, "", false, {}};
}
