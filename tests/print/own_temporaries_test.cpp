// What each tool's job, and the designer's run, removes from the folder it writes in: the temporaries a
// killed run of the program left there, and nothing of the user's, however much a hidden file's name looks
// like a temporary; and that another user who locks the folder or swaps a pipe in for a left-over stalls
// none of them.
#include "datatools/number_generator.h"
#include "generator/run_test_support.h"
#include "impose/single_job.h"
#include "impose/single_settings.h"
#include "impose/ups_fixtures.h"
#include "impose/ups_job.h"
#include "pagetools/blank_page.h"
#include "pagetools/blank_pdf.h"
#include "pagetools/combine.h"
#include "pagetools/page_tool_job.h"
#include "pdf/pdf_tools.h"
#include "pdf/temporary_files.h"
#include "print/frame_fixtures.h"
#include "print/job_runner.h"
#include "support/child_process.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QString>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace mergix;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Hidden files and a folder of the user's whose names look like the temporaries of the program, or like
// those it once made (".<name>.pdf." and six characters), each with contents of its own.
const std::map<std::string, std::string> users_files = {
    {".thesis.pdf.backup", "the thesis, kept"},
    {".draft.pdf.v2-old", "an older draft"},
    {".offer.pdf.190301", "the offer of 1 March"},
    {".plan.pdf.backup", "the plan"},
    {".a.pdf.abcdef", "a note on a.pdf"},
    {".a.pdf.mergix-tmp-", "no random part"},
    {".a.pdf.mergix-tmp-ab_cd!", "not letters and digits"},
    {"a.pdf.mergix-tmp-abcdef", "not hidden"},
    {".old.pdf.Xy12z9/inside.pdf", "a hidden folder's file"},
};

// What killed runs of the program left: a PDF half written, a split's new folder half filled.
const std::vector<std::string> left_overs = {".a.pdf.mergix-tmp-Zq81xk", ".Pages from a.mergix-tmp-k3j2h1"};

void plant(const std::string& folder) {
    for (const auto& [name, text] : users_files) {
        fs::create_directories(fs::path(folder + "/" + name).parent_path());
        frame_test::write_text_file(folder + "/" + name, text);
    }
    frame_test::write_text_file(folder + "/" + left_overs[0], "%PDF-1.7\n% cut short");
    fs::create_directories(folder + "/" + left_overs[1]);
    frame_test::write_text_file(folder + "/" + left_overs[1] + "/a_1-1.pdf", "%PDF-1.7\n");
}

job_result run_answering_yes(const job& j) {
    job_handlers handlers;
    handlers.ask_yes_no = [](const QString&) { return true; };
    return run_job(j, handlers);
}

combine_settings combining(combine_operation o) {
    combine_settings s;
    s.operation = o;
    s.after = QStringLiteral("1");
    s.replace_page = QStringLiteral("1");
    s.pages = QStringLiteral("1");
    return s;
}

page_tool_settings paging(page_option o, const char* pages = "1") {
    page_tool_settings s;
    s.option = o;
    s.pages = QString::fromLatin1(pages);
    return s;
}

single_form single_sheet(const char* per_stack) {
    single_form s;
    s.unit = QStringLiteral("pt");
    s.default_font = QStringLiteral("DejaVu Sans");
    s.sh_wd = s.sh_ht = s.prt_wd = s.prt_ht = QStringLiteral("900"); // one A4 page a side
    s.rows = s.columns = QStringLiteral("1");
    s.auto_rotate = false;
    s.cut_marks = false;
    s.duplex = false;
    s.cut_stack = false;
    s.pages_per_stack = QString::fromLatin1(per_stack);
    return s;
}

// Another user (nobody) who holds `folder` under an exclusive lock, as `flock -x FOLDER sleep 3600` would,
// until the holder goes: a process of its own, which needs no more than the right to read the folder.
class other_users_lock {
public:
    explicit other_users_lock(const std::string& folder) {
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        std::fflush(nullptr);
        holder_ = fork();
        if (holder_ == 0) {
            close(ready[0]);
            const bool other = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
            const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            const char held = other && fd >= 0 && flock(fd, LOCK_EX) == 0 ? '1' : '0';
            static_cast<void>(write(ready[1], &held, 1));
            for (;;) {
                pause();
            }
        }
        close(ready[1]);
        char held = '0';
        static_cast<void>(read(ready[0], &held, 1));
        close(ready[0]);
        held_ = held == '1';
    }
    ~other_users_lock() {
        if (holder_ > 0) {
            kill(holder_, SIGKILL);
            waitpid(holder_, nullptr, 0);
        }
    }
    other_users_lock(const other_users_lock&) = delete;
    other_users_lock& operator=(const other_users_lock&) = delete;
    bool held() const { return held_; }

private:
    pid_t holder_ = -1;
    bool held_ = false;
};

