// The one way a program of the game opens and loads a world.
//
// A world is the folder ".\DATA" below the current directory and the
// fifteen files of the table below.  Every reader of the kit (krvprt, krvmap,
// krvdump) and any program of the game that wants to read a world by the
// same rules goes through here:
//
// - The files are opened while the world's reading lock is held shared, so
//   that a world being replaced is seen whole, old or new: a reader that
//   finds a maker moving its files into place says so once and waits for the
//   moves (milliseconds), never for a creator that is still asking its
//   questions.  Once a file is open it stays the file that was opened,
//   whatever happens to its name.
// - Before it opens anything it looks for what a maker that was killed (or a
//   machine that lost its power) left in the folder, which costs one listing
//   of it.  A replacement that reached its commit point is finished, with
//   one line ("krvprt: finished replacing the world that an interrupted
//   krvcre left half done"); one that did not is removed, and the old world
//   stands; a maker's that still runs is left alone.  A replacement the
//   reader may not finish (it may not write in the folder) or whose journal
//   is damaged is said in one line, and nothing is read: no reader ever
//   reads half of each world.
// - Opening never blocks (a FIFO cannot hang it), and only a regular file is
//   a data file.  Only a file that does not exist counts as missing; every
//   other failure ends the reading with one line that names the file as the
//   game names it (".\DATA\krvsect") and the reason.
// - A folder without a nation file and without a sector file holds no world.
// - Every file is opened inside the folder that was opened, whatever happens
//   to the folder's name meanwhile.  krvprt and krvmap, installed setgid to
//   the kit's group, hold that group for these opens only, and only in a
//   folder of the group that others may not write into; any other program
//   keeps the groups it runs with.
// - A world whose files every user of the host can read or change draws one
//   warning, about the first of the files opened or looked at that is:
//   "<program>: warning: every user of this host may read or change <path>;
//   chmod -R o-rwx DATA closes the world to them".
// - A short or missing sector file reads as zero sectors past its end (sea
//   of the deity), with one warning; a record cut off by the end of its file
//   is no record.
//
// The lines a reader prints are the same in every program, each with the
// program's name in front; which stream each goes to is the program's
// choice (WorldReader).  What a reading comes to is returned, never acted on:
// the program ends, with its own status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <kravon/records.h>

// The world's folder, as the game names it.
extern const char world_folder_path[];

// The files of a world, in the order a dump lists them.
enum WorldFileKind {
    nation_world_file,
    sector_world_file,
    ship_world_file,
    first_telegram_world_file,  // country 0's; country n's is first_telegram_world_file + n
    treaty_world_file = first_telegram_world_file + country_count,
    loan_world_file,
    news_world_file,
    log_world_file,
    world_file_count
};

struct WorldFileEntry {
    const char* key;          // its member in a dump's "files" ("nation", "telegram_03", "log")
    const char* path;         // as the game names it (".\DATA\krvnat")
    std::size_t record_size;  // 0 for a file without records
};

extern const WorldFileEntry world_file_table[world_file_count];

constexpr int telegram_world_file(int16_t country) { return first_telegram_world_file + country; }

// Who reads, and where its lines go.
struct WorldReader {
    const char* program;   // put in front of every line ("krvprt")
    std::FILE* console;    // the waiting line, the refusals and the warnings
    std::FILE* printout;   // "Ooops, couldn't read nation %d"
};

// What a step of the reading came to.
enum class WorldReading {
    done,
    // A file exists but cannot be read, or is no data file; its line is printed.
    unreadable,
    // A nation record cannot be read whole (load_nations); its lines are printed.
    nation_unreadable,
    // There is no world here (refuse_missing_world); its line is printed.
    no_world,
};

// The files of a world as they were opened.
struct OpenWorld {
    bool folder_found;
    int handle[world_file_count];         // -1 when missing or not opened
    bool missing[world_file_count];       // there is no such file (of the files looked at)
    int64_t size[world_file_count];       // in bytes, of a file that was opened
    std::string host_path[world_file_count];  // the file's path on this system
};

// Finishes or removes what a killed maker left (see above), then opens the
// files that wanted marks (every file when wanted is nullptr).  Of
// the others only the nation and the sector file are looked at, so that a
// world without both is known; the rest are left alone (not opened, and not
// counted as missing or there).  On any result other than done nothing is
// left open.
WorldReading open_world(const WorldReader& reader, const bool* wanted, OpenWorld& world);

// Closes what open_world opened.
void close_world(OpenWorld& world);

