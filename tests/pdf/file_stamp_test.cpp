// The stamp every reader keeps of a file it may come back to: the same file read, looked at or held open
// stamps alike; any other file at its name, or the same one written, stamps otherwise, even at the old
// one's size with its time of change set back.
#include "pdf/file_stamp.h"
#include "support/test_paths.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Gives `to` the times of change and of access of `from`.
void keep_times(const std::string& from, const std::string& to) {
    struct stat st {};
    ASSERT_EQ(::stat(from.c_str(), &st), 0);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, to.c_str(), times, 0), 0);
}

TEST(FileStamp, TellsEveryOtherFileAtTheNameAndNoneWhenTheFileIsOnlyRead) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
        bool same;
        bool regular;
    };
    const Case cases[] = {
        {"read", [](const std::string& p) { std::ifstream(p).get(); }, true, true},
        {"written in place at its size, its time set back",
         [](const std::string& p) {
             const std::string kept = p + ".times";
             write(kept, "");
             keep_times(p, kept);
             {
                 std::fstream out(p, std::ios::binary | std::ios::in | std::ios::out);
                 out << "BBBB";
             }
             keep_times(kept, p);
         },
         false, true},
        {"renamed over by a file of its size and time",
         [](const std::string& p) {
             write(p + ".new", "CCCC");
             keep_times(p, p + ".new");
             ASSERT_EQ(std::rename((p + ".new").c_str(), p.c_str()), 0);
         },
         false, true},
        {"replaced by a folder",
         [](const std::string& p) {
             fs::remove(p);
             fs::create_directory(p);
         },
         false, false},
        {"removed", [](const std::string& p) { fs::remove(p); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = mergix_test::output_path("stamped");
        fs::remove_all(path);
        write(path, "AAAA");
        const pdf::FileStamp before = pdf::file_stamp(path);
        ASSERT_TRUE(before.regular());
        ASSERT_EQ(before.size, 4);
        c.change(path);
        const pdf::FileStamp after = pdf::file_stamp(path);
        EXPECT_EQ(after == before, c.same);
        EXPECT_EQ(after.regular(), c.regular);
    }
}

// A run stamps its log by the descriptor it wrote through, and the window the name before it deletes the
// file: the two agree on the one file, and a link put at the name is not the file it leads to.
TEST(FileStamp, AnOpenFileAndItsNameStampAlikeAndALinkIsNotItsTarget) {
    const std::string path = mergix_test::output_path("log.txt");
    const std::string link = mergix_test::output_path("link.txt");
    fs::remove(path);
    fs::remove(link);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "line\n", 5), 5);
    const pdf::FileStamp written = pdf::descriptor_stamp(fd);
    ASSERT_EQ(::close(fd), 0);
    EXPECT_TRUE(written.regular());
    EXPECT_EQ(pdf::link_stamp(path), written);
    EXPECT_EQ(pdf::file_stamp(path), written);

    fs::create_symlink(path, link);
    EXPECT_EQ(pdf::file_stamp(link), written);
    EXPECT_NE(pdf::link_stamp(link), written);
    EXPECT_FALSE(pdf::link_stamp(link).regular());
    EXPECT_FALSE(pdf::descriptor_stamp(-1).exists());
}

} // namespace
