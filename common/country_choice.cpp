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

#include <kravon/country_choice.h>

#include <cstring>

#include <kravon/console_input.h>
#include <kravon/record_access.h>
#include <kit/shown_text.h>

namespace {

constexpr char cheating_text[] = "\nHey!  No cheating!  I just marked you down, buddy.\n";
constexpr int16_t first_status_in_play = 2;
constexpr int16_t last_status_in_play = 7;
constexpr uint8_t active_flag = 1;

int16_t refuse(std::FILE* stream) {
    std::fputs(cheating_text, stream);
    return -1;
}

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

void print_player_list(std::FILE* out) {
    std::fputs("\nList of current players\n", out);
    for (int16_t i = 0; i < country_count; ++i) {
        const NationRecord& nation = nation_array[i];
        if (nation.status < first_status_in_play || nation.status > last_status_in_play) continue;
        // The names come from the players: defused where they reach a terminal.
        std::fprintf(out, "\t%d - ", i);
        put_shown_text(out, nation.representative, sizeof nation.representative);
        std::fputs(" of ", out);
        put_shown_text(out, nation.name, sizeof nation.name);
        std::fputs(", currently ", out);
        std::fputs((nation.flags & active_flag) != 0 ? "active.\n" : "not active.\n", out);
    }
}

int16_t country_choice(const ChoiceStreams& streams) {
    std::fputs("\nPrint out which country number? ", streams.console);
    const int16_t key = key_wait();
    const int32_t country = int32_t{key} - '0';
    if (country < 0 || country >= country_count || !is_ascii_letter_or_digit(nation_array[country].name[0])) {
        end_key_input();
        return refuse(streams.printout);
    }
    const NationRecord& nation = nation_array[country];

    std::fputs("\nPrinting the Kravon of ", streams.printout);
    put_shown_text(streams.printout, nation.name, sizeof nation.name);
    std::fputs(".\n\n", streams.printout);
    if (!password_accepted(nation, streams)) return -1;
    return static_cast<int16_t>(country);
}

bool password_accepted(const NationRecord& nation, const ChoiceStreams& streams) {
    if (nation.password[0] != '\0') {
        std::fputs("\nPlease enter the password. ", streams.console);
        char typed[6] = {};
        read_password_shown(typed, streams.printout);
        end_key_input();
        if (!password_matches(nation, typed)) {
            refuse(streams.console);
            return false;
        }
    }
    end_key_input();
    return true;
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

int16_t choose_country(int argc, char** argv, const ChoiceStreams& streams) {
    if (argc <= 1) {
        print_player_list(streams.printout);
        return country_choice(streams);
    }
    const int16_t chosen = country_choice(streams);
    if (chosen < 0) return -1;
    const int16_t named = country_argument(argv[argc - 1]);
    if (named < 0) return -1;  // no country number: refused without a word
    if (named != chosen && chosen != 0) return refuse(streams.printout);
    return named;
}
