#include "print/output_writer.h"

#include "base/disk_sync.h"
#include "base/folder_tree.h"
#include "base/output_target.h"
#include "base/text_lines.h"
#include "pdf/document.h"
#include "pdf/file_stamp.h"
#include "pdf/temporary_files.h"
#include "print/failure_words.h"
#include "print/name_folding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

namespace mergix {

namespace {

fs::path to_path(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

QString from_path(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString name_of(const QString& path) {
    return QFileInfo(path).fileName();
}

// The absolute, normal `path` cut at its last "/": its folder ("/" for an entry of the root) and its name.
// A job of many files takes their paths apart for each of them, which std::filesystem does at many times
// the cost.
std::pair<std::string, std::string> folder_and_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {std::string(), path};
    }
    return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

QString error_text(int error) {
    return error_words(error) + QLatin1Char('.');
}

// What putting a temporary in place meets besides an errno: its name no longer holds the file the job made
// (another user of a shared folder put a link or a file of theirs there), or the output's own name holds
// another file once the temporary was renamed to it.
constexpr int swapped = -1;
constexpr int taken = -2;

QString put_failure(int error) {
    return error == swapped ? QStringLiteral("its temporary file was replaced by something else meanwhile.")
           : error == taken ? QStringLiteral("something else was put at its name meanwhile.")
                            : error_text(error);
}

// The words of entry_error_words for the entry `name` of `folder`, with a full stop.
QString entry_error_text(int error, const std::string& folder, const std::string& name) {
    return entry_error_words(error, from_path(folder), from_path(name)) + QLatin1Char('.');
}

QString unable(const QString& path, const QString& why) {
    return QStringLiteral("Unable to write ") + name_of(path) + QStringLiteral(": ") + why;
}

// Why no file of the name `id` stands for can be made in its folder, past its file system's limit for a
// name; empty when it can.
QString name_refusal(const std::string& folder, const std::string& name, const QString& path) {
    if (pdf::fits_name_limit(folder, name)) {
        return {};
    }
    return unable(path, error_text(ENAMETOOLONG));
}

struct inode_key {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const inode_key&) const = default;
};

struct inode_hash {
    std::size_t operator()(const inode_key& k) const {
        return std::hash<unsigned long long>()(static_cast<unsigned long long>(k.inode) * 1000003u ^
                                               static_cast<unsigned long long>(k.device));
    }
};

// The paths of a job as their file systems compare them: each name in a folder that takes two spellings
// of a name for one (name_folding.h) in its folded form. Each folder is asked once in a job.
class name_keys {
public:
    // The key of the absolute, canonical `path`: equal for two paths of one file, however it is spelt.
    std::string of(const std::string& path) {
        if (path.find_first_not_of('/') == std::string::npos) {
            return path;
        }
        auto [folder, name] = folder_and_name(path);
        auto known = folders_.find(folder);
        if (known == folders_.end()) {
            std::string key = of(folder);
            known = folders_.emplace(folder, std::make_pair(std::move(key), folds_names(folder))).first;
        }
        const auto& [key, folds] = known->second;
        if (folds) {
            name = QFile::encodeName(folded_name(from_path(name))).toStdString();
        }
        return key.back() == '/' ? key + name : key + "/" + name;
    }

private:
    std::unordered_map<std::string, std::pair<std::string, bool>> folders_; // folder -> its key, folds
};

// A file as the writer compares it: its canonical path and the key of it (name_keys), and while it exists
// its device and inode (which also catch a hard link under another name), size and modification time.
struct file_id {
    QString path; // as the caller named it
    std::string canonical;
    std::string name_key;
    bool exists = false;
    bool regular = false;
    // Its status is that of the entry at its name itself (lstat), which is no symbolic link, with its type.
    bool named = false;
    mode_t type = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    nlink_t links = 0; // its names: a file of one is reached by no other
    inode_key key;
    // What tells the file read from another put at its name or one written since, as every reader tells it.
    pdf::FileStamp stamp;
};

// The last folder identify resolved, as named and canonical: the many outputs of one folder resolve it once.
using folder_memo = std::pair<std::string, std::string>;

file_id identify(const QString& path, name_keys& keys, folder_memo* memo = nullptr) {
    file_id id;
    id.path = path;
    std::error_code error;
    std::string absolute = QFile::encodeName(path).toStdString();
    if (absolute.empty() || absolute.front() != '/') {
        absolute = fs::absolute(absolute, error).string();
        if (error) {
            absolute = QFile::encodeName(path).toStdString();
        }
    }
    struct stat st {};
    bool found = false;
    const auto [folder, name] = folder_and_name(absolute);
    if (memo && !name.empty() && name != "." && name != ".." && !folder.empty()) {
        if (memo->first != folder || memo->second.empty()) {
            const fs::path canonical = fs::weakly_canonical(folder, error);
            *memo = {folder, (error ? fs::path(folder).lexically_normal() : canonical).string()};
        }
        id.canonical = memo->second.back() == '/' ? memo->second + name : memo->second + "/" + name;
        // A name that is a link is resolved whole, as below; any other is what lstat tells.
        found = ::lstat(id.canonical.c_str(), &st) == 0;
        id.named = !found || !S_ISLNK(st.st_mode);
        if (!id.named) {
            found = false;
            id.canonical.clear();
        }
    }
    if (id.canonical.empty()) {
        const fs::path canonical = fs::weakly_canonical(absolute, error);
        id.canonical = (error ? fs::path(absolute).lexically_normal() : canonical).string();
        found = ::stat(id.canonical.c_str(), &st) == 0;
    }
    if (found) {
        id.exists = true;
        id.regular = S_ISREG(st.st_mode);
        id.type = st.st_mode & S_IFMT;
        id.mode = st.st_mode & 07777;
        id.owner = st.st_uid;
        id.links = st.st_nlink;
        id.key = {st.st_dev, st.st_ino};
        id.stamp = pdf::file_stamp(st);
    }
    id.name_key = keys.of(id.canonical);
    return id;
}

// Files found by the key of their path and by inode; each maps to its index in the list that owns them.
struct file_index {
    std::unordered_map<std::string, std::size_t> by_path;
    std::unordered_map<inode_key, std::size_t, inode_hash> by_inode;

    const std::size_t* find(const file_id& id) const {
        if (const auto it = by_path.find(id.name_key); it != by_path.end()) {
            return &it->second;
        }
        if (id.exists) {
            if (const auto it = by_inode.find(id.key); it != by_inode.end()) {
                return &it->second;
            }
        }
        return nullptr;
    }

    void add(const file_id& id, std::size_t index) {
        by_path.emplace(id.name_key, index);
        if (id.exists) {
            by_inode.emplace(id.key, index);
        }
    }
};

// Files known by device and inode alone, 8 bytes each: sorted runs whose sizes halve from the first, as
// the digits of a binary counter, so that adding one costs a little each time and finding one a search of
// each run.
class inode_set {
public:
    void add(const inode_key& k) {
        auto device = std::find_if(devices_.begin(), devices_.end(),
                                   [&](const auto& d) { return d.first == k.device; });
        if (device == devices_.end()) {
            device = devices_.insert(devices_.end(), {k.device, {}});
        }
        auto& runs = device->second;
        std::vector<ino_t> run{k.inode};
        while (!runs.empty() && runs.back().size() <= run.size()) {
            std::vector<ino_t> merged;
            merged.reserve(runs.back().size() + run.size());
            std::merge(runs.back().begin(), runs.back().end(), run.begin(), run.end(),
                       std::back_inserter(merged));
            runs.pop_back();
            run.swap(merged);
        }
        runs.push_back(std::move(run));
    }

    bool contains(const inode_key& k) const {
        for (const auto& [device, runs] : devices_) {
            if (device == k.device) {
                return std::any_of(runs.begin(), runs.end(), [&](const std::vector<ino_t>& run) {
                    return std::binary_search(run.begin(), run.end(), k.inode);
                });
            }
        }
        return false;
    }

private:
    std::vector<std::pair<dev_t, std::vector<std::vector<ino_t>>>> devices_;
};

using clock = std::chrono::steady_clock;

// How long a removal goes on before it leaves the rest to the background: a folder of a hundred
// entries always goes at once, whatever the load of the disk; a larger one for a moment, and then out of
// sight. Without `until`, to the end. It keeps the first entry that could not be removed, with why.
struct removal_limit {
    std::optional<clock::time_point> until;
    mutable int removed = 0;
    mutable QString stuck;
    static constexpr int at_once = 100;
    bool reached() const {
        ++removed;
        return until && removed > at_once && clock::now() >= *until;
    }
    void cannot_remove(const char* name, int error) const {
        if (stuck.isEmpty()) {
            stuck = from_path(name) + QStringLiteral(" cannot be removed (") + error_words(error) +
                    QLatin1Char(')');
        }
    }
};

bool remove_folder_at(int parent, const char* name, const removal_limit& limit);

// Removes the entry `name` of the folder open as `parent`, and when it is a folder all it holds, as
// `rm -rf` does: the entries of each folder in the order the file system lists them, each by the handle of
// its folder, so that the cost is the file system's own; no symbolic link is followed. Goes on past what
// cannot be removed. False when the limit came first, with what is left still there.
bool remove_at(int parent, const char* name, const removal_limit& limit) {
    if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT) {
        return true;
    }
    const int error = errno;
    struct stat st {};
    if ((error == EISDIR || error == EPERM) && ::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode)) {
        return remove_folder_at(parent, name, limit);
    }
    limit.cannot_remove(name, error);
    return true;
}

bool remove_folder_at(int parent, const char* name, const removal_limit& limit) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        limit.cannot_remove(name, errno);
        return true;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return true;
    }
    // The names are read before any goes: a folder changed while it is read may list a name twice or
    // not at all.
    std::vector<std::pair<std::string, bool>> entries; // name, known to be a folder
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            entries.emplace_back(e->d_name, e->d_type == DT_DIR);
        }
    }
    bool done = true;
    for (const auto& [entry, folder] : entries) {
        if (limit.reached() ||
            !(folder ? remove_folder_at(fd, entry.c_str(), limit) : remove_at(fd, entry.c_str(), limit))) {
            done = false;
            break;
        }
    }
    ::closedir(dir);
    // A folder that keeps an entry that could not go is not empty: that entry is the one told.
    if (done && ::unlinkat(parent, name, AT_REMOVEDIR) != 0 && errno != ENOTEMPTY && errno != ENOENT) {
        limit.cannot_remove(name, errno);
    }
    return done;
}

