#include "base/usable_memory.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace mergix {

namespace {

constexpr std::uint64_t unlimited = std::numeric_limits<std::uint64_t>::max();

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(std::move(w));
    }
    return words;
}

// The number a cgroup's limit file holds; none for "max" (v2) or a file that cannot be read.
std::uint64_t limit_in(const std::string& file) {
    std::ifstream in(file);
    std::string text;
    if (!(in >> text)) {
        return unlimited;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : unlimited;
}

// Where the process's memory cgroup is: its folder below the mount of its hierarchy, and the name of the
// limit file there. v2 holds every controller in one hierarchy ("0::/path"); v1 has one of its own for
// memory ("4:memory:/path").
struct memory_cgroup {
    std::string folder;
    const char* limit_file = nullptr;
};

std::vector<memory_cgroup> memory_cgroups() {
    std::string v2_path;
    std::string v1_path;
    {
        std::ifstream in("/proc/self/cgroup");
        for (std::string line; std::getline(in, line);) {
            const std::size_t first = line.find(':');
            const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
            if (second == std::string::npos) {
                continue;
            }
            const std::string controllers = line.substr(first + 1, second - first - 1);
            const std::string path = line.substr(second + 1);
            if (line.compare(0, first, "0") == 0 && controllers.empty()) {
                v2_path = path;
            }
            if (("," + controllers + ",").find(",memory,") != std::string::npos) {
                v1_path = path;
            }
        }
    }
    std::vector<memory_cgroup> found;
    // A mount's root is the part of the hierarchy it shows: a container sees its own cgroup as "/".
    const auto below = [](const std::string& mount_point, const std::string& root, const std::string& path) {
        std::string rest = path;
        if (root != "/" && rest.compare(0, root.size(), root) == 0) {
            rest.erase(0, root.size());
        }
        return mount_point + (rest == "/" ? std::string() : rest);
    };
    std::ifstream in("/proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos) {
            continue;
        }
        const std::vector<std::string> mount = words_of(line.substr(0, dash));
        const std::vector<std::string> kind = words_of(line.substr(dash + 3));
        if (mount.size() < 5 || kind.size() < 3) {
            continue;
        }
        if (kind[0] == "cgroup2" && !v2_path.empty()) {
            found.push_back({below(mount[4], mount[3], v2_path), "memory.max"});
        } else if (kind[0] == "cgroup" && !v1_path.empty() &&
                   ("," + kind[2] + ",").find(",memory,") != std::string::npos) {
            found.push_back({below(mount[4], mount[3], v1_path), "memory.limit_in_bytes"});
        }
    }
    return found;
}

// The tightest limit of the process's memory cgroups and those above them, up to their mounts.
std::uint64_t cgroup_limit() {
    std::uint64_t limit = unlimited;
    for (const memory_cgroup& group : memory_cgroups()) {
        std::string folder = group.folder;
        for (;;) {
            limit = std::min(limit, limit_in(folder + "/" + group.limit_file));
            const std::size_t slash = folder.rfind('/');
            if (slash == std::string::npos || slash == 0 || folder.size() <= 1) {
                break;
            }
            // The mount's own folder is the last one looked at; its parent is no cgroup.
            if (std::ifstream(folder.substr(0, slash) + "/" + group.limit_file).fail()) {
                break;
            }
            folder.resize(slash);
        }
    }
    return limit;
}

} // namespace

std::uint64_t usable_memory() {
    const long page_size = sysconf(_SC_PAGE_SIZE);
    const long pages = sysconf(_SC_PHYS_PAGES);
    std::uint64_t usable =
        pages > 0 && page_size > 0 ? std::uint64_t(pages) * std::uint64_t(page_size) : unlimited;
    usable = std::min(usable, cgroup_limit());
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
        std::uint64_t held_pages = 0;
        std::ifstream("/proc/self/statm") >> held_pages;
        const std::uint64_t held = held_pages * std::uint64_t(std::max(page_size, 1L));
        usable = std::min(usable, space.rlim_cur > held ? std::uint64_t(space.rlim_cur) - held : 0);
    }
    return usable;
}

} // namespace mergix
