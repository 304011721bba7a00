// Every data tool that writes text says why a write failed, in the words the PDF tools use: a file-size
// limit, a full small disk, a read-only disk and a folder the user may not write in, each met for real in a
// child process of its own (a small disk is mounted there, a limit set there, a user other than root taken
// there), and no file of the run is left behind.
#include "datatools/collate_data.h"
#include "datatools/combine_files.h"
#include "datatools/line_conversions.h"
#include "datatools/number_generator.h"
#include "datatools/split_file.h"
#include "datatools/vcard_cards.h"
#include "datatools_fixture.h"
#include "support/small_disk.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mergix;
using datatools_test::crlf;
using datatools_test::run_with;
using datatools_test::write_file;

namespace {

// `count` lines of some 40 bytes.
QByteArray lines(int count, const char* what) {
    QStringList l;
    for (int i = 1; i <= count; ++i) {
        l << QStringLiteral("%1 %2\tPrint Shop Ltd\tChennai").arg(QLatin1String(what)).arg(i);
    }
    return crlf(l);
}

// A tool's run in `folder`, its inputs written there first: some 90 kB of input and more of output. Its
// message begins as `failed` says (a pattern), naming the file or folder that could not be written.
struct tool_case {
    const char* name;
    const char* failed;
    std::function<job(const QString& folder)> make;
};

const tool_case tools[] = {
    {"data generator", "Unable to write data\\.txt",
     [](const QString& folder) {
         number_settings s;
         s.num_count = "100000";
         return generate_job(s, QDir(folder).filePath("data.txt"), 1);
     }},
    {"vCard generator", "Unable to write address\\.txt",
     [](const QString& folder) {
         vcard_settings s;
         for (int r = 0; r < vcard_rows; ++r) {
             s.rows[r].field_id = QString::number(r % 3);
         }
         s.data_file = write_file(folder, "people.txt", lines(2200, "Name"));
         s.single_file = true;
         return vcard_job(s, vcard_form::card, QDir(folder).filePath("address"));
     }},
    {"collate", "Unable to write collated\\.txt",
     [](const QString& folder) {
         return collate_job({"1", "1", false}, write_file(folder, "members.txt", lines(2200, "Member")),
                            QDir(folder).filePath("collated.txt"));
     }},
    {"combine", "Unable to write datac\\.txt",
     [](const QString& folder) {
         return combine_job(
             combine_mode::append,
             {write_file(folder, "a.txt", lines(1100, "A")), write_file(folder, "b.txt", lines(1100, "B"))},
             "", QDir(folder).filePath("datac.txt"));
     }},
    {"split", "Unable to (write in_001\\.txt|create the folder .*Split Files from in)",
     [](const QString& folder) {
         return split_job({"100000", false}, write_file(folder, "in.txt", lines(2200, "Row")));
     }},
    {"line to tab", "Unable to write in_tab\\.txt",
     [](const QString& folder) {
         return conversion_job(conversion::line_to_tab, {"1"},
                               write_file(folder, "in.txt", lines(2200, "Row")));
     }},
};

constexpr int cannot_run = 78; // the child could not set up its fault

// The tool's message and what the run left in `folder` besides its inputs, "message | names", after
// `fault` (false: it could not be set up, and the child ends with cannot_run).
std::string run_in(const tool_case& tool, const QString& folder, const std::function<bool()>& fault) {
    const job j = tool.make(folder);
    const QStringList inputs = QDir(folder).entryList(QDir::Files);
    if (!fault()) {
        std::fflush(nullptr);
        _exit(cannot_run);
    }
    const auto r = run_with(j, {false});
    QStringList left;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QDir(folder).relativeFilePath(it.next());
        if (!inputs.contains(name)) {
            left << name;
        }
    }
    left.sort();
    return ((r.result.ok ? QStringLiteral("(ok) ") : QString()) + r.result.message + QStringLiteral(" | ") +
            left.join(' '))
        .toStdString();
}

// Runs `body` in a child (in a small file system of `size` at `folder` when `size` is set) and hands back
// the text it returns; the child's exit code goes to `code`.
std::string in_child(const QString& folder, const char* size, const std::function<std::string()>& body,
                     int& code) {
    int fds[2];
    if (pipe(fds) != 0) {
        code = cannot_run;
        return {};
    }
    const auto send = [&] {
        close(fds[0]);
        const std::string told = body();
        return write(fds[1], told.data(), told.size()) == static_cast<ssize_t>(told.size()) ? 0 : cannot_run;
    };
    if (size) {
        code = mergix_test::in_small_file_system(folder.toStdString(), size, send);
    } else {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const int sent = send();
            std::fflush(nullptr);
            _exit(sent);
        }
        int status = 0;
        code = waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(fds[1]);
    std::string told;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        told.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    return told;
}

} // namespace

TEST(failed_writes, every_data_tool_says_why) {
    const struct {
        const char* fault;
        const char* size; // a small file system of this size, or none
        std::function<bool(const QString& folder)> set;
        const char* reason;
    } faults[] = {
        {"a file-size limit", nullptr,
         [](const QString&) {
             std::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{32 * 1024, RLIM_INFINITY};
             return setrlimit(RLIMIT_FSIZE, &limit) == 0;
         },
         "the file is too large"},
        {"a full disk", "128k", [](const QString&) { return true; }, "the disk is full"},
        {"a read-only disk", "1m",
         [](const QString& folder) {
             return mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                          nullptr) == 0;
         },
         "the disk is read-only"},
        // Root may write anywhere: the child takes a user other than root first.
        {"a folder the user may not write in", nullptr,
         [](const QString& folder) {
             if (chmod(QFile::encodeName(folder).constData(), 0555) != 0) {
                 return false;
             }
             return geteuid() != 0 ||
                    (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0);
         },
         "permission denied"},
    };
    QStringList not_made;
    for (const auto& f : faults) {
        for (const tool_case& tool : tools) {
            SCOPED_TRACE(std::string(f.fault) + ", " + tool.name);
            QTemporaryDir dir; // under /tmp, which any user may pass through
            ASSERT_TRUE(dir.isValid());
            const QString folder = dir.path();
            int code = 0;
            const std::string told = in_child(
                folder, f.size, [&] { return run_in(tool, folder, [&] { return f.set(folder); }); }, code);
            chmod(QFile::encodeName(folder).constData(), 0700);
            if (code == mergix_test::no_small_disk || code == cannot_run) {
                not_made << f.fault; // no small file system can be mounted, or no other user taken
                break;
            }
            ASSERT_EQ(code, 0);
            // The reason in the output writer's words, and nothing of the run left behind.
            const QRegularExpression expected(QStringLiteral("^%1: %2\\. \\| $").arg(tool.failed, f.reason));
            EXPECT_TRUE(expected.match(QString::fromStdString(told)).hasMatch()) << told;
        }
    }
    if (!not_made.isEmpty()) {
        GTEST_SKIP() << "cannot be made here: " << not_made.join(", ").toStdString();
    }
}
