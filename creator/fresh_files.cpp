// The creator's file side: country 0 with the operator's answers, the blank
// countries, and the empty message files and the creation log.  Each file is
// made at its turn through make_world_file, which refuses an old world's file
// without -cream; the bytes go into the staged files and reach the world's
// names only when the whole creation has succeeded (world_files.cpp).

#include <cctype>
#include <cstdio>
#include <cstring>

#include <kravon/console_input.h>
#include <platform/streams.h>
#include "creation.h"
#include <kravon/tables.h>

namespace {

constexpr int16_t name_size = 19;
constexpr int16_t representative_size = 16;
constexpr int16_t password_size = 6;

// Country 0 first, then the blank countries: the nation file's whole content,
// written in one piece once the last record is known.
NationRecord nation_file_records[country_count];

}  // namespace

void create_country_0(Creation& creation) {
    make_world_file(creation, slot_nation, true);

    NationRecord& country = nation_file_records[0];
    std::memset(&country, 0, sizeof country);
    std::fputs("Name for Country 0? ", stdout);
    stream_output_error(stdout);  // the first failure is kept for the final check
    input_line(country.name, name_size);
    std::fputs("Representative's name? ", stdout);
    stream_output_error(stdout);  // the first failure is kept for the final check
    input_line(country.representative, representative_size);
    std::fputs("Enter password: ", stdout);
    stream_output_error(stdout);  // the first failure is kept for the final check
    input_password(country.password, password_size);
    // The last key of the dialogue: the terrain passes run with the terminal as it was.
    end_key_input();

    // Mask up to the first zero; whatever a zero key left behind it is
    // cleared, so no typed key is ever stored unmasked.
    const std::size_t length = strnlen(country.password, sizeof country.password);
    for (std::size_t i = 0; i < length; ++i) country.password[i] = static_cast<char>(country.password[i] ^ password_mask);
    std::memset(country.password + length, 0, sizeof country.password - length);
    stream_output_error(stdout);  // the first failure is kept for the final check

    // The printout prints only countries whose name begins with a letter or digit.
    if (!std::isalnum(static_cast<unsigned char>(country.name[0]))) {
        std::fputs("krvcre: warning: the name of country 0 does not begin with a letter or digit; "
                   "krvprt will not print it.\n",
                   stderr);
    }

    country.status = 7;
    country.news_tag = 127;
    country.word_100 = 127;
    country.word_102 = 0;
    country.word_98 = 1;
    country.long_72 = 99999;
    country.float_90 = creation.creation_float;
    std::printf("\nAll praise to %s of %s!\n", country.representative, country.name);
}

void write_blank_countries() {
    NationRecord blank = nation_file_records[0];
    std::memset(blank.name, 0, sizeof blank.name);
    std::memset(blank.representative, 0, sizeof blank.representative);
    std::memset(blank.password, 0, sizeof blank.password);
    blank.news_tag = 0;
    blank.status = 0;
    for (int16_t n = 1; n < country_count; ++n) nation_file_records[n] = blank;
    write_world_file(slot_nation, nation_file_records, sizeof nation_file_records);
}

void create_message_files(const Creation& creation) {
    make_world_file(creation, slot_ship, true);
    // Telegram files have no existence test: an old one is replaced by an
    // empty one, whatever the cream flag.
    for (int slot = slot_telegram_first; slot < slot_telegram_first + country_count; ++slot) {
        make_world_file(creation, slot, false);
    }
    make_world_file(creation, slot_treaty, true);
    make_world_file(creation, slot_loan, true);
    make_world_file(creation, slot_news, true);
    make_world_file(creation, slot_log, true);
}

// The log is made afresh with the other files, so it holds exactly this one line.
void write_creation_log(const Creation& creation) {
    char line[64];
    const int length = std::snprintf(line, sizeof line, "World creation number = %u\r\n",
                                     static_cast<unsigned>(creation.world_creation_number));
    write_world_file(slot_log, line, length);
}
