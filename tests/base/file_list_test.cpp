/*
 * Checks that file_list behaves like a plain list of paths, whatever the numbers in the names look
 * like. Each test fills a file_list name by name and compares it with the QStringList it came
 * from, by equality, by index, by iteration or after joining two lists. The names sit at the
 * places where a running count changes its width, breaks off or only seems to go on.
 */
#include "base/file_list.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace mergix;

namespace {

// The number is padded to three digits but never cut, so 999 is followed by 1000. Both ends are
// included, and the list is empty when from is greater than to.
QStringList numbered(const QString& pattern, int from, int to) {
    QStringList paths;
    for (int i = from; i <= to; ++i) {
        paths << pattern.arg(i, 3, 10, QLatin1Char('0'));
    }
    return paths;
}

} // namespace

// Every name comes back as it was added, in order, whether it continues the count of the names before it
// or only looks as if it did.
TEST(FileList, EveryNameComesBackAsItWasAdded) {
    // Several cases would fail if names were rebuilt from a count and a width alone: p_2 after
    // p_01 would come back as p_02, and 12345678901234567890 does not fit a 64-bit signed integer.
    const struct {
        const char* name;
        QStringList paths;
    } cases[] = {
        {"a count past its width", numbered("/jobs/Split Files from n/n_%1.txt", 995, 1003)},
        {"two digits that grow",
         {"/a/p_08.txt", "/a/p_09.txt", "/a/p_10.txt", "/a/p_100.txt", "/a/p_101.txt"}},
        {"a narrower number after a wider one", {"/a/p_01.txt", "/a/p_2.txt", "/a/p_03.txt", "/a/p_4.txt"}},
        {"gaps, repeats and a count down",
         {"/a/p_1.txt", "/a/p_3.txt", "/a/p_3.txt", "/a/p_2.txt", "/a/p_1.txt", "/a/p_0.txt"}},
        {"the same count in other folders and names",
         {"/a/p_1.txt", "/b/p_2.txt", "/a/p_3.txt", "/a/q_4.txt", "/a/p_5.pdf", "/a/p_6.txt"}},
        {"no number, or one only in the folder",
         {"/a/report.pdf", "/a/report.pdf", "/cards2024/a.txt", "/cards2025/b.txt", "/a/.hidden"}},
        {"no folder, the root, a folder's own path",
         {"a_1.txt", "a_2.txt", "/a_3.txt", "/a_4.txt", "/a/", "/", ""}},
        {"digits past a long long", {"/a/n_12345678901234567890.txt", "/a/n_12345678901234567891.txt"}},
        {"other scripts' digits and letters",
         {QString::fromUtf8("/a/n_\u0661.txt"), QString::fromUtf8("/a/n_\u0662.txt"),
          QString::fromUtf8("/\u00e4/\u0bb5_1.txt"), QString::fromUtf8("/\u00e4/\u0bb5_2.txt")}},
        {"numbers inside the name", {"/a/2024_01_x.pdf", "/a/2024_02_x.pdf", "/a/2024_03_y.pdf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        file_list list;
        for (const QString& path : c.paths) {
            list << path;
        }
        // Stops here on a wrong size, since the loops below index the list by the length of
        // c.paths.
        ASSERT_EQ(list.size(), c.paths.size());
        EXPECT_EQ(list, c.paths);
        EXPECT_EQ(list.to_list(), c.paths);
        // Goes from the back, so that a lookup cannot lean on the one for the name before it.
        for (qsizetype i = c.paths.size() - 1; i >= 0; --i) {
            EXPECT_EQ(list[i], c.paths[i]) << i;
        }
        // A list appended to another, in two halves, is the list itself, also where the halves meet in the
        // middle of a count.
        for (qsizetype cut = 0; cut <= c.paths.size(); ++cut) {
            // With cut at 0 the first half is empty, and at the full size the second one is, so
            // joining with an empty list is covered too.
            file_list first(c.paths.mid(0, cut));
            first << file_list(c.paths.mid(cut));
            EXPECT_EQ(first, list) << cut;
        }
    }
}

TEST(FileList, AHundredThousandNumberedFilesComeBackInOrder) {
    // The numbers run from 001 to 100000, so their width grows from three digits to six within one
    // list.
    const QStringList paths = numbered("/jobs/Split Files from records/records_%1.txt", 1, 100000);
    file_list list;
    for (const QString& path : paths) {
        list << path;
    }
    // One name outside the count makes the list one longer than paths.
    list << "/jobs/records.pdf";
    ASSERT_EQ(list.size(), 100001);
    EXPECT_EQ(list.front(), "/jobs/Split Files from records/records_001.txt");
    // The count starts at 1, so index 999 holds number 1000.
    EXPECT_EQ(list[999], "/jobs/Split Files from records/records_1000.txt");
    EXPECT_EQ(list[99999], "/jobs/Split Files from records/records_100000.txt");
    EXPECT_EQ(list.back(), "/jobs/records.pdf");
    EXPECT_EQ(list.first(2), numbered("/jobs/Split Files from records/records_%1.txt", 1, 2));
    qsizetype i = 0;
    for (const QString& path : list) {
        // The last name has no partner in paths; i still counts it, which lets the check after the
        // loop show that iteration reaches the end.
        if (i < paths.size()) {
            ASSERT_EQ(path, paths[i]) << i;
        }
        ++i;
    }
    EXPECT_EQ(i, list.size());
    EXPECT_FALSE(list == paths);
}
