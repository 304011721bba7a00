#include "datatools/collate_data.h"
#include "datatools/combine_files.h"
#include "datatools/line_conversions.h"
#include "datatools/split_file.h"
#include "datatools/vcard_cards.h"
#include "datatools_fixture.h"
#include "generator/run_layout.h"
#include "support/exfat_disk.h"
#include "support/other_user.h"
#include "support/peak_memory.h"
#include "support/test_scopes.h"

#include <QDirIterator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <map>
#include <random>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <utility>

using namespace mergix;
using datatools_test::crlf;
using datatools_test::fresh_folder;
using datatools_test::read_file;
using datatools_test::run_with;
using datatools_test::write_file;

namespace {

// A split's questions answered in turn: the file has no field names, and the folder may be written into;
// any later question is answered no.
std::function<bool(const QString&)> split_answers() {
    return [answers = std::deque<bool>{false, true}](const QString&) mutable {
        const bool a = !answers.empty() && answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        return a;
    };
}

QStringList numbered(const char* stem, int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) {
        lines << QString::fromUtf8(stem) + QString::number(i);
    }
    return lines;
}

} // namespace

TEST(combine_files, merges_row_wise_interleaved_and_appended) {
    struct combine_case {
        const char* name;
        combine_mode mode;
        QList<QByteArray> inputs;
        const char* csv;
        QByteArray expected;
    };
    const combine_case cases[] = {
        {"row wise, Tab",
         combine_mode::row_wise,
         {"l1\r\nl2\r\nl3", "m1"},
         "",
         crlf({"l1\tm1", "l2\t", "l3\t"})},
        {"row wise, the shorter first",
         combine_mode::row_wise,
         {"m1", "l1\nl2"},
         "",
         crlf({"m1\tl1", "\tl2"})},
        {"row wise, a trimmed separator",
         combine_mode::row_wise,
         {"a\r\nb", "c\r\nd"},
         " ; ",
         crlf({"a;c", "b;d"})},
        {"row wise drops blank records with Tab",
         combine_mode::row_wise,
         {"a\r\n \r\nb", "c\r\n\r\nd"},
         "",
         crlf({"a\tc", "b\td"})},
        {"row wise keeps comma-only records",
         combine_mode::row_wise,
         {"a\r\n\r\nb", "c\r\n\r\nd"},
         ",",
         crlf({"a,c", ",", "b,d"})},
        {"row wise with an empty input", combine_mode::row_wise, {"a\r\nb", ""}, "", crlf({"a\t", "b\t"})},
        {"one input", combine_mode::row_wise, {"a\r\n\r\nb\r\n"}, "", crlf({"a", "b"})},
        {"interleave", combine_mode::interleave, {"l1\r\nl2\r\nl3", "m1"}, "", "l1\rm1\r\nl2\r\r\nl3\r"},
        {"append", combine_mode::append, {"a\r\nb", "c\r\n", "d"}, "", "a\r\nb\r\nc\r\n\r\nd"},
        {"append, an empty first input", combine_mode::append, {"", "x"}, "", "\r\nx"},
        {"append, a further file's UTF-8 mark is no text",
         combine_mode::append,
         {"a", "\xEF\xBB\xBFx\r\ny"},
         "",
         "a\r\nx\r\ny"},
        {"append, one input copied exactly",
         combine_mode::append,
         {"\xEF\xBB\xBFh\tx\n1\t2\n"},
         "",
         "\xEF\xBB\xBFh\tx\n1\t2\n"},
    };
    for (const combine_case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = fresh_folder();
        QStringList files;
        for (qsizetype i = 0; i < c.inputs.size(); ++i) {
            files << write_file(folder, QString("in%1.txt").arg(i), c.inputs[i]);
        }
        const QString out = QDir(folder).filePath("datac.txt");
        const auto r = run_with(combine_job(c.mode, files, c.csv, out));
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        EXPECT_EQ(r.result.message, "Data file datac.txt created.");
        EXPECT_EQ(read_file(out), c.expected);
    }
    // The output chosen as one of the inputs is refused and the input stays as it was.
    const QString folder = fresh_folder();
    const QString a = write_file(folder, "a.txt", "1\r\n2");
    const QString b = write_file(folder, "b.txt", "3");
    const auto r = run_with(combine_job(combine_mode::row_wise, {a, b}, "", a));
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(read_file(a), "1\r\n2");
}

TEST(collate_data, lays_sets_out_for_cut_and_stack) {
    struct collate_case {
        const char* name;
        QStringList input;
        bool heading;
        const char* cards;
        const char* pages;
        bool page_wise;
        QByteArray expected;
        const char* warning;
    };
    const QStringList r10 = QStringList{"Name"} + numbered("R", 10);
    const collate_case cases[] = {
        {"example 1", r10, true, "2", "4", false,
         crlf({"Name", "R1", "R5", "R2", "R6", "R3", "R7", "R4", "R8", "R9", "R10"}), "1"},
        {"example 1, page wise", r10, true, "2", "4", true,
         crlf({"Name", "R1\tR5", "R2\tR6", "R3\tR7", "R4\tR8", "R9\tR10"}), "1"},
        {"example 2", numbered("R", 7), false, "3", "2", false,
         crlf({"R1", "R3", "R5", "R2", "R4", "R6", "R7", "", ""}), "1"},
        {"example 2, page wise", numbered("R", 7), false, "3", "2", true,
         crlf({"R1\tR3\tR5", "R2\tR4\tR6", "R7\t\t"}), "1"},
        {"example 3", numbered("R", 9), false, "2", "5", false,
         crlf({"R1", "R6", "R2", "R7", "R3", "R8", "R4", "R9", "R5", ""}), nullptr},
        {"one card, one page", numbered("R", 3), false, "1", "1", false, crlf(numbered("R", 3)), nullptr},
        {"one page, a short last page", numbered("R", 4), false, "3", "1", false,
         crlf({"R1", "R2", "R3", "R4", "", ""}), nullptr},
        {"one card a page, a short last set", numbered("R", 7), false, "1", "3", false,
         crlf(numbered("R", 7)), "1"},
        {"full sets", numbered("R", 8), false, "2", "2", false,
         crlf({"R1", "R3", "R2", "R4", "R5", "R7", "R6", "R8"}), nullptr},
        {"the heading only", {"Name"}, true, "2", "2", false, "Name\r\n", nullptr},
        {"empty, answered Yes", {}, true, "2", "2", false, "\r\n", nullptr},
        {"empty, answered No", {}, false, "2", "2", false, "", nullptr},
    };
    for (const collate_case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = fresh_folder();
        const QString in = write_file(folder, "in.txt", crlf(c.input));
        const QString out = QDir(folder).filePath("data.txt");
        const auto r = run_with(collate_job({c.cards, c.pages, c.page_wise}, in, out), {c.heading});
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        EXPECT_EQ(r.questions, QStringList{c.input.value(0) + "\rAre these field names ?"});
        EXPECT_EQ(read_file(out), c.expected);
        EXPECT_EQ(
            r.result.message,
            QString("Data file data.txt created.") +
                (c.warning ? QString("\rWarning : Last set has only %1 pages.").arg(c.warning) : QString()));
    }
    for (const auto& [cards, pages] : {std::pair{"0", "2"}, std::pair{"2", ""}, std::pair{"-1", "-1"}}) {
        EXPECT_EQ(collate_refusal({cards, pages, false}), "Cards / Page and Pages / Set must be at least 1.");
    }
    const QString folder = fresh_folder();
    const QString in = write_file(folder, "in.txt", "a\r\nb");
    EXPECT_FALSE(run_with(collate_job({"1", "1", false}, in, in)).result.ok);
    EXPECT_EQ(read_file(in), "a\r\nb");
}

