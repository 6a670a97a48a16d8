// A player with a shell account on the game's host, as the kit is installed
// there: a test group stands for the kit's group, and krvprt and krvmap, as
// they are installed (no test seam), are copied into a test prefix and made
// setgid to it, as root.  The user nobody is the player.  The world is made
// by the test build of krvcre, which takes the test group for the kit's.
//
// Without root, or without the user nobody or groupadd, or where the
// temporary folder is mounted without setgid, the tests skip, saying why.

#include <gtest/gtest.h>

// (Windows installs nothing setgid: the kit leaves its access lists to the administrator.)
#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string answers = "Highland\nWarden\ntide5\n";
const std::string deity_keys = "0tide5\n";
const std::vector<std::string> fixed_clock = {"KRV_TEST_CLOCK=1000000000"};
constexpr char groupadd[] = "/usr/sbin/groupadd";
constexpr char groupdel[] = "/usr/sbin/groupdel";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

struct stat status_of(const std::string& path) {
    struct stat info{};
    lstat(path.c_str(), &info);
    return info;
}

// The group of this run, made with groupadd and removed at the end.
struct TestGroup {
    std::string name;
    gid_t id = 0;
    bool made = false;
    ~TestGroup() {
        if (made) run_program(groupdel, {name}, "", "/");
    }
};

// Everything the cases share: made once per test program.
struct Host {
    std::string unavailable;  // why the tests skip, empty when they run
    TestGroup group;
    std::unique_ptr<PermissionsInForce> prefix;  // krvprt copied for nobody, and krvmap beside it
    std::string krvprt, krvmap;
    // The creator's and krvdump's test builds beside them, plain: nobody
    // cannot reach the build tree when the checkout lies in a private folder.
    std::string krvcre, krvdump;
    std::unique_ptr<TempDir> game;  // the game's directory, DATA in it made by root
    uid_t nobody_uid = 0;
    gid_t nobody_gid = 0;
};

Host* host = nullptr;

std::string set_up(Host& h) {
    if (geteuid() != 0) return "needs root, to make a group and to install the readers setgid to it";
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) return "there is no user nobody to play";
    h.nobody_uid = nobody->pw_uid;
    h.nobody_gid = nobody->pw_gid;
    if (access(groupadd, X_OK) != 0) return std::string("there is no ") + groupadd + " to make a test group with";
    h.group.name = "krvtest" + std::to_string(getpid());
    const RunResult added = run_program(groupadd, {"--system", h.group.name}, "", "/");
    if (added.status != 0) return "groupadd " + h.group.name + " failed: " + added.err;
    h.group.made = true;
    const group* made = getgrnam(h.group.name.c_str());
    if (made == nullptr) return "groupadd made no group " + h.group.name;
    h.group.id = made->gr_gid;

    // The test prefix: the programs as `cmake --install` puts them, then as
    // the package's maintainer script sets them.
    h.prefix = std::make_unique<PermissionsInForce>(KRVPRT_INSTALLED);
    if (!h.prefix->unavailable().empty()) return h.prefix->unavailable();
    h.krvprt = h.prefix->program();
    h.krvmap = fs::path(h.krvprt).parent_path() / "krvmap";
    fs::copy_file(KRVMAP_INSTALLED, h.krvmap);
    h.krvcre = fs::path(h.krvprt).parent_path() / "krvcre";
    h.krvdump = fs::path(h.krvprt).parent_path() / "krvdump";
    fs::copy_file(KRVCRE_PATH, h.krvcre);
    fs::copy_file(KRVDUMP_PATH, h.krvdump);
    for (const std::string& program : {h.krvprt, h.krvmap}) {
        if (chown(program.c_str(), 0, h.group.id) != 0 || chmod(program.c_str(), 02755) != 0) {
            return "cannot make " + program + " setgid";
        }
    }
    struct statvfs mount{};
    if (statvfs(h.krvprt.c_str(), &mount) != 0 || (mount.f_flag & ST_NOSUID) != 0) {
        return h.prefix->base() + " is mounted without setuid and setgid";
    }

    // The game's directory, which every user may enter; its world is root's.
    h.game = std::make_unique<TempDir>(h.prefix->base());
    chmod(h.game->path.c_str(), 0755);
    const RunResult made_world =
        run_program(KRVCRE_PATH, {"777"}, answers, h.game->path, {fixed_clock[0], "KRV_TEST_GROUP=" + h.group.name});
    if (made_world.status != 0) return "the game's world could not be made: " + made_world.out + made_world.err;
    return "";
}

