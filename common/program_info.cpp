/*
 * Holds the name, help text and output-failure exit code of krvcre and krvprt, and answers a lone
 * --help or --version from them. The caller passes its own record with argc and argv, and goes on
 * with its normal work when it gets -1 back.
 */
#include <kravon/program_info.h>

#include <cstdio>
#include <cstring>

#include <kravon/platform/streams.h>
#include <kravon/version.h>

// Adjacent literals join into one usage string. The last field is the exit code returned when that
// text cannot be written.
const ProgramInfo creator_program_info = {
    "krvcre",
    "Usage: krvcre [randnum] [-s=sectfil] [-trace] [-cream] [-debug]\n"
    "              [-Sxx] [-Mxx] [-Lxx] [-Vxx] [-Pxx] [-Ixx]\n"
    "       krvcre --help | --version\n"
    "Makes a new world in DATA/ below the current directory.\n"
    "\t[randnum]\trandom seed\n"
    "\t[-s=sectfil]\ttrial world\n"
    "\t[-trace]\tdisplay world as it is made\n"
    "\t[-cream]\tcream the old world and make new one\n"
    "\t[-debug]\tdisplay debug info\n"
    "\t[-Mxx]\t\txx is percent of mountains\n"
    "\t[-Lxx]\t\txx is percent of wilderness\n"
    "\t[-Sxx]\t\txx is percent of sea\n"
    "\t[-Vxx]\t\txx is number of volcanos\n"
    "\t[-Pxx]\t\txx is likelyhood of gold\n"
    "\t[-Ixx]\t\txx is likelyhood of iron\n"
    "See krvcre(1).\n",
    1,
};

// Here a failed write of the help or version text gives 4, where krvcre gives 1.
const ProgramInfo printout_program_info = {
    "krvprt",
    "Usage: krvprt [country]\n"
    "       krvprt --help | --version\n"
    "Prints the map, census and ship report of one country of the world in\n"
    "DATA/ below the current directory to standard output; asks for the\n"
    "country number and its password on the console.  With an argument, the\n"
    "last one names the country to print.\n"
    "See krvprt(1).\n",
    4,
};

// Returns -1 when nothing was answered, otherwise the exit code for the program.
int answer_help_or_version(int argc, char** argv, const ProgramInfo& program) {
    // The option counts only when it stands alone: "krvcre --help 5" has argc 3 and is left to the
    // caller.
    if (argc != 2) return -1;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(program.usage, stdout);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s (Kravon administration kit) %s\n", program.name, kit_version);
    } else {
        return -1;
    }
    // Printed text may still sit in the buffer, so success is decided here, not by the print
    // calls.
    const int error = stream_output_error(stdout);
    if (error == 0) return 0;
    std::fprintf(stderr, "%s: standard output could not be written: %s\n", program.name, std::strerror(error));
    return program.output_failed_exit;
}
