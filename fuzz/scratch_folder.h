// The folder of its own that a fuzz target works in, for the targets whose
// code under test reads and writes DATA/ of the current folder.
//
// Such a target changes its working folder, and libFuzzer takes the paths
// on its command line (the corpus folders, -artifact_prefix=, -dict=, ...)
// as the user gave them: relative ones would then name places inside the
// scratch folder.  So LLVMFuzzerInitialize makes them absolute first, from
// the folder the run was started in, and findings land there unless the
// command line says otherwise.
//
// The scratch folder goes when the process ends, however it ends: libFuzzer
// leaves by _Exit after a crash, a timeout or a Ctrl-C, past every atexit
// handler, so the removal is left to a small keeper process that waits for
// the target to be gone.
#pragma once

#include <string>

// Every path on libFuzzer's command line made absolute, and
// -artifact_prefix= set to the current folder when it is not given.
// argv[0] is kept as it is (libFuzzer insists on that).
void make_fuzzer_paths_absolute(int* argc, char*** argv);

// A new empty folder named after the target, below /dev/shm when in_memory
// and that is writable, otherwise below $TMPDIR or /tmp; removed with all it
// holds once this process has ended.  Call it from LLVMFuzzerInitialize,
// while the process has one thread.
std::string make_scratch_folder(const char* name, bool in_memory);

// The working folder changed to the scratch folder, at the first input:
// libFuzzer itself still writes into the folder it was started in before
// that (with -jobs, the logs fuzz-N.log, and there the first input never
// comes).
void enter_scratch_folder(const std::string& folder);
