// Every system call of a run that touches a file, made to fail or killed in
// turn, one call a run, on the real programs: strace does it to the Nth call
// of a kind (-e inject=openat:error=EIO:when=3), with the static programs
// too.  A reference run's trace gives the calls; each is then taken in turn.
//
//   krvcre -cream, krvload --replace over a world whose every file differs
//   from the new one's:
//     EIO there      status 0 only with the whole new world; otherwise a
//                    message and a non-zero status, with the old world whole
//                    or (after the commit point) the new one, and no staging
//                    folder left, unless a cleanup failed after the moves
//                    (a warning, status 0), which the next program removes;
//     SIGKILL there  the next krvdump and the next krvprt read the old world
//                    or the new one whole, never a mix, and the next maker
//                    runs normally;
//   krvprt, krvmap -o FILE, krvdump:
//     EIO there      status 0 with exactly the undisturbed output, or a
//                    message and a non-zero status, with an earlier picture
//                    kept and no temporary file left.
//
// Nobody's world changes in a reader's run.  Each program's sweep is one
// test with one line of figures: its calls, how its runs ended, and the
// problems, each of which is named.
//
// The calls counted are those on the run's own files: the entries of its
// folder and its standard streams.  The C runtime's and the sanitizers'
// calls on other files (a dynamic loader's libraries, /proc) and on no file
// (memory) are not the kit's.

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

#ifndef _WIN32

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> fixed_clock = {"KRV_TEST_CLOCK=1000000000", "ASAN_OPTIONS=detect_leaks=0"};
const std::string old_answers = "Highland\nWarden\ntide5\n";
// The same password, so that the deity's keys open both worlds.
const std::string new_answers = "Lowland\nKeeper\ntide5\n";
const std::string deity_keys = "0tide5\n";

// strace, or why the sweeps cannot run here.
struct Tracer {
    std::string path;
    std::string unavailable;
};

const Tracer& tracer() {
    static const Tracer found = [] {
        Tracer t;
        const char* search = std::getenv("PATH");
        std::string paths = search != nullptr ? search : "/usr/bin:/bin";
        for (std::size_t at = 0; at <= paths.size();) {
            const std::size_t end = std::min(paths.find(':', at), paths.size());
            const std::string candidate = paths.substr(at, end - at) + "/strace";
            if (access(candidate.c_str(), X_OK) == 0) {
                t.path = candidate;
                break;
            }
            at = end + 1;
        }
        if (t.path.empty()) {
            t.unavailable = "strace is missing (apt-get install strace): the sweeps need it";
            return t;
        }
        TempDir dir;
        const RunResult probe = run_program(t.path, {"-qq", "-o", "/dev/null", "-e", "trace=none", "--", "/bin/true"}, "",
                                            dir.path);
        if (probe.status != 0) t.unavailable = "strace cannot trace a program here: " + probe.err;
        return t;
    }();
    return found;
}

// One call of a run: its system call, and which of that call's invocations
// it is (strace counts each system call on its own).
struct Call {
    std::string name;
    int occurrence;
};

// Whether a line of a trace (strace -y, which shows each descriptor's path)
// is a call on the run's own files: a descriptor of the run's folder or a
// standard stream, or a path in the run's folder.  The rest is the C
// runtime's and the sanitizers' (the libraries a dynamic loader opens,
// /proc/self/maps, a pipe that tells whether memory can be read, memory
// itself), which is not the kit's.
bool touches_run_files(const std::string& line, const std::string& run_dir) {
    const std::size_t paren = line.find('(');
    const std::string args = line.substr(paren + 1);
    // A descriptor first, which -y shows with its path ("3</w/DATA>"); an
    // address (mmap's) has none.
    const std::size_t digits = args.find_first_not_of("0123456789");
    if (digits > 0 && digits != std::string::npos && args[digits] == '<') {
        if (std::stoi(args.substr(0, digits)) <= 2) return true;
        return args.compare(digits, run_dir.size() + 1, "<" + run_dir) == 0;
    }
    const std::size_t quote = args.find('"');
    if (quote == std::string::npos) return false;
    if (args[quote + 1] != '/') return true;
    return args.compare(quote + 1, run_dir.size(), run_dir) == 0;
}

