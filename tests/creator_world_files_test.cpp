// A world replaced whole or not at all: krvcre over an old world under
// faults (file size limits, things other than files where world files
// belong, read-only folders, failed console output), signals at each question
// and in each pass, SIGKILL part-way, and two creators at once.  Each case
// compares the whole temporary directory before and after: the old world
// byte for byte, nothing outside DATA changed, no staging folder left.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <grp.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#endif

#include <csignal>
#include <cstring>
#include <stdexcept>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "reference_figures.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The creator under test, whose path comes from the build as a macro. These tests run it as a
// separate process and judge it by its status, its output and the files it leaves.
const std::string krvcre = KRVCRE_PATH;
// One line for each question, in the order asked: the country's name, the representative's name,
// the password. The lock test finds "Highland" again at the start of krvnat.
const std::string answers = "Highland\nWarden\ntide5\n";
// Passed to each run of the creator here, so that what it makes does not depend on the time of the
// test and can be compared with fixed hashes.
const std::vector<std::string> fixed_clock = {"KRV_TEST_CLOCK=1000000000"};

// What a directory tree holds: for every path below it, its kind, its
// permission bits and its bytes (or a link's target).
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const std::string& root) {
    Snapshot shot;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        struct stat info{};
        lstat(entry.path().string().c_str(), &info);
        std::string what = std::to_string(info.st_mode) + ":";
        if (S_ISREG(info.st_mode)) what += read_file(entry.path().string());
        if (S_ISLNK(info.st_mode)) what += fs::read_symlink(entry.path()).string();
        shot[fs::relative(entry.path(), root).generic_string()] = what;
    }
    return shot;
}

// The paths whose kind, permissions or bytes differ between two snapshots.
std::string differences(const Snapshot& before, const Snapshot& after) {
    // Two passes are needed: the first, over the old paths, finds what is gone or changed, and the
    // second finds paths that only the new snapshot has. An empty result means the two are equal,
    // which is why the tests compare it with "" and get the offending paths in the failure text.
    std::string changed;
    for (const auto& [path, what] : before) {
        const auto found = after.find(path);
        if (found == after.end()) changed += "gone: " + path + "\n";
        else if (found->second != what) changed += "changed: " + path + "\n";
    }
    for (const auto& [path, what] : after) {
        if (before.count(path) == 0) changed += "new: " + path + "\n";
    }
    return changed;
}

std::vector<std::string> staging_folders(const std::string& data) {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
        if (entry.path().filename().string().rfind(".krvcre-", 0) == 0) found.push_back(entry.path().string());
    }
    return found;
}

#ifndef _WIN32
bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
#endif

// A directory with the 777 world in DATA and a file beside it.
struct OldWorld {
    TempDir dir;
    // A constructor cannot use gtest's ASSERT macros, which return from the function, so a failed
    // creation throws and ends the test. The file "outside" is there to show whether a run touches
    // anything beyond DATA.
    explicit OldWorld(const std::string& base = "") : dir(base) {
        const RunResult made = run_program(krvcre, {"777"}, answers, dir.path, fixed_clock);
        if (made.status != 0) throw std::runtime_error("the old world could not be made");
        write_file(dir / "outside", "not part of any world");
    }
    std::string data() const { return dir / "DATA"; }
};

// The world's files as a test places faults on them, and as the messages name them.
struct WorldFileName {
    const char* file;
    const char* shown;
};
const WorldFileName world_file_names[] = {
    {"krvnat", ".\\DATA\\krvnat"},     {"krvsect", ".\\DATA\\krvsect"},   {"krvship", ".\\DATA\\krvship"},
    {"krvtel07", ".\\DATA\\krvtel07"}, {"krvtel03", ".\\DATA\\krvtel03"}, {"krvtel00", ".\\DATA\\krvtel00"},
    {"krvtreat", ".\\DATA\\krvtreat"}, {"krvloan", ".\\DATA\\krvloan"},   {"krvnews", ".\\DATA\\krvnews"},
    {"logfile", ".\\data\\logfile"},
};