bool remove_path(const std::string& path, const removal_limit& limit) {
    const fs::path p(path);
    const int parent = ::open(p.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) {
        return true;
    }
    const bool done = remove_at(parent, p.filename().c_str(), limit);
    ::close(parent);
    return done;
}

// Removes, on a thread of its own, the hidden folders that were too large to remove while the user waited
// for a job to end. Each is held with a shared lock until it is gone, so that no job's clean-up of what a
// killed job left takes it meanwhile. What is still to remove when the program ends is removed before it
// ends: no hidden folder of a stopped job outlives the program (one the program was killed before removing
// goes with the next job in its folder).
class background_removal {
public:
    ~background_removal() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    void add(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        static_cast<void>(::flock(fd, LOCK_SH | LOCK_NB));
        const std::lock_guard lock(mutex_);
        queue_.emplace_back(path, fd);
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
        }
        wake_.notify_all();
    }

    // Waits until every folder handed over is gone (for tests and benches).
    void wait() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            const auto [path, fd] = queue_.front();
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            static_cast<void>(remove_path(path, removal_limit()));
            ::close(fd);
            lock.lock();
            busy_ = false;
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::pair<std::string, int>> queue_;
    std::thread thread_;
    bool stop_ = false;
    bool busy_ = false;
};

background_removal& background() {
    static background_removal removal;
    return removal;
}

// Removes a file, or a folder with all it holds, without following a symbolic link. A folder that takes
// longer than a moment goes on being removed in the background, under its hidden name. Says what could not
// be removed, when the removal got to its end here: "Unable to delete <path>: <entry> cannot be removed
// (<why>)."; empty when all went, or goes on in the background.
QString remove_entry(const std::string& path) {
    removal_limit limit;
    limit.until = clock::now() + std::chrono::milliseconds(250);
    if (!remove_path(path, limit)) {
        background().add(path);
        return {};
    }
    return limit.stuck.isEmpty()
               ? QString()
               : QStringLiteral("Unable to delete ") + QDir::toNativeSeparators(from_path(path)) +
                     QStringLiteral(": ") + limit.stuck + QLatin1Char('.');
}

// What a folder of outputs takes over from the folder it replaces: its mode, owner and group only when it
// is the user's own (another's folder at the name, open to all, says nothing of how open the user's pages
// may be).
struct replaced_folder {
    mode_t folder_mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    bool own = false;
    inode_key key;
    mode_t file_bits = 077; // the group's and others' bits that every file directly in it has
    bool any_file = false;
    QString blocked; // the first entry that cannot go with it
};

// Looks once through the folder open as `fd` (and closes it), in the order the file system lists it: the
// bits the files directly in it share, and the first entry that cannot be removed with it, in a folder
// that does not let its entries go.
void survey(int fd, bool top, replaced_folder& r) {
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    const bool writable = ::faccessat(fd, ".", W_OK | X_OK, 0) == 0;
    // In a folder with the sticky bit (a shared folder like /tmp), only an entry's owner, the folder's and
    // the administrator may remove it.
    struct stat self {};
    const uid_t user = ::geteuid();
    const bool sticky =
        ::fstat(fd, &self) == 0 && (self.st_mode & S_ISVTX) != 0 && self.st_uid != user && user != 0;
    std::vector<std::string> folders;
    bool empty = true;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) {
            continue;
        }
        if (empty && !writable && r.blocked.isEmpty()) {
            r.blocked = from_path(e->d_name);
        }
        empty = false;
        // Each entry is looked at: one that is immutable or append-only (chattr +i, +a) cannot go, in any
        // folder, and neither can another's in a sticky one.
        struct statx st {};
        unsigned char type = e->d_type;
        if (::statx(fd, e->d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_MODE | STATX_UID,
                    &st) == 0) {
            type = S_ISDIR(st.stx_mode) ? DT_DIR : S_ISREG(st.stx_mode) ? DT_REG : DT_UNKNOWN;
            constexpr auto kept = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
            if (r.blocked.isEmpty() && ((st.stx_attributes & st.stx_attributes_mask & kept) != 0 ||
                                        (sticky && st.stx_uid != user))) {
                r.blocked = from_path(e->d_name);
            }
        }
        if (type == DT_DIR) {
            folders.emplace_back(e->d_name);
        } else if (top && type == DT_REG) {
            r.file_bits &= st.stx_mode;
            r.any_file = true;
        }
    }
    for (const std::string& name : folders) {
        const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) {
            if (r.blocked.isEmpty()) {
                r.blocked = from_path(name);
            }
            continue;
        }
        survey(inner, false, r);
    }
    ::closedir(dir);
}

// Whether the entry at `path`, whose lstat is `st`, may be renamed by this user: it is not immutable nor
// append-only, and, in a folder with the sticky bit, it or the folder is the user's (or the user is the
// administrator).
bool may_move(const std::string& path, const struct stat& st) {
    struct statx attributes {};
    constexpr auto kept = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &attributes) == 0 &&
        (attributes.stx_attributes & attributes.stx_attributes_mask & kept) != 0) {
        return false;
    }
    const uid_t user = ::geteuid();
    struct stat parent {};
    return user == 0 || st.st_uid == user || ::stat(fs::path(path).parent_path().c_str(), &parent) != 0 ||
           (parent.st_mode & S_ISVTX) == 0 || parent.st_uid == user;
}

// The path `path` names: its folder canonical, its own name as it stands, so that a symbolic link at the
// name is the link itself.
std::string named_path(const QString& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(to_path(path), error);
    if (error) {
        absolute = to_path(path);
    }
    absolute = absolute.lexically_normal();
    if (!absolute.has_filename()) {
        absolute = absolute.parent_path();
    }
    const fs::path parent = fs::weakly_canonical(absolute.parent_path(), error);
    return ((error ? absolute.parent_path() : parent) / absolute.filename()).string();
}

} // namespace

struct output_writer::state {
    struct input {
        file_id id;
        bool checked = false; // compared since it was last added
    };

    // An output as little as publishing and cleaning up need of it: a split of 100,000 pieces into a folder
    // that exists holds every one of them until the end. Its canonical path is its folder, held once for all
    // the outputs in it (`places`), and its own name; its temporary's name is made again from its name and
    // the random letters that made it unique.
    struct output {
        QString path;            // as the caller named it
        std::string name;        // its own name in its canonical folder
        std::uint32_t place = 0; // its canonical folder, closing "/" and all, in places
        int replaced = -1;       // the replaced folder it lies in
        mode_t mode = 0666;      // of a new file in its folder
        bool exists = false;     // a file had its name when it was looked up, with `key`
        bool temporary = false;  // it has a temporary file: not yet published nor discarded
        bool begun = false;
        bool committed = false;
        bool gathered = false;      // begun in a gathering folder, its temporary named with the job's tail
        std::array<char, 6> tail{}; // the random letters of its temporary's name
        inode_key key;
        inode_key made; // its temporary, as begin made it: only that file is put at its name
    };

    // A folder of outputs that replaces an earlier one.
    struct folder_swap {
        QString path;
        std::string canonical;
        std::string staging;            // the new folder; empty once in place or removed
        std::vector<std::size_t> begun; // outputs begun in it and not yet committed
        file_list finished;             // the outputs committed in it, completed once it is in place
        int lock = -1;                  // the new folder, open with a shared lock while it is written
        inode_key made;                 // the new folder, as it was made
        std::optional<replaced_folder> replaced; // the folder it replaces, whose mode and owner it takes
        mode_t new_file_bits = 07777;            // what a file new in it may have of the bits a new file gets
    };

    // A folder the writer has temporaries in.
    struct folder_use {
        int fd = -1;     // open, with a shared lock, while temporaries lie in it
        int pending = 0; // temporaries and new folders of this job in it
        bool cleared = false;
        bool locked = false; // the shared lock is taken on fd
        // A folder that gathers (gather), and the mode a new file gets there.
        bool gathers = false;
        mode_t new_file_mode = 0666;
        // The mode of every temporary gathered in it, while they all have one (-1 before the first and once
        // two differ): a piece published where no file stands, or over one of that mode and this user's,
        // then needs no change of its own.
        int temporary_mode = -1;
        bool modes_differ = false;
        // Whether the last piece published here replaced a file: the next is asked first whether one stands
        // at its name, where a new one is put there only if none does.
        bool replaced_last = false;
        bool renames_without_replacing = true; // the file system knows RENAME_NOREPLACE
        bool exchanges = true;                 // the file system knows RENAME_EXCHANGE
        // new_file_mode is that of a temporary made there: the next one is not asked its mode.
        bool mode_known = false;
        // The own names of the outputs put in place there, which a run of numbered names keeps as one: a
        // file at one of them is an output of this job.
        file_list published;
    };

    // Outputs committed one after another in a gathering folder, to be published in that order: only their
    // paths as named, which a run of numbered names keeps as its first and a count. The temporary of each
    // is named from its name and the job's tail.
    struct gathered_run {
        std::string folder;
        folder_use* use = nullptr;
        file_list paths;
    };
    // In `committed`, the place of a run in `runs` marked by this bit.
    static constexpr std::size_t run_mark = std::size_t(1) << (sizeof(std::size_t) * 8 - 1);

    std::vector<input> inputs;
    file_index input_index;
    std::set<std::string> input_paths; // their keys, to find the inputs below a folder
    std::vector<std::size_t> recent;   // inputs added since the last publish
    std::vector<output> outputs;       // planned and begun
    std::vector<std::size_t> free;     // places in outputs of outputs committed in a new folder
    std::vector<std::string> places;   // the canonical folders of outputs, each with its closing "/"
    std::unordered_map<std::string, std::uint32_t> place_of;
    // Of the few outputs that have them: where publish renames it when begin found it elsewhere than it
    // was first looked up, and the file whose owner, group and mode a new file takes (keep_attributes_of).
    std::unordered_map<std::size_t, std::string> moved_targets;
    std::unordered_map<std::size_t, std::string> likes;
    // Of the outputs begun in a new folder and not yet committed there: the file each is written in, under
    // its own name.
    std::unordered_map<std::size_t, std::string> staged;
    file_index output_index;
    std::unordered_map<QString, std::size_t> output_names; // as named, the first of each spelling
    folder_memo memo;
    std::pair<QString, std::string> swap_memo; // the folder of the last output looked for in swap_of, its key
    mutable name_keys keys;
    std::vector<std::size_t> committed; // in the order they were committed: outputs and runs
    std::vector<gathered_run> runs;
    std::unordered_set<std::size_t> unfinished; // outputs that have a temporary file, gathered runs aside
    // The files a gathered output replaces when another name reaches them too (a hard link): a path that
    // leads to one is an output of this job. The gathered outputs themselves are told by their names.
    inode_set claimed;
    std::uint64_t gathered_published = 0; // outputs put in place in gathering folders
    // The job's stop flag, which ends a wait for a folder's lock; none when not set.
    const std::atomic<bool>* stop = nullptr;
    // The user this process acts as, the same for the whole job.
    uid_t user = ::geteuid();
    gid_t group = ::getegid();
    std::set<std::string> dropped; // committed in a gathering folder and then discarded, by canonical path
    std::vector<folder_swap> swaps;
    std::vector<int> open_swaps;                  // those whose new folder is not yet in place
    std::unordered_map<std::string, int> swap_of; // key of the folder -> index in swaps
    std::unordered_map<std::string, folder_use> folders;
    file_list completed;
    QStringList left_behind; // what could not be removed of the folders dropped or replaced
    std::mt19937_64 random{std::random_device{}()};
    // The random letters of the temporaries of every output gathered in this job (gather): one name tells
    // the temporary of each, which is all the job needs to find it again.
    std::array<char, 6> job_tail{};
    // The random letters of the hidden names that files replaced by gathered outputs keep until their run
    // is all in place, where the file system cannot exchange two names.
    std::array<char, 6> aside_tail{};
    // The documents that start_pdf bound to their outputs.
    std::vector<std::pair<const pdf::Document*, QString>> pdfs;

