// Every tool that writes a user's file says why a write failed, in the words the PDF tools use: a file-size
// limit, a full small disk, a read-only disk and a folder the user may not write in, each met for real in a
// child process of its own (a small disk is mounted there, a limit set there, a user other than root taken
// there), and no file of the run is left behind.
#include "data/data_viewer.h"
#include "data/mysql_export.h"
#include "datatools/collate_data.h"
#include "datatools/combine_files.h"
#include "datatools/line_conversions.h"
#include "datatools/number_generator.h"
#include "datatools/split_file.h"
#include "datatools/vcard_cards.h"
#include "datatools_fixture.h"
#include "designer/job_script.h"
#include "designer/mysql_test_server.h"
#include "photos/photo_file.h"
#include "photos/photo_jobs.h"
#include "support/faulty_disk.h"
#include "support/small_disk.h"
#include "tamil/tamil_text_file.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <map>
#include <memory>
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
    const char* earlier = nullptr; // the output, relative to the folder, that the run replaces
};

// A save that is no job of the frame's (a window's Save button) run as one: its message is its failure's.
job saving(std::function<result<void>()> save) {
    job j;
    j.run = [save = std::move(save)](job_context&) -> result<QString> {
        if (auto r = save(); !r) {
            return failure(r.message());
        }
        return QString();
    };
    return j;
}

// The table the MySQL export writes: 4000 rows, some 170 kB as text.
const char* const export_database = "mergix_failed_writes";

void make_export_table() {
    std::string rows;
    for (int i = 1; i <= 4000; ++i) {
        rows += (i > 1 ? ",(" : "(") + std::to_string(i) + ",'Member " + std::to_string(i) +
                " Print Shop Ltd Chennai')";
    }
    const std::string db = export_database;
    run_sql({"DROP DATABASE IF EXISTS " + db, "CREATE DATABASE " + db + " CHARACTER SET utf8mb4",
             "CREATE TABLE " + db + ".members (id INT PRIMARY KEY, name VARCHAR(60))",
             "INSERT INTO " + db + ".members VALUES " + rows});
}

// A noisy photo `width` pixels wide and 3/4 as high: 160 pixels print at 50 x 40 mm and 300 dpi to some
// 600 kB of PNG; 190 pixels take more than half of the full disk, so that no copy of it fits there.
QString make_photo(const QString& folder, int width = 160) {
    QImage image(width, width * 3 / 4, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, noise.generate() | 0xFF000000u);
        }
    }
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    const QString path = QDir(folder).filePath("shot.jpg");
    EXPECT_TRUE(photos::write_photo(path, image, photos::photo_format::jpeg, 300).ok());
    return path;
}

