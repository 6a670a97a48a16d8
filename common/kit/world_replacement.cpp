#include <kit/world_replacement.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <kit/replacement_journal.h>
#include <platform/folder_lock.h>
#include <platform/privilege.h>
#include <platform/signals.h>
#include <platform/staging.h>

namespace {

struct StagedWorldFile {
    std::string entry;  // its name in the world's folder, in the case found there
    bool listed;        // the folder held an entry of that name when the change began
    bool replaces;      // something of that name is there and is replaced
    int handle;         // the staged file, -1 until it is made
    bool has_content;   // flushed to disk before the move
    ContentDigest content;  // what the journal tells it by
};

struct WorldChange {
    int handle = -1;       // the world's folder, opened
    int making_lock = -1;  // held for the whole change
    std::string host_path;
    std::vector<char*> made_entries;  // the folder and its lock file on the cleanup list, when this change made them
    StagedWorldFile files[world_file_count];
};

WorldChange change;

// The entry of that name exactly, or else the first one that differs only in case.
void find_entry(StagedWorldFile& file, const std::string& wanted, const std::vector<std::string>& entries) {
    file.entry = wanted;
    file.listed = false;
    for (const std::string& entry : entries) {
        if (entry == wanted) {
            file.listed = true;
            return;
        }
    }
    for (const std::string& entry : entries) {
        if (same_dos_name(entry, wanted)) {
            file.entry = entry;
            file.listed = true;
            return;
        }
    }
}

// A trial world's new file is readable and writable by everyone the umask
// allows, and always by its owner, so that the next run can replace it.
unsigned new_file_mode() { return (0666u & ~file_creation_mask()) | 0600u; }

// A world is closed to everyone but its maker and, where the host has the
// kit's group, that group, whatever the umask: the nation file holds every
// country's password, masked by a byte every copy of the kit knows.  The
// folder is setgid, so that the files the game's other programs make in it
// belong to the group too.
FileAccess world_folder_access() {
    const int group = kit_group();
    return group >= 0 ? FileAccess{02770, -1, group} : FileAccess{0700};
}

FileAccess new_world_file_access() {
    const int group = kit_group();
    return group >= 0 ? FileAccess{0660, -1, group} : FileAccess{0600};
}

// A file that replaces one keeps its owner, its group and its bits, but
// never gives others what the old one gave them.
FileAccess replacing_world_file_access(const EntryStatus& old) {
    return {old.mode & ~static_cast<unsigned>(07), old.owner, old.group};
}

ChangeResult done() { return {Change::done, "", ""}; }

ChangeResult folder_failed(int error) { return {Change::folder_unusable, world_folder_path, std::strerror(error)}; }

ChangeResult write_failed(const std::string& shown, int error) { return {Change::write_failed, shown, std::strerror(error)}; }

// The world's folder's entries, read again after a change of them.
int list_folder(std::vector<std::string>& entries) { return folder_entries(change.handle, entries); }

// What killed runs left, finished or removed before anything is staged; the
// caller holds the exclusive reading lock.  The entries are listed again.
ChangeResult recover_leftovers(const char* program, std::vector<std::string>& entries) {
    RecoveryScene scene{program, stderr, change.host_path, world_folder_path, {}, true, false};
    for (const WorldFileEntry& file : world_file_table) scene.world_paths.push_back(file.path);
    const Recovery recovery = recover_interrupted_changes(scene, entries);
    if (recovery != Recovery::done) return {Change::recovery_stopped, world_folder_path, ""};
    if (const int error = list_folder(entries); error != 0) {
        return {Change::folder_unreadable, world_folder_path, std::strerror(error)};
    }
    return done();
}

// The making lock taken, the folder's entries found and whatever killed runs
// left finished or removed.  Where the folder holds a staging folder, the
// making lock is taken under the exclusive reading lock, which is let go only
// once it is finished or removed: so whoever finds a staging folder while a
// maker holds the making lock knows that no killed run's change is left
// beside it.  A folder without one (the usual case) takes no reader's turn.
ChangeResult take_world_folder(const char* program, std::vector<std::string>& entries, int& moving) {
    if (const int error = list_folder(entries); error != 0) {
        return {Change::folder_unreadable, world_folder_path, std::strerror(error)};
    }
    if (names_staging_folder(entries) && (moving = lock_world_for_moving(change.host_path)) < 0) {
        return folder_failed(errno);
    }
    change.making_lock = lock_world_for_making(change.host_path, new_world_file_access());
    if (change.making_lock < 0) {
        const int error = errno;
        // Another maker holds it and may be working in it: leave it alone.
        if (error == EWOULDBLOCK) return {Change::another_maker, world_folder_path, ""};
        return folder_failed(error);
    }
    // Listed again under the making lock: a folder seen only now (its maker
    // ended between the two listings) is finished or removed all the same.
    if (const int error = list_folder(entries); error != 0) {
        return {Change::folder_unreadable, world_folder_path, std::strerror(error)};
    }
    if (!names_staging_folder(entries)) return done();
    if (moving < 0 && (moving = lock_world_for_moving(change.host_path)) < 0) return folder_failed(errno);
    return recover_leftovers(program, entries);
}

}  // namespace

