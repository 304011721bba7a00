// Damaged and hostile PDFs through every tool that opens a PDF as its job: the page tool's options, blank
// pages, combine with a good file, n-up, single copy and PDF information. Each try runs in a child process
// of its own, capped at 30 seconds, so a crash or a hang is told as the case it is. Every try ends with a
// message; a refused file is named and leaves its folder as it was; an output presented as done is a PDF
// that qpdf and pdftotext read without complaint, and nothing temporary stays beside it.
#include "impose/single_job.h"
#include "impose/single_settings.h"
#include "impose/ups_job.h"
#include "impose/ups_settings.h"
#include "pagetools/blank_page.h"
#include "pagetools/combine.h"
#include "pagetools/page_tool_job.h"
#include "pdf/hostile_pdfs.h"
#include "pdf/pdf_tools.h"
#include "pdfinfo/pdf_analysis.h"
#include "print/job_runner.h"
#include "support/child_process.h"
#include "support/hang_limit.h"
#include "support/test_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace mergix;
using hostile_pdfs::hostile_file;
using hostile_pdfs::hostile_files;

namespace {

// One tool: its name and the job over the hostile file (and, for combine, a good one beside it).
struct tool {
    std::string name;
    std::function<job(const QString& hostile, const QString& good)> make;
};

page_tool_settings page_tool(page_option option, const QString& pages) {
    page_tool_settings s;
    s.option = option;
    s.pages = pages;
    return s;
}

ups_settings ups() {
    ups_form s;
    s.unit = QStringLiteral("pt");
    s.default_font = QStringLiteral("Helvetica");
    s.sh_wd = s.sh_ht = s.prt_wd = s.prt_ht = QStringLiteral("2000");
    s.rows = s.columns = QStringLiteral("2");
    s.cut_marks = s.auto_rotate = s.duplex = false;
    const result<ups_settings> typed = read_ups_settings(s);
    EXPECT_TRUE(typed.ok()) << typed.message().toStdString();
    return typed ? *typed : ups_settings{};
}

single_settings single() {
    single_form s;
    s.unit = QStringLiteral("pt");
    s.default_font = QStringLiteral("DejaVu Sans");
    s.sh_wd = s.sh_ht = s.prt_wd = s.prt_ht = QStringLiteral("1300");
    s.rows = s.columns = QStringLiteral("2");
    s.auto_rotate = s.cut_marks = s.duplex = s.cut_stack = false;
    s.auto_rotate_caption = QStringLiteral("Rotate");
    const result<single_settings> typed = read_single_settings(s);
    EXPECT_TRUE(typed.ok()) << typed.message().toStdString();
    return typed ? *typed : single_settings{};
}

std::vector<tool> tools() {
    auto page = [](page_option option, const char* pages) {
        return [option, pages](const QString& f, const QString&) {
            return page_tool_job(page_tool(option, QString::fromUtf8(pages)), {f});
        };
    };
    return {
        {"select", page(page_option::select, "1")},
        {"reverse", page(page_option::reverse, "")},
        {"delete", page(page_option::remove, "1")},
        {"split", page(page_option::split, "1")},
        {"black_white", page(page_option::black_white, "")},
        {"blank_pages",
         [](const QString& f, const QString&) {
             blank_page_settings s;
             s.fblanks = QStringLiteral("1");
             return blank_page_job(s, {f});
         }},
        {"combine",
         [](const QString& f, const QString& g) {
             return combine_job(combine_settings{}, {g, f});
         }},
        {"n_up", [](const QString& f, const QString&) { return ups_job(ups(), {f}); }},
        {"single_copy", [](const QString& f, const QString&) { return single_job(single(), {f}); }},
        {"information",
         [](const QString& f, const QString&) { return analysis_job(f, std::make_shared<pdf_analysis>()); }},
    };
}

struct outcome {
    enum { ended, crashed, hung } how = ended;
    int signal = 0;
    bool ok = false;
    std::string message;
    std::vector<std::string> outputs;
    double seconds = 0;
    double peak_mib = 0;
};

// Runs the job in a child process, stopped as hanging after hang_limit.h's bound, its memory capped at 4 GB:
// a runaway allocation is refused as it would be on a machine whose memory is used up.
outcome run_capped(const std::function<job()>& make) {
    const mergix_test::child_outcome child = mergix_test::run_in_child(
        [&] {
            job_handlers handlers;
            QStringList told;
            handlers.tell = [&told](const QString& m) { told << m; };
            handlers.ask_yes_no = [&told](const QString& m) {
                told << m;
                return true;
            };
            const job_result r = run_job(make(), handlers);
            std::string out = std::string(r.ok ? "1" : "0") + "\n" +
                              (told + QStringList{r.message}).join(QStringLiteral(" | ")).toStdString() +
                              "\n";
            for (const QString& o : r.outputs)
                out += o.toStdString() + "\n";
            return out;
        },
        static_cast<int>(mergix_test::hang_limit_seconds(2)), std::uint64_t{4} << 30);
    outcome o;
    o.how = child.how == mergix_test::child_outcome::hung      ? outcome::hung
            : child.how == mergix_test::child_outcome::crashed ? outcome::crashed
                                                               : outcome::ended;
    o.signal = child.signal;
    o.seconds = child.seconds;
    o.peak_mib = child.peak_mib;
    const std::string& text = child.output;
    std::size_t line_end = text.find('\n');
    o.ok = text.rfind("1", 0) == 0;
    if (line_end != std::string::npos) {
        std::size_t start = line_end + 1;
        line_end = text.find('\n', start);
        o.message = text.substr(start, line_end - start);
        for (start = line_end + 1; start < text.size(); start = line_end + 1) {
            line_end = text.find('\n', start);
            o.outputs.push_back(text.substr(start, line_end - start));
        }
    }
    return o;
}

std::set<std::string> listing(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(e.path(), folder).string());
    return names;
}

