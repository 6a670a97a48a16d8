// The world as every reader of the kit reads it: krvprt, krvmap and krvdump
// run on the same situations, each expected to say the same words (with its
// own name in front) and to end with the same status, and a creation at
// work in the same directory holding them back only while it moves its files.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <kit/replacement_journal.h>
#include "test_support.h"

namespace {

struct Reader {
    const char* name;
    const char* path;
    std::vector<std::string> args;  // krvmap draws into picture.png
    std::string keys;               // the deity of the 777 world and its password
    bool writes_picture;
};

const Reader readers[] = {
    {"krvprt", KRVPRT_PATH, {}, "0tide5\n", false},
    {"krvmap", KRVMAP_PATH, {"-o", "picture.png"}, "0tide5\n", true},
    {"krvdump", KRVDUMP_PATH, {}, "", false},
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The 777 world of the quick start, made by the creator.
void make_world(const TempDir& dir, const std::string& seed = "777") {
    const RunResult made = run_program(KRVCRE_PATH, {seed}, "Highland\nWarden\ntide5\n", dir.path);
    ASSERT_EQ(made.status, 0) << made.out;
}

// What a reader wrote: its picture, or its standard output.
std::string output_of(const Reader& reader, const TempDir& dir, const RunResult& run) {
    if (!reader.writes_picture) return run.out;
    return path_exists(dir / "picture.png") ? read_file(dir / "picture.png") : "";
}

RunResult run_reader(const Reader& reader, const TempDir& dir) {
    unlink((dir / "picture.png").c_str());
    return run_program(reader.path, reader.args, reader.keys, dir.path);
}

struct Situation {
    const char* what;
    std::function<void(const TempDir&)> arrange;
    std::string line;  // after "<program>: "
    int status;
};

#ifndef _WIN32
// (Windows has no FIFO that can take a file's name.)
void replace_with_fifo(const TempDir& dir, const char* name) {
    unlink((dir / name).c_str());
    ASSERT_EQ(mkfifo((dir / name).c_str(), 0644), 0);
}
#endif

void replace_with_directory(const TempDir& dir, const char* name) {
    unlink((dir / name).c_str());
    ASSERT_EQ(mkdir((dir / name).c_str(), 0755), 0);
}

}  // namespace

TEST(WorldReaders, EveryReaderSaysTheSameWordsWithTheSameStatus) {
    const std::string no_world = "there is no world in this directory (no .\\DATA\\krvnat); krvcre makes one\n";
    const Situation situations[] = {
        {"no DATA", [](const TempDir&) {}, no_world, 3},
        {"an empty DATA", [](const TempDir& dir) { mkdir((dir / "DATA").c_str(), 0755); }, no_world, 3},
#ifndef _WIN32
        {"the sector file a FIFO",
         [](const TempDir& dir) {
             make_world(dir);
             replace_with_fifo(dir, "DATA/krvsect");
         },
         "cannot read .\\DATA\\krvsect: is a FIFO, not a data file\n", 3},
#endif
        {"the nation file a directory",
         [](const TempDir& dir) {
             make_world(dir);
             replace_with_directory(dir, "DATA/krvnat");
         },
         "cannot read .\\DATA\\krvnat: is a directory, not a data file\n", 3},
        {"the sector file a directory",
         [](const TempDir& dir) {
             make_world(dir);
             replace_with_directory(dir, "DATA/krvsect");
         },
         "cannot read .\\DATA\\krvsect: is a directory, not a data file\n", 3},
        {"the sector file cut off",
         [](const TempDir& dir) {
             make_world(dir);
             std::filesystem::resize_file(dir / "DATA/krvsect", 100000);
         },
         "warning: damaged file .\\DATA\\krvsect, first bad record 3125: the file ends before this record is "
         "whole (it and the rest read as zero)\n",
         0},
        {"the sector file missing",
         [](const TempDir& dir) {
             make_world(dir);
             unlink((dir / "DATA/krvsect").c_str());
         },
         "warning: missing file .\\DATA\\krvsect: every sector reads as zero (sea of the deity)\n", 0},
    };
    for (const Situation& situation : situations) {
        TempDir dir;
        situation.arrange(dir);
        for (const Reader& reader : readers) {
            const RunResult run = run_reader(reader, dir);
            const std::string context = std::string(reader.name) + ", " + situation.what + ":\n" + run.err;
            EXPECT_EQ(run.status, situation.status) << context;
            EXPECT_TRUE(has(run.err, std::string(reader.name) + ": " + situation.line)) << context;
            // A reading that fails warns about nothing else.
            if (situation.status != 0) {
                EXPECT_FALSE(has(run.err, "warning")) << context;
            }
            if (situation.status != 0 && reader.name != std::string("krvprt")) {
                EXPECT_EQ(output_of(reader, dir, run), "") << context << ": no picture and no document";
            }
            if (situation.status == 0) {
                EXPECT_NE(output_of(reader, dir, run), "") << context;
            }
        }
    }
}

namespace {

// A reader started in the background, its output streams into files.
struct BackgroundRun {
    int pid;
    std::string out_path;
    std::string err_path;
};

BackgroundRun start_reader(const Reader& reader, const TempDir& dir, const std::string& name) {
    BackgroundRun run{-1, dir / (name + ".out"), dir / (name + ".err")};
    unlink((dir / "picture.png").c_str());
    run.pid = start_in_background(reader.path, reader.args, reader.keys, dir.path, run.out_path, run.err_path);
    return run;
}

// Waits until the file holds text, for a few seconds at most.
bool wait_for_text(const std::string& path, const std::string& text) {
    for (int step = 0; step < 500; ++step) {
        if (has(read_file(path), text)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int wait_for_end(int pid) { return wait_for_background(pid); }

}  // namespace

// A creator that asks its questions (here held just before the first one,
// with its making lock) holds no reader back: each reads the old world at once.
TEST(WorldReaders, ACreatorAtItsQuestionsHoldsNoReaderBack) {
    TempDir dir;
    make_world(dir);
    for (const Reader& reader : readers) {
        const RunResult before = run_reader(reader, dir);
        ASSERT_EQ(before.status, 0) << reader.name << before.err;
        const std::string old_output = output_of(reader, dir, before);

        PausedRun creator = start_paused(KRVCRE_PATH, {"-cream", "5"}, "Other\nRep\nabc\n", dir.path, {}, "locked");
        ASSERT_TRUE(creator.stopped) << reader.name;
        const RunResult during = run_reader(reader, dir);
        EXPECT_EQ(during.status, 0) << reader.name << during.err;
        EXPECT_FALSE(has(during.err, "waiting")) << reader.name;
        EXPECT_EQ(output_of(reader, dir, during), old_output) << reader.name << ": the old world";
        EXPECT_EQ(finish_paused(creator, SIGTERM), 128 + SIGTERM);
    }
}

// A creator half way through moving its files into place: each reader says
// once that it waits, and then reads the new world whole.
TEST(WorldReaders, ACreatorMovingItsFilesMakesReadersWaitForTheWholeNewWorld) {
    const std::string waiting = ": waiting for a world creation in this directory to end\n";
    for (const Reader& reader : readers) {
        TempDir dir;
        make_world(dir);
        PausedRun creator = start_paused(KRVCRE_PATH, {"-cream", "5"}, "Highland\nWarden\ntide5\n", dir.path, {}, "moving");
        ASSERT_TRUE(creator.stopped) << reader.name;
        const BackgroundRun waiting_run = start_reader(reader, dir, reader.name);
        ASSERT_GT(waiting_run.pid, 0);
        EXPECT_TRUE(wait_for_text(waiting_run.err_path, reader.name + waiting)) << reader.name;
        EXPECT_EQ(finish_paused(creator, 0), 0) << reader.name;
        EXPECT_EQ(wait_for_end(waiting_run.pid), 0) << reader.name << read_file(waiting_run.err_path);
        const std::string err = read_file(waiting_run.err_path);
        EXPECT_EQ(err.find(waiting), err.rfind(waiting)) << reader.name << ": said once";
        const std::string output =
            reader.writes_picture ? read_file(dir / "picture.png") : read_file(waiting_run.out_path);

        // What the reader makes of the new world when nothing is moving.
        const RunResult after = run_reader(reader, dir);
        ASSERT_EQ(after.status, 0) << reader.name;
        EXPECT_EQ(output, output_of(reader, dir, after)) << reader.name << ": the new world whole";
        EXPECT_TRUE(has(read_file(dir / "DATA/logfile"), "World creation number = 5")) << reader.name;
    }
}

namespace {

const std::vector<std::string> fixed_clock = {"KRV_TEST_CLOCK=1000000000"};
// The deity keeps its password, so that the readers' keys open both worlds.
const std::string new_answers = "Lowland\nKeeper\ntide5\n";

// Every entry below DATA with its bytes ("" for a folder), for telling that
// nothing was touched.
std::map<std::string, std::string> tree_of(const TempDir& dir) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "DATA")) {
        const std::string name = entry.path().string().substr(dir.path.size());
        tree[name] = entry.is_directory() ? "" : read_file(entry.path().string());
    }
    return tree;
}

// The staging folders in DATA.
std::vector<std::string> staging_folders(const TempDir& dir) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "DATA")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".krv", 0) == 0 && name != ".krvlock") found.push_back(name);
    }
    return found;
}

