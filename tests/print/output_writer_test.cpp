// The output writer as jobs use it: outputs that would replace an input or come twice are refused before
// anything is written, a file appears under its final name only when complete, a failed write leaves the
// old file and no temporary file, names built from data stay in their folder, outputs take the mode a
// replaced file had or the umask's, and what a killed job left goes with the next run in its folder.
#include "base/text_lines.h"
#include "pdf/document.h"
#include "pdf/pdf_tools.h"
#include "print/frame_fixtures.h"
#include "print/job_runner.h"
#include "support/exfat_disk.h"
#include "support/qt_print.h"
#include "support/test_scopes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mergix;
using frame_test::fresh_folder;
using frame_test::listing;
using frame_test::read_all;

namespace {

namespace fs = std::filesystem;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A job that writes one PDF to `out`, planned before it starts or begun only when it runs; with `text_out`
// it writes a text file there first.
job one_pdf_job(const QString& input, const QString& out, bool planned, bool* ran,
                const QString& text_out = {}) {
    job j;
    if (!input.isEmpty()) {
        j.inputs = {input};
    }
    if (planned) {
        j.outputs = {out};
    }
    j.run = [out, ran, text_out](job_context& ctx) -> result<QString> {
        *ran = true;
        if (!text_out.isEmpty()) {
            if (auto s = ctx.outputs().write_file(text_out, "text"); !s) {
                return failure(s.message());
            }
        }
        if (auto s = ctx.outputs().start_pdf(ctx.document(), out); !s) {
            return failure(s.message());
        }
        if (!ctx.document().append_page().ok()) {
            return failure(QStringLiteral("no page"));
        }
        ctx.progress(1, 1, QStringLiteral("Writing PDF."));
        if (auto s = ctx.outputs().finish_pdf(ctx.document()); !s) {
            return failure(s.message());
        }
        return QStringLiteral("written");
    };
    return j;
}

} // namespace

TEST(OutputWriter, OutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
    struct spelling {
        const char* name;
        std::function<std::string(const std::string& folder)> output; // another name of folder/a.pdf
        bool planned;
    };
    const spelling cases[] = {
        {"same path", [](const std::string& f) { return f + "/a.pdf"; }, true},
        {"through ..", [](const std::string& f) { return f + "/a/../a.pdf"; }, true},
        {"through .. of a folder", [](const std::string& f) { return f + "/sub/../a.pdf"; }, false},
        {"symbolic link",
         [](const std::string& f) {
             fs::create_symlink(f + "/a.pdf", f + "/link.pdf");
             return f + "/link.pdf";
         },
         true},
        {"hard link",
         [](const std::string& f) {
             fs::create_hard_link(f + "/a.pdf", f + "/hard.pdf");
             return f + "/hard.pdf";
         },
         true},
        {"hard link met while running",
         [](const std::string& f) {
             fs::create_hard_link(f + "/a.pdf", f + "/hard.pdf");
             return f + "/hard.pdf";
         },
         false},
    };
    int n = 0;
    for (const spelling& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = fresh_folder("case" + std::to_string(++n));
        fs::create_directory(folder + "/sub");
        const std::string input = folder + "/a.pdf";
        frame_test::make_pdf(input, 2);
        const std::string before = read_all(input);
        const std::string out = c.output(folder);
        const auto files = listing(folder);

        bool ran = false;
        const job_result r = run_job(one_pdf_job(q(input), q(out), c.planned, &ran));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(ran, !c.planned); // a planned output stops the job before its function runs
        EXPECT_EQ(r.message, QStringLiteral("Unable to write ") + QFileInfo(q(out)).fileName() +
                                 QStringLiteral(": it is the input file ") +
                                 QDir::toNativeSeparators(q(input)) + QStringLiteral("."));
        EXPECT_TRUE(r.outputs.isEmpty());
        EXPECT_EQ(listing(folder), files);
        EXPECT_EQ(read_all(input), before);
    }
}

