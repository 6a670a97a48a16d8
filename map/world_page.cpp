// The page's data, between its frame and its script.
//
// The data is one JSON object in a <script type="application/json"> element,
// which the browser never runs; the page's script reads it.  Nothing of it is
// ever markup: every string is written with nothing but letters, digits and
// harmless punctuation as they are, everything else as an escape, so "<"
// can never close the element and a name is text wherever the script puts
// it.
//
//   {"country":6,"world":"4242","names":[null,...,"7 Seas",null],
//    "owners":false,"zoom":0,
//    "designations":[[".","sea","#1a62ab"],...],"unseen":"#181818",
//    "unknown":"#d300ff","countries":["#f5f2ff",...],"edge":"#000000",
//    "map":"...88 x 88 characters...","owner":"--66-...",
//    "census":{"listed":"0~131,1,0~87,1~2,...",
//              "fields":[["*","~40,*,~110"],["cmsgpob",".......~151"],...]},
//    "ships":{"none":false,"fields":["No.","type",...],
//             "rows":[["13","Tender","-40,6","B","","15%",...],...]}}
//
// "map" is the printout's map, row by row from (-43, -43); "owner" the
// country whose ring each cell gets ("-" for none).  The census is the
// printout's census, cut into its fields: each field's texts as the census
// prints them, without the blanks that pad them, for the sectors "listed"
// marks (1) in the map's order, which is the census's.  The texts of a
// field come in runs, "83%" once or "0%~7744" for 7,744 times, since a
// world has long stretches of sea and of untouched land: the deity's census
// of a new world takes some 25 KB this way, where its lines take 580.  The
// ships are the ship report's lines, cut the same way.

#include "world_page.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include <kit/output_buffer.h>
#include <kit/shown_text.h>
#include <kravon/tables.h>

#include "census_lines.h"
#include "map_world.h"
#include "page_template.h"
#include "palette.h"
#include "ship_lines.h"

