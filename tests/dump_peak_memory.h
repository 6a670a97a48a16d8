// The peak memory of a program run, for the tests of krvdump and krvload
// that hold a streamed file or document to a bound.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "printout_fixture.h"

// Runs program with args in dir, standard input from input_path and
// standard output into output_path, and returns its peak resident memory in
// kilobytes, or -1 when it did not end with status 0.  Its standard error
// goes nowhere.  The peak is read from
// the program itself (VmHWM) as it ends: the child's rusage would also count
// the copy of this test process that fork made before the exec.
inline long peak_memory_kb(const std::string& dir, const std::string& program, const std::vector<std::string>& args,
                           const std::string& input_path, const std::string& output_path) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int in = open(input_path.c_str(), O_RDONLY);
        const int out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nowhere = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || nowhere < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(nowhere, 2) < 0) _exit(127);
        // The address sanitizer keeps freed blocks in quarantine, which
        // would count as the program's memory: keep it small for this run.
        // Its leak check cannot run under ptrace; the other tests run it.
        const char* options = std::getenv("ASAN_OPTIONS");
        const std::string asan = std::string(options != nullptr ? options : "") + ":quarantine_size_mb=1:detect_leaks=0";
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    // Stopped at the exec: stop it again when it ends, before its memory goes.
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return -1;
    ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
    ptrace(PTRACE_CONT, child, nullptr, nullptr);
    long peak = -1;
    while (waitpid(child, &status, 0) == child) {
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (WIFSTOPPED(status) && (status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            for (const std::string& line : split_lines(read_file("/proc/" + std::to_string(child) + "/status"))) {
                if (line.rfind("VmHWM:", 0) == 0) peak = std::atol(line.c_str() + 6);
            }
        }
        // Any other stop is a signal for the program: pass it on.
        const int signal = WIFSTOPPED(status) && WSTOPSIG(status) != SIGTRAP ? WSTOPSIG(status) : 0;
        ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return peak;
}
