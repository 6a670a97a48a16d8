// Writing a file that appears only when it is complete: the bytes go to a
// temporary file beside the target, which is renamed onto the target's name
// at the end.  A failed or abandoned write leaves no half file, and a file
// that already has the name is replaced only at that last step.
//
// Only a regular file or a symbolic link is ever replaced (the link itself,
// never what it points to): a directory, a FIFO, a socket or a device at the
// name is refused before anything is written, since renaming onto it would
// take the place of what other programs use there.
#pragma once

#include <cstdio>
#include <string>

struct ReplacingFile {
    std::FILE* stream;  // nullptr when the temporary file could not be made
    std::string temporary_path;
    std::string final_path;
    char* cleanup_entry;  // the temporary name on the signal module's cleanup list
};

// Why a file cannot be put at a path: the errno of a folder that is missing,
// is no folder or cannot be written into (error), or what stands at the path
// when it is neither a regular file nor a symbolic link (not_regular: "a
// directory", "a FIFO", "a socket", "a device").  Both are empty when it can.
struct ReplacingCheck {
    int error;
    const char* not_regular;
    bool ok() const { return error == 0 && not_regular == nullptr; }
};

// Whether begin_replacing_file could start at final_path, looked at without
// making anything, so that a program can refuse before it asks or computes.
ReplacingCheck check_replacing_file(const std::string& final_path);

// Checks as check_replacing_file does, then creates the temporary file in the
// target's folder, readable and writable as the umask allows.  Its name is
// "." + stem + "-" and six characters, whatever the target's name, so that a
// target name of any legal length leaves a legal temporary name.  On failure
// stream is nullptr and nothing was made.
ReplacingCheck begin_replacing_file(const std::string& final_path, const char* stem, ReplacingFile& file);

// Flushes and closes the stream and renames the temporary file onto the
// target.  0 when the target now holds every byte written, otherwise the
// errno of the first failure, and the temporary file is gone.  The data is
// not forced to the disk first: the rename protects against a run that
// fails or is stopped, which is what a picture needs, not against the
// machine losing power, which would cost a disk flush on every run.
int finish_replacing_file(ReplacingFile& file);

// Closes and removes the temporary file; the target stays as it was.
void abandon_replacing_file(ReplacingFile& file);