#ifndef _WIN32
enum class Thing { directory, fifo, socket, device };

// Puts something that is not a file in place of a world file; false when it cannot be made here.
bool place(Thing thing, const std::string& path) {
    // The old file has to go first, because mkdir, mkfifo, mknod and bind all refuse a name that
    // is already taken.
    fs::remove(path);
    switch (thing) {
        case Thing::directory: return mkdir(path.c_str(), 0755) == 0;
        case Thing::fifo: return mkfifo(path.c_str(), 0644) == 0;
        case Thing::device: return mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
        case Thing::socket: {
            const int s = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            if (path.size() >= sizeof address.sun_path) return false;
            // The length check above uses >= so that the closing zero, which strcpy copies too,
            // still fits.
            std::strcpy(address.sun_path, path.c_str());
            const bool bound = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            // Closing the socket does not remove its name: the entry made by bind stays in the
            // folder until it is unlinked, and that entry is what the creator meets.
            close(s);
            return bound;
        }
    }
    return false;
}

const char* text_of(Thing thing) {
    switch (thing) {
        case Thing::directory: return "is a directory, not a regular file";
        case Thing::fifo: return "is a FIFO, not a regular file";
        case Thing::socket: return "is a socket, not a regular file";
        case Thing::device: return "is a device, not a regular file";
    }
    return "";
}

#endif

}  // namespace

#ifndef _WIN32
TEST(CreatorFaults, FileSizeLimitInsideTheNationAndSectorFiles) {
    struct Case {
        long limit;
        const char* shown;
    } cases[] = {
        {0, ".\\DATA\\krvnat"},        {100, ".\\DATA\\krvnat"},      {1135, ".\\DATA\\krvnat"},
        {1136, ".\\DATA\\krvsect"},    {4096, ".\\DATA\\krvsect"},    {123456, ".\\DATA\\krvsect"},
        {247807, ".\\DATA\\krvsect"},
    };
    OldWorld old;
    const Snapshot before = snapshot(old.dir.path);
    for (const Case& c : cases) {
        RunLimits limits;
        limits.file_size_limit = c.limit;
        const RunResult run = run_program_limited(krvcre, {"-cream", "4242"}, answers, old.dir.path, fixed_clock, limits);
        EXPECT_EQ(run.status, 1) << c.limit;
        EXPECT_TRUE(ends_with(run.out, std::string("Write to ") + c.shown + " failed.\nkrvcre: " + c.shown +
                                           ": File too large\n"))
            << c.limit << ": " << run.out;
        EXPECT_EQ(run.out.find("World creation number"), std::string::npos) << c.limit;
        EXPECT_EQ(differences(before, snapshot(old.dir.path)), "") << c.limit;
    }
    // Where there was no world, there is none after a failure, not even DATA.
    TempDir fresh;
    RunLimits limits;
    limits.file_size_limit = 2000;
    const RunResult run = run_program_limited(krvcre, {"777"}, answers, fresh.path, fixed_clock, limits);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(fs::is_empty(fresh.path));
}
#endif

#ifndef _WIN32
TEST(CreatorFaults, ThingsThatAreNotFilesWhereWorldFilesBelong) {
    OldWorld old;
    for (Thing thing : {Thing::directory, Thing::fifo, Thing::socket, Thing::device}) {
        for (const WorldFileName& name : world_file_names) {
            const std::string path = old.data() + "/" + name.file;
            const std::string kept = read_file(path);
            if (!place(thing, path)) continue;  // a device needs root
            const Snapshot before = snapshot(old.dir.path);
            const RunResult run = run_program(krvcre, {"-cream", "4242"}, answers, old.dir.path, fixed_clock);
            EXPECT_EQ(run.status, 1) << name.file;
            EXPECT_TRUE(ends_with(run.out, std::string("Creation of ") + name.shown + " failed.\nkrvcre: " +
                                               name.shown + ": " + text_of(thing) + "\n"))
                << name.file << ": " << run.out;
            EXPECT_EQ(differences(before, snapshot(old.dir.path)), "") << name.file;
            fs::remove(path);
            write_file(path, kept);
        }
    }
    // A trial world's path that is a FIFO never blocks the creator either.
    ASSERT_EQ(mkfifo((old.dir / "trial").c_str(), 0644), 0);
    const RunResult trial = run_program(krvcre, {"-cream", "-s=trial", "777"}, "", old.dir.path, fixed_clock);
    EXPECT_EQ(trial.status, 1);
    EXPECT_TRUE(ends_with(trial.out, "Creation of trial failed.\nkrvcre: trial: is a FIFO, not a regular file\n"));
}
#endif