TEST(collate_data, matches_the_generation_runs_cut_and_stack_order) {
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        const int rows = 1 + static_cast<int>(rng() % 3);
        const int cols = 1 + static_cast<int>(rng() % 3);
        const int cards = rows * cols;
        const int pages = 1 + static_cast<int>(rng() % 5);
        const int records = cards * (1 + static_cast<int>(rng() % 12));
        SCOPED_TRACE(
            QString("%1 cards, %2 pages, %3 records").arg(cards).arg(pages).arg(records).toStdString());
        const QString folder = fresh_folder();
        const QString in = write_file(folder, "in.txt", crlf(numbered("", records)));
        const QString out = QDir(folder).filePath("data.txt");
        ASSERT_TRUE(
            run_with(collate_job({QString::number(cards), QString::number(pages), false}, in, out), {false})
                .result.ok);
        const QStringList collated = QString::fromUtf8(read_file(out)).split("\r\n");
        generator::numbering_settings ns;
        ns.cut_stack = true;
        ns.pg_qty = QString::number(records);
        ns.pg_set = QString::number(pages);
        ns.rows = QString::number(rows);
        ns.cols = QString::number(cols);
        ns.num_start = "1";
        ns.digits = "1";
        generator::numbering n = generator::make_numbering(ns);
        ASSERT_EQ(collated.size(), records);
        for (int i = 0; i < records; ++i) {
            const auto card = n.card(i);
            ASSERT_TRUE(card.has_value());
            ASSERT_EQ(collated[i], card->number) << "card " << i;
        }
    }
}

TEST(split_file, cuts_pieces_with_the_heading) {
    const QByteArray members = crlf({"Number\tName", "1001\tAna", "1002\tBo", "1003\tCy", "1004\tDi",
                                     "1005\tEd", "1006\tFe", "1007\tGu"});
    struct split_case {
        const char* name;
        bool include_start;
        bool heading;
        QStringList files;
    };
    const split_case cases[] = {
        {"numbered", false, true, {"members_001.txt", "members_002.txt", "members_003.txt"}},
        {"named after the start number",
         true,
         true,
         {"members_1001.txt", "members_1004.txt", "members_1007.txt"}},
    };
    for (const split_case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = fresh_folder();
        const QString in = write_file(folder, "members.txt", members);
        const auto r = run_with(split_job({"3", c.include_start}, in), {c.heading});
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        EXPECT_EQ(r.result.message, "members.txt split into 3 files.");
        const QDir pieces(QDir(folder).filePath("Split Files from members"));
        EXPECT_EQ(pieces.entryList(QDir::Files | QDir::Hidden, QDir::Name), c.files);
        EXPECT_EQ(read_file(pieces.filePath(c.files[0])),
                  crlf({"Number\tName", "1001\tAna", "1002\tBo", "1003\tCy"}));
        EXPECT_EQ(read_file(pieces.filePath(c.files[2])), crlf({"Number\tName", "1007\tGu"}));
    }
}

TEST(split_file, keeps_data_built_names_safe_and_overwrites_only_its_pieces) {
    const QString folder = fresh_folder();
    const QString in =
        write_file(folder, "list.2024.txt", crlf({"../up\tx", "a/b\ty", "../up\tz", "\tw", "c:d"}));
    const QString pieces_dir = QDir(folder).filePath("Split Files from list");
    QDir().mkpath(pieces_dir);
    write_file(pieces_dir, "list_old.txt", "stale piece");
    write_file(pieces_dir, "notes.doc", "the user's own file");
    auto r = run_with(split_job({"1", true}, in), {false, false});
    EXPECT_EQ(r.questions.value(1), "Split Files from list Folder already exists. Overwrite ?");
    EXPECT_EQ(r.result.message, "");
    EXPECT_EQ(read_file(QDir(pieces_dir).filePath("list_old.txt")), "stale piece");

    r = run_with(split_job({"1", true}, in), {false, true});
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    EXPECT_EQ(r.result.message, "list.2024.txt split into 5 files.");
    EXPECT_EQ(QDir(pieces_dir).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"list_.._up.txt", "list_.._up_2.txt", "list_004.txt", "list_a_b.txt",
                           "list_c_d.txt", "list_old.txt", "notes.doc"}));
    EXPECT_EQ(read_file(QDir(pieces_dir).filePath("list_.._up_2.txt")), "../up\tz");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"list.2024.txt"});

    EXPECT_EQ(split_refusal({"0", false}), "Cards / File must be at least 1.");
    EXPECT_EQ(split_refusal({"", false}), "Cards / File must be at least 1.");
    // No records: the folder is made and no piece written.
    const QString empty = write_file(folder, "empty", "Head");
    r = run_with(split_job({"2", false}, empty), {true});
    EXPECT_EQ(r.result.message, "empty split into 0 files.");
    EXPECT_TRUE(QDir(QDir(folder).filePath("Split Files from empty")).isEmpty());
}

// A "Split Files from" folder that is a link to a folder of the user's: the split neither writes there nor
// removes the files there that look like pieces of an earlier split.
TEST(split_file, a_pieces_folder_that_is_a_link_is_left_alone) {
    const QString folder = fresh_folder();
    const QString in = write_file(folder, "list.txt", crlf({"a", "b"}));
    const QString own = QDir(folder).filePath("own");
    QDir().mkpath(own);
    write_file(own, "list_2023.txt", "the user's list of 2023");
    ASSERT_TRUE(QFile::link(own, QDir(folder).filePath("Split Files from list")));
    const auto r = run_with(split_job({"1", false}, in), {false, true});
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(r.result.message, "Split Files from list is a link to " + QDir::toNativeSeparators(own) +
                                    ", not a folder: rename or remove it first.");
    EXPECT_EQ(QDir(own).entryList(QDir::Files | QDir::Hidden), QStringList{"list_2023.txt"});
    EXPECT_EQ(read_file(QDir(own).filePath("list_2023.txt")), "the user's list of 2023");
}

