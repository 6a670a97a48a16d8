/*
 * Bytes written for each kind of file gather in that kind's buffer and go on to the target when
 * more arrive than fit, or at the final flush. A run begins with start_loaded_files and must end
 * with loaded_flush, since the last bytes of a file otherwise stay in its buffer. The first
 * failure is kept and makes later makes and writes return false.
 */
#include "loaded_files.h"

#include <cstring>

namespace {

ChangeResult done() { return {Change::done, "", ""}; }

bool failed(LoadedFiles& files, const ChangeResult& result) {
    if (result.change == Change::done) return false;
    if (files.failure.change == Change::done) files.failure = result;
    return true;
}

bool hand_over(LoadedFiles& files, int kind) {
    // An empty buffer costs no call to the target, but still reports an earlier failure.
    if (files.used[kind] == 0) return files.failure.change == Change::done;
    const std::size_t count = files.used[kind];
    files.used[kind] = 0;
    return !failed(files, files.target->append(kind, files.buffer[kind], count));
}

ChangeResult stage_file(int kind) { return stage_world_file(kind, false); }

ChangeResult append_staged(int kind, const void* bytes, std::size_t count) {
    return write_staged_file(kind, bytes, count);
}

// Earlier bytes stay, so clear_memory_files has to come between two runs.
ChangeResult make_in_memory(int kind) {
    memory_made[kind] = true;
    return done();
}

ChangeResult append_in_memory(int kind, const void* bytes, std::size_t count) {
    memory_files[kind].append(static_cast<const char*>(bytes), count);
    return done();
}

}  // namespace

const FileTarget staged_world_target = {stage_file, append_staged};
const FileTarget memory_target = {make_in_memory, append_in_memory};
std::string memory_files[world_file_count];
bool memory_made[world_file_count];

void clear_memory_files() {
    for (int kind = 0; kind < world_file_count; ++kind) {
        memory_files[kind].clear();
        memory_made[kind] = false;
    }
}

void start_loaded_files(LoadedFiles& files, const FileTarget& target) {
    files.target = &target;
    files.failure = done();
    for (int kind = 0; kind < world_file_count; ++kind) {
        files.made[kind] = false;
        files.used[kind] = 0;
    }
}

bool loaded_make(LoadedFiles& files, int kind) {
    if (files.failure.change != Change::done) return false;
    if (files.made[kind]) return true;
    // Marked before the call, so the target is asked at most once for each kind.
    files.made[kind] = true;
    return !failed(files, files.target->make(kind));
}

bool loaded_write(LoadedFiles& files, int kind, const void* bytes, std::size_t count) {
    // A write of zero bytes still makes the file.
    if (!loaded_make(files, kind)) return false;
    const auto* from = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        // From an empty buffer, 70000 bytes fill 65536, hand those over and leave 4464 waiting.
        if (files.used[kind] == loaded_buffer_size && !hand_over(files, kind)) return false;
        const std::size_t room = loaded_buffer_size - files.used[kind];
        const std::size_t piece = count < room ? count : room;
        std::memcpy(files.buffer[kind] + files.used[kind], from, piece);
        files.used[kind] += piece;
        from += piece;
        count -= piece;
    }
    return true;
}

bool loaded_flush(LoadedFiles& files) {
    for (int kind = 0; kind < world_file_count; ++kind) {
        if (!hand_over(files, kind)) return false;
    }
    return files.failure.change == Change::done;
}
