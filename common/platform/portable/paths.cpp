// The game's DOS names as host paths, the words for what a name is, and
// what a replacing file may take the place of, the same on every system:
// only how a folder's entries are matched differs.

#include <platform/files.h>

#include <cstring>
#include <vector>

#include <platform/portable/system.h>

std::string dos_path_to_host(const char* dos_path) {
    int error = 0;
    return dos_path_to_host(dos_path, error);
}

std::string dos_path_to_host(const char* dos_path, int& error) {
    error = 0;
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
        if (i == 0 && components[i].empty() && components.size() > 1) {
            host.push_back('/');  // an absolute path keeps its root; an empty name stays empty
            continue;
        }
        // After a failed lookup the rest keeps the case written: the path is
        // only shown then, never opened.
        const std::string part = error != 0 ? components[i] : component_as_found(host, components[i], error);
        if (!host.empty() && host != "/") host.push_back('/');
        host.append(part);
    }
    return host;
}

std::string dos_file_name(const std::string& dos_path) {
    const std::size_t cut = dos_path.find_last_of("\\/");
    return cut == std::string::npos ? dos_path : dos_path.substr(cut + 1);
}

bool same_dos_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

const char* entry_kind_text(EntryKind kind) {
    switch (kind) {
        case EntryKind::directory: return "a directory";
        case EntryKind::fifo: return "a FIFO";
        case EntryKind::device: return "a device";
        case EntryKind::socket: return "a socket";
        case EntryKind::link: return "a symbolic link";
        case EntryKind::regular: return "a regular file";
        default: return "not a regular file";
    }
}

std::string open_failure_reason(const OpenedDataFile& opened) {
    if (opened.not_regular != nullptr) return std::string("is ") + opened.not_regular + ", not a data file";
    return std::strerror(opened.error);
}

ReplacingCheck replacing_check_of(const EntryStatus& target) {
    switch (target.kind) {
        case EntryKind::missing:
        case EntryKind::regular:
        case EntryKind::link: return {target.error, nullptr};
        case EntryKind::other: return {target.error, target.error != 0 ? nullptr : "an unknown kind of file"};
        default: return {0, entry_kind_text(target.kind)};
    }
}
