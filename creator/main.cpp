// krvcre, the world creator: a seed and land percentages in; volcanoes, gold
// strikes, elevation, terrain bands, rivers, the sanctuary, country 0 and
// every data file out.  main reads like the run order of one creation.
//
// The new world is made whole before any of it is shown to the game: every
// file is staged aside and moved into place at the very end (world_files.cpp),
// so any failure, signal or refusal on the way leaves the old world as it was.

#include <cstdio>

#include "creation.h"
#include <platform/clock.h>
#include <platform/signals.h>
#include <platform/streams.h>
#include <kit/program_info.h>
#include <kravon/world_reading.h>
#include <kravon/tables.h>

namespace {

Creation creation;  // the one creation of this run

void read_clock(Creation& c) {
    c.creation_time = clock_now();
    c.volcano_count = static_cast<int16_t>(world_area / 166 + 2);
    c.world_creation_number = static_cast<uint16_t>(c.creation_time & 0xFFFF);
    seed_random(c.generator, c.world_creation_number);
}

int check_percentages(Creation& c) {
    if (c.sea_percentage + c.mountain_percentage + c.wilderness_percentage != 100) {
        std::printf("\nPercentages do not add to 100%%.");
        return exit_refused;
    }
    c.band_table[0].percentage = c.wilderness_percentage;
    c.band_table[1].percentage = c.mountain_percentage;
    c.band_table[2].percentage = c.sea_percentage;
    c.creation_float = static_cast<float>(c.creation_time / 59);
    return exit_done;
}

void print_world_size() {
    std::printf("World size: %d by %d [%d, %d by %d, %d]\n", world_width, world_height, 1 - world_width / 2,
                world_width / 2, 1 - world_height / 2, world_height / 2);
    std::printf("nation size = %d\n", static_cast<int>(sizeof(NationRecord)));
    std::printf("sector size = %d\n", static_cast<int>(sizeof(SectorRecord)));
}

void print_likelihoods(const Creation& c) {
    std::printf("Likelihood of Sea        %5d%%\n", c.band_table[2].percentage);
    std::printf("Likelihood of Mountains  %5d%%\n", c.band_table[1].percentage);
    std::printf("Likelihood of Wilderness %5d%%\n", c.band_table[0].percentage);
}

int create_sector_file(const Creation& c) {
    return c.trial_flag != 0 ? make_trial_file(c) : make_world_file(c, sector_world_file, true);
}

int write_sector_file(const Creation& c) { return write_world_file(c, sector_world_file, c.world, sizeof c.world); }

void print_summary(const Creation& c) {
    for (int d = 0; d < tallied_designations; ++d) {
        const int16_t count = c.designation_tally[d];
        if (count <= 0) continue;
        std::printf("Actual %4d %-16.16s (%.1f%%)\n", count, designation_table[d].name, count * 100.0 / world_area);
    }
    std::printf("World creation number = %u\n", static_cast<unsigned>(c.world_creation_number));
}

// One creation in its run order.  Each step that can fail returns the
// status the run ends with, its message printed; exit_done goes on.
int run_creation(Creation& c, int argc, char** argv) {
    read_clock(c);
    int status = examine_arguments(c, argc, argv);
    if (status == exit_done) status = check_percentages(c);
    if (status != exit_done) return status;

    if (c.trial_flag == 0) {
        if ((status = open_world_folder(c)) != exit_done) return status;
        pause_point("locked");
        if ((status = create_country_0(c)) != exit_done) return status;
        print_world_size();
        if ((status = write_blank_countries(c)) != exit_done) return status;
    }
    print_likelihoods(c);

    pause_point("volcanoes");
    place_volcanoes(c);
    place_gold_strikes(c);

    if ((status = create_sector_file(c)) != exit_done) return status;
    determine_sector_types(c);
    lay_rivers(c);
    clear_elevations(c);
    make_sanctuary(c);
    if ((status = write_sector_file(c)) != exit_done) return status;

    print_summary(c);
    if (c.trial_flag != 0) {
        status = put_trial_world_in_place(c);
        // A trial world ends as a refusal: no world was made.
        return status != exit_done ? status : exit_refused;
    }

    if ((status = create_message_files(c)) != exit_done) return status;
    if ((status = write_creation_log(c)) != exit_done) return status;
    return put_world_in_place();
}

}  // namespace

int main(int argc, char** argv) {
    if (const int status = answer_help_or_version(argc, argv, creator_program_info); status >= 0) return status;
    prepare_standard_streams();
    install_ending_signals();
    ignore_file_size_signal();

    set_defaults(creation);
    const int status = run_creation(creation, argc, argv);
    // A creation that did not succeed leaves nothing behind: what was staged
    // (and DATA, when this run made it) is removed.
    if (status != exit_done) remove_cleanup_paths();
    return end_program(status);
}
