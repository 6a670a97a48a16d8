// The news file is a pool of slots rather than a log: a new item takes the
// first slot whose item has passed the age limit, and only when every item is
// still fresh does the file grow.  So the file stays as large as the busiest
// 3.5 days of the game made it, and old items are overwritten in file order.
//
// Worked numbers: writing at time T into a file holding items stamped T - 4
// days, T - 1 day and T - 5 days, the first item is 345600 s old, more than
// 302400, so the new item goes into slot 0 and the other two stay.
//
// The age is compared in floating point on the difference of the two times, so
// that a damaged stamp far in the past or future cannot overflow the
// subtraction, and an item exactly at the limit is still news.
//
// A file that ends in a broken record (fewer than 12 bytes, left by a write
// that was cut short) gets the new item written over the broken bytes from
// their start, which makes the file whole again.

#include <kravon/news.h>

#include <string>

#include <platform/clock.h>
#include <platform/files.h>
#include <kravon/record_access.h>
#include <kravon/records.h>
#include <kravon/tables.h>

namespace {

constexpr long news_record_size = sizeof(NewsRecord);

bool is_country(int16_t n) { return n >= 0 && n < country_count; }

bool is_old(int32_t now, int32_t stamp) {
    return static_cast<double>(now) - static_cast<double>(stamp) > static_cast<double>(news_age_limit);
}

}  // namespace

int16_t add_news(int16_t actor, int16_t verb, int16_t victim) {
    // An item about no country would be shown to every player as news.
    if (!is_country(actor) || (victim != 0 && !is_country(victim))) return -1;
    const int32_t now = clock_now();
    const int handle = file_open_read_write(dos_path_to_host(news_file_path));
    NewsRecord item{};
    long delivered = 0;
    file_seek(handle, 0, SeekFrom::start);
    for (;;) {
        delivered = file_read(handle, &item, sizeof item);
        if (delivered < news_record_size || is_old(now, item.stamp)) break;
    }
    // A read error leaves the file position unknown: append at the end, where
    // no item is lost.
    const bool read_failed = delivered < 0;

    item.actor = actor;
    // Winning a sector from nobody is taking unoccupied land.
    item.verb = verb == verb_won_sector && victim == 0 ? verb_took_unoccupied_land : verb;
    item.victim = victim;
    item.tag = current_country >= 0 && current_country < country_count ? nation_array[current_country].news_tag
                                                                         : int16_t{0};
    item.stamp = clock_now();

    if (read_failed) {
        file_seek(handle, 0, SeekFrom::end);
    } else {
        file_seek(handle, -delivered, SeekFrom::current);
    }
    file_write(handle, &item, sizeof item);
    file_seek(handle, 0, SeekFrom::start);
    file_close(handle);
    return 0;
}
