// Elevation and sector types.
//
// Every sector gets an elevation that rises around the volcanoes, a mineral
// content that is a wave of its elevation plus the iron likelihood, and a gold
// content that rises around the gold strikes.  Elevation is then turned into
// designations so that the requested shares of the world come out: the
// highest L percent wilderness, the next M percent mountain, the lowest S
// percent sea, to within one histogram bucket and ties.
//
// The passes work on the whole world in memory (248 KB), row by row in file
// order: pass 1 makes every sector, pass 2 counts the elevations into a
// 1024-bucket histogram, and pass 3 classifies every sector.  The sector
// file is written once, when the world is finished.
//
// Worked numbers for the default shares on 88 x 88: the wilderness band keeps
// 100 - 37 = 63 percent of the world below it, a target of
// ((88 * 63) / 10 * 88) / 10 = (554 * 88) / 10 = 4875 sectors; the mountain
// band keeps 100 - 37 - 8 = 55 percent below it, (484 * 88) / 10 = 4259.
// Each threshold is the lower edge of the bucket in which the count of
// sectors, taken from the lowest elevation up, first reaches its target.

#include <cstdio>

#include "creation.h"
#include <platform/clock.h>
#include <platform/streams.h>
#include <kravon/tables.h>

namespace {

// sin(i * pi / 512) for i = 0..256, a quarter wave, rounded to five decimals.
const double quarter_wave[257] = {
    0.00000, 0.00614, 0.01227, 0.01841, 0.02454, 0.03067, 0.03681, 0.04294,
    0.04907, 0.05520, 0.06132, 0.06744, 0.07356, 0.07968, 0.08580, 0.09191,
    0.09802, 0.10412, 0.11022, 0.11632, 0.12241, 0.12850, 0.13458, 0.14066,
    0.14673, 0.15280, 0.15886, 0.16491, 0.17096, 0.17700, 0.18304, 0.18907,
    0.19509, 0.20110, 0.20711, 0.21311, 0.21910, 0.22508, 0.23106, 0.23702,
    0.24298, 0.24893, 0.25487, 0.26079, 0.26671, 0.27262, 0.27852, 0.28441,
    0.29028, 0.29615, 0.30201, 0.30785, 0.31368, 0.31950, 0.32531, 0.33111,
    0.33689, 0.34266, 0.34842, 0.35416, 0.35990, 0.36561, 0.37132, 0.37701,
    0.38268, 0.38835, 0.39399, 0.39962, 0.40524, 0.41084, 0.41643, 0.42200,
    0.42756, 0.43309, 0.43862, 0.44412, 0.44961, 0.45508, 0.46054, 0.46598,
    0.47140, 0.47680, 0.48218, 0.48755, 0.49290, 0.49823, 0.50354, 0.50883,
    0.51410, 0.51936, 0.52459, 0.52980, 0.53500, 0.54017, 0.54532, 0.55046,
    0.55557, 0.56066, 0.56573, 0.57078, 0.57581, 0.58081, 0.58580, 0.59076,
    0.59570, 0.60062, 0.60551, 0.61038, 0.61523, 0.62006, 0.62486, 0.62964,
    0.63439, 0.63912, 0.64383, 0.64851, 0.65317, 0.65781, 0.66242, 0.66700,
    0.67156, 0.67609, 0.68060, 0.68508, 0.68954, 0.69397, 0.69838, 0.70275,
    0.70711, 0.71143, 0.71573, 0.72000, 0.72425, 0.72846, 0.73265, 0.73682,
    0.74095, 0.74506, 0.74914, 0.75319, 0.75721, 0.76120, 0.76517, 0.76910,
    0.77301, 0.77689, 0.78074, 0.78456, 0.78835, 0.79211, 0.79584, 0.79954,
    0.80321, 0.80685, 0.81046, 0.81404, 0.81758, 0.82110, 0.82459, 0.82805,
    0.83147, 0.83486, 0.83822, 0.84155, 0.84485, 0.84812, 0.85136, 0.85456,
    0.85773, 0.86087, 0.86397, 0.86705, 0.87009, 0.87309, 0.87607, 0.87901,
    0.88192, 0.88480, 0.88764, 0.89045, 0.89322, 0.89597, 0.89867, 0.90135,
    0.90399, 0.90660, 0.90917, 0.91171, 0.91421, 0.91668, 0.91911, 0.92151,
    0.92388, 0.92621, 0.92851, 0.93077, 0.93299, 0.93518, 0.93734, 0.93946,
    0.94154, 0.94359, 0.94561, 0.94759, 0.94953, 0.95144, 0.95331, 0.95514,
    0.95694, 0.95870, 0.96043, 0.96212, 0.96378, 0.96539, 0.96698, 0.96852,
    0.97003, 0.97150, 0.97294, 0.97434, 0.97570, 0.97703, 0.97832, 0.97957,
    0.98079, 0.98196, 0.98311, 0.98421, 0.98528, 0.98631, 0.98730, 0.98826,
    0.98918, 0.99006, 0.99090, 0.99171, 0.99248, 0.99321, 0.99391, 0.99456,
    0.99518, 0.99577, 0.99631, 0.99682, 0.99729, 0.99772, 0.99812, 0.99848,
    0.99880, 0.99908, 0.99932, 0.99953, 0.99970, 0.99983, 0.99992, 0.99998,
    1.00000,
};

// Spreads each gold strike's influence over this many sectors per unit of distance.
constexpr int16_t gold_spread = (world_width > world_height ? world_width : world_height) / 16 + 1;

// The distance rule folds each difference to the short way round the world
// (wrap_x: add half the width, add whole widths while not positive, take the
// remainder, subtract half the width again) and then takes the larger folded
// component, made absolute, plus half the smaller.  The first pass measures
// about 600,000 distances, all of them between two positions of the world,
// so each difference lies in -(W - 1) .. W - 1 and -(H - 1) .. H - 1.  For
// those the distance is looked up in a table made at compile time by the
// same steps, instead of two remainders per term.  A test holds
// terrain_distance against map_distance for every such difference.
constexpr int32_t folded(int32_t d, int32_t size) {
    const int32_t half = size >> 1;
    int32_t v = d + half;
    while (v <= 0) v += size;
    return (v - 1) % size - half + 1;
}

// The largest distance on the world: the larger half-size plus half the smaller (66 on 88 x 88).
constexpr int max_distance = (world_width > world_height ? world_width / 2 + world_height / 2 / 2
                                                         : world_height / 2 + world_width / 2 / 2);
static_assert(max_distance < 256, "distances of this world do not fit the table");

struct DistanceTable {
    uint8_t distance[2 * world_height - 1][2 * world_width - 1];  // [dy + H - 1][dx + W - 1]
};

constexpr DistanceTable make_distance_table() {
    DistanceTable table{};
    for (int32_t dy = 1 - world_height; dy < world_height; ++dy) {
        for (int32_t dx = 1 - world_width; dx < world_width; ++dx) {
            const int32_t a = folded(dx, world_width) < 0 ? -folded(dx, world_width) : folded(dx, world_width);
            const int32_t b = folded(dy, world_height) < 0 ? -folded(dy, world_height) : folded(dy, world_height);
            table.distance[dy + world_height - 1][dx + world_width - 1] =
                static_cast<uint8_t>(a <= b ? b + a / 2 : a + b / 2);
        }
    }
    return table;
}

constexpr DistanceTable distance_table = make_distance_table();

// The terms of the first pass for every distance d of the world and every
// remainder r: a volcano adds 1500 / (d + r + 2) to the elevation (r = R mod 4),
// a gold strike 5000 / (d * gold spread + r + 5) to the gold sum (r = R mod 5).
// Looked up here instead of divided for each of the 600,000 terms; the
// integer divisions are the same, made once at compile time.
struct TermTable {
    uint16_t volcano[max_distance + 1][4];
    uint16_t gold[max_distance + 1][5];
};

constexpr TermTable make_term_table(int32_t spread) {
    TermTable table{};
    for (int32_t d = 0; d <= max_distance; ++d) {
        for (int32_t r = 0; r < 4; ++r) table.volcano[d][r] = static_cast<uint16_t>(1500 / (d + r + 2));
        for (int32_t r = 0; r < 5; ++r) table.gold[d][r] = static_cast<uint16_t>(5000 / (d * spread + r + 5));
    }
    return table;
}

// The distances from every sector of row y to one point: entry x is the
// distance of (x, y) from it.
const uint8_t* distances_from(Position point, int16_t y) {
    return &distance_table.distance[y - point.y + world_height - 1][world_width - 1 - point.x];
}

constexpr TermTable term_table = make_term_table(gold_spread);

int16_t clamp_content(int value) {
    if (value < 1) return 1;
    if (value > 127) return 127;
    return static_cast<int16_t>(value);
}

// R mod k of the next draw; R is never negative, so the remainder is taken unsigned.
uint32_t draw_remainder(RandomGenerator& generator, uint32_t k) {
    return static_cast<uint32_t>(static_cast<uint16_t>(next_random(generator))) % k;
}

// Pass 1 for one row.  For every sector the draws come in a fixed order,
// n + m + 4 of them.  The sums e and g are game values of 16 bits; they are
// added up in 32 bits and cut to 16 once, which gives the same value as
// cutting after every term, since only their final value is used.
void make_row(Creation& creation, int16_t y, SectorRecord* row) {
    const uint8_t* volcano_distances[max_volcanoes];
    for (int16_t v = 0; v < creation.volcano_count; ++v) {
        volcano_distances[v] = distances_from(creation.volcano_list[v], y);
    }
    const uint8_t* strike_distances[gold_strike_count];
    for (int16_t k = 0; k < gold_strike_count; ++k) strike_distances[k] = distances_from(creation.gold_strike_list[k], y);

    RandomGenerator generator = creation.generator;
    const int volcano_count = creation.volcano_count;
    const uint16_t gold_likelihood = static_cast<uint16_t>(creation.gold_likelihood);
    for (int16_t x = 0; x < world_width; ++x) {
        int32_t e = static_cast<int32_t>(draw_remainder(generator, 10));
#pragma GCC unroll 4
        for (int v = 0; v < volcano_count; ++v) {
            const int32_t d = volcano_distances[v][x];
            e += term_table.volcano[d][draw_remainder(generator, 4)];
        }
        const int16_t elevation = static_cast<int16_t>(e);

        const int16_t base = static_cast<int16_t>(45 * table_sine(static_cast<uint16_t>(166 * elevation)));
        const int16_t mineral =
            clamp_content(static_cast<int>(draw_remainder(generator, 11)) + base + creation.iron_likelihood);

        int32_t g = static_cast<int32_t>(draw_remainder(generator, 3));
#pragma GCC unroll 4
        for (int k = 0; k < gold_strike_count; ++k) {
            const int32_t d = strike_distances[k][x];
            g += term_table.gold[d][draw_remainder(generator, 5)];
        }
        const int16_t gold = gold_content(static_cast<int16_t>(g), creation.gold_likelihood,
                                          static_cast<int16_t>(draw_remainder(generator, gold_likelihood)));

        SectorRecord& sector = row[x];
        sector.mineral = static_cast<uint8_t>(mineral);
        sector.gold = static_cast<uint8_t>(gold);
        sector.elevation = elevation;
        if (elevation > creation.highest_elevation) creation.highest_elevation = elevation;
        if (elevation < creation.lowest_elevation) creation.lowest_elevation = elevation;
    }
    creation.generator = generator;
}

}  // namespace

