// A PDF whose bytes in the middle the disk cannot give, through each page tool's own job: the job says the
// disk could not be read and names the file, calls nothing damaged or repaired, and leaves the outputs of an
// earlier run of it as they were, byte for byte. A file held whole (up to 8 MB) meets the failure as it
// opens; a larger one, read as its pages are used, as the failing page is copied.
#include "impose/ups_fixtures.h"
#include "impose/ups_job.h"
#include "page_tools_fixture.h"
#include "pagetools/blank_page.h"
#include "pagetools/combine.h"
#include "pagetools/page_tool_job.h"
#include "support/faulty_disk.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

using namespace pagetools_test;
namespace fs = std::filesystem;

std::string bytes_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file under `folder` by its path there, with its bytes.
std::map<std::string, std::string> files_under(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_regular_file()) {
            files[fs::relative(e.path(), folder).string()] = bytes_of(e.path());
        }
    }
    return files;
}

// The names of the files that `after` holds otherwise than `before` (changed, new or gone), one a line.
std::string changed_names(const std::map<std::string, std::string>& before,
                          const std::map<std::string, std::string>& after) {
    std::string names;
    for (const auto& [name, bytes] : before) {
        const auto now = after.find(name);
        if (now == after.end() || now->second != bytes) {
            names += name + "\n";
        }
    }
    for (const auto& [name, bytes] : after) {
        if (!before.count(name)) {
            names += name + "\n";
        }
    }
    return names;
}

struct tool {
    const char* name;
    std::function<mergix::job(const QString& input)> job;
};

const std::vector<tool>& tools() {
    static const std::vector<tool> all = {
        {"reverse",
         [](const QString& in) {
             return mergix::page_tool_job({.option = mergix::page_option::reverse, .pages = {}}, {in});
         }},
        {"split",
         [](const QString& in) {
             return mergix::page_tool_job({.option = mergix::page_option::split, .pages = "10"}, {in});
         }},
        {"combine",
         [](const QString& in) {
             mergix::combine_settings s;
             s.operation = mergix::combine_operation::combine;
             return mergix::combine_job(s, {in, in});
         }},
        {"blank pages", [](const QString& in) { return mergix::blank_page_job({.lblanks = "1"}, {in}); }},
        {"n-up",
         [](const QString& in) {
             return mergix::ups_job(ups_test::typed(ups_test::pt_settings("1224", "792", "612", "792")),
                                    {in});
         }},
    };
    return all;
}

// A 40-page file: each page shows its label ("P20") and carries `filler` bytes of comment after it.
struct forty_pages {
    const char* name; // its file name, which the failing layer fails reads of
    std::size_t filler;
};

// The folder of a tool's run on a file ("reverse p40"), whose name holds no file name the layer fails.
std::string case_folder(const tool& t, const forty_pages& f) {
    return std::string(t.name) + " " + fs::path(f.name).stem().string();
}

} // namespace

TEST(FailedReads, APdfTheDiskCannotReadIsToldAsSuchAndLeavesTheEarlierOutputs) {
    clean_test_folder();
    const forty_pages files[] = {{"p40.pdf", 100'000}, {"q40.pdf", 250'000}};
    // The earlier outputs: each tool run on a sound copy of each file, in a folder of its own.
    const fs::path earlier = mergix_test::output_path("earlier");
    std::map<std::string, std::pair<std::size_t, std::size_t>> failing; // by file: from, to
    for (const forty_pages& f : files) {
        const std::string made =
            pdftest::labels_pdf(std::string("made_") + f.name, 40, "\n%" + std::string(f.filler, 'x'));
        const std::string bytes = bytes_of(made);
        // Bytes in the middle of page 20's content, far from any page's dictionary.
        const std::size_t page20 = bytes.find("(P20) Tj");
        ASSERT_NE(page20, std::string::npos);
        failing[f.name] = {page20 + f.filler / 2, page20 + f.filler / 2 + 1000};
        for (const tool& t : tools()) {
            const fs::path folder = earlier / case_folder(t, f);
            fs::create_directories(folder);
            fs::copy_file(made, folder / f.name);
            const told_run r = run_told(t.job(q((folder / f.name).string())), {true, true});
            ASSERT_TRUE(r.result.ok) << t.name << ": " << r.result.message.toStdString();
        }
    }
    ASSERT_GT(fs::file_size(earlier / "reverse q40" / "q40.pdf"), std::uintmax_t(8) << 20);
    ASSERT_LT(fs::file_size(earlier / "reverse p40" / "p40.pdf"), std::uintmax_t(8) << 20);

    const std::string disk_folder = mergix_test::output_path("disk");
    fs::create_directories(disk_folder);
    const int code = mergix_test::checked_on_faulty_disk(disk_folder, [&](mergix_test::faulty_disk& disk) {
        for (const auto& [name, range] : failing) {
            disk.fail("read", name,
                      "from=" + std::to_string(range.first) + " to=" + std::to_string(range.second));
        }
        for (const forty_pages& f : files) {
            for (const tool& t : tools()) {
                SCOPED_TRACE(std::string(t.name) + " of " + f.name);
                const std::string folder = case_folder(t, f);
                fs::copy(earlier / folder, fs::path(disk.backing()) / folder, fs::copy_options::recursive);
                const auto before = files_under(fs::path(disk.backing()) / folder);
                const told_run r =
                    run_told(t.job(q(disk.folder() + "/" + folder + "/" + f.name)), {true, true});
                const QString words = (QStringList{r.result.message} + r.told).join('\n');
                EXPECT_TRUE(words.contains(QStringLiteral("Unable to read ") + f.name +
                                           QStringLiteral(": the disk could not be read.")))
                    << words.toStdString();
                EXPECT_FALSE(words.contains(QStringLiteral("damaged"))) << words.toStdString();
                EXPECT_FALSE(words.contains(QStringLiteral("repaired"))) << words.toStdString();
                EXPECT_TRUE(r.result.outputs.isEmpty());
                EXPECT_EQ(changed_names(before, files_under(fs::path(disk.backing()) / folder)), "");
            }
        }
    });
    if (code == mergix_test::no_faulty_disk) {
        GTEST_SKIP() << mergix_test::no_faulty_disk_words;
    }
    EXPECT_EQ(code, 0);
}

// An input whose folder is removed while the job runs (a share unmounted, a folder deleted in another
// window) is told as that folder gone, not as a file that changed, and nothing is kept.
TEST(FailedReads, AnInputWhoseFolderWentIsToldAsThatFolderGone) {
    clean_test_folder();
    for (const char* folder : {"here", "jobs"}) {
        fs::create_directories(mergix_test::output_path(folder));
    }
    const std::string a = pdftest::labels_pdf("here/A.pdf", 3);
    const std::string b = pdftest::labels_pdf("jobs/B.pdf", 5);
    mergix::combine_settings s;
    s.operation = mergix::combine_operation::interleave;
    mergix::job_handlers h;
    // The question whether the shorter file repeats comes once both are read.
    h.ask_yes_no = [&](const QString&) {
        fs::remove_all(fs::path(b).parent_path());
        return true;
    };
    const mergix::job_result r = mergix::run_job(mergix::combine_job(s, {q(a), q(b)}), h);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.toStdString(), "Unable to read B.pdf: its folder jobs is no longer there.");
    EXPECT_EQ(names_in(fs::path(a).parent_path().string()), std::vector<std::string>{"A.pdf"});
}
