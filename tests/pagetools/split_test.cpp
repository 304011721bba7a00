// Splitting into files: the Parts' file names and page counts, the refusals that write nothing (and make no
// folder), a split folder replaced only after Yes and only once the new one is complete (a full disk or a
// killed job leaves the old one as it was), rotated pages landing upright by their shown size, and an input
// cut short while it is split.
#include "page_tools_fixture.h"
#include "pagetools/page_tool_job.h"
#include "pagetools/split.h"
#include "print/frame_fixtures.h"
#include "support/hang_limit.h"
#include "support/small_disk.h"
#include "support/test_scopes.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace mergix;
using namespace pagetools_test;

namespace {

// The files of the split folder of `in` with the labels of their pages, "name:labels;" each, by name.
std::string split_listing(const std::string& in) {
    const std::string folder = split_folder(q(in)).toStdString();
    if (!std::filesystem::exists(folder)) {
        return "no folder";
    }
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) {
        const std::string path = folder + "/" + n;
        EXPECT_TRUE(pdftest::qpdf_clean(path));
        out += n + ":" + page_labels(path) + ";";
    }
    return out;
}

told_run split(const std::string& in, const char* text, std::deque<bool> answers = {}) {
    page_tool_settings settings;
    settings.option = page_option::split;
    settings.pages = text;
    return run_told(page_tool_job(settings, {q(in)}), answers);
}

} // namespace

TEST(Split, FileNamesAndPagesOfEachForm) {
    clean_test_folder();
    struct split_case {
        int pages;
        const char* text;
        const char* files;
    } cases[] = {
        {65, "30",
         "in_1-30.pdf:1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30;"
         "in_31-60.pdf:31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,"
         "57,58,59,60;in_61-65.pdf:61,62,63,64,65;"},
        {5, "30", "in_1-5.pdf:1,2,3,4,5;"},
        {3, "1", "in_1-1.pdf:1;in_2-2.pdf:2;in_3-3.pdf:3;"},
        {3, "1-20", "in_1-1.pdf:1;in_2-2.pdf:2;in_3-3.pdf:3;"},
        {6, "1-3,2-5", "in_1-3.pdf:1,2,3;in_2-5.pdf:2,3,4,5;"},
        {10, "1-5, 8-9", "in_ 8-9.pdf:8,9;in_1-5.pdf:1,2,3,4,5;"},
        {10, "S2", "in_1.pdf:1,3,5,7,9;in_2.pdf:2,4,6,8,10;"},
        {12, "s3", "in_1.pdf:1,4,7,10;in_2.pdf:2,5,8,11;in_3.pdf:3,6,9,12;"},
        {4, "S1", "in_1.pdf:1,2,3,4;"},
        {4, "PL", "in_Portrait.pdf:1,2,3,4;"},
    };
    for (const split_case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string in = pdftest::labels_pdf("in.pdf", c.pages);
        std::filesystem::remove_all(split_folder(q(in)).toStdString());
        const told_run r = split(in, c.text);
        // An orientation without pages gets no file (a PDF of no pages opens in no viewer), and is told in
        // a sentence of its own.
        const QString none =
            c.text[0] == 'P' ? ". in.pdf has no Landscape pages: in_Landscape.pdf was not written." : "";
        EXPECT_EQ(
            r.told,
            QStringList{"in.pdf split and saved as separated PDFs in a folder named 'Pages from in'" + none});
        EXPECT_EQ(split_listing(in), c.files);
    }
}

// A damaged input: the repair sentence follows the folder's message as a sentence of its own.
TEST(Split, ARepairedInputIsToldAfterTheFolderMessage) {
    clean_test_folder();
    const std::string in = pdftest::damaged_labels_pdf("in.pdf", 2, 0, true);
    const told_run r = split(in, "1");
    EXPECT_EQ(r.told,
              QStringList{"in.pdf split and saved as separated PDFs in a folder named 'Pages from in'. "
                          "The file in.pdf was damaged and has been repaired."});
    EXPECT_EQ(split_listing(in), "in_1-1.pdf:1;in_2-2.pdf:2;");
}