// The calls of a trace (strace -y -e trace=%file,%desc) on the run's files.
std::vector<Call> calls_of(const std::string& trace, const std::string& run_dir) {
    std::vector<Call> calls;
    std::map<std::string, int> seen;
    for (std::size_t at = 0; at < trace.size();) {
        const std::size_t end = std::min(trace.find('\n', at), trace.size());
        const std::string line = trace.substr(at, end - at);
        at = end + 1;
        const std::size_t paren = line.find('(');
        if (paren == std::string::npos || paren == 0) continue;
        const std::string name = line.substr(0, paren);
        const int occurrence = ++seen[name];
        if (touches_run_files(line, run_dir)) calls.push_back({name, occurrence});
    }
    return calls;
}

// Everything below DATA, by its path there, with its bytes ("" for a folder).
using Tree = std::map<std::string, std::string>;

Tree tree_of(const std::string& dir) {
    Tree tree;
    const fs::path data = dir + "/DATA";
    std::error_code error;
    for (fs::recursive_directory_iterator entry(data, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().string().substr(data.string().size() + 1);
        tree[name] = entry->is_directory() ? "" : read_file(entry->path().string());
    }
    return tree;
}

bool is_staging(const std::string& name) { return name.rfind(".krv", 0) == 0 && name.rfind(".krvlock", 0) != 0; }

// The world's own files of a tree: the staging folders and the lock left out.
Tree world_of(const Tree& tree) {
    Tree world;
    for (const auto& [name, bytes] : tree) {
        if (!is_staging(name) && name != ".krvlock") world[name] = bytes;
    }
    return world;
}

bool has_staging(const Tree& tree) {
    for (const auto& [name, bytes] : tree) {
        if (is_staging(name)) return true;
    }
    return false;
}

// A tree as one text, the random part of a staging folder's name left out,
// so that two runs that leave the same files give the same text.
std::string state_of(const Tree& tree) {
    std::string state;
    for (const auto& [name, bytes] : tree) {
        std::string shown = name;
        if (is_staging(shown)) shown.replace(shown.find('-') + 1, 6, "XXXXXX");
        state += shown + '\0' + std::to_string(bytes.size()) + '\0' + bytes;
    }
    return state;
}

void copy_folder(const std::string& from, const std::string& to) {
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The 777 world with something in every file, so that a new world's files
// all differ from it.
void make_rich_world(const std::string& dir) {
    const RunResult made = run_program(KRVCRE_PATH, {"777"}, old_answers, dir, fixed_clock);
    ASSERT_EQ(made.status, 0) << made.out;
    write_file(dir + "/DATA/krvship", std::string(22, '\1'));
    for (int n = 0; n < 8; ++n) write_file(dir + "/DATA/krvtel0" + std::to_string(n), "a telegram\n");
    write_file(dir + "/DATA/krvtreat", "a treaty");
    write_file(dir + "/DATA/krvloan", "a loan");
    write_file(dir + "/DATA/krvnews", std::string(12, '\2'));
}

// How one run of a sweep ended: its status, and what is wrong with it.
struct Verdict {
    int status = -1;
    std::vector<std::string> problems;
};

// How the runs of one sweep ended.
struct Tally {
    std::map<int, int> statuses;
    std::vector<std::string> problems;

    void add(const Call& call, const Verdict& verdict) {
        ++statuses[verdict.status];
        for (const std::string& what : verdict.problems) {
            problems.push_back(call.name + " #" + std::to_string(call.occurrence) + ": " + what);
        }
    }
    std::string figures(const std::string& program, std::size_t calls) const {
        std::string line = program + ": " + std::to_string(calls) + " calls;";
        for (const auto& [status, count] : statuses) {
            line += ' ';
            line += std::to_string(count) + " with status " + std::to_string(status) + ";";
        }
        return line + " " + std::to_string(problems.size()) + " problems";
    }
    std::string all_problems() const {
        std::string text;
        for (const std::string& p : problems) text += "\n  " + p;
        return text;
    }
};

// Runs job(i) for every i below count on a few threads at once: the runs of
// a sweep are independent, each in a folder of its own, and the machine's
// cores take them side by side (two on CI).
void in_parallel(std::size_t count, const std::function<void(std::size_t)>& job) {
    cpu_set_t cpus;
    const int usable = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 2;
    const int workers = std::clamp(usable, 1, 4);
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < count;) job(i);
        });
    }
    for (std::thread& thread : threads) thread.join();
}

