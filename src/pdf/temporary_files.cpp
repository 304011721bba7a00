#include "pdf/temporary_files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pdf {

namespace {

constexpr std::size_t random_length = 6;
// Room for the engine's temporary of a writer's temporary of a file of this length, within 255 bytes.
constexpr std::size_t longest_kept_name = 150;

bool letter_or_digit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether the entry `name` of the folder open as `folder` is to stay: open with a lock of its own, a file
// that cannot be opened to tell, or no longer a file (a folder, with O_DIRECTORY) of this user's. The open
// does not wait: a named pipe or a device put at the name since the folder was listed is opened at once,
// and passed over.
bool held(int folder, const char* name, int flags) {
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | flags);
    if (fd < 0) {
        return true;
    }
    struct stat st {};
    const bool own = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
                     ((flags & O_DIRECTORY) != 0 ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode));
    const bool locked = !own || ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

} // namespace

std::string temporary_name(std::string_view name, std::string_view random) {
    std::size_t cut = std::min(name.size(), longest_kept_name);
    // Never in the middle of a character.
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    std::string out;
    out.reserve(1 + cut + temporary_mark.size() + random.size());
    out += '.';
    out += name.substr(0, cut);
    out += temporary_mark;
    out += random;
    return out;
}

namespace {

// The UTF-16 units of the UTF-8 `name`: one for each character, two for one past the Basic Multilingual
// Plane (four bytes); a byte that is no UTF-8 counts as one.
std::size_t utf16_units(std::string_view name) {
    std::size_t units = 0;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) {
            units += byte >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}

// Whether the file system of `folder`, which reports a limit of `limit` bytes for a name, takes a longer
// name that is within 255 UTF-16 units, as exFAT, FAT and NTFS do (their FUSE drivers report 255): it is
// asked with a hidden temporary of such a name, made and removed at once.
bool counts_utf16_units(const std::string& folder, long limit) {
    std::string probe = ".";
    while (probe.size() <= static_cast<std::size_t>(limit)) {
        probe += "\xC3\xA9"; // e acute: two bytes, one unit
    }
    probe += temporary_mark;
    probe += "units0";
    const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + probe;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return errno == EEXIST;
    }
    ::close(fd);
    ::unlink(path.c_str());
    return true;
}

} // namespace

bool fits_name_limit(const std::string& folder, std::string_view name) {
    // A job of many files asks of the same few folders again and again: each file system is asked once.
    struct known_folder {
        std::string folder;
        long limit = NAME_MAX;
        int counts_units = -1; // not asked yet
    };
    thread_local std::vector<known_folder> known;
    known_folder* seen = nullptr;
    for (known_folder& k : known) {
        if (k.folder == folder) {
            seen = &k;
        }
    }
    known_folder asked{folder};
    if (!seen) {
        asked.limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
        if (asked.limit > 0) { // a folder not there yet is asked again
            if (known.size() >= 8) {
                known.erase(known.begin());
            }
            seen = &known.emplace_back(asked);
        } else {
            asked.limit = NAME_MAX;
            seen = &asked;
        }
    }
    constexpr std::size_t most_units = 255;
    if (name.size() <= std::min<std::size_t>(most_units, seen->limit)) {
        return true;
    }
    const std::size_t units = utf16_units(name);
    // exFAT, FAT and NTFS count a name in UTF-16 units, at most 255; their kernel drivers report the bytes
    // the longest such name may take in UTF-8.
    if (seen->limit > static_cast<long>(most_units)) {
        return name.size() <= static_cast<std::size_t>(seen->limit) && units <= most_units;
    }
    if (units > most_units) {
        return false;
    }
    if (seen->counts_units < 0) {
        seen->counts_units = counts_utf16_units(folder, seen->limit) ? 1 : 0;
    }
    return seen->counts_units == 1;
}