// One run of a tool in `folder`, which holds a.pdf (two pages) and b.pdf (one): its message when it failed,
// empty when it wrote its outputs.
struct tool_case {
    const char* name;
    std::function<std::string(const std::string& folder)> run;
};

std::string verdict(const job_result& r) {
    return r.ok && !r.outputs.isEmpty() ? std::string() : "failed: " + r.message.toStdString();
}

std::string tool_job(const job& j) {
    return verdict(run_answering_yes(j));
}

QStringList a_and_b(const std::string& folder) {
    return {q(folder + "/a.pdf"), q(folder + "/b.pdf")};
}

const tool_case tools[] = {
    {"combine",
     [](const std::string& f) {
         return tool_job(combine_job(combining(combine_operation::combine), a_and_b(f)));
     }},
    {"interleave",
     [](const std::string& f) {
         return tool_job(combine_job(combining(combine_operation::interleave), a_and_b(f)));
     }},
    {"each with the last",
     [](const std::string& f) {
         return tool_job(combine_job(combining(combine_operation::each_with_last), a_and_b(f)));
     }},
    {"insert",
     [](const std::string& f) {
         return tool_job(combine_job(combining(combine_operation::insert), a_and_b(f)));
     }},
    {"replace",
     [](const std::string& f) {
         return tool_job(combine_job(combining(combine_operation::replace), a_and_b(f)));
     }},
    {"join",
     [](const std::string& f) {
         return tool_job(combine_job(combining(combine_operation::join), a_and_b(f)));
     }},
    {"attach",
     [](const std::string& f) {
         return tool_job(combine_job(combining(combine_operation::attach), a_and_b(f)));
     }},
    {"place",
     [](const std::string& f) {
         return tool_job(combine_job(combining(combine_operation::place), a_and_b(f)));
     }},
    {"page selection",
     [](const std::string& f) {
         return tool_job(page_tool_job(paging(page_option::select), {q(f + "/a.pdf")}));
     }},
    {"even pages",
     [](const std::string& f) {
         return tool_job(page_tool_job(paging(page_option::even), {q(f + "/a.pdf")}));
     }},
    {"reverse",
     [](const std::string& f) {
         return tool_job(page_tool_job(paging(page_option::reverse), {q(f + "/a.pdf")}));
     }},
    {"delete pages",
     [](const std::string& f) {
         return tool_job(page_tool_job(paging(page_option::remove), {q(f + "/a.pdf")}));
     }},
    {"split",
     [](const std::string& f) {
         return tool_job(page_tool_job(paging(page_option::split), {q(f + "/a.pdf")}));
     }},
    {"black and colour pages",
     [](const std::string& f) {
         return tool_job(page_tool_job(paging(page_option::black_white), {q(f + "/a.pdf")}));
     }},
    {"blank pages",
     [](const std::string& f) {
         blank_page_settings s;
         s.fblanks = QStringLiteral("1");
         return tool_job(blank_page_job(s, {q(f + "/a.pdf")}));
     }},
    {"blank PDF",
     [](const std::string& f) {
         blank_pdf_settings s;
         s.width = s.height = QStringLiteral("100");
         return tool_job(blank_pdf_job(s, q(f + "/new.pdf")));
     }},
    {"n-up",
     [](const std::string& f) {
         return tool_job(ups_job(ups_test::typed(ups_test::pt_settings("1300", "900", "1280", "880")),
                                 {q(f + "/a.pdf")}));
     }},
    {"single copy",
     [](const std::string& f) {
         const auto s = read_single_settings(single_sheet(""));
         return s ? tool_job(single_job(*s, {q(f + "/a.pdf")})) : s.message().toStdString();
     }},
    {"single copy in stacks",
     [](const std::string& f) {
         const auto s = read_single_settings(single_sheet("1"));
         return s ? tool_job(single_job(*s, {q(f + "/a.pdf")})) : s.message().toStdString();
     }},
    {"data generator",
     [](const std::string& f) {
         number_settings s;
         s.num_count = QStringLiteral("10");
         return tool_job(generate_job(s, q(f + "/numbers.txt"), 1));
     }},
    {"designer's run",
     [](const std::string& f) {
         mergix::job_snapshot m = runtest::plain_job();
         runtest::add_row(m, runtest::text_row("10", "20", "a card"));
         const runtest::run_outcome r = runtest::run_job(m, f + "/a.pdf");
         return r.message == "a_variable.pdf created." ? std::string() : r.message.toStdString();
     }},
};

} // namespace

TEST(OwnTemporaries, EveryToolRemovesWhatAKilledRunLeftAndNothingOfTheUsers) {
    int n = 0;
    for (const tool_case& tool : tools) {
        SCOPED_TRACE(tool.name);
        const std::string folder = frame_test::fresh_folder("tool" + std::to_string(++n));
        frame_test::make_pdf(folder + "/a.pdf", 2);
        frame_test::make_pdf(folder + "/b.pdf", 1);
        plant(folder);

        EXPECT_EQ(tool.run(folder), "");

        for (const auto& [name, text] : users_files) {
            EXPECT_EQ(frame_test::read_all(folder + "/" + name), text) << name;
        }
        for (const std::string& name : left_overs) {
            EXPECT_FALSE(fs::exists(folder + "/" + name)) << name;
        }
    }
}

