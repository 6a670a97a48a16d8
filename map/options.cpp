// krvmap's command line.
//
// getopt reads the options in order mode ("-" first in its option string),
// so that an option after a country word or a file name counts as one, the
// same with POSIXLY_CORRECT set or not, while everything after "--" is a
// word.  getopt's own messages are off: a refusal is said in krvmap's words,
// once, by main.

#include "options.h"

#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include <kit/program_info.h>

#include "picture.h"

namespace {

constexpr char default_output[] = "krvmap.png";
constexpr char default_page_output[] = "krvmap.html";
constexpr char page_option[] = "--html";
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

// Whether the option word's value is the next word: it ends in -o or -z,
// also after other letters (-wo FILE).
bool value_follows(const char* word) {
    if (word[0] != '-') return false;
    const std::size_t length = std::strlen(word);
    for (std::size_t k = 1; k < length; ++k) {
        if (word[k] == 'o' || word[k] == 'z') return k + 1 == length;
    }
    return false;
}

// getopt would take "--colour" as the letters "-", "c", ...; a word of two
// dashes and more is no option krvmap has (--help and --version are answered
// before the options are read, --html is taken out).
std::string long_option_before_end(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (std::strcmp(word, "--") == 0) break;
        if (std::strncmp(word, "--", 2) == 0) return word;
        // The value of -o or -z given as the next word is no option either.
        if (value_follows(word)) ++i;
    }
    return "";
}

// The words without --html among the options (before "--"), which getopt
// would take for letters; whether there was one.
bool take_out_page_option(std::vector<char*>& words) {
    bool found = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (std::strcmp(words[i], "--") == 0) break;
        if (std::strcmp(words[i], page_option) == 0) {
            words.erase(words.begin() + static_cast<std::ptrdiff_t>(i--));
            found = true;
        } else if (value_follows(words[i])) {
            ++i;
        }
    }
    return found;
}

// Whether the name ends in ".html" or ".htm", in any case.
bool names_a_page(const std::string& name) {
    std::string ending;
    for (std::size_t i = name.size() >= 5 ? name.size() - 5 : 0; i < name.size(); ++i) {
        ending += static_cast<char>(name[i] >= 'A' && name[i] <= 'Z' ? name[i] - 'A' + 'a' : name[i]);
    }
    const auto ends_in = [&](const std::string& what) {
        return ending.size() >= what.size() && ending.compare(ending.size() - what.size(), what.size(), what) == 0;
    };
    return ends_in(".html") || ends_in(".htm");
}

}  // namespace

std::string read_map_options(int argc, char** argv, MapOptions& options) {
    options = {default_output, 0, false, false, false, {}};
    std::vector<char*> words(argv, argv + argc);
    options.page = take_out_page_option(words);
    argc = static_cast<int>(words.size());
    words.push_back(nullptr);
    argv = words.data();
    if (const std::string word = long_option_before_end(argc, argv); !word.empty()) {
        return "unknown option " + quoted_word(word);
    }
    bool output_given = false;
    opterr = 0;
    optind = 1;
    for (int letter; (letter = getopt(argc, argv, option_letters)) != -1;) {
        switch (letter) {
            case operand_code: options.operands.push_back(optarg); break;
            case 'o':
                if (*optarg == '\0') return "-o needs a file name";
                options.output = optarg;
                output_given = true;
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
    if (!output_given && options.page) options.output = default_page_output;
    if (names_a_page(options.output)) options.page = true;
    if (options.trial && options.page) return "-t draws PNG pictures only: a page shows one country's world";
    return "";
}
