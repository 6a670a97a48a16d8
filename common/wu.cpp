// The telegram writer.  Another program of the game may hold a telegram file
// open at the moment a telegram is sent, so an open that fails is not taken as
// final: the writer tries ten more times, one second apart, showing the file
// it is waiting for on screen line 25.  If the file still cannot be opened,
// the line shows the system's error number and the telegram is dropped; the
// caller is not told and carries on.  The file is never created here: the
// creator makes one for every country, and one that has gone missing is
// reported rather than quietly replaced.
//
// A number outside the countries is refused before any file is named: the
// two digits of 2560 would otherwise be those of country 0.  The refusal is
// shown like a file that cannot be opened, without the retries, since
// waiting cannot make the country exist.

#include <kravon/wu.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <kravon/coordinates.h>
#include <platform/clock.h>
#include <platform/files.h>
#include <platform/streams.h>
#include <kravon/record_access.h>
#include <kravon/tables.h>
#include <kravon/terminal.h>
#include <kravon/text.h>

bool bulletin_written = false;
int32_t bulletin_time = 0;

namespace {

constexpr int telegram_name_capacity = 24;
constexpr int bulletin_header_capacity = 40;

constexpr char no_such_country[] = "no such country";

int open_telegram_file(const char* name) { return file_open_read_write(dos_path_to_host(name)); }

bool is_country(int16_t n) { return n >= 0 && n < country_count; }

void show_telegram_error(int error, int16_t n, const char* name) {
    move_and_clear(25, 1);
    std::printf("Error [%d] in wu in player %d. telf: %s\n", error, n, name);
    stream_output_error(stdout);
}

}  // namespace

const char* telegram_name(int16_t n) {
    static char name[telegram_name_capacity];
    if (!is_country(n)) return nullptr;
    char* end = copy_end(telegram_file_prefix, name);
    end[0] = static_cast<char>('0' + n / 10);
    end[1] = static_cast<char>('0' + n % 10);
    end[2] = '\0';
    return name;
}

void send_telegram(int16_t n, const char* text) {
    if (!is_country(n)) {
        show_telegram_error(EINVAL, n, no_such_country);
        return;
    }
    const std::size_t length = std::strlen(text);
    const char* name = telegram_name(n);
    int handle = open_telegram_file(name);
    int error = 0;
    for (int attempt = 0; handle < 0 && attempt < telegram_retries; ++attempt) {
        handle = open_telegram_file(name);
        error = file_last_error();
        move_and_clear(25, 1);
        std::printf("Trying... %s", name);
        stream_output_error(stdout);
        wait_seconds(1);
    }
    if (handle < 0) {
        show_telegram_error(error, n, name);
        wait_seconds(1);
        return;
    }
    file_seek(handle, 0, SeekFrom::end);
    file_write(handle, text, length);
    file_close(handle);
}

int16_t bulletin(int16_t n) {
    if (!is_country(n)) return -1;
    bulletin_time = clock_now();
    if (bulletin_written) return 0;
    nation_array[n].telegram_count = static_cast<uint8_t>(nation_array[n].telegram_count + 1);
    char header[bulletin_header_capacity];
    std::snprintf(header, sizeof header, "\nBULLETIN:  %s\r\n", date_text(bulletin_time, 1));
    send_telegram(n, header);
    bulletin_written = true;
    return 0;
}
