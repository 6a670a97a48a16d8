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

}  // namespace

ReplacingCheck check_replacing_file(const std::string& final_path) {
    const std::string folder = directory_of(final_path);
    struct stat info{};
    if (stat(folder.c_str(), &info) != 0) return {errno, nullptr};
    if (!S_ISDIR(info.st_mode)) return {ENOTDIR, nullptr};
    // The effective user's rights, which the file will be made with.
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return {errno, nullptr};
    const EntryStatus target = entry_status(final_path);
    switch (target.kind) {
        case EntryKind::missing:
        case EntryKind::regular:
        case EntryKind::link: return {target.error, nullptr};
        case EntryKind::other: return {target.error, target.error != 0 ? nullptr : "an unknown kind of file"};
        default: return {0, entry_kind_text(target.kind)};
    }
}

ReplacingCheck begin_replacing_file(const std::string& final_path, const char* stem, ReplacingFile& file) {
    file = {nullptr, "", final_path, nullptr};
    const ReplacingCheck check = check_replacing_file(final_path);
    if (!check.ok()) return check;
    // A hidden name beside the target, so the rename never crosses a file
    // system.  It is on the cleanup list before the file exists (mkostemp
    // fills in the name there), so a run ended by a signal leaves no
    // temporary file.
    char* entry = add_cleanup_path(directory_of(final_path) + "/." + stem + "-XXXXXX", CleanupKind::file);
    if (entry == nullptr) return {ENAMETOOLONG, nullptr};
    const int handle = mkostemp(entry, O_CLOEXEC);
    if (handle < 0) {
        const int error = errno;
        drop_cleanup_path(entry);
        return {error, nullptr};
    }
    // The file is made private; a finished file gets what the umask allows.
    if (fchmod(handle, static_cast<mode_t>(0666 & ~file_creation_mask())) != 0 ||
        (file.stream = fdopen(handle, "wb")) == nullptr) {
        const int error = errno;
        close(handle);
        remove_cleanup_path(entry);
        return {error, nullptr};
    }
    file.temporary_path = entry;
    file.cleanup_entry = entry;
    return {0, nullptr};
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

