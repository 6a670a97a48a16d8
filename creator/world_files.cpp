// The world's files, replaced whole or not at all.
//
// A creation holds the making lock on DATA for its whole run, so that two
// creators never build one world at once; readers are held back only while
// the finished files are moved into place.  Each file is made at its turn
// under its own name in a staging folder inside DATA, and only when every
// file is complete, flushed to disk and the console output has gone out are
// they moved onto their names, all or none.  Until then nothing of the old
// world changes: a refusal, a failure or a signal leaves it byte for byte as
// it was.  Messages always name the files as the world knows them
// (".\DATA\krvsect"), never the staging names.
//
// A name is replaced as it is found: a world copied from DOS as DATA/KRVNAT is
// replaced as DATA/KRVNAT, and a regular file keeps its permission bits.  A
// symbolic link is replaced by a regular file (the move replaces the link,
// never its target); nothing is ever opened through one, and no final name
// is ever opened at all, only looked at.  A directory, FIFO, device or socket
// where a world file belongs fails the creation.

#include "creation.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <platform/files.h>
#include <platform/folder_lock.h>
#include <platform/signals.h>
#include <platform/staging.h>
#include <platform/streams.h>
#include <kravon/tables.h>
#include <kravon/wu.h>

namespace {

constexpr char world_folder_name[] = ".\\DATA";

struct WorldFile {
    std::string shown_name;  // as the world names it, or a trial path as given
    std::string entry;       // its name in DATA, in the case found there
    bool listed;             // DATA held an entry of that name when the run began
    bool replaces;           // something of that name is there and is replaced
    int handle;              // the staged file, -1 until it is made
    bool has_content;        // flushed to disk before the move
};

struct WorldFolder {
    int handle;             // DATA, opened; -1 in a trial run
    int making_lock;        // held for the whole run
    std::string host_path;  // DATA as this system names it
    std::vector<char*> made_entries;  // DATA and its lock file on the cleanup list, when this run made them
    WorldFile files[world_file_count];
};

WorldFolder folder = {-1, -1, "", {}, {}};

std::string last_component(const std::string& shown) {
    const std::size_t cut = shown.find_last_of("\\/");
    return cut == std::string::npos ? shown : shown.substr(cut + 1);
}

std::string shown_name_of(const Creation& creation, int slot) {
    switch (slot) {
        case slot_nation: return nation_file_path;
        case slot_sector: return creation.sector_path;
        case slot_ship: return ship_file_path;
        case slot_treaty: return treaty_file_path;
        case slot_loan: return loan_file_path;
        case slot_news: return news_file_path;
        case slot_log: return creation_log_path;
        default: return telegram_name(static_cast<int16_t>(country_count - 1 - (slot - slot_telegram_first)));
    }
}

// DOS matches names without regard to case: the entry of that name exactly,
// or else the first one that differs only in case.
void find_entry(WorldFile& file, const std::vector<std::string>& entries) {
    const std::string wanted = last_component(file.shown_name);
    file.entry = wanted;
    file.listed = false;
    for (const std::string& entry : entries) {
        if (entry == wanted) {
            file.listed = true;
            return;
        }
    }
    for (const std::string& entry : entries) {
        if (strcasecmp(entry.c_str(), wanted.c_str()) == 0) {
            file.entry = entry;
            file.listed = true;
            return;
        }
    }
}

[[noreturn]] void fail_with_reason(const char* headline, const std::string& shown, const std::string& reason) {
    std::printf(headline, shown.c_str());
    std::printf("krvcre: %s: %s\n", shown.c_str(), reason.c_str());
    end_creation(exit_refused);
}

[[noreturn]] void creation_failed(const WorldFile& file, const std::string& reason) {
    fail_with_reason("Creation of %s failed.\n", file.shown_name, reason);
}

[[noreturn]] void write_failed(const std::string& shown, int error) {
    fail_with_reason("Write to %s failed.\n", shown, std::strerror(error));
}

// New files are readable and writable by everyone the umask allows, and
// always by their owner, so that the next run can replace them.
unsigned new_file_mode() { return (0666u & ~file_creation_mask()) | 0600u; }

// The existence test and the refusal of what is not a file; returns the
// permission bits the new file gets.
unsigned examine_final_name(const Creation& creation, WorldFile& file, EntryStatus status, bool existence_test) {
    if (status.error != 0) creation_failed(file, std::strerror(status.error));
    file.replaces = status.kind != EntryKind::missing;
    if (!file.replaces) return new_file_mode();
    if (existence_test && creation.cream_flag == 0) {
        std::printf("%s already exists.  Remove it to do creation\n", file.shown_name.c_str());
        end_creation(exit_refused);
    }
    if (status.kind != EntryKind::regular && status.kind != EntryKind::link) {
        creation_failed(file, std::string("is ") + entry_kind_text(status.kind) + ", not a regular file");
    }
    return status.kind == EntryKind::regular ? status.mode : new_file_mode();
}

// The console output is part of the run: what could not be shown fails it.
void check_console_output() {
    for (std::FILE* stream : {stdout, stderr}) {
        const int error = stream_output_error(stream);
        if (error == EPIPE) end_by_broken_pipe();
        if (error != 0) {
            std::fprintf(stderr, "krvcre: the console output could not be written (%s); nothing was changed\n",
                         std::strerror(error));
            end_creation(exit_refused);
        }
    }
}

void flush_to_disk(const WorldFile& file) {
    if (!file.has_content) return;
    const int error = file_sync(file.handle);
    if (error != 0) write_failed(file.shown_name, error);
}

}  // namespace