// Another user who may read a folder holds it locked: every tool's job, and the designer's run, waits a few
// seconds at most and writes its outputs, without the clean-up the lock guards (what a killed run left
// stays). The jobs run in a child, so that one that waits for ever is told as hung.
TEST(OwnTemporaries, NoToolWaitsOnAFolderAnotherUserKeepsLocked) {
    const std::string folder = frame_test::fresh_folder("held_folder");
    frame_test::make_pdf(folder + "/a.pdf", 2);
    frame_test::make_pdf(folder + "/b.pdf", 1);
    frame_test::write_text_file(folder + "/" + left_overs[0], "%PDF-1.7\n% cut short");
    const other_users_lock lock(folder);
    if (!lock.held()) {
        GTEST_SKIP() << "no user other than root can be taken here";
    }
    const mergix_test::child_outcome run = mergix_test::run_in_child(
        [&] {
            std::string failed;
            for (const tool_case& tool : tools) {
                if (const std::string why = tool.run(folder); !why.empty()) {
                    failed += std::string(tool.name) + ": " + why + "\n";
                }
            }
            return failed;
        },
        120);
    ASSERT_EQ(run.how, mergix_test::child_outcome::ended) << run.seconds << " s";
    EXPECT_EQ(run.output, "");
    EXPECT_TRUE(fs::exists(folder + "/" + left_overs[0]));
    EXPECT_TRUE(fs::exists(folder + "/a_Combined.pdf"));
}

// A stop ends the wait for a folder another user holds locked at once, not when he lets it go.
TEST(OwnTemporaries, AStopEndsTheWaitForAFolderAnotherUserKeepsLocked) {
    const std::string folder = frame_test::fresh_folder("held_folder_stopped");
    frame_test::make_pdf(folder + "/a.pdf", 2);
    frame_test::make_pdf(folder + "/b.pdf", 1);
    const other_users_lock lock(folder);
    if (!lock.held()) {
        GTEST_SKIP() << "no user other than root can be taken here";
    }
    job_runner runner;
    QSignalSpy finished(&runner, &job_runner::finished);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(runner.start(combine_job(combining(combine_operation::combine), a_and_b(folder))));
    QTimer::singleShot(200, &runner, [&runner] { runner.cancel(); });
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_LT(clock.elapsed(), pdf::folder_lock_wait_ms - 200);
    const auto r = finished.at(0).at(0).value<job_result>();
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.message, stopped_message({}));
    EXPECT_FALSE(fs::exists(folder + "/a_Combined.pdf"));
}

// A left-over's name that another user swaps for a named pipe between the clean-up's listing and its look
// at the file, and another user's file of a temporary's shape, are passed over: the clean-up neither waits
// on the pipe (holding every other run's writing in the folder meanwhile) nor removes what is not the
// user's, and the job writes its output.
TEST(OwnTemporaries, TheCleanUpPassesOverAPipeSwappedInAndAnotherUsersFiles) {
    const std::string folder = frame_test::fresh_folder("swapped_left_over");
    frame_test::make_pdf(folder + "/a.pdf", 2);
    frame_test::make_pdf(folder + "/b.pdf", 1);
    const std::string swapped = folder + "/" + left_overs[0];
    const std::string others = folder + "/.b.pdf.mergix-tmp-Ab12cd";
    const std::string mine = folder + "/.c.pdf.mergix-tmp-Ef34gh";
    frame_test::write_text_file(swapped, "%PDF-1.7\n% cut short");
    frame_test::write_text_file(others, "another user's run, still going");
    frame_test::write_text_file(mine, "%PDF-1.7\n% cut short");
    ASSERT_EQ(chown(others.c_str(), 65534, 65534), 0);
    const mergix_test::child_outcome run = mergix_test::run_in_child(
        [&] {
            bool done = false;
            pdf::on_left_overs_listed([&](const std::string&) {
                if (!done && (::unlink(swapped.c_str()) != 0 || ::mkfifo(swapped.c_str(), 0666) != 0 ||
                              ::chown(swapped.c_str(), 65534, 65534) != 0)) {
                    std::abort();
                }
                done = true;
            });
            return tool_job(combine_job(combining(combine_operation::combine), a_and_b(folder)));
        },
        30);
    ASSERT_EQ(run.how, mergix_test::child_outcome::ended) << run.seconds << " s";
    EXPECT_EQ(run.output, "");
    struct stat st {};
    ASSERT_EQ(lstat(swapped.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(frame_test::read_all(others), "another user's run, still going");
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(folder + "/a_Combined.pdf"));
}
