// Which country a program of the kit shows: the list of players, the country
// key, that country's password, and a country named on the command line.
// krvprt and krvmap choose by this one routine, so that both refuse the same
// keys, passwords and arguments with the same texts and statuses.
#pragma once

#include <cstdint>
#include <cstdio>

#include <kravon/records.h>

// The exit status of a refused choice, a wrong password or a refused argument.
constexpr int exit_choice_refused = 1;

// Where the texts of the choice go.  krvprt puts the player list, the
// "Printing the Kravon" line, the password stars and a refused choice or
// argument on the printout (standard output), and the prompts and a wrong
// password on the console (standard error).  krvmap, whose standard output
// may carry a picture, puts all of them on the console.
struct ChoiceStreams {
    std::FILE* printout;
    std::FILE* console;
};

// The countries in play (status 2 to 7), with their representatives and
// whether they are active.
void print_player_list(std::FILE* out);

// Asks for a country key and, when the country has a password, for that
// password.  Returns the country chosen, or -1 when the key names no country
// (the "No cheating" text on the printout stream) or the password is wrong
// (the same text on the console).
int16_t country_choice(const ChoiceStreams& streams);

// The password question of the choice for one country: when its stored
// password is not empty, the prompt on the console, the typed keys (a star
// each on the printout stream) masked and compared with it.  false after a
// wrong one, with the "No cheating" text on the console.  A program that
// asks only for the deity's password (krvdump --secrets) asks it this way.
bool password_accepted(const NationRecord& nation, const ChoiceStreams& streams);

// The country that the last command-line argument names, read from its
// leading decimal digits; -1 when it does not begin with a digit or names no
// country slot.  The digits are read without wrapping: "65539" is no country.
int16_t country_argument(const char* argument);

// The country to show: without arguments the player list and the choice;
// with arguments the choice first, then the country the last one names,
// which the deity may show for anyone and every other country only for
// itself.  -1 when refused; every text of the refusal has been printed, and
// the program ends with exit_choice_refused.
int16_t choose_country(int argc, char** argv, const ChoiceStreams& streams);
