// KRVMAP, the map utility: a PNG picture of the world as one country sees it,
// or a page to explore it in a browser.
//
// The country is chosen exactly as krvprt chooses it, with the same texts and
// statuses, and the picture shows exactly what that country's printout map
// shows; the page what its whole printout holds (world_page.h).  Every text
// goes to standard error, because standard output may carry the picture
// itself (-o -).  The picture is written under a temporary name and renamed
// into place when complete, so a failed or refused run leaves no half
// picture behind.  No data file is ever written.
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

#include <kit/output_buffer.h>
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
#include "world_page.h"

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
    "       krvmap [-w] -o FILE.html [-z PIXELS] [country]\n"
    "       krvmap -t [-w] [-o FILE.png] [-z PIXELS] FILE...\n"
    "       krvmap --help | --version\n"
    "Draws what one country of the world in DATA/ below the current directory\n"
    "sees as a PNG picture or as a page to explore in a browser, or trial\n"
    "worlds made by krvcre N -s=FILE.\n"
    "\t-o FILE.png\twhere the picture goes (default krvmap.png; - for standard output);\n"
    "\t\t\ta name ending in .html or .htm gets the page of the country's map,\n"
    "\t\t\tcensus and ships\n"
    "\t--html\t\tthe page, whatever the name (default krvmap.html; -o - for standard output)\n"
    "\t-z PIXELS\tthe side of one sector's square, 1 to 32 (default 8, 2 on a contact sheet;\n"
    "\t\t\ton a page, the zoom it opens at instead of the largest that fits)\n"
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

// What a run writes: a picture, or a country's page with what it needs.
struct PageJob {
    const MapView* view;
    const MapWorld* world;
    PageWords words;
};

struct Drawing {
    const Picture* picture;  // nullptr for a page
    const PageJob* page;
};

// Writes the drawing to out: 0, the errno of a failed write, or -1 when the
// page's ship file could not be read to its end (its line printed).
int write_drawing(const Drawing& drawing, std::FILE* out) {
    if (drawing.picture != nullptr) return write_png(*drawing.picture, out);
    const PageJob& page = *drawing.page;
    const PageWriting written = write_world_page(*page.view, page.world->sectors, page.world->ship_handle, page.words, out);
    if (output_error() != 0) return output_error();
    return written == PageWriting::done ? 0 : -1;
}

int write_to_standard_output(const Drawing& drawing) {
    const int error = write_drawing(drawing, stdout);
    if (error < 0) return exit_record_unreadable;
    const int delivered = stream_output_error(stdout);
    const int failed = error != 0 ? error : delivered;
    // A reader that went away (krvmap -o - | head -c 100) ends the run as it
    // ends any other tool of the kit.
    if (failed == EPIPE) return exit_broken_pipe;
    if (failed != 0) {
        std::fprintf(stderr, "krvmap: cannot write the %s to standard output: %s\n",
                     drawing.picture != nullptr ? "picture" : "page", std::strerror(failed));
        return exit_standard_output;
    }
    return exit_done;
}

// written: the bytes written, once they are.
int write_to_file(const Drawing& drawing, const std::string& path, long& written) {
    ReplacingFile file;
    const ReplacingCheck begun = begin_replacing_file(path, temporary_stem, file);
    if (!begun.ok()) return refuse_output(path, begun);
    int error = write_drawing(drawing, file.stream);
    written = std::ftell(file.stream);
    // The whole picture under its temporary name, not yet in place.
    pause_point("picture written");
    if (error != 0) {
        abandon_replacing_file(file);
    } else {
        error = finish_replacing_file(file);
    }
    if (error < 0) return exit_record_unreadable;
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

// shown: whom the drawing shows, for the last line ("country 3"), which
// gives a picture's size in pixels and a page's in bytes.
int write_output(const Drawing& drawing, const std::string& output, const std::string& shown) {
    // Whatever the picture is written into is the user's: never with the
    // kit's group, so that no picture lands where only the group may write.
    if (!give_up_group(map_program_info)) return exit_output_unwritable;
    if (output == to_standard_output) return write_to_standard_output(drawing);
    long written = 0;
    const int status = write_to_file(drawing, output, written);
    if (status != exit_done) return status;
    if (drawing.picture != nullptr) {
        const Picture& picture = *drawing.picture;
        say_written(output, std::to_string(picture.width) + " \u00d7 " + std::to_string(picture.height) + " pixels", shown);
    } else {
        say_written(output, "HTML page, " + std::to_string(written) + " bytes", shown);
    }
    return status;
}

int write_picture(const Picture& picture, const std::string& output, const std::string& shown) {
    return write_output({&picture, nullptr}, output, shown);
}

// One country's picture or page: the choice, the view, the picture or page.
int draw_country(const MapOptions& options, char* program) {
    static MapWorld world;
    const WorldReading reading = read_map_world(world, options.page);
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
        names[n] = country_name_of(n);
        name_texts[n] = names[n].c_str();
    }
    if (options.page) {
        // The ship report's places are relative to the country's origin, as in its printout.
        current_origin_x = nation_array[p].origin_x;
        current_origin_y = nation_array[p].origin_y;
        const PageJob page{&view, &world, {world.creation_number, names, options.owners, options.z}};
        const int status = write_output({nullptr, &page}, options.output, "country " + std::to_string(p));
        close_map_world(world);
        return status;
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
        return refuse_usage(map_program_info,
                            options.page
                                ? "will not write an HTML page to a terminal: give -o FILE.html or redirect standard output"
                                : "will not write a PNG picture to a terminal: give -o FILE.png or redirect standard output");
    }
    if (!picture_to_standard_output) {
        if (const ReplacingCheck check = check_replacing_file(options.output); !check.ok()) {
            return refuse_output(options.output, check);
        }
    }

    std::fprintf(stderr, "KRAVON Map Utility: by %s\n", author_credit);
    return end_program(options.trial ? draw_trial_worlds(options) : draw_country(options, argv[0]));
}
