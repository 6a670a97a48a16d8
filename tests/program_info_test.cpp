// --help and --version of the programs: answered before anything else
// happens (no banner, no file), wherever they stand among the arguments and
// the first of them first, but only as words of their own; a failed write of
// the answer is not a success.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <kravon/version.h>
#include "test_support.h"

namespace {

const std::string krvcre = KRVCRE_PATH;
const std::string krvprt = KRVPRT_PATH;
const std::string krvmap = KRVMAP_PATH;
const std::string krvdump = KRVDUMP_PATH;
const std::string krvload = KRVLOAD_PATH;

bool directory_is_empty(const TempDir& dir) { return std::filesystem::is_empty(dir.path); }

struct AnsweredCase {
    const std::string* program;
    const char* word;
    std::string expected_start;  // the whole answer when it is the version line
    bool whole;
};

TEST(ProgramInfo, HelpAndVersionAloneAreAnsweredOnStandardOutputAndTouchNothing) {
    const AnsweredCase cases[] = {
        {&krvcre, "--version", std::string("krvcre (Kravon administration kit) ") + kit_version + "\n", true},
        {&krvprt, "--version", std::string("krvprt (Kravon administration kit) ") + kit_version + "\n", true},
        {&krvcre, "--help", "Usage: krvcre [randnum] [-s=sectfil]", false},
        {&krvprt, "--help", "Usage: krvprt [country]\n", false},
    };
    for (const AnsweredCase& c : cases) {
        SCOPED_TRACE(*c.program + " " + c.word);
        TempDir dir;
        // Answers on standard input would be taken by a program that went on.
        const RunResult r = run_program(*c.program, {c.word}, "0tide5\n", dir.path);
        EXPECT_EQ(r.status, 0);
        if (c.whole) {
            EXPECT_EQ(r.out, c.expected_start);
        } else {
            EXPECT_EQ(r.out.rfind(c.expected_start, 0), 0u) << r.out;
            EXPECT_NE(r.out.find("--help | --version\n"), std::string::npos) << r.out;
        }
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(directory_is_empty(dir));
    }
}

std::string version_line(const std::string& program) {
    return program + " (Kravon administration kit) " + kit_version + "\n";
}

// Among other words, before or after them, in every program; the first of
// the two wins.  Each of these command lines was a usage error before, or
// (krvprt) had its words ignored but the last.
TEST(ProgramInfo, HelpAndVersionWinWhereverTheyStand) {
    struct Case {
        const std::string* program;
        const char* name;
        std::vector<std::string> args;
        bool version;  // the version line, else the help text
    };
    const Case cases[] = {
        {&krvcre, "krvcre", {"--help", "--help"}, false},
        {&krvcre, "krvcre", {"--version", "777"}, true},
        {&krvcre, "krvcre", {"777", "-S60", "--help"}, false},
        {&krvcre, "krvcre", {"-q", "--version", "--help"}, true},
        {&krvprt, "krvprt", {"7", "--version"}, true},
        {&krvprt, "krvprt", {"--help", "3"}, false},
        {&krvmap, "krvmap", {"-w", "3", "--help"}, false},
        {&krvmap, "krvmap", {"--bogus", "--version"}, true},
        {&krvdump, "krvdump", {"sectors", "--help"}, false},
        {&krvdump, "krvdump", {"--secrets", "--version", "nations"}, true},
        {&krvload, "krvload", {"--replace", "--help"}, false},
        {&krvload, "krvload", {"world.json", "--version", "--help"}, true},
    };
    for (const Case& c : cases) {
        std::string shown = c.name;
        for (const std::string& word : c.args) shown += " " + word;
        SCOPED_TRACE(shown);
        TempDir dir;
        const RunResult r = run_program(*c.program, c.args, "0tide5\n", dir.path);
        EXPECT_EQ(r.status, 0);
        if (c.version) {
            EXPECT_EQ(r.out, version_line(c.name));
        } else {
            EXPECT_EQ(r.out.rfind(std::string("Usage: ") + c.name, 0), 0u) << r.out;
            EXPECT_NE(r.out.find("--help | --version\n"), std::string::npos) << r.out;
        }
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(directory_is_empty(dir));
    }
}

// Every other word is the program's own business: near misses are the
// creator's unknown options (its usage text, status 2), the printout goes on
// to its banner and the world (there is none here: status 3), and a value
// of an option or a word after "--" is no answer.
TEST(ProgramInfo, OtherWordsKeepTheProgramsOwnHandling) {
    struct Case {
        std::vector<std::string> args;
    };
    const Case creator_cases[] = {{{"-help"}}, {{"--versions"}}, {{"--HELP"}}, {{"--help=1"}}, {{"777", "--he"}}};
    for (const Case& c : creator_cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        TempDir dir;
        const RunResult r = run_program(krvcre, c.args, "", dir.path);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out.rfind("Usage: KRVCRE [options]\n where options are:\n", 0), 0u) << r.out;
        EXPECT_EQ(r.err.rfind("krvcre: unknown option '", 0), 0u) << r.err;
        EXPECT_TRUE(directory_is_empty(dir));
    }
    const Case printout_cases[] = {{{"-help"}}, {{"--Help", "3"}}};
    for (const Case& c : printout_cases) {
        SCOPED_TRACE(c.args[0]);
        TempDir dir;
        const RunResult r = run_program(krvprt, c.args, "", dir.path);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err.rfind("KRAVON Printout Utility: by ", 0), 0u) << r.err;
        EXPECT_EQ(r.out.find("Usage"), std::string::npos) << r.out;
    }
    // krvmap's -z takes "--help" as its value, and after "--" it is a word.
    TempDir dir;
    const RunResult value = run_program(krvmap, {"-z", "--help"}, "", dir.path);
    EXPECT_EQ(value.status, 2);
    EXPECT_EQ(value.err.rfind("krvmap: -z takes a number of pixels from 1 to 32, not \"--help\"\n", 0), 0u)
        << value.err;
    const RunResult after_end = run_program(krvmap, {"-t", "--", "--version"}, "", dir.path);
    EXPECT_EQ(after_end.status, 3);
    EXPECT_NE(after_end.err.find("krvmap: cannot read --version: "), std::string::npos) << after_end.err;
    EXPECT_TRUE(directory_is_empty(dir));
}

#ifndef _WIN32
// A full disk and a closed standard output: the answer is lost, so the run
// must not end in success, and standard error says why.
TEST(ProgramInfo, AnAnswerThatCannotBeWrittenFailsWithAMessage) {
    struct Case {
        const std::string* program;
        int status;  // the program's own status for output it could not write
    };
    const Case programs[] = {{&krvcre, 1}, {&krvprt, 4}};
    const char* const redirections[] = {">/dev/full", ">&-"};
    for (const Case& c : programs) {
        for (const char* word : {"--help", "--version"}) {
            for (const char* redirection : redirections) {
                SCOPED_TRACE(*c.program + " " + word + " " + redirection);
                TempDir dir;
                const std::string script = std::string("exec \"$0\" \"$1\" ") + redirection;
                const RunResult r = run_program("/bin/sh", {"-c", script, *c.program, word}, "", dir.path);
                EXPECT_EQ(r.status, c.status);
                EXPECT_NE(r.err.find("standard output could not be written"), std::string::npos) << r.err;
                EXPECT_TRUE(directory_is_empty(dir));
            }
        }
    }
}
#endif

}  // namespace
