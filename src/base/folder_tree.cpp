/*
 * Lists a folder's whole content first and then deletes from that list, files before folders.
 */
#include "base/folder_tree.h"

#include <algorithm>
#include <system_error>

namespace mergix {

namespace fs = std::filesystem;

namespace {

bool is_real_folder(const fs::path& path) {
    // symlink_status looks at the link itself, so a link to a folder is deleted as a file and its
    // target stays. A failed look gives another type, hence false.
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

void collect_into(const fs::path& folder, folder_tree& tree) {
    tree.folders.push_back(folder);
    std::vector<fs::path> entries;
    std::error_code ec;
    // The names are read in full, and the iterator is gone, before the recursion starts. A read
    // error ends the list early without a report; deleting the folder then fails if something is
    // left in it.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        if (is_real_folder(entry)) {
            collect_into(entry, tree);
        } else {
            tree.files.push_back(entry);
        }
    }
}

result<void> delete_entry(const fs::path& path) {
    std::error_code ec;
    // remove returns false without an error for an entry that is already gone, which counts as a
    // failure here too.
    if (fs::remove(path, ec) && !ec) {
        return {};
    }
    return failure(QStringLiteral("Aborting process. Unable to delete ") +
                   QString::fromStdU16String(path.filename().u16string()));
}

} // namespace

folder_tree collect_folder_tree(const fs::path& folder) {
    folder_tree tree;
    if (is_real_folder(folder)) {
        collect_into(folder, tree);
    }
    return tree;
}

result<void> delete_folder_tree(const fs::path& folder) {
    if (!is_real_folder(folder)) {
        return failure(QStringLiteral("Not a Directory"));
    }
    const folder_tree tree = collect_folder_tree(folder);
    for (const fs::path& file : tree.files) {
        if (result<void> r = delete_entry(file); !r) {
            return r;
        }
    }
    for (auto it = tree.folders.rbegin(); it != tree.folders.rend(); ++it) {
        if (result<void> r = delete_entry(*it); !r) {
            return r;
        }
    }
    return {};
}

} // namespace mergix