TEST(OutputWriter, TheSameOutputTwiceInOneRunIsRefused) {
    const std::string folder = fresh_folder("twice");
    const QString a = q(folder + "/a.pdf");
    const QString b = q(folder + "/b.pdf");
    frame_test::make_pdf(a.toStdString(), 1);
    frame_test::make_pdf(b.toStdString(), 1);
    const QString out = q(folder + "/a_Combined.pdf");

    // Planned twice (another spelling of the same file): nothing runs, nothing is written.
    bool ran = false;
    job j = one_pdf_job(a, out, true, &ran);
    j.inputs << b;
    j.outputs << q(folder + "/./a_Combined.pdf");
    job_result r = run_job(j);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Unable to write a_Combined.pdf: it is already an output of this run.");
    EXPECT_FALSE(fs::exists(out.toStdString()));

    // Begun twice while running: the second is refused, and the failed job leaves neither.
    j.outputs.clear();
    j.run = [out](job_context& ctx) -> result<QString> {
        if (auto s = ctx.outputs().write_file(out, "first"); !s) {
            return failure(s.message());
        }
        if (auto s = ctx.outputs().write_file(out, "second"); !s) {
            return failure(s.message());
        }
        return QStringLiteral("both written");
    };
    r = run_job(j);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Unable to write a_Combined.pdf: it is already an output of this run.");
    EXPECT_TRUE(r.outputs.isEmpty());
    EXPECT_EQ(listing(folder), (std::vector<std::string>{"a.pdf", "b.pdf"}));

    // A file that is already an output cannot be opened as an input afterwards.
    j.run = [out](job_context& ctx) -> result<QString> {
        if (auto s = ctx.outputs().plan({out}); !s) {
            return failure(s.message());
        }
        auto in = ctx.open_input(out);
        return in ? result<QString>(QStringLiteral("opened")) : failure(in.message());
    };
    EXPECT_EQ(run_job(j).message, "Unable to read a_Combined.pdf: it is an output of this run.");

    // In a new folder, a file complete there keeps no record of its own: written again under another
    // spelling it is still refused, and so is reading it; the failed job leaves no folder.
    const QString pieces = q(folder + "/pieces");
    const auto in_new_folder = [pieces](const std::function<result<void>(job_context&)>& then) {
        job k;
        k.run = [pieces, then](job_context& ctx) -> result<QString> {
            for (const auto& r : {ctx.outputs().replace_folder(pieces),
                                  ctx.outputs().write_file(pieces + "/p_001.txt", "one"),
                                  ctx.outputs().write_file(pieces + "/p_002.txt", "two"), then(ctx)}) {
                if (!r) {
                    return failure(r.message());
                }
            }
            return QStringLiteral("written");
        };
        return run_job(k);
    };
    r = in_new_folder([pieces](job_context& ctx) {
        return ctx.outputs().write_file(pieces + "/../pieces/./p_001.txt", "again");
    });
    EXPECT_EQ(r.message, "Unable to write p_001.txt: it is already an output of this run.");
    r = in_new_folder([pieces](job_context& ctx) -> result<void> {
        auto in = ctx.open_input(pieces + "/p_002.txt");
        return in ? result<void>() : failure(in.message());
    });
    EXPECT_EQ(r.message, "Unable to read p_002.txt: it is an output of this run.");
    EXPECT_FALSE(fs::exists(pieces.toStdString()));
    // Written once each, its files are the job's outputs in the order they were written.
    r = in_new_folder([](job_context&) { return result<void>(); });
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.outputs, (QStringList{pieces + "/p_001.txt", pieces + "/p_002.txt"}));
    EXPECT_EQ(read_all(folder + "/pieces/p_002.txt"), "two");
}

// On a disk that takes two spellings of a name for one file, a file of a new folder written again under
// another case is the same output: the folder refuses it, and the failed job leaves no folder.
TEST(OutputWriter, AFileOfANewFolderIsRefusedUnderAnotherCaseOnADiskThatFoldsNames) {
    const std::string disk = fresh_folder("folding");
    const int code = mergix_test::checked_on_exfat(disk, [&] {
        const QString pieces = q(disk + "/Pieces");
        job j;
        j.run = [pieces](job_context& ctx) -> result<QString> {
            for (const auto& r : {ctx.outputs().replace_folder(pieces),
                                  ctx.outputs().write_file(pieces + "/p_001.txt", "one"),
                                  ctx.outputs().write_file(pieces + "/P_001.TXT", "again")}) {
                if (!r) {
                    return failure(r.message());
                }
            }
            return QStringLiteral("written");
        };
        const job_result r = run_job(j);
        EXPECT_EQ(r.message.toStdString(), "Unable to write P_001.TXT: it is already an output of this run.");
        EXPECT_EQ(listing(disk), std::vector<std::string>{});
    });
    if (code == mergix_test::no_exfat_disk) {
        GTEST_SKIP() << mergix_test::no_exfat_words;
    }
    EXPECT_EQ(code, 0);
}

TEST(OutputWriter, AFileGetsItsFinalNameOnlyWhenComplete) {
    const std::string folder = fresh_folder("complete");
    const std::string out = folder + "/out.pdf";
    frame_test::write_text_file(out, "old");

    output_writer writer;
    pdf::Document doc;
    ASSERT_TRUE(writer.start_pdf(doc, q(out)).ok());
    ASSERT_TRUE(doc.append_page().ok());
    ASSERT_TRUE(doc.rectangle(10, 10, 50, 50, pdf::fill_mode::fill).ok());
    EXPECT_EQ(read_all(out), "old"); // under way: the old file is still there, the new one is elsewhere
    EXPECT_GT(listing(folder).size(), 1u);
    ASSERT_TRUE(writer.finish_pdf(doc).ok());
    EXPECT_EQ(read_all(out), "old"); // complete, and waiting for the end of its item
    EXPECT_TRUE(writer.completed().isEmpty());
    ASSERT_TRUE(writer.publish().ok());

    EXPECT_EQ(listing(folder), std::vector<std::string>{"out.pdf"});
    EXPECT_TRUE(pdftest::qpdf_clean(out));
    EXPECT_EQ(frame_test::page_count(out), 1);
    EXPECT_EQ(writer.completed(), QStringList{q(out)});
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::others_read, fs::perms::others_read);
}