// The pieces of an earlier split that the new one does not make again go only once the new pieces are in
// place: a split that fails at the end (here its input grew while it was read, or another file of its size
// and time of change, as a copy that keeps times leaves it, was renamed over it) leaves the earlier pieces
// as they were.
TEST(split_file, an_earlier_split_stays_whole_when_the_new_one_fails) {
    struct change {
        const char* what;
        std::function<void(const QString&)> apply;
    };
    const change changes[] = {
        {"grown",
         [](const QString& in) {
             QFile grown(in);
             EXPECT_TRUE(grown.open(QIODevice::Append));
             grown.write("\r\nc");
         }},
        {"replaced by a file of its size and time of change",
         [](const QString& in) {
             struct stat before {};
             ASSERT_EQ(::stat(QFile::encodeName(in).constData(), &before), 0);
             const QString other = write_file(QFileInfo(in).absolutePath(), "other.txt", crlf({"x", "y"}));
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0), 0);
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(in).constData()), 0);
         }},
    };
    for (const change& c : changes) {
        SCOPED_TRACE(c.what);
        const QString folder = fresh_folder();
        const QString in = write_file(folder, "list.txt", crlf({"a", "b"}));
        const QString pieces_dir = QDir(folder).filePath("Split Files from list");
        QDir().mkpath(pieces_dir);
        write_file(pieces_dir, "list_Ana.txt", "Ana");
        write_file(pieces_dir, "list_Bo.txt", "Bo");
        job_handlers h;
        h.ask_yes_no = [&](const QString& question) {
            if (question.contains("Overwrite")) {
                c.apply(in);
                return true;
            }
            return false;
        };
        const job_result r = run_job(split_job({"1", false}, in), h);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "Unable to read list.txt: the file changed while it was being read.");
        EXPECT_EQ(QDir(pieces_dir).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{"list_Ana.txt", "list_Bo.txt"}));
        EXPECT_EQ(read_file(QDir(pieces_dir).filePath("list_Ana.txt")), "Ana");
    }
}

// Pieces of an earlier split are told by their numbered names as they stand: an input named with "*", "?"
// or "[" removes no other file of the folder that such a pattern would match, and the user's own files that
// begin like a piece stay.
TEST(split_file, a_name_with_wildcards_removes_only_its_own_pieces) {
    const QString folder = fresh_folder();
    const QString in = write_file(folder, "a*.txt", crlf({"x", "y"}));
    const QString pieces_dir = QDir(folder).filePath("Split Files from a*");
    QDir().mkpath(pieces_dir);
    const QStringList users = {"a*_notes.txt", "a*_.txt",  "a*_0003.txt",
                               "a*_000.txt",   "a*_3.txt", "address_list.txt"};
    for (const QString& name : users) {
        write_file(pieces_dir, name, "the user's own file");
    }
    write_file(pieces_dir, "a*_001.txt", "stale piece");
    write_file(pieces_dir, "a*_003.txt", "stale piece");
    write_file(pieces_dir, "a*_1000.txt", "stale piece");
    const auto r = run_with(split_job({"1", false}, in), {false, true});
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    QStringList expected = users;
    expected << "a*_001.txt"
             << "a*_002.txt";
    expected.sort();
    EXPECT_EQ(QDir(pieces_dir).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    for (const QString& name : users) {
        EXPECT_EQ(read_file(QDir(pieces_dir).filePath(name)), "the user's own file");
    }
    // A piece made again is the new one, not removed with the earlier pieces.
    EXPECT_EQ(read_file(QDir(pieces_dir).filePath("a*_001.txt")), "x");
}

// Something at the name of a piece that the split cannot write over refuses the job before the first piece
// and before the question, naming it: the earlier split stays whole, no old and new pieces side by side.
TEST(split_file, a_name_in_the_way_refuses_the_split_before_any_piece) {
    const QString folder = fresh_folder();
    const QString in = write_file(folder, "a.txt", crlf(numbered("", 6)));
    const QString pieces_dir = QDir(folder).filePath("Split Files from a");
    const QString kept = write_file(folder, "kept.txt", "the user's file");
    struct obstacle_case {
        const char* name;
        std::function<void(const QString&)> make;
        QString message;
    };
    const obstacle_case cases[] = {
        {"a folder", [](const QString& p) { QDir().mkpath(p); },
         "Unable to write a_004.txt: a folder has that name."},
        {"a link", [&](const QString& p) { QFile::link(kept, p); },
         "Unable to write a_004.txt: it is a link to " + QDir::toNativeSeparators(kept) + "."},
        {"a pipe", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0644); },
         "Unable to write a_004.txt: it is a pipe or a device, not a file."},
        {"a read-only file",
         [](const QString& p) {
             write_file(QFileInfo(p).absolutePath(), QFileInfo(p).fileName(), "locked");
             QFile::setPermissions(p, QFile::ReadOwner);
         },
         "Unable to write a_004.txt: the file is read-only."},
    };
    for (const obstacle_case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(pieces_dir).removeRecursively();
        QDir().mkpath(pieces_dir);
        for (int k = 1; k <= 8; ++k) {
            if (k != 4) {
                write_file(pieces_dir, QString("a_%1.txt").arg(k, 3, 10, QChar('0')), "old piece");
            }
        }
        c.make(QDir(pieces_dir).filePath("a_004.txt"));
        const auto r = run_with(split_job({"1", false}, in), {false, true});
        EXPECT_FALSE(r.result.ok);
        EXPECT_EQ(r.result.message, c.message);
        EXPECT_EQ(r.questions.size(), 1); // only the heading question
        for (int k = 1; k <= 8; ++k) {
            if (k != 4) {
                EXPECT_EQ(read_file(QDir(pieces_dir).filePath(QString("a_%1.txt").arg(k, 3, 10, QChar('0')))),
                          "old piece");
            }
        }
        EXPECT_EQ(QDir(pieces_dir)
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                      .size(),
                  8);
    }
    EXPECT_EQ(read_file(kept), "the user's file");
    // An old numbered piece the split would remove but may not: refused the same way, before anything.
    QDir(pieces_dir).removeRecursively();
    QDir().mkpath(pieces_dir);
    write_file(pieces_dir, "a_008.txt", "old piece");
    QFile::setPermissions(QDir(pieces_dir).filePath("a_008.txt"), QFile::ReadOwner);
    const auto r = run_with(split_job({"1", false}, in), {false, true});
    EXPECT_EQ(r.result.message, "Unable to remove a_008.txt of the earlier split: the file is read-only.");
    EXPECT_EQ(QDir(pieces_dir).entryList(QDir::Files), QStringList{"a_008.txt"});
}

