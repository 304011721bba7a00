// A file system for tests of a failing disk: it shows a folder of the test's own through FUSE and fails the
// operations its rules name, as a disk with bad sectors, a pulled USB stick or a share that went away does.
//
//     mergix_faulty_fs BACKING MOUNTPOINT RULES
//
// RULES is a file of one rule a line, read again whenever it changes:
//
//     OP NAME [from=N] [to=N] [skip=N] [errno=N]
//
// OP is read, write, fsync, flush (a close), rename, create, open, unlink, mkdir or readdir; NAME is a part
// of the last name of the path (of either name, for a rename), "*" for any; from/to bound the bytes of a
// read or write that the rule fails (any that overlap); skip lets that many matching calls pass first;
// errno is what the call fails with (5, EIO, when not given). Nothing is cached in the kernel, so every read
// comes here.
#define FUSE_USE_VERSION 31

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <fuse3/fuse.h>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

// One line of the rules file, with the count of calls it has met so far. A line without options
// fails its operation from the first matching call on, over the whole file, with EIO.
struct rule {
    std::string op;
    std::string name;
    // The failing bytes are the half-open range [from, to): byte `from` fails, byte `to` does not.
    std::int64_t from = 0;
    std::int64_t to = INT64_MAX;
    long skip = 0;
    int error = EIO;
    // Matching calls met since the rules were last read. It lives in the rule, so a reload starts
    // the skip count again, even for a line that did not change.
    long seen = 0;
};

std::string backing;
std::string rules_path;
// fuse_main serves calls on several threads, so this guards the rules, their counts and the stamp
// below.
std::mutex rules_lock;
std::vector<rule> rules;
struct timespec rules_stamp {};
// No file has size -1, so it stands for "no rules file": with the zero stamp and inode it equals
// what reload_rules makes of a failed stat, and a file that is missing from the start gives no
// rules.
off_t rules_size = -1;
ino_t rules_inode = 0;

// Reads the rules again when the file's size, inode or time differs from the last look. The caller
// must hold rules_lock. A file that has gone counts as a change and leaves no rules.
void reload_rules() {
    struct stat st {};
    if (::stat(rules_path.c_str(), &st) != 0) {
        st.st_size = -1;
    }
    if (st.st_size == rules_size && st.st_ino == rules_inode && st.st_mtim.tv_sec == rules_stamp.tv_sec &&
        st.st_mtim.tv_nsec == rules_stamp.tv_nsec) {
        return;
    }
    // The stamp is taken before the file is read: if the file is replaced in between, the next
    // call sees a different stamp and reads it once more.
    rules_size = st.st_size;
    rules_inode = st.st_ino;
    rules_stamp = st.st_mtim;
    rules.clear();
    std::ifstream in(rules_path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        rule r;
        if (!(words >> r.op >> r.name)) {
            continue;
        }
        for (std::string word; words >> word;) {
            const auto equal = word.find('=');
            if (equal == std::string::npos) {
                continue;
            }
            const std::string key = word.substr(0, equal);
            const long long value = std::stoll(word.substr(equal + 1));
            if (key == "from") {
                r.from = value;
            } else if (key == "to") {
                r.to = value;
            } else if (key == "skip") {
                r.skip = static_cast<long>(value);
            } else if (key == "errno") {
                r.error = static_cast<int>(value);
            }
        }
        rules.push_back(r);
    }
}

// The root "/" gives an empty name, so only a "*" rule can match it.
std::string last_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The errno the rules fail `op` on `path` with, for the bytes [offset, offset + size); 0 when it passes.
int fault(const char* op, const char* path, std::int64_t offset = 0, std::int64_t size = 0,
          const char* other = nullptr) {
    std::lock_guard<std::mutex> hold(rules_lock);
    reload_rules();
    // Rules are tried in the order of the file, and the first that applies and has used up its
    // skip decides. Later rules neither see nor count a call that an earlier one failed.
    for (rule& r : rules) {
        if (r.op != op) {
            continue;
        }
        const bool named = r.name == "*" || last_name(path).find(r.name) != std::string::npos ||
                           (other && last_name(other).find(r.name) != std::string::npos);
        if (!named) {
            continue;
        }
        // With from=4096 to=8192, a 4096-byte read at 0 passes (its end, 4096, is not above
        // `from`), one at 4096 fails, and one at 8192 passes.
        if ((r.op == "read" || r.op == "write") && (offset + size <= r.from || offset >= r.to)) {
            continue;
        }
        // Only calls that matched in name and range are counted. With skip=2 the first two find 0
        // and 1 here and go on to the next rule; the third finds 2 and fails, as do those after
        // it.
        if (r.seen++ < r.skip) {
            continue;
        }
        return r.error;
    }
    return 0;
}

// FUSE paths begin with "/" and are relative to the mount, so joining them to the backing folder
// needs no separator.
std::string real(const char* path) {
    return backing + path;
}

