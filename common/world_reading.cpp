// Reading a world.
//
// The files are all opened first, under the reading lock, and read after
// it is released: an open file is the file that was opened, so whatever a
// maker does to the names afterwards, the reader goes on with one world.
// The sector file is read in one read into the caller's array: what the
// file does not hold (records past the end of a short or missing file, and a
// last record cut off inside) is zero, empty sea owned by the deity, never a
// copy of an earlier record.  The file is trusted for nothing: values that
// would index a table are checked where they are used; here they are only
// looked at, so that the operator hears about a damaged file once.

#include <kravon/world_reading.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <vector>

#include <kit/replacement_journal.h>
#include <kravon/tables.h>
#include <platform/files.h>
#include <platform/folder_lock.h>
#include <platform/privilege.h>

// The one place the world's folder is named; every path of its files is
// made from it.
#define KRV_WORLD_FOLDER ".\\DATA"

const char world_folder_path[] = KRV_WORLD_FOLDER;

const char sector_file_path[] = KRV_WORLD_FOLDER "\\krvsect";
const char nation_file_path[] = KRV_WORLD_FOLDER "\\krvnat";
const char news_file_path[] = KRV_WORLD_FOLDER "\\krvnews";
const char ship_file_path[] = KRV_WORLD_FOLDER "\\krvship";
const char telegram_file_prefix[] = KRV_WORLD_FOLDER "\\krvtel";
const char treaty_file_path[] = KRV_WORLD_FOLDER "\\krvtreat";
const char loan_file_path[] = KRV_WORLD_FOLDER "\\krvloan";
// The creator has always named its log in lower case; DOS takes it for the
// same folder, and so does the path mapping here.
const char creation_log_path[] = ".\\data\\logfile";

#define KRV_TELEGRAM_FILE(digits) {"telegram_" digits, KRV_WORLD_FOLDER "\\krvtel" digits, 0}

const WorldFileEntry world_file_table[world_file_count] = {
    // key, path, record size
    {"nation", nation_file_path, sizeof(NationRecord)},
    {"sector", sector_file_path, sizeof(SectorRecord)},
    {"ship", ship_file_path, sizeof(ShipRecord)},
    KRV_TELEGRAM_FILE("00"),
    KRV_TELEGRAM_FILE("01"),
    KRV_TELEGRAM_FILE("02"),
    KRV_TELEGRAM_FILE("03"),
    KRV_TELEGRAM_FILE("04"),
    KRV_TELEGRAM_FILE("05"),
    KRV_TELEGRAM_FILE("06"),
    KRV_TELEGRAM_FILE("07"),
    {"treaty", treaty_file_path, 0},
    {"loan", loan_file_path, 0},
    {"news", news_file_path, sizeof(NewsRecord)},
    {"log", creation_log_path, 0},
};
static_assert(country_count == 8, "one telegram file per country in the table above");

