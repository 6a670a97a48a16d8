// Opening a data file of a world for reading only, as every reader of a
// world does it (the printout, the map, the dump): never blocking, and never
// taking anything but a regular file for a data file.
#pragma once

#include <cstdio>
#include <string>

struct OpenedDataFile {
    int handle;              // the descriptor, or -1
    int error;               // errno of a failed open (ENOENT: the file is missing), else 0
    const char* not_regular; // for a file that exists but is no regular file: what it is ("a directory", ...)
};

// Opens host_path read-only with O_NONBLOCK (so a FIFO cannot hang the open),
// checks with fstat that it is a regular file and then clears O_NONBLOCK.
OpenedDataFile open_data_file(const std::string& host_path);

// The reason of a failed open in words: strerror of error, or "is <not_regular>, not a data file".
std::string open_failure_reason(const OpenedDataFile& opened);

// Whether the stream writes to a terminal (a stream without descriptor, such
// as one in memory, does not).
bool stream_is_terminal(std::FILE* stream);