// A split over an earlier one of many pieces replaces them without holding the folder's listing: what it
// adds to memory does not grow with the earlier pieces (read as file records, 20,000 took some 20 MB).
TEST(split_file, many_earlier_pieces_are_replaced_in_little_memory) {
    const QString folder = fresh_folder();
    const QString in = write_file(folder, "m.txt", crlf(numbered("", 2)));
    const QString pieces = QDir(folder).filePath("Split Files from m");
    QDir().mkpath(pieces);
    for (int k = 1; k <= 20000; ++k) {
        QFile piece(QDir(pieces).filePath(QString("m_%1.txt").arg(k, 3, 10, QChar('0'))));
        ASSERT_TRUE(piece.open(QIODevice::WriteOnly));
    }
    const long before = mergix_test::reset_peak_kb();
    const auto r = run_with(split_job({"1", false}, in), {false, true});
    const long added = mergix_test::peak_kb() - before;
    EXPECT_EQ(r.result.message, "m.txt split into 2 files.");
    EXPECT_EQ(QDir(pieces).entryList(QDir::Files), (QStringList{"m_001.txt", "m_002.txt"}));
    EXPECT_EQ(read_file(QDir(pieces).filePath("m_002.txt")), "2");
    EXPECT_LT(added, 8 * 1024) << "kB added by the split over 20,000 earlier pieces";
}

// A split into a folder that exists puts its pieces in place together at the end, and until then holds next
// to nothing for each: over 10,000 pieces of an earlier split it added some 6 MB, a record of every piece
// and every earlier piece's name.
TEST(split_file, a_split_over_an_earlier_one_holds_nothing_per_piece) {
    const QString folder = fresh_folder();
    const QString in = write_file(folder, "e.txt", crlf(numbered("", 10000)));
    ASSERT_TRUE(run_with(split_job({"1", false}, in), {false}).result.ok);
    const QDir pieces(QDir(folder).filePath("Split Files from e"));
    write_file(pieces.path(), "e_10001.txt", "an earlier piece the new split does not make");
    const long before = mergix_test::reset_peak_kb();
    const auto r = run_with(split_job({"1", false}, in), {false, true});
    const long added = mergix_test::peak_kb() - before;
    EXPECT_EQ(r.result.message, "e.txt split into 10000 files.");
    ASSERT_EQ(r.result.outputs.size(), 10000);
    EXPECT_EQ(r.result.outputs.back(), pieces.filePath("e_10000.txt"));
    EXPECT_EQ(read_file(pieces.filePath("e_9999.txt")), "9999");
    EXPECT_EQ(pieces.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
              10000);
    EXPECT_LT(added, 2 * 1024) << "kB added by the split of 10,000 pieces over as many";
}

// Over an earlier split the new pieces keep the earlier pieces' modes, and while they are written none is
// more open than the piece it replaces: whether the earlier pieces share one mode, differ, or one of them is
// another name of the input, which refuses the split and leaves every piece as it was.
TEST(split_file, pieces_over_an_earlier_split_keep_its_modes_and_are_never_more_open_meanwhile) {
    struct mode_case {
        const char* name;
        mode_t modes[3];   // of the earlier x_001 ... x_003
        bool input_linked; // x_002 is a hard link of the input
    };
    const mode_case cases[] = {
        {"private earlier pieces", {0600, 0600, 0600}, false},
        {"earlier pieces of their own modes", {0600, 0640, 0644}, false},
        {"an earlier piece that is the input", {0600, 0600, 0600}, true},
    };
    const mode_t umask_before = ::umask(022);
    for (const mode_case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = fresh_folder();
        const QString in = write_file(folder, "x.txt", crlf(numbered("", 3)));
        const QDir pieces(QDir(folder).filePath("Split Files from x"));
        QDir().mkpath(pieces.path());
        for (int k = 0; k < 3; ++k) {
            const QString piece = pieces.filePath(QString("x_00%1.txt").arg(k + 1));
            if (c.input_linked && k == 1) {
                ASSERT_EQ(::link(QFile::encodeName(in).constData(), QFile::encodeName(piece).constData()), 0);
            } else {
                write_file(pieces.path(), QFileInfo(piece).fileName(), "old");
            }
            ASSERT_EQ(::chmod(QFile::encodeName(piece).constData(), c.modes[k]), 0);
        }
        // The group's and others' bits of each hidden temporary beside its piece, as each piece is done.
        std::vector<std::string> too_open;
        job_handlers h;
        h.ask_yes_no = split_answers();
        h.progress = [&](const job_progress&) {
            for (const QFileInfo& f : pieces.entryInfoList(QDir::Files | QDir::Hidden)) {
                if (!f.fileName().startsWith('.')) {
                    continue;
                }
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(f.filePath()).constData(), &st), 0);
                const int k = f.fileName().mid(3, 3).toInt() - 1; // ".x_00k.txt..."
                ASSERT_TRUE(k >= 0 && k < 3) << f.fileName().toStdString();
                if ((st.st_mode & 07777 & ~c.modes[k]) != 0) {
                    too_open.push_back(f.fileName().toStdString());
                }
            }
        };
        const job_result r = run_job(split_job({"1", false}, in), h);
        EXPECT_TRUE(too_open.empty()) << too_open.front();
        if (c.input_linked) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.message, "Unable to write x_002.txt: it is the input file " +
                                     QDir::toNativeSeparators(in) + ".");
            EXPECT_EQ(read_file(pieces.filePath("x_001.txt")), "old");
            EXPECT_EQ(read_file(pieces.filePath("x_002.txt")), crlf(numbered("", 3)));
        } else {
            ASSERT_TRUE(r.ok) << r.message.toStdString();
            for (int k = 0; k < 3; ++k) {
                const QString piece = pieces.filePath(QString("x_00%1.txt").arg(k + 1));
                EXPECT_EQ(read_file(piece), QString::number(k + 1));
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(piece).constData(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, c.modes[k]) << k + 1;
            }
        }
        EXPECT_EQ(
            pieces.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
            3);
    }
    ::umask(umask_before);
}

// A folder or a link put at a piece's name while the split runs (as "Overwrite ?" is asked, over an earlier
// split; after the first piece, into an empty folder) ends the split before any new piece is in place: the
// earlier pieces stay as they were, the folder holds no new piece, and the link and its file stay.
TEST(split_file, what_is_put_at_a_pieces_name_while_it_runs_stops_it_before_any_piece_is_in_place) {
    struct change_case {
        const char* name;
        bool over_earlier; // else into an empty folder that exists
        bool link;         // else a folder
    };
    const change_case cases[] = {
        {"a folder over an earlier split", true, false},
        {"a link over an earlier split", true, true},
        {"a folder into an empty folder", false, false},
        {"a link into an empty folder", false, true},
    };
    for (const change_case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = fresh_folder();
        const QString in = write_file(folder, "x.txt", crlf(numbered("", 6)));
        const QString victim = write_file(folder, "victim.txt", "VICTIM");
        const QDir pieces(QDir(folder).filePath("Split Files from x"));
        QDir().mkpath(pieces.path());
        if (c.over_earlier) {
            for (int k = 1; k <= 3; ++k) {
                write_file(pieces.path(), QString("x_00%1.txt").arg(k), "old");
            }
        }
        const QString name = c.over_earlier ? "x_002.txt" : "x_005.txt";
        const auto put = [&] {
            QFile::remove(pieces.filePath(name));
            ASSERT_TRUE(c.link ? QFile::link(victim, pieces.filePath(name))
                               : QDir().mkdir(pieces.filePath(name)));
        };
        job_handlers h;
        std::deque<bool> answers = {false, true};
        h.ask_yes_no = [&](const QString&) {
            const bool a = answers.empty() || answers.front();
            if (!answers.empty()) {
                answers.pop_front();
            }
            if (a && c.over_earlier) {
                put();
            }
            return a;
        };
        bool put_yet = false;
        h.progress = [&](const job_progress&) {
            if (!c.over_earlier && !std::exchange(put_yet, true)) {
                put();
            }
        };
        const job_result r = run_job(split_job({"1", false}, in), h);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.contains(name)) << r.message.toStdString();
        const QFileInfo at(pieces.filePath(name));
        EXPECT_TRUE(c.link ? at.isSymLink() : at.isDir());
        EXPECT_EQ(read_file(victim), "VICTIM");
        QStringList left =
            pieces.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        left.removeAll(name);
        if (c.over_earlier) {
            EXPECT_EQ(left, QStringList({"x_001.txt", "x_003.txt"}));
            EXPECT_EQ(read_file(pieces.filePath("x_001.txt")), "old");
            EXPECT_EQ(read_file(pieces.filePath("x_003.txt")), "old");
        } else {
            EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        }
    }
}