// Each of `files` through every tool: no crash, no hang, a message naming the file when it is refused,
// and nothing left; outputs that pass qpdf --check and pdftotext when the tool says it made them. With
// `max_seconds` and `max_mib`, each try ends within that time and memory; with `only`, only the tools
// it names are tried. The faults found.
std::vector<std::string> tool_faults(const std::vector<hostile_file>& files, double max_seconds = 0,
                                     double max_mib = 0,
                                     const std::function<bool(const hostile_file&, const tool&)>& only = {}) {
    const std::string good_bytes = hostile_pdfs::file_bytes(pdftest::labels_pdf("good.pdf", 2));
    std::vector<std::string> faults;
    for (const hostile_file& h : files) {
        for (const tool& t : tools()) {
            if (only && !only(h, t))
                continue;
            const std::string folder = mergix_test::output_path(h.name + "/" + t.name + "/");
            fs::remove_all(folder);
            fs::create_directories(folder);
            const std::string file = folder + h.file_name;
            const std::string good = folder + "good.pdf";
            std::ofstream(file, std::ios::binary) << h.bytes;
            std::ofstream(good, std::ios::binary) << good_bytes;
            const std::set<std::string> before = listing(folder);
            const QString path = QFile::decodeName(QByteArray::fromStdString(file));
            const outcome o = run_capped([&] { return t.make(path, QString::fromStdString(good)); });
            const std::string where = h.name + " in " + t.name + ": ";
            if (o.how == outcome::crashed) {
                faults.push_back(where + "crashed (signal " + std::to_string(o.signal) + ")");
                continue;
            }
            if (o.how == outcome::hung) {
                faults.push_back(where + "still running after 30 s");
                continue;
            }
            std::cout << where << (o.ok ? "ok" : "refused") << " in " << o.seconds << " s, " << o.peak_mib
                      << " MiB: " << o.message << std::endl;
            if (max_seconds > 0 && o.seconds > max_seconds)
                faults.push_back(where + "took " + std::to_string(o.seconds) + " s");
            if (max_mib > 0 && o.peak_mib > max_mib)
                faults.push_back(where + "held " + std::to_string(o.peak_mib) + " MiB");
            const std::set<std::string> after = listing(folder);
            for (const std::string& name : after) {
                if (name.find("mergix-tmp") != std::string::npos)
                    faults.push_back(where + "left " + name);
            }
            // The page tool tells a refused file in its messages and ends the batch well.
            if (!o.ok || (o.outputs.empty() && t.name != "information")) {
                if (o.message.find(QFileInfo(path).fileName().toStdString()) == std::string::npos)
                    faults.push_back(where + "refused without naming the file: " + o.message);
                if (after != before)
                    faults.push_back(where + "refused but changed its folder");
                continue;
            }
            if (o.message.empty() && t.name != "information")
                faults.push_back(where + "ended without a message");
            if (h.repaired &&
                o.message.find(h.file_name + " was damaged and has been repaired") == std::string::npos)
                faults.push_back(where + "made from a damaged file without saying so: " + o.message);
            // Every output is there; the first two and the last two are read (a split makes thousands).
            std::vector<std::string> pdfs;
            for (const std::string& out : o.outputs) {
                if (!fs::exists(out)) {
                    faults.push_back(where + "told of " + out + " that is not there");
                } else if (fs::is_directory(out)) {
                    for (const auto& e : fs::directory_iterator(out))
                        pdfs.push_back(e.path().string());
                } else {
                    pdfs.push_back(out);
                }
            }
            std::sort(pdfs.begin(), pdfs.end());
            if (pdfs.size() > 4)
                pdfs.erase(pdfs.begin() + 2, pdfs.end() - 2);
            for (const std::string& pdf : pdfs) {
                if (const std::string fault = hostile_pdfs::output_fault(h, pdf); !fault.empty())
                    faults.push_back(where + fault);
            }
        }
    }
    return faults;
}