class SharedHost : public testing::Test {
protected:
    static void SetUpTestSuite() {
        host = new Host;
        host->unavailable = set_up(*host);
    }
    static void TearDownTestSuite() {
        delete host;
        host = nullptr;
    }
    void SetUp() override {
        if (!host->unavailable.empty()) GTEST_SKIP() << host->unavailable;
    }

    static RunResult run_as_nobody(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& keys, const std::string& cwd, RunLimits limits = as_nobody()) {
        return run_program_limited(program, args, keys, cwd, {}, limits);
    }
    static RunLimits as_nobody() {
        RunLimits limits;
        limits.as_nobody = true;
        return limits;
    }
    // A folder of nobody's own below the prefix.
    static std::unique_ptr<TempDir> nobodys_folder() {
        auto folder = std::make_unique<TempDir>(host->prefix->base());
        EXPECT_TRUE(host->prefix->hand_over(folder->path));
        return folder;
    }
    static std::string game(const std::string& name) { return *host->game / name; }
};

// The world as the kit makes it on a shared host: the folder setgid to the
// group and closed to others, every file the group's to read and write.
TEST_F(SharedHost, TheWorldBelongsToTheGroupAndIsClosedToOthers) {
    const struct stat data = status_of(game("DATA"));
    EXPECT_EQ(data.st_mode & 07777, 02770u);
    EXPECT_EQ(data.st_gid, host->group.id);
    for (const std::string& name : names_in(game("DATA"))) {
        const struct stat file = status_of(game("DATA/" + name));
        EXPECT_EQ(file.st_mode & 07777, 0660u) << name;
        EXPECT_EQ(file.st_gid, host->group.id) << name;
    }
}

// What the player can and cannot do.  Each printout and picture the player
// gets is the one the administrator gets from the same world, byte for
// byte, standard output and error alike: the group adds nothing to them.
TEST_F(SharedHost, APlayerSeesOnlyWhatThePasswordOpens) {
    const std::unique_ptr<TempDir> own = nobodys_folder();
    const std::string own_picture = own->path + "/x.png";
    const std::string admins_picture = *host->game / "admin.png";
    ASSERT_EQ(run_program(KRVMAP_PATH, {"-o", admins_picture}, deity_keys, host->game->path).status, 0);
    // A folder outside the world that only the group may write into.
    const std::string group_only = game("group-only");
    ASSERT_EQ(mkdir(group_only.c_str(), 0770), 0);
    ASSERT_EQ(chown(group_only.c_str(), 0, host->group.id), 0);

    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> args;
        std::string keys;
        int status;
        std::string err;           // a part of standard error that must be there
        std::string same_as_admin; // "": none; else the program the administrator runs for the same output
        std::string written;       // a picture that must now exist, owned by the player
        std::string not_written;   // a folder that must hold what it held
    };
    const std::string wrong_keys = "0tide4\n";
    const Case cases[] = {
        {"country 0 printed with its password", host->krvprt, {}, deity_keys, 0, "", KRVPRT_PATH, "", ""},
        {"a wrong password refused", host->krvprt, {}, wrong_keys, 1, "Hey!  No cheating!", KRVPRT_PATH, "", ""},
        {"the nation file read with cat", "/bin/cat", {"DATA/krvnat"}, "", 1, "Permission denied", "", "", ""},
        {"the picture into the world's folder", host->krvmap, {"-o", "DATA/x.png"}, deity_keys, 1,
         "krvmap: cannot write DATA/x.png: Permission denied\n", "", "", game("DATA")},
        {"the picture into a folder only the group may write", host->krvmap, {"-o", group_only + "/x.png"},
         deity_keys, 1, "Permission denied\n", "", "", group_only},
        {"the picture into root's home", host->krvmap, {"-o", "/root/x.png"}, deity_keys, 1,
         "krvmap: cannot write /root/x.png: Permission denied\n", "", "", "/root"},
        {"the picture into the player's own folder", host->krvmap, {"-o", own_picture}, deity_keys, 0, "", "",
         own_picture, ""},
        {"krvdump", host->krvdump, {}, "", 3, "krvdump: cannot read .\\DATA: Permission denied\n", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<std::string> before;
        if (!c.not_written.empty() && fs::exists(c.not_written)) before = names_in(c.not_written);
        const RunResult run = run_as_nobody(c.program, c.args, c.keys, host->game->path);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_TRUE(has(run.err, c.err)) << run.err;
        if (!c.same_as_admin.empty()) {
            const RunResult admin = run_program(c.same_as_admin, c.args, c.keys, host->game->path);
            EXPECT_EQ(admin.status, c.status);
            EXPECT_EQ(run.out, admin.out);
            EXPECT_EQ(run.err, admin.err);
            EXPECT_FALSE(run.out.empty());
        }
        if (!c.written.empty()) {
            // The player's picture: the administrator's bytes, with the
            // player's own group, never the kit's.
            EXPECT_EQ(read_file(c.written), read_file(admins_picture));
            const struct stat picture = status_of(c.written);
            EXPECT_EQ(picture.st_uid, host->nobody_uid);
            EXPECT_EQ(picture.st_gid, host->nobody_gid);
        }
        if (!c.not_written.empty() && fs::exists(c.not_written)) {
            EXPECT_EQ(names_in(c.not_written), before);
        }
    }
}