TEST(split_file, the_thousandth_piece_is_numbered_1000) {
    const QString folder = fresh_folder();
    const QString in = write_file(folder, "n.txt", crlf(numbered("", 1000)));
    const auto r = run_with(split_job({"1", false}, in), {false});
    EXPECT_EQ(r.result.message, "n.txt split into 1000 files.");
    const QDir pieces(QDir(folder).filePath("Split Files from n"));
    EXPECT_EQ(read_file(pieces.filePath("n_999.txt")), "999");
    EXPECT_EQ(read_file(pieces.filePath("n_1000.txt")), "1000");
    // The job's list of finished files, which its message and the viewer's hand-off read, names every
    // piece in the order it was written.
    ASSERT_EQ(r.result.outputs.size(), 1000);
    EXPECT_EQ(r.result.outputs.front(), pieces.filePath("n_001.txt"));
    EXPECT_EQ(r.result.outputs[998], pieces.filePath("n_999.txt"));
    EXPECT_EQ(r.result.outputs.back(), pieces.filePath("n_1000.txt"));
}

// On a disk that takes "ANA" for "ana" and counts a name in UTF-16 units (exFAT), pieces named after
// records that differ only in case are told apart, and a name of more than 255 bytes but fewer units is
// written into the new folder as the disk allows it.
TEST(split_file, a_disk_that_folds_names_gets_every_piece_once) {
    const QString disk = fresh_folder("stick");
    const QString accented = QString(130, QChar(0xE9));
    const int code = mergix_test::checked_on_exfat(disk.toStdString(), [&] {
        const QString in = write_file(disk, "in.txt", crlf({"Ana", "ANA", accented, "Bo"}));
        const auto r = run_with(split_job({"1", true}, in), {false});
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        EXPECT_EQ(r.result.message, "in.txt split into 4 files.");
        const QDir pieces(QDir(disk).filePath("Split Files from in"));
        const QStringList names = {"in_Ana.txt", "in_ANA_2.txt", "in_" + accented + ".txt", "in_Bo.txt"};
        QStringList paths;
        for (const QString& name : names) {
            paths << pieces.filePath(name);
        }
        EXPECT_EQ(r.result.outputs, paths);
        EXPECT_EQ(read_file(paths[1]), "ANA");
        EXPECT_EQ(read_file(paths[2]), accented.toUtf8());
        EXPECT_EQ(pieces.entryList(QDir::Files | QDir::Hidden).size(), 4);
    });
    if (code == mergix_test::no_exfat_disk) {
        GTEST_SKIP() << mergix_test::no_exfat_words;
    }
    EXPECT_EQ(code, 0);
}