// The 777 world, and a creator of world 5 over it held at a pause point and
// killed there (or left held, when kill is false).
PausedRun interrupt_creator(const TempDir& dir, const char* stage, bool kill = true) {
    const RunResult made = run_program(KRVCRE_PATH, {"777"}, "Highland\nWarden\ntide5\n", dir.path, fixed_clock);
    EXPECT_EQ(made.status, 0) << made.out;
    PausedRun creator = start_paused(KRVCRE_PATH, {"-cream", "5"}, new_answers, dir.path, fixed_clock, stage);
    EXPECT_TRUE(creator.stopped) << stage;
    if (kill) {
        EXPECT_EQ(finish_paused(creator, SIGKILL), 128 + SIGKILL);
    }
    return creator;
}

// What each reader makes of a world, by its output, in a directory of its own.
std::string output_on(const Reader& reader, const std::vector<std::pair<std::string, std::string>>& creations) {
    TempDir dir;
    for (const auto& [args, answers] : creations) {
        std::vector<std::string> words = {args};
        if (args != "777") words = {"-cream", args};
        const RunResult made = run_program(KRVCRE_PATH, words, answers, dir.path, fixed_clock);
        EXPECT_EQ(made.status, 0) << made.out;
    }
    const RunResult run = run_reader(reader, dir);
    EXPECT_EQ(run.status, 0) << reader.name << run.err;
    return output_of(reader, dir, run);
}