TEST(Split, RefusedTextsWriteNothingAndMakeNoFolder) {
    clean_test_folder();
    struct refusal {
        int pages;
        const char* text;
        const char* message;
    } cases[] = {
        {10, "0", "Please specify number of pages in each file"},
        {10, "abc", "Please specify number of pages in each file"},
        {10, "", "Please specify number of pages in each file"},
        {10, "-3", "Please specify number of pages in each file"},
        {50, "1-20,35-60", "Invalid page numbers."},
        {50, "20-10,30-40", "Invalid page numbers."},
        {50, "1-4,7", "Invalid page numbers."},
        {50, "1-5,,8-9", "Invalid page numbers."},
        {50, "-5,1-2", "Invalid page numbers."},
        {10, "S3", "Insufficient number of pages."},
        {10, "S", "Insufficient number of pages."},
        {10, "S-2", "Insufficient number of pages."},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string in = pdftest::labels_pdf("in.pdf", c.pages);
        const told_run r = split(in, c.text);
        EXPECT_EQ(r.told, (QStringList{c.message, "Unable to split pages in in.pdf"}));
        EXPECT_EQ(split_listing(in), "no folder");
    }
}

TEST(Split, NamesFromTheTextStayInTheFolderAndNeverRepeat) {
    clean_test_folder();
    const std::string in = pdftest::labels_pdf("in.pdf", 10);
    told_run r = split(in, "1-5/x,6-7");
    ASSERT_EQ(r.told.size(), 2);
    EXPECT_EQ(r.told[1], "Unable to split pages in in.pdf");
    EXPECT_EQ(split_listing(in), "no folder");

    r = split(in, "1-3,1-3");
    ASSERT_EQ(r.told.size(), 2);
    EXPECT_TRUE(r.told[0].contains("in_1-3.pdf")) << r.told[0].toStdString();
    EXPECT_EQ(split_listing(in), "no folder");
}

TEST(Split, AnExistingFolderIsReplacedOnlyAfterYes) {
    clean_test_folder();
    const std::string in = pdftest::labels_pdf("in.pdf", 4);
    const std::string folder = split_folder(q(in)).toStdString();
    std::filesystem::create_directories(folder + "/inner");
    std::ofstream(folder + "/inner/old.txt") << "old";
    const std::string question = "Over write " + std::filesystem::absolute(folder).string() + " ?";

    told_run r = split(in, "2", {false});
    EXPECT_EQ(r.told, (QStringList{q(question), "Unable to split pages in in.pdf"}));
    EXPECT_TRUE(std::filesystem::exists(folder + "/inner/old.txt"));

    r = split(in, "2", {true});
    EXPECT_EQ(r.told, (QStringList{q(question), "in.pdf split and saved as separated PDFs in a folder named "
                                                "'Pages from in'"}));
    EXPECT_EQ(split_listing(in), "in_1-2.pdf:1,2;in_3-4.pdf:3,4;");
}

TEST(Split, OrientationGoesByTheShownSizeAndKeepsPagesUpright) {
    clean_test_folder();
    std::vector<pdftest::PageSpec> pages(5);
    for (int i = 0; i < 5; ++i) {
        pages[i].content = "BT /F1 48 Tf 72 300 Td (P" + std::to_string(i + 1) + ") Tj ET";
    }
    pages[1].media = "[0 0 792 612]"; // landscape
    pages[2].rotate = 90;             // shown 792 x 612
    pages[3].media = "[0 0 500 500]"; // square: portrait
    pages[4].crop = "[0 0 0.5 900]";  // too narrow: the media box counts
    const std::string in = pdftest::pages_pdf("in.pdf", pages);
    const told_run r = split(in, "Portrait");
    ASSERT_EQ(r.told.size(), 1) << r.told.join("|").toStdString();
    EXPECT_EQ(split_listing(in), "in_Landscape.pdf:2,3;in_Portrait.pdf:1,4,5;");
    const std::string folder = split_folder(q(in)).toStdString();
    EXPECT_EQ(page_sizes(folder + "/in_Landscape.pdf"), "792 x 612,792 x 612");
    EXPECT_EQ(page_sizes(folder + "/in_Portrait.pdf"), "612 x 792,500 x 500,612 x 792");
    // The rotated page looks as a viewer shows the input: turned, not stretched.
    const pdftest::Pixmap shown = pdftest::render(in, 3, 36);
    const pdftest::Pixmap placed = pdftest::render(folder + "/in_Landscape.pdf", 2, 36);
    ASSERT_EQ(shown.width, placed.width);
    ASSERT_EQ(shown.height, placed.height);
    EXPECT_LT(pdftest::mismatch(shown, placed), 0.01);
}