TEST(OutputWriter, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    const std::string folder = fresh_folder("failed");
    const std::string pdf_out = folder + "/out.pdf";
    const std::string text_out = folder + "/out.txt";
    frame_test::write_text_file(pdf_out, "old pdf");
    frame_test::write_text_file(text_out, "old text");

    output_writer writer;
    pdf::Document doc;
    ASSERT_TRUE(writer.start_pdf(doc, q(pdf_out)).ok());
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(doc.append_page().ok());
        for (int k = 0; k < 200; ++k) {
            ASSERT_TRUE(doc.rectangle(k, i, 3, 3, pdf::fill_mode::stroke).ok());
        }
    }
    {
        const mergix_test::file_size_limit full_disk(2000);
        const result<void> pdf_written = writer.finish_pdf(doc);
        ASSERT_FALSE(pdf_written.ok());
        EXPECT_EQ(pdf_written.message(), "Unable to write out.pdf: the file is too large.");
        const result<void> text_written = writer.write_file(q(text_out), QByteArray(10000, 'x'));
        ASSERT_FALSE(text_written.ok());
        EXPECT_EQ(text_written.message(), "Unable to write out.txt: the file is too large.");
    }
    EXPECT_EQ(read_all(pdf_out), "old pdf");
    EXPECT_EQ(read_all(text_out), "old text");
    EXPECT_EQ(listing(folder), (std::vector<std::string>{"out.pdf", "out.txt"}));
    EXPECT_TRUE(writer.completed().isEmpty());

    // A PDF without pages opens in no viewer: refused, the old file kept, no temporary left.
    output_writer second;
    ASSERT_TRUE(second.start_pdf(doc, q(pdf_out)).ok());
    const result<void> empty = second.finish_pdf(doc);
    EXPECT_EQ(empty.message(), "Unable to write out.pdf: it has no pages.");
    EXPECT_TRUE(second.publish().ok());
    EXPECT_EQ(read_all(pdf_out), "old pdf");
    EXPECT_EQ(listing(folder), (std::vector<std::string>{"out.pdf", "out.txt"}));

    // A folder that does not exist: refused with the file's name, nothing made.
    const result<void> nowhere = writer.write_file(q(folder + "/missing/x.txt"), "x");
    EXPECT_EQ(nowhere.message(), "Unable to write x.txt: the folder does not exist.");
}

// An output whose name is past the file system's limit of 255 bytes (an input's long name with "_ups" or a
// page number added) is refused before any work, where it used to fail at the rename after the whole file
// was written. A name at the limit is written, also one of three-byte letters, whose temporary's shorter
// name is never cut inside a letter.
TEST(OutputWriter, ANamePastTheFileSystemsLimitIsRefusedBeforeTheWork) {
    const QString tamil = QString::fromUtf8("\xe0\xae\x95"); // three bytes in UTF-8
    struct name_case {
        const char* name;
        QString file;
        bool planned;
        bool fits;
    };
    const name_case cases[] = {
        {"255 bytes", QString(251, 'a') + ".pdf", true, true},
        {"256 bytes, planned", QString(252, 'a') + ".pdf", true, false},
        {"256 bytes, begun while running", QString(252, 'a') + ".pdf", false, false},
        {"255 bytes of three-byte letters", tamil.repeated(83) + "a.pdf", false, true},
        {"258 bytes of three-byte letters", tamil.repeated(84) + "aa.pdf", true, false},
    };
    int n = 0;
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = fresh_folder("long" + std::to_string(++n));
        const QString out = q(folder) + "/" + c.file;
        bool ran = false;
        const job_result r = run_job(one_pdf_job({}, out, c.planned, &ran));
        EXPECT_EQ(r.ok, c.fits) << r.message.toStdString();
        if (c.fits) {
            EXPECT_EQ(r.outputs, QStringList{out});
            EXPECT_EQ(frame_test::page_count(QFile::encodeName(out).toStdString()), 1);
            continue;
        }
        EXPECT_EQ(ran, !c.planned); // a planned output stops the job before its function runs
        EXPECT_EQ(r.message, "Unable to write " + c.file + ": the name is too long.");
        EXPECT_TRUE(listing(folder).empty());
    }

    // A folder of outputs and the engine's own output (the designer's run) are refused the same way.
    const std::string folder = fresh_folder("long_folder");
    output_writer writer;
    const QString pieces = q(folder) + "/Pages from " + QString(250, 'b');
    EXPECT_EQ(writer.replace_folder(pieces).message(),
              "Unable to create the folder " + pieces + ": the name is too long.");
    pdf::Document doc;
    const pdf::Status s = doc.create_new_pdf(folder + "/" + std::string(252, 'c') + ".pdf");
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.code, pdf::Code::write_failed);
    EXPECT_TRUE(listing(folder).empty());
}

TEST(OutputWriter, NamesBuiltFromDataStayInTheirFolder) {
    const QString refused = QStringLiteral(
        "\" as a file name: a file name must not hold \"/\" or \"\\\" and must not be \".\" or \"..\".");
    for (const QString name : {"../x.pdf", "..", ".", "a/b.pdf", "/etc/passwd", "..\\x.pdf", "a\\b"}) {
        SCOPED_TRACE(name.toStdString());
        const result<QString> p = child_path("/data/out", name);
        ASSERT_FALSE(p.ok());
        EXPECT_EQ(p.message(), QStringLiteral("Unable to use \"") + name + refused);
    }
    EXPECT_EQ(child_path("/data/out", "").message(), "Unable to use an empty file name.");
    EXPECT_FALSE(child_path("/data/out", QString("a") + QChar(0) + "b").ok());
    EXPECT_EQ(child_path("/data/out", "Card 1..2.pdf").value(), "/data/out/Card 1..2.pdf");
}