    // The output bound to `doc`, taken out of the list; empty when none is.
    QString unbind(const pdf::Document& doc) {
        for (auto it = pdfs.begin(); it != pdfs.end(); ++it) {
            if (it->first == &doc) {
                QString path = it->second;
                pdfs.erase(it);
                return path;
            }
        }
        return {};
    }

    output* find_output(const QString& path) {
        if (const auto named = output_names.find(path); named != output_names.end()) {
            return &outputs[named->second];
        }
        return find_output(identify(path, keys, &memo));
    }

    output* find_output(const file_id& id) {
        if (const auto named = output_names.find(id.path); named != output_names.end()) {
            return &outputs[named->second];
        }
        const std::size_t* i = output_index.find(id);
        return i ? &outputs[*i] : nullptr;
    }

    // Why `id` may not be written in this job; empty when it may.
    QString refusal(const file_id& id, bool planned_passes) const {
        if (const std::size_t* in = input_index.find(id)) {
            return unable(id.path, QStringLiteral("it is the input file ") +
                                       QDir::toNativeSeparators(inputs[*in].id.path) + QStringLiteral("."));
        }
        if (const std::size_t* o = output_index.find(id); o && (outputs[*o].begun || !planned_passes)) {
            return unable(id.path, QStringLiteral("it is already an output of this run."));
        }
        if (id.exists && (claimed.contains(id.key) || published_gathered(id))) {
            return unable(id.path, QStringLiteral("it is already an output of this run."));
        }
        return {};
    }

    // Whether the file at `id`, which exists, was put in place by this job in its gathering folder: its name
    // is one published there.
    bool published_gathered(const file_id& id) const {
        if (gathered_published == 0) {
            return false;
        }
        const auto [folder, name] = folder_and_name(id.canonical);
        const auto use = folders.find(folder);
        if (use == folders.end() || use->second.published.isEmpty()) {
            return false;
        }
        for (const QString& published : use->second.published) {
            if (keys.of(folder + "/" + QFile::encodeName(published).toStdString()) == id.name_key) {
                return true;
            }
        }
        return false;
    }

    // The name of the temporary of an output of the name `name` gathered in this job: the name whole and
    // the job's tail, so that no two names share one; empty for a name so long that its temporary's name
    // would be cut (such an output goes beside its name as in any other folder).
    std::string gathered_name(const std::string& name) const {
        std::string temporary = pdf::temporary_name(name, std::string_view(job_tail.data(), job_tail.size()));
        if (temporary.size() != 1 + name.size() + pdf::temporary_mark.size() + job_tail.size()) {
            temporary.clear();
        }
        return temporary;
    }

    // The folder `folder` when it gathers and this job holds it, with temporaries in it; nullptr otherwise.
    const folder_use* gathering(const std::string& folder) const {
        const auto use = folders.find(folder);
        return use != folders.end() && use->second.gathers && use->second.fd >= 0 ? &use->second : nullptr;
    }