namespace {

namespace fs = std::filesystem;

// Every file below `folder` with its bytes, hidden ones included, as "path=bytes;" by path.
std::string tree_of(const std::string& folder) {
    std::vector<std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(e.path(), folder).string();
        entries.push_back(e.is_directory() ? name + "/" : name + "=" + pdftest::read_file(e.path().string()));
    }
    std::sort(entries.begin(), entries.end());
    std::string out;
    for (const std::string& e : entries) {
        out += e + ";";
    }
    return out;
}

// An earlier split folder of `in` that also holds a file of the user's own and a folder of it.
std::string earlier_folder(const std::string& in) {
    const std::string folder = split_folder(q(in)).toStdString();
    fs::create_directories(folder + "/inner");
    std::ofstream(folder + "/notes.txt") << "the user's own notes";
    std::ofstream(folder + "/in_1-2.pdf") << "an earlier piece";
    std::ofstream(folder + "/inner/old.txt") << "old";
    return folder;
}

const std::vector<std::string> input_and_folder = {"Pages from in", "in.pdf"};

} // namespace

TEST(Split, AReSplitThatFailsLeavesTheOldFolderAsItWasAndAFirstOneLeavesNone) {
    clean_test_folder();
    const std::string in = pdftest::labels_pdf("in.pdf", 4);
    const std::string parent = fs::path(in).parent_path().string();
    const std::string folder = earlier_folder(in);
    const std::string before = tree_of(folder);
    {
        // A disk that takes no more than a few hundred bytes of any file.
        const mergix_test::file_size_limit full_disk(200);
        const told_run r = split(in, "2", {true});
        ASSERT_FALSE(r.told.isEmpty());
        EXPECT_EQ(r.told.back(), "Unable to split pages in in.pdf");
        EXPECT_TRUE(r.told[1].startsWith("Unable to write in_1-2.pdf: ")) << r.told[1].toStdString();
    }
    EXPECT_EQ(tree_of(folder), before);
    EXPECT_EQ(names_in(parent), input_and_folder);

    fs::remove_all(folder);
    {
        const mergix_test::file_size_limit full_disk(200);
        const told_run r = split(in, "2");
        EXPECT_EQ(r.told.back(), "Unable to split pages in in.pdf");
    }
    EXPECT_EQ(names_in(parent), std::vector<std::string>{"in.pdf"});
}

TEST(Split, AKilledReSplitLeavesTheOldFolderAsItWasAndTheNextRunNothingOfIt) {
    clean_test_folder();
    const std::string in = pdftest::labels_pdf("in.pdf", 60);
    const std::string parent = fs::path(in).parent_path().string();
    const std::string folder = earlier_folder(in);
    const std::string before = tree_of(folder);
    page_tool_settings settings;
    settings.option = page_option::split;
    settings.pages = "1";

    ASSERT_TRUE(frame_test::kill_midway(page_tool_job(settings, {q(in)}), 30));
    EXPECT_EQ(tree_of(folder), before);
    const std::vector<std::string> left = names_in(parent);
    ASSERT_EQ(left.size(), 3u); // the new folder, half written, hidden beside the old one
    EXPECT_EQ(left[0].front(), '.');

    const told_run r = split(in, "1", {true});
    EXPECT_EQ(r.told.back(), "in.pdf split and saved as separated PDFs in a folder named 'Pages from in'");
    EXPECT_EQ(names_in(parent), input_and_folder);
    const std::vector<std::string> pieces = names_in(folder);
    EXPECT_EQ(pieces.size(), 60u);
    EXPECT_EQ(std::count(pieces.begin(), pieces.end(), "notes.txt"), 0);
    EXPECT_EQ(page_labels(folder + "/in_37-37.pdf"), "37");
}

