// Hostile input through the designer's readers: job settings scripts (whole, cut short, garbled, in both
// section forms), colour cells, variable references, conditions and data files. Every call returns in
// bounded time with a usable result; a failed save leaves the user's file as it was.
#include "data/data_file_reader.h"
#include "data/data_viewer.h"
#include "designer/job_script.h"
#include "job/color_cell.h"
#include "job/condition_filter.h"
#include "job/job_snapshot.h"
#include "job/variable_references.h"
#include "job_test_support.h"
#include "support/hang_limit.h"
#include "support/robust_texts.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace mergix;
using mergix_test::hostile_texts;
using mergix_test::make_form;
using mergix_test::seconds_since;

namespace {

// The cells carry the characters the script itself uses as marks, such as | and ~ in the first
// row's text and in the constants, so a writer that failed to escape them would yield a script
// that splits in the wrong places. The job has exactly two rows; the size limits in the cut test
// count on that.
job_form sample_job() {
    job_form form = make_form();
    form.job.elements.push_back(make_element_row({"Text", "10", "20", "LB", "0", "", "", "Hello [Name]|~#\t^",
                                                  "Helvetica*Bold", "12", "0 0 0 1,None,.25,100,100,0", ""}));
    form.job.elements.push_back(make_element_row(
        {"QR Code", "5+3,10,0", "-10", "CC", "90", "20", "2", "[Code]", "", "", "", "[Qty]>5"}));
    form.job.settings.cols = "3";
    form.job.settings.rows = "2";
    form.job.orientation = {"90", "0"};
    form.job.constants = {{"A", "1~2"}, {"B#", "x|y"}};
    return form;
}

// The QFile closes as it leaves scope, so the bytes are on disk before a caller reads the path.
// The open is checked with EXPECT because a fatal ASSERT cannot be used in a function that returns
// a value.
QString write_bytes(const std::string& name, const QByteArray& bytes) {
    const QString path = QString::fromStdString(mergix_test::output_path(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// The element rows and settings of a loaded job are usable: every row has its twelve cells, the snapshot of
// the job can be taken.
void expect_usable(const job_form& form, const std::string& what) {
    for (const element_row& row : form.job.elements) {
        EXPECT_EQ(row.size(), static_cast<size_t>(element_columns)) << what;
    }
    // The snapshot is taken with no data records. Its v_count is the last row index rather than a
    // count: two rows give 1, and a job whose script gave no rows gives -1.
    const job_snapshot m = load_memory(form.job, {});
    EXPECT_EQ(m.v_count, static_cast<int>(form.job.elements.size()) - 1) << what;
}

} // namespace

// Feeds all prefixes of a valid items line, from the empty one to the whole line, to the three
// loaders. The two that replace start from a fresh form; the appending one starts from the two
// sample rows, so it may end with 2 + 2 = 4 rows at most.
TEST(RobustJobScript, ItemsLineCutAtEveryCharacterLoads) {
    const QString line = write_items_line(sample_job().job);
    const auto start = std::chrono::steady_clock::now();
    for (qsizetype cut = 0; cut <= line.size(); ++cut) {
        const QString part = line.left(cut);
        job_form full = make_form();
        load_script(full, part);
        EXPECT_LE(full.job.elements.size(), 2u);
        job_form old = make_form();
        load_script_old(old, part);
        job_form appended = sample_job();
        append_script(appended, part);
        EXPECT_LE(appended.job.elements.size(), 4u);
        // Snapshots are checked at every fiftieth cut and at the whole line, which keeps the loop
        // quick while the loaders still see each prefix.
        if (cut % 50 == 0 || cut == line.size()) {
            expect_usable(full, "cut at " + std::to_string(cut));
            expect_usable(old, "old, cut at " + std::to_string(cut));
        }
    }
    EXPECT_LT(seconds_since(start), 30);
}

// First gives the hostile text as the whole script, then as the value of one known key at a time,
// so that the parsing of a single setting is reached even where the text would not split into
// items.
TEST(RobustJobScript, HostileItemsAndValuesLoad) {
    const QStringList keys = {"variable_box",
                              "num_start",
                              "digits",
                              "font_name",
                              "text_color_picker",
                              "stroke_color_picker",
                              "start",
                              "colrow",
                              "reg_mark",
                              "rm_align",
                              "cols",
                              "rows",
                              "layout",
                              "orientation",
                              "konstants",
                              "cell_escape",
                              "stroke_opacity",
                              "sheetx",
                              "pg_set"};
    for (const QString& text : hostile_texts(3, 150)) {
        job_form form = make_form();
        load_script(form, text);
        job_form old = make_form();
        load_script_old(old, text);
        if (text.size() < 1000) {
            expect_usable(form, text.toStdString());
        }
    }
    for (const QString& text : hostile_texts(4, 150, 1 << 16)) {
        for (const QString& key : keys) {
            job_form f = make_form();
            // The two leading items are read before the key under test, so its value is handled
            // with cell_escape and layout already set. For those two keys the item simply comes
            // twice, the hostile value last.
            load_script(f, QStringLiteral("cell_escape~1|layout~1|") + key + QLatin1Char('~') + text +
                               QLatin1Char('|'));
            // The old reader loads into the form the new one has just filled, so it also has to
            // cope with whatever state the first load left; the check below covers the outcome of
            // both.
            load_script_old(f, key + QLatin1Char('~') + text + QLatin1Char('|'));
            if (text.size() < 1000) {
                expect_usable(f, key.toStdString() + " " + text.toStdString());
            }
        }
    }
}

// A grid of 999999 by 999999 asks for 999998000001 places, and the empty orientation list names no
// turn for them. Loading keeps the number as typed; it is the snapshot that has to hold the list
// down to a million entries, and to at least one.
TEST(RobustJobScript, HugeSettingsGiveABoundedSnapshot) {
    job_form form = make_form();
    load_script(form, QStringLiteral("layout~1|cols~999999|rows~999999|orientation~|"));
    EXPECT_EQ(form.job.settings.cols, QStringLiteral("999999"));
    const auto start = std::chrono::steady_clock::now();
    const job_snapshot m = load_memory(form.job, {});
    EXPECT_LT(seconds_since(start), mergix_test::hang_limit_seconds(0.2));
    EXPECT_LE(m.m_orient.size(), 1000000u);
    EXPECT_FALSE(m.m_orient.empty());

    // Values beyond the usual number ranges: 1e400 overflows a double, 400 nines do too, and -3e10
    // does not fit 32 bits. Three orientations given still make three entries, whatever each one
    // turns into, and the huge grid above no longer sets the size.
    form.job.orientation = {QStringLiteral("1e400"), QString(400, QLatin1Char('9')), QStringLiteral("-3e10")};
    EXPECT_EQ(load_memory(form.job, {}).m_orient.size(), 3u);
}

TEST(RobustJobScript, FilesOfEveryShapeAreReadOrRefused) {
    const QByteArray good = write_script(sample_job().job).toUtf8();
    // The array holding NUL bytes is built with its length, 13 + 2 + 3 + 2 = 20, because a plain
    // literal would end at the first NUL. Cutting the good script in half may stop inside an item,
    // and doubling it puts a second header in the middle of the data.
    const QList<QByteArray> files = {
        "",
        "\r\n",
        "variable_data",
        "variable_data\r",
        "variable_data\r\rvariable_box~x|",
        "\xEF\xBB\xBFvariable_data\r\nnum_start~5|",
        "VARIABLE_DATA\nnum_start~5",
        QByteArray("variable_data\r\n\0\0\0|~", 20),
        "variable_data\r\n\xFF\xFE\xC3\x28\xED\xA0\x80|num_start~\xF0\x9F|",
        good.left(good.size() / 2),
        good + good,
        "variable_data\r\n" + QByteArray(3 << 20, '~'),
    };
    int n = 0;
    for (const QByteArray& bytes : files) {
        const QString path = write_bytes("script_" + std::to_string(++n) + ".txt", bytes);
        for (const bool old : {false, true}) {
            job_form form = make_form();
            const script_result r = load_script_file(form, path, old);
            // The file was written just above, so a failure to open it would be a wrong answer;
            // any other refusal is allowed.
            EXPECT_NE(r, script_result::cannot_open) << n;
            if (r != script_result::done) {
                // Forms are compared through their written scripts: a refused file must leave the
                // form equal to a fresh one, with no settings taken over from the part read before
                // the refusal.
                EXPECT_EQ(write_script(form.job), write_script(make_form().job)) << n; // left as it was
            }
            expect_usable(form, "file " + std::to_string(n));
        }
    }
}

TEST(RobustJobScript, FailedSaveKeepsTheUserFile) {
    const QString folder = QString::fromStdString(mergix_test::output_path("locked"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/job.txt");
    {
        // The inner scope closes the file, so its content is complete before the folder is locked.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("variable_data\r\nnum_start~7|\r\n");
    }
    // Taking the write right from the folder stops files being created or renamed in it, while the
    // file inside keeps its own rights. A save that goes through a new file beside the old one
    // therefore fails at that step.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // A privileged user is not held back by permission bits. The probe finds out whether the lock
    // works here, and the checks that depend on it run just in that case.
    const bool locked = !QFile(folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly);
    const script_result r = save_script_file(sample_job().job, path);
    // The rights come back before any fatal check can leave the test, or the folder would stay
    // locked for the next run.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (locked) {
        EXPECT_EQ(r, script_result::cannot_write);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    if (locked) {
        EXPECT_EQ(f.readAll(), QByteArray("variable_data\r\nnum_start~7|\r\n"));
    }
    // This needs no permission bits, so it holds for a privileged user too: a missing folder is
    // reported, not created.
    EXPECT_EQ(save_script_file(sample_job().job, folder + QStringLiteral("/missing/job.txt")),
              script_result::cannot_write);
}

// Save Settings and the data viewer's save write over no link (to a file elsewhere, or to nothing), no
// read-only file, no folder and no named pipe: each says why in the words of every failed write, and the file
// at the name, and the one a link leads to, stay as they were.
TEST(RobustJobScript, SavesWriteOverNoLinkNorReadOnlyFile) {
    namespace fs = std::filesystem;
    const std::string folder = mergix_test::output_path("named");
    const std::string elsewhere = mergix_test::output_path("elsewhere");
    // Leftovers of an earlier run would make creating the links and the pipe fail.
    fs::remove_all(folder);
    fs::remove_all(elsewhere);
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    const std::string proof = elsewhere + "/kept.txt";
    const std::string name = folder + "/job.txt";
    // symlink_status looks at the name itself, without following a link. A folder and a link to
    // nothing both fail to open and read as "(none)".
    const auto read = [](const std::string& path) {
        if (fs::is_fifo(fs::symlink_status(path))) {
            return std::string("(pipe)"); // opening it would wait for a writer
        }
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(none)");
    };
    const auto keep = [](const std::string& path) {
        QFile f(QString::fromStdString(path));
        if (f.open(QIODevice::WriteOnly)) {
            f.write("kept");
        }
    };
    data_records records;
    records.field_names = {QStringLiteral("Name")};
    // Brings the two save functions, one with a result code and a reason by pointer, the other
    // with a result object, to one shape, so that the same targets and the same expected words
    // serve both.
    struct saver {
        const char* what;
        std::function<QString(const QString&)> save; // the reason it gives, empty when it saved
    };
    const saver savers[] = {
        {"Save Settings",
         [](const QString& path) {
             QString why;
             return save_script_file(sample_job().job, path, &why) == script_result::done ? QString() : why;
         }},
        {"data viewer",
         [&records](const QString& path) {
             const result<void> r = save_records(path, records);
             // Takes what follows the first ": " and drops the last character, so a message of the
             // form "name: the file is read-only." gives "the file is read-only". A later ": "
             // within the reason is kept.
             return r ? QString() : r.message().section(QStringLiteral(": "), 1).chopped(1);
         }},
    };
    struct target {
        const char* what;
        std::function<void()> make;
        std::string why;
    };
    // Each make runs with nothing at the name and no proof file, as the loop below clears both
    // first. The link to nothing depends on that: it differs from the first target just by not
    // writing proof.
    const target targets[] = {
        {"a link to a file elsewhere",
         [&] {
             keep(proof);
             fs::create_symlink(proof, name);
         },
         "it is a link to " + proof},
        {"a link to nothing", [&] { fs::create_symlink(proof, name); }, "it is a link to " + proof},
        {"a read-only file",
         [&] {
             // The content goes in before the write right is taken away; the other order would
             // leave nothing able to write it.
             keep(name);
             fs::permissions(name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         "the file is read-only"},
        {"a folder", [&] { fs::create_directories(name); }, "a folder has that name"},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0); },
         "it is a pipe or a device, not a file"},
    };
    for (const saver& s : savers) {
        for (const target& t : targets) {
            fs::remove_all(name); // a link, not what it leads to
            // Without this, the file made for the first target would still be there for the
            // second, whose link would then lead to something.
            fs::remove(proof);
            t.make();
            // Gives "kept" for the link to a file and for the read-only file, "(none)" for the
            // link to nothing and for the folder, and "(pipe)" for the pipe.
            const std::string before = read(name);
            EXPECT_EQ(s.save(QString::fromStdString(name)).toStdString(), t.why) << s.what << ", " << t.what;
            EXPECT_EQ(read(name), before) << s.what << ", " << t.what;
            // The proof file may exist in one case, the link to a file: there the name reads
            // "kept" and is a link. For the link to nothing the name reads "(none)", so a save
            // that wrote through the link and created proof fails here. A save that replaced the
            // first link by a plain file fails too, since the name is then no link while proof
            // exists.
            EXPECT_EQ(fs::exists(proof), before == "kept" && fs::is_symlink(name))
                << s.what << ", " << t.what;
        }
    }
}

TEST(RobustColorCell, HostileCellsAndDescriptions) {
    for (const QString& text : hostile_texts(5, 200)) {
        // The results of these two calls are dropped; the point is that they return at all on such
        // text.
        color_cell_head(text);
        is_gradient_cell(text);
        // The text stands in two values of an otherwise well-formed description. It may itself
        // contain % or @ and so add items, which is why the loop checks the shape of the keys and
        // not their number.
        const QString spec = QStringLiteral("linear@1%radial@0%ang_menu@0%ang_rad@") + text +
                             QStringLiteral("%gradient_box@") + text + QStringLiteral("%text_col@Gradient");
        for (const gradient_item& item : gradient_items(spec)) {
            EXPECT_FALSE(item.key.contains(QLatin1Char('%')));
        }
        gradient_items(text);
        for (const gradient_stop& stop : parse_gradient_stops(text)) {
            EXPECT_FALSE(stop.color.contains(QLatin1Char('$')));
        }
    }
    // Fewer than two stops, negative counts included, give no positions; from two on there is one
    // per stop. The flag is true for 0, 2 and 1000 and false for -5, 1 and 3, and has no say in
    // the count.
    for (const int n : {-5, 0, 1, 2, 3, 1000}) {
        const QStringList positions = gradient_positions(n, n % 2 == 0);
        EXPECT_EQ(positions.size(), n < 2 ? 0 : n);
    }
}

TEST(RobustReferences, HostileTextsResolveInBoundedTime) {
    resolve_settings s;
    s.field_names = {"Name", "Qty"};
    // The numeric settings are texts, so they can hold what no number type does: 400 digits, an
    // exponent past double, counts past 64 bits, and "nan".
    s.digits = QString(400, QLatin1Char('9'));
    s.skip = QStringLiteral("1e400");
    s.pg_qty = QStringLiteral("999999999999999999999");
    s.rows = QStringLiteral("-999999999999999999999");
    s.cols = QStringLiteral("nan");
    name_map vars;
    // A variable that names itself twice doubles with each round of replacement: after 20 rounds
    // there would be 1048576 references. The resolver has to stop this by itself, and the length
    // limit below shows whether it did.
    vars.set(QStringLiteral("self"), QStringLiteral("[self][self]"));
    text_resolver resolver(s, vars);
    run_counters c;
    const QStringList record = {QStringLiteral("[x]"), QStringLiteral("]]][[[")};
    QStringList texts = hostile_texts(9, 300, 1 << 20);
    for (const char* name : {"$number+", "$number-1e400", "$counter+999999999999999999999", "$counter=-1e400",
                             "$skip", "$skip-", "$enumber", "$number", "$row", "$col", "$pagefb", "$stack",
                             "$all-$Name", "self", "$counter-", "$number+99999999999999999999"}) {
        texts << QStringLiteral("[") + QLatin1String(name) + QStringLiteral("]");
    }
    // Two shapes that punish rescanning: about a million opening marks with a single closing one,
    // and a name of a million letters followed by 20000 closing marks. A search that starts over
    // at each mark would take quadratic time.
    texts << QString(1 << 20, QLatin1Char('[')) + QStringLiteral("x]")
          << QStringLiteral("[") + QString(1 << 20, QLatin1Char('a')) + QString(20000, QLatin1Char(']'));
    const auto start = std::chrono::steady_clock::now();
    for (const QString& text : texts) {
        const auto one = std::chrono::steady_clock::now();
        std::vector<char> mask;
        const QString out = resolver.get_text(text, record, c, &mask);
        // The mask runs parallel to the resolved text, one entry per character, and not to the
        // text that went in.
        EXPECT_EQ(mask.size(), static_cast<size_t>(out.size()));
        // Replacement may lengthen a short text to 2097152 characters at most; a longer input may
        // keep its own length.
        EXPECT_LE(out.size(), std::max<qsizetype>(text.size(), 2 << 20)) << text.left(40).toStdString();
        get_filter(resolver, text, record, c);
        // Generous for sanitizer builds: a hang never ends, a slow pass over a 1M text takes seconds.
        EXPECT_LT(seconds_since(one), 60) << text.left(40).toStdString();
    }
    EXPECT_LT(seconds_since(start), 120);
}

TEST(RobustReferences, OddMarkersResolve) {
    // Pairs that break the usual assumptions: an empty start, start and end alike, a start of two
    // characters, the usual marks swapped, an end that begins with the start, and a letter that is
    // also a field's name.
    const std::pair<const char*, const char*> markers[] = {{"", "]"},   {"|", "|"},   {"[[", "]"}, {"]", "["},
                                                           {"~", "~~"}, {"\t", "\t"}, {"a", "a"}};
    for (const auto& [from, to] : markers) {
        resolve_settings s;
        s.v_start = QString::fromLatin1(from);
        s.v_end = QString::fromLatin1(to);
        s.field_names = {"a", "Name"};
        name_map vars;
        // The variable refers to itself in the markers under test, for instance "[[x]" for the
        // third pair, so the endless case is tried with all of them.
        vars.set(QStringLiteral("x"),
                 QString::fromLatin1(from) + QStringLiteral("x") + QString::fromLatin1(to));
        text_resolver resolver(s, vars);
        run_counters c;
        for (const QString& text : hostile_texts(19, 100, 1 << 14)) {
            std::vector<char> mask;
            const QString out =
                resolver.get_text(text, QStringList{QStringLiteral("a|a"), QStringLiteral("[x]")}, c, &mask);
            EXPECT_EQ(mask.size(), static_cast<size_t>(out.size())) << from << " " << to;
        }
    }
}

TEST(RobustConditions, HostileConditionsSplitWithinTheText) {
    for (const QString& text : hostile_texts(17, 300, 1 << 20)) {
        // The mask covers half of the text, 2 entries for 5 characters, so the split has to cope
        // with positions that have no entry.
        const condition_parts p = split_condition(text, std::vector<char>(size_t(text.size() / 2), 1));
        // The three parts are pieces of the text that do not overlap; together they can be shorter
        // than it but not longer.
        EXPECT_LE(p.left.size() + p.right.size() + p.op.size(), text.size());
        compare_condition(p.left, p.op, p.right);
    }
}

TEST(RobustDataFile, HostileFilesAreReadWhole) {
    // One line of 3 MiB with a single tab in its middle, hence two very long fields.
    QByteArray long_line(3 << 20, 'x');
    long_line[long_line.size() / 2] = '\t';
    // The byte order mark is a literal of its own because a hex escape takes in all hex digits
    // after it: joined, the "a" or "c" that follows would become part of the escape.
    const QList<QByteArray> files = {
        "",
        "\n",
        "\r\r\r",
        "a\rb\rc",
        QByteArray("a\0b\tc\0\nd\0", 10),
        "\xEF\xBB\xBF"
        "a\tb\n\xEF\xBB\xBF"
        "c\td\n",
        "\xFF\xFE\x00",
        "\xC3\x28\xED\xA0\x80\xF0\x9F\n\xE2\x82",
        "\"open quote\n\"\"\n,,,\n\"",
        "\"" + QByteArray(1 << 20, ',') + "\n",
        long_line,
        long_line + "\r\n" + long_line,
        QByteArray(1 << 20, '\n'),
        QByteArray(1 << 20, '\r'),
    };
    // 2147483648 is one more than a 32-bit int holds. The forms with a star are tried well formed,
    // with a column far out of range, and with one side or both missing or not a number.
    const QStringList groups = {
        "1",   "3", "0",   "-5", "999999999999999999999", "2147483648", "1e400", "3*1", "0*999999999999",
        "2*x", "*", "1**", "nan"};
    const QStringList separators = {"", ",", ";", "||", "\t"};
    int n = 0;
    for (const QByteArray& bytes : files) {
        const QString path = write_bytes("data_" + std::to_string(++n) + ".txt", bytes);
        for (const QString& encoding :
             {QStringLiteral("UTF8"), QStringLiteral("UTF16"), QStringLiteral("ASCII"),
              QStringLiteral("MacRoman"), QStringLiteral("bogus")}) {
            for (const QString& group : groups) {
                for (const QString& sep : separators) {
                    // The big files once per reader: plain, grouped by count and by key, Tab and CSV.
                    if (bytes.size() > 4096 &&
                        (encoding != QStringLiteral("UTF8") ||
                         (sep != QString() && sep != QStringLiteral(",")) ||
                         (group != QStringLiteral("1") && group != QStringLiteral("999999999999999999999") &&
                          group != QStringLiteral("0*999999999999")))) {
                        // A small file goes through 5 encodings, 13 groups and 5 separators, 325
                        // reads; a big one keeps 1 x 3 x 2 = 6 of them. An empty separator
                        // compares equal to QString(), so it counts among the two kept.
                        continue;
                    }
                    data_read_settings s;
                    s.encoding = encoding;
                    s.field_sep = sep;
                    s.text_sep = QStringLiteral("\"");
                    s.group = group;
                    const auto one = std::chrono::steady_clock::now();
                    // The callback answers yes for files of even number and no for the others, so
                    // a file gets the same answer in all its reads.
                    const data_read_result r =
                        read_data_file(path, s, [&](const QString&) { return n % 2 == 0; });
                    EXPECT_LT(seconds_since(one), 30) << n << " " << group.toStdString();
                    if (r.ok) {
                        EXPECT_LE(r.records.field_names.size(), 4 << 20) << n << " " << group.toStdString();
                    } else {
                        // A refused read has to say why.
                        EXPECT_FALSE(r.message.isEmpty());
                    }
                }
            }
        }
    }
}

// Both lines fall into one group, so there is one row and the longest group is 2. Names for the
// full size asked, over two columns, would be 1999999998; the reader has to cap them near ten
// thousand.
TEST(RobustDataFile, HugeGroupSizeGivesBoundedFieldNames) {
    const QString path = write_bytes("small.txt", "a\t1\nb\t2\n");
    data_read_settings s;
    s.group = QStringLiteral("999999999");
    const auto start = std::chrono::steady_clock::now();
    const data_read_result r = read_data_file(path, s, [](const QString&) { return false; });
    EXPECT_LT(seconds_since(start), mergix_test::hang_limit_seconds(0.2));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.records.rows.size(), 1u);
    EXPECT_EQ(r.longest_group, 2);
    EXPECT_LE(r.records.field_names.size(), 10002);
    // The names count through the group for the first column, and go past the longest group found:
    // "Fld1(3)" exists although no group has a third record.
    EXPECT_EQ(r.records.field_names.mid(0, 3), (QStringList{"Fld1(1)", "Fld1(2)", "Fld1(3)"}));
}