std::string journal_path(const TempDir& dir) {
    const std::vector<std::string> folders = staging_folders(dir);
    return folders.size() == 1 ? dir / ("DATA/" + folders[0] + "/journal") : "";
}

}  // namespace

// What a creator killed at each stage leaves, as every reader finds it: the
// new world finished and said in one line when the kill came after the
// journal, the old world (and the staging folder gone) when it came before;
// a staging folder whose creator still runs is left alone.
TEST(WorldReaders, WhatAKilledCreatorLeftIsFinishedOrRemovedFirst) {
    for (const Reader& reader : readers) {
        const std::string old_output = output_on(reader, {{"777", "Highland\nWarden\ntide5\n"}});
        const std::string new_output = output_on(reader, {{"777", "Highland\nWarden\ntide5\n"}, {"5", new_answers}});
        const std::string finished =
            std::string(reader.name) + ": finished replacing the world that an interrupted krvcre left half done\n";
        {
            TempDir dir;
            interrupt_creator(dir, "moving");
            ASSERT_EQ(staging_folders(dir).size(), 1u) << reader.name;
            const RunResult run = run_reader(reader, dir);
            EXPECT_EQ(run.status, 0) << reader.name << run.err;
            EXPECT_TRUE(has(run.err, finished)) << reader.name << run.err;
            EXPECT_EQ(output_of(reader, dir, run), new_output) << reader.name << ": the new world whole";
            EXPECT_TRUE(staging_folders(dir).empty()) << reader.name;
            const RunResult again = run_reader(reader, dir);
            EXPECT_FALSE(has(again.err, "finished")) << reader.name << ": said once";
        }
        {
            TempDir dir;
            interrupt_creator(dir, "volcanoes");
            ASSERT_EQ(staging_folders(dir).size(), 1u) << reader.name;
            const RunResult run = run_reader(reader, dir);
            EXPECT_EQ(run.status, 0) << reader.name << run.err;
            EXPECT_FALSE(has(run.err, "finished")) << reader.name << run.err;
            EXPECT_EQ(output_of(reader, dir, run), old_output) << reader.name << ": the old world";
            EXPECT_TRUE(staging_folders(dir).empty()) << reader.name << ": what was staged is gone";
        }
        {
            TempDir dir;
            PausedRun creator = interrupt_creator(dir, "volcanoes", false);
            const RunResult run = run_reader(reader, dir);
            EXPECT_EQ(run.status, 0) << reader.name << run.err;
            EXPECT_EQ(output_of(reader, dir, run), old_output) << reader.name << ": the old world";
            EXPECT_EQ(staging_folders(dir).size(), 1u) << reader.name << ": the creator's own folder is left alone";
            EXPECT_EQ(finish_paused(creator, 0), 0) << reader.name;
            EXPECT_TRUE(has(read_file(dir / "DATA/logfile"), "World creation number = 5")) << reader.name;
        }
    }
}

