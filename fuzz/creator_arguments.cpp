// The creator's argument handling on arbitrary argument vectors, in process.
// The input is split into words at line feeds and zero bytes (neither can
// occur inside a command-line word); the words are examined from the last
// to the first as krvcre does.  Besides finding crashes and undefined
// behaviour, every accepted command line must leave the settings inside
// their ranges, and every refused one must end with the usage status.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "creation.h"

namespace {

Creation creation;

void require(bool condition) {
    if (!condition) __builtin_trap();
}

bool in_percent_range(int16_t value) { return value >= 1 && value <= 100; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The usage text goes nowhere: thousands of runs print it.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> words(1, "krvcre");
    words.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n' || c == '\0') {
            words.emplace_back();
        } else {
            words.back() += c;
        }
    }
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    set_default_settings(creation);
    creation.volcano_count = 48;
    const int status = examine_arguments(creation, static_cast<int>(words.size()), argv.data());
    require(status == 0 || status == exit_usage);
    if (status != 0) return 0;

    require(in_percent_range(creation.sea_percentage));
    require(in_percent_range(creation.mountain_percentage));
    require(in_percent_range(creation.wilderness_percentage));
    require(creation.volcano_count == 48 || in_percent_range(creation.volcano_count));
    require(in_percent_range(creation.gold_likelihood));
    require(in_percent_range(creation.iron_likelihood));
    for (int16_t flag : {creation.trial_flag, creation.trace_flag, creation.cream_flag, creation.debug_flag}) {
        require(flag >= 0 && flag <= flag_limit);
    }
    require(creation.sector_path != nullptr);
    if (creation.trial_flag != 0) {
        const std::size_t length = std::strlen(creation.sector_path);
        require(length >= 1 && length <= static_cast<std::size_t>(max_sector_path_length));
    }
    return 0;
}