namespace {

// Bytes that go into a string as they are: nothing that HTML or JSON give a
// meaning to inside a script element or a string ("<", ">", "&", quotes,
// the backslash).
constexpr char plain_punctuation[] = " !#$%()*+,-./:;=?@[]^_`{|}~";

struct PlainBytes {
    bool plain[256];
};

constexpr PlainBytes make_plain_bytes() {
    PlainBytes table{};
    for (int c = 0; c < 256; ++c) {
        table.plain[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    for (const char* c = plain_punctuation; *c != '\0'; ++c) table.plain[static_cast<unsigned char>(*c)] = true;
    return table;
}

constexpr PlainBytes plain_bytes = make_plain_bytes();

void put_page_string(std::string_view text) {
    char* at = output_cursor(text.size() * page_chars_per_byte + 2);
    *at++ = '"';
    at = page_text_at(at, text.data(), text.size());
    *at++ = '"';
    output_advance(at);
}

void put_colour(Colour colour) {
    static constexpr char hex[] = "0123456789abcdef";
    char text[10] = {'"', '#'};
    int at = 2;
    for (const uint8_t part : {colour.red, colour.green, colour.blue}) {
        text[at++] = hex[part >> 4];
        text[at++] = hex[part & 15];
    }
    text[at++] = '"';
    put_bytes(text, static_cast<std::size_t>(at));
}

// A field's text without the blanks that pad it.
std::string_view trimmed(const char* line, int from, int to) {
    while (from < to && line[from] == ' ') ++from;
    while (to > from && line[to - 1] == ' ') --to;
    return {line + from, static_cast<std::size_t>(to - from)};
}

// Texts written as runs: "text" once, "text~n" for n times in a row, the
// runs separated by commas.  No text of the census holds "," or "~".
struct Runs {
    std::string_view text;
    int32_t count;
    bool any;
};

void end_run(Runs& runs) {
    if (runs.count == 0) return;
    if (runs.any) put_char(',');
    char* at = output_cursor(runs.text.size() * page_chars_per_byte + 24);
    at = page_text_at(at, runs.text.data(), runs.text.size());
    if (runs.count > 1) {
        *at++ = '~';
        at = decimal_at(at, runs.count, 0);
    }
    output_advance(at);
    runs.any = true;
    runs.count = 0;
}

// Most texts of a census are a few characters, and most of them the text
// before again: compared in place, without a call.
inline bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

inline void add_to_runs(Runs& runs, std::string_view text) {
    if (runs.count > 0 && same_text(text, runs.text)) {
        ++runs.count;
        return;
    }
    end_run(runs);
    runs.text = text;
    runs.count = 1;
}

// The census lines of the sectors the census lists, in the census's order,
// and whether each is the line before again, as the lines of open sea are
// (a line is not made again then).
struct CensusOfPage {
    int32_t count;
    bool listed[sector_count];
    char lines[sector_count][census_line_room];
    CensusLineFields fields[sector_count];
    bool again[sector_count];
};

// A census line shows the bytes of its sector from the designation to the
// line mark, and nothing else of it but its position.
constexpr std::size_t census_bytes_from = offsetof(SectorRecord, designation);
constexpr std::size_t census_bytes = offsetof(SectorRecord, line_mark) + 1 - census_bytes_from;

bool same_census_bytes(const SectorRecord& a, const SectorRecord& b) {
    return std::memcmp(reinterpret_cast<const unsigned char*>(&a) + census_bytes_from,
                       reinterpret_cast<const unsigned char*>(&b) + census_bytes_from, census_bytes) == 0;
}

void make_census(const MapView& view, const SectorRecord (&sectors)[sector_count], CensusOfPage& census) {
    // The page gives a line's position by "listed", not by its text: the
    // lines are made without it.
    static constexpr char no_position[census_position_room] = "       ";
    census.count = 0;
    const SectorRecord* last = nullptr;
    for (int cell = 0; cell < sector_count; ++cell) {
        const SectorRecord& sector = sectors[view.record[cell]];
        census.listed[cell] = census_lists(view.country, sector);
        if (!census.listed[cell]) continue;
        const int32_t row = census.count++;
        census.again[row] = last != nullptr && same_census_bytes(sector, *last);
        if (!census.again[row]) census_line_at(census.lines[row], no_position, sector, &census.fields[row]);
        last = &sector;
    }
}

void put_census(const CensusOfPage& census) {
    put_text("\"census\":{\"listed\":\"");
    Runs runs{};
    for (const bool listed : census.listed) add_to_runs(runs, listed ? "1" : "0");
    end_run(runs);
    put_text("\",\"fields\":[");
    // The position is the cell's, which "listed" gives.
    for (int field = census_field_sect + 1; field < census_field_count; ++field) {
        if (field > census_field_sect + 1) put_char(',');
        put_char('[');
        put_page_string(census_field_headings[field]);
        put_text(",\"");
        runs = {};
        std::string_view last_field;
        for (int32_t row = 0; row < census.count; ++row) {
            // A line like the one before, or a field as it stands like the
            // field before, goes on with its run.
            if (census.again[row]) {
                ++runs.count;
                continue;
            }
            const CensusLineFields& ends = census.fields[row];
            const std::string_view whole(census.lines[row] + ends.end[field - 1], ends.end[field] - ends.end[field - 1]);
            if (runs.count > 0 && same_text(whole, last_field)) {
                ++runs.count;
            } else {
                add_to_runs(runs, trimmed(census.lines[row], ends.end[field - 1], ends.end[field]));
            }
            last_field = whole;
        }
        end_run(runs);
        put_text("\"]");
    }
    put_text("]}");
}

// The ship report's lines, as they are read; false when the file could not be read to its end.
bool put_ships(int16_t p, int ship_handle) {
    static ShipListing listing;
    const NationRecord& nation = nation_array[p];
    put_text("\"ships\":{\"none\":");
    put_text(ship_report_is_empty(p, nation) ? "true" : "false");
    put_text(",\"fields\":[");
    for (int field = 0; field < ship_field_count; ++field) {
        if (field > 0) put_char(',');
        put_page_string(ship_field_headings[field]);
    }
    put_text("],\"rows\":[");
    bool readable = true;
    if (!ship_report_is_empty(p, nation)) {
        start_ship_listing(p, ship_handle, listing);
        start_ship_lines(nation.range_base);
        int64_t n = 0;
        ShipRecord* ship = nullptr;
        ShipLineFields ends;
        char line[ship_line_room];
        bool first = true;
        const WorldReader& reader = map_world_reader();
        for (ShipListingStep step; (step = next_listed_ship(reader, listing, n, ship)) != ShipListingStep::ended;) {
            if (step == ShipListingStep::unreadable) {
                readable = false;
                break;
            }
            // The fleet letter as the line has it in a file; page_text_at shows it.
            ship_line_at(line, n, *ship, Shown::as_is, &ends);
            put_text(first ? "[" : ",[");
            first = false;
            for (int field = 0; field < ship_field_count; ++field) {
                if (field > 0) put_char(',');
                put_page_string(trimmed(line, field == 0 ? 0 : ends.end[field - 1], ends.end[field]));
            }
            put_char(']');
        }
    }
    put_text("]}");
    return readable;
}

void put_palette() {
    put_text("\"designations\":[");
    for (int d = 0; d < designation_count; ++d) {
        if (d > 0) put_char(',');
        put_char('[');
        put_page_string(std::string_view(&designation_table[d].map_char, 1));
        put_char(',');
        put_page_string(designation_table[d].name);
        put_char(',');
        put_colour(designation_colours[d]);
        put_char(']');
    }
    put_text("],\"unseen\":");
    put_colour(unseen_colour);
    put_text(",\"unknown\":");
    put_colour(unknown_colour);
    put_text(",\"countries\":[");
    for (int n = 0; n < country_count; ++n) {
        if (n > 0) put_char(',');
        put_colour(country_colours[n]);
    }
    put_text("],\"edge\":");
    put_colour(ring_edge_colour);
}

void put_view(const MapView& view) {
    put_text("\"map\":");
    put_page_string(std::string_view(view.shown, sector_count));
    put_text(",\"owner\":\"");
    char owners[sector_count];
    for (int cell = 0; cell < sector_count; ++cell) {
        owners[cell] = view.ring[cell] == no_ring ? '-' : static_cast<char>('0' + view.ring[cell]);
    }
    put_bytes(owners, sector_count);
    put_char('"');
}

}  // namespace

char* page_text_at(char* at, const char* bytes, std::size_t count) {
    static constexpr char hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(shown_character(bytes[i], true));
        if (plain_bytes.plain[byte]) {
            *at++ = static_cast<char>(byte);
        } else {
            at = text_at(at, "\\u00");
            *at++ = hex[byte >> 4];
            *at++ = hex[byte & 15];
        }
    }
    return at;
}

PageWriting write_world_page(const MapView& view, const SectorRecord (&sectors)[sector_count], int ship_handle,
                             const PageWords& words, std::FILE* out) {
    static CensusOfPage census;
    make_census(view, sectors, census);
    const int16_t p = view.country;
    output_start(out);
    put_bytes(reinterpret_cast<const char*>(page_before_data), page_before_data_size);
    put_text("{\"country\":");
    put_decimal(p, 0);
    put_text(",\"world\":");
    put_page_string(words.world);
    put_text(",\"names\":[");
    for (int16_t n = 0; n < country_count; ++n) {
        if (n > 0) put_char(',');
        if (n == p || map_tells_of_country(p, n, words.names[n].c_str())) {
            put_page_string(words.names[n]);
        } else {
            put_text("null");
        }
    }
    put_text("],\"owners\":");
    put_text(words.owners ? "true" : "false");
    put_text(",\"zoom\":");
    put_decimal(words.z, 0);
    put_char(',');
    put_palette();
    put_char(',');
    put_view(view);
    put_char(',');
    put_census(census);
    put_char(',');
    const bool ships_read = put_ships(p, ship_handle);
    put_char('}');
    put_bytes(reinterpret_cast<const char*>(page_after_data), page_after_data_size);
    output_flush();
    return ships_read ? PageWriting::done : PageWriting::ships_unreadable;
}
