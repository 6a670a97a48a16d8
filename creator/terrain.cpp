// Elevation and sector types.
//
// Every sector gets an elevation that rises around the volcanoes, a mineral
// content that is a wave of its elevation plus the iron likelihood, and a gold
// content that rises around the gold strikes.  Elevation is then turned into
// designations so that the requested shares of the world come out: the
// highest L percent wilderness, the next M percent mountain, the lowest S
// percent sea, to within one histogram bucket and ties.
//
// The world is never held in memory whole: pass 1 writes every row, pass 2
// reads every row back into a 1024-bucket elevation histogram, and pass 3
// reads, classifies and rewrites every row in place.
//
// Worked numbers for the default shares on 88 x 88: the wilderness band keeps
// 100 - 37 = 63 percent of the world below it, a target of
// ((88 * 63) / 10 * 88) / 10 = (554 * 88) / 10 = 4875 sectors; the mountain
// band keeps 100 - 37 - 8 = 55 percent below it, (484 * 88) / 10 = 4259.
// Each threshold is the lower edge of the bucket in which the count of
// sectors, taken from the lowest elevation up, first reaches its target.

#include <cstdio>

#include "creation.h"
#include <kravon/platform/files.h>
#include <kravon/record_access.h>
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

int16_t clamp_content(int value) {
    if (value < 1) return 1;
    if (value > 127) return 127;
    return static_cast<int16_t>(value);
}

int16_t draw_remainder(Creation& creation, int16_t k) { return static_cast<int16_t>(next_random(creation.generator) % k); }

// Pass 1 for one sector; the draws come in a fixed order, n + m + 4 of them.
void make_sector(Creation& creation, int16_t x, int16_t y, SectorRecord& sector) {
    int16_t e = draw_remainder(creation, 10);
    for (int16_t v = 0; v < creation.volcano_count; ++v) {
        const Position volcano = creation.volcano_list[v];
        const int16_t d = map_distance(static_cast<int16_t>(x - volcano.x), static_cast<int16_t>(y - volcano.y));
        e = static_cast<int16_t>(e + 1500 / (d + draw_remainder(creation, 4) + 2));
    }

    const int16_t base = static_cast<int16_t>(45 * table_sine(static_cast<uint16_t>(166 * e)));
    const int16_t mineral = clamp_content(draw_remainder(creation, 11) + base + creation.iron_likelihood);

    int16_t g = draw_remainder(creation, 3);
    for (int16_t k = 0; k < gold_strike_count; ++k) {
        const Position strike = creation.gold_strike_list[k];
        const int16_t d = map_distance(static_cast<int16_t>(x - strike.x), static_cast<int16_t>(y - strike.y));
        g = static_cast<int16_t>(g + 5000 / (d * gold_spread + draw_remainder(creation, 5) + 5));
    }
    const int16_t gold = gold_content(g, creation.gold_likelihood, draw_remainder(creation, creation.gold_likelihood));

    sector.mineral = static_cast<uint8_t>(mineral);
    sector.gold = static_cast<uint8_t>(gold);
    sector.elevation = e;
    if (e > creation.highest_elevation) creation.highest_elevation = e;
    if (e < creation.lowest_elevation) creation.lowest_elevation = e;
}

void elevation_pass(Creation& creation) {
    std::fputs("Determine sector types", stdout);
    creation.highest_elevation = 0;
    creation.lowest_elevation = 32767;
    for (int16_t y = 0; y < world_height; ++y) {
        for (int16_t x = 0; x < world_width; ++x) make_sector(creation, x, y, creation.row_buffer[x]);
        write_or_fail(sector_file, creation.row_buffer, long{world_width} * 32, creation.sector_path);
        if (creation.debug_flag != 0) std::fputs(".", stdout);
        std::fflush(stdout);
    }
    std::fputs("\n", stdout);
}

void histogram_pass(Creation& creation) {
    creation.bucket_width =
        static_cast<int16_t>((creation.highest_elevation - creation.lowest_elevation) / histogram_size + 1);
    file_seek(sector_file, 0, SeekFrom::start);
    for (int16_t y = 0; y < world_height; ++y) {
        file_read(sector_file, creation.row_buffer, sizeof(SectorRecord) * world_width);
        for (int16_t x = 0; x < world_width; ++x) {
            const uint16_t offset = static_cast<uint16_t>(creation.row_buffer[x].elevation - creation.lowest_elevation);
            const uint16_t bucket = static_cast<uint16_t>(offset / static_cast<uint16_t>(creation.bucket_width));
            if (bucket < histogram_size) ++creation.histogram[bucket];
        }
    }
}

// The first band, from the top, whose threshold the elevation exceeds; the
// last band (sea) takes everything else, a threshold itself included.
uint8_t band_of(const Creation& creation, int16_t elevation) {
    for (int row = 0; row < band_count - 1; ++row) {
        if (elevation > creation.band_table[row].threshold) return creation.band_table[row].designation;
    }
    return creation.band_table[band_count - 1].designation;
}

void designation_pass(Creation& creation) {
    static const char trace_characters[] = " ^s-";
    file_seek(sector_file, 0, SeekFrom::start);
    for (int16_t y = 0; y < world_height; ++y) {
        file_read(sector_file, creation.row_buffer, sizeof(SectorRecord) * world_width);
        for (int16_t x = 0; x < world_width; ++x) {
            SectorRecord& sector = creation.row_buffer[x];
            const uint8_t designation = band_of(creation, sector.elevation);
            if (designation == designation_sea || designation == designation_mountain) {
                sector.mineral = 0;
                sector.gold = 0;
            }
            sector.designation = designation;
            ++creation.designation_tally[designation];
            if (creation.trace_flag != 0) std::putchar(trace_characters[designation]);
        }
        file_seek(sector_file, -long{world_width} * 32, SeekFrom::current);
        write_or_fail(sector_file, creation.row_buffer, long{world_width} * 32, creation.sector_path);
        if (creation.trace_flag != 0) std::fputs("\n", stdout);
    }
}

}  // namespace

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