    // Whether an output of the name `name` is committed in the gathering folder `folder` (open as `use`),
    // whose entry `temporary` has that name and the job's tail: another process may have drawn the same
    // tail, and its temporary of that name is not this job's. The temporary is told by the names committed
    // there, compared as the folder's file system compares them: the job made each of their temporaries
    // with O_EXCL, so one of those names that has its temporary has this job's, which stands until it is
    // published or removed.
    bool own_gathered(const std::string& folder, const folder_use& use, const std::string& name,
                      const std::string& temporary) const {
        struct stat st {};
        if (::fstatat(use.fd, temporary.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return false;
        }
        const std::string key = keys.of(folder + "/" + name);
        for (const gathered_run& run : runs) {
            if (run.use == &use) {
                for (const QString& path : run.paths) {
                    if (keys.of(folder + "/" + name_in_run(path)) == key) {
                        return true;
                    }
                }
            }
        }
        return false;
    }

    // Whether `id` is committed in its gathering folder: its temporary of the job's tail stands beside it.
    bool gathered_there(const file_id& id) const {
        const auto [folder, name] = folder_and_name(id.canonical);
        const folder_use* use = gathering(folder);
        const std::string temporary = use ? gathered_name(name) : std::string();
        return !temporary.empty() && own_gathered(folder, *use, name, temporary);
    }

    output& add_output(const file_id& id) {
        std::size_t i = outputs.size();
        if (free.empty()) {
            outputs.emplace_back();
        } else {
            i = free.back();
            free.pop_back();
        }
        output& o = outputs[i];
        o = output();
        o.path = id.path;
        const std::size_t slash = id.canonical.rfind('/');
        const std::size_t cut = slash == std::string::npos ? 0 : slash + 1;
        std::string place = id.canonical.substr(0, cut);
        auto known = place_of.find(place);
        if (known == place_of.end()) {
            known = place_of.emplace(place, static_cast<std::uint32_t>(places.size())).first;
            places.push_back(std::move(place));
        }
        o.place = known->second;
        o.name = id.canonical.substr(cut);
        o.exists = id.exists;
        o.key = id.key;
        moved_targets.erase(i);
        likes.erase(i);
        staged.erase(i);
        output_index.add(id, i);
        output_names.emplace(id.path, i);
        return o;
    }

    std::size_t index_of(const output& o) const { return static_cast<std::size_t>(&o - outputs.data()); }

    // The canonical path `o` was looked up as.
    std::string canonical(const output& o) const { return places[o.place] + o.name; }

    // Where publish renames `o`: its canonical path, or where begin found it.
    std::string target(const output& o) const {
        const auto moved = moved_targets.find(index_of(o));
        return moved == moved_targets.end() ? canonical(o) : moved->second;
    }

    // The folder whose lock covers the temporary of `o`, outside a new folder.
    std::string folder_of(const output& o) const { return folder_and_name(target(o)).first; }

    // The temporary file of `o`, which it has.
    std::string temporary_path(const output& o) const {
        if (o.replaced >= 0) {
            const auto file = staged.find(index_of(o));
            return file == staged.end() ? std::string() : file->second;
        }
        const auto [folder, name] = folder_and_name(target(o));
        return folder + "/" + pdf::temporary_name(name, std::string_view(o.tail.data(), o.tail.size()));
    }

    // Whether `o` is put on the disk with the others of its folder as it is published, not alone as it is
    // committed: a file complete in a new folder, or gathered in a folder of many outputs.
    bool synced_when_published(const output& o) const {
        return o.replaced >= 0 || (o.gathered && !like_of(o));
    }

    const std::string* like_of(const output& o) const {
        const auto like = likes.find(index_of(o));
        return like == likes.end() ? nullptr : &like->second;
    }

    // The committed output `i` of a new folder, which is complete there: it keeps no record of its own, only
    // its name in the folder's list of finished outputs. Written once more in this job, its name is refused
    // by the new folder itself, where it already stands (begin).
    // False, leaving it as it was, when the file at its name is no longer the one begin made.
    bool retire(std::size_t i) {
        output& o = outputs[i];
        folder_swap& s = swaps[o.replaced];
        // In a folder that replaces none, a file that takes no other's attributes already has its own.
        if (s.replaced || like_of(o)) {
            const auto [in, entry] = temporary_entry(o);
            const int fd = open_own(in, entry, &o.made);
            if (fd < 0) {
                return false;
            }
            settle_attributes(o, fd);
            ::close(fd);
        }
        s.finished << o.path;
        std::erase(s.begun, i);
        forget(i);
        return true;
    }

    // The output `i` no longer looked up by its record, which goes: what finds it again lies on the disk.
    void forget(std::size_t i) {
        output& o = outputs[i];
        unfinished.erase(i);
        const auto drop = [i](auto& index, const auto& key) {
            if (const auto it = index.find(key); it != index.end() && it->second == i) {
                index.erase(it);
            }
        };
        drop(output_index.by_path, keys.of(canonical(o)));
        if (o.exists) {
            drop(output_index.by_inode, o.key);
        }
        drop(output_names, o.path);
        o = output();
        moved_targets.erase(i);
        likes.erase(i);
        staged.erase(i);
        free.push_back(i);
    }

    // The committed output `i` of a gathering folder, complete in its temporary of the job's tail: it keeps
    // no record of its own, only its path in the run of outputs to publish. Written once more in this job,
    // its name is refused by its temporary, which stands until it is published (begin makes it again with
    // O_EXCL), and once published by the names published in its folder.
    void gather_committed(std::size_t i) {
        const output& o = outputs[i];
        const std::string folder = folder_and_name(canonical(o)).first;
        folder_use& use = folders[folder];
        if (committed.empty() || (committed.back() & run_mark) == 0 ||
            runs[committed.back() & ~run_mark].use != &use) {
            committed.push_back(runs.size() | run_mark);
            runs.push_back({folder, &use, {}});
        }
        runs.back().paths << o.path;
        forget(i);
    }

    // Gives the temporary file of `o` what it keeps when it is published: a file replaced keeps its owner,
    // group and permission bits, as far as the user may give them; a new one has the mode its temporary was
    // made with.
    // made with. `fd` is the temporary, open.
    void settle_attributes(const output& o, int fd) const {
        const replaced_folder* in =
            o.replaced >= 0 && swaps[o.replaced].replaced ? &*swaps[o.replaced].replaced : nullptr;
        settle(fd, AT_FDCWD, canonical(o), like_of(o), o.mode, in);
    }

    // Puts the temporary of the committed output `o` over its name, in its folder's handle: only the very
    // file begin made, settled through a descriptor of it. 0, the errno of the rename, or `swapped` when
    // the temporary's name no longer holds that file; `taken` when, once renamed, another file stands at
    // the name (put there by someone else meanwhile).
    int put_output(const output& o) const {
        const auto [in, temporary] = temporary_entry(o);
        const auto [folder, name] = folder_and_name(target(o));
        const std::string entry = in == AT_FDCWD ? target(o) : name;
        const int fd = open_own(in, temporary, &o.made);
        if (fd < 0) {
            return swapped;
        }
        settle_attributes(o, fd);
        ::close(fd);
        if (::renameat(in, temporary.c_str(), in, entry.c_str()) != 0) {
            return errno;
        }
        struct stat st {};
        return ::fstatat(in, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                       inode_key{st.st_dev, st.st_ino} == o.made
                   ? 0
                   : taken;
    }

    // settle_attributes for the temporary open as `temporary` (a descriptor: never a name, which another user
    // of a shared folder may have made a link since), which becomes `target` of `target_in`. A file replaced
    // that is the user's own gives it its owner, group and bits; another's (planted at the name, open to
    // all) gives nothing, and the temporary takes `new_mode`, as a new file does, with the owner and group
    // of `in`, the folder it replaces, when there is one and it is the user's. `temporary_mode`, when it is
    // not -1, is the mode the temporary has, which is not set again. Says whether a file stood at `target`.
    bool settle(int temporary, int target_in, const std::string& target, const std::string* like,
                mode_t new_mode, const replaced_folder* in, int temporary_mode = -1) const {
        struct stat st {};
        const bool stood =
            ::fstatat(target_in, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
        const bool replacing =
            (stood && st.st_uid == user) || (like && ::stat(like->c_str(), &st) == 0 && S_ISREG(st.st_mode));
        bool owned = replacing;
        if (!replacing && in && in->own) {
            // A file new in a folder that replaces another is that folder's owner's and group's.
            st.st_uid = in->owner;
            st.st_gid = in->group;
            owned = true;
        }
        const bool chown = owned && (st.st_uid != user || st.st_gid != group);
        if (chown && ::fchown(temporary, st.st_uid, st.st_gid) != 0) {
            static_cast<void>(::fchown(temporary, static_cast<uid_t>(-1), st.st_gid));
        }
        // A change of owner may have cleared the set-user and set-group bits.
        const mode_t mode = replacing ? st.st_mode & 07777 : new_mode;
        if (chown || temporary_mode < 0 || mode != static_cast<mode_t>(temporary_mode)) {
            static_cast<void>(::fchmod(temporary, mode));
        }
        return stood;
    }

    // The temporary `entry` of the folder open as `in`, open to be settled: a regular file that is `made`
    // when that is given, the very file begin made (which no other's can be while it exists); otherwise, and
    // on a disk through FUSE, whose inode numbers may change once a file is closed (exFAT), one of a single
    // name that is this user's (or, where the file system gives every entry one owner, a share or a FAT
    // disk, the owner its folder has). -1, with nothing opened, for anything else put at its name: a link, a
    // fifo, another's file.
    int open_own(int in, const std::string& entry, const inode_key* made) const {
        const int fd = ::openat(in, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            if (fd >= 0) {
                ::close(fd);
            }
            return -1;
        }
        constexpr long fuse_magic = 0x65735546;
        struct statfs disk {};
        const bool same = made && inode_key{st.st_dev, st.st_ino} == *made;
        const bool single = single_own(st, in);
        if (same || (single && (!made || (::fstatfs(fd, &disk) == 0 && disk.f_type == fuse_magic)))) {
            return fd;
        }
        ::close(fd);
        return -1;
    }

    // Whether `st` is of a file of a single name that is this user's, in the folder open as `in` (users).
    bool single_own(const struct stat& st, int in) const { return st.st_nlink == 1 && users(st.st_uid, in); }

    // Whether the entry `entry` of the folder open as `in` is what the job puts at a name there: a regular
    // file of a single name, this user's. A link, a fifo, another's file or another name of a file is not.
    bool holds_own(int in, const std::string& entry) const {
        struct stat st {};
        return ::fstatat(in, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
               single_own(st, in);
    }

    // How a gathered output was put at its name: where none stood, or over a file that stays under a hidden
    // name until every output of its run is in place (its own temporary's name, the two exchanged; or a
    // name of the job's aside tail, where the file system cannot exchange two names).
    enum class put_kind : std::uint8_t { not_put, fresh, exchanged, set_aside };

    // The name under which a gathered output of the name `name` keeps the file it replaces, where the
    // file system cannot exchange two names: a temporary's, of the job's aside tail.
    std::string aside_name(const std::string& name) const {
        return pdf::temporary_name(name, std::string_view(aside_tail.data(), aside_tail.size()));
    }

    // Puts the gathered temporary `temporary` of the folder `use` over `name` there, with the attributes
    // settle gives it; how, or in `error` the errno of the rename, `swapped`, or `taken` when what then
    // stands at the name is not a file of the user's of one name (another user of a shared folder swapped a
    // link in for the temporary, or put one at the name, meanwhile): that stays as it is, and a file it
    // replaced keeps its hidden name (put_kind) to be taken back. A gathered temporary keeps no record of
    // its inode (a split of 100,000 pieces holds none), so what is told is the file of a single name that
    // the job's temporaries are, as open_own tells them; it costs a look at the name, no open and no sync.
    put_kind put_gathered(folder_use& use, const std::string& temporary, const std::string& name,
                          int& error) const {
        const put_kind kind = move_gathered(use, temporary, name, error);
        if (kind == put_kind::not_put || holds_own(use.fd, name)) {
            return kind;
        }
        error = taken;
        return kind == put_kind::fresh ? put_kind::not_put : kind;
    }

    // The renames of put_gathered. While every temporary of the folder has the mode a new file gets there,
    // one is put where no file stands (RENAME_NOREPLACE) without a look at the name first. A file that
    // stands there is kept under a hidden name (put_kind), never freed yet.
    put_kind move_gathered(folder_use& use, const std::string& temporary, const std::string& name,
                           int& error) const {
        error = 0;
        const bool as_new = !use.modes_differ && use.temporary_mode == static_cast<int>(use.new_file_mode);
        if (as_new && !use.replaced_last && use.renames_without_replacing) {
            if (::renameat2(use.fd, temporary.c_str(), use.fd, name.c_str(), RENAME_NOREPLACE) == 0) {
                return put_kind::fresh;
            }
            if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
                use.renames_without_replacing = false;
            } else if (errno != EEXIST) {
                error = errno;
                return put_kind::not_put;
            }
        }
        const int fd = open_own(use.fd, temporary, nullptr);
        if (fd < 0) {
            error = swapped;
            return put_kind::not_put;
        }
        use.replaced_last = settle(fd, use.fd, name, nullptr, use.new_file_mode, nullptr,
                                   use.modes_differ ? -1 : use.temporary_mode);
        ::close(fd);
        if (use.replaced_last && use.exchanges) {
            if (::renameat2(use.fd, temporary.c_str(), use.fd, name.c_str(), RENAME_EXCHANGE) == 0) {
                return put_kind::exchanged;
            }
            if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
                use.exchanges = false;
            } else if (errno != ENOENT) { // gone meanwhile: put where none stands
                error = errno;
                return put_kind::not_put;
            }
        }
        if (use.replaced_last && !use.exchanges) {
            const std::string aside = aside_name(name);
            if (::renameat(use.fd, name.c_str(), use.fd, aside.c_str()) == 0) {
                if (::renameat(use.fd, temporary.c_str(), use.fd, name.c_str()) == 0) {
                    return put_kind::set_aside;
                }
                error = errno;
                static_cast<void>(::renameat(use.fd, aside.c_str(), use.fd, name.c_str()));
                return put_kind::not_put;
            }
            if (errno != ENOENT) {
                error = errno;
                return put_kind::not_put;
            }
        }
        if (::renameat(use.fd, temporary.c_str(), use.fd, name.c_str()) != 0) {
            error = errno;
            return put_kind::not_put;
        }
        return put_kind::fresh;
    }

    // The folder that replaces another and holds `path`, whose own folder is `folder` (canonical); -1 when
    // none does. It is found by its name as the job named it, never through a link put at that name since.
    int swap_holding(const QString& path, const std::string& folder) {
        if (swap_of.empty()) {
            return -1;
        }
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const QStringView named = slash < 0    ? QStringView(u".")
                                  : slash == 0 ? QStringView(u"/")
                                               : QStringView(path).left(slash);
        if (named != swap_memo.first) {
            swap_memo = {named.toString(), keys.of(named_path(named.toString()))};
        }
        auto swap = swap_of.find(swap_memo.second);
        if (swap == swap_of.end()) {
            swap = swap_of.find(keys.of(folder));
        }
        return swap == swap_of.end() ? -1 : swap->second;
    }

    std::array<char, 6> random_tail() {
        static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::array<char, 6> tail{};
        for (char& c : tail) {
            c = letters[random() % (sizeof letters - 1)];
        }
        return tail;
    }

    std::string random_name(const std::string& name, const std::array<char, 6>& tail) const {
        return pdf::temporary_name(name, std::string_view(tail.data(), tail.size()));
    }

    std::string random_name(const std::string& name) { return random_name(name, random_tail()); }

    // Takes a shared lock on `folder` for a temporary of this job. The first time in a folder, it removes
    // the temporaries that a killed job left there, unless another job holds it. A folder that another
    // process keeps locked is written all the same once a few seconds have passed (no clean-up can take it
    // meanwhile); the lock is tried again as the job comes back to it.
    void enter(const std::string& folder) {
        folder_use& use = folders[folder];
        if (use.fd < 0) {
            if (!use.cleared) {
                pdf::remove_left_over_temporaries(folder);
                use.cleared = true;
            }
            use.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (use.fd >= 0) {
                use.locked = pdf::lock_folder_shared(use.fd, stop);
            }
        } else if (!use.locked) {
            use.locked = pdf::lock_folder_shared(use.fd, stop);
        }
        ++use.pending;
    }

    void leave(const std::string& folder) {
        const auto it = folders.find(folder);
        if (it == folders.end() || --it->second.pending > 0) {
            return;
        }
        folder_use& use = it->second;
        if (use.fd >= 0) {
            ::close(use.fd);
            use.fd = -1;
            use.locked = false;
        }
    }

    // Notes in `mode`, when asked, the mode the new file open as `fd` was made with, and hands it over in
    // `keep_open`: whatever is done to a temporary is done through the descriptor its exclusive create
    // returned, never again by its name, which another user of a shared folder may take meanwhile.
    static void made(int fd, mode_t* mode, int* keep_open) {
        struct stat st {};
        if (mode && ::fstat(fd, &st) == 0) {
            *mode = st.st_mode & 07777;
        }
        *keep_open = fd;
    }

    // Whether `owner` is this user, as the file system of the folder open as `in` tells it: one that gives
    // every entry the owner of its mount (a share, a FAT disk) gives a new entry its folder's owner.
    bool users(uid_t owner, int in) const {
        struct stat folder {};
        return owner == user ||
               (in != AT_FDCWD && ::fstatat(in, ".", &folder, 0) == 0 && folder.st_uid == owner);
    }

    // The folder `folder` open as this job holds it, and the entry `name` of it as openat takes it there:
    // AT_FDCWD and the whole path where it could not be opened.
    std::pair<int, std::string> entry_of(const std::string& folder, const std::string& name) const {
        const auto use = folders.find(folder);
        if (use != folders.end() && use->second.fd >= 0) {
            return {use->second.fd, name};
        }
        return {AT_FDCWD, folder + "/" + name};
    }

    // A new empty file (or folder) beside `final_path` in `folder`, made with the mode any new file gets and
    // open in `keep_open` (for writing, a file; a folder to read, the folder made, this user's). `made_of`
    // takes the random letters of the name it was made with.
    result<std::string> make_temporary(const std::string& folder, const std::string& final_name,
                                       bool is_folder, mode_t* mode, int* keep_open,
                                       std::array<char, 6>* made_of = nullptr) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::array<char, 6> tail = random_tail();
            const std::string name = random_name(final_name, tail);
            const auto [at, entry] = entry_of(folder, name);
            if (made_of) {
                *made_of = tail;
            }
            if (is_folder) {
                if (::mkdirat(at, entry.c_str(), 0777) == 0) {
                    // Opened at once without following a link: the folder made, as long as it is this
                    // user's (another's put at the name in between is not), is then reached by its handle.
                    const int fd =
                        ::openat(at, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    struct stat st {};
                    if (fd >= 0 && ::fstat(fd, &st) == 0 && users(st.st_uid, at)) {
                        made(fd, mode, keep_open);
                        return folder + "/" + name;
                    }
                    const int error = fd >= 0 ? EEXIST : errno;
                    if (fd >= 0) {
                        ::close(fd);
                    }
                    return failure(entry_error_text(error, folder, final_name));
                }
            } else if (const int fd = ::openat(at, entry.c_str(),
                                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
                       fd >= 0) {
                made(fd, mode, keep_open);
                return folder + "/" + name;
            }
            if (errno != EEXIST) {
                return failure(entry_error_text(errno, folder, final_name));
            }
        }
        return failure(error_text(EEXIST));
    }

    // A new empty file, the entry `entry` of the folder open as `in` (or a path, with AT_FDCWD), whose path
    // is `path`, made with the mode any new file gets and open for writing in `keep_open`; a failure names
    // the file `name` of `folder`, as the user knows it, and `error` tells why there is none. Without
    // `mode`, its mode is not asked.
    static result<std::string> make_file_in(int in, const std::string& entry, const std::string& path,
                                            const std::string& folder, const std::string& name, mode_t* mode,
                                            int* error, int* keep_open) {
        const int fd =
            ::openat(in, entry.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            *error = errno;
            return failure(entry_error_text(*error, folder, name));
        }
        made(fd, mode, keep_open);
        return path;
    }

    // Removes the entry `entry` of the folder open as `in` only when it is the temporary `made`: whatever
    // another user put at its name meanwhile stays theirs.
    static void remove_made(int in, const std::string& entry, const inode_key& made) {
        struct stat st {};
        if (::fstatat(in, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            inode_key{st.st_dev, st.st_ino} == made) {
            static_cast<void>(::unlinkat(in, entry.c_str(), 0));
        }
    }

    // The temporary file of `o`, which it has, as openat takes it: by the handle of the folder it lies in.
    std::pair<int, std::string> temporary_entry(const output& o) const {
        const std::string path = temporary_path(o);
        const auto [folder, name] = folder_and_name(path);
        if (o.replaced >= 0) {
            const int in = swaps[o.replaced].lock;
            return in >= 0 ? std::pair<int, std::string>{in, name}
                           : std::pair<int, std::string>{AT_FDCWD, path};
        }
        return entry_of(folder, name);
    }

    void remove_temporary(output& o) {
        if (o.temporary) {
            const auto [in, entry] = temporary_entry(o);
            remove_made(in, entry, o.made);
            o.temporary = false;
            staged.erase(index_of(o));
            unfinished.erase(index_of(o));
            if (o.replaced < 0) {
                leave(folder_of(o));
            }
        }
        o.committed = false;
    }

    // The new folder `s` removed with what it holds.
    void drop_swap(folder_swap& s) {
        if (s.staging.empty()) {
            return;
        }
        for (const std::size_t i : s.begun) {
            outputs[i].temporary = false;
            staged.erase(i);
            outputs[i].committed = false;
            unfinished.erase(i);
        }
        release(s);
        // Only the folder the job made, or the earlier one it stepped aside for: another's put at the hidden
        // name meanwhile stays as it is.
        if (holds(s.staging, s.made) || (s.replaced && holds(s.staging, s.replaced->key))) {
            keep_told(remove_entry(s.staging));
        }
        s.staging.clear();
        s.finished.clear();
        leave(fs::path(s.canonical).parent_path().string());
    }

    // Whether the name `path` holds the folder `key`, itself and no link to it.
    static bool holds(const std::string& path, const inode_key& key) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
               inode_key{st.st_dev, st.st_ino} == key;
    }

    void keep_told(const QString& left) {
        if (!left.isEmpty()) {
            left_behind << left;
        }
    }

    static void release(folder_swap& s) {
        if (s.lock >= 0) {
            ::close(s.lock);
            s.lock = -1;
        }
    }

    // Puts the new folder of `s` where the earlier one lies and removes the earlier one, by the handle of
    // the folder both lie in: only the folder the job made and filled takes the name.
    result<void> put_in_place(folder_swap& s) {
        const std::string parent = fs::path(s.canonical).parent_path().string();
        if (s.replaced && s.replaced->own) {
            static_cast<void>(::fchmod(s.lock, s.replaced->folder_mode));
        }
        // Every file of the new folder on the disk before it takes the earlier one's place, all at once.
        if (const int error = s.lock >= 0 ? sync_file_system(s.lock) : 0; error != 0) {
            release(s);
            return failure(unable(s.path, error_text(error)));
        }
        // The new folder stays open until it has taken its place, so that it is known by its inode there
        // (a FUSE disk may give a folder no one holds another number).
        const auto [in, staging] = entry_of(parent, fs::path(s.staging).filename().string());
        const std::string final_name =
            in == AT_FDCWD ? s.canonical : fs::path(s.canonical).filename().string();
        const auto at = [in = in](const std::string& entry, const inode_key& key) {
            struct stat st {};
            return ::fstatat(in, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
                   inode_key{st.st_dev, st.st_ino} == key;
        };
        if (!at(staging, s.made)) {
            return failure(
                unable(s.path, QStringLiteral("its new folder was replaced by something else meanwhile.")));
        }
        // Only the folder looked at before the job began is replaced: a link, or anything else, put at its
        // name since then stays as it is, and the new folder does not take its place.
        struct stat st {};
        const bool there = ::fstatat(in, final_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (there != s.replaced.has_value() ||
            (there && (!S_ISDIR(st.st_mode) || !(inode_key{st.st_dev, st.st_ino} == s.replaced->key)))) {
            return failure(
                unable(s.path, there && S_ISLNK(st.st_mode)
                                   ? output_refusal(s.path) + QLatin1Char('.')
                                   : QStringLiteral("something else was put at its name meanwhile.")));
        }
        int moved = -1;
        if (!there) {
            moved = ::renameat2(in, staging.c_str(), in, final_name.c_str(), RENAME_NOREPLACE);
            if (moved != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
                moved = ::renameat(in, staging.c_str(), in, final_name.c_str());
            }
        } else {
            moved = ::renameat2(in, staging.c_str(), in, final_name.c_str(), RENAME_EXCHANGE);
            if (moved != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
                // A file system that cannot exchange two names: the earlier folder steps aside first.
                const std::string aside_name = random_name(fs::path(s.canonical).filename().string());
                const std::string aside = in == AT_FDCWD ? parent + "/" + aside_name : aside_name;
                moved = ::renameat(in, final_name.c_str(), in, aside.c_str());
                if (moved == 0) {
                    moved = ::renameat(in, staging.c_str(), in, final_name.c_str());
                    if (moved != 0) {
                        const int error = errno;
                        static_cast<void>(::renameat(in, aside.c_str(), in, final_name.c_str()));
                        errno = error;
                    } else {
                        s.staging = parent + "/" + aside_name;
                    }
                }
            }
        }
        if (moved != 0) {
            return failure(unable(s.path, error_text(errno)));
        }
        if (!at(final_name, s.made)) {
            return failure(unable(s.path, put_failure(taken)));
        }
        release(s);
        if (const int error = sync_folder(parent); error != 0) {
            // The disk did not take the exchange: the earlier folder goes back, as far as it still can.
            const std::string back = in == AT_FDCWD ? s.staging : fs::path(s.staging).filename().string();
            if (there) {
                static_cast<void>(::renameat2(in, final_name.c_str(), in, back.c_str(), RENAME_EXCHANGE));
            } else {
                static_cast<void>(::renameat(in, final_name.c_str(), in, back.c_str()));
            }
            keep_told(remove_entry(s.staging));
            s.staging.clear();
            s.finished.clear();
            leave(parent);
            return failure(unable(s.path, error_text(error)));
        }
        completed << s.finished;
        // The earlier folder now has the hidden name; what cannot be removed of it is told, and left under
        // that name for the next job in this folder to try again.
        if (s.replaced && holds(s.staging, s.replaced->key)) {
            keep_told(remove_entry(s.staging));
        }
        s.staging.clear();
        s.finished.clear();
        leave(parent);
        return {};
    }

    // What lies at the name `named` of `folder`, to be replaced by a new folder: nothing, or a folder that
    // can go with all it holds. Refused, with the message to show, when it is a symbolic link (to a folder,
    // a file or nothing: what it leads to is never the job's to replace), something other than a folder,
    // a folder that holds an input of the job or an entry that cannot be removed, or when its name is past
    // the file system's limit.
    result<std::optional<replaced_folder>> look_at_folder(const QString& folder,
                                                          const std::string& named) const {
        const QString native = QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath());
        const std::string key = keys.of(named);
        if (swap_of.count(key)) {
            return failure(unable(folder, QStringLiteral("it is already an output of this run.")));
        }
        std::optional<replaced_folder> replaced;
        struct stat st {};
        if (::lstat(named.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode)) {
                return failure(unable(folder, output_refusal(folder) + QLatin1Char('.')));
            }
            if (S_ISREG(st.st_mode)) {
                return failure(unable(folder, QStringLiteral("a file has that name.")));
            }
            if (!S_ISDIR(st.st_mode)) {
                return failure(unable(folder, QStringLiteral("it is a pipe or a device, not a folder.")));
            }
            const std::string below = key + "/";
            if (const auto in = input_paths.lower_bound(below);
                in != input_paths.end() && in->compare(0, below.size(), below) == 0) {
                return failure(QStringLiteral("Unable to delete ") + native +
                               QStringLiteral(": it holds an input of this run."));
            }
            // The folder must step aside for the new one: it may not be immutable, nor another's in a folder
            // with the sticky bit that is not the user's either.
            if (!may_move(named, st)) {
                return failure(QStringLiteral("Unable to delete ") + native + QStringLiteral(": ") +
                               error_text(EPERM));
            }
            replaced_folder r;
            r.folder_mode = st.st_mode & 07777;
            r.owner = st.st_uid;
            r.group = st.st_gid;
            r.own = st.st_uid == user;
            r.key = {st.st_dev, st.st_ino};
            // Whatever the folder holds must go when the new one takes its place: a folder inside whose
            // entries cannot be removed refuses the job now, before anything is written.
            const int fd = ::open(named.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                survey(fd, true, r);
            }
            if (!r.blocked.isEmpty()) {
                return failure(QStringLiteral("Aborting process. Unable to delete ") + r.blocked);
            }
            replaced = r;
        }
        const fs::path p(named);
        if (!pdf::fits_name_limit(p.parent_path().string(), p.filename().string())) {
            return failure(QStringLiteral("Unable to create the folder ") + native + QStringLiteral(": ") +
                           error_text(ENAMETOOLONG));
        }
        return replaced;
    }

    // The own name of the output `path` of a gathered run, as the job named it.
    static std::string name_in_run(const QString& path) {
        return QFile::encodeName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)).toStdString();
    }