// A player's own world, whose nation file the player made (so its
// passwords are the player's), with the game's sector file put in it by a
// symbolic link, or by a hard link where the host allows one: the group
// opens nothing in a folder that is not the group's, so the game's sectors
// stay closed.  Nor in the game's folder once others may write into it,
// since they could put a nation file of their own there.
TEST_F(SharedHost, APlayersOwnWorldGetsNoGroup) {
    struct Case {
        const char* what;
        bool hard;
    };
    for (const Case& c : {Case{"a symbolic link", false}, Case{"a hard link", true}}) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<TempDir> own = nobodys_folder();
        const RunResult made = run_program_limited(host->krvcre, {"4242"}, answers, own->path, fixed_clock, as_nobody());
        ASSERT_EQ(made.status, 0) << made.out << made.err;
        // Its own world prints.
        EXPECT_EQ(run_as_nobody(host->krvprt, {}, deity_keys, own->path).status, 0);
        const std::string sectors = own->path + "/DATA/krvsect";
        ASSERT_EQ(unlink(sectors.c_str()), 0);
        // A hard link of a file the player may not read is the kernel's to
        // refuse (protected_hardlinks); root makes it, as a host without
        // that protection would let the player.
        ASSERT_EQ(c.hard ? link(game("DATA/krvsect").c_str(), sectors.c_str())
                         : symlink(game("DATA/krvsect").c_str(), sectors.c_str()),
                  0);
        for (const std::string& reader : {host->krvprt, host->krvmap}) {
            const std::vector<std::string> args =
                reader == host->krvmap ? std::vector<std::string>{"-o", "-"} : std::vector<std::string>{};
            const RunResult run = run_as_nobody(reader, args, deity_keys, own->path);
            EXPECT_EQ(run.status, 3) << reader << "\n" << run.err;
            EXPECT_TRUE(has(run.err, ": cannot read .\\DATA\\krvsect: Permission denied\n")) << reader << "\n" << run.err;
            EXPECT_TRUE(run.out.empty()) << reader;
        }
    }
    ASSERT_EQ(chmod(game("DATA").c_str(), 02777), 0);
    const RunResult run = run_as_nobody(host->krvprt, {}, deity_keys, host->game->path);
    ASSERT_EQ(chmod(game("DATA").c_str(), 02770), 0);
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(has(run.err, "krvprt: cannot read .\\DATA\\krvnat: Permission denied\n")) << run.err;
}

