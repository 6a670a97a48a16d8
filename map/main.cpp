// KRVMAP, the map utility: a PNG picture of the world as one country sees it.
//
// The country is chosen exactly as krvprt chooses it, with the same texts and
// statuses, and the picture shows exactly what that country's printout map
// shows.  Every text goes to standard error, because standard output may
// carry the picture itself (-o -).  The picture is written under a temporary
// name and renamed into place when complete, so a failed or refused run
// leaves no half picture behind.  No data file is ever written.
//
// With -t it draws trial worlds instead, sector files that "krvcre N
// -s=FILE" wrote: one as the deity's picture of a world with those sectors,
// several as a contact sheet.  Nothing is asked then: the files are the
// administrator's own.
//
// Everything that can be refused without the world is refused before the
// first question: the command line, a terminal as the picture's stream, and
// a place the picture cannot go.  The steps return what happened; main says
// it and ends with its status, here and nowhere else.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <kit/program_info.h>
#include <kravon/country_choice.h>
#include <kravon/record_access.h>
#include <platform/clock.h>
#include <platform/replacing_file.h>
#include <platform/signals.h>
#include <platform/streams.h>

#include "map_view.h"
#include "map_world.h"
#include "options.h"
#include "picture.h"
#include "png_file.h"

namespace {

constexpr int exit_done = 0;
constexpr int exit_output_unwritable = 1;  // the picture's file cannot be written
constexpr int exit_standard_output = 4;    // -o -, and standard output failed

constexpr char author_credit[] = "the Kravon administration team";
// The temporary file beside the picture is ".krvmap-" and six characters.
constexpr char temporary_stem[] = "krvmap";

const ProgramInfo map_program_info = {
    "krvmap",
    "Usage: krvmap [-w] [-o FILE.png] [-z PIXELS] [country]\n"
    "       krvmap -t [-w] [-o FILE.png] [-z PIXELS] FILE...\n"
    "       krvmap --help | --version\n"
    "Draws what one country of the world in DATA/ below the current directory\n"
    "sees as a PNG picture, or trial worlds made by krvcre N -s=FILE.\n"
    "\t-o FILE.png\twhere the picture goes (default krvmap.png; - for standard output)\n"
    "\t-z PIXELS\tthe side of one sector's square, 1 to 32 (default 8, 2 on a contact sheet)\n"
    "\t-w\t\tthe owners' map: each sector whose owner the country knows in the owner's colour\n"
    "\t-t\t\tthe words are trial worlds' sector files: one is drawn as the deity sees it,\n"
    "\t\t\tseveral as a contact sheet of small maps with their land shares\n"
    "\tcountry\t\tthe country to draw, as for krvprt\n"
    "See krvmap(1).\n",
    exit_standard_output,
    "usage: krvmap [-w] [-o FILE.png] [-z PIXELS] [country]\n"
    "       krvmap -t [-w] [-o FILE.png] [-z PIXELS] FILE...\n",
    false,
    "oz",
    true,
};

int refuse_output(const std::string& path, const ReplacingCheck& check) {
    if (check.not_regular != nullptr) {
        std::fprintf(stderr, "krvmap: %s: is %s, not a regular file\n", path.c_str(), check.not_regular);
    } else {
        std::fprintf(stderr, "krvmap: cannot write %s: %s\n", path.c_str(), std::strerror(check.error));
    }
    return exit_output_unwritable;
}

// The name as the title and the legend show it: the field up to its zero,
// and nothing for a slot that holds no country.
std::string name_of(int16_t n) {
    const NationRecord& nation = nation_array[n];
    std::string name(nation.name, strnlen(nation.name, sizeof nation.name));
    const char first = name.empty() ? '\0' : name[0];
    const bool is_country = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || (first >= '0' && first <= '9');
    if (!is_country) name.clear();
    return name;
}

int write_to_standard_output(const Picture& picture) {
    const int error = write_png(picture, stdout);
    const int delivered = stream_output_error(stdout);
    const int failed = error != 0 ? error : delivered;
    // A reader that went away (krvmap -o - | head -c 100) ends the run as it
    // ends any other tool of the kit.
    if (failed == EPIPE) return exit_broken_pipe;
    if (failed != 0) {
        std::fprintf(stderr, "krvmap: cannot write the picture to standard output: %s\n", std::strerror(failed));
        return exit_standard_output;
    }
    return exit_done;
}

int write_to_file(const Picture& picture, const std::string& path) {
    ReplacingFile file;
    const ReplacingCheck begun = begin_replacing_file(path, temporary_stem, file);
    if (!begun.ok()) return refuse_output(path, begun);
    int error = write_png(picture, file.stream);
    // The whole picture under its temporary name, not yet in place.
    pause_point("picture written");
    if (error != 0) {
        abandon_replacing_file(file);
    } else {
        error = finish_replacing_file(file);
    }
    if (error != 0) return refuse_output(path, {error, nullptr});
    return exit_done;
}

// The last line of a run that wrote a file, so that the person who ran it
// knows where it went: "krvmap: wrote krvmap.png (729 × 748 pixels, country
// 0)", what the file is and whom it shows.  Every file krvmap writes is said
// by this one line, whatever its kind: what names the kind and its size.
// Nothing is said when the output went to standard output, which a viewer or
// a pipe takes.
void say_written(const std::string& path, const std::string& what, const std::string& shown) {
    std::fprintf(stderr, "krvmap: wrote %s (%s, %s)\n", path.c_str(), what.c_str(), shown.c_str());
}

// shown: whom the picture shows, for the last line ("country 3").
int write_picture(const Picture& picture, const std::string& output, const std::string& shown) {
    // Whatever the picture is written into is the user's: never with the
    // kit's group, so that no picture lands where only the group may write.
    if (!give_up_group(map_program_info)) return exit_output_unwritable;
    if (output == to_standard_output) return write_to_standard_output(picture);
    const int status = write_to_file(picture, output);
    if (status == exit_done) {
        say_written(output, std::to_string(picture.width) + " \u00d7 " + std::to_string(picture.height) + " pixels", shown);
    }
    return status;
}

// One country's picture: the choice, the view, the picture.
int draw_country(const MapOptions& options, char* program) {
    static MapWorld world;
    const WorldReading reading = read_map_world(world);
    // Nothing after the opens needs the kit's group, whatever they came to.
    if (!give_up_group(map_program_info) || reading != WorldReading::done) return exit_record_unreadable;
    std::vector<char*> choice_arguments = {program};
    std::vector<std::string> words = options.operands;
    for (std::string& word : words) choice_arguments.push_back(word.data());
    const int chosen_argc = static_cast<int>(choice_arguments.size());
    choice_arguments.push_back(nullptr);
    const int16_t p = choose_country(chosen_argc, choice_arguments.data(), {stderr, stderr});
    if (p < 0) return exit_choice_refused;
    std::fputs("\nPlease wait.  I'm a little busy right now.\n", stderr);

    static MapView view;
    compute_map_view(p, nation_array[p].origin_x, nation_array[p].origin_y, world.sectors, view);
    std::string names[country_count];
    const char* name_texts[country_count];
    for (int16_t n = 0; n < country_count; ++n) {
        names[n] = name_of(n);
        name_texts[n] = names[n].c_str();
    }
    static PictureMap map;
    LegendNeeds needs{};
    colour_map(view, options.z != 0 ? options.z : default_cell_size, options.owners, map, needs);
    static Picture picture;
    lay_out_map_picture(std::move(map), needs, world_words(p, world.creation_number, name_texts, options.owners), picture);
    return write_picture(picture, options.output, "country " + std::to_string(p));
}

// Trial worlds: each file read and coloured in turn, as the deity of a world
// with those sectors sees it (every sector a centre, the origin at 0, 0).
int draw_trial_worlds(const MapOptions& options) {
    const bool sheet = options.operands.size() > 1;
    const int z = options.z != 0 ? options.z : sheet ? default_sheet_cell_size : default_cell_size;
    static SectorRecord sectors[sector_count];
    static MapView view;
    std::vector<SheetTile> tiles;
    LegendNeeds needs{};
    for (const std::string& file : options.operands) {
        if (read_trial_world(file, sectors) != WorldReading::done) return exit_record_unreadable;
        compute_map_view(0, 0, 0, sectors, view);
        tiles.emplace_back();
        colour_map(view, z, options.owners, tiles.back().map, needs);
        tiles.back().name = file;
        tiles.back().shares = land_shares(sectors);
    }
    static Picture picture;
    if (sheet) {
        lay_out_contact_sheet(tiles, needs, picture);
        return write_picture(picture, options.output, std::to_string(tiles.size()) + " trial worlds");
    }
    lay_out_map_picture(std::move(tiles.front().map), needs, trial_words(options.operands.front()), picture);
    return write_picture(picture, options.output, "trial world " + options.operands.front());
}

}  // namespace

