#include <platform/replacing_file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <platform/files.h>
#include <platform/signals.h>

namespace {

std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int begin_replacing_file(const std::string& final_path, ReplacingFile& file) {
    file = {nullptr, "", final_path, nullptr};
    // A hidden name beside the target, so the rename never crosses a file
    // system.  It is on the cleanup list before the file exists (mkostemp
    // fills in the name there), so a run ended by a signal leaves no
    // temporary file.
    char* entry = add_cleanup_path(directory_of(final_path) + "/." + base_of(final_path) + ".XXXXXX", CleanupKind::file);
    if (entry == nullptr) return ENAMETOOLONG;
    const int handle = mkostemp(entry, O_CLOEXEC);
    if (handle < 0) {
        const int error = errno;
        drop_cleanup_path(entry);
        return error;
    }
    // The file is made private; a finished file gets what the umask allows.
    if (fchmod(handle, static_cast<mode_t>(0666 & ~file_creation_mask())) != 0 ||
        (file.stream = fdopen(handle, "wb")) == nullptr) {
        const int error = errno;
        close(handle);
        remove_cleanup_path(entry);
        return error;
    }
    file.temporary_path = entry;
    file.cleanup_entry = entry;
    return 0;
}

int finish_replacing_file(ReplacingFile& file) {
    int error = 0;
    if (std::fflush(file.stream) != 0 || std::ferror(file.stream)) error = errno != 0 ? errno : EIO;
    if (std::fclose(file.stream) != 0 && error == 0) error = errno;
    file.stream = nullptr;
    if (error == 0 && std::rename(file.temporary_path.c_str(), file.final_path.c_str()) != 0) error = errno;
    // Only now: a signal in between finds the name gone, which is harmless.
    if (error != 0) {
        remove_cleanup_path(file.cleanup_entry);
    } else {
        drop_cleanup_path(file.cleanup_entry);
    }
    file.cleanup_entry = nullptr;
    return error;
}

void abandon_replacing_file(ReplacingFile& file) {
    if (file.stream != nullptr) std::fclose(file.stream);
    file.stream = nullptr;
    if (file.cleanup_entry != nullptr) remove_cleanup_path(file.cleanup_entry);
    file.cleanup_entry = nullptr;
}

