// The country choice.
//
// A country is chosen by one key, its digit, read without echo.  Every other
// key (a letter, 8 or 9, the first half of a function key, the end of input)
// yields a number outside 0..7 and is refused.  A slot whose name does not
// begin with a letter or a digit holds no country and is refused as well.
//
// The password is compared masked, as it is stored: the typed keys are
// combined with password_mask one by one and compared with the stored field as
// whole strings.  The stored field is read only within its six bytes, so a
// damaged field without terminator simply matches no typed password.

#include "country_choice.h"

#include <cstdio>
#include <cstring>

#include "census.h"
#include "console_input.h"
#include "printout_state.h"

namespace {

bool is_ascii_letter_or_digit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

bool password_matches(const NationRecord& nation, const char typed[6]) {
    char masked[sizeof nation.password] = {};
    for (std::size_t i = 0; i + 1 < sizeof masked && typed[i] != '\0'; ++i) {
        masked[i] = static_cast<char>(typed[i] ^ password_mask);
    }
    return std::strncmp(masked, nation.password, sizeof nation.password) == 0;
}

}  // namespace

int16_t country_choice() {
    std::fputs("\nPrint out which country number? ", stderr);
    const int16_t key = key_wait();
    const int32_t country = int32_t{key} - '0';
    if (country < 0 || country >= country_count) refuse_printout(stdout);
    const NationRecord& nation = nation_array[country];
    if (!is_ascii_letter_or_digit(nation.name[0])) refuse_printout(stdout);

    std::printf("\nPrinting the Kravon of %.*s.\n\n", static_cast<int>(sizeof nation.name), nation.name);
    if (nation.password[0] != '\0') {
        std::fputs("\nPlease enter the password. ", stderr);
        char typed[6] = {};
        read_password(typed);
        if (!password_matches(nation, typed)) refuse_printout(stderr);
    }
    return static_cast<int16_t>(country);
}

int16_t country_argument(const char* argument) {
    if (!is_decimal_digit(argument[0])) return -1;
    int32_t value = 0;
    for (const char* c = argument; is_decimal_digit(*c); ++c) {
        value = value * 10 + (*c - '0');
        // Stop before the number can grow past any bound: it is already no country.
        if (value >= country_count) return -1;
    }
    return static_cast<int16_t>(value);
}

int16_t printing_country(int argc, char** argv) {
    if (argc <= 1) {
        print_player_list(stdout);
        return country_choice();
    }
    const int16_t chosen = country_choice();
    const int16_t named = country_argument(argv[argc - 1]);
    if (named < 0) refuse_printout_silently();
    if (named != chosen && chosen != 0) refuse_printout(stdout);
    return named;
}