// Started with a standard stream closed, a reader installed setgid does not
// run at all, and writes nothing anywhere.
TEST_F(SharedHost, AClosedStandardStreamIsRefused) {
    struct Case {
        const char* what;
        bool RunLimits::*closed;
    };
    const Case cases[] = {
        {"standard input", &RunLimits::stdin_closed},
        {"standard output", &RunLimits::stdout_closed},
        {"standard error", &RunLimits::stderr_closed},
    };
    const std::set<std::string> before = names_in(game("DATA"));
    for (const Case& c : cases) {
        for (const std::string& reader : {host->krvprt, host->krvmap}) {
            SCOPED_TRACE(reader + ", " + c.what + " closed");
            RunLimits limits = as_nobody();
            limits.*c.closed = true;
            const std::vector<std::string> args =
                reader == host->krvmap ? std::vector<std::string>{"-o", "-"} : std::vector<std::string>{};
            const RunResult run = run_as_nobody(reader, args, deity_keys, host->game->path, limits);
            EXPECT_EQ(run.status, 4);
            EXPECT_EQ(run.out, "");
            const std::string name = fs::path(reader).filename().string();
            if (c.closed != &RunLimits::stderr_closed) {
                EXPECT_EQ(run.err, name + ": will not run with standard input, output or error closed\n");
            }
            EXPECT_EQ(names_in(game("DATA")), before);
        }
    }
}

