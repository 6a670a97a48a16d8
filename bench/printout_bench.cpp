// The printout's reports on a world of the 777 world's size: the map for the
// deity and for a player, the census, and the ship report with no ships and
// with 100,000.  Every report goes to /dev/null, so what is measured is the
// formatting and the reading, not a disk.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <platform/files.h>
#include <kravon/record_access.h>
#include <kravon/tables.h>

#include "census.h"
#include "country_map.h"
#include "printout_state.h"
#include "ship_report.h"
#include "world_loading.h"

namespace {

constexpr int16_t player = 3;

std::FILE* null_stream() {
    static std::FILE* stream = std::fopen("/dev/null", "w");
    return stream;
}

// A world of every designation, an eighth of it country 3's land; the
// countries' origins as a created world has them apart.
void make_world() {
    static bool made = false;
    if (made) return;
    made = true;
    if (obtain_world_memory() != exit_done) std::abort();
    std::mt19937 draw(777);
    for (int i = 0; i < sector_count; ++i) {
        SectorRecord& sector = *sector_store[i];
        sector = SectorRecord{};
        sector.owner = static_cast<uint8_t>(draw() % country_count);
        sector.designation = static_cast<uint8_t>(draw() % designation_count);
        sector.efficiency = static_cast<uint8_t>(draw() % 101);
        sector.mineral = static_cast<uint8_t>(draw());
        sector.gold = static_cast<uint8_t>(draw());
        for (uint8_t& stock : sector.commodities) stock = static_cast<uint8_t>(draw());
    }
    for (int16_t n = 0; n < country_count; ++n) {
        nation_array[n] = NationRecord{};
        nation_array[n].origin_x = static_cast<int16_t>(n * 11);
        nation_array[n].origin_y = static_cast<int16_t>(n * 7);
        nation_array[n].ships_owned = 1;
    }
}

void use_origin(int16_t p) {
    current_origin_x = nation_array[p].origin_x;
    current_origin_y = nation_array[p].origin_y;
}

// A ship file of count random ships in a scratch directory, open as the ship file.
void open_ships(std::size_t count) {
    static std::string directory;
    if (directory.empty()) {
        std::string pattern = "/tmp/krvprt-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        directory = pattern;
    }
    std::mt19937 draw(42);
    std::vector<ShipRecord> ships(count);
    for (ShipRecord& ship : ships) {
        ship.owner = static_cast<int8_t>(draw() % country_count);
        ship.type = static_cast<int8_t>(draw() % ship_type_count);
        ship.efficiency = static_cast<int8_t>(draw() % 101);
        ship.fleet = static_cast<char>('a' + draw() % 26);
        ship.x = static_cast<int16_t>(draw() % world_width);
        ship.y = static_cast<int16_t>(draw() % world_height);
        ship.mobility = static_cast<int16_t>(draw() % 128);
    }
    const std::string path = directory + "/krvship";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (!ships.empty()) std::fwrite(ships.data(), sizeof(ShipRecord), ships.size(), file);
    std::fclose(file);
    if (ship_file >= 0) file_close(ship_file);
    ship_file = file_open_read(path);
    std::remove(path.c_str());  // the open file stays readable
}

void deity_map(benchmark::State& state) {
    make_world();
    use_origin(0);
    for (auto _ : state) print_country_map(null_stream(), 0);
}

void player_map(benchmark::State& state) {
    make_world();
    use_origin(player);
    for (auto _ : state) print_country_map(null_stream(), player);
}

void deity_census(benchmark::State& state) {
    make_world();
    use_origin(0);
    for (auto _ : state) print_census(null_stream(), 0);
}

void deity_ship_report(benchmark::State& state) {
    make_world();
    use_origin(0);
    open_ships(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(print_ship_report(null_stream(), 0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(deity_map);
BENCHMARK(player_map);
BENCHMARK(deity_census);
BENCHMARK(deity_ship_report)->Arg(0)->Arg(100000);
