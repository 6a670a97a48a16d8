// Writing a file that appears only when it is complete: the bytes go to a
// temporary file beside the target, which is renamed onto the target's name
// at the end.  A failed or abandoned write leaves no half file, and a file
// that already has the name is replaced only at that last step.
#pragma once

#include <cstdio>
#include <string>

struct ReplacingFile {
    std::FILE* stream;  // nullptr when the temporary file could not be made
    std::string temporary_path;
    std::string final_path;
    char* cleanup_entry;  // the temporary name on the signal module's cleanup list
};

// Creates the temporary file in the target's directory, readable and
// writable as the umask allows.  On failure stream is nullptr and the
// returned value is the errno.
int begin_replacing_file(const std::string& final_path, ReplacingFile& file);

// Flushes and closes the stream and renames the temporary file onto the
// target.  0 when the target now holds every byte written, otherwise the
// errno of the first failure, and the temporary file is gone.  The data is
// not forced to the disk first: the rename protects against a run that
// fails or is stopped, which is what a picture needs, not against the
// machine losing power, which would cost a disk flush on every run.
int finish_replacing_file(ReplacingFile& file);

// Closes and removes the temporary file; the target stays as it was.
void abandon_replacing_file(ReplacingFile& file);

