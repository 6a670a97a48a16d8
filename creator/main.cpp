// krvcre, the world creator: a seed and land percentages in; volcanoes, gold
// strikes, elevation, terrain bands, rivers, the sanctuary, country 0 and
// every data file out.  main reads like the run order of one creation.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "creation.h"
#include <kravon/platform/clock.h>
#include <kravon/platform/files.h>
#include <kravon/program_info.h>
#include <kravon/record_access.h>
#include <kravon/tables.h>
#include <kravon/terminal.h>

namespace {

Creation creation;  // the one creation of this run

void set_defaults(Creation& c) {
    std::memset(&c, 0, sizeof c);
    c.iron_likelihood = 45;
    c.gold_likelihood = 29;
    c.sea_percentage = 55;
    c.mountain_percentage = 8;
    c.wilderness_percentage = 37;
    c.sector_path = sector_file_path;
    c.sector_path_is_host = false;
    c.band_table[0] = {designation_wilderness, 0, 0};
    c.band_table[1] = {designation_mountain, 0, 0};
    c.band_table[2] = {designation_sea, 0, 0};
}

void read_clock(Creation& c) {
    c.creation_time = clock_now();
    c.volcano_count = static_cast<int16_t>(world_area / 166 + 2);
    c.world_creation_number = static_cast<uint16_t>(c.creation_time & 0xFFFF);
    seed_random(c.generator, c.world_creation_number);
}

void check_percentages(Creation& c) {
    if (c.sea_percentage + c.mountain_percentage + c.wilderness_percentage != 100) {
        std::printf("\nPercentages do not add to 100%%.");
        std::exit(exit_refused);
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

void create_sector_file(Creation& c) {
    const int handle = create_fresh_file(c, c.sector_path, c.sector_path_is_host);
    if (handle < 0) std::exit(exit_refused);
    file_close(handle);
    sector_file = file_open_read_write(host_path_of(c.sector_path, c.sector_path_is_host));
    if (sector_file < 0) std::exit(exit_refused);
}

// The elevation is the creator's working value only: no finished world keeps it.
void clear_elevations(const Creation& c) {
    SectorRecord record;
    file_seek(sector_file, 0, SeekFrom::start);
    for (int32_t i = 0; i < int32_t{world_width} * world_height; ++i) {
        if (file_read(sector_file, &record, sizeof record) != static_cast<long>(sizeof record)) break;
        record.elevation = 0;
        file_seek(sector_file, -static_cast<long>(sizeof record), SeekFrom::current);
        write_or_fail(sector_file, &record, sizeof record, c.sector_path);
    }
}

// The origin sector becomes the deity's sanctuary.  The tally keeps counting
// it under the terrain it had, so the summary never shows a sanctuary.
void make_sanctuary(const Creation& c) {
    SectorRecord record = {};
    file_seek(sector_file, 0, SeekFrom::start);
    file_read(sector_file, &record, sizeof record);
    record.designation = designation_sanctuary;
    record.efficiency = 99;
    record.commodities[0] = 127;
    file_seek(sector_file, 0, SeekFrom::start);
    write_or_fail(sector_file, &record, sizeof record, c.sector_path);
}

void print_summary(const Creation& c) {
    for (int d = 0; d < tallied_designations; ++d) {
        const int16_t count = c.designation_tally[d];
        if (count <= 0) continue;
        std::printf("Actual %4d %-16.16s (%.1f%%)\n", count, designation_table[d].name, count * 100.0 / world_area);
    }
    std::printf("World creation number = %u\n", static_cast<unsigned>(c.world_creation_number));
}

[[noreturn]] void write_creation_log(const Creation& c) {
    const int log = file_open_read_write(dos_path_to_host(creation_log_path));
    if (log < 0) {
        move_cursor(24, 1);
        std::printf("Error: logfile missing or corrupt in DATA directory.");
        std::fflush(stdout);
        wait_seconds(2);
        std::exit(exit_refused);
    }
    char line[64];
    const int length = std::snprintf(line, sizeof line, "World creation number = %u\r\n",
                                     static_cast<unsigned>(c.world_creation_number));
    file_seek(log, 0, SeekFrom::end);
    write_or_fail(log, line, length, creation_log_path);
    file_close(log);
    std::exit(c.exit_status_at_end);
}

}  // namespace

int main(int argc, char** argv) {
    if (const int status = answer_help_or_version(argc, argv, creator_program_info); status >= 0) return status;
    set_defaults(creation);
    read_clock(creation);
    examine_arguments(creation, argc, argv);
    check_percentages(creation);

    if (creation.trial_flag == 0) {
        create_country_0(creation);
        print_world_size();
        write_blank_countries();
    }
    print_likelihoods(creation);

    place_volcanoes(creation);
    place_gold_strikes(creation);

    create_sector_file(creation);
    determine_sector_types(creation);
    lay_rivers(creation);
    clear_elevations(creation);
    make_sanctuary(creation);

    print_summary(creation);
    if (creation.trial_flag != 0) return exit_refused;

    create_message_files(creation);
    write_creation_log(creation);
}