std::string staging_folder_reason(const std::string& reason) {
    return "cannot make a staging folder in " + std::string(world_folder_path) + ": " + reason;
}

ChangeResult begin_world_change(const char* program) {
    int lookup_error = 0;
    change.host_path = dos_path_to_host(world_folder_path, lookup_error);
    if (lookup_error != 0) return {Change::folder_unreadable, world_folder_path, std::strerror(lookup_error)};
    if (entry_status(change.host_path).kind == EntryKind::missing) {
        // A folder this change makes, and the making lock's file in it, go
        // again with everything else when the change does not succeed.
        char* made = add_cleanup_path(change.host_path, CleanupKind::folder);
        const int error = make_folder(change.host_path, world_folder_access());
        if (error != 0 && error != EEXIST) {
            drop_cleanup_path(made);
            return {Change::folder_not_made, world_folder_path, std::strerror(error)};
        }
        if (error == EEXIST) {
            drop_cleanup_path(made);
        } else {
            change.made_entries.push_back(made);
            change.made_entries.push_back(add_cleanup_path(change.host_path + "/" + making_lock_name, CleanupKind::file));
        }
    }
    change.handle = folder_open(change.host_path);
    if (change.handle < 0) return folder_failed(file_last_error());
    staging_use_folder(change.handle, change.host_path, program);
    std::vector<std::string> entries;
    int moving = -1;
    const ChangeResult taken = take_world_folder(program, entries, moving);
    unlock_world(moving);
    if (taken.change != Change::done) return taken;
    for (int kind = 0; kind < world_file_count; ++kind) {
        StagedWorldFile& file = change.files[kind];
        file.handle = -1;
        file.has_content = false;
        file.replaces = false;
        start_digest(file.content);
        find_entry(file, dos_file_name(world_file_table[kind].path), entries);
    }
    return done();
}

bool world_file_listed(int kind) { return change.files[kind].listed; }

bool any_world_file_listed() {
    for (const StagedWorldFile& file : change.files) {
        if (file.listed) return true;
    }
    return false;
}

void warn_about_leftover(const char* program, const ChangeResult& result) {
    std::fprintf(stderr,
                 "%s: warning: the new world is in place, but its staging folder in %s could not be removed (%s); "
                 "the next program of the kit removes it\n",
                 program, result.shown_name.c_str(), result.reason.c_str());
}

void end_world_change() {
    for (StagedWorldFile& file : change.files) {
        if (file.handle >= 0) file_close(file.handle);
        file.handle = -1;
    }
    staging_finish();
    // Newest first: the lock's file, then the folder.
    for (auto made = change.made_entries.rbegin(); made != change.made_entries.rend(); ++made) remove_cleanup_path(*made);
    change.made_entries.clear();
    if (change.handle >= 0) file_close(change.handle);
    change.handle = -1;
    unlock_world(change.making_lock);
    change.making_lock = -1;
}

