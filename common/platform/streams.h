// The standard streams as a program of the kit uses them: checked, so that
// no failed write to the console or the printout ever ends in success.
#pragma once

#include <cstdio>

// Called first thing in main: any of descriptors 0, 1 and 2 that is closed
// is opened on /dev/null, so that no data file ever takes one of them; an
// output stream that was closed is remembered as failed.
void prepare_standard_streams();

// Flushes the stream and tells whether everything written to it so far has
// gone out: 0 when it has, otherwise the system's error number of the first
// failure (EBADF for a stream that was closed when the program started).
// The stream's own error flag forgets the number, and a failed flush throws
// its buffer away, so for the standard streams the first number seen here is
// kept: called at each point where a program flushes anyway, it reports the
// failure that really happened.  A failure that only an automatic flush of a
// full buffer saw, with nothing written after it, is reported as EIO.
int stream_output_error(std::FILE* stream);

// Whether the stream writes to a terminal (a stream without a descriptor,
// such as one in memory, does not).
bool stream_is_terminal(std::FILE* stream);