// A journal that is damaged, names what is not the world's or no longer
// matches the files is refused by every reader with its name and the
// reason, and nothing is touched.
TEST(WorldReaders, AJournalThatDoesNotHoldIsRefusedAndNothingIsTouched) {
    const struct {
        const char* what;
        std::function<void(const TempDir&, const std::string& journal)> spoil;
        std::string reason;
    } cases[] = {
        {"a byte of the journal changed",
         [](const TempDir&, const std::string& journal) {
             std::string bytes = read_file(journal);
             bytes[35] ^= 1;
             write_file(journal, bytes);
         },
         "it is damaged (its check does not match what it holds)"},
        {"a journal that names a path outside DATA",
         [](const TempDir&, const std::string& journal) {
             write_file(journal, journal_text({{"../krvnat", 1136, 0, true}}));
         },
         "it names ../krvnat, a path outside .\\DATA"},
        {"a journal that names a file that is not the world's",
         [](const TempDir&, const std::string& journal) {
             write_file(journal, journal_text({{"krvnat.bak", 1136, 0, true}}));
         },
         "it names krvnat.bak, which is no file of the world"},
        {"a staged file changed since",
         [](const TempDir&, const std::string& journal) {
             const std::string staged = journal.substr(0, journal.rfind('/')) + "/krvsect";
             write_file(staged, read_file(staged) + "x");
         },
         "neither .\\DATA\\krvsect nor .\\DATA\\%s\\krvsect is the file it names"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        interrupt_creator(dir, "moving");
        const std::string journal = journal_path(dir);
        ASSERT_NE(journal, "") << c.what;
        c.spoil(dir, journal);
        const std::string folder = staging_folders(dir)[0];
        std::string reason = c.reason;
        if (const std::size_t at = reason.find("%s"); at != std::string::npos) reason.replace(at, 2, folder);
        const auto before = tree_of(dir);
        for (const Reader& reader : readers) {
            const RunResult run = run_reader(reader, dir);
            EXPECT_EQ(run.status, 3) << reader.name << ", " << c.what;
            EXPECT_TRUE(has(run.err, std::string(reader.name) + ": refused .\\DATA\\" + folder +
                                         "\\journal, the journal of an interrupted krvcre: " + reason +
                                         "; nothing was touched\n"))
                << reader.name << ", " << c.what << "\n" << run.err;
            EXPECT_EQ(tree_of(dir), before) << reader.name << ", " << c.what;
        }
    }
}

#ifndef _WIN32
// The creation log is named ".\data\logfile": its folder is found in any
// case by a scan of the current directory.  A scan that fails (a directory
// that may be searched but not listed) is the log's error, never a missing
// log: the dump would call it missing and the picture lose its world number.
TEST(WorldReaders, ALookupThatFailsIsTheFilesErrorNeverMissing) {
    for (const Reader& reader : readers) {
        if (reader.name == std::string("krvprt")) continue;  // it reads no log
        const PermissionsInForce in_force(reader.path);
        if (!in_force.unavailable().empty()) GTEST_SKIP() << in_force.unavailable();
        TempDir dir(in_force.base());
        make_world(dir);
        // The world open to the reader; only the folder above it closed to its scan.
        ASSERT_TRUE(in_force.hand_over(dir / "DATA"));
        ASSERT_EQ(chmod(dir.path.c_str(), 0333), 0);
        const RunResult run =
            run_program_limited(in_force.program(), reader.args, reader.keys, dir.path, {}, in_force.limits());
        ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
        EXPECT_EQ(run.status, 3) << reader.name << run.err;
        EXPECT_TRUE(has(run.err, std::string(reader.name) + ": cannot read .\\data\\logfile: Permission denied\n"))
            << reader.name << run.err;
        EXPECT_FALSE(has(run.err, "missing")) << reader.name;
        EXPECT_EQ(output_of(reader, dir, run), "") << reader.name;
    }
}

// A reader that may not write in DATA never reads the half-replaced world:
// status 3 and who can finish it.  (Windows: no such rights to take away
// from a test here.)
TEST(WorldReaders, AReaderThatMayNotFinishAChangeReadsNothing) {
    for (const Reader& reader : readers) {
        const PermissionsInForce in_force(reader.path);
        if (!in_force.unavailable().empty()) GTEST_SKIP() << in_force.unavailable();
        TempDir dir(in_force.base());
        ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
        interrupt_creator(dir, "moving");
        ASSERT_EQ(chmod((dir / "DATA").c_str(), 0555), 0);
        const auto before = tree_of(dir);
        const RunResult run =
            run_program_limited(in_force.program(), reader.args, reader.keys, dir.path, {}, in_force.limits());
        EXPECT_EQ(run.status, 3) << reader.name << run.err;
        EXPECT_TRUE(has(run.err, std::string(reader.name) +
                                     ": an interrupted krvcre left the world in .\\DATA half replaced, and only a user "
                                     "who may write in .\\DATA can finish it: any program of the kit run there by "
                                     "such a user does\n"))
            << reader.name << run.err;
        EXPECT_EQ(tree_of(dir), before) << reader.name;
        if (reader.writes_picture) {
            EXPECT_FALSE(path_exists(dir / "picture.png")) << reader.name;
        } else if (reader.name != std::string("krvprt")) {
            EXPECT_EQ(run.out, "") << reader.name;
        }
        ASSERT_EQ(chmod((dir / "DATA").c_str(), 0755), 0);
    }
}
#endif

#ifndef _WIN32
// A world whose files every user of the host may read or change draws one
// warning from each reader, naming the first such file that the reader
// opens or looks at, with the command that closes the world; a file behind a
// folder that others cannot pass is closed all the same.  The command, run
// as the warning gives it, silences every reader.
TEST(WorldReaders, AWorldOpenToOthersDrawsOneWarningWithTheCommandThatClosesIt) {
    struct Opening {
        const char* what;
        unsigned folder_mode;
        unsigned file_mode;       // every file of the world
        const char* open_file;    // and this one, when not nullptr
        unsigned open_file_mode;
        const char* named[3];     // the file each reader names (krvprt, krvmap, krvdump), nullptr for no warning
    };
    const Opening openings[] = {
        {"folder and files open", 0755, 0644, nullptr, 0,
         {".\\DATA\\krvnat", ".\\DATA\\krvnat", ".\\DATA\\krvnat"}},
        {"files open behind a closed folder", 0750, 0644, nullptr, 0, {nullptr, nullptr, nullptr}},
        {"an open folder of closed files", 0755, 0640, nullptr, 0, {nullptr, nullptr, nullptr}},
        {"only the ship file open, the folder passable", 0711, 0600, "krvship", 0604,
         {".\\DATA\\krvship", nullptr, ".\\DATA\\krvship"}},
        {"only a telegram writable by others", 0755, 0600, "krvtel03", 0602,
         {nullptr, nullptr, ".\\DATA\\krvtel03"}},
        {"closed files in a folder others may write into", 0777, 0600, nullptr, 0,
         {".\\DATA\\krvnat", ".\\DATA\\krvnat", ".\\DATA\\krvnat"}},
    };
    for (const Opening& opening : openings) {
        TempDir dir;
        make_world(dir);
        for (const auto& entry : std::filesystem::directory_iterator(dir / "DATA")) {
            ASSERT_EQ(chmod(entry.path().c_str(), opening.file_mode), 0);
        }
        if (opening.open_file != nullptr) {
            ASSERT_EQ(chmod((dir / "DATA/" + opening.open_file).c_str(), opening.open_file_mode), 0);
        }
        ASSERT_EQ(chmod((dir / "DATA").c_str(), opening.folder_mode), 0);
        std::string command;
        for (std::size_t r = 0; r < std::size(readers); ++r) {
            const Reader& reader = readers[r];
            const RunResult run = run_reader(reader, dir);
            const std::string context = std::string(reader.name) + ", " + opening.what + ":\n" + run.err;
            EXPECT_EQ(run.status, 0) << context;
            const std::string start = std::string(reader.name) + ": warning: every user of this host may read or change ";
            const std::size_t at = run.err.find(start);
            if (opening.named[r] == nullptr) {
                EXPECT_EQ(at, std::string::npos) << context;
                continue;
            }
            EXPECT_EQ(at, run.err.rfind(start)) << context << ": once";
            const std::string named = start + opening.named[r] + "; ";
            const std::string closes = " closes the world to them\n";
            ASSERT_TRUE(has(run.err, named)) << context;
            const std::size_t from = run.err.find(named) + named.size();
            const std::size_t to = run.err.find(closes, from);
            ASSERT_NE(to, std::string::npos) << context;
            command = run.err.substr(from, to - from);
            EXPECT_EQ(command, "chmod -R o-rwx DATA") << context;
        }
        if (command.empty()) continue;
        // The command as the warning gives it, run where the reader ran.
        const RunResult closed = run_program("/bin/sh", {"-c", command}, "", dir.path);
        ASSERT_EQ(closed.status, 0) << closed.err;
        for (const Reader& reader : readers) {
            const RunResult run = run_reader(reader, dir);
            EXPECT_EQ(run.status, 0) << reader.name << ", " << opening.what << " closed:\n" << run.err;
            EXPECT_FALSE(has(run.err, "warning")) << reader.name << ", " << opening.what << " closed:\n" << run.err;
        }
    }
}
#endif