// Worlds made closed, as root and as a user who is not in the group, under
// umask 000; and a replacement keeps each file's owner and group, never its
// bits for others.
TEST_F(SharedHost, WorldsAreMadeAndReplacedClosed) {
    const std::vector<std::string> env = {fixed_clock[0], "KRV_TEST_GROUP=" + host->group.name};
    RunLimits open_umask;
    open_umask.umask = 0;
    RunLimits open_umask_nobody = as_nobody();
    open_umask_nobody.umask = 0;
    struct Case {
        const char* what;
        RunLimits limits;
        unsigned folder_mode, file_mode;
        bool groups;
    };
    const Case cases[] = {
        {"root, umask 000", open_umask, 02770, 0660, true},
        // The maker cannot give the world to a group it is not in: the
        // world is its own alone.
        {"a user outside the group, umask 000", open_umask_nobody, 0700, 0600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<TempDir> folder = nobodys_folder();
        const RunResult made = run_program_limited(host->krvcre, {"777"}, answers, folder->path, env, c.limits);
        ASSERT_EQ(made.status, 0) << made.out << made.err;
        EXPECT_EQ(status_of(folder->path + "/DATA").st_mode & 07777, c.folder_mode);
        for (const std::string& name : names_in(folder->path + "/DATA")) {
            const struct stat file = status_of(folder->path + "/DATA/" + name);
            EXPECT_EQ(file.st_mode & 07777, c.file_mode) << name;
            EXPECT_EQ(file.st_gid == host->group.id, c.groups) << name;
        }
        if (c.groups) {
            // nobody, neither its owner nor in its group, cannot read root's world.
            const RunResult cat = run_program_limited("/bin/cat", {"DATA/krvnat"}, "", folder->path, {}, as_nobody());
            EXPECT_EQ(cat.status, 1);
            EXPECT_TRUE(has(cat.err, "Permission denied")) << cat.err;
        }
    }

    // The replacement: a telegram file given to nobody and the group and
    // opened to others, the sector file of an old world root's alone and
    // readable by all.
    const std::string telegram = game("DATA/krvtel05"), sectors = game("DATA/krvsect");
    ASSERT_EQ(chown(telegram.c_str(), host->nobody_uid, host->group.id), 0);
    ASSERT_EQ(chmod(telegram.c_str(), 0666), 0);
    ASSERT_EQ(chown(sectors.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(sectors.c_str(), 0644), 0);
    const RunResult again = run_program(KRVCRE_PATH, {"-cream", "777"}, answers, host->game->path, env);
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    const struct stat new_telegram = status_of(telegram), new_sectors = status_of(sectors);
    EXPECT_EQ(new_telegram.st_uid, host->nobody_uid);
    EXPECT_EQ(new_telegram.st_gid, host->group.id);
    EXPECT_EQ(new_telegram.st_mode & 07777, 0660u);
    EXPECT_EQ(new_sectors.st_uid, 0u);
    EXPECT_EQ(new_sectors.st_gid, 0u);
    EXPECT_EQ(new_sectors.st_mode & 07777, 0640u);
}

// The administrator's creation seen by a player's reader: held at its
// questions with files already staged, it holds the player back no more
// than anyone else, and the old world is read; killed half way through its
// moves, it leaves a world the player may not finish (the group opens, it
// does not write), so the player reads nothing of it and is told who can
// finish it, until the administrator's next program of the kit does.
TEST_F(SharedHost, APlayerReadsNoHalfOfTheAdministratorsReplacement) {
    const std::vector<std::string> env = {fixed_clock[0], "KRV_TEST_GROUP=" + host->group.name};
    const std::string new_answers = "Lowland\nKeeper\ntide5\n";
    // A game of its own, as the host's is made, which the other cases change.
    const TempDir own_game(host->prefix->base());
    chmod(own_game.path.c_str(), 0755);
    const auto game = [&](const std::string& name) { return own_game / name; };
    ASSERT_EQ(run_program(KRVCRE_PATH, {"777"}, answers, own_game.path, env).status, 0);
    const RunResult old_world = run_as_nobody(host->krvprt, {}, deity_keys, own_game.path);
    ASSERT_EQ(old_world.status, 0) << old_world.err;

    PausedRun asking = start_paused(KRVCRE_PATH, {"-cream", "5"}, new_answers, own_game.path, env, "volcanoes");
    ASSERT_TRUE(asking.stopped);
    const std::set<std::string> staged = names_in(game("DATA"));
    const RunResult during = run_as_nobody(host->krvprt, {}, deity_keys, own_game.path);
    EXPECT_EQ(during.status, 0) << during.err;
    EXPECT_EQ(during.out, old_world.out);
    EXPECT_EQ(names_in(game("DATA")), staged) << "the creator's own folder is left alone";
    EXPECT_EQ(finish_paused(asking, SIGKILL), 128 + SIGKILL);

    PausedRun moving = start_paused(KRVCRE_PATH, {"-cream", "5"}, new_answers, own_game.path, env, "moving");
    ASSERT_TRUE(moving.stopped);
    EXPECT_EQ(finish_paused(moving, SIGKILL), 128 + SIGKILL);
    const std::set<std::string> half_done = names_in(game("DATA"));
    for (const std::string& reader : {host->krvprt, host->krvmap}) {
        const std::vector<std::string> args =
            reader == host->krvmap ? std::vector<std::string>{"-o", "-"} : std::vector<std::string>{};
        const RunResult run = run_as_nobody(reader, args, deity_keys, own_game.path);
        const std::string name = fs::path(reader).filename().string();
        EXPECT_EQ(run.status, 3) << name << "\n" << run.err;
        EXPECT_TRUE(has(run.err, name + ": an interrupted krvcre left the world in .\\DATA half replaced, and only a "
                                        "user who may write in .\\DATA can finish it"))
            << name << "\n" << run.err;
        EXPECT_EQ(names_in(game("DATA")), half_done) << name;
    }
    const RunResult admin = run_program(KRVPRT_PATH, {}, deity_keys, own_game.path);
    EXPECT_EQ(admin.status, 0) << admin.err;
    EXPECT_TRUE(has(admin.err, "krvprt: finished replacing the world that an interrupted krvcre left half done\n"));
    const RunResult after = run_as_nobody(host->krvprt, {}, deity_keys, own_game.path);
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.out, admin.out);
    EXPECT_NE(after.out, old_world.out);
}

}  // namespace
#endif
