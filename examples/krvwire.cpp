// krvwire: one country sends another a telegram, and the world's news says so.
//
//   krvwire FROM TO TEXT
//
// run in the directory that holds the world's DATA/.  The telegram goes into
// country TO's telegram file under a dated BULLETIN header, followed by TEXT
// and a line feed; the news gets the item "FROM sent a telegram to TO".
//
// A small program of the game on the kit's library, as the game's own
// programs use it: the library's writers do the file work by the game's
// rules, this program only opens the world and says what happened.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <kravon/news.h>
#include <kravon/record_access.h>
#include <kravon/records.h>
#include <kravon/tables.h>
#include <kravon/world_reading.h>
#include <kravon/wu.h>

namespace {

// The news verb "sent a telegram to %s".
constexpr int16_t verb_sent_telegram = 4;

constexpr int exit_done = 0;
constexpr int exit_usage = 2;
constexpr int exit_no_world = 3;

bool read_country(const char* text, int16_t& country) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value >= country_count) return false;
    country = static_cast<int16_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int16_t from = 0;
    int16_t to = 0;
    if (argc != 4 || !read_country(argv[1], from) || !read_country(argv[2], to)) {
        std::fprintf(stderr, "usage: krvwire FROM TO TEXT   (countries 0 to %d)\n", country_count - 1);
        return exit_usage;
    }

    // The writers read and change the nation array: bulletin counts the
    // telegram in the receiver's telegram_count, add_news takes the sender's
    // news_tag.  The nation file is opened for writing too, because that
    // count is what tells the receiving player there is something to read.
    std::string reason;
    nation_file = open_world_file_for_update(nation_world_file, reason);
    if (nation_file < 0) {
        std::fprintf(stderr, "krvwire: no world here (%s: %s)\n", nation_file_path, reason.c_str());
        return exit_no_world;
    }
    read_all_nations();
    current_country = from;

    bulletin(to);
    const std::string text = std::string(argv[3]) + "\n";
    send_telegram(to, text.c_str());
    bulletin_written = false;  // the next message of this run gets a header of its own
    add_news(from, verb_sent_telegram, to);

    // bulletin has counted the telegram in memory; without writing the
    // nation records back the receiver would never hear of it.  Only that
    // count differs from what was read.
    write_all_nations();
    close_world_file(nation_file);
    return exit_done;
}
