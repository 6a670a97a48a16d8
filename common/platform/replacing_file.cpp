#include <kravon/platform/replacing_file.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <kravon/platform/files.h>
#include <kravon/platform/staging.h>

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

mode_t current_umask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

int begin_replacing_file(const std::string& final_path, ReplacingFile& file) {
    file = {nullptr, "", final_path};
    // A hidden name beside the target, so the rename never crosses a file system.
    // Made through the staging module, which keeps the name where the ending
    // signals find it: a run stopped by a signal leaves no temporary file.
    const std::string pattern = directory_of(final_path) + "/." + base_of(final_path) + ".XXXXXX";
    std::string name;
    const int handle = staging_create_temporary(pattern, name);
    if (handle < 0) return file_last_error();
    // The file is made private; a finished file gets what the umask allows.
    if (fchmod(handle, 0666 & ~current_umask()) != 0 || (file.stream = fdopen(handle, "wb")) == nullptr) {
        const int error = errno;
        close(handle);
        unlink(name.c_str());
        staging_forget_temporary();
        return error;
    }
    file.temporary_path = name;
    return 0;
}

int finish_replacing_file(ReplacingFile& file) {
    int error = 0;
    if (std::fflush(file.stream) != 0 || std::ferror(file.stream)) error = errno != 0 ? errno : EIO;
    if (std::fclose(file.stream) != 0 && error == 0) error = errno;
    file.stream = nullptr;
    if (error == 0 && std::rename(file.temporary_path.c_str(), file.final_path.c_str()) != 0) error = errno;
    if (error != 0) unlink(file.temporary_path.c_str());
    // Only now: a signal in between finds the name gone, which is harmless.
    staging_forget_temporary();
    return error;
}

void abandon_replacing_file(ReplacingFile& file) {
    if (file.stream != nullptr) std::fclose(file.stream);
    file.stream = nullptr;
    if (!file.temporary_path.empty()) unlink(file.temporary_path.c_str());
    staging_forget_temporary();
}

