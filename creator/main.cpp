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
#include <platform/staging.h>
#include <platform/streams.h>
#include <kit/program_info.h>
#include <kravon/tables.h>

namespace {

Creation creation;  // the one creation of this run

void read_clock(Creation& c) {
    c.creation_time = clock_now();
    c.volcano_count = static_cast<int16_t>(world_area / 166 + 2);
    c.world_creation_number = static_cast<uint16_t>(c.creation_time & 0xFFFF);
    seed_random(c.generator, c.world_creation_number);
}

void check_percentages(Creation& c) {
    if (c.sea_percentage + c.mountain_percentage + c.wilderness_percentage != 100) {
        std::printf("\nPercentages do not add to 100%%.");
        end_creation(exit_refused);
    }
    c.band_table[0].percentage = c.wilderness_percentage;
    c.band_table[1].percentage = c.mountain_percentage;
    c.band_table[2].percentage = c.sea_percentage;
    c.creation_float = static_cast<float>(c.creation_time / 59);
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

void create_sector_file(const Creation& c) {
    if (c.trial_flag != 0) {
        make_trial_file(c);
    } else {
        make_world_file(c, slot_sector, true);
    }
}

void write_sector_file(const Creation& c) { write_world_file(slot_sector, c.world, sizeof c.world); }

void print_summary(const Creation& c) {
    for (int d = 0; d < tallied_designations; ++d) {
        const int16_t count = c.designation_tally[d];
        if (count <= 0) continue;
        std::printf("Actual %4d %-16.16s (%.1f%%)\n", count, designation_table[d].name, count * 100.0 / world_area);
    }
    std::printf("World creation number = %u\n", static_cast<unsigned>(c.world_creation_number));
}

}  // namespace

int main(int argc, char** argv) {
    if (const int status = answer_help_or_version(argc, argv, creator_program_info); status >= 0) return status;
    prepare_standard_streams();
    install_ending_signals();
    ignore_file_size_signal();

    set_defaults(creation);
    read_clock(creation);
    if (const int status = examine_arguments(creation, argc, argv); status != 0) end_creation(status);
    check_percentages(creation);

    if (creation.trial_flag == 0) {
        open_world_folder(creation);
        pause_point("locked");
        create_country_0(creation);
        print_world_size();
        write_blank_countries();
    }
    print_likelihoods(creation);

    pause_point("volcanoes");
    place_volcanoes(creation);
    place_gold_strikes(creation);

    create_sector_file(creation);
    determine_sector_types(creation);
    lay_rivers(creation);
    clear_elevations(creation);
    make_sanctuary(creation);
    write_sector_file(creation);

    print_summary(creation);
    if (creation.trial_flag != 0) {
        put_trial_world_in_place();
        end_creation(exit_refused);  // a trial world ends as a refusal: no world was made
    }

    create_message_files(creation);
    write_creation_log(creation);
    put_world_in_place();
    return exit_done;
}
