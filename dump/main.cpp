// KRVDUMP: every data file of a world as one JSON document on standard output.
//
//     krvdump [--secrets] [nations|sectors|ships|news|telegrams|all]
//
// The world is opened by the world reader, as every reader of the kit opens
// it: every file the document needs is opened first, so a file that exists
// but cannot be read is reported before a byte of the document is written.
// The document is then written as the files are read, one record per line,
// through the kit's output buffer, and a file without records (a telegram
// file, the log) a block at a time, so that memory stays one chunk and one
// output buffer however long the files are.  A dump of a broken world is
// what its administrator needs, so damaged and missing files are dumped as
// they are, with their "damaged" and "missing" members and one warning per
// file.  No data file is ever written.
//
// krvload reads the document back, and a dump holds everything the files
// hold, so that it can rebuild them byte for byte: what a clean world never
// holds (bytes after a text's zero, unnamed bytes that are not zero, the bits
// of a float that is no number, a record cut off, a treaty or loan file that
// is not empty, log lines without CR LF) has members of its own, written
// only where it is there.  With --secrets, and the deity's password, the
// stored password bytes too.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <kit/output_buffer.h>
#include <kit/program_info.h>
#include <kravon/country_choice.h>
#include <kravon/records.h>
#include <kravon/tables.h>
#include <kravon/world_reading.h>
#include <platform/signals.h>
#include <platform/streams.h>

#include "document.h"

namespace {

constexpr int exit_done = 0;
constexpr int exit_password_refused = exit_choice_refused;
constexpr int exit_unreadable = 3;  // no world here, or a file that cannot be read
constexpr int exit_standard_output = 4;

const ProgramInfo dump_program_info = {
    "krvdump",
    "Usage: krvdump [--secrets] [nations|sectors|ships|news|telegrams|all]\n"
    "       krvdump --help | --version\n"
    "Writes the world in DATA/ below the current directory as one JSON\n"
    "document on standard output: every file (all, the default) or one part.\n"
    "--secrets asks for the deity's password and adds every nation's stored\n"
    "password bytes, so that krvload can rebuild the world byte for byte.\n"
    "See krvdump(1).\n",
    exit_standard_output,
    "usage: krvdump [--secrets] [nations|sectors|ships|news|telegrams|all]\n",
    false,
    "",
    false,
};

// At most one part and --secrets once, in either order.  Returns "" or,
// for a command line that cannot be taken, what is wrong with it.
std::string read_request(int argc, char** argv, DumpRequest& request) {
    request = {part_all, false};
    const char* part_word = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--secrets") {
            if (request.secrets) return quoted_word(word) + " is given twice";
            request.secrets = true;
            continue;
        }
        Part part = no_part;
        for (int p = 0; p < no_part; ++p) {
            if (word == dump_part_words[p]) part = static_cast<Part>(p);
        }
        if (part == no_part) {
            // A word of one dash and more is an option; "-" is no part either.
            if (word.size() > 1 && word[0] == '-') return "unknown option " + quoted_word(word);
            return "unknown part " + quoted_word(word);
        }
        if (part_word != nullptr) {
            return "one part at a time: " + quoted_word(word) + " after " + quoted_word(part_word) +
                   " (all gives every part)";
        }
        request.part = part;
        part_word = argv[i];
    }
    return "";
}

// The run: the world opened, the deity's password asked for when the
// stored passwords are to be shown, then the document.
int run_dump(const DumpRequest& request) {
    bool wanted[world_file_count];
    for (int kind = 0; kind < world_file_count; ++kind) wanted[kind] = dump_reads(request, kind);
    static OpenWorld world;
    if (open_world(dump_reader, wanted, world) != WorldReading::done) return exit_unreadable;
    if (refuse_missing_world(dump_reader, world) != WorldReading::done) return exit_unreadable;

    if (request.secrets) {
        // Only the deity may see them, asked as krvprt asks; the document is
        // on standard output, so the stars go to the console with the prompt.
        NationRecord deity;
        if (read_deity(world, deity) != WorldReading::done) return exit_unreadable;
        if (!password_accepted(deity, ChoiceStreams{stderr, stderr})) return exit_password_refused;
    }

    output_start(stdout);
    const Written written = write_world_document(request, world, dump_reader);
    close_world(world);
    output_flush();
    if (written == Written::unreadable) return exit_unreadable;

    const int error = output_error() != 0 ? output_error() : stream_output_error(stdout);
    if (error == EPIPE) return exit_broken_pipe;
    if (error != 0) {
        std::fprintf(stderr, "krvdump: cannot write to standard output: %s\n", std::strerror(error));
        return exit_standard_output;
    }
    return exit_done;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int status = answer_help_or_version(argc, argv, dump_program_info); status >= 0) return status;
    prepare_standard_streams();
    install_ending_signals();
    ignore_file_size_signal();
    DumpRequest request;
    if (const std::string problem = read_request(argc, argv, request); !problem.empty()) {
        return refuse_usage(dump_program_info, problem);
    }
    return end_program(run_dump(request));
}
