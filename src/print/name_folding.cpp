#include "print/name_folding.h"

#include "pdf/temporary_files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace mergix {

namespace {

// Another spelling of `name` with its letters A to Z in the other case, which every file system that folds
// case folds alike; empty when it has none of them.
std::string other_case(const char* name) {
    std::string other(name);
    bool changed = false;
    for (char& c : other) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            c = static_cast<char>(c ^ 0x20);
            changed = true;
        }
    }
    return changed ? other : std::string();
}

// Whether the folder open as `fd` lists an entry spelt exactly `name`.
bool listed(int fd, const std::string& name) {
    DIR* dir = ::fdopendir(::dup(fd));
    if (!dir) {
        return false;
    }
    bool found = false;
    while (const dirent* e = ::readdir(dir)) {
        if (name == e->d_name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Whether the folder open as `fd`, which holds `name`, finds it under `other`, its other spelling: not
// there, or an entry listed under that spelling (a file of its own), says the folder keeps them apart.
std::optional<bool> finds_other_spelling(int fd, const std::string& other) {
    struct stat st {};
    if (::fstatat(fd, other.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return false;
        }
        return std::nullopt;
    }
    return !listed(fd, other);
}

// The first name with letters that the folder open as `fd` holds, with its other spelling.
std::pair<std::string, std::string> name_with_letters(int fd) {
    DIR* dir = ::fdopendir(::dup(fd));
    if (!dir) {
        return {};
    }
    std::pair<std::string, std::string> found;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) {
            continue;
        }
        if (std::string other = other_case(e->d_name); !other.empty()) {
            found = {e->d_name, std::move(other)};
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::string probe_random() {
    static std::atomic<unsigned long long> counter{
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count())};
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned long long n = counter.fetch_add(7919) ^ (static_cast<unsigned long long>(::getpid()) << 20);
    std::string tail;
    for (int i = 0; i < 6; ++i) {
        tail += letters[n % (sizeof letters - 1)];
        n /= sizeof letters - 1;
    }
    return tail;
}

// Asks the folder open as `fd` whether it folds names.
std::optional<bool> ask_folder(int fd) {
    if (const auto [name, other] = name_with_letters(fd); !name.empty()) {
        return finds_other_spelling(fd, other);
    }
    const std::string probe = pdf::temporary_name("case", probe_random());
    const int made = ::openat(fd, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (made < 0) {
        return std::nullopt;
    }
    ::close(made);
    const std::optional<bool> folds = finds_other_spelling(fd, other_case(probe.c_str()));
    ::unlinkat(fd, probe.c_str(), 0);
    return folds;
}

} // namespace

bool folds_names(const std::string& folder) {
    namespace fs = std::filesystem;
    // A folder not there yet will be made on the file system of the nearest one that is.
    fs::path at(folder.empty() ? "." : folder);
    struct stat st {};
    while (::stat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (!at.has_relative_path()) {
            return false;
        }
        at = at.parent_path();
    }
    const int fd = ::open(at.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const std::optional<bool> folds = ask_folder(fd);
    ::close(fd);
    return folds.value_or(false);
}

QString folded_name(const QString& name) {
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

} // namespace mergix
