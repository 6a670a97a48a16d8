// The creator's file side: country 0 with the operator's answers, the blank
// countries, and the empty message files and the creation log.  Each file is
// made at its turn through make_world_file, which refuses an old world's file
// without -cream; the bytes go into the staged files and reach the world's
// names only when the whole creation has succeeded (world_files.cpp).

#include <cctype>
#include <cstdio>
#include <cstring>

#include <kit/shown_text.h>
#include <kravon/console_input.h>
#include <platform/keyboard.h>
#include <platform/streams.h>
#include "creation.h"
#include <kravon/tables.h>

namespace {

constexpr int16_t name_size = 19;
constexpr int16_t representative_size = 16;
constexpr int16_t password_size = 6;

// An answer longer than its field, and what of it was kept, as typed.
void warn_cut_text(const char* what, int kept, const char* text) {
    std::fprintf(stderr, "krvcre: warning: %s is longer than %d characters; it is kept as \"", what, kept);
    put_typed_text(stderr, text);
    std::fputs("\"\n", stderr);
}

// Country 0 first, then the blank countries: the nation file's whole content,
// written in one piece once the last record is known.
NationRecord nation_file_records[country_count];

// An answer is whole when its reader ended it as it ends a line or a
// password (a line end, Enter, a full field), or when input ended after some
// of it had arrived, as the last line of a text file may end without its
// line feed (printf 'Isle\nKeeper\ntide5').  Input that ends before an
// answer began, or that cannot be read, fails the creation at that
// question: no world is made with a name or a password that nobody gave.
int answer_given(int16_t taken) {
    const int error = keyboard_read_error();
    if (!keyboard_met_end() || (error == 0 && taken > 0)) return exit_done;
    end_key_input();
    std::fputs("\n", stdout);  // the question's line ends
    if (error != 0) {
        std::fprintf(stderr, "krvcre: cannot read the answers: %s; nothing was changed\n", std::strerror(error));
    } else {
        std::fputs("krvcre: the input ended before the three answers were given; nothing was changed\n", stderr);
    }
    return exit_refused;
}

}  // namespace

int create_country_0(Creation& creation) {
    if (const int status = make_world_file(creation, nation_world_file, true); status != exit_done) return status;

    NationRecord& country = nation_file_records[0];
    std::memset(&country, 0, sizeof country);
    // What of an answer did not fit its field is dropped, as the game
    // drops it; the person is told afterwards what was kept.
    bool name_cut = false;
    bool representative_cut = false;
    bool password_cut = false;
    std::fputs("Name for Country 0? ", stdout);
    stream_output_error(stdout);  // the first failure is kept for the final check
    const int16_t name_taken = input_line(country.name, name_size, name_cut);
    if (const int status = answer_given(name_taken); status != exit_done) return status;
    std::fputs("Representative's name? ", stdout);
    stream_output_error(stdout);  // the first failure is kept for the final check
    const int16_t representative_taken = input_line(country.representative, representative_size, representative_cut);
    if (const int status = answer_given(representative_taken); status != exit_done) return status;
    std::fputs("Enter password: ", stdout);
    stream_output_error(stdout);  // the first failure is kept for the final check
    const int16_t password_taken = input_password(country.password, password_size, password_cut);
    if (const int status = answer_given(password_taken); status != exit_done) return status;
    // The last key of the dialogue: the terrain passes run with the terminal as it was.
    end_key_input();

    // Mask up to the first zero; whatever a zero key left behind it is
    // cleared, so no typed key is ever stored unmasked.
    const std::size_t length = strnlen(country.password, sizeof country.password);
    for (std::size_t i = 0; i < length; ++i) country.password[i] = static_cast<char>(country.password[i] ^ password_mask);
    std::memset(country.password + length, 0, sizeof country.password - length);
    stream_output_error(stdout);  // the first failure is kept for the final check

    country.status = 7;
    country.news_tag = 127;
    country.word_100 = 127;
    country.word_102 = 0;
    country.word_98 = 1;
    country.long_72 = 99999;
    country.float_90 = creation.creation_float;
    // The names as typed, translated for a console that shows UTF-8.
    std::fputs("\nAll praise to ", stdout);
    put_typed_text(stdout, country.representative);
    std::fputs(" of ", stdout);
    put_typed_text(stdout, country.name);
    std::fputs("!\n", stdout);
    stream_output_error(stdout);  // the praise line comes before the warnings about it

    // The warnings about the answers come once the dialogue is over, below
    // the praise line that shows the names as kept, so that none of them
    // lands on a line of the dialogue (the password's stars end without a
    // line feed).
    if (name_cut) warn_cut_text("the name of country 0", name_size - 1, country.name);
    // The printout prints only countries whose name begins with a letter or digit.
    if (!std::isalnum(static_cast<unsigned char>(country.name[0]))) {
        std::fputs("krvcre: warning: the name of country 0 does not begin with a letter or digit; "
                   "krvprt will not print it.\n",
                   stderr);
    }
    if (representative_cut) warn_cut_text("the representative's name", representative_size - 1, country.representative);
    // The password itself is never shown, not even what was kept of it.
    if (password_cut) {
        std::fprintf(stderr, "krvcre: warning: the password is longer than %d keys; only its first %d are kept\n",
                     password_size - 1, password_size - 1);
    }
    return exit_done;
}

int write_blank_countries(const Creation& creation) {
    NationRecord blank = nation_file_records[0];
    std::memset(blank.name, 0, sizeof blank.name);
    std::memset(blank.representative, 0, sizeof blank.representative);
    std::memset(blank.password, 0, sizeof blank.password);
    blank.news_tag = 0;
    blank.status = 0;
    for (int16_t n = 1; n < country_count; ++n) nation_file_records[n] = blank;
    return write_world_file(creation, nation_world_file, nation_file_records, sizeof nation_file_records);
}

int create_message_files(const Creation& creation) {
    struct FileTurn {
        int kind;
        bool existence_test;
    };
    // Telegram files have no existence test: an old one is replaced by an
    // empty one, whatever the cream flag.  They are made from the last
    // country down.
    FileTurn turns[world_file_count];
    int count = 0;
    turns[count++] = {ship_world_file, true};
    for (int16_t n = country_count - 1; n >= 0; --n) turns[count++] = {telegram_world_file(n), false};
    for (int kind : {treaty_world_file, loan_world_file, news_world_file, log_world_file}) turns[count++] = {kind, true};
    for (int i = 0; i < count; ++i) {
        const int status = make_world_file(creation, turns[i].kind, turns[i].existence_test);
        if (status != exit_done) return status;
    }
    return exit_done;
}

// The log is made afresh with the other files, so it holds exactly this one line.
int write_creation_log(const Creation& creation) {
    char line[64];
    const int length = std::snprintf(line, sizeof line, "World creation number = %u\r\n",
                                     static_cast<unsigned>(creation.world_creation_number));
    return write_world_file(creation, log_world_file, line, length);
}