const tool_case tools[] = {
    {"data generator", "Unable to write data\\.txt",
     [](const QString& folder) {
         number_settings s;
         s.num_count = "100000";
         return generate_job(s, QDir(folder).filePath("data.txt"), 1);
     },
     "data.txt"},
    {"vCard generator", "Unable to write address\\.txt",
     [](const QString& folder) {
         vcard_settings s;
         for (int r = 0; r < vcard_rows; ++r) {
             s.rows[r].field_id = QString::number(r % 3);
         }
         s.data_file = write_file(folder, "people.txt", lines(2200, "Name"));
         s.single_file = true;
         return vcard_job(s, vcard_form::card, QDir(folder).filePath("address"));
     },
     "address.txt"},
    {"collate", "Unable to write collated\\.txt",
     [](const QString& folder) {
         return collate_job({"1", "1", false}, write_file(folder, "members.txt", lines(2200, "Member")),
                            QDir(folder).filePath("collated.txt"));
     },
     "collated.txt"},
    {"combine", "Unable to write datac\\.txt",
     [](const QString& folder) {
         return combine_job(
             combine_mode::append,
             {write_file(folder, "a.txt", lines(1100, "A")), write_file(folder, "b.txt", lines(1100, "B"))},
             "", QDir(folder).filePath("datac.txt"));
     },
     "datac.txt"},
    {"split",
     "Unable to (write in_001\\.txt|create the folder .*Split Files from in|write Split Files from in)",
     [](const QString& folder) {
         return split_job({"100000", false}, write_file(folder, "in.txt", lines(2200, "Row")));
     },
     "Split Files from in/in_001.txt"},
    {"line to tab", "Unable to write in_tab\\.txt",
     [](const QString& folder) {
         return conversion_job(conversion::line_to_tab, {"1"},
                               write_file(folder, "in.txt", lines(2200, "Row")));
     },
     "in_tab.txt"},
    {"photo resizer", "Unable to write shot\\.png",
     [](const QString& folder) {
         const QString photo = make_photo(folder);
         photos::save_settings s;
         s.destination = folder;
         s.width_mm = 50;
         s.height_mm = 40;
         s.format = photos::format_choice::png;
         const QImage working = photos::read_photo(photo).value();
         return photos::save_one_job(s, photo, working, QRectF(working.rect()));
     },
     "shot.png"},
    {"photo backup",
     "Unable to make a backup copy of shot\\.jpg: the photo will not be changed on disk\\. Unable to write "
     "Copy "
     "of shot\\.jpg",
     [](const QString& folder) {
         return saving([photo = make_photo(folder, 190)]() -> result<void> {
             if (auto b = photos::make_backup(photo); !b) {
                 return failure(b.message());
             }
             return {};
         });
     }},
    {"data viewer", "Unable to write records\\.txt",
     [](const QString& folder) {
         // Some 45 kB beside 90 kB of other files: past the size limit only in the last few kilobytes, where
         // a buffered write lost its failure at the last flush and a file cut short was reported saved.
         write_file(folder, "members.txt", lines(2900, "Member"));
         data_records records;
         records.field_names = {QStringLiteral("Name"), QStringLiteral("Firm"), QStringLiteral("City")};
         for (const QString& line : QString::fromUtf8(lines(1300, "Name")).split(QStringLiteral("\r\n"))) {
             records.rows.push_back(line.split(QLatin1Char('\t')));
         }
         return saving(
             [records, path = QDir(folder).filePath("records.txt")] { return save_records(path, records); });
     },
     "records.txt"},
    {"designer settings", "Unable to save variable_data\\.txt",
     [](const QString& folder) {
         designer_job settings;
         for (int i = 1; i <= 4000; ++i) {
             settings.constants.push_back(
                 {QStringLiteral("Branch%1").arg(i), QStringLiteral("Print Shop Ltd, Chennai %1").arg(i)});
         }
         return saving([settings, path = QDir(folder).filePath("variable_data.txt")]() -> result<void> {
             // As the Save button tells it.
             if (QString why; save_script_file(settings, path, &why) != script_result::done) {
                 return failure(QStringLiteral("Unable to save variable_data.txt: ") + why +
                                QLatin1Char('.'));
             }
             return {};
         });
     },
     "variable_data.txt"},
    {"Tamil converter", "Unable to write tamil_tace16\\.txt",
     [](const QString& folder) {
         const QString text = QString(QStringLiteral("\u0BA4\u0BAE\u0BBF\u0BB4\u0BCD ")).repeated(20000);
         const QByteArray bytes =
             converted_file_bytes(text, QStringLiteral("TACE"), QStringLiteral("UTF-8")).value();
         return saving([bytes, path = QDir(folder).filePath("tamil_tace16.txt")] {
             return save_file_bytes(path, bytes);
         });
     },
     "tamil_tace16.txt"},
    {"MySQL export", "Unable to write members\\.txt",
     [](const QString& folder) {
         auto session = std::make_shared<mysql_session>();
         EXPECT_TRUE(
             session->connect({server_socket(), QStringLiteral("0"), QString::fromLatin1(export_database),
                               QStringLiteral("root"), QString()}))
             << session->error().toStdString();
         return saving([session, path = QDir(folder).filePath("members.txt")]() -> result<void> {
             const mysql_export_result r = session->export_table(QStringLiteral("members"), path);
             if (!r.ok) {
                 return failure(export_failure_message(path, r));
             }
             return {};
         });
     },
     "members.txt"},
};

constexpr int cannot_run = 78; // the child could not set up its fault