TEST(Split, AFullSmallFileSystemLeavesTheOldFolderAsItWas) {
    clean_test_folder();
    const std::string source = pdftest::labels_pdf("source.pdf", 300);
    const std::string disk = mergix_test::output_path("disk");
    fs::create_directories(disk);
    const int code = mergix_test::in_small_file_system(disk, "128k", [&] {
        const std::string in = disk + "/in.pdf";
        fs::copy_file(source, in);
        const std::string folder = earlier_folder(in);
        const std::string before = tree_of(folder);
        // What the disk holds while each message is on screen: its room is back by then.
        QStringList told;
        QStringList disk_then;
        job_handlers handlers;
        handlers.ask_yes_no = [](const QString&) { return true; };
        handlers.tell = [&](const QString& m) {
            told << m;
            std::string names;
            for (const std::string& name : names_in(disk)) {
                names += name + " ";
            }
            disk_then << QString::fromStdString(names);
        };
        page_tool_settings settings;
        settings.option = page_option::split;
        settings.pages = "1";
        static_cast<void>(run_job(page_tool_job(settings, {q(in)}), handlers));
        int failed = 0;
        if (told.size() != 2 || told.back() != "Unable to split pages in in.pdf" ||
            !told[0].startsWith("Unable to write in_") || !told[0].endsWith(": the disk is full.")) {
            std::fprintf(stderr, "told: %s\n", told.join(" | ").toUtf8().constData());
            failed = 1;
        }
        if (disk_then != QStringList(told.size(), QStringLiteral("Pages from in in.pdf "))) {
            std::fprintf(stderr, "the disk while told: %s\n", disk_then.join(" | ").toUtf8().constData());
            failed = 1;
        }
        if (tree_of(folder) != before || names_in(disk) != input_and_folder) {
            std::fprintf(stderr, "the old folder changed or something was left beside it\n");
            failed = 1;
        }
        return failed;
    });
    if (code == mergix_test::no_small_disk) {
        GTEST_SKIP() << "no small file system can be mounted here (no mount namespace)";
    }
    EXPECT_EQ(code, 0);
}

namespace {

mode_t mode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST(Split, AReplacedFolderKeepsItsModeAndItsPiecesAreNoMoreOpenThanItsOldOnes) {
    clean_test_folder();
    struct mode_case {
        mode_t umask;
        mode_t folder; // of the earlier folder; 0: none there
        mode_t pieces; // of its pieces
        const char* text;
        mode_t expected_folder;
        mode_t expected_pieces;
    } cases[] = {
        {022, 0700, 0600, "2", 0700, 0600}, // the same pieces again
        {022, 0700, 0600, "1", 0700, 0600}, // pieces of new names
        {022, 0755, 0644, "2", 0755, 0644}, {022, 0755, 0644, "1", 0755, 0644},
        {022, 0750, 0640, "1", 0750, 0640}, {002, 0700, 0600, "1", 0700, 0600},
        {022, 0, 0, "1", 0755, 0644}, // a first split: the umask's modes
        {077, 0, 0, "1", 0700, 0600},
    };
    const mode_t before = ::umask(022);
    for (const mode_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.umask) + " " + std::to_string(c.folder) + " " + c.text);
        const std::string in = pdftest::labels_pdf("in.pdf", 4);
        const std::string folder = split_folder(q(in)).toStdString();
        fs::remove_all(folder);
        if (c.folder != 0) {
            ASSERT_EQ(split(in, "2").told.size(), 1);
            for (const std::string& piece : names_in(folder)) {
                ASSERT_EQ(::chmod((folder + "/" + piece).c_str(), c.pieces), 0);
            }
            ASSERT_EQ(::chmod(folder.c_str(), c.folder), 0);
        }
        ::umask(c.umask);
        const told_run r = split(in, c.text, {true});
        ::umask(022);
        ASSERT_EQ(r.told.back(),
                  "in.pdf split and saved as separated PDFs in a folder named 'Pages from in'");
        EXPECT_EQ(mode_of(folder), c.expected_folder);
        const std::vector<std::string> pieces = names_in(folder);
        EXPECT_EQ(pieces.size(), std::string(c.text) == "1" ? 4u : 2u);
        for (const std::string& piece : pieces) {
            EXPECT_EQ(mode_of(folder + "/" + piece), c.expected_pieces) << piece;
        }
    }
    ::umask(before);
}

TEST(Split, AnInputCutShortWhileItIsSplitFailsTheJobAndNamesIt) {
    clean_test_folder();
    // Larger than what the engine reads into memory at once, so pages are read from the file as they go.
    const std::string in = pdftest::labels_pdf("big.pdf", 300, "\n%" + std::string(120 * 1024, 'x') + "\n");
    ASSERT_GT(fs::file_size(in), 33u << 20);

    page_tool_settings settings;
    settings.option = page_option::split;
    settings.pages = "30";
    QStringList told;
    int reports = 0;
    job_handlers handlers;
    handlers.tell = [&told](const QString& m) { told << m; };
    handlers.progress = [&](const job_progress&) {
        if (++reports == 80) {
            std::thread([&in] { fs::resize_file(in, fs::file_size(in) / 3); }).join();
        }
    };
    const job_result r = run_job(page_tool_job(settings, {q(in)}), handlers);
    ASSERT_GE(reports, 80); // the input was cut
    EXPECT_EQ(told, (QStringList{"Unable to read big.pdf: the file changed while it was being read.",
                                 "Unable to split pages in big.pdf"}));
    EXPECT_TRUE(r.outputs.isEmpty());
    EXPECT_EQ(names_in(fs::path(in).parent_path().string()), std::vector<std::string>{"big.pdf"});
}