RunResult traced(const std::vector<std::string>& strace_args, const std::string& program,
                 const std::vector<std::string>& args, const std::string& input, const std::string& cwd) {
    std::vector<std::string> words = strace_args;
    words.insert(words.end(), {"--", program});
    words.insert(words.end(), args.begin(), args.end());
    return run_program(tracer().path, words, input, cwd, fixed_clock);
}

RunResult with_fault(const Call& call, const char* fault, const std::string& program,
                     const std::vector<std::string>& args, const std::string& input, const std::string& cwd) {
    return traced({"-qq", "-o", "/dev/null", "-e", "trace=" + call.name, "-e",
                   "inject=" + call.name + ":" + fault + ":when=" + std::to_string(call.occurrence)},
                  program, args, input, cwd);
}

// Whether a run said something that the undisturbed run does not say: a
// line of either stream that it has not got.
bool says_more(const RunResult& run, const RunResult& undisturbed) {
    const auto lines = [](const std::string& text) {
        std::set<std::string> found;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            found.insert(text.substr(at, end - at));
            at = end + 1;
        }
        return found;
    };
    const std::set<std::string> usual = lines(undisturbed.out + "\n" + undisturbed.err);
    for (const std::string& line : lines(run.out + "\n" + run.err)) {
        if (usual.count(line) == 0) return true;
    }
    return false;
}

// The calls of one undisturbed run of the program in a copy of template_dir,
// the tree it leaves and what it said.
std::vector<Call> reference_calls(const std::string& template_dir, const std::string& program,
                                  const std::vector<std::string>& args, const std::string& input, Tree& after,
                                  RunResult& said) {
    TempDir dir;
    copy_folder(template_dir, dir.path);
    const std::string trace = dir / "trace";
    const RunResult run = traced({"-y", "-qq", "-o", trace, "-e", "trace=%file,%desc", "-e", "signal=none"}, program,
                                 args, input, dir.path);
    EXPECT_EQ(run.status, 0) << program << "\n" << run.out << run.err;
    after = tree_of(dir.path);
    said = run;
    return calls_of(read_file(trace), fs::canonical(dir.path).string());
}

// --- The makers --------------------------------------------------------------------

struct Maker {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    std::string input;
};

const Maker makers[] = {
    {"krvcre", KRVCRE_PATH, {"-cream", "6"}, new_answers},
    {"krvload", KRVLOAD_PATH, {"--replace", "new.json"}, ""},
};

// The old world, with what krvload loads: the dump of world 6 made afresh,
// its sector file cut to 100 records, so that each of the sweep's runs takes
// milliseconds, not the tens a whole world's document takes to read; the
// load makes the same calls, in fewer writes.
struct MakerWorlds {
    TempDir template_dir;
    Tree old_tree;
    MakerWorlds() {
        make_rich_world(template_dir.path);
        TempDir fresh;
        const RunResult made = run_program(KRVCRE_PATH, {"6"}, new_answers, fresh.path, fixed_clock);
        EXPECT_EQ(made.status, 0) << made.out;
        // A dump gives the treaty and loan files only when they hold something.
        write_file(fresh / "DATA/krvtreat", "another treaty");
        write_file(fresh / "DATA/krvloan", "another loan");
        fs::resize_file(fresh / "DATA/krvsect", 100 * 32);
        write_file(template_dir / "new.json", run_program(KRVDUMP_PATH, {"all"}, "", fresh.path).out);
        old_tree = tree_of(template_dir.path);
    }
};

