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
// (the list in docs/windows.md).

#include "test_support.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// The pseudo console came with Windows 10 1809.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#undef NTDDI_VERSION
#define NTDDI_VERSION 0x0A000006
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

// A program's start with these as its standard input, output and error.
STARTUPINFOW with_standard_handles(HANDLE in, HANDLE out, HANDLE err) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    return startup;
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
    STARTUPINFOW startup = with_standard_handles(in, out, err);
    PROCESS_INFORMATION started{};
    const std::wstring folder = native_path(cwd);
    // Wine, busy with many programs at once, now and then fails a start with
    // an internal error that the next try does not see.
    for (int attempt = 0;; ++attempt) {
        if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags | CREATE_UNICODE_ENVIRONMENT,
                           environment.data(), folder.c_str(), &startup, &started)) {
            return started;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == 4) {
            throw std::runtime_error("CreateProcessW failed for " + program + ": error " + std::to_string(error));
        }
        Sleep(100);
    }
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
    if (limits.file_size_limit >= 0 || limits.umask >= 0 || limits.as_nobody || limits.stdin_closed ||
        limits.stderr_closed) {
        throw std::runtime_error(
            "run_program_limited: Windows has no file size limit, umask or user nobody, and here no closed input or error");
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

namespace {

// This test program started again in a pseudo console, as the launcher of
// the program under test: Wine gives a program started in a pseudo console
// no standard handles, so the launcher opens the console's own (CONIN$,
// CONOUT$) and starts the program with them.  Before and after the program
// it says the console's modes, "console modes <input> <output> <code page>.",
// and it ends with the program's status.  Ctrl-C typed into the console
// reaches both; the launcher lets it pass.
BOOL WINAPI launcher_lets_event_pass(DWORD) { return TRUE; }

void say_console_modes(HANDLE in, HANDLE out) {
    DWORD input = 0, output = 0;
    GetConsoleMode(in, &input);
    GetConsoleMode(out, &output);
    char line[96];
    const int length = std::snprintf(line, sizeof line, "console modes %lx %lx %u.\r\n", input, output, GetConsoleOutputCP());
    DWORD put = 0;
    WriteFile(out, line, static_cast<DWORD>(length), &put, nullptr);
}

const bool launcher_done = [] {
    const wchar_t* command = _wgetenv(L"KRV_TEST_IN_CONSOLE");
    if (command == nullptr || *command == L'\0') return false;
    std::wstring line = command;
    SetEnvironmentVariableW(L"KRV_TEST_IN_CONSOLE", nullptr);
    if (const wchar_t* page = _wgetenv(L"KRV_TEST_CONSOLE_CODE_PAGE"); page != nullptr && *page != L'\0') {
        SetConsoleOutputCP(static_cast<UINT>(_wtoi(page)));
        SetConsoleCP(static_cast<UINT>(_wtoi(page)));
        SetEnvironmentVariableW(L"KRV_TEST_CONSOLE_CODE_PAGE", nullptr);
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, share, &inherit, OPEN_EXISTING, 0, nullptr);
    const HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, share, &inherit, OPEN_EXISTING, 0, nullptr);
    SetConsoleCtrlHandler(launcher_lets_event_pass, TRUE);
    say_console_modes(in, out);
    STARTUPINFOW startup = with_standard_handles(in, out, out);
    PROCESS_INFORMATION started{};
    std::vector<wchar_t> writable(line.begin(), line.end());
    writable.push_back(L'\0');
    if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
        ExitProcess(125);
    }
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    say_console_modes(in, out);
    ExitProcess(code);
}();

// What a pseudo console's output shows as text: its control sequences
// (cursor shown and hidden, line erased, colours) left out, a cursor moved
// forward by n as n blanks, as it looks on the screen.
std::string visible_text(const std::string& output) {
    std::string text;
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (output[i] != '\033' || i + 1 >= output.size() || output[i + 1] != '[') {
            text += output[i];
            continue;
        }
        std::size_t end = i + 2;
        while (end < output.size() && !(output[end] >= '@' && output[end] <= '~')) ++end;
        if (end >= output.size()) break;
        if (output[end] == 'C') {
            const std::string count = output.substr(i + 2, end - i - 2);
            text.append(count.empty() ? 1 : static_cast<std::size_t>(std::atoi(count.c_str())), ' ');
        }
        i = end;
    }
    return text;
}