namespace {

// The permission bits of `path`.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST(OutputWriter, AReplacedFileKeepsItsModeAndANewOneTakesTheUmask) {
    struct mode_case {
        mode_t umask;
        mode_t existing; // 0: no file there before
        mode_t expected;
    } cases[] = {
        {022, 0, 0644},    {027, 0, 0640},    {077, 0, 0600},    {002, 0, 0664},
        {022, 0600, 0600}, {022, 0755, 0755}, {077, 0664, 0664},
    };
    const mode_t before = ::umask(022);
    int n = 0;
    for (const mode_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.umask) + " " + std::to_string(c.existing));
        const std::string folder = fresh_folder("mode" + std::to_string(++n));
        const std::string text = folder + "/out.txt";
        const std::string pdf = folder + "/out.pdf";
        if (c.existing != 0) {
            for (const std::string& path : {text, pdf}) {
                frame_test::write_text_file(path, "old");
                ASSERT_EQ(::chmod(path.c_str(), c.existing), 0);
            }
        }
        ::umask(c.umask);
        // While the PDF is written, its temporary files are no more open than the output will be.
        std::vector<mode_t> midway;
        job_handlers handlers;
        handlers.progress = [&](const job_progress&) {
            for (const std::string& name : listing(folder)) {
                if (name.front() == '.') {
                    midway.push_back(mode_of(folder + "/" + name));
                }
            }
        };
        bool ran = false;
        const job_result r = run_job(one_pdf_job({}, q(pdf), true, &ran, q(text)), handlers);
        ::umask(022);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(midway, std::vector<mode_t>(2, c.expected)); // the text's and the PDF's
        EXPECT_EQ(read_all(text), "text");
        EXPECT_EQ(frame_test::page_count(pdf), 1);
        EXPECT_EQ(mode_of(text), c.expected);
        EXPECT_EQ(mode_of(pdf), c.expected);
    }
    ::umask(before);
}

// A file of another user's replaced by an output gives it nothing: a tool's output and the engine's own (the
// designer's run) are the user's with the umask's mode, since another's file at the name, open to all, says
// nothing of how open the user's pages may be; the program's text files (Save Settings, defaults) stay the
// owner's and the group's, with the mode, so that a group-writable settings file stays one the group may
// change. A hard link to it keeps the old content, as any other name of the replaced file does.
TEST(OutputWriter, AReplacedFileOfAnothersGivesAnOutputNothingAndAnotherNameOfItKeepsItsContent) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the administrator may give a file to another user";
    }
    struct writer_case {
        const char* name;
        std::function<bool(const std::string& path)> write;
        bool keeps_owner = false;
    };
    const writer_case writers[] = {
        {"a tool's PDF",
         [](const std::string& path) {
             bool ran = false;
             return run_job(one_pdf_job({}, q(path), true, &ran)).ok;
         }},
        {"a tool's text file",
         [](const std::string& path) {
             job j;
             j.outputs = {q(path)};
             j.run = [path](job_context& ctx) -> result<QString> {
                 if (auto s = ctx.outputs().write_file(q(path), "text"); !s) {
                     return failure(s.message());
                 }
                 return QStringLiteral("written");
             };
             return run_job(j).ok;
         }},
        {"the engine's own PDF",
         [](const std::string& path) {
             pdf::Document doc;
             return doc.create_new_pdf(path).ok() && doc.append_page().ok() && doc.close_file().ok();
         }},
        {"a text file of the program",
         [](const std::string& path) { return write_text_file(q(path), "text").isEmpty(); }, true},
    };
    const mode_t umask_before = ::umask(027);
    int n = 0;
    for (const writer_case& w : writers) {
        SCOPED_TRACE(w.name);
        const std::string folder = fresh_folder("owner" + std::to_string(++n));
        const std::string out = folder + "/proof.pdf";
        const std::string other = folder + "/proof of Monday.pdf";
        frame_test::write_text_file(out, "old");
        fs::create_hard_link(out, other);
        ASSERT_EQ(::chown(out.c_str(), 1234, 5678), 0);
        ASSERT_EQ(::chmod(out.c_str(), 0664), 0);
        ASSERT_TRUE(w.write(out));
        struct stat st {};
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, w.keeps_owner ? 1234u : ::geteuid());
        EXPECT_EQ(st.st_gid, w.keeps_owner ? 5678u : ::getegid());
        EXPECT_EQ(st.st_mode & 07777, w.keeps_owner ? 0664u : 0640u);
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_NE(read_all(out), "old");
        EXPECT_EQ(read_all(other), "old");
        EXPECT_EQ(listing(folder), (std::vector<std::string>{"proof of Monday.pdf", "proof.pdf"}));
    }
    ::umask(umask_before);
}