#ifndef _WIN32
TEST(CreatorFaults, LinksAreReplacedNeverWrittenThrough) {
    OldWorld old;
    for (const WorldFileName& name : world_file_names) {
        const std::string path = old.data() + "/" + name.file;
        fs::remove(path);
        ASSERT_EQ(symlink("../outside", path.c_str()), 0);
    }
    fs::remove(old.data() + "/krvtel05");
    ASSERT_EQ(symlink("../nowhere", (old.data() + "/krvtel05").c_str()), 0);
    const RunResult run = run_program(krvcre, {"-cream", "4242"}, answers, old.dir.path, fixed_clock);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(read_file(old.dir / "outside"), "not part of any world");
    EXPECT_FALSE(path_exists(old.dir / "nowhere"));  // a dangling link creates no target
    for (const char* file : {"krvnat", "krvsect", "krvtel05", "krvtel00", "krvnews", "logfile"}) {
        struct stat info{};
        ASSERT_EQ(lstat((old.data() + "/" + file).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << file;
    }
    EXPECT_EQ(read_file(old.data() + "/logfile"), "World creation number = 4242\r\n");

    // A trial world's path that is a link: the link is replaced, its target kept.
    ASSERT_EQ(symlink("outside", (old.dir / "trial").c_str()), 0);
    const RunResult trial = run_program(krvcre, {"-cream", "-s=trial", "777"}, "", old.dir.path, fixed_clock);
    EXPECT_EQ(trial.status, 1);
    EXPECT_EQ(sha256_hex(read_file(old.dir / "trial")), world_777_sector_sha256);
    EXPECT_EQ(read_file(old.dir / "outside"), "not part of any world");
}
#endif

#ifndef _WIN32
TEST(CreatorFaults, AStagingFolderThatCannotBeMade) {
    // Root may write anywhere: as root the creator runs as nobody, who owns the world.
    const PermissionsInForce in_force(krvcre);
    if (!in_force.unavailable().empty()) GTEST_SKIP() << in_force.unavailable();
    OldWorld old(in_force.base());
    ASSERT_TRUE(in_force.hand_over(old.dir.path));
    ASSERT_EQ(chmod(old.data().c_str(), 0555), 0);
    const RunLimits limits = in_force.limits();
    const Snapshot before = snapshot(old.dir.path);
    const RunResult run =
        run_program_limited(in_force.program(), {"-cream", "4242"}, answers, old.dir.path, fixed_clock, limits);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Creation of .\\DATA\\krvnat failed.\n"
                       "krvcre: .\\DATA\\krvnat: cannot make a staging folder in .\\DATA: Permission denied\n");
    EXPECT_EQ(differences(before, snapshot(old.dir.path)), "");
    // Without -cream the refusal reads as it always did.
    const RunResult refused =
        run_program_limited(in_force.program(), {"4242"}, answers, old.dir.path, fixed_clock, limits);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, ".\\DATA\\krvnat already exists.  Remove it to do creation\n");
    chmod(old.data().c_str(), 0755);
}
#endif