// FUSE wants a failure as a negative errno, while system calls return -1 and set errno; the call
// must therefore stand in the argument itself, with nothing after it to change errno.
int result(int value) {
    return value < 0 ? -errno : value;
}

int fs_getattr(const char* path, struct stat* st, fuse_file_info* fi) {
    // An open file is asked through its descriptor, which still works after it was renamed or
    // unlinked.
    if (fi) {
        return result(::fstat(static_cast<int>(fi->fh), st));
    }
    return result(::lstat(real(path).c_str(), st));
}

int fs_readlink(const char* path, char* buffer, size_t size) {
    // readlink writes no terminator, so one byte is kept back for it; a longer target is cut.
    const ssize_t n = ::readlink(real(path).c_str(), buffer, size - 1);
    if (n < 0) {
        return -errno;
    }
    buffer[n] = '\0';
    return 0;
}

int fs_mknod(const char* path, mode_t mode, dev_t device) {
    if (S_ISFIFO(mode)) {
        return result(::mkfifo(real(path).c_str(), mode));
    }
    return result(::mknod(real(path).c_str(), mode, device));
}

int fs_mkdir(const char* path, mode_t mode) {
    // The rules are asked before the real call, so a failed operation leaves the backing folder
    // untouched.
    if (const int e = fault("mkdir", path)) {
        return -e;
    }
    return result(::mkdir(real(path).c_str(), mode));
}

int fs_unlink(const char* path) {
    if (const int e = fault("unlink", path)) {
        return -e;
    }
    return result(::unlink(real(path).c_str()));
}

int fs_rmdir(const char* path) {
    return result(::rmdir(real(path).c_str()));
}

int fs_symlink(const char* target, const char* path) {
    return result(::symlink(target, real(path).c_str()));
}

int fs_rename(const char* from, const char* to, unsigned int flags) {
    if (const int e = fault("rename", from, 0, 0, to)) {
        return -e;
    }
    // The flags are passed on, so that a rename which must not replace its target, or which swaps
    // two names, keeps that meaning.
    return result(::renameat2(AT_FDCWD, real(from).c_str(), AT_FDCWD, real(to).c_str(), flags));
}

int fs_link(const char* from, const char* to) {
    return result(::link(real(from).c_str(), real(to).c_str()));
}

int fs_chmod(const char* path, mode_t mode, fuse_file_info* fi) {
    if (fi) {
        return result(::fchmod(static_cast<int>(fi->fh), mode));
    }
    return result(::chmod(real(path).c_str(), mode));
}

int fs_chown(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
    if (fi) {
        return result(::fchown(static_cast<int>(fi->fh), uid, gid));
    }
    return result(::lchown(real(path).c_str(), uid, gid));
}

int fs_truncate(const char* path, off_t size, fuse_file_info* fi) {
    if (fi) {
        return result(::ftruncate(static_cast<int>(fi->fh), size));
    }
    return result(::truncate(real(path).c_str(), size));
}

