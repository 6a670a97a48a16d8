// KRVMAP, the map utility: a PNG picture of the world as one country sees it.
//
// The country is chosen exactly as krvprt chooses it, with the same texts and
// statuses, and the picture shows exactly what that country's printout map
// shows.  Every text goes to standard error, because standard output may
// carry the picture itself (-o -).  The picture is written under a temporary
// name and renamed into place when complete, so a failed or refused run
// leaves no half picture behind.  No data file is ever written.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <kravon/country_choice.h>
#include <platform/clock.h>
#include <platform/files.h>
#include <platform/replacing_file.h>
#include <platform/signals.h>
#include <platform/streams.h>
#include <kravon/record_access.h>

#include "map_view.h"
#include "map_world.h"
#include "picture.h"
#include "png_file.h"

namespace {

constexpr int exit_done = 0;
constexpr int exit_output_unwritable = 1;  // the picture's file cannot be written
constexpr int exit_usage = 2;
constexpr int exit_standard_output = 4;    // -o -, and standard output failed

constexpr char author_credit[] = "the Kravon administration team";
constexpr char default_output[] = "krvmap.png";
constexpr char to_standard_output[] = "-";

struct MapOptions {
    std::string output = default_output;
    int z = default_cell_size;
    // The program's name and the words that are not options: the country
    // choice reads the last of them, as krvprt reads its last argument.
    std::vector<char*> choice_arguments;
};

[[noreturn]] void refuse_usage(const char* problem) {
    std::fprintf(stderr, "krvmap: %s\nusage: krvmap [-o FILE.png] [-z PIXELS] [country]\n", problem);
    std::exit(exit_usage);
}

// 1..32 written as plain decimal digits, or -1.
int cell_size_of(const char* word) {
    int value = 0;
    if (*word == '\0') return -1;
    for (const char* c = word; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return -1;
        value = value * 10 + (*c - '0');
        if (value > largest_cell_size) return -1;
    }
    return value >= smallest_cell_size ? value : -1;
}

MapOptions read_options(int argc, char** argv) {
    MapOptions options;
    options.choice_arguments.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "-o" || word == "-z") {
            if (i + 1 >= argc) refuse_usage((word + " needs a value").c_str());
            const char* value = argv[++i];
            if (word == "-o") {
                if (*value == '\0') refuse_usage("-o needs a file name");
                options.output = value;
            } else {
                options.z = cell_size_of(value);
                if (options.z < 0) {
                    refuse_usage(("-z takes a number of pixels from 1 to 32, not \"" + std::string(value) + "\"").c_str());
                }
            }
        } else if (word.size() > 1 && word[0] == '-') {
            refuse_usage(("unknown option " + word).c_str());
        } else {
            options.choice_arguments.push_back(argv[i]);
        }
    }
    options.choice_arguments.push_back(nullptr);
    return options;
}

// The name as the title and the legend show it: the field up to its zero.
std::string name_of(int16_t n) {
    const NationRecord& nation = nation_array[n];
    return std::string(nation.name, strnlen(nation.name, sizeof nation.name));
}

int write_to_standard_output(const Picture& picture) {
    const int error = write_png(picture, stdout);
    const int delivered = stream_output_error(stdout);
    if (error != 0 || delivered != 0) {
        std::fprintf(stderr, "krvmap: cannot write the picture to standard output: %s\n",
                     std::strerror(error != 0 ? error : delivered));
        return exit_standard_output;
    }
    return exit_done;
}

int write_to_file(const Picture& picture, const std::string& path) {
    ReplacingFile file;
    int error = begin_replacing_file(path, file);
    if (error == 0) {
        error = write_png(picture, file.stream);
        // The whole picture under its temporary name, not yet in place.
        pause_point("picture written");
        if (error != 0) {
            abandon_replacing_file(file);
        } else {
            error = finish_replacing_file(file);
        }
    }
    if (error != 0) {
        std::fprintf(stderr, "krvmap: cannot write %s: %s\n", path.c_str(), std::strerror(error));
        return exit_output_unwritable;
    }
    return exit_done;
}

}  // namespace

int main(int argc, char** argv) {
    prepare_standard_streams();
    install_ending_signals();
    MapOptions options = read_options(argc, argv);
    const bool picture_to_standard_output = options.output == to_standard_output;
    if (picture_to_standard_output && stream_is_terminal(stdout)) {
        refuse_usage("will not write a PNG picture to a terminal: give -o FILE.png or redirect standard output");
    }

    std::fprintf(stderr, "KRAVON Map Utility: by %s\n", author_credit);
    if (read_map_world() != WorldReading::done) return exit_record_unreadable;
    const int chosen_argc = static_cast<int>(options.choice_arguments.size()) - 1;
    const int16_t p = choose_country(chosen_argc, options.choice_arguments.data(), {stderr, stderr});
    if (p < 0) return exit_choice_refused;
    std::fputs("\nPlease wait.  I'm a little busy right now.\n", stderr);

    static MapView view;
    compute_map_view(p, nation_array[p].origin_x, nation_array[p].origin_y, map_sectors, view);
    std::string names[country_count];
    const char* name_texts[country_count];
    for (int16_t n = 0; n < country_count; ++n) {
        names[n] = name_of(n);
        // A slot that holds no country has no name to show.
        const char first = names[n].empty() ? '\0' : names[n][0];
        const bool is_country = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || (first >= '0' && first <= '9');
        if (!is_country) names[n].clear();
        name_texts[n] = names[n].c_str();
    }
    static Picture picture;
    draw_picture(view, options.z, name_texts, picture);
    if (picture_to_standard_output) return write_to_standard_output(picture);
    return write_to_file(picture, options.output);
}