TEST(CreatorFaults, ConsoleOutputThatCannotBeWrittenFailsTheCreation) {
    RunLimits full, gone, gone_ignored, closed;
    full.stdout_path = "/dev/full";
    gone.stdout_reader_gone = true;
    gone_ignored.stdout_reader_gone = true;
    gone_ignored.sigpipe_ignored = true;
    closed.stdout_closed = true;
    struct Case {
        const char* what;
        RunLimits limits;
        int status;
        const char* err;
    } cases[] = {
        {"full", full, 1,
         "krvcre: the console output could not be written (No space left on device); nothing was changed\n"},
        {"reader gone", gone, 128 + SIGPIPE, ""},
        {"reader gone, SIGPIPE ignored", gone_ignored, 128 + SIGPIPE, ""},
        {"closed", closed, 1,
         "krvcre: the console output could not be written (Bad file descriptor); nothing was changed\n"},
    };
    OldWorld old;
    const Snapshot before = snapshot(old.dir.path);
    for (const Case& c : cases) {
        if (!c.limits.stdout_path.empty() && !path_exists(c.limits.stdout_path)) continue;
        for (const std::vector<std::string>& args : {std::vector<std::string>{"-cream", "4242"},
                                                     std::vector<std::string>{"-cream", "-trace", "4242"}}) {
            const RunResult run = run_program_limited(krvcre, args, answers, old.dir.path, fixed_clock, c.limits);
            EXPECT_EQ(run.status, c.status) << c.what;
            EXPECT_EQ(run.err, c.err) << c.what;
            EXPECT_EQ(differences(before, snapshot(old.dir.path)), "") << c.what;
        }
    }
}

#ifndef _WIN32
// The user's own group, as the system's group file names it ("" when it is not there).
std::string own_group_name() {
    const group* own = getgrgid(getegid());
    return own != nullptr ? own->gr_name : "";
}

// A new world is closed to others whatever the umask: to its maker alone
// where the host has no kit's group, to that group too where it has one (the
// test's own group stands for it here), the folder setgid so that files
// made in it later belong to the group as well.  A umask like 0277, which
// takes the owner's bits, leaves the creator its folder and files all the
// same; and a creation again over the world keeps every mode.
TEST(CreatorFaults, NewWorldIsClosedToOthersWhateverTheUmask) {
    struct Case {
        int umask;
        bool kit_group;
        unsigned folder_mode, file_mode;
    };
    const Case cases[] = {
        {0277, false, 0700, 0600},
        {0000, false, 0700, 0600},
        {0022, false, 0700, 0600},
        {0000, true, 02770, 0660},
        {0077, true, 02770, 0660},
    };
    const std::string own_group = own_group_name();
    for (const Case& c : cases) {
        SCOPED_TRACE("umask " + std::to_string(c.umask) + (c.kit_group ? ", a kit's group" : ", no kit's group"));
        if (c.kit_group && own_group.empty()) GTEST_SKIP() << "the user's own group is not in the group file";
        TempDir fresh;
        RunLimits limits;
        limits.umask = c.umask;
        std::vector<std::string> env = fixed_clock;
        if (c.kit_group) env.push_back("KRV_TEST_GROUP=" + own_group);
        for (const std::vector<std::string>& args : {std::vector<std::string>{"777"}, {"-cream", "777"}}) {
            const RunResult run = run_program_limited(krvcre, args, answers, fresh.path, env, limits);
            ASSERT_EQ(run.status, 0) << run.out << run.err;
            struct stat data{};
            stat((fresh / "DATA").c_str(), &data);
            EXPECT_EQ(data.st_mode & 07777, c.folder_mode);
            int files = 0;
            for (const fs::directory_entry& entry : fs::directory_iterator(fresh / "DATA")) {
                struct stat file{};
                lstat(entry.path().c_str(), &file);
                EXPECT_EQ(file.st_mode & 07777, c.file_mode) << entry.path();
                if (c.kit_group) {
                    EXPECT_EQ(file.st_gid, getegid()) << entry.path();
                }
                ++files;
            }
            EXPECT_EQ(files, 16);  // the world's 15 files and the making lock's
            EXPECT_EQ(sha256_hex(read_file(fresh / "DATA/krvsect")), world_777_sector_sha256);
        }
    }
}
#endif

TEST(CreatorFaults, CreamWithoutAWorldSaysSo) {
    TempDir fresh;
    const RunResult run = run_program(krvcre, {"-cream", "777"}, answers, fresh.path, fixed_clock);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "krvcre: there was no world in .\\DATA to replace; a new one is made\n");
    EXPECT_EQ(sha256_hex(read_file(fresh / "DATA/krvsect")), world_777_sector_sha256);
}