// A maker's sweep: its worlds, and the calls and the world of its
// undisturbed run.
struct MakerSweep {
    MakerWorlds worlds;
    Tree new_tree;
    RunResult undisturbed;
    std::vector<Call> calls;
    Tree old_world;
    Tree new_world;
    explicit MakerSweep(const Maker& maker)
        : calls(reference_calls(worlds.template_dir.path, maker.program, maker.args, maker.input, new_tree, undisturbed)),
          old_world(world_of(worlds.old_tree)),
          new_world(world_of(new_tree)) {}
};

// An error at each call of the maker's run in turn.
void sweep_maker_errors(const Maker& maker) {
    const MakerSweep sweep(maker);
    // (References, not a structured binding, which a lambda may not take in C++20.)
    const MakerWorlds& worlds = sweep.worlds;
    const RunResult& undisturbed = sweep.undisturbed;
    const std::vector<Call>& calls = sweep.calls;
    const Tree& old_world = sweep.old_world;
    const Tree& new_world = sweep.new_world;
    ASSERT_FALSE(has_staging(sweep.new_tree));
    for (const auto& [name, bytes] : old_world) ASSERT_NE(new_world.at(name), bytes) << name << " is the same in both";

    std::vector<Verdict> verdicts(calls.size());
    in_parallel(calls.size(), [&](std::size_t i) {
        Verdict& verdict = verdicts[i];
        TempDir dir;
        copy_folder(worlds.template_dir.path, dir.path);
        const RunResult run = with_fault(calls[i], "error=EIO", maker.program, maker.args, maker.input, dir.path);
        verdict.status = run.status;
        const Tree tree = tree_of(dir.path);
        const Tree world = world_of(tree);
        if (run.status == 0) {
            if (world != new_world) verdict.problems.push_back("status 0 without the whole new world");
            if (has_staging(tree)) {
                if (run.err.find("warning: the new world is in place, but its staging folder") == std::string::npos) {
                    verdict.problems.push_back("a staging folder left without a warning");
                }
                const RunResult next = run_program(KRVDUMP_PATH, {"nations"}, "", dir.path);
                if (next.status != 0 || has_staging(tree_of(dir.path)) || world_of(tree_of(dir.path)) != new_world) {
                    verdict.problems.push_back("the next program did not remove what the cleanup left");
                }
            }
        } else {
            if (!says_more(run, undisturbed)) {
                verdict.problems.push_back("status " + std::to_string(run.status) + " without a message");
            }
            if (world != old_world && world != new_world) verdict.problems.push_back("a mix of the two worlds");
            if (has_staging(tree)) verdict.problems.push_back("a staging folder left after a failure");
        }
    });
    Tally tally;
    for (std::size_t i = 0; i < calls.size(); ++i) tally.add(calls[i], verdicts[i]);
    std::printf("%s\n", tally.figures(std::string(maker.name) + " " + maker.args[0] + ", EIO", calls.size()).c_str());
    EXPECT_TRUE(tally.problems.empty()) << tally.all_problems();
}

