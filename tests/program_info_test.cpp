// --help and --version of both programs: answered before anything else
// happens (no banner, no file), and only for a command line that is exactly
// one of the two words; a failed write of the answer is not a success.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <kravon/version.h>
#include "test_support.h"

namespace {

const std::string krvcre = KRVCRE_PATH;
const std::string krvprt = KRVPRT_PATH;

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

// Every other command line is the program's own business: the creator's
// unknown options still give its usage text and status 2, and the printout
// goes on to its banner and the world (there is none here: status 3).
TEST(ProgramInfo, OtherWordsKeepTheProgramsOwnHandling) {
    struct Case {
        std::vector<std::string> args;
    };
    const Case creator_cases[] = {{{"--help", "--help"}}, {{"--version", "777"}}, {{"-help"}}, {{"--versions"}},
                                  {{"--HELP"}}};
    for (const Case& c : creator_cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        TempDir dir;
        const RunResult r = run_program(krvcre, c.args, "", dir.path);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out.rfind("Usage: KRVCRE [options]\n where options are:\n", 0), 0u) << r.out;
        EXPECT_TRUE(directory_is_empty(dir));
    }
    const Case printout_cases[] = {{{"--help", "--help"}}, {{"7", "--version"}}, {{"-help"}}};
    for (const Case& c : printout_cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        TempDir dir;
        const RunResult r = run_program(krvprt, c.args, "", dir.path);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err.rfind("KRAVON Printout Utility: by ", 0), 0u) << r.err;
        EXPECT_EQ(r.out.find("Usage"), std::string::npos) << r.out;
    }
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
