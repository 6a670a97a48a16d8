// The creator's command line.  Arguments are examined from the last to the
// first, so the first occurrence of an option on the command line is the one
// applied last, and wins.  Examining them never ends the program: a word that
// fits no row gives a line naming it, the usage text and the exit status to
// end with.  Since the last word is examined first, the word named is the
// last bad one on the command line.

#include <cstdio>
#include <string>

#include "creation.h"
#include <kit/program_info.h>
#include <kravon/text.h>

// The option lines, as the usage text after a bad argument and --help both show them.
#define KRVCRE_OPTION_LINES                                  \
    "\t[randnum]\trandom seed\n"                             \
    "\t[-s=sectfil]\ttrial world\n"                          \
    "\t[-trace]\tdisplay world as it is made\n"              \
    "\t[-cream]\tcream the old world and make new one\n"     \
    "\t[-debug]\tdisplay debug info\n"                       \
    "\t[-Mxx]\t\txx is percent of mountains\n"                \
    "\t[-Lxx]\t\txx is percent of wilderness\n"               \
    "\t[-Sxx]\t\txx is percent of sea\n"                      \
    "\t[-Vxx]\t\txx is number of volcanos\n"                  \
    "\t[-Pxx]\t\txx is likelyhood of gold\n"                  \
    "\t[-Ixx]\t\txx is likelyhood of iron\n"

const ProgramInfo creator_program_info = {
    "krvcre",
    "Usage: krvcre [randnum] [-s=sectfil] [-trace] [-cream] [-debug]\n"
    "              [-Sxx] [-Mxx] [-Lxx] [-Vxx] [-Pxx] [-Ixx]\n"
    "       krvcre --help | --version\n"
    "Makes a new world in DATA/ below the current directory.\n" KRVCRE_OPTION_LINES "See krvcre(1).\n",
    exit_refused,
    // The usage text after a word that fits no row, as the game prints it.
    "Usage: KRVCRE [options]\n where options are:\n" KRVCRE_OPTION_LINES,
    true,
    // Every value is part of its option's word (-S60, -s=FILE).
    "",
    false,
};

namespace {

// A word that fits no row of the argument table: its line, then the usage text.
int refuse_word(const char* argument) {
    const std::string word = quoted_word(argument);
    if (argument[0] != '-') {
        return refuse_usage(creator_program_info, word + " is no option and no seed: an option begins with -, a seed with a digit");
    }
    // -s alone and -sfoo are the likely slips for a trial world.
    if (argument[1] == 's') {
        return refuse_usage(creator_program_info, "unknown option " + word + ": a trial world is given as -s=FILE");
    }
    return refuse_usage(creator_program_info, "unknown option " + word);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The leading decimal digits of text, accumulated modulo 65536 as they are
// read, so that no number of digits can overflow.
uint16_t leading_number(const char* text) {
    uint16_t value = 0;
    while (is_digit(*text)) value = static_cast<uint16_t>(value * 10 + (*text++ - '0'));
    return value;
}

// A value option: the digits from the third character on, at most ten of
// them considered, read as a signed 16-bit number and pulled into 1..100.
// Without a digit in the third place the option is passed over.
void set_value_option(int16_t& setting, const char* argument) {
    if (!is_digit(argument[2])) return;
    int16_t value = static_cast<int16_t>(leading_number(substring(argument, 2, 10)));
    if (value > 100) value = 100;
    if (value < 1) value = 1;
    setting = value;
}

// 0 when the option was taken, otherwise the usage status.
int examine_option(Creation& creation, const char* argument) {
    if (argument[1] == 's' && argument[2] == '=') {
        creation.sector_path = argument + 3;
        count_up(creation.trial_flag);
        return 0;
    }
    switch (argument[1]) {
        case 't': count_up(creation.trace_flag); return 0;
        case 'c': count_up(creation.cream_flag); return 0;
        case 'S': set_value_option(creation.sea_percentage, argument); return 0;
        case 'L': set_value_option(creation.wilderness_percentage, argument); return 0;
        case 'M': set_value_option(creation.mountain_percentage, argument); return 0;
        case 'V': set_value_option(creation.volcano_count, argument); return 0;
        case 'P': set_value_option(creation.gold_likelihood, argument); return 0;
        case 'I': set_value_option(creation.iron_likelihood, argument); return 0;
        case 'd': count_up(creation.debug_flag); return 0;
        default: return refuse_word(argument);
    }
}

}  // namespace

int examine_arguments(Creation& creation, int argc, char** argv) {
    for (int i = argc - 1; i >= 1; --i) {
        const char* argument = argv[i];
        if (argument[0] == '-') {
            if (const int status = examine_option(creation, argument); status != 0) return status;
        } else if (is_digit(argument[0])) {
            creation.world_creation_number = leading_number(argument);
            seed_random(creation.generator, creation.world_creation_number);
        } else {
            return refuse_word(argument);
        }
    }
    // A trial world's path must name a file and fit the game's 15 characters.
    if (creation.trial_flag != 0) {
        const char* path = creation.sector_path;
        int length = 0;
        while (path[length] != '\0' && length <= max_sector_path_length) ++length;
        if (length == 0 || length > max_sector_path_length) {
            std::printf("The trial world path must have 1 to %d characters: \"%s\"\n", max_sector_path_length,
                        path);
            return exit_usage;
        }
    }
    return 0;
}