#ifndef _WIN32
TEST(CreatorFaults, RepeatedTrialOptionStaysATrialWorld) {
    TempDir dir;
    std::vector<std::string> args(65536, "-s=x");
    args.push_back("777");
    const RunResult run = run_program(krvcre, args, "", dir.path, fixed_clock);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(sha256_hex(read_file(dir / "x")), world_777_sector_sha256);
    EXPECT_FALSE(path_exists(dir / "DATA"));
}
#endif

#ifndef _WIN32
TEST(CreatorSignals, AtEachQuestion) {
    struct Case {
        const char* question;
        std::string typed;
        int signal_number;
    } cases[] = {
        {"Name for Country 0? ", "\003", 0},  // the break key
        {"Representative's name? ", "War", SIGHUP},
        {"Enter password: ", "ti", SIGTERM},
        {"Enter password: ", "\003", 0},
    };
    for (const Case& c : cases) {
        OldWorld old;
        const Snapshot before = snapshot(old.dir.path);
        std::vector<TerminalStep> steps;
        if (std::string(c.question) != "Name for Country 0? ") steps.push_back({"Name for Country 0? ", "Isle\r"});
        if (std::string(c.question) == "Enter password: ") steps.push_back({"Representative's name? ", "Keeper\r"});
        steps.push_back({c.question, c.typed, c.signal_number});
        const TerminalRun run = run_in_terminal(krvcre, {"-cream", "4242"}, steps, old.dir.path, fixed_clock);
        if (!run.started) GTEST_SKIP() << "no pseudo-terminal available";
        EXPECT_EQ(run.status, 128 + (c.signal_number != 0 ? c.signal_number : SIGINT)) << c.question;
        EXPECT_TRUE(run.terminal_restored) << c.question;
        EXPECT_EQ(differences(before, snapshot(old.dir.path)), "") << c.question;
    }
}
#else
// Windows: the questions answered through a pipe, and Ctrl-C on the console
// at each question, after part of an answer: nothing of the old world changes.
TEST(CreatorSignals, AtEachQuestion) {
    for (const char* question : {"Name for Country 0? ", "Representative's name? ", "Enter password: "}) {
        OldWorld old;
        const Snapshot before = snapshot(old.dir.path);
        std::vector<TerminalStep> steps;
        if (std::string(question) != "Name for Country 0? ") steps.push_back({"Name for Country 0? ", "Isle\n"});
        if (std::string(question) == "Enter password: ") steps.push_back({"Representative's name? ", "Keeper\n"});
        steps.push_back({question, "ti", SIGINT});
        const RunResult run = run_dialogue(krvcre, {"-cream", "4242"}, steps, old.dir.path, fixed_clock);
        EXPECT_EQ(run.status, 128 + SIGINT) << question << run.out;
        EXPECT_EQ(differences(before, snapshot(old.dir.path)), "") << question;
    }
}
#endif

TEST(CreatorSignals, InEachPass) {
    struct Case {
        const char* stage;
        int signal_number;
    } cases[] = {
        {"locked", SIGTERM},      {"volcanoes", SIGINT},     {"first pass", SIGHUP}, {"histogram", SIGTERM},
        {"thresholds", SIGQUIT},  {"rivers", SIGINT},        {"final pass", SIGTERM},
#ifndef _WIN32
        {"designations", SIGPIPE},
#else
        // Windows has no SIGPIPE to send: a program there learns of a reader
        // gone only from a failed write.
        {"designations", SIGINT},
#endif
    };
    OldWorld old;
    const Snapshot before = snapshot(old.dir.path);
    for (const Case& c : cases) {
        PausedRun run = start_paused(krvcre, {"-cream", "4242"}, answers, old.dir.path, fixed_clock, c.stage);
        ASSERT_TRUE(run.stopped) << c.stage << " ended with " << run.status;
        EXPECT_EQ(finish_paused(run, c.signal_number), 128 + c.signal_number) << c.stage;
        EXPECT_EQ(differences(before, snapshot(old.dir.path)), "") << c.stage;
    }
    // A trial world's temporary file goes too.
    PausedRun trial = start_paused(krvcre, {"-s=trial", "777"}, "", old.dir.path, fixed_clock, "rivers");
    ASSERT_TRUE(trial.stopped);
    EXPECT_EQ(finish_paused(trial, SIGTERM), 128 + SIGTERM);
    EXPECT_EQ(differences(before, snapshot(old.dir.path)), "");

    // A world made from nothing leaves nothing, not even DATA.
    TempDir fresh;
    PausedRun run = start_paused(krvcre, {"777"}, answers, fresh.path, fixed_clock, "rivers");
    ASSERT_TRUE(run.stopped);
    EXPECT_EQ(finish_paused(run, SIGTERM), 128 + SIGTERM);
    EXPECT_TRUE(fs::is_empty(fresh.path));
}

