// The printout's run, from the banner to the last report.
#pragma once

// Runs the printout with the command line argc, argv, its texts on
// printout_streams, and returns the exit status.  It ends nothing itself,
// so that a test or a fuzzer can drive whole runs in one process; main
// checks the standard streams afterwards.
int run_printout(int argc, char** argv);