std::vector<std::string> tool_names() {
    std::vector<std::string> names;
    for (const tool& t : tools())
        names.push_back(t.name);
    return names;
}

// The tools that open every page of a file, as the engine opens every file.
const std::set<std::string> opening_tools = {"black_white", "combine", "n_up", "information"};

// What goes wrong as each of `files` goes through the tools that open every page, each within `seconds` and
// `mib` MiB.
std::vector<std::string> opening_faults(const std::vector<hostile_file>& files, double seconds, double mib) {
    const auto only = [](const hostile_file&, const tool& t) { return opening_tools.count(t.name) > 0; };
    return tool_faults(files, seconds, mib, only);
}

} // namespace

// Every hostile file through one tool; each tool is a case of its own, run apart from the others.
class HostileFilesThrough : public testing::TestWithParam<std::string> {};

TEST_P(HostileFilesThrough, EndsWithAClearMessageAndLeavesNoBrokenOutput) {
    const auto only = [&](const hostile_file&, const tool& t) { return t.name == GetParam(); };
    for (const std::string& f : tool_faults(hostile_files(), 0, 0, only))
        ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(EachTool, HostileFilesThrough, testing::ValuesIn(tool_names()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// Fonts and a colour profile of 2 MB that inflate to 2 GiB: the tool that draws the page refuses it within
// seconds and well under the memory it would take, and copies go as they stand. A file whose object
// stream inflates so is refused as every tool opens it (as the engine opens every file): by a few.
TEST(HostileFiles, StreamsThatInflateToGigabytesAreRefusedInSeconds) {
    const std::set<std::string> drawing = {"black_white", "combine"};
    const auto only = [&](const hostile_file& h, const tool& t) {
        return (h.name.starts_with("object_stream_bomb") ? opening_tools : drawing).count(t.name) > 0;
    };
    for (const std::string& f :
         tool_faults(hostile_pdfs::inflating_files(2048), mergix_test::hang_limit_seconds(1.5), 1500, only))
        ADD_FAILURE() << f;
}

// Files of a few kilobytes whose object stream's objects overlap, which qpdf would parse again for each
// object (minutes and gigabytes): every tool that opens them names the file as damaged within seconds and
// in little memory.
TEST(HostileFiles, ObjectsThatOverlapInTheirStreamAreRefusedInSeconds) {
    for (const std::string& f :
         opening_faults(hostile_pdfs::overlapping_files(), mergix_test::hang_limit_seconds(0.5), 500))
        ADD_FAILURE() << f;
}

// Files of some 300 KB whose object stream holds one array of 256 MiB of zeros, for which qpdf would hold
// some 30 GB as soon as the page, its resources, the page tree or the page's art box is read, and one of
// 85 KB whose four streams each hold an array of 20 MiB (12 GB together): every tool that opens them names
// the file as damaged within seconds and in little memory.
TEST(HostileFiles, AnObjectStreamHoldingOneLongArrayIsRefusedInSeconds) {
    for (const std::string& f :
         opening_faults(hostile_pdfs::long_array_files(), mergix_test::hang_limit_seconds(1), 500))
        ADD_FAILURE() << f;
}

// A repair that reads the file over and over is told on the tool's busy caption, and the stop button ends
// it at once: the job ends as stopped, its folder as it was.
TEST(HostileFiles, ALongRepairIsToldAndAStopEndsIt) {
    const std::string folder = mergix_test::output_path("long_repair/");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string file = folder + "slow.pdf";
    std::ofstream(file, std::ios::binary) << hostile_pdfs::lines_before_xref(100000, "%\n");
    const std::set<std::string> before = listing(folder);
    job_runner runner;
    QStringList captions;
    QElapsedTimer since_stop;
    QObject::connect(&runner, &job_runner::progressed, [&](const job_progress& p) {
        captions << p.caption;
        if (p.caption == "Repairing slow.pdf." && !since_stop.isValid()) {
            since_stop.start();
            runner.cancel();
        }
    });
    QSignalSpy finished(&runner, &job_runner::finished);
    ASSERT_TRUE(
        runner.start(page_tool_job(page_tool(page_option::select, "1"), {QString::fromStdString(file)})));
    ASSERT_TRUE(finished.wait(mergix_test::hang_limit_ms(2)));
    const auto r = finished.at(0).at(0).value<job_result>();
    EXPECT_TRUE(captions.contains("Repairing slow.pdf.")) << captions.join(" | ").toStdString();
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.message, stopped_message({}));
    EXPECT_LT(since_stop.elapsed(), mergix_test::hang_limit_ms(0.1));
    EXPECT_EQ(listing(folder), before);
}
