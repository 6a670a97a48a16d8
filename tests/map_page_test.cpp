// krvmap's page as bytes, without a browser (tests/browser/ shows it in
// one): which command lines write a page, that its data holds what the
// country's printout holds and nothing more, that no text of a data file
// can leave the data as markup, and the ship file that only a page reads.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "map_fixture.h"
#include "world_page.h"

namespace {

using nlohmann::json;

constexpr char data_start[] = "<script type=\"application/json\" id=\"world-data\">";

// The page's data, parsed; null when the page has none.
json page_data(const std::string& page) {
    const std::size_t start = page.find(data_start);
    if (start == std::string::npos) return nullptr;
    const std::size_t from = start + std::strlen(data_start);
    return json::parse(page.substr(from, page.find("</script>", from) - from), nullptr, false);
}

bool is_page(const std::string& bytes) { return bytes.rfind("<!DOCTYPE html>\n", 0) == 0; }

// The census's lines in a printout, and its ship lines (none for "You have no ships.").
std::vector<std::string> report_lines(const std::string& printout, const std::string& heading, const std::string& end) {
    std::vector<std::string> lines;
    bool in = false;
    for (const std::string& line : split_lines(printout)) {
        if (in && line.find(end) != std::string::npos) break;
        if (in) lines.push_back(line);
        if (line.rfind(heading, 0) == 0) in = true;
    }
    return lines;
}

}  // namespace

// The ending of -o's name chooses the page, in any case, or --html does,
// whatever the name; --html alone writes krvmap.html, and -o - with it the
// page to standard output.  The last line names the page and its size.  -t
// draws only pictures.
TEST(MapPage, TheNameOrHtmlChoosesThePage) {
    struct Case {
        std::vector<std::string> args;
        const char* file;  // where the page went; nullptr: standard output
        bool page;
    };
    const Case cases[] = {
        {{"-o", "view.html"}, "view.html", true},
        {{"-oVIEW.HTM"}, "VIEW.HTM", true},
        {{"-o", "view.htm"}, "view.htm", true},
        {{"--html"}, "krvmap.html", true},
        {{"--html", "-o", "-"}, nullptr, true},
        {{"-o", "-", "3", "--html"}, nullptr, true},
        {{"--html", "-o", "view.png"}, "view.png", true},
        {{"-o", "view.html.png"}, "view.html.png", false},
        {{"-o", "-"}, nullptr, false},
        {{"--", "--html"}, nullptr, false},  // a word after "--": no country, refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        TempDir dir;
        write_world_files(dir, small_world());
        const RunResult run = run_map(dir, c.args, "3abc\n");
        if (c.args[0] == "--") {
            EXPECT_EQ(run.status, 1);
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string bytes = c.file == nullptr ? run.out : read_file(dir / c.file);
        EXPECT_EQ(is_page(bytes), c.page);
        if (c.file != nullptr) {
            EXPECT_EQ(entries(dir.path), (std::set<std::string>{"DATA", c.file}));
        }
        // The last line says where the page went and how large it is.
        const std::string wrote = c.file == nullptr || !c.page ? "" :
            "krvmap: wrote " + std::string(c.file) + " (HTML page, " + std::to_string(bytes.size()) + " bytes, country 3)\n";
        EXPECT_TRUE(run.err.size() >= wrote.size() && run.err.compare(run.err.size() - wrote.size(), wrote.size(), wrote) == 0)
            << run.err;
        if (c.file == nullptr) {
            EXPECT_FALSE(has(run.err, "krvmap: wrote")) << run.err;
        }
        if (c.page) {
            EXPECT_EQ(page_data(bytes)["country"], 3);
        }
    }
    TempDir dir;
    write_world_files(dir, small_world());
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-t", "--html", "DATA/krvsect"},
                                                  std::vector<std::string>{"-t", "-o", "sheet.html", "DATA/krvsect"}}) {
        const RunResult run = run_map(dir, args, "");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
                  "krvmap: -t draws PNG pictures only: a page shows one country's world");
        EXPECT_EQ(entries(dir.path), std::set<std::string>{"DATA"});
    }
}