void open_world_folder(Creation& creation) {
    folder.host_path = dos_path_to_host(world_folder_name);
    if (entry_status(folder.host_path).kind == EntryKind::missing) {
        // A folder this run makes, and the making lock's file in it, go
        // again with everything else when the run does not succeed.
        char* made = add_cleanup_path(folder.host_path, CleanupKind::folder);
        const int error = make_folder(folder.host_path, (0777u & ~file_creation_mask()) | 0700u);
        if (error != 0 && error != EEXIST) {
            std::printf("krvcre: cannot make %s: %s\n", world_folder_name, std::strerror(error));
            end_creation(exit_refused);
        }
        if (error == EEXIST) {
            drop_cleanup_path(made);
        } else {
            folder.made_entries.push_back(made);
            folder.made_entries.push_back(
                add_cleanup_path(folder.host_path + "/" + making_lock_name, CleanupKind::file));
        }
    }
    folder.making_lock = lock_world_for_making(folder.host_path);
    if (folder.making_lock < 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            // Another creator holds it and may be working in it: leave it alone.
            std::printf("krvcre: another world creation is running in %s; nothing was changed\n", world_folder_name);
        } else {
            std::printf("krvcre: cannot lock %s: %s\n", world_folder_name, std::strerror(error));
        }
        end_creation(exit_refused);
    }
    folder.handle = folder_open(folder.host_path);
    if (folder.handle < 0) {
        std::printf("krvcre: cannot lock %s: %s\n", world_folder_name, std::strerror(file_last_error()));
        end_creation(exit_refused);
    }
    staging_use_folder(folder.handle, folder.host_path);
    staging_remove_leftovers();

    const std::vector<std::string> entries = folder_entries(folder.handle);
    bool any_world_file = false;
    for (int slot = 0; slot < world_file_count; ++slot) {
        WorldFile& file = folder.files[slot];
        file.shown_name = shown_name_of(creation, slot);
        file.handle = -1;
        find_entry(file, entries);
        any_world_file = any_world_file || file.listed;
    }
    if (creation.cream_flag != 0 && !any_world_file) {
        std::fprintf(stderr, "krvcre: there was no world in %s to replace; a new one is made\n", world_folder_name);
    }
}

void make_world_file(const Creation& creation, int slot, bool existence_test) {
    WorldFile& file = folder.files[slot];
    const EntryStatus status =
        file.listed ? entry_status_at(folder.handle, file.entry) : EntryStatus{EntryKind::missing, 0, 0};
    const unsigned mode = examine_final_name(creation, file, status, existence_test);
    bool folder_failed = false;
    file.handle = staging_create(file.entry, mode, folder_failed);
    if (file.handle < 0) {
        const std::string reason = std::strerror(file_last_error());
        creation_failed(file, folder_failed ? "cannot make a staging folder in " + std::string(world_folder_name) +
                                                  ": " + reason
                                            : reason);
    }
}

void make_trial_file(const Creation& creation) {
    WorldFile& file = folder.files[slot_sector];
    file.shown_name = creation.sector_path;
    file.entry = creation.sector_path;
    const unsigned mode = examine_final_name(creation, file, entry_status(file.entry), true);
    file.handle = staging_create_beside(file.entry, mode);
    if (file.handle < 0) creation_failed(file, std::strerror(file_last_error()));
}

void write_world_file(int slot, const void* bytes, long count) {
    WorldFile& file = folder.files[slot];
    if (file_write(file.handle, bytes, static_cast<std::size_t>(count)) != count) {
        write_failed(file.shown_name, file_last_error());
    }
    file.has_content = file.has_content || count > 0;
    if (count > 0) file_start_sync(file.handle);
}

void put_world_in_place() {
    check_console_output();
    std::vector<StagedMove> moves;
    for (const WorldFile& file : folder.files) {
        flush_to_disk(file);
        moves.push_back({file.entry, file.replaces});
    }
    int failed = -1;
    const int error = staging_move_into_place(moves, failed);
    if (error != 0) {
        write_failed(failed < world_file_count ? folder.files[failed].shown_name : world_folder_name, error);
    }
    staging_finish();
    for (char* made : folder.made_entries) drop_cleanup_path(made);
}

void put_trial_world_in_place() {
    check_console_output();
    const WorldFile& file = folder.files[slot_sector];
    flush_to_disk(file);
    const int error = staging_move_beside_into_place(file.entry);
    if (error != 0) write_failed(file.shown_name, error);
}