TEST(OutputWriter, AKilledJobsTemporariesGoWithTheNextRunInTheirFolderAndALiveJobsStay) {
    const std::string folder = fresh_folder("killed");
    const QString big = q(folder + "/big.txt");
    // A job that writes a large file in pieces and reports each one.
    job slow;
    slow.run = [big](job_context& ctx) -> result<QString> {
        const auto temp = ctx.outputs().begin(big);
        if (!temp) {
            return failure(temp.message());
        }
        QFile f(temp.value());
        if (!f.open(QIODevice::WriteOnly)) {
            return failure(QStringLiteral("no temporary"));
        }
        for (int i = 0; i < 100; ++i) {
            f.write(QByteArray(64 * 1024, 'x'));
            f.flush();
            ctx.progress(i, 100, QStringLiteral("Writing."));
        }
        f.close();
        if (auto s = ctx.outputs().commit(big); !s) {
            return failure(s.message());
        }
        return QStringLiteral("written");
    };

    // Another job is still writing in the folder while the killed one dies and a third one runs.
    output_writer live;
    const auto live_temp = live.begin(q(folder + "/live.txt"));
    ASSERT_TRUE(live_temp.ok());
    ASSERT_TRUE(frame_test::kill_midway(slow, 10));
    const std::vector<std::string> left = listing(folder);
    ASSERT_EQ(left.size(), 2u); // the live job's temporary and the killed one's, nothing under a final name
    for (const std::string& name : left) {
        EXPECT_EQ(name.front(), '.') << name;
    }
    EXPECT_GT(
        fs::file_size(folder + "/" +
                      (left[0] == QFileInfo(live_temp.value()).fileName().toStdString() ? left[1] : left[0])),
        0u);

    const QString small = q(folder + "/small.txt");
    job quick;
    quick.run = [small](job_context& ctx) -> result<QString> {
        if (auto s = ctx.outputs().write_file(small, "small"); !s) {
            return failure(s.message());
        }
        return QStringLiteral("written");
    };
    ASSERT_TRUE(run_job(quick).ok);
    // Nothing is removed while another job holds the folder: it cannot tell a live temporary from a dead one.
    EXPECT_TRUE(fs::exists(live_temp.value().toStdString()));
    EXPECT_EQ(listing(folder).size(), 3u);

    live.discard(q(folder + "/live.txt"));
    ASSERT_TRUE(live.write_file(q(folder + "/live2.txt"), "live").ok());
    ASSERT_TRUE(live.publish().ok());
    ASSERT_TRUE(run_job(quick).ok);
    EXPECT_EQ(listing(folder), (std::vector<std::string>{"live2.txt", "small.txt"}));
    EXPECT_EQ(read_all(folder + "/small.txt"), "small");
}

namespace {

// A job that gathers the outputs of `folder` and runs `steps` in turn, reporting its progress after each.
job gathering_job(const QString& folder,
                  const std::vector<std::function<result<void>(job_context&)>>& steps) {
    job j;
    j.run = [folder, steps](job_context& ctx) -> result<QString> {
        ctx.outputs().gather(folder);
        int done = 0;
        for (const auto& step : steps) {
            if (auto r = step(ctx); !r) {
                return failure(r.message());
            }
            ctx.progress(++done, int(steps.size()), QStringLiteral("Writing."));
        }
        return QStringLiteral("written");
    };
    return j;
}

std::function<result<void>(job_context&)> write_step(const QString& path, const QByteArray& bytes) {
    return [path, bytes](job_context& ctx) { return ctx.outputs().write_file(path, bytes); };
}

// The entries of `folder` whose names are hidden.
std::vector<std::string> hidden_in(const std::string& folder) {
    std::vector<std::string> hidden;
    for (const std::string& name : listing(folder)) {
        if (name.front() == '.') {
            hidden.push_back(name);
        }
    }
    return hidden;
}

} // namespace

// In a folder that gathers its outputs (a split over an earlier one), a file committed there keeps no record
// in the writer: written again under any name that reaches it, or read, before or after it is published, it
// is still refused, and a job that fails leaves the earlier files as they were and nothing hidden.
TEST(OutputWriter, AGatheredOutputWrittenAgainOrReadIsRefusedByWhatIsOnTheDisk) {
    using step = std::function<result<void>(job_context&)>;
    const auto read_step = [](const QString& path) -> step {
        return [path](job_context& ctx) { return ctx.outputs().add_input(path); };
    };
    const step publish = [](job_context& ctx) { return ctx.finish_item(); };
    struct again_case {
        const char* name;
        std::function<std::vector<step>(const QString& folder)> steps;
        const char* message;
        bool published; // the first file is in place when the job fails
    };
    const again_case cases[] = {
        {"the same name",
         [](const QString& f) {
             return std::vector<step>{write_step(f + "/p_001.txt", "new"),
                                      write_step(f + "/p_001.txt", "again")};
         },
         "Unable to write p_001.txt: it is already an output of this run.", false},
        {"another spelling",
         [](const QString& f) {
             return std::vector<step>{write_step(f + "/p_001.txt", "new"),
                                      write_step(f + "/../pieces/./p_001.txt", "again")};
         },
         "Unable to write p_001.txt: it is already an output of this run.", false},
        {"another name of the file it replaces",
         [](const QString& f) {
             return std::vector<step>{write_step(f + "/a.txt", "new"), write_step(f + "/b.txt", "again")};
         },
         "Unable to write b.txt: it is already an output of this run.", false},
        {"the same name once published",
         [&](const QString& f) {
             return std::vector<step>{write_step(f + "/p_001.txt", "new"), publish,
                                      write_step(f + "/p_001.txt", "again")};
         },
         "Unable to write p_001.txt: it is already an output of this run.", true},
        {"read",
         [&](const QString& f) {
             return std::vector<step>{write_step(f + "/p_001.txt", "new"), read_step(f + "/p_001.txt")};
         },
         "Unable to read p_001.txt: it is an output of this run.", false},
        {"read once published",
         [&](const QString& f) {
             return std::vector<step>{write_step(f + "/p_001.txt", "new"), publish,
                                      read_step(f + "/p_001.txt")};
         },
         "Unable to read p_001.txt: it is an output of this run.", true},
    };
    int n = 0;
    for (const again_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pieces = fresh_folder("gathered" + std::to_string(++n)) + "/pieces";
        fs::create_directory(pieces);
        frame_test::write_text_file(pieces + "/p_001.txt", "old");
        frame_test::write_text_file(pieces + "/a.txt", "old a");
        fs::create_hard_link(pieces + "/a.txt", pieces + "/b.txt");
        const std::string before = frame_test::snapshot(pieces);

        const job_result r = run_job(gathering_job(q(pieces), c.steps(q(pieces))));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message.toStdString(), c.message);
        EXPECT_TRUE(hidden_in(pieces).empty());
        if (c.published) {
            EXPECT_EQ(read_all(pieces + "/p_001.txt"), "new");
            EXPECT_EQ(r.outputs, QStringList{q(pieces + "/p_001.txt")});
        } else {
            EXPECT_EQ(frame_test::snapshot(pieces), before);
            EXPECT_TRUE(r.outputs.isEmpty());
        }
    }
}