int fs_utimens(const char* path, const struct timespec times[2], fuse_file_info* fi) {
    if (fi) {
        return result(::futimens(static_cast<int>(fi->fh), times));
    }
    return result(::utimensat(AT_FDCWD, real(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int fs_open(const char* path, fuse_file_info* fi) {
    if (const int e = fault("open", path)) {
        return -e;
    }
    const int fd = ::open(real(path).c_str(), fi->flags & ~O_NOFOLLOW);
    if (fd < 0) {
        return -errno;
    }
    // The descriptor travels in the handle to the later calls on this open file, until fs_release
    // closes it.
    fi->fh = static_cast<std::uint64_t>(fd);
    fi->direct_io = 1;
    return 0;
}

int fs_create(const char* path, mode_t mode, fuse_file_info* fi) {
    // A file created and opened in one step comes here and not to fs_open, so an "open" rule does
    // not fail it.
    if (const int e = fault("create", path)) {
        return -e;
    }
    const int fd = ::open(real(path).c_str(), fi->flags, mode);
    if (fd < 0) {
        return -errno;
    }
    fi->fh = static_cast<std::uint64_t>(fd);
    fi->direct_io = 1;
    return 0;
}

int fs_read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    // The range is judged by the size asked for, not by what the file holds: with from=200, a
    // 4096-byte read at 0 of a 100-byte file fails too.
    if (const int e = fault("read", path, offset, static_cast<std::int64_t>(size))) {
        return -e;
    }
    const ssize_t n = ::pread(static_cast<int>(fi->fh), buffer, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int fs_write(const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    // One overlapping byte fails the whole request and none of it is stored. The kernel may split
    // a large write into several requests, so earlier parts of it can already lie in the backing
    // file.
    if (const int e = fault("write", path, offset, static_cast<std::int64_t>(size))) {
        return -e;
    }
    const ssize_t n = ::pwrite(static_cast<int>(fi->fh), buffer, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int fs_statfs(const char* path, struct statvfs* st) {
    return result(::statvfs(real(path).c_str(), st));
}

int fs_flush(const char* path, fuse_file_info*) {
    // The rule only changes what close() reports: the data went out with each pwrite, and the
    // descriptor is still closed in fs_release.
    if (const int e = fault("flush", path)) {
        return -e;
    }
    return 0;
}

// Runs once, when the last user of the open file is gone. FUSE drops its result, so a failing
// close can only be told from fs_flush.
int fs_release(const char*, fuse_file_info* fi) {
    ::close(static_cast<int>(fi->fh));
    return 0;
}

int fs_fsync(const char* path, int data_only, fuse_file_info* fi) {
    if (const int e = fault("fsync", path)) {
        return -e;
    }
    const int fd = static_cast<int>(fi->fh);
    return result(data_only ? ::fdatasync(fd) : ::fsync(fd));
}

int fs_opendir(const char* path, fuse_file_info* fi) {
    DIR* dir = ::opendir(real(path).c_str());
    if (!dir) {
        return -errno;
    }
    fi->fh = reinterpret_cast<std::uintptr_t>(dir);
    return 0;
}

int fs_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* fi,
               fuse_readdir_flags) {
    if (const int e = fault("readdir", path)) {
        return -e;
    }
    // The whole listing is given in one pass (fill gets offset 0), so the stream must start over
    // each time; a second listing on the same handle would otherwise find it at its end.
    DIR* dir = reinterpret_cast<DIR*>(fi->fh);
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        st.st_ino = entry->d_ino;
        // d_type is the file type part of the mode, shifted down by 12 bits: DT_DIR is 4, and 4 <<
        // 12 is S_IFDIR (octal 040000).
        st.st_mode = static_cast<mode_t>(entry->d_type) << 12;
        if (fill(buffer, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) {
            break;
        }
    }
    return 0;
}

int fs_releasedir(const char*, fuse_file_info* fi) {
    ::closedir(reinterpret_cast<DIR*>(fi->fh));
    return 0;
}

int fs_fsyncdir(const char* path, int, fuse_file_info* fi) {
    // Folders share the "fsync" rules and their skip counts with files, matched by the folder's
    // own name.
    if (const int e = fault("fsync", path)) {
        return -e;
    }
    return result(::fsync(::dirfd(reinterpret_cast<DIR*>(fi->fh))));
}

int fs_access(const char* path, int mask) {
    return result(::access(real(path).c_str(), mask));
}

void* fs_init(fuse_conn_info*, fuse_config* config) {
    // Shows the backing files' own inode numbers, so two hard links to one file can be told as
    // such.
    config->use_ino = 1;
    // With no timeouts the kernel asks again for names and attributes, so a change made straight
    // in the backing folder shows at once.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->direct_io = 1;
    config->kernel_cache = 0;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s BACKING MOUNTPOINT RULES\n", argv[0]);
        return 2;
    }
    backing = argv[1];
    rules_path = argv[3];
    // Operations left null, such as extended attributes, are answered as not supported.
    fuse_operations ops{};
    ops.getattr = fs_getattr;
    ops.readlink = fs_readlink;
    ops.mknod = fs_mknod;
    ops.mkdir = fs_mkdir;
    ops.unlink = fs_unlink;
    ops.rmdir = fs_rmdir;
    ops.symlink = fs_symlink;
    ops.rename = fs_rename;
    ops.link = fs_link;
    ops.chmod = fs_chmod;
    ops.chown = fs_chown;
    ops.truncate = fs_truncate;
    ops.open = fs_open;
    ops.read = fs_read;
    ops.write = fs_write;
    ops.statfs = fs_statfs;
    ops.flush = fs_flush;
    ops.release = fs_release;
    ops.fsync = fs_fsync;
    ops.opendir = fs_opendir;
    ops.readdir = fs_readdir;
    ops.releasedir = fs_releasedir;
    ops.fsyncdir = fs_fsyncdir;
    ops.access = fs_access;
    ops.init = fs_init;
    ops.create = fs_create;
    ops.utimens = fs_utimens;
    std::string mountpoint = argv[2];
    std::string program = argv[0];
    // Staying in the foreground keeps the process id that the starter waits for and kills.
    std::string foreground = "-f";
    // The kernel checks permissions from the modes shown, since the layer itself acts with the
    // rights of whoever started it; allow_other lets other users in.
    std::string options = "-odefault_permissions,allow_other,fsname=faulty";
    std::vector<char*> args{program.data(), foreground.data(), options.data(), mountpoint.data()};
    // Serves until the folder is unmounted. `args` only points into the strings above, which must
    // live that long.
    return fuse_main(static_cast<int>(args.size()), args.data(), &ops, nullptr);
}