namespace {

void reset(OpenWorld& world) {
    world.folder_found = false;
    for (int kind = 0; kind < world_file_count; ++kind) {
        world.handle[kind] = -1;
        world.missing[kind] = true;
        world.size[kind] = 0;
        world.host_path[kind].clear();
    }
}

// The world's folder locked shared, waiting (and saying so once) while a
// maker moves its files into place; -1 with errno when it cannot be locked.
int lock_for_reading(const WorldReader& reader, const std::string& folder) {
    int lock = lock_world_for_reading(folder, false);
    if (lock < 0 && errno == EWOULDBLOCK) {
        std::fprintf(reader.console, "%s: waiting for a world creation in this directory to end\n", reader.program);
        std::fflush(reader.console);
        lock = lock_world_for_reading(folder, true);
    }
    return lock;
}

// Whether the open folder (or -1) is one the kit's group may be used in.
bool folder_of_the_group(int handle) {
    if (handle < 0) return false;
    const EntryStatus folder = handle_status(handle);
    return folder.group == program_group() && !open_to_others(folder.mode, 0);
}

// The name of a file of the world inside its folder, as found there.
std::string name_in_folder(const std::string& host_path) {
    const std::size_t slash = host_path.rfind('/');
    return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

// What a killed maker left in the world's folder (open at handle), finished
// or removed before any file is opened: the shared lock is given up for the
// exclusive one, under which the files are then opened.  A reader installed
// setgid looks with the group it holds for its opens, and changes nothing
// with it.  The lock's handle is replaced; done, or unreadable with its line
// printed (and no lock held).
WorldReading recover(const WorldReader& reader, const std::string& folder, int handle, bool holds_group, int& lock) {
    unlock_world(lock);
    lock = lock_world_for_moving(folder);
    if (lock < 0) return report_unreadable_file(reader, world_folder_path, std::strerror(errno));
    std::vector<std::string> entries;
    if (const int error = folder_entries(handle, entries); error != 0) {
        unlock_world(lock);
        return report_unreadable_file(reader, world_folder_path, std::strerror(error));
    }
    RecoveryScene scene{reader.program, reader.console, folder, world_folder_path, {}, false, holds_group};
    for (const WorldFileEntry& file : world_file_table) scene.world_paths.push_back(file.path);
    if (recover_interrupted_changes(scene, entries) == Recovery::done) return WorldReading::done;
    unlock_world(lock);
    return WorldReading::unreadable;
}

// Opens one file of the world inside its open folder: done also for a
// missing one.  The first file open to others is kept for the warning.
WorldReading open_one(const WorldReader& reader, int folder, unsigned folder_mode, int kind, OpenWorld& world,
                      int& open_to_all) {
    const OpenedDataFile opened = open_data_file_at(folder, name_in_folder(world.host_path[kind]));
    if (opened.handle < 0) {
        world.missing[kind] = opened.not_regular == nullptr && opened.error == ENOENT;
        if (world.missing[kind]) return WorldReading::done;
        return report_unreadable_file(reader, world_file_table[kind].path, open_failure_reason(opened).c_str());
    }
    world.handle[kind] = opened.handle;
    world.missing[kind] = false;
    world.size[kind] = opened.size;
    if (open_to_all < 0 && open_to_others(folder_mode, opened.mode)) open_to_all = kind;
    return WorldReading::done;
}

// One warning, naming the first file of the world that every user of the
// host can read or change, with the command that closes the whole world.
void warn_open_to_others(const WorldReader& reader, const std::string& folder, int kind) {
    std::fprintf(reader.console,
                 "%s: warning: every user of this host may read or change %s; chmod -R o-rwx %s closes the world "
                 "to them\n",
                 reader.program, world_file_table[kind].path, name_in_folder(folder).c_str());
}

// The files of the world opened inside its folder, the folder already open
// at handle, under the reading lock.
WorldReading open_world_files(const WorldReader& reader, const bool* wanted, const std::string& folder, int handle,
                              bool holds_group, OpenWorld& world) {
    int lock = lock_for_reading(reader, folder);
    if (lock < 0) {
        // No folder is no world, which the caller says in its way.
        if (errno == ENOENT) return WorldReading::done;
        return report_unreadable_file(reader, world_folder_path, std::strerror(errno));
    }
    // The one lookup a reader adds: whether a killed maker left anything.
    std::vector<std::string> entries;
    if (const int listed = folder_entries(handle, entries); listed != 0) {
        unlock_world(lock);
        return report_unreadable_file(reader, world_folder_path, std::strerror(listed));
    }
    if (names_staging_folder(entries) && recover(reader, folder, handle, holds_group, lock) != WorldReading::done) {
        return WorldReading::unreadable;
    }
    world.folder_found = true;
    const EntryStatus folder_status = handle_status(handle);
    int open_to_all = -1;
    WorldReading result = WorldReading::done;
    for (int kind = 0; kind < world_file_count && result == WorldReading::done; ++kind) {
        const bool tells_world = kind == nation_world_file || kind == sector_world_file;
        if (wanted != nullptr && !wanted[kind] && !tells_world) {
            world.missing[kind] = false;
            continue;
        }
        int lookup_error = 0;
        world.host_path[kind] = dos_path_to_host(world_file_table[kind].path, lookup_error);
        if (lookup_error != 0) {
            result = report_unreadable_file(reader, world_file_table[kind].path, std::strerror(lookup_error));
        } else if (wanted == nullptr || wanted[kind]) {
            result = open_one(reader, handle, folder_status.mode, kind, world, open_to_all);
        } else {
            // Only looked at: whether there is a world here.  A look that
            // fails is that file's error, as an open that fails is.
            const EntryStatus status = entry_status_at(handle, name_in_folder(world.host_path[kind]));
            if (status.error != 0) {
                result = report_unreadable_file(reader, world_file_table[kind].path, std::strerror(status.error));
            }
            world.missing[kind] = status.kind == EntryKind::missing;
            if (open_to_all < 0 && status.kind == EntryKind::regular && open_to_others(folder_status.mode, status.mode)) {
                open_to_all = kind;
            }
        }
    }
    unlock_world(lock);
    if (result == WorldReading::done && open_to_all >= 0) warn_open_to_others(reader, folder, open_to_all);
    return result;
}

void print_no_world(const WorldReader& reader) {
    std::fprintf(reader.console, "%s: there is no world in this directory (no %s); krvcre makes one\n", reader.program,
                 nation_file_path);
}

// The sectors of the file open at handle into sectors, read in one read:
// the number of whole records, or -1 when the read fails.  What the file
// does not hold, a record cut off by its end included, is zero.
int32_t read_sector_records(int handle, SectorRecord (&sectors)[sector_count]) {
    long got = 0;
    if (handle >= 0) {
        if (file_seek(handle, 0, SeekFrom::start) < 0) return -1;
        got = file_read(handle, sectors, sizeof sectors);
        if (got < 0) return -1;
    }
    const auto whole = static_cast<int32_t>(got / static_cast<long>(sizeof(SectorRecord)));
    std::memset(&sectors[whole], 0, static_cast<std::size_t>(sector_count - whole) * sizeof(SectorRecord));
    return whole;
}

void warn_damaged_path(const WorldReader& reader, const char* path, int64_t record, const char* problem) {
    std::fprintf(reader.console, "%s: warning: damaged file %s, first bad record %" PRId64 ": %s\n", reader.program,
                 path, record, problem);
}

void warn_unknown_designation(const WorldReader& reader, const char* path, int64_t record, int designation) {
    char problem[96];
    std::snprintf(problem, sizeof problem, "designation %d is not in the table (shown as \"?\")", designation);
    warn_damaged_path(reader, path, record, problem);
}

// The sizes a trial world's sector file may have: whole, or cut off after
// at least one whole row.
constexpr int64_t trial_file_size = static_cast<int64_t>(sector_count) * sizeof(SectorRecord);  // 247808
constexpr int64_t trial_row_size = static_cast<int64_t>(world_width) * sizeof(SectorRecord);    // 2816

constexpr char short_sector_file[] = "the file ends before this record is whole (it and the rest read as zero)";

// The first record of the array whose designation is outside the table, or -1.
int32_t first_unknown_designation(const SectorRecord* sectors, int32_t records) {
    for (int32_t i = 0; i < records; ++i) {
        if (sectors[i].designation >= designation_count) return i;
    }
    return -1;
}

}  // namespace

WorldReading open_world(const WorldReader& reader, const bool* wanted, OpenWorld& world) {
    reset(world);
    int lookup_error = 0;
    const std::string folder = dos_path_to_host(world_folder_path, lookup_error);
    if (lookup_error != 0) return report_unreadable_file(reader, world_folder_path, std::strerror(lookup_error));
    // A reader installed setgid to the kit's group holds the group across
    // the opens alone, and only for a folder of the group's that others may
    // not write into: in anyone else's, a player's own for one, it would
    // open the game's files through links to them beside a nation file whose
    // passwords the player knows.  Every file is opened inside the folder
    // that was looked at, so that no other folder can be put in its place by
    // renaming.
    const bool with_group = take_program_group();
    const int handle = folder_open(folder);
    const int error = file_last_error();
    const bool holds_group = with_group && folder_of_the_group(handle);
    if (with_group && !holds_group) set_program_group_aside();
    WorldReading result = WorldReading::done;
    if (handle >= 0) {
        result = open_world_files(reader, wanted, folder, handle, holds_group, world);
        file_close(handle);
    } else if (error != ENOENT) {
        result = report_unreadable_file(reader, world_folder_path, std::strerror(error));
    }
    if (with_group) {
        const int aside = set_program_group_aside();
        if (aside != 0 && result == WorldReading::done) {
            result = report_unreadable_file(reader, world_folder_path, std::strerror(aside));
        }
    }
    if (result != WorldReading::done) close_world(world);
    return result;
}

void close_world(OpenWorld& world) {
    for (int& handle : world.handle) {
        if (handle >= 0) file_close(handle);
        handle = -1;
    }
}

bool world_exists(const OpenWorld& world) {
    return world.folder_found && (!world.missing[nation_world_file] || !world.missing[sector_world_file]);
}

WorldReading refuse_missing_world(const WorldReader& reader, const OpenWorld& world) {
    if (world_exists(world)) return WorldReading::done;
    print_no_world(reader);
    return WorldReading::no_world;
}

WorldReading load_nations(const WorldReader& reader, const OpenWorld& world, NationRecord (&nations)[country_count]) {
    const int handle = world.handle[nation_world_file];
    long got = 0;
    if (handle >= 0) {
        got = file_seek(handle, 0, SeekFrom::start) < 0 ? -1 : file_read(handle, nations, sizeof nations);
        if (got < 0) return report_unreadable_file(reader, nation_file_path, std::strerror(file_last_error()));
    }
    if (got == static_cast<long>(sizeof nations)) return WorldReading::done;
    // The records are read in order, so the first that is not whole is the one named.
    std::fprintf(reader.printout, "Ooops, couldn't read nation %ld\n", got / static_cast<long>(sizeof(NationRecord)));
    if (handle < 0 && world.missing[nation_world_file]) print_no_world(reader);
    return WorldReading::nation_unreadable;
}

WorldReading load_sectors(const WorldReader& reader, const OpenWorld& world, SectorRecord (&sectors)[sector_count]) {
    const int32_t whole = read_sector_records(world.handle[sector_world_file], sectors);
    if (whole < 0) return report_unreadable_file(reader, sector_file_path, std::strerror(file_last_error()));
    const int32_t unknown = first_unknown_designation(sectors, whole);
    warn_about_sector_file(reader, world, whole, unknown, unknown >= 0 ? sectors[unknown].designation : 0);
    return WorldReading::done;
}

WorldReading load_trial_sectors(const WorldReader& reader, const std::string& path,
                                SectorRecord (&sectors)[sector_count]) {
    const OpenedDataFile opened = open_data_file(path);
    if (opened.handle < 0) return report_unreadable_file(reader, path.c_str(), open_failure_reason(opened).c_str());
    // A file longer than a sector file, or too short to hold one whole row,
    // is some other file (the nation file, a picture) named by mistake:
    // drawn as sectors, it would be a map of noise with a warning.  A cut-off
    // sector file still shows its whole rows, and is drawn.
    if (opened.size > trial_file_size || opened.size < trial_row_size) {
        file_close(opened.handle);
        std::fprintf(reader.console,
                     "%s: %s is not a sector file: %" PRId64 " bytes, where a sector file has %" PRId64
                     " (a cut-off one at least %" PRId64 ", one row)\n",
                     reader.program, path.c_str(), opened.size, trial_file_size, trial_row_size);
        return WorldReading::unreadable;
    }
    const int32_t whole = read_sector_records(opened.handle, sectors);
    const int error = file_last_error();
    file_close(opened.handle);
    if (whole < 0) return report_unreadable_file(reader, path.c_str(), std::strerror(error));
    // One warning, about whichever comes first in the file.
    const int32_t unknown = first_unknown_designation(sectors, whole);
    if (unknown >= 0) {
        warn_unknown_designation(reader, path.c_str(), unknown, sectors[unknown].designation);
    } else if (whole < sector_count) {
        warn_damaged_path(reader, path.c_str(), whole, short_sector_file);
    }
    return WorldReading::done;
}

void warn_about_sector_file(const WorldReader& reader, const OpenWorld& world, int64_t whole, int64_t unknown,
                            int designation) {
    // One warning, about whichever comes first in the file.
    if (unknown >= 0) {
        warn_unknown_designation(reader, sector_file_path, unknown, designation);
    } else if (world.handle[sector_world_file] < 0) {
        // Without a nation file there is no world here at all, which is said
        // in one line of its own.
        if (world.missing[sector_world_file] && !world.missing[nation_world_file]) {
            warn_missing_file(reader, sector_world_file, "every sector reads as zero (sea of the deity)");
        }
    } else if (whole < sector_count) {
        warn_damaged_file(reader, sector_world_file, whole, short_sector_file);
    }
}

void warn_about_nation_file(const WorldReader& reader, const OpenWorld& world) {
    constexpr auto nation_size = static_cast<int64_t>(sizeof(NationRecord));
    if (world.missing[nation_world_file]) {
        warn_missing_file(reader, nation_world_file, "no country can be read");
    } else if (world.handle[nation_world_file] >= 0 && world.size[nation_world_file] < nation_size * country_count) {
        warn_damaged_file(reader, nation_world_file, world.size[nation_world_file] / nation_size,
                          "the file ends before this record is whole");
    }
}

void start_world_stream(int handle, int kind, WorldStream& stream) {
    stream.kind = kind;
    stream.handle = handle;
    stream.unit = world_file_table[kind].record_size > 0 ? world_file_table[kind].record_size : 1;
    stream.next_record = 0;
    stream.ended = stream.handle < 0;
    // A file read from where an earlier reading left it would be read short:
    // a seek that fails is the file's error, said at the first block.
    stream.seek_error = stream.handle >= 0 && file_seek(stream.handle, 0, SeekFrom::start) < 0 ? file_last_error() : 0;
}

WorldReading next_world_block(const WorldReader& reader, WorldStream& stream, WorldBlock& block) {
    block = {stream.chunk, stream.next_record, 0, 0, true};
    if (stream.ended) return WorldReading::done;
    if (stream.seek_error != 0) {
        stream.ended = true;
        return report_unreadable_file(reader, world_file_table[stream.kind].path, std::strerror(stream.seek_error));
    }
    // Whole records only, so that a block never ends inside one while the file goes on.
    const std::size_t room = world_chunk_size - world_chunk_size % stream.unit;
    const long got = file_read(stream.handle, stream.chunk, room);
    if (got < 0) {
        stream.ended = true;
        return report_unreadable_file(reader, world_file_table[stream.kind].path, std::strerror(file_last_error()));
    }
    const auto bytes = static_cast<std::size_t>(got);
    block.whole = static_cast<int32_t>(bytes / stream.unit);
    block.tail = bytes % stream.unit;
    block.last = bytes < room;
    stream.next_record += block.whole;
    stream.ended = block.last;
    return WorldReading::done;
}

void warn_damaged_file(const WorldReader& reader, int kind, int64_t record, const char* problem) {
    warn_damaged_path(reader, world_file_table[kind].path, record, problem);
}

void warn_missing_file(const WorldReader& reader, int kind, const char* read_instead) {
    std::fprintf(reader.console, "%s: warning: missing file %s: %s\n", reader.program, world_file_table[kind].path,
                 read_instead);
}

WorldReading report_unreadable_file(const WorldReader& reader, const char* path, const char* reason) {
    std::fprintf(reader.console, "%s: cannot read %s: %s\n", reader.program, path, reason);
    return WorldReading::unreadable;
}

int open_world_file_for_update(int kind, std::string& reason) {
    const OpenedDataFile opened = open_data_file(dos_path_to_host(world_file_table[kind].path), true);
    if (opened.handle < 0) reason = open_failure_reason(opened);
    return opened.handle;
}

void close_world_file(int handle) {
    if (handle >= 0) file_close(handle);
}