    // Renames the temporaries of `run` over their names, in order, while `outcome` holds no failure: each
    // lies beside its name, so its folder's entries already have room for it. All of them or none: a file
    // an output replaces keeps a hidden name until the last is in place, and is removed then; when one
    // fails, those put in place before it are taken back (the files they replaced return to their names,
    // the others go), and what could not be taken back is named in the message. The temporaries of those
    // discarded, and of the rest once one fails, are removed.
    void publish_run(gathered_run& run, result<void>& outcome) {
        folder_use& use = *run.use;
        // Every piece on the disk before the first is put in place, all at once: one fsync each would cost
        // a journal commit each.
        if (outcome.ok() && !run.paths.isEmpty()) {
            if (const int error = sync_file_system(use.fd); error != 0) {
                outcome = failure(unable(run.paths.at(0), error_text(error)));
            }
        }
        std::vector<put_kind> put; // how each output up to the last one tried was put in place
        file_list done;            // those put in place, and their own names
        file_list done_names;
        bool replaced = false; // some file stands under a hidden name
        qsizetype k = 0;
        for (; k < run.paths.size() && outcome.ok(); ++k) {
            const QString path = run.paths.at(k);
            const std::string name = name_in_run(path);
            const std::string temporary = gathered_name(name);
            put_kind kind = put_kind::not_put;
            if (dropped.empty() || dropped.erase(run.folder + "/" + name) == 0) {
                int error = 0;
                kind = put_gathered(use, temporary, name, error);
                if (error != 0) {
                    outcome = failure(unable(path, put_failure(error)));
                    if (error > 0) {
                        static_cast<void>(::unlinkat(use.fd, temporary.c_str(), 0));
                    }
                } else {
                    done << path;
                    done_names << path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
                    replaced = replaced || kind != put_kind::fresh;
                }
            } else {
                static_cast<void>(::unlinkat(use.fd, temporary.c_str(), 0));
            }
            put.push_back(kind);
        }
        // The renames last once the folder's entries are on the disk too; the folder is held until then, and
        // the files replaced keep their hidden names until then, so that a folder the disk did not take is
        // taken back as a failed rename is.
        if (outcome.ok() && k > 0) {
            if (const int error = sync_folder(use.fd); error != 0) {
                outcome = failure(unable(run.paths.at(k - 1), error_text(error)));
            }
        }
        if (outcome.ok()) {
            completed << done;
            use.published << done_names;
            gathered_published += static_cast<std::uint64_t>(done.size());
            for (qsizetype i = 0; replaced && i < k; ++i) {
                free_replaced(run, i, put[static_cast<std::size_t>(i)]);
            }
        } else {
            take_back(run, put, outcome);
        }
        for (qsizetype i = 0; i < k; ++i) {
            leave(run.folder);
        }
        drop_run(run, k);
    }