// A gathering folder's outputs appear only at the end, all together and in the order they were written; a
// replaced file keeps its mode and a new one takes the umask's; until then each lies in a hidden temporary
// beside its name, named after it and the job's one tail, and a killed job's temporaries go with the next
// job in the folder.
TEST(OutputWriter, AGatheringFolderPutsItsOutputsInPlaceTogetherAndAKilledOnesGoesNextTime) {
    const std::string pieces = fresh_folder("gathering") + "/pieces";
    fs::create_directory(pieces);
    frame_test::write_text_file(pieces + "/p_002.txt", "old");
    ASSERT_EQ(::chmod((pieces + "/p_002.txt").c_str(), 0600), 0);
    const QStringList outputs = {q(pieces + "/p_001.txt"), q(pieces + "/p_002.txt"),
                                 q(pieces + "/p_003.txt")};
    const job j = gathering_job(q(pieces), {write_step(outputs[0], "one"), write_step(outputs[1], "two"),
                                            write_step(outputs[2], "three")});
    // The names of `folder` that are not hidden, and the temporaries of those names with the tail of the
    // first hidden one.
    const auto visible_in = [](const std::string& folder) {
        std::vector<std::string> names = listing(folder);
        std::erase_if(names, [](const std::string& name) { return name.front() == '.'; });
        return names;
    };
    const auto temporaries_of = [](const std::vector<std::string>& names, const std::string& tail) {
        std::vector<std::string> temporaries;
        for (const std::string& name : names) {
            temporaries.push_back("." + name + ".mergix-tmp-" + tail);
        }
        return temporaries;
    };
    const auto tail_of = [](const std::vector<std::string>& hidden) {
        return hidden.empty() ? std::string() : hidden.front().substr(hidden.front().size() - 6);
    };

    ASSERT_TRUE(frame_test::kill_midway(j, 2));
    const std::vector<std::string> killed = hidden_in(pieces);
    EXPECT_EQ(killed, temporaries_of({"p_001.txt", "p_002.txt"}, tail_of(killed)));
    EXPECT_EQ(visible_in(pieces), std::vector<std::string>{"p_002.txt"});
    EXPECT_EQ(read_all(pieces + "/p_002.txt"), "old");

    const mode_t umask_before = ::umask(022);
    std::vector<std::vector<std::string>> midway;
    job_handlers handlers;
    handlers.progress = [&](const job_progress&) { midway.push_back(listing(pieces)); };
    const job_result r = run_job(j, handlers);
    ::umask(umask_before);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.outputs, outputs);
    ASSERT_EQ(midway.size(), 3u);
    const std::vector<std::string> written[] = {
        {"p_001.txt"}, {"p_001.txt", "p_002.txt"}, {"p_001.txt", "p_002.txt", "p_003.txt"}};
    for (std::size_t k = 0; k < midway.size(); ++k) {
        SCOPED_TRACE(k + 1);
        // the earlier file as it was, and this job's temporaries alone: the killed job's went first
        std::vector<std::string> hidden;
        std::vector<std::string> shown;
        for (const std::string& name : midway[k]) {
            (name.front() == '.' ? hidden : shown).push_back(name);
        }
        EXPECT_EQ(shown, std::vector<std::string>{"p_002.txt"});
        EXPECT_NE(tail_of(hidden), tail_of(killed));
        EXPECT_EQ(hidden, temporaries_of(written[k], tail_of(hidden)));
    }
    EXPECT_EQ(listing(pieces), (std::vector<std::string>{"p_001.txt", "p_002.txt", "p_003.txt"}));
    EXPECT_EQ(read_all(pieces + "/p_002.txt"), "two");
    EXPECT_EQ(mode_of(pieces + "/p_002.txt"), 0600u);
    EXPECT_EQ(mode_of(pieces + "/p_001.txt"), 0644u);
}

