// The printout's whole run on arbitrary data files and keys, in process.
//
// The input is split into the keys, the optional country argument and the
// three data files:
//   byte 0        low 4 bits: how many key bytes follow; high 4 bits: 0 for
//                 no argument, otherwise the argument is that number less one
//                 (so 9 and above name no country)
//   keys
//   2 bytes       length of the nation file (little-endian), 0xFFFF: no file
//   2 bytes       length of the ship file, 0xFFFF: no file
//   the nation file, the ship file, and the rest is the sector file
// The files are written into DATA/ of a scratch folder (on a memory file
// system where one is mounted), the keys fed through the keyboard seam, and
// every text of the run goes to a null stream.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <platform/seams.h>
#include <platform/keyboard.h>

#include "printout_run.h"
#include "printout_state.h"
#include "scratch_folder.h"
#include "world_loading.h"

namespace {

constexpr uint16_t no_file = 0xFFFF;

struct Input {
    const uint8_t* at;
    std::size_t left;
};

std::size_t take(Input& input, std::size_t count) {
    const std::size_t taken = count < input.left ? count : input.left;
    input.at += taken;
    input.left -= taken;
    return taken;
}

uint16_t take_length(Input& input) {
    uint16_t value = 0;
    for (int i = 0; i < 2 && input.left > 0; ++i) {
        value = static_cast<uint16_t>(value | (input.at[0] << (8 * i)));
        take(input, 1);
    }
    return value;
}

void place_file(const char* path, const uint8_t* bytes, std::size_t count, bool present) {
    std::remove(path);
    if (!present) return;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) std::abort();
    if (count > 0 && std::fwrite(bytes, 1, count, file) != count) std::abort();
    std::fclose(file);
}

std::string scratch;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    make_fuzzer_paths_absolute(argc, argv);
    scratch = make_scratch_folder("krvprt-fuzz", true);
    if (mkdir((scratch + "/DATA").c_str(), 0700) != 0) std::abort();
    std::FILE* null_stream = std::fopen("/dev/null", "w");
    if (null_stream == nullptr) std::abort();
    printout_streams = {null_stream, null_stream};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    enter_scratch_folder(scratch);
    Input input{data, size};
    if (input.left == 0) return 0;
    const uint8_t shape = input.at[0];
    take(input, 1);
    const uint8_t* keys = input.at;
    const std::size_t key_count = take(input, shape & 0x0F);
    const uint16_t nation_length = take_length(input);
    const uint16_t ship_length = take_length(input);
    const uint8_t* nations = input.at;
    const std::size_t nation_count = take(input, nation_length == no_file ? 0 : nation_length);
    const uint8_t* ships = input.at;
    const std::size_t ship_count = take(input, ship_length == no_file ? 0 : ship_length);
    place_file("DATA/krvnat", nations, nation_count, nation_length != no_file);
    place_file("DATA/krvship", ships, ship_count, ship_length != no_file);
    place_file("DATA/krvsect", input.at, input.left, true);

    keyboard_use_text(reinterpret_cast<const char*>(keys), key_count);
    char program[] = "krvprt";
    std::string argument = std::to_string((shape >> 4) - 1);
    char* argv[] = {program, argument.data(), nullptr};
    const int argc = (shape >> 4) == 0 ? 1 : 2;
    const int status = run_printout(argc, argv);
    if (status != 0 && status != 1 && status != 3) std::abort();  // no memory limit is set: 5 cannot happen

    // The world's memory is kept for the next run, as a second run in one
    // process does; only the files are given back.
    close_data_files();
    return 0;
}