    // Removes the file that the output `i` of `run`, put in place as `kind`, replaced, which kept a hidden
    // name until its whole run was in place.
    void free_replaced(const gathered_run& run, qsizetype i, put_kind kind) const {
        if (kind == put_kind::exchanged || kind == put_kind::set_aside) {
            const std::string name = name_in_run(run.paths.at(i));
            const std::string hidden = kind == put_kind::exchanged ? gathered_name(name) : aside_name(name);
            static_cast<void>(::unlinkat(run.use->fd, hidden.c_str(), 0));
        }
    }

    // After a failed output of `run`, takes back those put in place before it, and the failed one where it
    // replaced a file, the last first: each file replaced returns to its name, an output where none stood
    // goes, where its name still holds a file of the user's (holds_own). One that cannot be taken back stays
    // (completed), and the message of `outcome` names every such output after its own words.
    void take_back(const gathered_run& run, const std::vector<put_kind>& put, result<void>& outcome) {
        std::vector<std::pair<qsizetype, qsizetype>> stayed; // ranges of outputs, first and last
        for (auto i = static_cast<qsizetype>(put.size()); i-- > 0;) {
            const put_kind kind = put[static_cast<std::size_t>(i)];
            if (kind == put_kind::not_put) {
                continue;
            }
            const std::string name = name_in_run(run.paths.at(i));
            const int fd = run.use->fd;
            // Only the job's own piece goes: whatever another user put at its name since stays theirs.
            bool back = false;
            if (kind == put_kind::fresh) {
                back = !holds_own(fd, name) || ::unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT;
            } else if (kind == put_kind::exchanged) {
                const std::string hidden = gathered_name(name);
                back = ::renameat2(fd, hidden.c_str(), fd, name.c_str(), RENAME_EXCHANGE) == 0;
                if (back && holds_own(fd, hidden)) {
                    static_cast<void>(::unlinkat(fd, hidden.c_str(), 0));
                }
            } else {
                back = ::renameat(fd, aside_name(name).c_str(), fd, name.c_str()) == 0;
            }
            if (back) {
                continue;
            }
            if (!stayed.empty() && stayed.back().first == i + 1) {
                stayed.back().first = i;
            } else {
                stayed.emplace_back(i, i);
            }
        }
        if (stayed.empty()) {
            return;
        }
        const auto own_name = [&run](qsizetype i) {
            const QString path = run.paths.at(i);
            return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        };
        // They stay in place, and so do the files they replaced, under their hidden names, for the next job
        // in the folder to remove.
        QStringList names;
        for (auto range = stayed.crbegin(); range != stayed.crend(); ++range) {
            for (qsizetype i = range->first; i <= range->second; ++i) {
                completed << run.paths.at(i);
                run.use->published << own_name(i);
                ++gathered_published;
            }
            names << (range->first == range->second
                          ? own_name(range->first)
                          : own_name(range->first) + QStringLiteral(" to ") + own_name(range->second));
        }
        const bool one = stayed.size() == 1 && stayed.front().first == stayed.front().second;
        outcome = failure(outcome.message() + QLatin1Char(' ') + names.join(QStringLiteral(", ")) +
                          (one ? QStringLiteral(" is") : QStringLiteral(" are")) +
                          QStringLiteral(" already of this run (taking back failed); every other file is as "
                                         "it was."));
    }

    // Removes the temporaries of `run` from its `from`th output on, and empties it.
    void drop_run(gathered_run& run, qsizetype from) {
        for (qsizetype k = from; k < run.paths.size(); ++k) {
            static_cast<void>(
                ::unlinkat(run.use->fd, gathered_name(name_in_run(run.paths.at(k))).c_str(), 0));
            leave(run.folder);
        }
        run.paths.clear();
    }

    // The first of `which` inputs that changed since it was added.
    result<void> check(const std::vector<std::size_t>& which) {
        for (const std::size_t i : which) {
            input& in = inputs[i];
            if (in.checked) {
                continue;
            }
            in.checked = true;
            if (in.id.exists && !in.id.regular) {
                continue; // a folder changes whenever a file in it does
            }
            const file_id now = identify(in.id.path, keys);
            // Another file put at its name (renamed over it, say) is a change even at the same size and time
            // of change, and so is one written in place whose time of change was set back.
            if (now.exists != in.id.exists || now.stamp != in.id.stamp) {
                const QString gone = now.exists ? QString() : vanished_folder_words(in.id.path);
                return failure(
                    QStringLiteral("Unable to read ") + name_of(in.id.path) + QStringLiteral(": ") +
                    (gone.isEmpty() ? QStringLiteral("the file changed while it was being read") : gone) +
                    QLatin1Char('.'));
            }
        }
        return {};
    }
};

output_writer::output_writer(const QStringList& inputs) : s_(std::make_unique<state>()) {
    s_->job_tail = s_->random_tail();
    s_->aside_tail = s_->random_tail();
    for (const QString& path : inputs) {
        file_id id = identify(path, s_->keys);
        if (s_->input_index.find(id)) {
            continue;
        }
        s_->input_paths.insert(id.name_key);
        s_->input_index.add(id, s_->inputs.size());
        s_->inputs.push_back({std::move(id)});
    }
}

