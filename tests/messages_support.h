// A temporary game directory for the message writers' tests: a DATA folder
// below a fresh directory, which is the current directory for the life of
// the object, since the writers name their files relative to it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "test_support.h"

struct GameDirectory {
    TempDir dir;
    std::string previous;

    GameDirectory() {
        char here[4096];
        if (getcwd(here, sizeof here) == nullptr) throw std::runtime_error("getcwd failed");
        previous = here;
        if (mkdir((dir / "DATA").c_str(), 0777) != 0 || chdir(dir.path.c_str()) != 0) {
            throw std::runtime_error("cannot enter the game directory");
        }
    }
    ~GameDirectory() {
        if (chdir(previous.c_str()) != 0) std::perror("chdir back");
    }
    GameDirectory(const GameDirectory&) = delete;
    GameDirectory& operator=(const GameDirectory&) = delete;

    std::string data(const std::string& name) const { return dir / ("DATA/" + name); }
};

// The fixed moment of the tests: Sat Dec  5 14:30:00 2026 UTC.
constexpr int32_t test_time = 1796481000;