// An input whose name brings "Pages from <name>" to the file system's limit of 255 bytes, in letters of three
// bytes each, is split, and split again over its earlier folder; one byte more is refused before anything
// is written, with the reason.
TEST(Split, AFolderNameAtTheLimitIsWrittenAndOnePastItIsRefused) {
    clean_test_folder();
    const std::string letter = "\xe0\xae\x95"; // three bytes in UTF-8
    std::string at_limit;
    for (int i = 0; i < 80; ++i) {
        at_limit += letter; // "Pages from " and 80 letters: 251 bytes, and "abcd" makes 255
    }
    at_limit += "abcd";
    const std::string in = pdftest::labels_pdf(at_limit + ".pdf", 2);
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "again" : "first");
        const told_run r = split(in, "1", {true});
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        EXPECT_EQ(split_listing(in), at_limit + "_1-1.pdf:1;" + at_limit + "_2-2.pdf:2;");
    }
    const std::string past = pdftest::labels_pdf(at_limit + "e.pdf", 2);
    const auto before = frame_test::listing(std::filesystem::path(past).parent_path().string());
    const told_run r = split(past, "1");
    // A batch of the page tool tells each file's failure and goes on.
    EXPECT_EQ(r.told,
              (QStringList{"Unable to create the folder " + split_folder(q(past)) + ": the name is too long.",
                           "Unable to split pages in " + QFileInfo(q(past)).fileName()}));
    EXPECT_EQ(frame_test::listing(std::filesystem::path(past).parent_path().string()), before);
}

// A symbolic link at the name of the split folder, of any kind, is refused before the question and before
// anything is written, naming the link and where it points: nothing it leads to, nor the link, changes.
TEST(Split, ALinkAtTheFolderNameIsRefusedAndWhatItLeadsToStays) {
    for (const frame_test::folder_link_case& c : frame_test::folder_link_cases()) {
        SCOPED_TRACE(c.kind);
        clean_test_folder();
        const std::string in = pdftest::labels_pdf("in.pdf", 4);
        const std::string home = fs::path(in).parent_path().string();
        const std::string target = c.make(split_folder(q(in)).toStdString(), home);
        const std::string before = frame_test::snapshot(home);
        const told_run r = split(in, "1", {true, true});
        EXPECT_EQ(r.told, (QStringList{"Unable to write Pages from in: it is a link to " + q(target) + ".",
                                       "Unable to split pages in in.pdf"}));
        EXPECT_EQ(frame_test::snapshot(home), before);
    }
}

// A link put at the folder's name while the pieces are written (the earlier folder moved away) is never
// followed: the job fails, and nothing of the user's changes.
TEST(Split, ALinkPutAtTheFolderNameWhileTheJobRunsIsNotReplaced) {
    clean_test_folder();
    const std::string in = pdftest::labels_pdf("in.pdf", 20);
    const std::string home = fs::path(in).parent_path().string();
    const std::string folder = earlier_folder(in);
    const std::string photos = home + "/Photos2026";
    fs::create_directories(photos + "/holiday");
    frame_test::write_text_file(photos + "/beach.jpg", "a photo");
    QStringList told;
    int reports = 0;
    job_handlers handlers;
    handlers.ask_yes_no = [](const QString&) { return true; };
    handlers.tell = [&told](const QString& m) { told << m; };
    handlers.progress = [&](const job_progress& p) {
        if (p.caption == "Splitting pages 5-5" && ++reports == 1) {
            fs::rename(folder, home + "/moved");
            fs::create_directory_symlink(photos, folder);
        }
    };
    const std::string photos_before = frame_test::snapshot(photos);
    page_tool_settings settings;
    settings.option = page_option::split;
    settings.pages = "1";
    const job_result r = run_job(page_tool_job(settings, {q(in)}), handlers);
    ASSERT_EQ(reports, 1);
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told[0].startsWith("Unable to write ")) << told[0].toStdString();
    EXPECT_EQ(told[1], "Unable to split pages in in.pdf");
    EXPECT_TRUE(r.outputs.isEmpty());
    EXPECT_EQ(frame_test::snapshot(photos), photos_before);
    EXPECT_EQ(fs::read_symlink(folder), photos);
    wait_for_removals();
    EXPECT_EQ(names_in(home), (std::vector<std::string>{"Pages from in", "Photos2026", "in.pdf", "moved"}));
}