void elevation_pass(Creation& creation) {
    pause_point("first pass");
    std::fputs("Determine sector types", stdout);
    creation.highest_elevation = 0;
    creation.lowest_elevation = 32767;
    for (int16_t y = 0; y < world_height; ++y) {
        SectorRecord* row = creation.world + y * world_width;
        make_row(creation, y, row);
        if (creation.debug_flag != 0) std::fputs(".", stdout);
        // After every row, debug flag or not: what the run has shown so far goes out.
        stream_output_error(stdout);  // the first failure is kept for the final check
    }
    std::fputs("\n", stdout);
}

void histogram_pass(Creation& creation) {
    pause_point("histogram");
    creation.bucket_width =
        static_cast<int16_t>((creation.highest_elevation - creation.lowest_elevation) / histogram_size + 1);
    for (const SectorRecord& sector : creation.world) {
        const uint16_t offset = static_cast<uint16_t>(sector.elevation - creation.lowest_elevation);
        const uint16_t bucket = static_cast<uint16_t>(offset / static_cast<uint16_t>(creation.bucket_width));
        if (bucket < histogram_size) ++creation.histogram[bucket];
    }
}

namespace {

// The first band, from the top, whose threshold the elevation exceeds; the
// last band (sea) takes everything else, a threshold itself included.
uint8_t band_of(const Creation& creation, int16_t elevation) {
    for (int row = 0; row < band_count - 1; ++row) {
        if (elevation > creation.band_table[row].threshold) return creation.band_table[row].designation;
    }
    return creation.band_table[band_count - 1].designation;
}

}  // namespace

