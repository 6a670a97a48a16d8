// The standard streams as a program of the kit uses them: checked, so that
// no failed write to the console or the printout ever ends in success.
#pragma once

#include <cstddef>
#include <cstdio>

// Called first thing in main: any of descriptors 0, 1 and 2 that is closed
// is opened on /dev/null, so that no data file ever takes one of them; an
// output stream that was closed is remembered as failed.
void prepare_standard_streams();

// Whether one of descriptors 0 to 2 was closed when the program started
// (prepare_standard_streams then opened it on /dev/null), or was open only in
// the direction it is not used in, as the C library opens a closed one before
// main for a program installed setgid (/dev/null for writing as standard
// input, /dev/full for reading as standard output and error).
bool standard_stream_was_closed();

// Flushes the stream and tells whether everything written to it so far has
// gone out: 0 when it has, otherwise the system's error number of the first
// failure (EBADF for a stream that was closed when the program started).
// The stream's own error flag forgets the number, and a failed flush throws
// its buffer away, so for the standard streams the first number seen here is
// kept: called at each point where a program flushes anyway, it reports the
// failure that really happened.  A failure that only an automatic flush of a
// full buffer saw, with nothing written after it, is reported as EIO.
int stream_output_error(std::FILE* stream);

// The error number of a write to a stream that has just failed: errno, with
// a pipe whose reader has gone reported as EPIPE on every system (Windows
// reports it in words of its own).  EIO when nothing says more.
int failed_write_error();

// Whether the stream writes to a terminal (a stream without a descriptor,
// such as one in memory, does not).
bool stream_is_terminal(std::FILE* stream);

// Whether the stream is a terminal that shows UTF-8, so that the kit's
// Latin-1 texts must be translated on their way there: a Windows console set
// to code page 65001.  A POSIX terminal gets the bytes as they are.
bool stream_takes_utf8(std::FILE* stream);

// Writes the bytes in one piece, after what the stream holds: a UTF-8
// console takes a letter's two bytes only together, and Windows' C runtime
// may hand a console its bytes one by one (Wine's does).  Anywhere but at a
// Windows console this is fwrite, whose failure the stream keeps.
void stream_write_whole(std::FILE* stream, const char* bytes, std::size_t count);
