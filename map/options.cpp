// krvmap's command line.
//
// getopt reads the options in order mode ("-" first in its option string),
// so that an option after a country word or a file name counts as one, the
// same with POSIXLY_CORRECT set or not, while everything after "--" is a
// word.  getopt's own messages are off: a refusal is said in krvmap's words,
// once, by main.

#include "options.h"

#include <unistd.h>

#include <cstring>

#include <kit/program_info.h>

#include "picture.h"

namespace {

constexpr char default_output[] = "krvmap.png";
constexpr char option_letters[] = "-:o:z:wt";
constexpr int operand_code = 1;  // what getopt's order mode returns for a word that is no option

// 1..32 written as plain decimal digits, or -1.
int cell_size_of(const char* word) {
    int value = 0;
    if (*word == '\0') return -1;
    for (const char* c = word; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return -1;
        value = value * 10 + (*c - '0');
        if (value > largest_cell_size) return -1;
    }
    return value >= smallest_cell_size ? value : -1;
}

// getopt would take "--colour" as the letters "-", "c", ...; a word of two
// dashes and more is no option krvmap has (--help and --version are answered
// before the options are read).
std::string long_option_before_end(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (std::strcmp(word, "--") == 0) break;
        if (std::strncmp(word, "--", 2) == 0) return word;
        if (word[0] != '-') continue;
        // The value of -o or -z given as the next word is no option either,
        // also after other letters (-wo FILE).
        const std::size_t length = std::strlen(word);
        for (std::size_t k = 1; k < length; ++k) {
            if (word[k] != 'o' && word[k] != 'z') continue;
            if (k + 1 == length) ++i;
            break;
        }
    }
    return "";
}

}  // namespace

std::string read_map_options(int argc, char** argv, MapOptions& options) {
    options = {default_output, 0, false, false, {}};
    if (const std::string word = long_option_before_end(argc, argv); !word.empty()) {
        return "unknown option " + quoted_word(word);
    }
    opterr = 0;
    optind = 1;
    for (int letter; (letter = getopt(argc, argv, option_letters)) != -1;) {
        switch (letter) {
            case operand_code: options.operands.push_back(optarg); break;
            case 'o':
                if (*optarg == '\0') return "-o needs a file name";
                options.output = optarg;
                break;
            case 'z':
                options.z = cell_size_of(optarg);
                if (options.z < 0) return std::string("-z takes a number of pixels from 1 to 32, not \"") + optarg + "\"";
                break;
            case 'w': options.owners = true; break;
            case 't': options.trial = true; break;
            case ':': return std::string("-") + static_cast<char>(optopt) + " needs a value";
            default: return "unknown option " + quoted_word(std::string("-") + static_cast<char>(optopt));
        }
    }
    for (int i = optind; i < argc; ++i) options.operands.push_back(argv[i]);
    if (options.trial && options.operands.empty()) return "-t needs a trial world's sector file, or several";
    return "";
}
