// The fuzz targets' folder of their own: libFuzzer's paths made absolute
// from the folder a run starts in, and the scratch folder gone once the
// target is, however it ended.

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "test_support.h"

namespace {

// The command line as libFuzzer sees it after LLVMFuzzerInitialize.
std::vector<std::string> rewritten(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    char** pointer = argv.data();
    make_fuzzer_paths_absolute(&argc, &pointer);
    std::vector<std::string> result;
    for (int i = 0; i < argc; ++i) result.emplace_back(pointer[i]);
    EXPECT_EQ(pointer[argc], nullptr);
    return result;
}

}  // namespace

TEST(FuzzerPaths, RelativePathsAreTakenFromTheStartFolder) {
    TempDir dir;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    char start[4096];
    ASSERT_NE(getcwd(start, sizeof start), nullptr);
    const std::string at = start;
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> made;
    };
    const Case cases[] = {
        // Corpus folders and inputs, and the findings' prefix that was not given.
        {{"bin/t", "found/t", "../corpus/t", "/abs/corpus"},
         {"bin/t", "-artifact_prefix=" + at + "/", at + "/found/t", at + "/../corpus/t", "/abs/corpus"}},
        // Flags that take a path; an empty prefix is the start folder; other flags as they are.
        {{"t", "-artifact_prefix=crashes/", "-dict=d.txt", "-exact_artifact_path=/x/y", "-max_total_time=5", "-jobs=2"},
         {"t", "-artifact_prefix=" + at + "/crashes/", "-dict=" + at + "/d.txt", "-exact_artifact_path=/x/y",
          "-max_total_time=5", "-jobs=2"}},
        {{"t", "-artifact_prefix="}, {"t", "-artifact_prefix=" + at + "/"}},
        // A list of seeds, each made absolute; or a file that lists them.
        {{"t", "-seed_inputs=a,/b,c/d", "-artifact_prefix=/f/"},
         {"t", "-seed_inputs=" + at + "/a,/b," + at + "/c/d", "-artifact_prefix=/f/"}},
        {{"t", "-seed_inputs=@list", "-artifact_prefix=/f/"}, {"t", "-seed_inputs=@" + at + "/list", "-artifact_prefix=/f/"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rewritten(c.given), c.made) << c.given[1];
    }
    ASSERT_EQ(chdir(here), 0);
}

TEST(FuzzerScratchFolder, GoesWhenTheTargetEndsEvenWithoutItsExitHandlers) {
    // This process takes in the keeper when the target goes, so that it can
    // wait for the keeper's end instead of for a while.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    TempDir dir;
    const std::string tmpdir = dir.path;
    int names[2];
    ASSERT_EQ(pipe(names), 0);
    const pid_t target = fork();
    ASSERT_GE(target, 0);
    if (target == 0) {
        // As libFuzzer ends after a crash or a timeout: _exit, past every atexit handler.
        setenv("TMPDIR", tmpdir.c_str(), 1);
        const std::string folder = make_scratch_folder("krvfuzz-test", false);
        enter_scratch_folder(folder);
        if (mkdir("DATA", 0700) != 0) _exit(2);
        const ssize_t put = write(names[1], folder.data(), folder.size());
        _exit(put == static_cast<ssize_t>(folder.size()) ? 0 : 1);
    }
    close(names[1]);
    char name[4096] = {};
    const ssize_t got = read(names[0], name, sizeof name - 1);
    close(names[0]);
    int status = 0;
    ASSERT_EQ(waitpid(target, &status, 0), target);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GT(got, 0);
    const std::string folder(name, static_cast<std::size_t>(got));
    EXPECT_EQ(folder.rfind(tmpdir + "/krvfuzz-test-", 0), 0u) << folder;
    // The keeper, now this process's child, ends once it has removed the folder.
    pid_t keeper;
    while ((keeper = waitpid(-1, &status, 0)) < 0 && errno == EINTR) {
    }
    EXPECT_GT(keeper, 0);
    EXPECT_FALSE(path_exists(folder));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}
