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
#include <string>

#include <platform/files.h>

#include "scratch_folder.h"

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

void make_file(const char* path) {
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) std::abort();
    std::fclose(file);
}

void make_tree(const std::string& tree) {
    for (const char* directory : {"DATA", "data", "Info", "Info/Deep", "empty"}) {
        if (mkdir((tree + "/" + directory).c_str(), 0777) != 0) std::abort();
    }
    for (const char* file : {"DATA/krvsect", "DATA/KRVNAT", "data/KRVNAT", "data/logfile", "Info/x", "Info/Deep/Y",
                             "plain"}) {
        make_file((tree + "/" + file).c_str());
    }
    if (symlink("nowhere", (tree + "/DATA/dangling").c_str()) != 0 || symlink("loop", (tree + "/loop").c_str()) != 0) {
        std::abort();
    }
}

std::string tree;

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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    make_fuzzer_paths_absolute(argc, argv);
    tree = make_scratch_folder("krvfuzz-dos-paths", false);
    make_tree(tree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    enter_scratch_folder(tree);
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string host = dos_path_to_host(name.c_str());
    require(host.find('\\') == std::string::npos);
    require(shape(host) == shape(name.substr(0, name.find('\0'))));
    require(dos_path_to_host(host.c_str()) == host);
    return 0;
}