namespace {

// The bytes the user may still write on the disk of `path`.
long long free_bytes(const QString& path) {
    struct statvfs st {};
    return ::statvfs(QFile::encodeName(path).constData(), &st) == 0
               ? static_cast<long long>(st.f_bavail) * static_cast<long long>(st.f_frsize)
               : -1;
}

// The disk's unit of room (a cluster on exFAT).
long long room_unit(const QString& path) {
    struct statvfs st {};
    return ::statvfs(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<long long>(st.f_frsize)
                                                                    : -1;
}

// Writes the file `path` until the disk it lies on has `left` bytes free.
bool fill_disk_to_leave(const QString& path, long long left) {
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray zeros(64 * 1024, '\0');
    for (long long rest = free_bytes(path) - left; rest > 0;) {
        const qint64 n = filler.write(zeros.constData(), std::min<long long>(rest, zeros.size()));
        if (n <= 0 || !filler.flush()) {
            return false;
        }
        rest -= n;
    }
    filler.close();
    return free_bytes(path) == left;
}

} // namespace

// On a disk whose folders take room for their entries (exFAT on a USB stick), a split into a folder that
// exists needs no more room to put its pieces in place than it needed to write them: on a disk left with
// just that room it succeeds, and one unit fuller it fails while writing and leaves the folder as it was.
// Put in place out of a hidden folder of their own, the pieces' new entries in the folder took room only
// at the end, and a split that had written every piece failed there with some of them in place.
TEST(split_file, a_split_into_a_folder_that_exists_needs_no_room_to_put_its_pieces_in_place) {
    const QString disk = fresh_folder("full_stick");
    const int code = mergix_test::checked_on_exfat(disk.toStdString(), [&] {
        constexpr int count = 300;
        const QByteArray records = crlf(numbered("", count));
        const long long unit = room_unit(disk);
        // A split of e.txt in the folder `name` into its empty "Split Files from e", on a disk left with
        // `room` bytes (all it has, when none), and the room it took when its last piece was written.
        struct outcome {
            job_result result;
            QStringList entries; // of the pieces' folder, hidden ones too
            long long took = 0;
        };
        const auto split_in = [&](const QString& name, long long room) {
            const QString folder = QDir(disk).filePath(name);
            const QString pieces = QDir(folder).filePath("Split Files from e");
            QDir().mkpath(pieces);
            const QString in = write_file(folder, "e.txt", records);
            if (room >= 0) {
                EXPECT_TRUE(fill_disk_to_leave(QDir(disk).filePath(name + ".filler"), room));
            }
            outcome o;
            const long long before = free_bytes(disk);
            long long least = before;
            job_handlers h;
            h.ask_yes_no = split_answers();
            h.progress = [&](const job_progress&) { least = std::min(least, free_bytes(disk)); };
            o.result = run_job(split_job({"1", false}, in), h);
            o.entries =
                QDir(pieces).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            o.took = before - least;
            return o;
        };

        const outcome roomy = split_in("roomy", -1);
        ASSERT_TRUE(roomy.result.ok) << roomy.result.message.toStdString();
        ASSERT_GT(roomy.took, count * unit) << "a piece takes a unit of room at least";

        const outcome fuller = split_in("fuller", roomy.took - unit);
        EXPECT_FALSE(fuller.result.ok);
        EXPECT_TRUE(fuller.result.message.endsWith(": the disk is full."))
            << fuller.result.message.toStdString();
        EXPECT_TRUE(fuller.result.outputs.isEmpty());
        EXPECT_EQ(fuller.entries, QStringList());
        QFile::remove(QDir(disk).filePath("fuller.filler"));

        const outcome just = split_in("just", roomy.took);
        ASSERT_TRUE(just.result.ok) << just.result.message.toStdString() << " (" << just.entries.size()
                                    << " entries in the folder)";
        EXPECT_EQ(just.result.message, QString("e.txt split into %1 files.").arg(count));
        ASSERT_EQ(just.entries.size(), count);
        EXPECT_EQ(just.entries.front(), "e_001.txt");
        EXPECT_EQ(read_file(QDir(disk).filePath("just/Split Files from e/e_300.txt")), "300");
    });
    if (code == mergix_test::no_exfat_disk) {
        GTEST_SKIP() << mergix_test::no_exfat_words;
    }
    EXPECT_EQ(code, 0);
}

// Over an earlier split each new piece is put in place while the earlier one keeps a hidden name until
// all are, and goes then: on a disk that cannot exchange two names (exFAT), too, where the earlier piece
// steps aside first. Every piece is the new one and nothing hidden is left.
TEST(split_file, over_an_earlier_split_on_a_stick_every_piece_is_new_and_nothing_hidden_stays) {
    const QString disk = fresh_folder("aside_stick");
    const int code = mergix_test::checked_on_exfat(disk.toStdString(), [&] {
        const QString in = write_file(disk, "e.txt", crlf(numbered("earlier ", 30)));
        const auto first = run_with(split_job({"1", false}, in), {false});
        ASSERT_TRUE(first.result.ok) << first.result.message.toStdString();
        write_file(disk, "e.txt", crlf(numbered("new ", 30)));
        const auto r = run_with(split_job({"1", false}, in), {false, true});
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        const QDir pieces(QDir(disk).filePath("Split Files from e"));
        const QStringList entries = pieces.entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        ASSERT_EQ(entries.size(), 30) << entries.join(' ').toStdString();
        for (const int n : {1, 15, 30}) {
            EXPECT_EQ(read_file(pieces.filePath(QString("e_%1.txt").arg(n, 3, 10, QChar('0')))),
                      "new " + QByteArray::number(n));
        }
    });
    if (code == mergix_test::no_exfat_disk) {
        GTEST_SKIP() << mergix_test::no_exfat_words;
    }
    EXPECT_EQ(code, 0);
}

// A folder put at the fifteenth piece's name once that piece is written (the look as it was begun found a
// file there) fails the split as it puts that piece in place: the fourteen put before it are taken back, so
// the earlier split of thirty stays whole with nothing hidden beside it, on a disk that exchanges two names
// and on one that cannot (exFAT), where each earlier piece stepped aside instead.
TEST(split_file, a_rename_that_fails_at_the_fifteenth_piece_takes_back_the_fourteen_before_it) {
    const auto split_twice = [](const QString& folder) {
        const QString in = write_file(folder, "big.txt", crlf(numbered("earlier ", 30)));
        const auto first = run_with(split_job({"1", false}, in), {false});
        ASSERT_TRUE(first.result.ok) << first.result.message.toStdString();
        write_file(folder, "big.txt", crlf(numbered("new ", 30)));
        const QDir pieces(QDir(folder).filePath("Split Files from big"));
        const QString fifteenth = pieces.filePath("big_015.txt");
        job_handlers h;
        h.ask_yes_no = split_answers();
        h.progress = [&](const job_progress& p) {
            if (p.done == 20) {
                QFile::remove(fifteenth);
                QDir().mkdir(fifteenth);
            }
        };
        const job_result r = run_job(split_job({"1", false}, in), h);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message.startsWith("Unable to write big_015.txt: ")) << r.message.toStdString();
        EXPECT_TRUE(r.message.endsWith(".") && !r.message.contains("already of this run"))
            << r.message.toStdString();
        const QStringList entries = pieces.entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        EXPECT_EQ(entries.size(), 30) << entries.join(' ').toStdString();
        EXPECT_TRUE(QFileInfo(fifteenth).isDir());
        for (int n = 1; n <= 30; ++n) {
            if (n != 15) {
                EXPECT_EQ(read_file(pieces.filePath(QString("big_%1.txt").arg(n, 3, 10, QChar('0')))),
                          "earlier " + QByteArray::number(n));
            }
        }
    };
    {
        SCOPED_TRACE("a disk that exchanges two names");
        split_twice(fresh_folder("fifteenth"));
    }
    SCOPED_TRACE("a stick");
    const QString disk = fresh_folder("fifteenth_stick");
    const int code = mergix_test::checked_on_exfat(disk.toStdString(), [&] { split_twice(disk); });
    if (code == mergix_test::no_exfat_disk) {
        GTEST_SKIP() << mergix_test::no_exfat_words;
    }
    EXPECT_EQ(code, 0);
}

