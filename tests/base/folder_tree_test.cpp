/*
 * Checks the collecting and deleting of a folder tree on real files. Each test works in an output
 * folder of its own, which is emptied before it starts; most build the small job tree and then
 * look at what is left on disk. Together they cover the order of the work, the refusal of anything
 * that is not a folder, links that must not be followed, and a deletion that fails halfway.
 */
#include "base/folder_tree.h"
#include "support/test_paths.h"

#include <QString>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace mergix;
namespace fs = std::filesystem;

namespace {

class FolderTree : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::path(mergix_test::output_path(std::string("folder_tree/") + info->name()));
        std::error_code ec;
        // S may still be without write permission from a run that was cut short, and remove_all
        // could not empty it then. The error code takes the usual case in which the folder does
        // not exist.
        fs::permissions(root_ / "job" / "S", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ec;
        // job comes before S, because S can only be reached through it. Errors are ignored, as
        // many tests leave no job folder behind.
        fs::permissions(root_ / "job", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::permissions(root_ / "job" / "S", fs::perms::owner_all, fs::perm_options::add, ec);
    }

    static void touch(const fs::path& p) { std::ofstream(p) << "x"; }

    // job/A, job/S/B, job/S/D/
    fs::path make_job() {
        const fs::path job = root_ / "job";
        fs::create_directories(job / "S" / "D");
        touch(job / "A");
        touch(job / "S" / "B");
        return job;
    }

    fs::path root_;
};

} // namespace

TEST_F(FolderTree, CollectsFilesThenFoldersInOrder) {
    const fs::path job = make_job();
    const folder_tree tree = collect_folder_tree(job);
    // The folder lists hold the root itself, and a parent stands before its children, so folders
    // can only be removed from the back of the list.
    EXPECT_EQ(tree.files, (std::vector<fs::path>{job / "A", job / "S" / "B"}));
    EXPECT_EQ(tree.folders, (std::vector<fs::path>{job, job / "S", job / "S" / "D"}));

    const result<void> deleted = delete_folder_tree(job);
    EXPECT_TRUE(deleted.ok());
    EXPECT_FALSE(fs::exists(job));
    EXPECT_TRUE(deleted.message().isEmpty());
}

TEST_F(FolderTree, EmptyFolder) {
    fs::create_directory(root_ / "empty");
    EXPECT_TRUE(delete_folder_tree(root_ / "empty").ok());
    EXPECT_FALSE(fs::exists(root_ / "empty"));
}

TEST_F(FolderTree, AFileIsNotAFolder) {
    touch(root_ / "file.pdf");
    const result<void> file = delete_folder_tree(root_ / "file.pdf");
    EXPECT_FALSE(file.ok());
    EXPECT_TRUE(fs::exists(root_ / "file.pdf"));
    EXPECT_EQ(file.message(), QStringLiteral("Not a Directory"));
    // A path that does not exist is a failure too, not a deletion already done.
    EXPECT_FALSE(delete_folder_tree(root_ / "missing").ok());
}

TEST_F(FolderTree, NeverFollowsSymbolicLinks) {
    // One link to this folder lies inside S and one to its file lies beside A, so both kinds of
    // link are met while the job is deleted.
    const fs::path outside = root_ / "outside";
    fs::create_directories(outside / "inner");
    touch(outside / "keep.pdf");
    touch(outside / "inner" / "keep2.pdf");
    const fs::path job = make_job();
    fs::create_directory_symlink(outside, job / "S" / "link_to_folder");
    fs::create_symlink(outside / "keep.pdf", job / "link_to_file");

    // A link passed as the folder is not a folder.
    fs::create_directory_symlink(outside, root_ / "linked_job");
    EXPECT_FALSE(delete_folder_tree(root_ / "linked_job").ok());
    EXPECT_TRUE(fs::exists(outside / "keep.pdf"));

    EXPECT_TRUE(delete_folder_tree(job).ok());
    // symlink_status looks at the path itself without following it, so even a dangling link left
    // under this name would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(job)));
    EXPECT_TRUE(fs::exists(outside / "keep.pdf"));
    EXPECT_TRUE(fs::exists(outside / "inner" / "keep2.pdf"));
}

TEST_F(FolderTree, StopsAtTheFirstEntryThatCannotGo) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root deletes regardless of permissions";
    }
    // Removing an entry needs write permission on the folder that holds it. Read and execute stay,
    // so S can still be listed and the failure comes at B, not while collecting.
    const fs::path job = make_job();
    // S cannot be written, so B inside it cannot be deleted; A goes first, no folder goes.
    fs::permissions(job / "S", fs::perms::owner_read | fs::perms::owner_exec);
    const result<void> deleted = delete_folder_tree(job);
    EXPECT_FALSE(deleted.ok());
    // A stays deleted, as nothing is rolled back. D survives because folders are only removed once
    // all files are gone.
    EXPECT_FALSE(fs::exists(job / "A"));
    EXPECT_TRUE(fs::exists(job / "S" / "B"));
    EXPECT_TRUE(fs::exists(job / "S" / "D"));
    // The message names the entry by its file name alone, without the path.
    EXPECT_EQ(deleted.message(), QStringLiteral("Aborting process. Unable to delete B"));
}