// Every country's page of the eight-country world holds its printout's map
// cell for cell, as many census rows and ships as the printout lists, the
// owners only where the printout's map shows the cell (a player only its
// own), and the names its legend may give: a player's only its own.
TEST(MapPage, EachCountrysDataIsWhatItsPrintoutHolds) {
    if (password_mask != world_4242_password_mask) GTEST_SKIP() << "the world's passwords are masked with 13";
    World4242 world;
    for (const CountryPrintout& country : world_4242_printouts) {
        SCOPED_TRACE(country.country);
        const int p = country.country;
        const RunResult printout = run_program(KRVPRT_PATH, {}, country.keys, world.dir.path);
        const RunResult run = run_map(world.dir, {"-o", "page.html"}, country.keys);
        ASSERT_EQ(run.status, 0) << run.err;
        const json data = page_data(read_file(world.dir / "page.html"));
        ASSERT_TRUE(data.is_object());
        EXPECT_EQ(data["country"], p);
        std::string map;
        for (const std::string& row : printout_map(printout.out, p)) map += row;
        EXPECT_EQ(data["map"], map);
        const std::string owner = data["owner"];
        ASSERT_EQ(owner.size(), map.size());
        for (std::size_t cell = 0; cell < owner.size(); ++cell) {
            if (owner[cell] == '-') continue;
            EXPECT_NE(map[cell], ' ') << cell;
            EXPECT_TRUE(p == 0 ? owner[cell] != '0' : owner[cell] == '0' + p) << cell;
        }
        for (int n = 0; n < country_count; ++n) {
            // Every country of this world has a name: the deity's legend may give them all.
            EXPECT_EQ(!data["names"][n].is_null(), p == 0 || n == p) << n;
            if (!data["names"][n].is_null()) {
                EXPECT_EQ(data["names"][n], world.name(n));
            }
        }
        const std::string listed = data["census"]["listed"];
        const std::vector<std::string> census = report_lines(printout.out, "  sect  cmsgpob", " sector");
        std::size_t rows = 0;
        for (std::size_t at = 0; at < listed.size();) {
            const std::size_t end = std::min(listed.find(',', at), listed.size());
            const std::string run_text = listed.substr(at, end - at);
            const std::size_t tilde = run_text.find('~');
            if (run_text[0] == '1') rows += tilde == std::string::npos ? 1 : std::stoul(run_text.substr(tilde + 1));
            at = end + 1;
        }
        EXPECT_EQ(rows, census.size());
        const std::vector<std::string> ships = report_lines(printout.out, " No. type", " ship(s)");
        EXPECT_EQ(data["ships"]["rows"].size(), ships.size());
        EXPECT_EQ(data["ships"]["none"], has(printout.out, "You have no ships.\n"));
    }
}

// Every byte a data file can hold comes out as printable ASCII without a
// character that HTML or JSON give a meaning to ("<", ">", "&", quotes; a
// backslash only to begin an escape), so that nothing can close the data's
// element, open markup or end the string; and the script reads back the
// Latin-1 letter, or "?" for a control byte, as a terminal shows it.
TEST(MapPage, EveryByteOfADataTextIsSafeInThePage) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const char c = static_cast<char>(byte);
        char text[page_chars_per_byte + 1] = {};
        const std::string shown(text, page_text_at(text, &c, 1));
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(shown[i] >= 0x20 && shown[i] < 0x7F) << shown;
            EXPECT_EQ(std::strchr("<>&\"'", shown[i]), nullptr) << shown;
            if (shown[i] == '\\') {
                EXPECT_EQ(shown.compare(i, 4, "\\u00"), 0) << shown;
            }
        }
        const bool control = byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F);
        std::string letter = control ? "?" : std::string(1, c);
        if (!control && byte >= 0x80) letter = {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
        EXPECT_EQ(json::parse("\"" + shown + "\"").get<std::string>(), letter);
    }
}

// Only a page reads the ship file: one that cannot be read stops the page
// before it is written, with the reader's line, while the picture of the
// same world is drawn as ever; a damaged record is warned about as krvprt
// warns about it.
TEST(MapPage, OnlyThePageReadsTheShipFile) {
    TempDir dir;
    FixtureWorld world = small_world();
    world.ships = {make_ship(3, 99, 50, 10, 20)};
    write_world_files(dir, world);
    const RunResult warned = run_map(dir, {"-o", "page.html"}, "3abc\n");
    EXPECT_EQ(warned.status, 0) << warned.err;
    const std::string warning =
        "krvmap: warning: damaged file .\\DATA\\krvship, first bad record 0: ship type 99 is not in the table";
    EXPECT_TRUE(has(warned.err, warning)) << warned.err;
    const RunResult drawn = run_map(dir, {"-o", "picture.png"}, "3abc\n");
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_FALSE(has(drawn.err, "krvship")) << drawn.err;

    std::remove((dir / "DATA/krvship").c_str());
    mkdir((dir / "DATA/krvship").c_str(), 0755);
    const RunResult refused = run_map(dir, {"-o", "refused.html"}, "3abc\n");
    EXPECT_EQ(refused.status, 3);
    EXPECT_TRUE(has(refused.err, "krvmap: cannot read .\\DATA\\krvship")) << refused.err;
    EXPECT_FALSE(path_exists(dir / "refused.html"));
    EXPECT_EQ(run_map(dir, {"-o", "again.png"}, "3abc\n").status, 0);
}
