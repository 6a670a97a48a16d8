// Writes a ship file of COUNT ships for bench/run.sh:
//
//   krv_ship_file_generator COUNT PATH
//
// The ships are spread over every country (and some are lost, owner 255), every
// type, the whole world and the widest values of each column, so that the
// printout formats every kind of line.  The same count always gives the same
// bytes: a benchmark must measure the same work on every build.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <kravon/records.h>

namespace {

ShipRecord ship_number(uint32_t n) {
    // A small linear congruential sequence: varied, but fixed for each n.
    uint32_t state = n * 2654435761u + 12345u;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    ShipRecord ship = {};
    const uint32_t owner = next() % (country_count + 1);
    ship.owner = static_cast<int8_t>(owner == country_count ? -1 : static_cast<int>(owner));
    ship.type = static_cast<int8_t>(next() % 8);
    ship.efficiency = static_cast<int8_t>(16 + next() % 85);  // above the loss limit
    ship.fleet = static_cast<char>(next() % 3 == 0 ? ' ' : 'a' + next() % 26);
    ship.x = static_cast<int16_t>(next() % world_width);
    ship.y = static_cast<int16_t>(next() % world_height);
    ship.cm = static_cast<uint8_t>(next());
    ship.shells = static_cast<uint8_t>(next());
    ship.guns = static_cast<uint8_t>(next());
    ship.planes = static_cast<uint8_t>(next());
    ship.ore = static_cast<uint8_t>(next());
    ship.gold = static_cast<uint8_t>(next());
    ship.dollar_flag = static_cast<uint8_t>(next() % 2);
    ship.mobility = static_cast<int16_t>(next() % 128);
    return ship;
}

}  // namespace

int main(int argc, char** argv) {
    char* end = nullptr;
    const unsigned long count = argc == 3 ? std::strtoul(argv[1], &end, 10) : 0;
    if (argc != 3 || end == argv[1] || *end != '\0') {
        std::fputs("usage: krv_ship_file_generator COUNT PATH\n", stderr);
        return 2;
    }
    std::FILE* file = std::fopen(argv[2], "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "krv_ship_file_generator: %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    std::vector<ShipRecord> block(4096);
    for (unsigned long n = 0; n < count;) {
        std::size_t filled = 0;
        while (filled < block.size() && n < count) block[filled++] = ship_number(static_cast<uint32_t>(n++));
        std::fwrite(block.data(), sizeof(ShipRecord), filled, file);
    }
    const bool write_failed = std::ferror(file) != 0;
    if (std::fclose(file) != 0 || write_failed) {
        std::fprintf(stderr, "krv_ship_file_generator: %s could not be written\n", argv[2]);
        return 1;
    }
    return 0;
}