// In a pieces' folder shared with another user (0777, not sticky), who swaps the hidden temporary of a new
// piece for a link to the user's private notes just before the pieces are put in place: the link is never
// taken for the piece, the split says so, and everything is as it was: the notes byte for byte and mode for
// mode, the earlier pieces it was to replace and the one it was to remove.
TEST(split_file, a_new_pieces_temporary_swapped_for_a_link_fails_the_split_and_keeps_the_earlier_one) {
    if (!mergix_test::can_act_as_other_user()) {
        GTEST_SKIP() << "another user can be taken only by the administrator";
    }
    // Outside the build folder, which the other user may not be able to reach (a clone in a private folder).
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString folder = scratch.path();
    const std::string root = QFile::encodeName(folder).toStdString();
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    const std::string vault = root + "/private";
    const std::string notes = vault + "/notes.txt";
    std::filesystem::create_directories(vault);
    ASSERT_EQ(::chmod(vault.c_str(), 0700), 0);
    write_file(QString::fromStdString(vault), "notes.txt", "the user's own notes");
    ASSERT_EQ(::chmod(notes.c_str(), 0600), 0);
    const mode_t umask_before = ::umask(022);
    const QString in = write_file(folder, "x.txt", crlf(numbered("", 4)));
    const QDir pieces(QDir(folder).filePath("Split Files from x"));
    QDir().mkpath(pieces.path());
    ASSERT_EQ(::chmod(QFile::encodeName(pieces.path()).constData(), 0777), 0);
    for (const int k : {1, 2, 5}) {
        write_file(pieces.path(), QString("x_00%1.txt").arg(k), "old " + QByteArray::number(k));
    }
    struct file_state {
        std::string bytes;
        mode_t mode = 0;
        bool operator==(const file_state&) const = default;
    };
    const auto state_of = [](const QString& path) {
        struct stat st {};
        const bool there = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
        return file_state{!there                ? "(none)"
                          : S_ISLNK(st.st_mode) ? "(link)"
                                                : read_file(path).toStdString(),
                          static_cast<mode_t>(st.st_mode & 07777)};
    };
    const QString notes_path = QString::fromStdString(notes);
    const file_state notes_before = state_of(notes_path);
    std::map<int, file_state> earlier;
    for (const int k : {1, 2, 5}) {
        earlier[k] = state_of(pieces.filePath(QString("x_00%1.txt").arg(k)));
    }
    // The last piece is new, where none stands: it is put in place without a look at its name first.
    bool swapped = false;
    job_handlers h;
    h.ask_yes_no = split_answers();
    h.progress = [&](const job_progress&) {
        for (const QString& name :
             pieces.entryList({".x_004.txt.mergix-tmp-*"}, QDir::Files | QDir::Hidden)) {
            const std::string temporary = QFile::encodeName(pieces.filePath(name)).toStdString();
            swapped = swapped || mergix_test::as_other_user([&] {
                          return ::rename(temporary.c_str(), (temporary + ".taken").c_str()) == 0 &&
                                 ::symlink(notes.c_str(), temporary.c_str()) == 0;
                      });
        }
    };
    const job_result r = run_job(split_job({"1", false}, in), h);
    ::umask(umask_before);
    ASSERT_TRUE(swapped);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Unable to write x_004.txt: something else was put at its name meanwhile.");
    EXPECT_EQ(state_of(notes_path), notes_before);
    for (const auto& [k, before] : earlier) {
        EXPECT_EQ(state_of(pieces.filePath(QString("x_00%1.txt").arg(k))), before) << k;
    }
    EXPECT_EQ(state_of(pieces.filePath("x_003.txt")).bytes, "(none)");
    // What the other user put there stays theirs, and no piece is told as written.
    EXPECT_EQ(state_of(pieces.filePath("x_004.txt")).bytes, "(link)");
    EXPECT_TRUE(r.outputs.isEmpty());
}

TEST(line_conversions, convert_lines_and_rows) {
    struct conversion_case {
        const char* name;
        conversion kind;
        conversion_settings settings;
        QByteArray input;
        QByteArray expected;
        const char* message;
    };
    const conversion_case cases[] = {
        {"three lines a row",
         conversion::line_to_tab,
         {"3"},
         "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng",
         crlf({"a\tb\tc", "d\te\tf", "g"}),
         "in_tab.txt : Created with 3 rows and 3 columns."},
        {"blank lines end rows",
         conversion::line_to_tab,
         {""},
         "a\nb\n\nc",
         crlf({"a\tb", "c"}),
         "in_tab.txt : Created with 2 rows and 2 columns."},
        {"two blank lines give an empty row",
         conversion::line_to_tab,
         {""},
         "a\n\n\nb",
         crlf({"a", "", "b"}),
         "in_tab.txt : Created with 3 rows and 1 columns."},
        {"a blank line at the start",
         conversion::line_to_tab,
         {"abc"},
         "\na",
         crlf({"", "a"}),
         "in_tab.txt : Created with 2 rows and 1 columns."},
        {"a blank line as a value",
         conversion::line_to_tab,
         {"2.9"},
         "a\n\nb",
         crlf({"a\t", "b"}),
         "in_tab.txt : Created with 2 rows and 2 columns."},
        {"a negative count makes one row",
         conversion::line_to_tab,
         {"-1"},
         "a\nb\n\nc",
         "a\tb\t\tc",
         "in_tab.txt : Created with 1 rows and 4 columns."},
        {"tab to line",
         conversion::tab_to_line,
         {},
         "a\tb\r\nc",
         crlf({"a", "b", "c"}),
         "in_line.txt : Created with 2 sets of data.\rMaximum lines : 2"},
        {"tab to line with separators",
         conversion::tab_to_line,
         {"", false, true},
         "a\tb\r\nc",
         crlf({"a", "b", "", "c"}),
         "in_line.txt : Created with 2 sets of data.\rMaximum lines : 2"},
        {"blank values left out",
         conversion::tab_to_line,
         {},
         "\tx\t\ty",
         crlf({"x", "y"}),
         "in_line.txt : Created with 1 sets of data.\rMaximum lines : 2"},
        {"blank values kept",
         conversion::tab_to_line,
         {"", true},
         "\tx\t\ty",
         crlf({"", "x", "", "y"}),
         "in_line.txt : Created with 1 sets of data.\rMaximum lines : 4"},
        {"an empty set keeps its line",
         conversion::tab_to_line,
         {"", false, true},
         "a\n\nb",
         crlf({"a", "", "", "", "b"}),
         "in_line.txt : Created with 3 sets of data.\rMaximum lines : 1"},
        {"number to tab",
         conversion::number_to_tab,
         {},
         "1234\n56",
         crlf({"1234\t1\t2\t3\t4", "56\t5\t6"}),
         "in_tab.txt : Created with 2 rows and 5 columns."},
        {"characters, not bytes",
         conversion::number_to_tab,
         {},
         "é7\n",
         "é7\té\t7",
         "in_tab.txt : Created with 1 rows and 3 columns."},
        {"an empty file",
         conversion::tab_to_line,
         {},
         "",
         "",
         "in_line.txt : Created with 0 sets of data.\rMaximum lines : 1"},
        {"an empty file to tab",
         conversion::number_to_tab,
         {},
         "",
         "",
         "in_tab.txt : Created with 0 rows and 0 columns."},
    };
    for (const conversion_case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = fresh_folder();
        const QString in = write_file(folder, "in.data.txt", c.input);
        const auto r = run_with(conversion_job(c.kind, c.settings, in));
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        EXPECT_EQ(read_file(conversion_output(c.kind, in)), c.expected);
        EXPECT_EQ(r.result.message, QString::fromUtf8(c.message));
    }
    EXPECT_TRUE(conversion_output(conversion::line_to_tab, "/x/.hidden").endsWith("/x/_tab.txt"));
    EXPECT_TRUE(
        conversion_output(conversion::tab_to_line, "/x/report.2019.txt").endsWith("/x/report_line.txt"));
}