// A folder of the user's shared by a group (0770), replaced by a re-split over the same piece names and
// then over new ones, stays its group's, and so do its pieces, as far as the user may give them: a group
// the process is in, or, for the administrator, any group. (Another user's folder gives it nothing:
// shared_folder_test.)
TEST(Split, AReplacedFolderKeepsItsOwnerAndGroup) {
    const uid_t owner = ::geteuid();
    gid_t group = ::getegid();
    if (owner == 0) {
        group = 2345;
    } else {
        std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
        groups.resize(static_cast<std::size_t>(
            std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
        const auto other =
            std::find_if(groups.begin(), groups.end(), [](gid_t g) { return g != ::getegid(); });
        if (other == groups.end()) {
            GTEST_SKIP() << "the process is in no group but its own";
        }
        group = *other;
    }
    clean_test_folder();
    const std::string in = pdftest::labels_pdf("in.pdf", 4);
    const std::string folder = split_folder(q(in)).toStdString();
    ASSERT_TRUE(split(in, "2").result.ok);
    for (const char* text : {"2", "1"}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(::chown(folder.c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0770), 0);
        for (const std::string& piece : names_in(folder)) {
            ASSERT_EQ(::chown((folder + "/" + piece).c_str(), owner, group), 0);
            ASSERT_EQ(::chmod((folder + "/" + piece).c_str(), 0660), 0);
        }
        ASSERT_TRUE(split(in, text, {true}).result.ok);
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_EQ(st.st_mode & 07777, 0770u);
        const std::vector<std::string> pieces = names_in(folder);
        EXPECT_EQ(pieces.size(), std::string(text) == "1" ? 4u : 2u);
        for (const std::string& piece : pieces) {
            ASSERT_EQ(::stat((folder + "/" + piece).c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, owner) << piece;
            EXPECT_EQ(st.st_gid, group) << piece;
            // A piece of a new name is no more open than the earlier ones (and the umask allows).
            if (std::string(text) == "2") {
                EXPECT_EQ(st.st_mode & 07777, 0660u) << piece;
            } else {
                EXPECT_EQ(st.st_mode & 07777 & ~0660u, 0u) << piece;
            }
        }
    }
}

// A split stopped after tens of thousands of pieces ends within a bound set by what `rm -rf` of as many files
// of their size takes here, so that a stop that waits for the whole job or hangs is caught, while a busy
// machine is not (how quick the stop is, bench_split_stop measures): nothing stays under the folder's name
// when the job has ended, and nothing hidden once what was left to the background is gone.
TEST(Split, AStopAfterTensOfThousandsOfPiecesEndsAndLeavesNothing) {
    clean_test_folder();
    constexpr int pieces = 20000;
    const std::string home = fs::path(mergix_test::output_path("x")).parent_path().string();
    const std::string in = home + "/in.pdf";
    frame_test::make_pdf(in, pieces + 1000); // room for the stop to come late on a busy machine
    page_tool_settings settings;
    settings.option = page_option::split;
    settings.pages = "1";

    job_runner runner;
    runner.ask_yes_no = [](const QString&) { return true; };
    QEventLoop loop;
    std::chrono::steady_clock::time_point stopped{};
    bool asked = false;
    job_result result;
    double seconds = 0;
    QString last_caption;
    QObject::connect(&runner, &job_runner::progressed, [&](const job_progress& p) {
        last_caption = p.caption;
        // "Splitting pages k-k": piece k is begun, the ones before it written.
        if (!asked && p.caption.section(QLatin1Char('-'), -1).toInt() > pieces) {
            asked = true;
            stopped = std::chrono::steady_clock::now();
            runner.cancel();
        }
    });
    QObject::connect(&runner, &job_runner::finished, [&](const job_result& r) {
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
        result = r;
        loop.quit();
    });
    ASSERT_TRUE(runner.start(page_tool_job(settings, {q(in)})));
    loop.exec();
    ASSERT_TRUE(asked) << last_caption.toStdString() << " | " << result.message.toStdString();
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(fs::exists(fs::symlink_status(split_folder(q(in)).toStdString())));

    const std::string same = mergix_test::output_path("rm");
    fs::create_directories(same);
    const std::string piece(1200, 'x');
    for (int i = 1; i <= pieces; ++i) {
        frame_test::write_text_file(same + "/in_" + std::to_string(i) + "-" + std::to_string(i) + ".pdf",
                                    piece);
    }
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(std::system(("rm -rf '" + same + "'").c_str()), 0);
    const double removing = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, mergix_test::hang_limit_seconds(1.0 + removing)) << "rm -rf took " << removing << " s";

    wait_for_removals();
    EXPECT_EQ(names_in(home), std::vector<std::string>{"in.pdf"});
}

// A pipe or a device as the input is told as one, never as a file not found, and a file at the folder's
// name in the frame's words; nothing is written.
TEST(Split, APipeOrADeviceAsTheInputAndAFileAtTheFolderNameAreToldAsSuch) {
    clean_test_folder();
    const std::string home = fs::path(mergix_test::output_path("x")).parent_path().string();
    ASSERT_EQ(::mkfifo((home + "/p.pdf").c_str(), 0600), 0);
    for (const std::string& in : {home + "/p.pdf", std::string("/dev/null")}) {
        const told_run r = split(in, "1", {true});
        const QString name = QFileInfo(q(in)).fileName();
        EXPECT_EQ(r.told, (QStringList{name + " is a pipe or a device, not a file.",
                                       "Unable to split pages in " + name}));
    }
    const std::string in = pdftest::labels_pdf("in.pdf", 2);
    frame_test::write_text_file(split_folder(q(in)).toStdString(), "the user's file");
    const std::string before = frame_test::snapshot(home);
    const told_run r = split(in, "1", {true});
    EXPECT_EQ(r.told, (QStringList{"Unable to write Pages from in: a file has that name.",
                                   "Unable to split pages in in.pdf"}));
    EXPECT_EQ(frame_test::snapshot(home), before);
}

namespace {

// Sets or clears the immutable flag of `path` (chattr +i); false where the file system or the user cannot.
bool set_immutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    const bool set = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL, true) &&
                     ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return set;
}

// The pieces after which the split of the test of a program's end is stopped.
constexpr int stopped_split_pieces = 3000;

// The hidden entries of `folder`.
std::vector<std::string> hidden_in(const std::string& folder) {
    std::vector<std::string> hidden;
    for (const std::string& name : names_in(folder)) {
        if (name.front() == '.') {
            hidden.push_back(name);
        }
    }
    return hidden;
}

} // namespace

