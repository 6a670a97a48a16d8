// The signal module's cleanup list, the same on every system: fixed memory
// that an ending handler can read at any moment, newest entry last.  Only
// how an entry's path is removed is the system's (cleanup.h).
//
// Entries are taken from the front and the count only ever grows within a
// run, so a handler walking the list from the newest entry down sees every
// entry that counts; an entry's text is whole before the entry counts.

#include <platform/signals.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <platform/portable/cleanup.h>

namespace {

struct CleanupEntry {
    char path[cleanup_path_capacity];
    CleanupKind kind;
    std::atomic<void*> held_by;  // what holds the file open (Windows), or nullptr
    volatile sig_atomic_t in_use;
};

struct CleanupList {
    CleanupEntry entries[cleanup_capacity];
    volatile sig_atomic_t count;
};

CleanupList cleanup_list = {};

void remove_entry(CleanupEntry& entry) {
    remove_cleanup_entry_now(entry.path, entry.kind, entry.held_by.exchange(nullptr));
    entry.in_use = 0;
}

}  // namespace

char* add_cleanup_path(const std::string& path, CleanupKind kind) {
    if (path.empty() || path.size() + 1 > cleanup_path_capacity) return nullptr;
    // Entries dropped at the end of the list are taken again; the count is
    // raised only once the entry's text is whole.
    int slot = cleanup_list.count;
    while (slot > 0 && cleanup_list.entries[slot - 1].in_use == 0) --slot;
    if (slot >= cleanup_capacity) return nullptr;
    CleanupEntry& entry = cleanup_list.entries[slot];
    entry.in_use = 0;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    std::memcpy(entry.path, path.c_str(), path.size() + 1);
    entry.kind = kind;
    entry.held_by = nullptr;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    entry.in_use = 1;
    cleanup_list.count = slot + 1;
    return entry.path;
}

void drop_cleanup_path(const char* path) {
    for (int i = 0; i < cleanup_list.count; ++i) {
        if (cleanup_list.entries[i].path == path) {
            cleanup_list.entries[i].held_by = nullptr;
            cleanup_list.entries[i].in_use = 0;
        }
    }
}

void remove_cleanup_path(const char* path) {
    for (int i = 0; i < cleanup_list.count; ++i) {
        CleanupEntry& entry = cleanup_list.entries[i];
        if (entry.path == path && entry.in_use != 0) remove_entry(entry);
    }
}

void remove_cleanup_paths() {
    const int saved = errno;
    for (int i = cleanup_list.count; i-- > 0;) {
        CleanupEntry& entry = cleanup_list.entries[i];
        if (entry.in_use != 0) remove_entry(entry);
    }
    cleanup_list.count = 0;
    errno = saved;
}

void cleanup_entry_held_by(const char* path, void* holder) {
    for (int i = 0; i < cleanup_list.count; ++i) {
        if (cleanup_list.entries[i].path == path) cleanup_list.entries[i].held_by = holder;
    }
}

void cleanup_entries_named_held_by(const char* path, bool (*same)(const char*, const char*), void* holder) {
    for (int i = 0; i < cleanup_list.count; ++i) {
        CleanupEntry& entry = cleanup_list.entries[i];
        if (entry.in_use != 0 && same(entry.path, path)) entry.held_by = holder;
    }
}