output_writer::~output_writer() {
    discard_unfinished();
    for (auto& [folder, use] : s_->folders) {
        if (use.fd >= 0) {
            ::close(use.fd);
        }
    }
}

void output_writer::set_stop_flag(const std::atomic<bool>* flag) {
    s_->stop = flag;
}

result<void> output_writer::add_input(const QString& path) {
    file_id id = identify(path, s_->keys);
    const int swap = s_->swap_holding(path, fs::path(id.canonical).parent_path().string());
    const bool in_new_folder =
        swap >= 0 && !s_->swaps[swap].staging.empty() &&
        ::access((s_->swaps[swap].staging + "/" + fs::path(id.canonical).filename().string()).c_str(),
                 F_OK) == 0;
    if (in_new_folder || s_->output_index.find(id) ||
        (id.exists && (s_->claimed.contains(id.key) || s_->published_gathered(id))) ||
        s_->gathered_there(id)) {
        return failure(QStringLiteral("Unable to read ") + name_of(path) +
                       QStringLiteral(": it is an output of this run."));
    }
    if (const std::size_t* known = s_->input_index.find(id)) {
        s_->inputs[*known] = {std::move(id)};
        s_->recent.push_back(*known);
        return {};
    }
    s_->input_paths.insert(id.name_key);
    s_->input_index.add(id, s_->inputs.size());
    s_->recent.push_back(s_->inputs.size());
    s_->inputs.push_back({std::move(id)});
    return {};
}

result<void> output_writer::plan(const QStringList& outputs) {
    std::vector<file_id> ids;
    file_index listed;
    for (const QString& path : outputs) {
        file_id id = identify(path, s_->keys, &s_->memo);
        QString why = s_->refusal(id, false);
        if (why.isEmpty() && s_->gathered_there(id)) {
            why = unable(path, QStringLiteral("it is already an output of this run."));
        }
        if (why.isEmpty()) {
            const auto [folder, name] = folder_and_name(id.canonical);
            why = name_refusal(folder, name, path);
        }
        if (why.isEmpty() && listed.find(id)) {
            why = unable(path, QStringLiteral("it is already an output of this run."));
        }
        if (!why.isEmpty()) {
            return failure(why);
        }
        listed.add(id, ids.size());
        ids.push_back(std::move(id));
    }
    for (const file_id& id : ids) {
        s_->add_output(id);
    }
    return {};
}

void output_writer::gather(const QString& folder) {
    std::error_code error;
    fs::path absolute = fs::absolute(to_path(folder), error);
    if (error) {
        return;
    }
    absolute = absolute.lexically_normal();
    if (!absolute.has_filename()) {
        absolute = absolute.parent_path();
    }
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    s_->folders[(error ? absolute : canonical).string()].gathers = true;
}

result<void> output_writer::check_folder(const QString& folder) const {
    const auto looked = s_->look_at_folder(folder, named_path(folder));
    return looked ? result<void>() : failure(looked.message());
}

result<void> output_writer::replace_folder(const QString& folder) {
    const std::string named = named_path(folder);
    const QString native = QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath());
    const auto looked = s_->look_at_folder(folder, named);
    if (!looked) {
        return failure(looked.message());
    }
    const std::optional<replaced_folder>& replaced = looked.value();
    const std::string parent = fs::path(named).parent_path().string();
    s_->enter(parent);
    int made = -1;
    const result<std::string> staging =
        s_->make_temporary(parent, fs::path(named).filename().string(), true, nullptr, &made);
    if (!staging) {
        s_->leave(parent);
        return failure(QStringLiteral("Unable to create the folder ") + native + QStringLiteral(": ") +
                       staging.message());
    }
    state::folder_swap swap;
    swap.path = folder;
    swap.canonical = named;
    swap.staging = staging.value();
    // Held open while it is written, so that it is made, filled and given its mode through its handle
    // alone, and locked, so that no clean-up takes it for what a killed job left.
    swap.lock = made;
    static_cast<void>(pdf::lock_folder_shared(swap.lock, s_->stop));
    if (struct stat st{}; ::fstat(swap.lock, &st) == 0) {
        swap.made = {st.st_dev, st.st_ino};
    }
    if (replaced && replaced->own) {
        // The new folder is the earlier one's owner's and group's, as far as the user may give them (a
        // group's shared folder stays the group's, and its new files with it), is no more open than it,
        // and takes its bits when it is put in place; until then it stays open to its owner, who writes
        // into it. Another's folder at the name gives it nothing: it keeps the mode of a new folder.
        struct stat st {};
        if (::fstat(swap.lock, &st) == 0 && (st.st_uid != replaced->owner || st.st_gid != replaced->group) &&
            ::fchown(swap.lock, replaced->owner, replaced->group) != 0) {
            static_cast<void>(::fchown(swap.lock, static_cast<uid_t>(-1), replaced->group));
        }
        swap.new_file_bits = 0700 | (replaced->any_file ? replaced->file_bits : replaced->folder_mode & 066);
        static_cast<void>(::fchmod(swap.lock, replaced->folder_mode | 0700));
    }
    swap.replaced = replaced;
    s_->swap_of[s_->keys.of(named)] = static_cast<int>(s_->swaps.size());
    s_->open_swaps.push_back(static_cast<int>(s_->swaps.size()));
    s_->swaps.push_back(std::move(swap));
    return {};
}

result<QString> output_writer::begin(const QString& path) {
    const result<std::string> temp = begin(path, nullptr);
    if (!temp) {
        return failure(temp.message());
    }
    return from_path(temp.value());
}

