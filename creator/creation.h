// The state of one world creation: the settings taken from the command line,
// the lists of volcanoes, gold strikes and river sources, the designation
// tally, the whole world being made, and the files it is written into.  The
// driver owns one of these for the whole run and hands it to each step in turn.
#pragma once

#include <cstdint>
#include <string>

#include <kit/program_info.h>
#include <kravon/coordinates.h>
#include <kit/random.h>
#include <kravon/records.h>
#include <kravon/record_access.h>
#include <kravon/world_reading.h>

// Exit statuses of the creator.  Every step returns exit_done to go on or
// the status the run ends with, its message printed; main ends the run.
constexpr int exit_done = 0;
constexpr int exit_refused = 1;  // also a failed creation and the end of a trial world
// 2, a command line that fits no row of the argument table, is the kit's exit_usage.
// 3, a sector that cannot be read back, is record access's exit_record_unreadable;
// with the world in memory the creator no longer meets it.

constexpr int16_t world_area = world_width * world_height;
constexpr int16_t max_volcanoes = 100;
constexpr int16_t gold_strike_count = world_area / 277 + 2;  // 29
constexpr int16_t river_count = world_area / 100 + 2;        // 79
constexpr int16_t tallied_designations = 23;                 // designation indexes 0..22
constexpr int histogram_size = 1024;
constexpr int max_sector_path_length = 15;
// A flag counts its options up to here and stays there, so that no number
// of repetitions turns it back to "not given".
constexpr int16_t flag_limit = INT16_MAX;

// One elevation band, from the highest ground down: wilderness, mountain, sea.
struct BandRow {
    uint8_t designation;
    int16_t percentage;
    int16_t threshold;
};
constexpr int band_count = 3;

struct Creation {
    // Settings.
    int16_t sea_percentage;
    int16_t mountain_percentage;
    int16_t wilderness_percentage;
    int16_t volcano_count;
    int16_t gold_likelihood;
    int16_t iron_likelihood;
    int16_t trial_flag;  // the four flags count their options, up to flag_limit
    int16_t trace_flag;
    int16_t cream_flag;
    int16_t debug_flag;
    const char* sector_path;  // ".\DATA\krvsect", or the trial world's own path as given
    uint16_t world_creation_number;
    int32_t creation_time;
    float creation_float;  // creation time / 59, stored in every nation record

    RandomGenerator generator;

    // Terrain.
    Position volcano_list[max_volcanoes];
    int16_t separation;  // the volcanoes' current minimum distance
    Position gold_strike_list[gold_strike_count];
    Position river_sources[river_count];
    BandRow band_table[band_count];
    int16_t designation_tally[tallied_designations];
    uint16_t histogram[histogram_size];
    int16_t highest_elevation;
    int16_t lowest_elevation;
    int16_t bucket_width;

    // The whole world, record i at index i as in the sector file: every pass
    // works here, and the sector file is written once, at the end.
    SectorRecord world[sector_count];
};

// The defaults of a creation: every field zero, then the likelihoods,
// percentages, the sector path and the band table's designations.
void set_defaults(Creation& creation);
// Only the settings of the command line back to their defaults (the world
// and the lists keep what they hold).
void set_default_settings(Creation& creation);

// Draws a position: x = (R / 4) mod W, then y = (R / 4) mod H.
Position draw_position(Creation& creation);

// Adds one to a flag, up to flag_limit.
void count_up(int16_t& flag);

// Command line (arguments.cpp): fills the settings and returns 0, or prints
// the usage text (or the trial path's refusal) and returns the exit status
// to end with.  Never ends the program itself.
int examine_arguments(Creation& creation, int argc, char** argv);

// The world's files (world_files.cpp), through the kit's world replacement:
// each is made under its own name in a staging folder and moved into place
// only when the whole world is made.  Files are named by their kind in the
// world's file table.
// Takes the making lock on the world's folder (made first when missing),
// clears what killed runs left, and finds the world's files as they are
// named there.
int open_world_folder(const Creation& creation);
// At a file's turn: the existence test (when the file has one and -cream was
// not given), the refusal of anything but a regular file or a link, and the
// staged file.
int make_world_file(const Creation& creation, int kind, bool existence_test);
// The trial world's one file, beside its own path.
int make_trial_file(const Creation& creation);
// Writes bytes to a staged file (the trial file for the sector file of a
// trial run); a failure is "Write to %s failed.".
int write_world_file(const Creation& creation, int kind, const void* bytes, long count);
// Checks the console output, flushes the files to disk and moves them into
// place: all or nothing.
int put_world_in_place();
int put_trial_world_in_place(const Creation& creation);

// Country 0 and the fresh files (fresh_files.cpp).
int create_country_0(Creation& creation);
int write_blank_countries(const Creation& creation);
int create_message_files(const Creation& creation);
int write_creation_log(const Creation& creation);

// Terrain (volcanoes.cpp, terrain.cpp, rivers.cpp).
void place_volcanoes(Creation& creation);
void place_gold_strikes(Creation& creation);
// The sine of an angle of 65536 units to the turn, from the rounded quarter-wave table.
double table_sine(uint16_t angle);
// A sector's gold content from its gold sum g, the gold likelihood p and the draw r = R mod p.
int16_t gold_content(int16_t g, int16_t p, int16_t r);
// The number of sectors that lie below a band with this remaining percentage.
int32_t band_target(int16_t remaining);
// map_distance(dx, dy) for the differences of two positions of the world
// (|dx| < world_width, |dy| < world_height), without a remainder.
int16_t terrain_distance(int16_t dx, int16_t dy);
// point_distance(p, q) for two positions of the world, by terrain_distance.
int16_t terrain_point_distance(Position p, Position q);
// The first pass: elevation, mineral and gold of every sector.
void elevation_pass(Creation& creation);
void histogram_pass(Creation& creation);
void set_band_thresholds(Creation& creation);
void designation_pass(Creation& creation);
void determine_sector_types(Creation& creation);
void lay_rivers(Creation& creation);
// Draws the river sources, each within distance 4 of a volcano.
void choose_sources(Creation& creation);
// Lets one river flow from source; returns its length.
int16_t let_river_flow(Creation& creation, Position source);
// The final pass: no finished world keeps the elevations, and the origin
// becomes the deity's sanctuary.
void clear_elevations(Creation& creation);
void make_sanctuary(Creation& creation);