// A kill at each call of the maker's run in turn.
void sweep_maker_kills(const Maker& maker) {
    const MakerSweep sweep(maker);
    // (References, not a structured binding, which a lambda may not take in C++20.)
    const MakerWorlds& worlds = sweep.worlds;
    const std::vector<Call>& calls = sweep.calls;
    const Tree& old_world = sweep.old_world;
    const Tree& new_world = sweep.new_world;
    // What the readers make of each world whole.  The dump is of the nations
    // alone, for speed: that the readers leave one whole world, every file
    // of it, the tree after them shows.
    const auto readings = [](const std::string& dir) {
        return std::make_pair(run_program(KRVDUMP_PATH, {"nations"}, "", dir).out,
                              run_program(KRVPRT_PATH, {}, deity_keys, dir).out);
    };
    TempDir new_dir;
    copy_folder(worlds.template_dir.path, new_dir.path);
    ASSERT_EQ(run_program(maker.program, maker.args, maker.input, new_dir.path, fixed_clock).status, 0);
    const auto old_readings = readings(worlds.template_dir.path);
    const auto new_readings = readings(new_dir.path);

    // A kill leaves a state of DATA, and what the next programs make of it
    // depends on that state alone: each state is followed up once, and the
    // kills that leave one already seen share its outcome.
    struct Killed {
        int status;
        std::unique_ptr<TempDir> dir;
        std::string state;
    };
    std::vector<Killed> killed(calls.size());
    in_parallel(calls.size(), [&](std::size_t i) {
        killed[i].dir = std::make_unique<TempDir>();
        const std::string& dir = killed[i].dir->path;
        copy_folder(worlds.template_dir.path, dir);
        killed[i].status = with_fault(calls[i], "signal=SIGKILL", maker.program, maker.args, maker.input, dir).status;
        killed[i].state = state_of(tree_of(dir));
    });
    std::map<std::string, std::size_t> first_with;
    std::vector<std::size_t> followed;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (first_with.try_emplace(killed[i].state, i).second) followed.push_back(i);
    }
    struct FollowedUp {
        std::vector<std::string> problems;
        bool finished = false;
    };
    std::vector<FollowedUp> outcomes(calls.size());
    in_parallel(followed.size(), [&](std::size_t k) {
        FollowedUp& outcome = outcomes[followed[k]];
        const std::string& dir = killed[followed[k]].dir->path;
        const RunResult dump = run_program(KRVDUMP_PATH, {"nations"}, "", dir);
        const RunResult printout = run_program(KRVPRT_PATH, {}, deity_keys, dir);
        outcome.finished = dump.err.find("finished replacing the world") != std::string::npos;
        const bool old_one = dump.out == old_readings.first && printout.out == old_readings.second;
        const bool new_one = dump.out == new_readings.first && printout.out == new_readings.second;
        if (dump.status != 0 || printout.status != 0 || (!old_one && !new_one)) {
            outcome.problems.push_back("the next readers did not read one whole world (" + dump.err + printout.err + ")");
        }
        if (world_of(tree_of(dir)) != (new_one ? new_world : old_world) || has_staging(tree_of(dir))) {
            outcome.problems.push_back("the readers left another world than they read, or a staging folder");
        }
        const RunResult again = run_program(maker.program, maker.args, maker.input, dir, fixed_clock);
        if (again.status != 0 || world_of(tree_of(dir)) != new_world) {
            outcome.problems.push_back("the next " + std::string(maker.name) + " did not run normally:\n" + again.out +
                                       again.err);
        }
    });
    Tally tally;
    int finished = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const FollowedUp& outcome = outcomes[first_with.at(killed[i].state)];
        if (outcome.finished) ++finished;
        tally.add(calls[i], {killed[i].status, outcome.problems});
    }
    std::printf("%s; %zu states of DATA left; the next reader finished %d changes\n",
                tally.figures(std::string(maker.name) + " " + maker.args[0] + ", SIGKILL", calls.size()).c_str(),
                followed.size(), finished);
    EXPECT_TRUE(tally.problems.empty()) << tally.all_problems();
}


// --- The readers -------------------------------------------------------------------

struct Reader {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    std::string keys;
    bool writes_picture;
    // Whether what goes to standard error is output the program answers for
    // (krvprt ends with status 4 when its console cannot be written); krvmap's
    // texts there are its dialogue, and its statuses promise the picture.
    bool console_is_output;
};

const Reader sweep_readers[] = {
    {"krvprt", KRVPRT_PATH, {}, deity_keys, false, true},
    {"krvmap", KRVMAP_PATH, {"-o", "picture.png"}, deity_keys, true, false},
    {"krvdump", KRVDUMP_PATH, {"all"}, "", false, true},
};