// A gathered output put in place takes the mode of the file that stands at its name then, or the umask's
// where none does, whatever stood there when it was begun: a file put at the name, changed or removed
// while the job writes the rest, or put there before it was begun in a folder that held nothing.
TEST(OutputWriter, AGatheredOutputTakesTheModeOfWhatStandsAtItsNameWhenItIsPutInPlace) {
    struct change_case {
        const char* name;
        mode_t earlier; // of p_001 ... p_003 before the job, 0 for none
        std::function<void(const std::string&)> meanwhile;
        mode_t expected[3];
        bool first = false; // meanwhile before the first output is begun, not after the last
    };
    const auto put = [](const std::string& path, mode_t mode) {
        frame_test::write_text_file(path, "other");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    };
    const change_case cases[] = {
        {"a file put at a new name",
         0,
         [&](const std::string& f) { put(f + "/p_002.txt", 0600); },
         {0644, 0600, 0644},
         false},
        {"files put at new names before they are begun",
         0,
         [&](const std::string& f) {
             put(f + "/p_002.txt", 0600);
             put(f + "/p_003.txt", 0640);
         },
         {0644, 0600, 0640},
         true},
        {"the earlier files changed and removed",
         0644,
         [](const std::string& f) {
             ASSERT_EQ(::chmod((f + "/p_002.txt").c_str(), 0600), 0);
             ASSERT_EQ(::unlink((f + "/p_003.txt").c_str()), 0);
         },
         {0644, 0600, 0644},
         false},
        {"an earlier private file removed",
         0600,
         [](const std::string& f) { ASSERT_EQ(::unlink((f + "/p_002.txt").c_str()), 0); },
         {0600, 0644, 0600},
         false},
    };
    const mode_t umask_before = ::umask(022);
    for (const change_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pieces = fresh_folder("gathered_modes") + "/pieces";
        fs::create_directory(pieces);
        QStringList outputs;
        std::vector<std::function<result<void>(job_context&)>> steps;
        for (const char* name : {"p_001.txt", "p_002.txt", "p_003.txt"}) {
            if (c.earlier != 0) {
                put(pieces + "/" + name, c.earlier);
            }
            outputs << q(pieces + "/" + name);
            steps.push_back(write_step(outputs.back(), name));
        }
        const auto meanwhile = [&](job_context&) -> result<void> {
            c.meanwhile(pieces);
            return {};
        };
        steps.insert(c.first ? steps.begin() : steps.end(), meanwhile);
        const job_result r = run_job(gathering_job(q(pieces), steps));
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(r.outputs, outputs);
        EXPECT_EQ(listing(pieces), (std::vector<std::string>{"p_001.txt", "p_002.txt", "p_003.txt"}));
        for (int k = 0; k < 3; ++k) {
            const std::string name = "p_00" + std::to_string(k + 1) + ".txt";
            EXPECT_EQ(read_all(pieces + "/" + name), name);
            EXPECT_EQ(mode_of(pieces + "/" + name), c.expected[k]) << name;
        }
    }
    ::umask(umask_before);
}

// On a disk that takes two spellings of a name for one file (a USB stick), a file committed in a gathering
// folder and written again under another case is refused by its temporary, and the earlier file stays.
TEST(OutputWriter, AGatheredOutputIsRefusedUnderAnotherCaseOnADiskThatFoldsNames) {
    const std::string disk = fresh_folder("gathered_folding");
    const int code = mergix_test::checked_on_exfat(disk, [&] {
        const std::string pieces = disk + "/Pieces";
        fs::create_directory(pieces);
        frame_test::write_text_file(pieces + "/p_001.txt", "old");
        const job_result r =
            run_job(gathering_job(q(pieces), {write_step(q(pieces + "/p_001.txt"), "one"),
                                              write_step(q(pieces + "/P_001.TXT"), "again")}));
        EXPECT_EQ(r.message.toStdString(), "Unable to write P_001.TXT: it is already an output of this run.");
        EXPECT_EQ(listing(pieces), std::vector<std::string>{"p_001.txt"});
        EXPECT_EQ(read_all(pieces + "/p_001.txt"), "old");
    });
    if (code == mergix_test::no_exfat_disk) {
        GTEST_SKIP() << mergix_test::no_exfat_words;
    }
    EXPECT_EQ(code, 0);
}

// Two long names that begin alike are two outputs in a gathering folder too, though a temporary's name
// keeps only the beginning of so long a name: neither is taken for the other written again.
TEST(OutputWriter, LongNamesThatBeginAlikeAreEachWrittenInAGatheringFolder) {
    const std::string pieces = fresh_folder("gathered_long") + "/pieces";
    fs::create_directory(pieces);
    const std::string stem(200, 'n');
    const QStringList outputs = {q(pieces + "/" + stem + "_1.txt"), q(pieces + "/" + stem + "_2.txt")};
    const job_result r =
        run_job(gathering_job(q(pieces), {write_step(outputs[0], "one"), write_step(outputs[1], "two")}));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.outputs, outputs);
    EXPECT_EQ(read_all(pieces + "/" + stem + "_1.txt"), "one");
    EXPECT_EQ(read_all(pieces + "/" + stem + "_2.txt"), "two");
    EXPECT_TRUE(hidden_in(pieces).empty());
}

namespace {

// A file another process made in `folder` and holds there, as a job of its own that is still writing: it
// keeps a shared lock on the folder until this ends.
class other_process_file {
public:
    other_process_file(const std::string& folder, const std::string& name, const std::string& bytes) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(done_) != 0) {
            return;
        }
        std::fflush(nullptr);
        child_ = fork();
        if (child_ == 0) {
            close(ready[0]);
            close(done_[1]);
            const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            const int fd = ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            const bool made = dir >= 0 && ::flock(dir, LOCK_SH) == 0 && fd >= 0 &&
                              write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
            static_cast<void>(write(ready[1], made ? "1" : "0", 1));
            char c = 0;
            static_cast<void>(read(done_[0], &c, 1)); // until the parent closes its end
            _exit(0);
        }
        close(ready[1]);
        close(done_[0]);
        char got = 0;
        made_ = child_ > 0 && read(ready[0], &got, 1) == 1 && got == '1';
        close(ready[0]);
    }
    ~other_process_file() {
        close(done_[1]);
        if (child_ > 0) {
            waitpid(child_, nullptr, 0);
        }
    }
    bool made() const { return made_; }

