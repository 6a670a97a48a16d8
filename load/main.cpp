// krvload: a JSON document in krvdump's form back into the data files.
//
//     krvload [--replace] [FILE | -]
//
// The run: the document opened; the world's folder taken with the making
// lock, as the creator takes it; a world already there refused unless it is
// to be replaced; the document read, checked and written into staged files
// as it streams in; and only when every value of it is right, the staged
// files moved into place all together (kit/world_replacement.h).  Until
// then the world is as it was, whatever ends the run: an error in the
// document, a failed write, a file size limit, a signal.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <kit/program_info.h>
#include <kit/world_replacement.h>
#include <platform/clock.h>
#include <platform/files.h>
#include <platform/signals.h>
#include <platform/streams.h>

#include "document_load.h"
#include "old_world.h"

namespace {

constexpr int exit_done = 0;
constexpr int exit_refused = 1;  // a world here without --replace, a document or file that cannot be read or written
constexpr int exit_document_wrong = 2;

const ProgramInfo load_program_info = {
    "krvload",
    "Usage: krvload [--replace] [FILE | -]\n"
    "       krvload --help | --version\n"
    "Reads a JSON document in krvdump's form from FILE or standard input and\n"
    "writes its files into DATA/ below the current directory: a new world\n"
    "where there is none, or with --replace each file the document gives,\n"
    "every other file kept.  Every value is checked before the world changes.\n"
    "See krvload(1).\n",
    exit_refused,
    "usage: krvload [--replace] [FILE | -]\n",
    false,
    "",
    false,
};

struct LoadRequest {
    bool replace;
    std::string document;  // a path, or "-" for standard input
};

// --replace once and one document, in either order.  Returns "" or, for a
// command line that cannot be taken, what is wrong with it.
std::string read_request(int argc, char** argv, LoadRequest& request) {
    request = {false, "-"};
    bool document_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--replace") {
            if (request.replace) return quoted_word(word) + " is given twice";
            request.replace = true;
        } else if (word.size() > 1 && word[0] == '-') {
            // A document whose name begins with a dash is given as ./-name.
            return "unknown option " + quoted_word(word);
        } else if (document_given) {
            return "one document at a time: " + quoted_word(word) + " after " + quoted_word(request.document);
        } else {
            request.document = word;
            document_given = true;
        }
    }
    return "";
}

// krvload's words for what a step of the change came to.
int change_status(const ChangeResult& result) {
    switch (result.change) {
        case Change::done: return exit_done;
        case Change::exists:
            std::fprintf(stderr, "krvload: %s already exists\n", result.shown_name.c_str());
            return exit_refused;
        case Change::another_maker:
            std::fprintf(stderr, "krvload: another program is making a world in %s; nothing was changed\n",
                         world_folder_path);
            return exit_refused;
        case Change::folder_not_made:
            std::fprintf(stderr, "krvload: cannot make %s: %s\n", world_folder_path, result.reason.c_str());
            return exit_refused;
        case Change::folder_unusable:
            std::fprintf(stderr, "krvload: cannot lock %s: %s\n", world_folder_path, result.reason.c_str());
            return exit_refused;
        case Change::folder_unreadable:
            std::fprintf(stderr, "krvload: cannot read %s: %s\n", world_folder_path, result.reason.c_str());
            return exit_refused;
        case Change::recovery_stopped: return exit_refused;  // its line is printed
        case Change::file_unusable:
            std::fprintf(stderr, "krvload: cannot make %s: %s; nothing was changed\n", result.shown_name.c_str(),
                         result.reason.c_str());
            return exit_refused;
        case Change::write_failed:
            std::fprintf(stderr, "krvload: cannot write %s: %s; nothing was changed\n", result.shown_name.c_str(),
                         result.reason.c_str());
            return exit_refused;
        case Change::left_to_finish:
            std::fprintf(stderr,
                         "krvload: cannot write %s: %s; the moves could not be taken back, and the next program of "
                         "the kit that opens the world finishes the new one\n",
                         result.shown_name.c_str(), result.reason.c_str());
            return exit_refused;
        case Change::done_with_leftover:
            warn_about_leftover(load_program_info.name, result);
            return exit_done;
    }
    return exit_refused;
}

int open_document(const LoadRequest& request) {
    if (request.document == "-") return 0;
    const int handle = file_open_read(request.document);
    if (handle < 0) {
        std::fprintf(stderr, "krvload: cannot read %s: %s\n", request.document.c_str(), std::strerror(file_last_error()));
    }
    return handle;
}

DocumentInput input;
LoadedFiles loaded;
NationRecord old_nations[country_count];

int run_load(const LoadRequest& request) {
    const int handle = open_document(request);
    if (handle < 0) return exit_refused;

    int status = change_status(begin_world_change(load_program_info.name));
    if (status != exit_done) return status;
    const bool world_here = world_file_listed(nation_world_file) || world_file_listed(sector_world_file);
    if (world_here && !request.replace) {
        std::fprintf(stderr, "krvload: %s already holds a world; --replace replaces it\n", world_folder_path);
        return exit_refused;
    }
    if (world_here && !read_old_nations(old_nations)) return exit_refused;
    pause_point("locked");

    start_document_input(input, request.document, handle);
    start_loaded_files(loaded, staged_world_target);
    const LoadSetting setting{!world_here, world_here ? old_nations : nullptr, stderr, "krvload"};
    const LoadOutcome outcome = load_document(input, setting, loaded);
    if (outcome.input_failed) {
        std::fprintf(stderr, "krvload: cannot read %s: %s\n", request.document.c_str(), std::strerror(input.error));
        return exit_refused;
    }
    if (outcome.errors > 0) return exit_document_wrong;
    if (outcome.write_failed) return change_status(loaded.failure);

    for (int n = 0; n < country_count; ++n) {
        if (!outcome.passwordless[n]) continue;
        std::fprintf(stderr, "krvload: warning: country %d (%s) gets the empty password: the document gives none\n", n,
                     outcome.passwordless_names[n].c_str());
    }
    pause_point("checked");
    status = change_status(put_staged_files_in_place());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int status = answer_help_or_version(argc, argv, load_program_info); status >= 0) return status;
    prepare_standard_streams();
    install_ending_signals();
    ignore_file_size_signal();
    LoadRequest request;
    if (const std::string problem = read_request(argc, argv, request); !problem.empty()) {
        return refuse_usage(load_program_info, problem);
    }
    const int status = run_load(request);
    // A load that did not succeed leaves nothing behind: what was staged
    // (and DATA, when this run made it) is removed.
    if (status != exit_done) remove_cleanup_paths();
    return end_program(status);
}
