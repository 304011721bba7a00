// Deleting a folder with everything inside it, for the tools that replace an output folder of their own.
#pragma once

#include "base/result.h"

#include <QString>
#include <filesystem>
#include <vector>

namespace mergix {

// What lies in a folder: every file below it in the order found, and the folders, the starting folder first
// and each folder before anything inside it. Entries of a folder are taken in name order. A symbolic link
// counts as a file: it is never followed, so nothing outside the folder is listed.
struct folder_tree {
    std::vector<std::filesystem::path> files;
    std::vector<std::filesystem::path> folders;
};

// The tree below `folder`; empty when `folder` is not a folder (or is a link to one).
folder_tree collect_folder_tree(const std::filesystem::path& folder);

// Deletes the files of the tree, then its folders deepest first, the starting folder last; ok when all is
// gone. A `folder` that is not a folder is left alone and fails with "Not a Directory". The first entry
// that cannot be deleted stops the deletion and fails with "Aborting process. Unable to delete " and its
// name; what went before stays deleted.
result<void> delete_folder_tree(const std::filesystem::path& folder);

} // namespace mergix