ChangeResult examine_replaced_name(const std::string& shown_name, const EntryStatus& status, bool refuse_existing,
                                   unsigned& mode) {
    mode = new_file_mode();
    if (status.error != 0) return {Change::file_unusable, shown_name, std::strerror(status.error)};
    if (status.kind == EntryKind::missing) return done();
    if (refuse_existing) return {Change::exists, shown_name, ""};
    if (status.kind != EntryKind::regular && status.kind != EntryKind::link) {
        return {Change::file_unusable, shown_name, std::string("is ") + entry_kind_text(status.kind) + ", not a regular file"};
    }
    if (status.kind == EntryKind::regular) mode = status.mode;
    return done();
}

ChangeResult stage_world_file(int kind, bool refuse_existing) {
    StagedWorldFile& file = change.files[kind];
    const char* shown = world_file_table[kind].path;
    const EntryStatus status =
        file.listed ? entry_status_at(change.handle, file.entry) : EntryStatus{EntryKind::missing, 0, 0};
    unsigned mode = 0;
    const ChangeResult examined = examine_replaced_name(shown, status, refuse_existing, mode);
    if (examined.change != Change::done) return examined;
    file.replaces = status.kind != EntryKind::missing;
    const FileAccess access =
        status.kind == EntryKind::regular ? replacing_world_file_access(status) : new_world_file_access();
    bool folder_failed = false;
    file.handle = staging_create(file.entry, access, folder_failed);
    if (file.handle < 0) {
        const std::string reason = std::strerror(file_last_error());
        return {Change::file_unusable, shown, folder_failed ? staging_folder_reason(reason) : reason};
    }
    return done();
}

ChangeResult write_staged_file(int kind, const void* bytes, std::size_t count) {
    StagedWorldFile& file = change.files[kind];
    if (file_write(file.handle, bytes, count) != static_cast<long>(count)) {
        return write_failed(world_file_table[kind].path, file_last_error());
    }
    file.has_content = file.has_content || count > 0;
    add_to_digest(file.content, bytes, count);
    if (count > 0) file_start_sync(file.handle);
    return done();
}

ChangeResult put_staged_files_in_place() {
    std::vector<StagedMove> moves;
    std::vector<JournalEntry> journal;
    std::vector<int> kinds;
    for (int kind = 0; kind < world_file_count; ++kind) {
        const StagedWorldFile& file = change.files[kind];
        if (file.handle < 0) continue;
        if (file.has_content) {
            const int error = file_sync(file.handle);
            if (error != 0) return write_failed(world_file_table[kind].path, error);
        }
        moves.push_back({file.entry, file.replaces});
        journal.push_back({file.entry, file.content.size, digest_value(file.content), file.replaces});
        kinds.push_back(kind);
    }
    // A document that gives no file has nothing to move, and no staging
    // folder to write a journal into: the world stands as it was.
    const PlacedFiles placed =
        moves.empty() ? PlacedFiles{0, -1, false, 0} : staging_move_into_place(moves, journal_text(journal));
    if (placed.error != 0) {
        const bool a_file = placed.failed >= 0 && placed.failed < static_cast<int>(kinds.size());
        const std::string shown = a_file ? world_file_table[kinds[placed.failed]].path : world_folder_path;
        if (!placed.left_to_finish) return write_failed(shown, placed.error);
        // The folder this change made holds the new world's journal now.
        for (char* made : change.made_entries) drop_cleanup_path(made);
        change.made_entries.clear();
        return {Change::left_to_finish, shown, std::strerror(placed.error)};
    }
    const int cleanup = staging_finish();
    const int left = placed.journal_left != 0 ? placed.journal_left : cleanup;
    for (char* made : change.made_entries) drop_cleanup_path(made);
    change.made_entries.clear();
    if (left != 0) return {Change::done_with_leftover, world_folder_path, std::strerror(left)};
    return done();
}