// A pseudo console of 80 x 25 and what it has shown so far.
class PseudoConsole {
public:
    PseudoConsole() {
        if (!CreatePipe(&input_read_, &input_, nullptr, 0) || !CreatePipe(&output_, &output_write_, nullptr, 0)) return;
        if (FAILED(CreatePseudoConsole(COORD{80, 25}, input_read_, output_write_, 0, &console_))) {
            console_ = nullptr;
            return;
        }
        reader_ = std::thread([this] {
            char chunk[4096];
            DWORD got = 0;
            while (ReadFile(output_, chunk, sizeof chunk, &got, nullptr) && got > 0) {
                const std::lock_guard<std::mutex> hold(lock_);
                screen_.append(chunk, got);
            }
        });
    }
    ~PseudoConsole() {
        if (console_ != nullptr) ClosePseudoConsole(console_);
        close_handle(input_);
        close_handle(input_read_);
        close_handle(output_write_);
        if (reader_.joinable()) reader_.join();
        close_handle(output_);
    }
    bool ready() const { return console_ != nullptr; }
    // What it has shown so far, as text.
    std::string screen() {
        const std::lock_guard<std::mutex> hold(lock_);
        return visible_text(screen_);
    }
    // Starts a program in the console: its process, or nullptr.
    HANDLE start(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                 const std::vector<std::string>& extra_env) {
        std::wstring line;
        append_argument(line, native_path(program));
        for (const std::string& argument : args) append_argument(line, widen(argument));
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring launcher;
        append_argument(launcher, self);
        std::vector<wchar_t> command(launcher.begin(), launcher.end());
        command.push_back(L'\0');
        std::vector<std::string> environment_entries = extra_env;
        environment_entries.push_back("KRV_TEST_IN_CONSOLE=" + fs::path(line).string());
        std::vector<wchar_t> environment = environment_block(environment_entries);
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        std::vector<char> attributes(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
        InitializeProcThreadAttributeList(list, 1, 0, &size);
        UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console_, sizeof console_, nullptr, nullptr);
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.lpAttributeList = list;
        PROCESS_INFORMATION started{};
        const std::wstring folder = native_path(cwd);
        const BOOL made = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                                         EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                                         folder.c_str(), &startup.StartupInfo, &started);
        DeleteProcThreadAttributeList(list);
        if (!made) return nullptr;
        CloseHandle(started.hThread);
        return started.hProcess;
    }
    // Waits until the screen holds text after from; the place after it, or npos.
    std::size_t wait_for(const std::string& text, std::size_t from, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            const std::size_t at = screen().find(text, from);
            if (at != std::string::npos) return at + text.size();
            if (std::chrono::steady_clock::now() > deadline) return std::string::npos;
            Sleep(20);
        }
    }
    // Key by key; a character's UTF-8 bytes (what the console takes typed
    // keys as) go together.
    void type(const std::string& keys) {
        for (std::size_t i = 0; i < keys.size();) {
            std::size_t length = 1;
            while (i + length < keys.size() && (static_cast<unsigned char>(keys[i + length]) & 0xC0) == 0x80) ++length;
            DWORD put = 0;
            WriteFile(input_, keys.data() + i, static_cast<DWORD>(length), &put, nullptr);
            i += length;
            Sleep(20);
        }
    }
private:
    HANDLE input_ = nullptr, input_read_ = nullptr, output_ = nullptr, output_write_ = nullptr;
    HPCON console_ = nullptr;
    std::thread reader_;
    std::mutex lock_;
    std::string screen_;
};

}  // namespace

// A pseudo console stands in for the pseudo-terminal: the keys are typed
// into it, a step's SIGINT is Ctrl-C typed there (the console makes it the
// event), and the console is restored when a program started in it after
// the run finds the modes it found before.
TerminalRun run_in_terminal(const std::string& program, const std::vector<std::string>& args,
                            const std::vector<TerminalStep>& steps, const std::string& cwd,
                            const std::vector<std::string>& extra_env) {
    TerminalRun run{false, -1, "", false};
    PseudoConsole console;
    if (!console.ready()) return run;
    const HANDLE process = console.start(program, args, cwd, extra_env);
    if (process == nullptr) return run;
    run.started = true;
    std::size_t seen = console.wait_for("console modes ", 0, 10);
    if (seen == std::string::npos) seen = 0;
    for (const TerminalStep& step : steps) {
        const std::size_t after = console.wait_for(step.wait_for, seen, 10);
        if (after != std::string::npos) seen = after;
        // A moment for the program to reach its read after the prompt.
        Sleep(100);
        console.type(step.type);
        if (step.send_signal == SIGINT) console.type("\x03");
    }
    if (WaitForSingleObject(process, 20000) != WAIT_OBJECT_0) TerminateProcess(process, 128 + 9);
    run.status = exit_status(process);
    CloseHandle(process);
    // The launcher's second line of modes may still be on its way.
    const std::size_t first_line = console.wait_for("console modes ", 0, 10);
    if (first_line != std::string::npos) console.wait_for(".", console.wait_for("console modes ", first_line, 10), 10);
    // The launcher's two lines of modes, and what the program showed between them.
    const std::string shown = console.screen();
    const std::size_t first = shown.find("console modes ");
    const std::size_t first_end = first == std::string::npos ? first : shown.find('.', first);
    const std::size_t last = shown.rfind("console modes ");
    const std::size_t last_end = last == std::string::npos ? last : shown.find('.', last);
    if (first_end != std::string::npos && last_end != std::string::npos && last > first) {
        run.screen = shown.substr(first_end + 1, last - first_end - 1);
        run.terminal_restored = shown.substr(first, first_end - first) == shown.substr(last, last_end - last);
    } else {
        run.screen = shown;
    }
    if (!run.terminal_restored) run.screen += "\n[" + shown + "]";
    return run;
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
