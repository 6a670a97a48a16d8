#include <platform/files.h>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <platform/portable/system.h>

namespace {

// Success does not clear this, so it means something only after a call has reported failure or
// come up short.
int saved_error = 0;

int remember(int result) {
    if (result < 0) saved_error = errno;
    return result;
}

}  // namespace

// The entry of directory that matches name without regard to case, or name
// itself when there is none (or when it exists as written).  A name under
// something that is no folder (ENOTDIR) is as missing as a name that is
// not there; any other failure of the lookup or the listing is the path's.
std::string component_as_found(const std::string& directory, const std::string& name, int& error) {
    if (name.empty() || name == "." || name == "..") return name;
    const std::string exact = directory.empty() ? name : directory + "/" + name;
    struct stat info{};
    if (lstat(exact.c_str(), &info) == 0) return name;
    if (errno != ENOENT && errno != ENOTDIR) {
        error = errno;
        return name;
    }
    DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
    if (listing == nullptr) {
        if (errno != ENOENT && errno != ENOTDIR) error = errno;
        return name;
    }
    std::string found = name;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(listing);
        if (entry == nullptr) {
            if (errno != 0) error = errno;
            break;
        }
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(listing);
    return found;
}

namespace {

const char* data_file_kind(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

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

// Repeats short reads until count bytes are in or the file ends. If 60 of 100 bytes arrive before
// an error, the result is 60 with saved_error set, so a short count alone does not prove the end
// of the file.
int64_t file_read(int handle, void* buffer, std::size_t count) {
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
            return done > 0 ? static_cast<int64_t>(done) : -1;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<int64_t>(done);
}

int64_t file_write(int handle, const void* buffer, std::size_t count) {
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
            return done > 0 ? static_cast<int64_t>(done) : -1;
        }
        // A write that takes nothing without an error would otherwise repeat forever; the caller
        // sees a count below the one asked for.
        if (put == 0) break;
        done += static_cast<std::size_t>(put);
    }
    return static_cast<int64_t>(done);
}

int64_t file_seek(int handle, int64_t offset, SeekFrom from) {
    const int whence = from == SeekFrom::start ? SEEK_SET : from == SeekFrom::current ? SEEK_CUR : SEEK_END;
    const off_t position = lseek(handle, static_cast<off_t>(offset), whence);
    if (position < 0) saved_error = errno;
    return static_cast<int64_t>(position);
}

void file_close(int handle) {
    if (handle >= 0) close(handle);
}

int file_last_error() { return saved_error; }

int file_fail(int error) {
    saved_error = error;
    return -1;
}

namespace {

EntryStatus status_of(int result, const struct stat& info) {
    if (result != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {EntryKind::missing, 0, 0};
        return {EntryKind::other, 0, errno};
    }
    const unsigned mode = static_cast<unsigned>(info.st_mode & 07777);
    const auto owner = static_cast<int>(info.st_uid);
    const auto group = static_cast<int>(info.st_gid);
    switch (info.st_mode & S_IFMT) {
        case S_IFREG: return {EntryKind::regular, mode, 0, owner, group};
        case S_IFLNK: return {EntryKind::link, mode, 0, owner, group};
        case S_IFDIR: return {EntryKind::directory, mode, 0, owner, group};
        case S_IFIFO: return {EntryKind::fifo, mode, 0, owner, group};
        case S_IFCHR:
        case S_IFBLK: return {EntryKind::device, mode, 0, owner, group};
        case S_IFSOCK: return {EntryKind::socket, mode, 0, owner, group};
        default: return {EntryKind::other, mode, 0, owner, group};
    }
}

}  // namespace

EntryStatus entry_status_at(int folder, const std::string& name) {
    struct stat info{};
    const int result = fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW);
    return status_of(result, info);
}

EntryStatus entry_status(const std::string& host_path) { return entry_status_at(AT_FDCWD, host_path); }

EntryStatus handle_status(int handle) {
    struct stat info{};
    const int result = fstat(handle, &info);
    return status_of(result, info);
}

bool open_to_others(unsigned folder_mode, unsigned file_mode) {
    if ((folder_mode & S_IXOTH) == 0) return false;
    // A folder others may write into lets them put any file in the place of its own.
    return (folder_mode & S_IWOTH) != 0 || (file_mode & (S_IROTH | S_IWOTH)) != 0;
}