// An earlier folder that holds a piece that cannot be removed (immutable) is refused before the question,
// naming the piece, and stays as it was; nothing hidden is left beside it.
TEST(Split, AnEarlierFolderHoldingAnImmutablePieceIsRefusedBeforeTheQuestion) {
    clean_test_folder();
    const std::string in = pdftest::labels_pdf("in.pdf", 2);
    const std::string parent = fs::path(in).parent_path().string();
    const std::string folder = earlier_folder(in);
    if (!set_immutable(folder + "/inner/old.txt", true)) {
        GTEST_SKIP() << "no immutable file can be made here (it takes root and a file system that keeps it)";
    }
    const std::string before = tree_of(folder);
    const told_run r = split(in, "1", {true});
    set_immutable(folder + "/inner/old.txt", false);
    const QString native = QString::fromStdString(folder);
    EXPECT_EQ(r.told, (QStringList{"Aborting process. Unable to delete old.txt", "Unable to delete " + native,
                                   "Unable to split pages in in.pdf"}));
    EXPECT_EQ(tree_of(folder), before);
    EXPECT_EQ(names_in(parent), input_and_folder);
}

// In a shared folder with the sticky bit, an earlier folder of another user's cannot step aside: the split
// says so before it asks, and leaves it and nothing else.
TEST(Split, AnotherUsersEarlierFolderInAStickyFolderIsRefusedBeforeTheQuestion) {
    clean_test_folder();
    const std::string source = pdftest::labels_pdf("source.pdf", 2);
    QTemporaryDir dir; // under /tmp, which any user may pass through
    const std::string shared = dir.filePath("shared").toStdString();
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    const std::string in = shared + "/in.pdf";
    fs::copy_file(source, in);
    ::chmod(in.c_str(), 0644);
    const std::string folder = earlier_folder(in);
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
    // Another user's, open to all: each entry of it may go, only the folder itself may not step aside.
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        ::chmod(e.path().c_str(), e.is_directory() ? 0777 : 0666);
        static_cast<void>(::chown(e.path().c_str(), 65533, 65533));
    }
    ::chmod(folder.c_str(), 0777);
    if (::chown(folder.c_str(), 65533, 65533) != 0) {
        GTEST_SKIP() << "no folder of another user's can be made here (it takes root)";
    }
    const std::string before = tree_of(folder);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The split runs as a user who is neither root nor the folder's owner.
        if (::geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(mergix_test::no_small_disk);
        }
        if (::geteuid() == 0 || ::access(in.c_str(), R_OK) != 0) {
            _exit(mergix_test::no_small_disk);
        }
        const told_run r = split(in, "1", {true});
        EXPECT_EQ(r.told,
                  (QStringList{"Unable to delete " + QString::fromStdString(folder) + ": permission denied.",
                               "Unable to split pages in in.pdf"}));
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == mergix_test::no_small_disk) {
        GTEST_SKIP() << "no other user can be taken here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(tree_of(folder), before);
    EXPECT_EQ(names_in(shared), (std::vector<std::string>{"Pages from in", "in.pdf"}));
}

