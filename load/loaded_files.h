// The files a document gives, written as the document is read: each through
// a buffer of its own into its target, so that a million ships cost one
// buffer, not a million records.  The target of krvload is the world's
// replacement (staged files that reach the world's names only when the whole
// document has been checked); tests and fuzz targets keep the files in memory.
#pragma once

#include <cstddef>
#include <string>

#include <kit/world_replacement.h>
#include <kravon/world_reading.h>

struct FileTarget {
    // The file of this kind is made, before its first bytes (or empty).
    ChangeResult (*make)(int kind);
    ChangeResult (*append)(int kind, const void* bytes, std::size_t count);
};

constexpr std::size_t loaded_buffer_size = 64 * 1024;

struct LoadedFiles {
    const FileTarget* target;
    bool made[world_file_count];
    std::size_t used[world_file_count];
    ChangeResult failure;  // the first failure of the target, Change::done while there is none
    unsigned char buffer[world_file_count][loaded_buffer_size];
};

void start_loaded_files(LoadedFiles& files, const FileTarget& target);
// false once the target has failed (files.failure says how).
bool loaded_make(LoadedFiles& files, int kind);
bool loaded_write(LoadedFiles& files, int kind, const void* bytes, std::size_t count);
// Everything buffered handed to the target.
bool loaded_flush(LoadedFiles& files);

// The world's replacement as a target: each file staged at its first bytes.
extern const FileTarget staged_world_target;

// A target in memory: memory_files[kind] holds what was written, and
// memory_made[kind] whether the file was made.
extern std::string memory_files[world_file_count];
extern bool memory_made[world_file_count];
void clear_memory_files();
extern const FileTarget memory_target;
