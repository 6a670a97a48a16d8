// The state of one world creation: the settings taken from the command line,
// the lists of volcanoes, gold strikes and river sources, the designation
// tally and the work buffers of the terrain passes.  The driver owns one of
// these for the whole run and hands it to each step in turn.
#pragma once

#include <cstdint>
#include <string>

#include <kravon/coordinates.h>
#include <kravon/random.h>
#include <kravon/records.h>

// Exit statuses of the creator.
constexpr int exit_done = 0;
constexpr int exit_refused = 1;  // also a failed creation and the end of a trial world
constexpr int exit_usage = 2;
// 3, a sector that cannot be read back, is record access's exit_record_unreadable.

constexpr int16_t world_area = world_width * world_height;
constexpr int16_t max_volcanoes = 100;
constexpr int16_t gold_strike_count = world_area / 277 + 2;  // 29
constexpr int16_t river_count = world_area / 100 + 2;        // 79
constexpr int16_t tallied_designations = 23;                 // designation indexes 0..22
constexpr int row_buffer_capacity = 128;
constexpr int histogram_size = 1024;
constexpr int max_sector_path_length = 15;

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
    int16_t trial_flag;  // the four flags count their options
    int16_t trace_flag;
    int16_t cream_flag;
    int16_t debug_flag;
    const char* sector_path;   // ".\DATA\krvsect", or the trial world's own path
    bool sector_path_is_host;  // a trial path is the user's own, used as given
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
    SectorRecord row_buffer[row_buffer_capacity];
    uint16_t histogram[histogram_size];
    int16_t highest_elevation;
    int16_t lowest_elevation;
    int16_t bucket_width;

    // Set when a message file or the log could not be made: the run goes on
    // but does not end with success.
    int exit_status_at_end;
};

// Draws a position: x = (R / 4) mod W, then y = (R / 4) mod H.
Position draw_position(Creation& creation);

// A data file refused a write: "Write to %s failed." and exit status 1, so
// that a truncated world is never reported as made.
[[noreturn]] void end_with_write_failure(const char* shown_path);
// Writes count bytes at the file's position, or ends with the write failure.
void write_or_fail(int handle, const void* bytes, long count, const char* shown_path);

// Command line (arguments.cpp): fills the settings, or ends with the usage text.
void examine_arguments(Creation& creation, int argc, char** argv);

// Fresh data files and country 0 (fresh_files.cpp).
// The path of this system for a game path, or for the user's own trial path as given.
std::string host_path_of(const char* path, bool path_is_host);
int create_fresh_file(const Creation& creation, const char* path, bool path_is_host);
void create_country_0(Creation& creation);
void write_blank_countries();
void create_message_files(Creation& creation);

// Terrain (volcanoes.cpp, terrain.cpp, rivers.cpp).
void place_volcanoes(Creation& creation);
void place_gold_strikes(Creation& creation);
// The sine of an angle of 65536 units to the turn, from the rounded quarter-wave table.
double table_sine(uint16_t angle);
// A sector's gold content from its gold sum g, the gold likelihood p and the draw r = R mod p.
int16_t gold_content(int16_t g, int16_t p, int16_t r);
// The number of sectors that lie below a band with this remaining percentage.
int32_t band_target(int16_t remaining);
void determine_sector_types(Creation& creation);
void set_band_thresholds(Creation& creation);
void lay_rivers(Creation& creation);
// Draws the river sources, each within distance 4 of a volcano.
void choose_sources(Creation& creation);
// Lets one river flow from source; returns its length.
int16_t let_river_flow(Creation& creation, Position source);
