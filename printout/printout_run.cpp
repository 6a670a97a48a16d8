// The printout's run order: banner, files, memory, the world, the choice of
// country, and the reports.  Each step returns exit_done or the status the
// run ends with, its message already printed.

#include "printout_run.h"

#include <cstdio>

#include <kit/program_info.h>
#include <kravon/country_choice.h>

#include "census.h"
#include "country_map.h"
#include "printout_state.h"
#include <kravon/record_access.h>
#include "ship_report.h"
#include "world_loading.h"

namespace {

// Loads the world into shared state, settles which country is printed, then writes the reports
// from that state. The country number indexes the nation array, so loading has to come before the
// choice, and the choice before any report.
constexpr char author_credit[] = "the Kravon administration team";

int load_world() {
    int status = open_data_files();
    // Nothing after the opens needs the kit's group, whatever they came to.
    if (!give_up_group(printout_program_info)) return exit_record_unreadable;
    if (status != exit_done) return status;
    std::fputs("\nLooking for memory... \n", printout_streams.console);
    status = obtain_world_memory();
    if (status == exit_done) status = load_sector_file();
    if (status == exit_done) status = load_nation_file();
    if (status != exit_done) return status;
    check_nation_array();
    return check_ship_file();
}

}  // namespace

int run_printout(int argc, char** argv) {
    std::FILE* const out = printout_streams.printout;
    std::fprintf(printout_streams.console, "KRAVON Printout Utility: by %s\n", author_credit);
    const int loaded = load_world();
    if (loaded != exit_done) return loaded;

    const int16_t p = choose_country(argc, argv, {out, printout_streams.console});
    // A negative number must stop here, before it indexes nation_array; 0 is the deity and goes
    // on.
    if (p < 0) return exit_choice_refused;
    // Set before the map is printed, because fill_map_buffer frames the view around this origin.
    current_origin_x = nation_array[p].origin_x;
    current_origin_y = nation_array[p].origin_y;

    std::fputs("\nPlease wait.  I'm a little busy right now.\n", printout_streams.console);
    std::fprintf(out, "Printout for player # %d\n", p);
    print_country_map(out, p);
    print_census(out, p);
    const int ships = print_ship_report(out, p);
    // On failure the map and census are already out; only the closing lines are left off.
    if (ships != exit_done) return ships;
    std::fputs("Nation...\n", out);
    std::fputs("Naval...\n", out);
    std::fputs("Power...\n", out);
    return exit_done;
}
