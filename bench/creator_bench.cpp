// The creator's passes, one benchmark each, on the seed-777 world with the
// default settings: volcanoes, gold strikes, the first pass (elevation,
// mineral, gold), the thresholds, the rivers and the final pass.  Each
// benchmark starts from the state the pass before it leaves, as krvcre runs
// them.  The passes' own console text goes to /dev/null, the report where
// standard output went.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "creation.h"

namespace {

// A creation as krvcre 777 sets it up, before any pass.
std::unique_ptr<Creation> settled_creation() {
    auto creation = std::make_unique<Creation>();
    set_defaults(*creation);
    creation->volcano_count = world_area / 166 + 2;
    creation->world_creation_number = 777;
    seed_random(creation->generator, 777);
    creation->band_table[0].percentage = creation->wilderness_percentage;
    creation->band_table[1].percentage = creation->mountain_percentage;
    creation->band_table[2].percentage = creation->sea_percentage;
    return creation;
}

// The same creation after the passes up to (not including) the one measured.
enum class Before { volcanoes, gold_strikes, first_pass, thresholds, rivers, final_pass };

std::unique_ptr<Creation> creation_before(Before pass) {
    auto creation = settled_creation();
    if (pass == Before::volcanoes) return creation;
    place_volcanoes(*creation);
    if (pass == Before::gold_strikes) return creation;
    place_gold_strikes(*creation);
    if (pass == Before::first_pass) return creation;
    elevation_pass(*creation);
    histogram_pass(*creation);
    if (pass == Before::thresholds) return creation;
    set_band_thresholds(*creation);
    designation_pass(*creation);
    if (pass == Before::rivers) return creation;
    lay_rivers(*creation);
    return creation;
}

void BM_Volcanoes(benchmark::State& state) {
    const auto start = creation_before(Before::volcanoes);
    auto creation = std::make_unique<Creation>();
    for (auto _ : state) {
        creation->generator = start->generator;
        creation->volcano_count = start->volcano_count;
        place_volcanoes(*creation);
        benchmark::DoNotOptimize(creation->volcano_list);
    }
}

void BM_GoldStrikes(benchmark::State& state) {
    const auto start = creation_before(Before::gold_strikes);
    auto creation = std::make_unique<Creation>();
    for (auto _ : state) {
        creation->generator = start->generator;
        place_gold_strikes(*creation);
        benchmark::DoNotOptimize(creation->gold_strike_list);
    }
}

void BM_FirstPass(benchmark::State& state) {
    const auto start = creation_before(Before::first_pass);
    auto creation = std::make_unique<Creation>(*start);
    for (auto _ : state) {
        creation->generator = start->generator;
        elevation_pass(*creation);
        benchmark::DoNotOptimize(creation->world);
    }
    state.SetItemsProcessed(state.iterations() * sector_count);
}

void BM_Thresholds(benchmark::State& state) {
    const auto start = creation_before(Before::thresholds);
    auto creation = std::make_unique<Creation>(*start);
    for (auto _ : state) {
        set_band_thresholds(*creation);
        benchmark::DoNotOptimize(creation->band_table);
    }
}

void BM_Rivers(benchmark::State& state) {
    const auto start = creation_before(Before::rivers);
    auto creation = std::make_unique<Creation>(*start);
    for (auto _ : state) {
        state.PauseTiming();
        *creation = *start;  // every river cuts the land it flows through
        state.ResumeTiming();
        lay_rivers(*creation);
        benchmark::DoNotOptimize(creation->world);
    }
}

void BM_FinalPass(benchmark::State& state) {
    const auto start = creation_before(Before::final_pass);
    auto creation = std::make_unique<Creation>(*start);
    for (auto _ : state) {
        clear_elevations(*creation);
        make_sanctuary(*creation);
        benchmark::DoNotOptimize(creation->world);
    }
    state.SetItemsProcessed(state.iterations() * sector_count);
}

}  // namespace

BENCHMARK(BM_Volcanoes);
BENCHMARK(BM_GoldStrikes);
BENCHMARK(BM_FirstPass);
BENCHMARK(BM_Thresholds);
BENCHMARK(BM_Rivers);
BENCHMARK(BM_FinalPass);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Colours only for a terminal, as the library's own main decides.
    const auto options = isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                               : benchmark::ConsoleReporter::OO_Tabular;
    std::ofstream report("/dev/stdout");  // a descriptor of its own on what standard output is now
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    benchmark::ConsoleReporter reporter(options);
    reporter.SetOutputStream(&report);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
