// What the shared cleanup list (portable/cleanup_list.cpp) asks of each
// system, and what it offers the Windows modules.  Private to the layer.
#pragma once

#include <platform/signals.h>

// Removes what the entry names (a folder only when it is empty), closing
// first what holds it open when the system needs that (Windows).  Safe in an
// ending handler: no allocation, no lock.
void remove_cleanup_entry_now(const char* path, CleanupKind kind, void* held_by);

// The file of an entry (the pointer add_cleanup_path gave) is held open by
// holder, or by nothing (nullptr).
void cleanup_entry_held_by(const char* path, void* holder);
// The same for every entry that names this path by same's rule.
void cleanup_entries_named_held_by(const char* path, bool (*same)(const char*, const char*), void* holder);
