// Which country the printout is for: the key typed at the country prompt,
// the password of that country, and the rules for a country named on the
// command line.
#pragma once

#include <cstdint>

// Asks for a country key and, when the country has a password, for that
// password.  Returns the country chosen; a key that names no country ends the
// program with the "No cheating" text on standard output, a wrong password
// with the same text on standard error (exit_refused either way).
int16_t country_choice();

// The country that the last command-line argument names, read from its
// leading decimal digits; -1 when it does not begin with a digit or names no
// country slot.  The digits are read without wrapping: "65539" is no country.
int16_t country_argument(const char* argument);

// The printing country: without arguments the player list and the choice;
// with arguments the choice first, then the country the last one names,
// which the deity may print for anyone and every other country only for itself.
int16_t printing_country(int argc, char** argv);
