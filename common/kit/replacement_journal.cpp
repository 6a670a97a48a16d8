#include <kit/replacement_journal.h>

#include <bit>
#include <cerrno>
#include <cinttypes>
#include <cstring>

#include <platform/files.h>
#include <platform/folder_lock.h>
#include <platform/privilege.h>
#include <platform/staging.h>

namespace {

// --- The digest ------------------------------------------------------------------
//
// Each word w of the content: state = (state ^ w) * m, then the high half
// folded into the low half, so that every bit of a word reaches every bit
// of the state within two words.  The end mixes in the bytes of a last word
// that is not whole and the size, so that "ab" and "ab\0" differ, and a
// final avalanche spreads the last word over the whole value.

constexpr uint64_t digest_start = 0x243f6a8885a308d3;
constexpr uint64_t word_multiplier = 0x9e3779b97f4a7c15;

uint64_t mixed(uint64_t state, uint64_t word) {
    state = (state ^ word) * word_multiplier;
    return state ^ (state >> 32);
}

uint64_t little_endian_word(const unsigned char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// --- The journal's text ----------------------------------------------------------

constexpr char journal_heading[] = "kravon replacement journal 1\n";
constexpr char check_word[] = "check ";
constexpr std::size_t digest_digits = 16;
// Fifteen files take about a kilobyte.
constexpr std::size_t longest_journal = 64 * 1024;

std::string hex_of(uint64_t value) {
    char text[digest_digits + 1];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

bool read_hex(const std::string& text, uint64_t& value) {
    if (text.size() != digest_digits) return false;
    value = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    return true;
}

bool read_size(const std::string& text, int64_t& value) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoll(text);
    return true;
}

uint64_t digest_of_text(const std::string& text) {
    ContentDigest digest;
    start_digest(digest);
    add_to_digest(digest, text.data(), text.size());
    return digest_value(digest);
}

// The words of a line, split at single blanks.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words(1);
    for (char c : line) {
        if (c == ' ') {
            words.emplace_back();
        } else {
            words.back() += c;
        }
    }
    return words;
}

// The world's own name for a file of its folder (".\DATA\krvsect"), or ""
// for a name that is none of its files.
std::string world_path_of(const std::string& name, const std::vector<std::string>& world_paths) {
    for (const std::string& path : world_paths) {
        if (same_dos_name(dos_file_name(path), name)) return path;
    }
    return "";
}

bool is_path(const std::string& name) {
    return name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos;
}

// --- Recovery --------------------------------------------------------------------

struct FileState {
    bool missing;
    const char* not_regular;  // what is there instead of a data file, or nullptr
    int error;                // a failure to open or read it, else 0
    int64_t size;
    uint64_t digest;
};

FileState state_of(const std::string& host_path) {
    const OpenedDataFile opened = open_data_file(host_path);
    if (opened.handle < 0) {
        const bool missing = opened.not_regular == nullptr && opened.error == ENOENT;
        return {missing, opened.not_regular, missing ? 0 : opened.error, 0, 0};
    }
    static unsigned char chunk[64 * 1024];
    ContentDigest digest;
    start_digest(digest);
    int error = 0;
    for (;;) {
        const int64_t got = file_read(opened.handle, chunk, sizeof chunk);
        if (got < 0) error = file_last_error();
        if (got <= 0) break;
        add_to_digest(digest, chunk, static_cast<std::size_t>(got));
    }
    file_close(opened.handle);
    return {false, nullptr, error, digest.size, digest_value(digest)};
}

bool holds(const FileState& state, const JournalEntry& entry) {
    return !state.missing && state.not_regular == nullptr && state.size == entry.size && state.digest == entry.digest;
}

bool is_permission_error(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The changes a recovery makes are made with the program's own rights
// alone: the group a reader installed setgid holds is for opening, never for
// writing.  These two go around each of them.
void before_changing(const RecoveryScene& scene) {
    if (scene.holds_group) set_program_group_aside();
}

void after_changing(const RecoveryScene& scene) {
    if (scene.holds_group) take_program_group();
}

// Empties and removes a staging folder, as the program itself: whatever
// stops it (a reader may not write here) leaves the folder for the next
// program of the kit.
void remove_staging_folder(const RecoveryScene& scene, const std::string& name) {
    before_changing(scene);
    staging_remove_folder(scene.host_folder, name);
    after_changing(scene);
}

// One leftover staging folder, as the lines name it.
struct Leftover {
    const RecoveryScene& scene;
    std::string name;   // in the world's folder
    std::string maker;  // whose run it was
    std::string shown;  // as the world names it (".\DATA\.krvcre-Ab12Cd")
};

Recovery refuse(const Leftover& left, const std::string& reason) {
    std::fprintf(left.scene.console, "%s: refused %s\\%s, the journal of an interrupted %s: %s; nothing was touched\n",
                 left.scene.program, left.shown.c_str(), journal_name, left.maker.c_str(), reason.c_str());
    return Recovery::stopped;
}

Recovery may_not_finish(const Leftover& left);

// A failure on the way; one of the rights to read and write there is
// missing only for this user, and then it takes another.
Recovery cannot_finish(const Leftover& left, const std::string& shown_file, int error) {
    if (is_permission_error(error)) return may_not_finish(left);
    std::fprintf(left.scene.console, "%s: cannot finish replacing the world that an interrupted %s left half done: %s: %s\n",
                 left.scene.program, left.maker.c_str(), shown_file.c_str(), std::strerror(error));
    return Recovery::stopped;
}

Recovery may_not_finish(const Leftover& left) {
    const RecoveryScene& scene = left.scene;
    std::fprintf(scene.console,
                 "%s: an interrupted %s left the world in %s half replaced, and only a user who may write in %s "
                 "can finish it: any program of the kit run there by such a user does\n",
                 scene.program, left.maker.c_str(), scene.shown_folder, scene.shown_folder);
    return Recovery::stopped;
}

// Whether a maker is at work in the folder: it holds the making lock.  A
// maker takes that lock only once what killed runs left is finished or
// removed, so a staging folder found while it holds it is its own.  A lock
// that cannot be tried tells nothing.
bool maker_at_work(const RecoveryScene& scene) {
    if (scene.holds_making_lock) return false;
    const int lock = lock_world_for_cleaning(scene.host_folder);
    if (lock >= 0) {
        unlock_world(lock);
        return false;
    }
    return errno == EWOULDBLOCK;
}

// A staging folder without a journal: a maker at work, or one that never
// reached its commit point.
void remove_uncommitted(const Leftover& left) {
    const RecoveryScene& scene = left.scene;
    int lock = -1;
    if (!scene.holds_making_lock) {
        lock = lock_world_for_cleaning(scene.host_folder);
        // Its maker still runs: the folder is its own.
        if (lock < 0 && errno != ENOENT) return;
    }
    // The old world stands whether or not the folder goes.
    remove_staging_folder(scene, left.name);
    unlock_world(lock);
}

Recovery finish(const Leftover& left, const std::string& journal) {
    const RecoveryScene& scene = left.scene;
    std::vector<JournalEntry> entries;
    std::string reason;
    if (!read_journal_text(journal, scene.world_paths, scene.shown_folder, entries, reason)) return refuse(left, reason);

    std::vector<StagedMove> due;
    for (const JournalEntry& entry : entries) {
        const std::string shown = world_path_of(entry.name, scene.world_paths);
        const FileState target = state_of(scene.host_folder + "/" + entry.name);
        if (target.error != 0) return cannot_finish(left, shown, target.error);
        if (target.not_regular != nullptr) {
            return refuse(left, shown + " is " + target.not_regular + ", not a data file");
        }
        if (holds(target, entry)) continue;
        const std::string staged_shown = left.shown + "\\" + entry.name;
        const FileState staged = state_of(scene.host_folder + "/" + left.name + "/" + entry.name);
        if (staged.error != 0) return cannot_finish(left, staged_shown, staged.error);
        if (!holds(staged, entry)) {
            return refuse(left, "neither " + shown + " nor " + staged_shown + " is the file it names");
        }
        if (!entry.replaces && !target.missing) {
            return refuse(left, shown + " was to be a new file, and a file of that name is there");
        }
        due.push_back({entry.name, !target.missing});
    }
    int failed = 0;
    before_changing(scene);
    const int error = staging_finish_moves(scene.host_folder, left.name, due, failed);
    after_changing(scene);
    if (due.empty()) {
        // Every move was made: only the journal and the old files were left
        // (a run killed after its moves, or whose cleanup failed).  Nothing
        // needs saying, and a reader that may not remove them reads on.
        remove_staging_folder(scene, left.name);
        return Recovery::done;
    }
    if (error != 0) {
        const bool a_move = failed >= 0 && failed < static_cast<int>(due.size());
        return cannot_finish(left, a_move ? world_path_of(due[failed].name, scene.world_paths) : scene.shown_folder, error);
    }
    std::fprintf(scene.console, "%s: finished replacing the world that an interrupted %s left half done\n", scene.program,
                 left.maker.c_str());
    // The old files are what is left; any that will not go are a folder
    // without a journal now, which the next program removes.
    remove_staging_folder(scene, left.name);
    return Recovery::done;
}

}  // namespace

void start_digest(ContentDigest& digest) { digest = {digest_start, 0, 0, 0}; }

void add_to_digest(ContentDigest& digest, const void* bytes, std::size_t count) {
    const auto* from = static_cast<const unsigned char*>(bytes);
    digest.size += static_cast<int64_t>(count);
    while (count > 0 && digest.pending_count != 0) {
        digest.pending |= static_cast<uint64_t>(*from++) << (8 * digest.pending_count);
        --count;
        if (++digest.pending_count == 8) {
            digest.state = mixed(digest.state, digest.pending);
            digest.pending = 0;
            digest.pending_count = 0;
        }
    }
    uint64_t state = digest.state;
    for (; count >= 8; from += 8, count -= 8) state = mixed(state, little_endian_word(from));
    digest.state = state;
    for (; count > 0; --count) digest.pending |= static_cast<uint64_t>(*from++) << (8 * digest.pending_count++);
}

uint64_t digest_value(const ContentDigest& digest) {
    uint64_t state = mixed(digest.state, digest.pending);
    state = mixed(state, static_cast<uint64_t>(digest.size));
    state ^= state >> 33;
    state *= 0xff51afd7ed558ccd;
    return state ^ (state >> 33);
}

std::string journal_text(const std::vector<JournalEntry>& entries) {
    std::string text = journal_heading;
    for (const JournalEntry& entry : entries) {
        text += "file " + entry.name + " " + std::to_string(entry.size) + " " + hex_of(entry.digest) +
                (entry.replaces ? " replaces\n" : " new\n");
    }
    return text + check_word + hex_of(digest_of_text(text)) + "\n";
}

bool read_journal_text(const std::string& text, const std::vector<std::string>& world_paths, const char* shown_folder,
                       std::vector<JournalEntry>& entries, std::string& reason) {
    entries.clear();
    const std::size_t last_line = text.size() >= 2 ? text.rfind('\n', text.size() - 2) : std::string::npos;
    const std::string body = last_line == std::string::npos ? "" : text.substr(0, last_line + 1);
    uint64_t check = 0;
    if (text.empty() || text.back() != '\n' || last_line == std::string::npos ||
        text.compare(last_line + 1, sizeof check_word - 1, check_word) != 0 ||
        !read_hex(text.substr(last_line + sizeof check_word, digest_digits), check) ||
        text.size() != last_line + sizeof check_word + digest_digits + 1 || check != digest_of_text(body)) {
        reason = "it is damaged (its check does not match what it holds)";
        return false;
    }
    if (body.compare(0, sizeof journal_heading - 1, journal_heading) != 0) {
        reason = "it is damaged (it does not begin as a journal does)";
        return false;
    }
    int line_number = 1;
    for (std::size_t at = sizeof journal_heading - 1; at < body.size();) {
        const std::size_t end = body.find('\n', at);
        const std::vector<std::string> words = words_of(body.substr(at, end - at));
        at = end + 1;
        ++line_number;
        JournalEntry entry{};
        if (words.size() != 5 || words[0] != "file" || !read_size(words[2], entry.size) ||
            !read_hex(words[3], entry.digest) || (words[4] != "replaces" && words[4] != "new")) {
            reason = "it is damaged (line " + std::to_string(line_number) + " is no journal line)";
            return false;
        }
        entry.name = words[1];
        entry.replaces = words[4] == "replaces";
        if (is_path(entry.name)) {
            reason = "it names " + entry.name + ", a path outside " + shown_folder;
            return false;
        }
        if (world_path_of(entry.name, world_paths).empty()) {
            reason = "it names " + entry.name + ", which is no file of the world";
            return false;
        }
        for (const JournalEntry& earlier : entries) {
            if (same_dos_name(earlier.name, entry.name)) {
                reason = "it names " + entry.name + " twice";
                return false;
            }
        }
        entries.push_back(entry);
    }
    return true;
}

bool names_staging_folder(const std::vector<std::string>& entries) {
    for (const std::string& name : entries) {
        if (is_staging_folder_name(name)) return true;
    }
    return false;
}

Recovery recover_interrupted_changes(const RecoveryScene& scene, const std::vector<std::string>& entries) {
    for (const std::string& name : entries) {
        if (!is_staging_folder_name(name)) continue;
        // A file of such a name is nobody's staging folder.
        if (entry_status(scene.host_folder + "/" + name).kind != EntryKind::directory) continue;
        const Leftover left{scene, name, staging_folder_maker(name), std::string(scene.shown_folder) + "\\" + name};
        std::string journal;
        const int error = staging_read_journal(scene.host_folder, name, longest_journal, journal);
        if (error == ENOENT) {
            remove_uncommitted(left);
            continue;
        }
        if (error == E2BIG) return refuse(left, "it is damaged (longer than any journal)");
        // A folder this program may not look into is a maker's at work, or
        // one for another user to finish.
        if (is_permission_error(error) && maker_at_work(scene)) continue;
        if (error != 0) return cannot_finish(left, left.shown + "\\" + journal_name, error);
        if (finish(left, journal) != Recovery::done) return Recovery::stopped;
    }
    return Recovery::done;
}