bool is_temporary_name(std::string_view name) {
    const std::size_t tail = temporary_mark.size() + random_length;
    if (name.size() < 2 + tail || name.front() != '.' || name.find('/') != std::string_view::npos) {
        return false;
    }
    if (name.compare(name.size() - tail, temporary_mark.size(), temporary_mark) != 0) {
        return false;
    }
    for (const char c : name.substr(name.size() - random_length)) {
        if (!letter_or_digit(c)) {
            return false;
        }
    }
    return true;
}

namespace {

// The folders, by device and inode, that another process kept locked for longer than a run waits: a run
// does not wait for them again until their lock is taken.
class held_folders {
public:
    bool empty() const { return empty_.load(std::memory_order_relaxed); }
    bool contains(const std::pair<dev_t, ino_t>& folder) {
        const std::lock_guard lock(mutex_);
        return std::find(folders_.begin(), folders_.end(), folder) != folders_.end();
    }
    void note(const std::pair<dev_t, ino_t>& folder, bool held) {
        const std::lock_guard lock(mutex_);
        const auto it = std::find(folders_.begin(), folders_.end(), folder);
        if (held && it == folders_.end()) {
            folders_.push_back(folder);
        } else if (!held && it != folders_.end()) {
            folders_.erase(it);
        }
        empty_ = folders_.empty();
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<dev_t, ino_t>> folders_;
    std::atomic<bool> empty_{true};
};

held_folders& held_elsewhere() {
    static held_folders folders;
    return folders;
}

std::function<void(const std::string&)>& listed_hook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

} // namespace

bool lock_folder_shared(int fd, const std::atomic<bool>* stop) {
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    const int error = errno;
    if (locked && held_elsewhere().empty()) {
        return true;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return locked;
    }
    const std::pair folder{st.st_dev, st.st_ino};
    if (locked) {
        held_elsewhere().note(folder, false);
        return true;
    }
    if ((error != EWOULDBLOCK && error != EINTR) || held_elsewhere().contains(folder)) {
        return false;
    }
    using clock = std::chrono::steady_clock;
    const clock::time_point until = clock::now() + std::chrono::milliseconds(folder_lock_wait_ms);
    auto pause = std::chrono::milliseconds(5);
    while ((!stop || !stop->load(std::memory_order_relaxed)) && clock::now() < until) {
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(100));
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            held_elsewhere().note(folder, false);
            return true;
        }
    }
    if (!stop || !stop->load(std::memory_order_relaxed)) {
        held_elsewhere().note(folder, true);
    }
    return false;
}

void on_left_overs_listed(std::function<void(const std::string& folder)> hook) {
    listed_hook() = std::move(hook);
}

void remove_left_over_temporaries(const std::string& folder) {
    const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) {
        return;
    }
    // Held while the folder is read, so that no run begins a temporary here meanwhile; refused while a run
    // writes here.
    if (::flock(dir_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(dir_fd);
        return;
    }
    std::vector<std::string> files;
    std::vector<std::string> folders;
    if (DIR* dir = ::fdopendir(::dup(dir_fd))) {
        while (const dirent* entry = ::readdir(dir)) {
            if (!is_temporary_name(entry->d_name)) {
                continue;
            }
            struct stat st {};
            if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid()) {
                continue;
            }
            if (S_ISREG(st.st_mode)) {
                files.emplace_back(entry->d_name);
            } else if (S_ISDIR(st.st_mode)) {
                folders.emplace_back(entry->d_name);
            }
        }
        ::closedir(dir);
    }
    if (listed_hook()) {
        listed_hook()(folder);
    }
    for (const std::string& name : files) {
        if (!held(dir_fd, name.c_str(), 0)) {
            ::unlinkat(dir_fd, name.c_str(), 0);
        }
    }
    for (const std::string& name : folders) {
        if (!held(dir_fd, name.c_str(), O_DIRECTORY)) {
            std::error_code error;
            std::filesystem::remove_all(std::filesystem::path(folder) / name, error);
        }
    }
    ::close(dir_fd);
}

} // namespace pdf