void designation_pass(Creation& creation) {
    static const char trace_characters[] = " ^s-";
    pause_point("designations");
    for (int16_t y = 0; y < world_height; ++y) {
        SectorRecord* row = creation.world + y * world_width;
        for (int16_t x = 0; x < world_width; ++x) {
            SectorRecord& sector = row[x];
            const uint8_t designation = band_of(creation, sector.elevation);
            if (designation == designation_sea || designation == designation_mountain) {
                sector.mineral = 0;
                sector.gold = 0;
            }
            sector.designation = designation;
            ++creation.designation_tally[designation];
            if (creation.trace_flag != 0) std::putchar(trace_characters[designation]);
        }
        if (creation.trace_flag != 0) std::fputs("\n", stdout);
    }
}

int16_t terrain_distance(int16_t dx, int16_t dy) {
    return distance_table.distance[dy + world_height - 1][dx + world_width - 1];
}

int16_t terrain_point_distance(Position p, Position q) {
    return terrain_distance(static_cast<int16_t>(p.x - q.x), static_cast<int16_t>(p.y - q.y));
}

int16_t gold_content(int16_t g, int16_t p, int16_t r) {
    // The divisions are made in this order, in double precision; the result is
    // close to g * P / 1050 but not always equal to it after truncation
    // (g = 1050, P = 23 gives 22.999999999999996, so 22).
    const double scaled = g / (14 / (p / 75.0)) + r;
    return clamp_content(static_cast<int>(scaled));
}

