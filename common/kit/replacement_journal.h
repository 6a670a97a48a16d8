// The journal of a world's replacement: the one commit point of a change of
// several files, and what lets whoever opens the world next finish a change
// that a kill or a power cut stopped half way.
//
// A maker stages every file of the new world in a staging folder inside the
// world's folder (platform/staging.h), flushes each, and then writes the
// journal into the staging folder and flushes it with its folder.  Before
// the journal is whole on the disk the old world is the world; from then on
// the new one is.  Only then do the moves begin, one rename per file; the
// world's folder is flushed after the last, and only then is the journal
// removed.  The journal names every file of the change with what tells the
// staged file from the old one (its size and a digest of its content) and
// whether an old file of that name goes.  The nation and sector files of the
// quick start's world 777 and country 3's telegram file, over a world that
// had none for country 3, are journalled as
//
//     kravon replacement journal 1
//     file krvnat 1136 891d9c7bca7d5941 replaces
//     file krvsect 247808 0ed40fe49bc907d9 replaces
//     file krvtel03 0 c8de69675092fd57 new
//     check 4fb04328e3303189
//
// where the check is the digest of every byte before its line, so that a
// journal that does not read right is known to be damaged.  It is made
// under a name of its own and renamed, so a journal under its name was whole
// when it got there.
//
// Whoever opens the world next (every reader through open_world, every
// maker before it stages) looks for staging folders first, which costs one
// listing of the world's folder:
//
// - one without a journal never reached its commit point: it is removed,
//   unless its maker still runs (it holds the making lock), and the old
//   world stands;
// - one with a journal is finished: each file the journal names is its new
//   file already or still in the staging folder, and the moves still due
//   are made, the world's folder flushed and the journal and folder removed;
// - a journal that is damaged, names a file that is not one of the world's
//   or a path outside the world's folder, or whose files are neither the old
//   nor the new ones, is refused with its name and the reason, and nothing
//   is touched; so is a change that the program may not finish (a reader
//   without the right to write in the world's folder), since reading then
//   would take half of each world.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The content of a file, told apart from another's by its size and a 64-bit
// digest of its bytes.  Not a cryptographic digest: it only has to tell a
// staged file from the file it replaces, and to see that a journal is
// damaged.  The bytes are taken as 64-bit words in little-endian order,
// whatever the machine, so that a world moved to another machine is read
// the same.
struct ContentDigest {
    uint64_t state;
    uint64_t pending;        // the bytes of a word not yet whole, the first in the lowest byte
    unsigned pending_count;  // how many
    int64_t size;            // bytes taken so far
};

void start_digest(ContentDigest& digest);
void add_to_digest(ContentDigest& digest, const void* bytes, std::size_t count);
uint64_t digest_value(const ContentDigest& digest);

// One file of a change.
struct JournalEntry {
    std::string name;  // its name in the world's folder, and in the staging folder
    int64_t size;
    uint64_t digest;
    bool replaces;     // an old file of that name goes
};

// The journal's text.
std::string journal_text(const std::vector<JournalEntry>& entries);

// Reads a journal's text back: true with its entries, or false with the
// reason in words.  world_paths are the world's files as the world names
// them (".\DATA\krvnat"); a journal may name only their last components,
// in any case, each once.
bool read_journal_text(const std::string& text, const std::vector<std::string>& world_paths, const char* shown_folder,
                       std::vector<JournalEntry>& entries, std::string& reason);

// Who opens the world, and what it may do there.
struct RecoveryScene {
    const char* program;      // in front of every line ("krvprt")
    std::FILE* console;       // where the lines go
    std::string host_folder;  // the world's folder on this system
    const char* shown_folder; // as the world names it (".\DATA")
    std::vector<std::string> world_paths;  // the world's files as the world names them
    bool holds_making_lock;   // a maker: no staging folder is any other live run's
    // A reader installed setgid that holds the kit's group for its opens:
    // it looks with the group, and sets it aside for every change it makes.
    bool holds_group;
};

// Whether any of a folder's entries is a staging folder's name: the one
// test a reader makes on a folder that holds none.
bool names_staging_folder(const std::vector<std::string>& entries);

enum class Recovery {
    done,     // nothing was left, or it is finished or removed: the world is whole
    stopped,  // a change that cannot be finished or may not be: its line is printed
};

// Finishes or removes what killed makers left among the world's folder's
// entries, as the header's account says.  The caller holds the world's
// reading lock exclusively.  One line says each change that was finished,
// "<program>: finished replacing the world that an interrupted krvcre left
// half done"; a change that cannot be finished is said in one line, and the
// program ends without reading or making anything.
Recovery recover_interrupted_changes(const RecoveryScene& scene, const std::vector<std::string>& entries);
