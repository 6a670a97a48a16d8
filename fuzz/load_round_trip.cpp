// Fuzz target: arbitrary bytes for the nation, sector, ship, news, telegram,
// treaty, loan and log files (each one perhaps missing), dumped with the
// stored passwords and loaded back in process as a new world: every file
// must come back byte for byte, and every missing file stay missing.
//
// The input is read as the eight files' contents one after another, each
// behind a length byte pair; a length of 0xFFFF means the file is missing.
// A sector file is short here (a damaged world), so that a run stays fast;
// the whole-world case is the tests'.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <kit/output_buffer.h>
#include <kravon/world_reading.h>
#include <platform/files.h>

#include "document.h"
#include "document_load.h"

namespace {

constexpr int fuzzed_kinds[] = {nation_world_file, sector_world_file, ship_world_file, news_world_file,
                                telegram_world_file(3), treaty_world_file, loan_world_file, log_world_file};

std::FILE* nowhere = nullptr;
std::string scratch;

void remove_scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

bool set_up() {
    char folder[] = "/tmp/krvfuzz-round-trip-XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
    scratch = folder;
    std::atexit(remove_scratch);
    make_folder("DATA", {0700});
    nowhere = std::fopen("/dev/null", "w");
    return true;
}

DocumentInput input;
LoadedFiles loaded;
OpenWorld world;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool ready = set_up();
    (void)ready;
    std::string content[world_file_count];
    bool missing[world_file_count];
    for (bool& m : missing) m = true;
    std::size_t at = 0;
    for (int kind : fuzzed_kinds) {
        if (at + 2 > size) break;
        const std::size_t length = data[at] | (std::size_t{data[at + 1]} << 8);
        at += 2;
        if (length == 0xFFFF) continue;
        const std::size_t taken = length < size - at ? length : size - at;
        content[kind].assign(reinterpret_cast<const char*>(data + at), taken);
        missing[kind] = false;
        at += taken;
    }
    for (int kind = 0; kind < world_file_count; ++kind) {
        const std::string path = dos_path_to_host(world_file_table[kind].path);
        unlink(path.c_str());
        if (missing[kind]) continue;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) std::abort();
        std::fwrite(content[kind].data(), 1, content[kind].size(), file);
        std::fclose(file);
    }

    const WorldReader quiet = {"krvdump", nowhere, nowhere};
    if (open_world(quiet, nullptr, world) != WorldReading::done) std::abort();
    char* document = nullptr;
    std::size_t document_size = 0;
    std::FILE* out = open_memstream(&document, &document_size);
    output_start(out);
    const Written written = write_world_document(DumpRequest{part_all, true}, world, quiet);
    close_world(world);
    output_flush();
    std::fclose(out);
    if (written != Written::done) std::abort();

    clear_memory_files();
    start_document_input(input, "dump", document, document_size);
    start_loaded_files(loaded, memory_target);
    const LoadOutcome outcome = load_document(input, LoadSetting{true, nullptr, nowhere, "krvload"}, loaded);
    if (outcome.errors != 0 || outcome.write_failed) {
        // Once more with the errors shown, and the document.
        start_document_input(input, "dump", document, document_size);
        start_loaded_files(loaded, memory_target);
        load_document(input, LoadSetting{true, nullptr, stderr, "krvload"}, loaded);
        std::fwrite(document, 1, document_size, stderr);
        std::abort();
    }
    for (int kind = 0; kind < world_file_count; ++kind) {
        if (missing[kind] ? memory_made[kind] : memory_files[kind] != content[kind]) {
            std::fprintf(stderr, "%s came back different\n", world_file_table[kind].path);
            std::abort();
        }
    }
    std::free(document);
    return 0;
}
