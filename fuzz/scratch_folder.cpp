#include "scratch_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// libFuzzer's flags whose value is a path; seed_inputs is a comma-separated
// list of them, or @ and a file that lists them.
const char* const path_flags[] = {"-artifact_prefix=",   "-exact_artifact_path=", "-dict=",
                                  "-merge_control_file=", "-features_dir=",        "-data_flow_trace=",
                                  "-mutation_graph_file=", "-collect_data_flow="};
const char seed_inputs_flag[] = "-seed_inputs=";

std::string start_folder() {
    std::vector<char> here(4096);
    while (getcwd(here.data(), here.size()) == nullptr) {
        if (errno != ERANGE) std::abort();
        here.resize(here.size() * 2);
    }
    return here.data();
}

// An empty path stays empty: for most flags that means "not given".
std::string absolute(const std::string& here, const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    return here + "/" + path;
}

std::string absolute_list(const std::string& here, const std::string& list) {
    if (!list.empty() && list[0] == '@') {
        std::string listed = "@";
        listed += absolute(here, list.substr(1));
        return listed;
    }
    std::string result;
    for (std::size_t at = 0;;) {
        const std::size_t comma = list.find(',', at);
        result += absolute(here, list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) return result;
        result += ',';
        at = comma + 1;
    }
}

bool starts_with(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

}  // namespace

void make_fuzzer_paths_absolute(int* argc, char*** argv) {
    // The arguments live as long as the process: libFuzzer keeps pointers into them.
    static std::vector<std::string> words;
    static std::vector<char*> arguments;
    const std::string here = start_folder();
    bool artifact_prefix_given = false;
    words.assign((*argv) + 1, (*argv) + *argc);
    for (std::string& word : words) {
        if (word.empty()) continue;
        if (word[0] != '-') {
            word = absolute(here, word);  // a corpus folder or an input to run
            continue;
        }
        if (starts_with(word, seed_inputs_flag)) {
            const std::size_t length = std::strlen(seed_inputs_flag);
            word = seed_inputs_flag + absolute_list(here, word.substr(length));
            continue;
        }
        for (const char* flag : path_flags) {
            if (!starts_with(word, flag)) continue;
            const std::size_t length = std::strlen(flag);
            std::string path = word.substr(length);
            if (std::strcmp(flag, "-artifact_prefix=") == 0) {
                // An empty prefix is the current folder, the one the run started in.
                if (path.empty()) path = here + "/";
                artifact_prefix_given = true;
            }
            word = flag + absolute(here, path);
            break;
        }
    }
    if (!artifact_prefix_given) words.insert(words.begin(), "-artifact_prefix=" + here + "/");
    arguments.assign(1, (*argv)[0]);
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
}

std::string make_scratch_folder(const char* name, bool in_memory) {
    std::string base = "/tmp";
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir != nullptr && tmpdir[0] == '/') base = tmpdir;
    if (in_memory && access("/dev/shm", W_OK) == 0) base = "/dev/shm";
    std::string folder = base + "/" + name + "-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) std::abort();

    // The keeper holds the reading end of a pipe whose writing end only this
    // process holds (close-on-exec, so that no program it starts holds it
    // too); the end of the file comes when this process is gone.  It runs in
    // a session of its own, so that the Ctrl-C that ends the run does not
    // end it first, and with its standard streams on /dev/null, so that it
    // holds none of the pipes that ctest reads the run's output from.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) std::abort();
    const pid_t keeper = fork();
    if (keeper < 0) std::abort();
    if (keeper == 0) {
        setsid();
        const int null = open("/dev/null", O_RDWR);
        if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 || dup2(ends[0], 3) < 0) _exit(1);
        close_range(4, ~0U, 0);
        char byte;
        for (;;) {
            const ssize_t got = read(3, &byte, 1);
            if (got == 0 || (got < 0 && errno != EINTR)) break;
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        _exit(0);
    }
    close(ends[0]);
    return folder;
}

void enter_scratch_folder(const std::string& folder) {
    static bool entered = false;
    if (entered) return;
    if (chdir(folder.c_str()) != 0) std::abort();
    entered = true;
}
