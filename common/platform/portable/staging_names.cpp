// The names of staging folders, the same on every system: "." and the
// maker's name, "-" and six letters or digits that mkdtemp (or its Windows
// counterpart) fills in.  Whoever opens a world finds what a killed maker
// left by these names alone, and tells from them whose run it was.

#include <platform/staging.h>

#include <cctype>

const char journal_name[] = "journal";

namespace {

constexpr char maker_prefix[] = ".krv";
constexpr std::size_t random_part = 6;

}  // namespace

bool is_staging_folder_name(const std::string& name) {
    constexpr std::size_t prefix = sizeof maker_prefix - 1;
    if (name.size() < prefix + 1 + random_part || name.compare(0, prefix, maker_prefix) != 0) return false;
    const std::size_t dash = name.size() - random_part - 1;
    if (name[dash] != '-') return false;
    for (std::size_t i = 1; i < dash; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (!std::islower(c) && !std::isdigit(c)) return false;
    }
    for (std::size_t i = dash + 1; i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
}

std::string staging_folder_maker(const std::string& name) { return name.substr(1, name.size() - random_part - 2); }
