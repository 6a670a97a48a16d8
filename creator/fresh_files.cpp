// The creator's file side: making data files without overwriting an old
// world by accident, country 0 with the operator's answers, the blank
// countries, and the empty message files and creation log.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <kravon/console_input.h>
#include "creation.h"
#include <kravon/platform/files.h>
#include <kravon/record_access.h>
#include <kravon/tables.h>
#include <kravon/wu.h>

namespace {

constexpr int16_t name_size = 19;
constexpr int16_t representative_size = 16;
constexpr int16_t password_size = 6;

// Creates a message file (or the log) with the fresh-file rule and closes it.
// A failure has been reported; the run goes on but will not end with success.
void create_and_close(Creation& creation, const char* path) {
    const int handle = create_fresh_file(creation, path, false);
    if (handle < 0) {
        creation.exit_status_at_end = exit_refused;
        return;
    }
    file_close(handle);
}

}  // namespace

std::string host_path_of(const char* path, bool path_is_host) {
    return path_is_host ? std::string(path) : dos_path_to_host(path);
}

int create_fresh_file(const Creation& creation, const char* path, bool path_is_host) {
    const std::string host = host_path_of(path, path_is_host);
    // Existence is asked of the directory, not by opening the file: a file
    // that exists but cannot be read must not be taken as absent and cut.
    if (creation.cream_flag == 0 && file_exists(host)) {
        std::printf("%s already exists.  Remove it to do creation\n", path);
        std::exit(exit_refused);
    }
    if (!path_is_host) make_parent_directory(host);
    const int handle = file_create(host);
    if (handle < 0) std::printf("Creation of %s failed.\n", path);
    return handle;
}

void create_country_0(Creation& creation) {
    nation_file = create_fresh_file(creation, nation_file_path, false);
    if (nation_file < 0) std::exit(exit_refused);

    NationRecord& country = nation_buffer;
    std::memset(&country, 0, sizeof country);
    std::fputs("Name for Country 0? ", stdout);
    std::fflush(stdout);
    input_line(country.name, name_size);
    std::fputs("Representative's name? ", stdout);
    std::fflush(stdout);
    input_line(country.representative, representative_size);
    std::fputs("Enter password: ", stdout);
    std::fflush(stdout);
    input_password(country.password, password_size);

    // Mask up to the first zero; whatever a zero key left behind it is
    // cleared, so no typed key is ever stored unmasked.
    const std::size_t length = strnlen(country.password, sizeof country.password);
    for (std::size_t i = 0; i < length; ++i) country.password[i] = static_cast<char>(country.password[i] ^ password_mask);
    std::memset(country.password + length, 0, sizeof country.password - length);
    std::fflush(stdout);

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

    file_seek(nation_file, 0, SeekFrom::start);
    write_or_fail(nation_file, &country, sizeof country, nation_file_path);
    std::printf("\nAll praise to %s of %s!\n", country.representative, country.name);
}

void write_blank_countries() {
    NationRecord& blank = nation_buffer;
    std::memset(blank.name, 0, sizeof blank.name);
    std::memset(blank.representative, 0, sizeof blank.representative);
    std::memset(blank.password, 0, sizeof blank.password);
    blank.news_tag = 0;
    blank.status = 0;
    for (int16_t n = 1; n < country_count; ++n) write_or_fail(nation_file, &blank, sizeof blank, nation_file_path);
}

void create_message_files(Creation& creation) {
    create_and_close(creation, ship_file_path);
    // Telegram files are emptied whatever the cream flag, and a failure is not reported.
    for (int16_t n = country_count - 1; n >= 0; --n) {
        const int handle = file_create(dos_path_to_host(telegram_name(n)));
        file_close(handle);
    }
    create_and_close(creation, treaty_file_path);
    create_and_close(creation, loan_file_path);
    create_and_close(creation, news_file_path);
    create_and_close(creation, creation_log_path);
}