int main(int argc, char** argv) {
    // Installed setgid to the kit's group, krvmap holds it only across the
    // opens of the world's files: the place of the picture is looked at, and
    // trial worlds are read, with the user's own groups alone.
    if (!set_group_aside(map_program_info)) return exit_record_unreadable;
    if (const int status = answer_help_or_version(argc, argv, map_program_info); status >= 0) return status;
    prepare_standard_streams();
    if (const int status = refuse_closed_stream(map_program_info); status >= 0) return status;
    install_ending_signals();
    ignore_file_size_signal();

    MapOptions options;
    if (const std::string problem = read_map_options(argc, argv, options); !problem.empty()) return refuse_usage(map_program_info, problem);
    const bool picture_to_standard_output = options.output == to_standard_output;
    if (picture_to_standard_output && stream_is_terminal(stdout)) {
        return refuse_usage(map_program_info, "will not write a PNG picture to a terminal: give -o FILE.png or redirect standard output");
    }
    if (!picture_to_standard_output) {
        if (const ReplacingCheck check = check_replacing_file(options.output); !check.ok()) {
            return refuse_output(options.output, check);
        }
    }

    std::fprintf(stderr, "KRAVON Map Utility: by %s\n", author_credit);
    return end_program(options.trial ? draw_trial_worlds(options) : draw_country(options, argv[0]));
}
