// Telegrams: appending a text to a country's telegram file, and the dated
// BULLETIN header that goes in front of a batch of telegrams.
//
// A telegram file is a plain byte stream, one per country, that the game
// shows its player later; each text is appended exactly as given, with no
// separator and no newline translation.  The file must already exist (the
// creator makes them all); a file that cannot be opened is retried ten times,
// a second apart, with a note on screen line 25, and then the telegram is
// given up.
#pragma once

#include <cstdint>

// Set once a bulletin header has been written; while it is set, bulletin
// adds no further header.  The ship loss routine clears it after each of its
// telegrams, so that every loss gets a header of its own.
extern bool bulletin_written;
// The calendar time of the latest bulletin call.
extern int32_t bulletin_time;

constexpr int telegram_retries = 10;

// Every operation here refuses a number that names no country (outside
// 0 .. country_count - 1) and touches no file for it: a telegram meant for a
// country that does not exist must never land in another country's file.

// ".\DATA\krvtel" and the two digits of country n, in a static buffer that
// the next call overwrites; nullptr for a number that names no country.
const char* telegram_name(int16_t n);

// Appends text (without its terminator) to country n's telegram file.
// A file that cannot be opened is reported on screen line 25 and the text is
// lost; so is a number that names no country, at once, with EINVAL as the
// error number and "no such country" in place of the file name.
void send_telegram(int16_t n, const char* text);

// Sends country n a header "\nBULLETIN:  <date>\r\n" and counts it in the
// country's telegram_count, unless a header has already been written.
// Returns 0, or -1 for a number that names no country (nothing is counted,
// sent or changed).
int16_t bulletin(int16_t n);