// The tool's message and what the run left in `folder` besides its inputs, "message | names", after
// `fault` (false: it could not be set up, and the child ends with cannot_run).
std::string run_in(const tool_case& tool, const QString& folder, const std::function<bool()>& fault) {
    const auto failures = [] {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    };
    const int before = failures();
    const job j = tool.make(folder);
    if (failures() != before) {
        return "(the inputs could not be made)"; // a failure in the child is told to the parent this way
    }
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

TEST(failed_writes, every_tool_says_why) {
    const bool export_server = !server_socket().isEmpty();
    if (export_server) {
        make_export_table();
    }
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
            if (!export_server && std::string(tool.name) == "MySQL export") {
                continue; // no private MySQL server here
            }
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

// A disk that does not take what it is given, as a USB stick pulled while its cache is written back: every
// tool says so and keeps the earlier output, which is still whole once the disk is mounted again; nothing of
// the run is called done nor left behind.
TEST(failed_writes, what_the_disk_did_not_take_is_never_done) {
    for (const tool_case& tool : tools) {
        // The export puts its file in place as the data viewer's save does (QSaveFile, then synced); its
        // table is the other test's, which runs beside this one.
        if (std::string(tool.name) == "MySQL export") {
            continue;
        }
        SCOPED_TRACE(tool.name);
        const int code =
            mergix_test::checked_on_faulty_stick([&](mergix_test::ext4_disk& disk, const std::string& stick) {
                const QString folder = QString::fromStdString(stick);
                const job j = tool.make(folder);
                if (tool.earlier) {
                    const QString path = QDir(folder).filePath(QString::fromLatin1(tool.earlier));
                    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
                    write_file(QFileInfo(path).path(), QFileInfo(path).fileName(), "the earlier output\n");
                }
                mergix_test::expect_kept_through_failed_writes(disk, stick, [&] {
                    const auto r = run_with(j, {true, true});
                    EXPECT_FALSE(r.result.ok)
                        << r.result.message.toStdString() << " | " << r.questions.join(" / ").toStdString();
                    EXPECT_TRUE(
                        QRegularExpression(
                            QStringLiteral("^%1: the disk could not be read or written\\.$").arg(tool.failed))
                            .match(r.result.message)
                            .hasMatch())
                        << r.result.message.toStdString();
                });
            });
        if (code == mergix_test::no_faulty_disk) {
            GTEST_SKIP() << mergix_test::no_faulty_disk_words;
        }
        EXPECT_EQ(code, 0);
    }
}

// A split over an earlier one whose fifteenth rename fails puts none of its pieces in place: those renamed
// before it are taken back, and the earlier thirty stay byte for byte with nothing hidden beside them.
// Where taking one of them back fails too, the message names it, the one piece of the new split left. Once
// the disk works again the same split puts every piece in place.
TEST(failed_writes, a_split_whose_fifteenth_rename_fails_leaves_the_earlier_split_whole) {
    struct fault_case {
        const char* what;
        const char* taking_back_fails; // the piece whose second rename fails too
        const char* ends;              // how the message ends
    };
    const fault_case cases[] = {
        {"the fifteenth rename fails", nullptr, "."},
        {"and the third piece cannot be taken back", "big_003.txt",
         ". big_003.txt is already of this run (taking back failed); every other file is as it was."},
    };
    const auto records = [](const char* what) {
        QStringList l;
        for (int i = 1; i <= 30; ++i) {
            l << QString::fromLatin1(what) + QString::number(i);
        }
        return crlf(l);
    };
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath("disk");
        ASSERT_TRUE(QDir().mkdir(folder));
        const int code =
            mergix_test::checked_on_faulty_disk(folder.toStdString(), [&](mergix_test::faulty_disk& disk) {
                const QString in = write_file(folder, "big.txt", records("earlier "));
                const auto first = run_with(split_job({"1", false}, in), {false});
                ASSERT_TRUE(first.result.ok) << first.result.message.toStdString();
                const QString pieces = QString::fromStdString(disk.backing()) + "/Split Files from big";
                const auto before = mergix_test::disk_entries(pieces.toStdString());

                write_file(folder, "big.txt", records("new "));
                disk.fail("rename", "big_015.txt");
                if (c.taking_back_fails) {
                    disk.fail("rename", c.taking_back_fails, "skip=1");
                }
                const auto r = run_with(split_job({"1", false}, in), {false, true});
                EXPECT_FALSE(r.result.ok);
                EXPECT_TRUE(r.result.message.startsWith("Unable to write big_015.txt: "))
                    << r.result.message.toStdString();
                EXPECT_TRUE(r.result.message.endsWith(c.ends)) << r.result.message.toStdString();
                if (c.taking_back_fails) {
                    EXPECT_EQ(datatools_test::read_file(pieces + "/big_003.txt"), "new 3");
                    EXPECT_EQ(datatools_test::read_file(pieces + "/big_004.txt"), "earlier 4");
                } else {
                    EXPECT_EQ(mergix_test::disk_entries(pieces.toStdString()), before);
                }

                disk.heal();
                const auto healed = run_with(split_job({"1", false}, in), {false, true});
                ASSERT_TRUE(healed.result.ok) << healed.result.message.toStdString();
                EXPECT_EQ(mergix_test::disk_entries(pieces.toStdString()).size(), 30u);
                EXPECT_EQ(datatools_test::read_file(pieces + "/big_015.txt"), "new 15");
            });
        if (code == mergix_test::no_faulty_disk) {
            GTEST_SKIP() << mergix_test::no_faulty_disk_words;
        }
        EXPECT_EQ(code, 0);
    }
}
