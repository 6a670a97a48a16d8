// KRVPRT, the printout utility: the state of one country, for a printer or a file.
//
// The reports go to standard output, so that `krvprt > printout.txt` catches
// exactly the printout; the banner, the prompts and the progress messages go
// to standard error and stay on the console.  No data file is ever written:
// all three are opened for reading only.

#include <cstdio>

#include <kravon/country_choice.h>
#include <kravon/program_info.h>

#include "census.h"
#include "country_map.h"
#include "printout_state.h"
#include <kravon/record_access.h>
#include "ship_report.h"
#include "world_loading.h"

namespace {

constexpr char author_credit[] = "the Kravon administration team";

}  // namespace

int main(int argc, char** argv) {
    if (const int status = answer_help_or_version(argc, argv, printout_program_info); status >= 0) return status;
    std::fprintf(stderr, "KRAVON Printout Utility: by %s\n", author_credit);
    open_data_files();

    std::fputs("\nLooking for memory... \n", stderr);
    obtain_world_memory();
    load_sector_file();
    read_all_nations();
    check_nation_array();
    check_ship_file();

    const int16_t p = choose_country(argc, argv, {stdout, stderr});
    if (p < 0) return exit_choice_refused;
    current_origin_x = nation_array[p].origin_x;
    current_origin_y = nation_array[p].origin_y;

    std::fputs("\nPlease wait.  I'm a little busy right now.\n", stderr);
    std::printf("Printout for player # %d\n", p);
    print_country_map(stdout, p);
    print_census(stdout, p);
    print_ship_report(stdout, p);
    std::fputs("Nation...\n", stdout);
    std::fputs("Naval...\n", stdout);
    std::fputs("Power...\n", stdout);
    return exit_done;
}
