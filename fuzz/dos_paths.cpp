// The DOS path mapping on arbitrary names, over a small real directory tree
// made once in a temporary directory, which is then the current directory:
// upper and lower case twins, a file where a directory is expected, a
// dangling link and a link that points at itself.
//
// What must hold for every name: no backslash is left; the mapping keeps the
// name's components (up to repeated separators) and changes only their case;
// and mapping the result again changes nothing.

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <platform/files.h>

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

void make_file(const char* path) {
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) std::abort();
    std::fclose(file);
}

std::string tree;

void remove_tree() {
    std::error_code ignored;
    std::filesystem::remove_all(tree, ignored);
}

void make_tree() {
    char name[] = "/tmp/krvfuzz.XXXXXX";
    if (mkdtemp(name) == nullptr || chdir(name) != 0) std::abort();
    tree = name;
    std::atexit(remove_tree);
    for (const char* directory : {"DATA", "data", "Info", "Info/Deep", "empty"}) mkdir(directory, 0777);
    for (const char* file : {"DATA/krvsect", "DATA/KRVNAT", "data/KRVNAT", "data/logfile", "Info/x", "Info/Deep/Y",
                             "plain"}) {
        make_file(file);
    }
    if (symlink("nowhere", "DATA/dangling") != 0 || symlink("loop", "loop") != 0) std::abort();
}

// The name with every backslash a slash, runs of slashes made one, and
// lower case: what the mapping may not change.
std::string shape(const std::string& path) {
    std::string result;
    for (char c : path) {
        const char mapped = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (mapped == '/' && !result.empty() && result.back() == '/') continue;
        result += mapped;
    }
    return result;
}

// The fuzzer writes what it finds to its current directory unless told
// otherwise; that would be the tree, which goes at the end.  Findings go
// where the run was started.
void keep_findings_here(int* argc, char*** argv) {
    static std::vector<std::string> added;
    static std::vector<char*> arguments;
    for (int i = 1; i < *argc; ++i) {
        if (std::string((*argv)[i]).rfind("-artifact_prefix=", 0) == 0) return;
    }
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr) std::abort();
    added.push_back(std::string("-artifact_prefix=") + here + "/");
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, added.back().data());
    arguments.push_back(nullptr);
    *argv = arguments.data();
    *argc += 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    keep_findings_here(argc, argv);
    make_tree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string host = dos_path_to_host(name.c_str());
    require(host.find('\\') == std::string::npos);
    require(shape(host) == shape(name.substr(0, name.find('\0'))));
    require(dos_path_to_host(host.c_str()) == host);
    return 0;
}
