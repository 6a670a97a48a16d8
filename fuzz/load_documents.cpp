// Fuzz target: arbitrary documents to the loader, over a world (--replace)
// or into an empty folder (a new world), through the world's real
// replacement in a folder of its own.  A run ends in errors or in a world,
// never in a crash, and one that ends in errors changes nothing: every file
// of the world keeps its bytes, and nothing staged is left behind.
//
// The first byte chooses the folder (odd: the empty one); the rest is the document.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <kit/world_replacement.h>
#include <kravon/world_reading.h>
#include <platform/files.h>
#include <platform/folder_lock.h>
#include <platform/signals.h>

#include "document_load.h"
#include "old_world.h"
#include "scratch_folder.h"

namespace {

std::FILE* nowhere = nullptr;
std::string world_folder;
std::string empty_folder;

void put_file(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Every entry of the folder's DATA with its bytes.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    const int data = folder_open(folder + "/DATA");
    if (data < 0) return files;
    std::vector<std::string> names;
    if (folder_entries(data, names) != 0) std::abort();
    for (const std::string& name : names) {
        // The making lock's file is made at the first change and stays: it means nothing.
        if (name == making_lock_name) continue;
        std::FILE* file = std::fopen((folder + "/DATA/" + name).c_str(), "rb");
        std::string bytes;
        if (file != nullptr) {
            char chunk[65536];
            std::size_t got;
            while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
            std::fclose(file);
        } else {
            bytes = "(a folder)";
        }
        files[name] = bytes;
    }
    file_close(data);
    return files;
}

bool set_up() {
    nowhere = std::fopen("/dev/null", "w");
    world_folder = make_scratch_folder("krvfuzz-world", false);
    empty_folder = make_scratch_folder("krvfuzz-empty", false);
    make_folder(world_folder + "/DATA", {0700});
    // A small world: two countries, one with a password, a few sectors of land.
    NationRecord nations[country_count] = {};
    std::snprintf(nations[0].name, sizeof nations[0].name, "Highland");
    nations[0].password[0] = static_cast<char>('t' ^ password_mask);
    nations[0].status = 7;
    std::snprintf(nations[3].name, sizeof nations[3].name, "Fjordheim");
    nations[3].status = 3;
    put_file(world_folder + "/DATA/krvnat", std::string(reinterpret_cast<const char*>(nations), sizeof nations));
    std::string sectors(sizeof(SectorRecord) * sector_count, '\0');
    for (int i = 0; i < sector_count; i += 97) sectors[i * sizeof(SectorRecord) + 1] = 3;
    put_file(world_folder + "/DATA/krvsect", sectors);
    put_file(world_folder + "/DATA/krvtel03", "\nBULLETIN:  Sat\r\n");
    put_file(world_folder + "/DATA/logfile", "World creation number = 5\r\n");
    return nowhere != nullptr;
}

DocumentInput input;
LoadedFiles loaded;
NationRecord old_nations[country_count];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    make_fuzzer_paths_absolute(argc, argv);
    return set_up() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool into_empty = (data[0] & 1) != 0;
    const std::string& folder = into_empty ? empty_folder : world_folder;
    if (chdir(folder.c_str()) != 0) std::abort();
    const auto before = snapshot(folder);

    if (begin_world_change("krvload").change != Change::done) std::abort();
    const bool world_here = world_file_listed(nation_world_file) || world_file_listed(sector_world_file);
    if (world_here && !read_old_nations(old_nations)) std::abort();
    start_document_input(input, "fuzz", data + 1, size - 1);
    start_loaded_files(loaded, staged_world_target);
    const LoadOutcome outcome =
        load_document(input, LoadSetting{!world_here, world_here ? old_nations : nullptr, nowhere, "krvload"}, loaded);
    const bool wrong = outcome.errors > 0 || outcome.write_failed;
    if (!wrong && put_staged_files_in_place().change != Change::done) std::abort();
    end_world_change();
    remove_cleanup_paths();

    const auto after = snapshot(folder);
    if (wrong && after != before) {
        std::fprintf(stderr, "a document with errors changed the world\n");
        std::abort();
    }
    if (!wrong && into_empty) {
        // A new world was made: empty the folder again for the next input.
        for (const auto& file : after) unlink((folder + "/DATA/" + file.first).c_str());
        unlink((folder + "/DATA/" + making_lock_name).c_str());
        rmdir((folder + "/DATA").c_str());
    }
    for (const auto& file : after) {
        if (file.first.rfind(".krvcre-", 0) == 0) {
            std::fprintf(stderr, "a staging folder was left behind\n");
            std::abort();
        }
    }
    return 0;
}