// Whether the folder holds a world: a nation file or a sector file.
bool world_exists(const OpenWorld& world);

// no_world, with "<program>: there is no world in this directory (no
// .\DATA\krvnat); krvcre makes one" on the console, when the folder holds no
// world; done otherwise.
WorldReading refuse_missing_world(const WorldReader& reader, const OpenWorld& world);

// The nation file into nations.  A record that cannot be read whole gives
// "Ooops, couldn't read nation %d\n" with its number on the printout stream,
// and, when there is no nation file at all, the line that there is no world
// here; nation_unreadable.
WorldReading load_nations(const WorldReader& reader, const OpenWorld& world, NationRecord (&nations)[country_count]);

// The sector file into sectors (the whole world, record i at index i).
// Records past the end of a short or missing file are zero, and so is a
// record cut off by the end of the file.  Warns once, about whichever comes
// first: a record whose designation is outside the table, the end of a short
// file, or a missing file (in a world that has a nation file).
WorldReading load_sectors(const WorldReader& reader, const OpenWorld& world, SectorRecord (&sectors)[sector_count]);

// A trial world's sector file (what "krvcre N -s=FILE" writes) at a path of
// its own, the path as given on this system.  It is opened by the same
// rules as the files of a world (no blocking, a regular file only) and read
// as load_sectors reads the sector file, with the same warnings, each naming
// the file as given.  Anything that stops the opening, a missing file too
// (it was named, so it should be there), gives "<program>: cannot read
// <path>: <reason>" on the console and unreadable; so does, in words of its
// own, a file that cannot be a sector file: longer than one, or too short to
// hold one whole row of sectors.  No lock is taken: a trial world belongs to
// no world's folder.
WorldReading load_trial_sectors(const WorldReader& reader, const std::string& path,
                                SectorRecord (&sectors)[sector_count]);

// The one warning about the sector file that load_sectors gives, for a
// reader that streams the file instead: whole is the number of whole records
// among the first sector_count, unknown the first of them whose designation
// is outside the table (-1 for none), with that designation.
void warn_about_sector_file(const WorldReader& reader, const OpenWorld& world, int64_t whole, int64_t unknown,
                            int designation);

// For a reader that goes on without whole nation records (a dump of a broken
// world): one warning when the nation file is missing or ends before the
// last country's record is whole.
void warn_about_nation_file(const WorldReader& reader, const OpenWorld& world);

// Reading a file a block at a time, whatever its length, so that memory stays
// one block: the records of a record file (the chunk never ends inside a
// record but at the end of the file), or the bytes of a text file.
constexpr std::size_t world_chunk_size = 96 * 1024;

struct WorldStream {
    int kind;
    int handle;               // -1 for a missing file: an empty one
    std::size_t unit;         // the record size, 1 for a text file
    int64_t next_record;      // the number of the first record of the next block
    bool ended;
    int seek_error;           // the error number of a failed seek to the start, 0 when it did not fail
    unsigned char chunk[world_chunk_size];
};

struct WorldBlock {
    unsigned char* bytes;   // the stream's chunk, the caller's to use until the next block
    int64_t first_record;  // the number of the block's first record
    int32_t whole;         // whole records (bytes of a text file) in the block
    std::size_t tail;      // bytes of a record cut off by the end of the file
    bool last;             // the file ends in or right after this block
};

// From the start of the file of this kind open at handle (-1: missing, an
// empty file).
void start_world_stream(int handle, int kind, WorldStream& stream);
// The next block.  A read that fails gives unreadable, its line printed.
WorldReading next_world_block(const WorldReader& reader, WorldStream& stream, WorldBlock& block);

// The warnings every reader gives, once per file: one line on the console,
// "<program>: warning: damaged file <path>, first bad record <n>: <problem>"
// or "<program>: warning: missing file <path>: <what is read instead>".
void warn_damaged_file(const WorldReader& reader, int kind, int64_t record, const char* problem);
void warn_missing_file(const WorldReader& reader, int kind, const char* read_instead);

// "<program>: cannot read <path>: <reason>" on the console; unreadable.
WorldReading report_unreadable_file(const WorldReader& reader, const char* path, const char* reason);

// For the programs of the game that change a world in place: one of its
// files opened for reading and writing, by the same rules as a reading (no
// blocking, a regular file only).  The handle serves the record access
// (nation_file, sector_file, ship_file); -1 with the reason in words when it
// cannot be opened.
int open_world_file_for_update(int kind, std::string& reason);
void close_world_file(int handle);