TEST(line_conversions, long_files_keep_every_line_across_read_chunks) {
    // Line ends of all three kinds fall on every offset of the reader's chunks.
    QStringList lines;
    QByteArray bytes;
    const char* ends[] = {"\r\n", "\n", "\r"};
    for (int i = 0; i < 60000; ++i) {
        lines << QString("line %1 é").arg(i);
        bytes += lines.last().toUtf8() + ends[i % 3];
    }
    const QString folder = fresh_folder();
    // The same text in UTF-16 after its byte-order mark: characters and line ends fall across the chunks
    // as well.
    QStringEncoder utf16(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    for (const QByteArray& file : {bytes, QByteArray(utf16.encode(QString::fromUtf8(bytes)))}) {
        const QString in = write_file(folder, "big.txt", file);
        const auto r = run_with(conversion_job(conversion::line_to_tab, {"1"}, in));
        EXPECT_EQ(r.result.message, "big_tab.txt : Created with 60000 rows and 1 columns.");
        EXPECT_EQ(read_file(conversion_output(conversion::line_to_tab, in)), crlf(lines));
    }
}

TEST(data_tools, text_in_another_encoding_is_told_and_writes_nothing) {
    // "M\xFCller" in Latin-1 is no UTF-8: read on, it would come out as "M\uFFFDller" in every output.
    const QByteArray latin1 = "Name\r\nAnn\r\nM\xFCller\r\nBo";
    const QString told =
        "Line 3 of in.txt holds bytes that are no UTF-8 text; save it as UTF-8 or UTF-16 and try again.";
    struct tool_case {
        const char* name;
        std::function<job(const QString& in, const QString& folder)> make;
        QStringList left = {"in.txt"}; // the files left in the folder
    };
    const tool_case cases[] = {
        {"row wise",
         [](const QString& in, const QString& folder) {
             return combine_job(combine_mode::row_wise, {in}, "", QDir(folder).filePath("datac.txt"));
         }},
        {"append",
         [](const QString& in, const QString& folder) {
             return combine_job(combine_mode::append, {in}, "", QDir(folder).filePath("datac.txt"));
         }},
        {"interleave",
         [](const QString& in, const QString& folder) {
             return combine_job(combine_mode::interleave, {in}, "", QDir(folder).filePath("datac.txt"));
         }},
        {"collate",
         [](const QString& in, const QString& folder) {
             return collate_job(collate_settings{}, in, QDir(folder).filePath("data.txt"));
         }},
        {"split", [](const QString& in, const QString&) { return split_job(split_settings{}, in); }},
        {"line to tab",
         [](const QString& in, const QString&) {
             return conversion_job(conversion::line_to_tab, conversion_settings{}, in);
         }},
        {"vCards",
         [](const QString& in, const QString& folder) {
             vcard_settings s;
             s.rows[0].field_id = "0";
             s.data_file = in;
             return vcard_job(s, vcard_form::card, QDir(folder).filePath("address"));
         }},
    };
    for (const tool_case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = fresh_folder();
        const QString in = write_file(folder, "in.txt", latin1);
        const auto r = run_with(c.make(in, folder), {false});
        EXPECT_FALSE(r.result.ok);
        EXPECT_TRUE(r.result.message.startsWith(told)) << r.result.message.toStdString();
        // No output, no piece, no card holds the line.
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        QStringList left;
        while (it.hasNext()) {
            left << QFileInfo(it.next()).fileName();
        }
        left.sort();
        EXPECT_EQ(left, c.left);
    }
    // A heading line that is no text is told before the heading question, which would show it garbled.
    for (const bool split : {false, true}) {
        const QString folder = fresh_folder();
        const QString in = write_file(folder, "in.txt", "N\xE4me\r\nAnn");
        const auto r =
            run_with(split ? split_job(split_settings{}, in)
                           : collate_job(collate_settings{}, in, QDir(folder).filePath("data.txt")));
        EXPECT_TRUE(r.questions.isEmpty()) << r.questions.join('|').toStdString();
        EXPECT_EQ(
            r.result.message,
            "Line 1 of in.txt holds bytes that are no UTF-8 text; save it as UTF-8 or UTF-16 and try again.");
    }
    // UTF-16 without its byte-order mark, either order, is told by name rather than read as NULs.
    for (const QStringConverter::Encoding order : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        const QString folder = fresh_folder();
        const QString in =
            write_file(folder, "in.txt", QStringEncoder(order).encode(QStringLiteral("Name\r\nAnn")));
        for (const combine_mode mode : {combine_mode::row_wise, combine_mode::append}) {
            const auto r = run_with(combine_job(mode, {in}, "", QDir(folder).filePath("datac.txt")));
            EXPECT_EQ(r.result.message,
                      "in.txt looks like UTF-16 text without its byte-order mark; save it as "
                      "UTF-8, or as UTF-16 with the mark, and try again.");
            EXPECT_FALSE(QFile::exists(QDir(folder).filePath("datac.txt")));
        }
    }
    // A letter cut short at the very end of an appended file is told too.
    const QString folder = fresh_folder();
    const QString a = write_file(folder, "a.txt", "x\r\ny");
    const QString b = write_file(folder, "b.txt", "1\r\n2\r\nCaf\xC3");
    const auto r =
        run_with(combine_job(combine_mode::append, {a, b}, "", QDir(folder).filePath("datac.txt")));
    EXPECT_EQ(
        r.result.message,
        "Line 3 of b.txt holds bytes that are no UTF-8 text; save it as UTF-8 or UTF-16 and try again.");
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("datac.txt")));
}

// A split that runs out of memory (a record too long to hold under the limit) says so naming the folder of
// its pieces, and leaves neither the folder nor a piece.
TEST(split_file, running_out_of_memory_names_the_pieces_folder) {
    const QString folder = fresh_folder();
    const QString in = QDir(folder).filePath("big.txt");
    {
        QFile big(in);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write("Head\r\nshort\r\n");
        big.write(QByteArray(24 << 20, 'x'));
        big.write("\r\nlast\r\n");
    }
    const int code = mergix_test::in_child_with_memory_limit(std::uint64_t{16} << 20, [&] {
        const auto r = run_with(split_job({"1", false}, in), {true});
        if (r.result.message != "The job stopped: there is not enough memory to write Split Files from big. "
                                "Nothing of what it had not finished was kept.") {
            std::fprintf(stderr, "split: %s\n", r.result.message.toUtf8().constData());
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"big.txt"});
    QFile::remove(in);
}

// A folder at the name of a text tool's output refuses the job before its heading question and before any
// record is read, as a link or a read-only file there does; the folder stays as it was.
TEST(data_tools, a_folder_at_the_output_refuses_before_any_question) {
    const QString folder = fresh_folder();
    const QString out = QDir(folder).filePath("out.txt");
    QDir().mkpath(out);
    write_file(out, "inner.txt", "the user's file");
    const QString in = write_file(folder, "in.txt", crlf({"Name", "Ana", "Bo"}));
    const struct {
        const char* name;
        job j;
        QString refused;
    } cases[] = {
        {"collate", collate_job({"1", "1", false}, in, out), "out.txt"},
        {"combine", combine_job(combine_mode::row_wise, {in, in}, "", out), "out.txt"},
        {"line to tab", conversion_job(conversion::line_to_tab, {}, in), "in_tab.txt"},
    };
    QDir().mkpath(QDir(folder).filePath("in_tab.txt"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = run_with(c.j, {true});
        EXPECT_FALSE(r.result.ok);
        EXPECT_EQ(r.result.message, "Unable to write " + c.refused + ": a folder has that name.");
        EXPECT_TRUE(r.questions.isEmpty()) << r.questions.join(" | ").toStdString();
    }
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"inner.txt"});
    EXPECT_EQ(read_file(QDir(out).filePath("inner.txt")), "the user's file");
}