// The hidden folder of a split stopped after many pieces, which goes on being removed after the job has
// ended, is gone when the program ends: it does not wait there for the next job in its folder. The split
// runs in a test program of its own, which ends as the program does (its main returns).
TEST(Split, AStoppedSplitsHiddenFolderDoesNotOutliveTheProgram) {
    clean_test_folder();
    const std::string home = fs::path(mergix_test::output_path("x")).parent_path().string();
    frame_test::make_pdf(home + "/in.pdf", stopped_split_pieces + 1000);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        ::setenv("MERGIX_TEST_STOPPED_SPLIT", home.c_str(), 1);
        ::execl("/proc/self/exe", "split_test", "--gtest_also_run_disabled_tests",
                "--gtest_filter=Split.DISABLED_StoppedInAProgramOfItsOwn", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(names_in(home), std::vector<std::string>{"in.pdf"});
}

// The program of the test above: a split of the PDF in MERGIX_TEST_STOPPED_SPLIT stopped after many pieces.
TEST(Split, DISABLED_StoppedInAProgramOfItsOwn) {
    const QString in = QDir(qEnvironmentVariable("MERGIX_TEST_STOPPED_SPLIT")).filePath("in.pdf");
    page_tool_settings settings;
    settings.option = page_option::split;
    settings.pages = "1";
    job_runner runner;
    QEventLoop loop;
    QObject::connect(&runner, &job_runner::progressed, [&](const job_progress& p) {
        if (p.caption.section(QLatin1Char('-'), -1).toInt() > stopped_split_pieces) {
            runner.cancel();
        }
    });
    job_result result;
    QObject::connect(&runner, &job_runner::finished, [&](const job_result& r) {
        result = r;
        loop.quit();
    });
    ASSERT_TRUE(runner.start(page_tool_job(settings, {in})));
    loop.exec();
    EXPECT_TRUE(result.cancelled);
    std::printf("hidden entries as the program ends: %zu\n",
                hidden_in(QFileInfo(in).path().toStdString()).size());
}

// A piece of a failed split's hidden folder that cannot be removed (made immutable meanwhile) is told with
// the folder it keeps, never left there without a word.
TEST(Split, AHiddenFolderThatCannotBeRemovedIsTold) {
    clean_test_folder();
    const std::string in = pdftest::labels_pdf("in.pdf", 6);
    const std::string home = fs::path(in).parent_path().string();
    std::string stuck;
    QStringList told;
    job_handlers handlers;
    handlers.tell = [&](const QString& m) { told << m; };
    handlers.progress = [&](const job_progress& p) {
        // Once the first pieces are written, one of them is made immutable and the input is changed, so
        // that the job fails as it ends.
        if (!stuck.empty() || p.caption != "Splitting pages 4-4") {
            return;
        }
        for (const std::string& name : hidden_in(home)) {
            stuck = home + "/" + name;
        }
        if (!stuck.empty() && set_immutable(stuck + "/in_1-1.pdf", true)) {
            std::ofstream(in, std::ios::app) << "\n";
        } else {
            stuck = "none";
        }
    };
    page_tool_settings settings;
    settings.option = page_option::split;
    settings.pages = "1";
    const job_result r = run_job(page_tool_job(settings, {q(in)}), handlers);
    if (stuck == "none") {
        GTEST_SKIP() << "no immutable file can be made here (it takes root and a file system that keeps it)";
    }
    ASSERT_FALSE(stuck.empty());
    set_immutable(stuck + "/in_1-1.pdf", false);
    EXPECT_EQ(told.join("|"),
              "Unable to read in.pdf: the file changed while it was being read.|Unable to split "
              "pages in in.pdf");
    EXPECT_EQ(r.message.toStdString(),
              "Unable to delete " + stuck + ": in_1-1.pdf cannot be removed (permission denied).");
    fs::remove_all(stuck);
}