result<int> output_writer::begin_writing(const QString& path, const QString& like) {
    int fd = -1;
    const result<std::string> temp = begin(path, &fd);
    if (!temp) {
        return failure(temp.message());
    }
    if (!like.isEmpty()) {
        // Its owner, group and bits when it is published, and those bits now, while it is written.
        state::output* o = s_->find_output(path);
        const std::string& kept = s_->likes[s_->index_of(*o)] = identify(like, s_->keys).canonical;
        struct stat st {};
        if (::stat(kept.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            static_cast<void>(::fchmod(fd, st.st_mode & 07777));
        }
    }
    return fd;
}

result<std::string> output_writer::begin(const QString& path, int* fd) {
    const file_id id = identify(path, s_->keys, &s_->memo);
    if (const QString why = s_->refusal(id, true); !why.isEmpty()) {
        return failure(why);
    }
    // The temporary file lies beside the final one, so the rename stays on one file system; in a folder
    // that replaces another, it lies in the new folder. Its name is cut short enough that the engine's own
    // temporary name beside it still fits.
    auto [folder, name] = folder_and_name(id.canonical);
    const int swap = s_->swap_holding(path, folder);
    // A name past the file system's limit would fail only at the rename, after all the work. A new folder
    // lies beside the one it replaces, on its file system, and is there to be asked (the final one may not
    // be yet).
    const bool staged = swap >= 0 && !s_->swaps[swap].staging.empty();
    if (const QString why = name_refusal(staged ? s_->swaps[swap].staging : folder, name, path);
        !why.isEmpty()) {
        return failure(why);
    }
    state::output* o = s_->find_output(id);
    const bool fresh = !o;
    if (fresh) {
        o = &s_->add_output(id);
    }
    o->begun = true;
    const std::size_t index = s_->index_of(*o);
    if (id.canonical != s_->canonical(*o)) {
        s_->moved_targets[index] = id.canonical; // a planned output whose path resolves elsewhere now
    } else {
        s_->moved_targets.erase(index);
    }
    if (swap >= 0) {
        state::folder_swap& s = s_->swaps[swap];
        if (s.staging.empty()) {
            return failure(unable(path, QStringLiteral("its folder is no longer being written.")));
        }
        o->replaced = swap;
        s.begun.push_back(index);
        folder = s.staging;
        s_->staged[index] = folder + "/" + name;
    } else {
        // A link there would take the file elsewhere, and a read-only file is the user's to keep: neither
        // is written over. (A folder that replaces another holds nothing of the earlier one.) The name was
        // looked at as the output was identified.
        const QString why = !id.named   ? output_refusal(path)
                            : id.exists ? output_refusal_of(path, id.type | id.mode)
                                        : QString();
        if (!why.isEmpty()) {
            o->begun = false;
            return failure(unable(path, why + QLatin1Char('.')));
        }
        // A folder at the name would refuse the file only when it is published, after all the work.
        if (id.exists && !id.regular) {
            o->begun = false;
            return failure(unable(path, error_text(EISDIR)));
        }
        o->replaced = -1;
        s_->enter(folder);
    }
    // In a gathering folder, an output new to this job whose name is the one it was given has the temporary
    // of its name and the job's tail, which tells it again by the name; any other, as every output
    // elsewhere, one of its own random letters.
    std::string gathered;
    const state::folder_use* gathering = nullptr;
    if (o->replaced < 0 && fresh && state::name_in_run(path) == name) {
        gathering = s_->gathering(folder);
        gathered = gathering ? s_->gathered_name(name) : std::string();
    }
    if (o->replaced < 0 && gathered.empty() && s_->gathered_there(id)) {
        s_->leave(folder);
        return failure(unable(path, QStringLiteral("it is already an output of this run.")));
    }
    // In a new folder, which no one sees before it is put in place whole, the output is written under its
    // own name: nothing is renamed for each file of a folder.
    // The temporaries of a gathering folder are made with the mode the first of them was.
    int error = 0;
    int made = -1;
    const bool mode_known = !gathered.empty() && gathering->mode_known;
    if (mode_known) {
        o->mode = gathering->new_file_mode;
    }
    result<std::string> temp = failure(QString());
    if (o->replaced >= 0) {
        // Made in the new folder by its handle: no link put in its place since leads the file elsewhere.
        const int in = s_->swaps[o->replaced].lock;
        const std::string& file = s_->staged[index];
        temp = s_->make_file_in(in >= 0 ? in : AT_FDCWD, in >= 0 ? name : file, file, folder, name, &o->mode,
                                &error, &made);
    } else if (!gathered.empty()) {
        temp = s_->make_file_in(gathering->fd, gathered, folder + "/" + gathered, folder, name,
                                mode_known ? nullptr : &o->mode, &error, &made);
    } else {
        temp = s_->make_temporary(folder, name, false, &o->mode, &made, &o->tail);
    }
    if (!temp && error == EEXIST && !gathered.empty() &&
        !s_->own_gathered(folder, *gathering, name, gathered)) {
        // Another process's temporary of this name has the job's tail: it stays as it is, and the output
        // takes random letters of its own.
        gathered.clear();
        temp = s_->make_temporary(folder, name, false, &o->mode, &made, &o->tail);
    }
    if (!temp) {
        if (o->replaced < 0) {
            s_->leave(folder);
            return failure(unable(path, error == EEXIST && !gathered.empty()
                                            ? QStringLiteral("it is already an output of this run.")
                                            : temp.message()));
        }
        // A file of this name in the new folder is an output this job already committed there.
        std::erase(s_->swaps[o->replaced].begun, index);
        return failure(unable(path, error == EEXIST ? QStringLiteral("it is already an output of this run.")
                                                    : temp.message()));
    }
    // What is written is no more open to others than the user's own file it replaces, nor, new in a folder
    // that replaces another, than that folder's files were; a file of another's at the name gives nothing,
    // and the output has the mode of a new file. All of it through the descriptor the create returned.
    const bool keeps_mode = id.exists && id.regular && id.owner == s_->user;
    if (keeps_mode) {
        if (id.mode != o->mode) {
            static_cast<void>(::fchmod(made, id.mode));
        }
    } else if (o->replaced >= 0 && (o->mode & ~s_->swaps[o->replaced].new_file_bits) != 0) {
        o->mode &= s_->swaps[o->replaced].new_file_bits;
        static_cast<void>(::fchmod(made, o->mode));
    }
    struct stat made_st {};
    if (::fstat(made, &made_st) == 0) {
        o->made = {made_st.st_dev, made_st.st_ino};
    }
    if (fd) {
        *fd = made;
    } else {
        ::close(made);
    }
    if (!gathered.empty()) {
        o->gathered = true;
        o->tail = s_->job_tail;
        state::folder_use& use = s_->folders[folder];
        use.new_file_mode = o->mode;
        use.mode_known = true;
        const int temporary_mode = static_cast<int>(keeps_mode ? id.mode : o->mode);
        if (use.temporary_mode < 0) {
            use.temporary_mode = temporary_mode;
        } else if (use.temporary_mode != temporary_mode) {
            use.modes_differ = true;
        }
        if (id.exists && id.links > 1) {
            s_->claimed.add(id.key); // another name of the file it replaces is this output too
        }
    }
    o->temporary = true;
    s_->unfinished.insert(index);
    return temp.value();
}

result<void> output_writer::commit(const QString& path) {
    return commit(path, false);
}

result<void> output_writer::commit(const QString& path, bool synced) {
    state::output* o = s_->find_output(path);
    if (!o || !o->begun || !o->temporary || o->committed) {
        return failure(unable(path, QStringLiteral("it was not started.")));
    }
    const auto i = static_cast<std::size_t>(o - s_->outputs.data());
    // Complete means on the disk: a disk whose write-back fails (a stick pulled, a failing device) tells it
    // here, and the earlier file stays. The outputs of a new or a gathering folder, which may be many, are
    // put on the disk together as they are published.
    if (!synced && !s_->synced_when_published(*o)) {
        // Through a descriptor of the very file begin made: a link swapped for it is not followed.
        const auto [in, entry] = s_->temporary_entry(*o);
        const int fd = s_->open_own(in, entry, &o->made);
        int error = fd < 0 ? swapped : ::fsync(fd) == 0 ? 0 : errno;
        if (fd >= 0 && ::close(fd) != 0 && error == 0) {
            error = errno;
        }
        if (error != 0) {
            s_->remove_temporary(*o);
            return failure(unable(path, put_failure(error)));
        }
    }
    if (o->replaced >= 0) {
        // Complete under its own name in a new folder: nothing is left to do for it when it is published.
        if (!s_->retire(i)) {
            s_->remove_temporary(*o);
            return failure(unable(path, put_failure(swapped)));
        }
        return {};
    }
    if (o->gathered && !s_->like_of(*o)) {
        s_->gather_committed(i);
        return {};
    }
    o->committed = true;
    s_->committed.push_back(i);
    return {};
}

result<void> output_writer::publish() {
    std::vector<std::size_t> order;
    order.swap(s_->committed);
    std::vector<std::size_t> recent;
    recent.swap(s_->recent);
    result<void> outcome = s_->check(recent);
    std::vector<state::gathered_run> runs;
    runs.swap(s_->runs);
    std::set<std::string> renamed_into;
    for (const std::size_t i : order) {
        if ((i & state::run_mark) != 0) {
            s_->publish_run(runs[i & ~state::run_mark], outcome);
            continue;
        }
        state::output& o = s_->outputs[i];
        if (!o.temporary) {
            continue;
        }
        if (outcome.ok()) {
            const int error = s_->put_output(o);
            if (error == 0 || error == taken) {
                o.committed = false;
                o.temporary = false;
                s_->unfinished.erase(i);
                const std::string folder = s_->folder_of(o);
                s_->leave(folder);
                // The rename lasts once the folder's entry is on the disk too.
                if (error == 0 && renamed_into.insert(folder).second) {
                    if (const int synced = sync_folder(folder); synced != 0) {
                        outcome = failure(unable(o.path, error_text(synced)));
                        continue;
                    }
                }
            }
            if (error == 0) {
                s_->completed << o.path;
                continue;
            }
            outcome = failure(unable(o.path, put_failure(error)));
        }
        s_->remove_temporary(o);
    }
    for (const int i : s_->open_swaps) {
        if (outcome.ok()) {
            outcome = s_->put_in_place(s_->swaps[i]);
        }
        s_->drop_swap(s_->swaps[i]);
    }
    s_->open_swaps.clear();
    return outcome;
}

void output_writer::discard(const QString& path) {
    if (state::output* o = s_->find_output(path)) {
        s_->remove_temporary(*o);
        return;
    }
    // Committed in a gathering folder, its temporary stays, so that its name is still taken, and is removed
    // instead of published.
    const file_id id = identify(path, s_->keys, &s_->memo);
    if (s_->gathered_there(id)) {
        s_->dropped.insert(id.canonical);
    }
}

void output_writer::discard_unfinished() {
    // A new folder goes at once with all it holds, in the order its file system lists it: its files one by
    // one, in no order of theirs, would cost many times more.
    for (const int i : s_->open_swaps) {
        s_->drop_swap(s_->swaps[i]);
    }
    s_->open_swaps.clear();
    const std::vector<std::size_t> left(s_->unfinished.begin(), s_->unfinished.end());
    for (const std::size_t i : left) {
        s_->remove_temporary(s_->outputs[i]);
    }
    // The temporaries of the outputs committed in gathering folders, which keep no record of their own.
    for (state::gathered_run& run : s_->runs) {
        s_->drop_run(run, 0);
    }
    s_->runs.clear();
    s_->dropped.clear();
    s_->committed.clear();
}

result<void> output_writer::check_inputs() {
    std::vector<std::size_t> all(s_->inputs.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = i;
    }
    s_->recent.clear();
    return s_->check(all);
}

result<void> output_writer::write_file(const QString& path, const QByteArray& bytes, const QString& like) {
    const result<int> fd = begin_writing(path, like);
    if (!fd) {
        return failure(fd.message());
    }
    const state::output* o = s_->find_output(path);
    const bool sync_now = o && !s_->synced_when_published(*o);
    int error = write_whole(fd.value(), bytes);
    if (error == 0 && sync_now && ::fsync(fd.value()) != 0) {
        error = errno;
    }
    if (::close(fd.value()) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        discard(path);
        return failure(unable(path, error_text(error)));
    }
    return commit(path, sync_now);
}

result<void> output_writer::start_pdf(pdf::Document& doc, const QString& path) {
    if (doc.has_document()) {
        return failure(unable(path, QStringLiteral("another document is still open.")));
    }
    int fd = -1;
    const result<std::string> temp = begin(path, &fd);
    if (!temp) {
        return failure(temp.message());
    }
    // The document is written into the temporary begin made, through its descriptor.
    const pdf::Status s = doc.create_new_pdf_in_place(fd, temp.value());
    ::close(fd);
    if (!s) {
        discard(path);
        return failure(unable(path, status_words(s) + QLatin1Char('.')));
    }
    s_->pdfs.emplace_back(&doc, path);
    return {};
}

result<void> output_writer::finish_pdf(pdf::Document& doc) {
    const QString path = s_->unbind(doc);
    if (path.isEmpty()) {
        return failure(QStringLiteral("Unable to write the PDF: it was not started."));
    }
    // A PDF without pages opens in no viewer: it is never written.
    if (doc.page_count() < 1) {
        static_cast<void>(doc.free_pdf());
        discard(path);
        return failure(unable(path, QStringLiteral("it has no pages.")));
    }
    const pdf::Status s = doc.close_file();
    if (!s) {
        static_cast<void>(doc.free_pdf());
        discard(path);
        // The engine names its target, which is the temporary file; the user knows the final name.
        return failure(unable(path, status_words(s) + QLatin1Char('.')));
    }
    return commit(path); // the engine wrote it into the writer's temporary, which the writer syncs
}

void output_writer::abandon_pdf(pdf::Document& doc) {
    const QString path = s_->unbind(doc);
    if (path.isEmpty()) {
        return;
    }
    static_cast<void>(doc.free_pdf());
    discard(path);
}

QString output_writer::pdf_output(const pdf::Document& doc) const {
    for (const auto& [bound, path] : s_->pdfs) {
        if (bound == &doc) {
            return path;
        }
    }
    return {};
}

const file_list& output_writer::completed() const {
    return s_->completed;
}

const QStringList& output_writer::left_behind() const {
    return s_->left_behind;
}

void wait_for_removals() {
    background().wait();
}

result<QString> child_path(const QString& folder, const QString& name) {
    if (name.isEmpty()) {
        return failure(QStringLiteral("Unable to use an empty file name."));
    }
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name.contains(QChar(0))) {
        return failure(QStringLiteral("Unable to use \"") + name +
                       QStringLiteral("\" as a file name: a file name must not hold \"/\" or \"\\\" and must "
                                      "not be \".\" or \"..\"."));
    }
    return QDir(folder).filePath(name);
}

QString output_name_refusal(const QString& path) {
    // One look at the name tells all that stands there.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
        if (QString why = S_ISLNK(st.st_mode) ? output_refusal(path) : output_refusal_of(path, st.st_mode);
            !why.isEmpty()) {
            return why;
        }
        if (S_ISDIR(st.st_mode)) {
            return error_words(EISDIR);
        }
    }
    return output_name_length_refusal(path);
}

QString output_name_length_refusal(const QString& path) {
    const fs::path p(QFile::encodeName(path).toStdString());
    return pdf::fits_name_limit(p.parent_path().string(), p.filename().string()) ? QString()
                                                                                 : error_words(ENAMETOOLONG);
}

} // namespace mergix