TEST(CreatorSignals, KilledPartWayThenTheNextRunWorks) {
    OldWorld old;
    const Snapshot before = snapshot(old.dir.path);
    PausedRun run = start_paused(krvcre, {"-cream", "4242"}, answers, old.dir.path, fixed_clock, "rivers");
    ASSERT_TRUE(run.stopped);
    // SIGKILL cannot be caught, so no cleanup of the creator's own can run.
    EXPECT_EQ(finish_paused(run, SIGKILL), 128 + SIGKILL);
    // Nothing can be removed by a killed run: its staging folder stays, beside the old world.
    const std::vector<std::string> left = staging_folders(old.data());
    EXPECT_EQ(left.size(), 1u);
    Snapshot world_only = snapshot(old.dir.path);
    for (auto it = world_only.begin(); it != world_only.end();) {
        // Drops the left folder and everything in it, as their paths share the prefix. erase
        // returns the next element, so the loop head must not advance the iterator as well.
        it = it->first.rfind("DATA/.krvcre-", 0) == 0 ? world_only.erase(it) : std::next(it);
    }
    EXPECT_EQ(differences(before, world_only), "");

    const RunResult next = run_program(krvcre, {"-cream", "4242"}, answers, old.dir.path, fixed_clock);
    EXPECT_EQ(next.status, 0);
    // The next run has to remove the folder left by the killed one as well as its own, and the
    // killed run's lock must not keep it out.
    EXPECT_TRUE(staging_folders(old.data()).empty());
    EXPECT_EQ(read_file(old.data() + "/logfile"), "World creation number = 4242\r\n");
}

TEST(CreatorLock, ASecondCreatorRefusesAtOnce) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"777"},
                                                 std::vector<std::string>{"-cream", "777"}}) {
        TempDir dir;
        // Held just after it takes the lock, so the second creator is sure to meet a running one.
        // Neither case has an old world, so the lock has to work in a directory that started out
        // empty.
        PausedRun first = start_paused(krvcre, args, answers, dir.path, fixed_clock, "locked");
        ASSERT_TRUE(first.stopped);
        // Other answers and another world number than the first run's, so that anything the second
        // creator wrote would show in the checks below.
        const RunResult second = run_program(krvcre, {"-cream", "4242"}, "Other\nName\nab\n", dir.path, fixed_clock);
        EXPECT_EQ(second.status, 1);
        EXPECT_EQ(second.out, "krvcre: another world creation is running in .\\DATA; nothing was changed\n");
        // Signal 0 only lets the held run go on, and it must then finish as if the second had
        // never come.
        EXPECT_EQ(finish_paused(first, 0), 0);
        // The world is the first creator's, whole.
        EXPECT_EQ(sha256_hex(read_file(dir / "DATA/krvsect")), world_777_sector_sha256);
        // The length is given because a string built from the literal alone would stop before the
        // zero; the name in krvnat must be followed by one.
        EXPECT_EQ(read_file(dir / "DATA/krvnat").substr(0, 9), std::string("Highland\0", 9));
        EXPECT_TRUE(staging_folders(dir / "DATA").empty());
    }
}