private:
    pid_t child_ = -1;
    int done_[2] = {-1, -1};
    bool made_ = false;
};

} // namespace

// Another process's temporary beside a name, named with this job's tail (two processes drew the same
// letters), is not this job's: a name it stands beside is written, read and planned as any other, and the
// other process's file stays as it was.
TEST(OutputWriter, AnotherProcessesTemporaryOfTheJobsTailIsNeitherTakenForAnOutputNorTouched) {
    using step = std::function<result<void>(job_context&)>;
    struct clash_case {
        const char* name;
        std::function<step(const QString& path)> use;
        const char* content; // of the name once the job is done
    };
    const clash_case cases[] = {
        {"written", [](const QString& p) { return write_step(p, "two"); }, "two"},
        {"read",
         [](const QString& p) -> step {
             return [p](job_context& ctx) { return ctx.outputs().add_input(p); };
         },
         "the user's"},
        {"planned and written",
         [](const QString& p) -> step {
             return [p](job_context& ctx) -> result<void> {
                 if (auto planned = ctx.outputs().plan({p}); !planned) {
                     return planned;
                 }
                 return ctx.outputs().write_file(p, "two");
             };
         },
         "two"},
    };
    int n = 0;
    for (const clash_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pieces = fresh_folder("other_tail" + std::to_string(++n)) + "/pieces";
        fs::create_directory(pieces);
        frame_test::write_text_file(pieces + "/p_002.txt", "the user's");
        const QString second = q(pieces + "/p_002.txt");
        std::unique_ptr<other_process_file> theirs;
        std::string their_name;
        // Once the job has its first temporary, and so its tail, the other process makes its own beside the
        // second name.
        const step clash = [&](job_context&) -> result<void> {
            const std::vector<std::string> hidden = hidden_in(pieces);
            if (hidden.size() != 1) {
                return failure(QStringLiteral("no temporary to take the tail of"));
            }
            their_name = ".p_002.txt.mergix-tmp-" + hidden[0].substr(hidden[0].size() - 6);
            theirs = std::make_unique<other_process_file>(pieces, their_name, "theirs");
            return theirs->made() ? result<void>() : failure(QStringLiteral("no file of the other process"));
        };
        const job_result r = run_job(
            gathering_job(q(pieces), {write_step(q(pieces + "/p_001.txt"), "one"), clash, c.use(second)}));
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(read_all(pieces + "/p_001.txt"), "one");
        EXPECT_EQ(read_all(pieces + "/p_002.txt"), c.content);
        EXPECT_EQ(hidden_in(pieces), std::vector<std::string>{their_name});
        EXPECT_EQ(read_all(pieces + "/" + their_name), "theirs");
    }
}

// Two runs of one split into one folder at the same time (two users, or the program and a command line):
// each writes its pieces beside the other's, neither takes the other's temporaries for its own outputs,
// and every piece is one run's whole.
TEST(OutputWriter, TwoProcessesGatheringTheSameNamesInOneFolderAtOnceBothFinish) {
    const std::string pieces = fresh_folder("two_processes") + "/pieces";
    fs::create_directory(pieces);
    constexpr int count = 20;
    const auto content = [](int run, int piece) {
        return QByteArray("run ") + QByteArray::number(run) + " piece " + QByteArray::number(piece);
    };
    // Each run writes half its pieces, waits until the other has too, and writes the rest: their temporaries
    // lie in the folder together.
    int halfway[2][2];
    int told[2][2];
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(pipe(halfway[k]), 0);
        ASSERT_EQ(pipe(told[k]), 0);
    }
    std::fflush(nullptr);
    pid_t children[2] = {-1, -1};
    for (int k = 0; k < 2; ++k) {
        children[k] = fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            close(halfway[k][0]);
            close(halfway[1 - k][1]);
            close(told[1 - k][1]);
            std::vector<std::function<result<void>(job_context&)>> steps;
            for (int i = 1; i <= count; ++i) {
                steps.push_back(write_step(q(pieces + "/p_" + std::to_string(i) + ".txt"), content(k, i)));
            }
            job_handlers handlers;
            handlers.progress = [&, reports = 0](const job_progress&) mutable {
                if (++reports == count / 2) {
                    char c = 0;
                    static_cast<void>(write(halfway[k][1], "h", 1));
                    static_cast<void>(read(halfway[1 - k][0], &c, 1));
                }
            };
            const job_result r = run_job(gathering_job(q(pieces), steps), handlers);
            const std::string said = (r.ok ? "" : "failed: ") + r.message.toStdString();
            static_cast<void>(write(told[k][1], said.data(), said.size()));
            _exit(r.ok ? 0 : 1);
        }
    }
    for (int k = 0; k < 2; ++k) {
        close(halfway[k][0]);
        close(halfway[k][1]);
        close(told[k][1]);
    }
    for (int k = 0; k < 2; ++k) {
        std::string said;
        char buffer[256];
        for (ssize_t got = 0; (got = read(told[k][0], buffer, sizeof buffer)) > 0;) {
            said.append(buffer, static_cast<std::size_t>(got));
        }
        int status = 0;
        waitpid(children[k], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << k << ": " << said;
    }
    EXPECT_TRUE(hidden_in(pieces).empty());
    for (int i = 1; i <= count; ++i) {
        const std::string piece = read_all(pieces + "/p_" + std::to_string(i) + ".txt");
        EXPECT_TRUE(piece == content(0, i).toStdString() || piece == content(1, i).toStdString()) << piece;
    }
}
