/*
 * Wraps the POSIX file calls for callers that name files the DOS way. A name goes through
 * dos_path_to_host first, which settles it one component at a time against the real folders; the
 * result is opened, and the handle is then read, written and moved in. Failures come back as
 * negative results with the reason kept in saved_error, which a later success does not clear, so
 * file_last_error has meaning only right after a failure.
 */
#include <kravon/platform/files.h>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

int saved_error = 0;

int remember(int result) {
    if (result < 0) saved_error = errno;
    return result;
}

// The entry of directory that matches name without regard to case, or name
// itself when there is none (or when it exists as written).
std::string match_component(const std::string& directory, const std::string& name) {
    if (name.empty() || name == "." || name == "..") return name;
    const std::string exact = directory.empty() ? name : directory + "/" + name;
    struct stat info{};
    // The exact name is tried first, so where both "data" and "DATA" exist the one written wins.
    // Otherwise the first match in the folder's own order is taken.
    if (lstat(exact.c_str(), &info) == 0) return name;
    DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
    if (listing == nullptr) return name;
    std::string found = name;
    while (dirent* entry = readdir(listing)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(listing);
    return found;
}

}  // namespace

std::string dos_path_to_host(const char* dos_path) {
    std::vector<std::string> components(1);
    for (const char* c = dos_path; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/') {
            components.emplace_back();
        } else {
            components.back() += *c;
        }
    }
    std::string host;
    for (std::size_t i = 0; i < components.size(); ++i) {
        // A leading separator leaves an empty first component: "\a" splits into "" and "a". An
        // empty name gives one empty component and so stays out of this branch.
        if (i == 0 && components[i].empty() && components.size() > 1) {
            host = "/";  // an absolute path keeps its root; an empty name stays empty
            continue;
        }
        const std::string directory = host == "/" ? "/" : host;
        // Each component is looked up in the folder already settled. For ".\DATA\krvsect" with a
        // folder "data" on disk, host grows from "." to "./data", and krvsect is then sought
        // there.
        const std::string part = match_component(directory, components[i]);
        if (!host.empty() && host != "/") host += '/';
        host += part;
    }
    return host;
}

bool file_exists(const std::string& host_path) {
    struct stat info{};
    return lstat(host_path.c_str(), &info) == 0;
}

int file_open_read(const std::string& host_path) {
    return remember(open(host_path.c_str(), O_RDONLY | O_CLOEXEC));
}

int file_open_read_write(const std::string& host_path) {
    return remember(open(host_path.c_str(), O_RDWR | O_CLOEXEC));
}

int file_create(const std::string& host_path) {
    return remember(open(host_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

bool make_parent_directory(const std::string& host_path) {
    const std::size_t slash = host_path.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    const std::string directory = host_path.substr(0, slash);
    struct stat info{};
    if (stat(directory.c_str(), &info) == 0) return true;
    // Only the last folder is made, so its own parent must exist. EEXIST counts as success because
    // another process may have made the folder since the stat.
    return remember(mkdir(directory.c_str(), 0777)) == 0 || errno == EEXIST;
}

long file_read(int handle, void* buffer, std::size_t count) {
    if (handle < 0) {
        saved_error = EBADF;
        return -1;
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = read(handle, static_cast<char*>(buffer) + done, count - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            saved_error = errno;
            // Bytes moved before the error are still reported, so a count shorter than asked can
            // mean an error as well as the end of the file.
            return done > 0 ? static_cast<long>(done) : -1;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long>(done);
}

long file_write(int handle, const void* buffer, std::size_t count) {
    if (handle < 0) {
        saved_error = EBADF;
        return -1;
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = write(handle, static_cast<const char*>(buffer) + done, count - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            saved_error = errno;
            return done > 0 ? static_cast<long>(done) : -1;
        }
        if (put == 0) break;
        done += static_cast<std::size_t>(put);
    }
    return static_cast<long>(done);
}

long file_seek(int handle, long offset, SeekFrom from) {
    const int whence = from == SeekFrom::start ? SEEK_SET : from == SeekFrom::current ? SEEK_CUR : SEEK_END;
    const off_t position = lseek(handle, offset, whence);
    // The position does not go through remember, which takes an int: 3000000000 would not fit and
    // could pass for a failure.
    if (position < 0) saved_error = errno;
    return static_cast<long>(position);
}

void file_close(int handle) {
    // A failed open's handle may be passed here, as add_news does without checking it.
    if (handle >= 0) close(handle);
}

int file_last_error() { return saved_error; }