// An error at each call of the reader's run in turn.
void sweep_reader_errors(const Reader& reader) {
    TempDir world;
    make_rich_world(world.path);
    const std::string earlier_picture = "an earlier picture";
    write_file(world / "picture.png", earlier_picture);
    const Tree data = tree_of(world.path);
    const auto entries_of = [](const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> entries = entries_of(world.path);

    TempDir undisturbed;
    copy_folder(world.path, undisturbed.path);
    const RunResult whole = run_program(reader.program, reader.args, reader.keys, undisturbed.path, fixed_clock);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string whole_picture = reader.writes_picture ? read_file(undisturbed / "picture.png") : "";
    Tree ignored;
    RunResult traced_run;
    const std::vector<Call> calls = reference_calls(world.path, reader.program, reader.args, reader.keys, ignored, traced_run);

    std::vector<Verdict> verdicts(calls.size());
    in_parallel(calls.size(), [&](std::size_t i) {
        Verdict& verdict = verdicts[i];
        TempDir dir;
        copy_folder(world.path, dir.path);
        const RunResult run = with_fault(calls[i], "error=EIO", reader.program, reader.args, reader.keys, dir.path);
        verdict.status = run.status;
        const std::string picture = reader.writes_picture ? read_file(dir / "picture.png") : "";
        if (run.status == 0) {
            if (run.out != whole.out || (reader.console_is_output && run.err != whole.err) || picture != whole_picture) {
                verdict.problems.push_back("status 0 with another output:\n" + run.err);
            }
        } else {
            if (!says_more(run, whole)) {
                verdict.problems.push_back("status " + std::to_string(run.status) + " without a message");
            }
            if (reader.writes_picture && picture != earlier_picture) verdict.problems.push_back("the earlier picture is gone");
            if (entries_of(dir.path) != entries) verdict.problems.push_back("a temporary file left");
        }
        if (tree_of(dir.path) != data) verdict.problems.push_back("the world changed");
    });
    Tally tally;
    for (std::size_t i = 0; i < calls.size(); ++i) tally.add(calls[i], verdicts[i]);
    std::string command = reader.name;
    for (const std::string& word : reader.args) command += " " + word;
    std::printf("%s\n", tally.figures(command + ", EIO", calls.size()).c_str());
    EXPECT_TRUE(tally.problems.empty()) << tally.all_problems();
}

// --- The order of one replacement's calls -----------------------------------------

// What a line of a trace (strace -y, which shows each descriptor's path)
// does to the change, and to which file.
struct Step {
    enum Kind { other, staged_written, staged_flushed, journal_made, journal_written, journal_flushed, journal_named,
                staging_flushed, moved, folder_flushed, journal_removed } kind;
    std::string file;
};

// The path of the first descriptor of a line: "fsync(6</w/DATA/krvnat>)".
std::string first_path(const std::string& line) {
    const std::size_t open = line.find('<');
    const std::size_t close = line.find('>', open);
    return open == std::string::npos || close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

std::string last_part(const std::string& path) { return path.substr(path.rfind('/') + 1); }

Step step_of(const std::string& line) {
    const std::string path = first_path(line);
    const std::string in_staging = "/DATA/.krvcre-";
    const bool staged = path.find(in_staging) != std::string::npos;
    const bool names_journal_new = line.find("\"journal-new\"") != std::string::npos;
    if (line.rfind("openat(", 0) == 0 && names_journal_new) return {Step::journal_made, ""};
    if (line.rfind("write(", 0) == 0 && staged) {
        if (last_part(path) == "journal-new") return {Step::journal_written, ""};
        return {Step::staged_written, last_part(path)};
    }
    if (line.rfind("fsync(", 0) == 0) {
        if (last_part(path) == "journal-new") return {Step::journal_flushed, ""};
        if (last_part(path).rfind(".krvcre-", 0) == 0) return {Step::staging_flushed, ""};
        if (staged) return {Step::staged_flushed, last_part(path)};
        if (last_part(path) == "DATA") return {Step::folder_flushed, ""};
    }
    if (line.rfind("renameat(", 0) == 0 && names_journal_new) return {Step::journal_named, ""};
    if (line.rfind("renameat2(", 0) == 0 && staged) {
        const std::size_t quote = line.find('"');
        return {Step::moved, line.substr(quote + 1, line.find('"', quote + 1) - quote - 1)};
    }
    if (line.rfind("unlinkat(", 0) == 0 && staged && line.find("\"journal\"") != std::string::npos) {
        return {Step::journal_removed, ""};
    }
    return {Step::other, ""};
}

}  // namespace

// The order that makes a replacement survive a power cut, read off the trace
// of a real krvcre -cream: every staged file that holds something flushed
// before the journal is made; the journal written, flushed, named and
// flushed with its folder before the first move; the world's folder flushed
// after the last move and before the journal goes.
TEST(ReplacementOrder, StagedFilesThenJournalThenMovesThenFolderThenJournalGone) {
    if (!tracer().unavailable.empty()) GTEST_SKIP() << tracer().unavailable;
    TempDir dir;
    make_rich_world(dir.path);
    const std::string trace = dir / "trace";
    const RunResult run = traced({"-y", "-qq", "-o", trace, "-e",
                                  "trace=openat,write,fsync,fdatasync,renameat,renameat2,unlinkat,flock"},
                                 KRVCRE_PATH, {"-cream", "6"}, new_answers, dir.path);
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    std::vector<Step> steps;
    std::string shown;
    const std::string text = read_file(trace);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const Step step = step_of(line);
        if (step.kind == Step::other && line.rfind("flock(", 0) != 0) continue;
        steps.push_back(step);
        if (step.kind != Step::staged_written) {
            std::string brief = line;
            for (std::size_t cut; (cut = brief.find(dir.path)) != std::string::npos;) brief.erase(cut, dir.path.size() + 1);
            shown += "  " + brief + "\n";
        }
    }
    const auto first = [&](Step::Kind kind) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].kind == kind) return static_cast<long>(i);
        }
        return -1L;
    };
    const auto last = [&](Step::Kind kind) {
        for (std::size_t i = steps.size(); i-- > 0;) {
            if (steps[i].kind == kind) return static_cast<long>(i);
        }
        return -1L;
    };
    std::set<std::string> written, flushed;
    int moves = 0;
    for (const Step& step : steps) {
        if (step.kind == Step::staged_written) written.insert(step.file);
        if (step.kind == Step::staged_flushed) flushed.insert(step.file);
        if (step.kind == Step::moved) ++moves;
    }
    EXPECT_EQ(written, (std::set<std::string>{"krvnat", "krvsect", "logfile"}));
    EXPECT_EQ(flushed, written) << "every staged file with content is flushed";
    EXPECT_EQ(moves, 15);
    const Step::Kind order[] = {Step::journal_made, Step::journal_written, Step::journal_flushed, Step::journal_named,
                                Step::staging_flushed};
    EXPECT_LT(last(Step::staged_flushed), first(Step::journal_made)) << shown;
    for (std::size_t i = 1; i < std::size(order); ++i) {
        EXPECT_GE(first(order[i - 1]), 0) << shown;
        EXPECT_LT(last(order[i - 1]), first(order[i])) << "step " << i << "\n" << shown;
    }
    EXPECT_LT(last(Step::staging_flushed), first(Step::moved)) << shown;
    EXPECT_GE(first(Step::folder_flushed), 0) << shown;
    EXPECT_LT(last(Step::moved), first(Step::folder_flushed)) << shown;
    EXPECT_LT(last(Step::folder_flushed), first(Step::journal_removed)) << shown;
    std::printf("the flushes and moves of krvcre -cream 6:\n%s", shown.c_str());
}

// One test per program and kind of fault, so that the sweeps run side by side.
#define KRV_SWEEP(test, sweep, row)                                      \
    TEST(FaultSweep, test) {                                             \
        if (!tracer().unavailable.empty()) GTEST_SKIP() << tracer().unavailable; \
        sweep(row);                                                      \
    }

KRV_SWEEP(CreatorErrorAtEachCall, sweep_maker_errors, makers[0])
KRV_SWEEP(CreatorKilledAtEachCall, sweep_maker_kills, makers[0])
KRV_SWEEP(LoaderErrorAtEachCall, sweep_maker_errors, makers[1])
KRV_SWEEP(LoaderKilledAtEachCall, sweep_maker_kills, makers[1])
KRV_SWEEP(PrintoutErrorAtEachCall, sweep_reader_errors, sweep_readers[0])
KRV_SWEEP(MapErrorAtEachCall, sweep_reader_errors, sweep_readers[1])
KRV_SWEEP(DumpErrorAtEachCall, sweep_reader_errors, sweep_readers[2])

#endif
