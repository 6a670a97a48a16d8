// Bash completion as a person at a shell gets it: the files installed by
// `cmake --install` (their own component, into a scratch prefix), found by
// Debian's bash-completion under each program's name, and each program's
// completion function run in a real bash the way bash runs it (the words of
// the line in COMP_WORDS, the word being completed in COMP_CWORD), in a
// folder of files of every kind the programs take.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

constexpr char bash_completion_script[] = "/usr/share/bash-completion/bash_completion";
constexpr char bash[] = "/bin/bash";

// A prefix with the completion files installed, as `cmake --install` installs them.
struct InstalledCompletion {
    TempDir prefix;
    RunResult install;
    InstalledCompletion()
        : install(run_program(KRV_CMAKE_COMMAND,
                              {"--install", KRV_BUILD_DIR, "--prefix", prefix.path, "--component", "bash_completion"}, "",
                              prefix.path)) {}
    std::string completions() const { return prefix / "share/bash-completion/completions"; }
};

// A script for bash: bash-completion's own loader set up, then lines.
RunResult run_bash(const InstalledCompletion& installed, const TempDir& dir, const std::string& lines) {
    const std::string script = std::string("source ") + bash_completion_script + " || exit 90\n" + lines;
    return run_program(bash, {"--norc", "--noprofile", "-c", script}, "", dir.path,
                       {"XDG_DATA_DIRS=" + installed.prefix.path + "/share", "BASH_COMPLETION_USER_DIR=" + dir / "none",
                        "HOME=" + dir.path});
}

std::string single_quoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// Each program's completion is found by bash-completion under the program's
// name, where cmake --install put it, and not before it is needed.
TEST(Completion, InstalledWhereBashCompletionLooksForEachProgram) {
    if (!path_exists(bash_completion_script)) GTEST_SKIP() << "bash-completion is not installed here";
    const InstalledCompletion installed;
    ASSERT_EQ(installed.install.status, 0) << installed.install.out << installed.install.err;
    TempDir dir;
    struct Case {
        const char* program;
        const char* function;
    };
    const Case cases[] = {{"krvcre", "_krv_creator"},
                          {"krvprt", "_krv_printout"},
                          {"krvmap", "_krv_map"},
                          {"krvdump", "_krv_dump"},
                          {"krvload", "_krv_load"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_TRUE(path_exists(installed.completions() + "/" + c.program));
        const std::string program = c.program;
        const RunResult run = run_bash(installed, dir,
                                       "complete -p " + program + " 2>/dev/null && exit 91\n"
                                       "_completion_loader " + program + "\n"
                                       "complete -p " + program + "\n");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, std::string("complete -F ") + c.function + " " + program + "\n");
    }
}

// The words offered for a command line, the cursor at the end of its last
// word, as bash splits it (at blanks, and at the "=" of -s=).
TEST(Completion, EachProgramOffersTheWordsItTakes) {
    if (!path_exists(bash_completion_script)) GTEST_SKIP() << "bash-completion is not installed here";
    const InstalledCompletion installed;
    ASSERT_EQ(installed.install.status, 0) << installed.install.out << installed.install.err;
    TempDir dir;
    const std::string sectors(247808, '\0');
    mkdir((dir / "DATA").c_str(), 0755);
    mkdir((dir / "folder").c_str(), 0755);
    write_file(dir / "DATA/krvsect", sectors);
    write_file(dir / "DATA/krvnat", std::string(1136, 'n'));
    write_file(dir / "t777", sectors);
    write_file(dir / "t_short", sectors.substr(0, 100000));
    write_file(dir / "world.json", "{}");
    write_file(dir / "Other.JSON", "{}");
    write_file(dir / "notes.txt", "notes");
    write_file(dir / "picture.png", "png");
    write_file(dir / "view.HTML", "html");

    const std::vector<std::string> countries = {"0", "1", "2", "3", "4", "5", "6", "7"};
    struct Case {
        std::vector<std::string> words;  // the last is the word being completed
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {{"krvdump", ""}, {"all", "nations", "news", "sectors", "ships", "telegrams"}},
        {{"krvdump", "s"}, {"sectors", "ships"}},
        {{"krvdump", "-"}, {"--help", "--secrets", "--version"}},
        {{"krvdump", "--secrets", ""}, {"all", "nations", "news", "sectors", "ships", "telegrams"}},
        {{"krvdump", "--secrets", "-"}, {"--help", "--version"}},
        {{"krvdump", "sectors", ""}, {}},
        {{"krvmap", "-t", ""}, {"DATA", "folder", "t777"}},
        {{"krvmap", "-t", "DATA/"}, {"DATA/krvsect"}},
        {{"krvmap", "-wt", "t777", "t"}, {"t777"}},
        {{"krvmap", "-ot.png", "-t", "t"}, {"t777"}},
        {{"krvmap", ""}, countries},
        {{"krvmap", "-o", "t.png", ""}, countries},
        {{"krvmap", "-o", ""}, {"DATA", "folder", "picture.png", "view.HTML"}},
        {{"krvmap", "-wo", "p"}, {"picture.png"}},
        {{"krvmap", "-z", "3"}, {"3", "30", "31", "32"}},
        {{"krvmap", "-"}, {"--", "--help", "--html", "--version", "-o", "-t", "-w", "-z"}},
        {{"krvmap", "--html", ""}, countries},
        {{"krvmap", "-o", "v"}, {"view.HTML"}},
        {{"krvmap", "--", "-"}, {}},
        {{"krvload", ""}, {"DATA", "Other.JSON", "folder", "world.json"}},
        {{"krvload", "--replace", "w"}, {"world.json"}},
        {{"krvload", "-"}, {"-", "--help", "--replace", "--version"}},
        {{"krvprt", ""}, countries},
        {{"krvprt", "3", "-"}, {"--help", "--version"}},
        {{"krvcre", "-"}, {"--help", "--version", "-I", "-L", "-M", "-P", "-S", "-V", "-cream", "-debug", "-s=", "-trace"}},
        {{"krvcre", "777", "-c"}, {"-cream"}},
        {{"krvcre", "-s", "=", "t"}, {"t777", "t_short"}},
        {{"krvcre", "-s", "="}, {"DATA", "Other.JSON", "folder", "notes.txt", "picture.png", "t777", "t_short", "view.HTML", "world.json"}},
        {{"krvcre", "7"}, {}},
    };
    // One bash for all the cases: each in a subshell, its words then the
    // words offered, one a line, and a line "--end--".
    std::string lines;
    for (const Case& c : cases) {
        std::string words;
        for (const std::string& word : c.words) {
            words += ' ';
            words += single_quoted(word);
        }
        lines += "(COMP_WORDS=(" + words + "); COMP_CWORD=" + std::to_string(c.words.size() - 1) +
                 "; _completion_loader " + c.words[0] + "; function=$(complete -p " + c.words[0] +
                 " | sed -n 's/.* -F \\([^ ]*\\) .*/\\1/p'); \"$function\" " + c.words[0] +
                 "; printf '%s\\n' \"${COMPREPLY[@]}\" | sort)\necho --end--\n";
    }
    const RunResult run = run_bash(installed, dir, lines);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> out = lines_of(run.out);
    std::size_t at = 0;
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& word : c.words) shown += word + "|";
        SCOPED_TRACE(shown);
        std::vector<std::string> offered;
        while (at < out.size() && out[at] != "--end--") {
            if (!out[at].empty()) offered.push_back(out[at]);
            ++at;
        }
        ++at;
        std::vector<std::string> expected = c.offered;
        std::sort(expected.begin(), expected.end());
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, expected);
    }
}
