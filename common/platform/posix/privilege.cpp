// The program's group through setegid and setresgid.  A process may set its
// effective group to its real or its saved one at any time, which is what
// setting the group aside and taking it back are; setresgid with all three
// the real group leaves nothing to take back.

#include <platform/privilege.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <platform/seams.h>

namespace {

struct ProgramGroup {
    bool known = false;
    gid_t real = 0;   // the user's own group
    gid_t start = 0;  // the effective group the program started with
    bool set_aside = false;
    bool given_up = false;
};

ProgramGroup held;

void learn_groups() {
    if (held.known) return;
    held.real = getgid();
    held.start = getegid();
    held.known = true;
}

bool has_program_group() {
    learn_groups();
    return held.start != held.real && !held.given_up;
}

// The name the build gave the kit's group (a test build may name another).
std::string kit_group_name = KRV_GROUP;
int kit_group_id = -2;  // -2 until looked up

// The group of that name in the system's group file ("name:password:id:members"
// a line), -1 when there is none.  The file itself, not the C library's
// lookup: the programs are linked statically, and a static program's lookup
// may load the name service's shared libraries of another version of the C
// library at run time.  A group that addgroup --system made is in the file.
int group_in_group_file(const std::string& name) {
    std::FILE* file = std::fopen("/etc/group", "re");
    if (file == nullptr) return -1;
    int found = -1;
    char* line = nullptr;
    std::size_t capacity = 0;
    while (found < 0 && getline(&line, &capacity, file) > 0) {
        const char* first_colon = std::strchr(line, ':');
        if (first_colon == nullptr || static_cast<std::size_t>(first_colon - line) != name.size() ||
            name.compare(0, name.size(), line, name.size()) != 0) {
            continue;
        }
        const char* second_colon = std::strchr(first_colon + 1, ':');
        if (second_colon == nullptr) continue;
        char* end = nullptr;
        const unsigned long id = std::strtoul(second_colon + 1, &end, 10);
        if (end != second_colon + 1 && *end == ':' && id < 0x7fffffffUL) found = static_cast<int>(id);
    }
    std::free(line);
    std::fclose(file);
    return found;
}

// A run that ends before it gave the group up (a refusal, --help) gives it
// up on its way out all the same, before whatever the runtime does at the
// exit: the leak check of a sanitizer build, for one, cannot look at a
// process that may still take a group back.
void give_up_at_exit() { give_up_program_group(); }

}  // namespace

int set_program_group_aside() {
    if (!has_program_group()) return 0;
    if (setegid(held.real) != 0) return errno;
    if (!held.set_aside) std::atexit(give_up_at_exit);
    held.set_aside = true;
    return 0;
}

int program_group() { return has_program_group() ? static_cast<int>(held.start) : -1; }

bool take_program_group() {
    if (!has_program_group() || !held.set_aside) return false;
    return setegid(held.start) == 0;
}

int give_up_program_group() {
    learn_groups();
    if (held.start == held.real) return 0;
    if (setresgid(held.real, held.real, held.real) != 0) return errno;
    gid_t real = 0, effective = 0, saved = 0;
    if (getresgid(&real, &effective, &saved) != 0) return errno;
    if (real != held.real || effective != held.real || saved != held.real) return EPERM;
    held.given_up = true;
    return 0;
}

int kit_group() {
    if (kit_group_id == -2) kit_group_id = kit_group_name.empty() ? -1 : group_in_group_file(kit_group_name);
    return kit_group_id;
}

void privilege_use_group_name(const char* name) {
    kit_group_name = name;
    kit_group_id = -2;
}