int32_t band_target(int16_t remaining) { return ((int32_t{world_width} * remaining) / 10 * world_height) / 10; }

double table_sine(uint16_t angle) {
    const uint16_t rounded = static_cast<uint16_t>((angle + 32) & 0xFFC0);
    const bool negative = rounded >= 32768;
    uint16_t h = static_cast<uint16_t>(rounded % 32768);
    if (h >= 16384) h = static_cast<uint16_t>(32768 - h);
    const double value = quarter_wave[h / 64];
    return negative ? -value : value;
}

void set_band_thresholds(Creation& creation) {
    pause_point("thresholds");
    int16_t above = 0;
    for (int row = 0; row < band_count; ++row) {
        BandRow& band = creation.band_table[row];
        above = static_cast<int16_t>(above + band.percentage);
        const int16_t remaining = static_cast<int16_t>(100 - above);
        if (remaining <= 0) continue;
        int32_t target = band_target(remaining);
        int j = 0;
        for (; j < histogram_size; ++j) {
            target -= creation.histogram[j];
            if (target <= 0) break;
        }
        if (j == histogram_size) j = histogram_size - 1;
        band.threshold = static_cast<int16_t>(creation.lowest_elevation + creation.bucket_width * j);
    }
}

void determine_sector_types(Creation& creation) {
    elevation_pass(creation);
    histogram_pass(creation);
    set_band_thresholds(creation);
    designation_pass(creation);
}

void clear_elevations(Creation& creation) {
    pause_point("final pass");
    for (SectorRecord& sector : creation.world) sector.elevation = 0;
}

// The origin sector becomes the deity's sanctuary.  The tally keeps counting
// it under the terrain it had, so the summary never shows a sanctuary.
void make_sanctuary(Creation& creation) {
    SectorRecord& origin = creation.world[0];
    origin.designation = designation_sanctuary;
    origin.efficiency = 99;
    origin.commodities[0] = 127;
}