int folder_entries(int folder, std::vector<std::string>& names) {
    names.clear();
    // Read straight from the folder's own descriptor, from its start: a
    // reader of a world lists its folder on every run, and this is the whole
    // cost of it (a seek and two reads for a world's few entries).
    if (lseek(folder, 0, SEEK_SET) < 0) return saved_error = errno;
    alignas(dirent64) char buffer[16384];
    for (;;) {
        const ssize_t got = getdents64(folder, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return saved_error = errno;
        }
        if (got == 0) return 0;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
            at += entry->d_reclen;
        }
    }
}

unsigned file_creation_mask() {
    // Read once: no program of the kit changes its umask while it runs.
    static const unsigned mask = [] {
        // umask can only be read by setting it, so the second call puts the old value back at
        // once.
        const mode_t current = umask(0);
        umask(current);
        return static_cast<unsigned>(current);
    }();
    return mask;
}

int give_access(int handle, const FileAccess& access) {
    unsigned mode = access.mode & 07777;
    if (access.owner >= 0 || access.group >= 0) {
        const auto owner = static_cast<uid_t>(access.owner);  // -1 leaves it as it is
        const auto group = static_cast<gid_t>(access.group);
        // Only root gives a file to another user; anyone may give it to a
        // group of their own.  What the system does not allow is left as it is.
        if (fchown(handle, owner, group) != 0) {
            if (errno != EPERM) return saved_error = errno;
            if (access.owner >= 0 && access.group >= 0 && fchown(handle, static_cast<uid_t>(-1), group) != 0 &&
                errno != EPERM) {
                return saved_error = errno;
            }
        }
        struct stat info{};
        if (fstat(handle, &info) != 0) return saved_error = errno;
        if (access.group >= 0 && info.st_gid != group) mode &= ~static_cast<unsigned>(S_ISGID | S_IRWXG);
    }
    if (fchmod(handle, static_cast<mode_t>(mode)) != 0) return saved_error = errno;
    return 0;
}

int make_folder(const std::string& host_path, const FileAccess& access) {
    // The owner's bits alone until owner and group are settled.
    if (mkdir(host_path.c_str(), static_cast<mode_t>(access.mode & S_IRWXU)) != 0) return saved_error = errno;
    const int folder = open(host_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return saved_error = errno;
    const int error = give_access(folder, access);
    close(folder);
    return error;
}

int folder_open(const std::string& host_path) {
    return remember(open(host_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

int file_create_new_at(int folder, const std::string& name, const FileAccess& access) {
    const unsigned first_mode = access.mode & S_IRWXU;
    const int handle = remember(openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, first_mode));
    if (handle < 0) return handle;
    // The umask may have taken bits off, or more than the owner's bits are
    // asked for, or an owner or a group: set exactly what is asked.
    const bool settled = access.owner < 0 && access.group < 0 && (first_mode & ~file_creation_mask()) == access.mode;
    if (!settled && give_access(handle, access) != 0) {
        close(handle);
        unlinkat(folder, name.c_str(), 0);
        return -1;
    }
    return handle;
}

// A length of 0 reaches to the end of the file. This starts the writing without waiting for it and
// drops the result, so file_sync is still needed to learn of a failure.
void file_start_sync(int handle) { sync_file_range(handle, 0, 0, SYNC_FILE_RANGE_WRITE); }

int file_sync(int handle) {
    while (fsync(handle) != 0) {
        if (errno != EINTR) return saved_error = errno;
    }
    return 0;
}

namespace {

OpenedDataFile opened_data_file(int folder, const std::string& path, bool for_update) {
    const int handle = openat(folder, path.c_str(), (for_update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0) return {-1, errno, nullptr};
    struct stat info{};
    if (fstat(handle, &info) != 0) {
        const int error = errno;
        close(handle);
        return {-1, error, nullptr};
    }
    if (!S_ISREG(info.st_mode)) {
        close(handle);
        return {-1, 0, data_file_kind(info.st_mode)};
    }
    fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    return {handle, 0, nullptr, static_cast<int64_t>(info.st_size), static_cast<unsigned>(info.st_mode & 07777)};
}

}  // namespace

OpenedDataFile open_data_file(const std::string& host_path, bool for_update) {
    return opened_data_file(AT_FDCWD, host_path, for_update);
}

OpenedDataFile open_data_file_at(int folder, const std::string& name) { return opened_data_file(folder, name, false); }
