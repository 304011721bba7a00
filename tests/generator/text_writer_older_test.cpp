// The older form of the text writer beside the current one: where the two differ, and that they draw the
// same wherever they do not.
#include "generator/pdf_draw_target.h"
#include "generator/writers/font_style.h"
#include "generator/writers/text_writer.h"
#include "pdf/document.h"
#include "pdf/pdf_tools.h"
#include "recording_target.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace mergix::generator;
using mergix_test::recording_target;
using mergix_test::written_text;

namespace {

// A text row in points on a 600 x 800 page (the fake font: a character half the size wide, a blank a
// quarter).
writer_context text_row(const QString& type, const QString& x, const QString& y, const QString& align,
                        const QString& width, const QString& leading, const QString& text,
                        const QString& size = QStringLiteral("10"),
                        const QString& colour = QStringLiteral("0 0 0 1,None,0,100,100,0")) {
    writer_context c;
    c.row = {type, x,      y, align, QStringLiteral("0"), width, leading, text, QStringLiteral("Sans*Normal"),
             size, colour, {}};
    c.page_width = 600;
    c.page_height = 800;
    c.unit = QStringLiteral("pt");
    return c;
}

// What the other code left for the older form: the row's own font and no factor, as the current writer
// leaves them after a row in the same font.
const text_measure_state as_left{{QStringLiteral("Sans"), style_normal, 10}, 1.0};

// Each text written: where, at what size and in which family.
QString drawn(const std::vector<written_text>& texts) {
    QStringList out;
    for (const written_text& t : texts) {
        out.append(QStringLiteral("%1@%2,%3/%4%5")
                       .arg(t.text, recording_target::n(t.x), recording_target::n(t.y),
                            recording_target::n(t.size),
                            t.family == QLatin1String("Sans") ? QString() : t.family));
    }
    return out.join(QLatin1Char(' '));
}

// The calls that reach the page: measuring selects fonts of its own, which the page never sees.
QStringList page_calls(const recording_target& t) {
    QStringList out;
    for (const QString& call : t.calls) {
        if (!call.startsWith(QLatin1String("font "))) {
            out.append(call);
        }
    }
    return out;
}

} // namespace

// Everything but the points the older form changes: the same rows draw the same texts with the same calls.
TEST(TextWriterOlder, DrawsAsTheCurrentWriterWhereTheyShareTheRules) {
    std::mt19937_64 random_a(7), random_b(7);
    const QString gradient =
        "linear@1%radial@0%ang_menu@0%ang_rad@0%gradient_box@0 0 0 1*0$1 0 0 0*1%text_col@Gradient"
        "%stroke_col@0 0 0 1%stroke_width@0%fill_opacity@50%stroke_opacity@%over_print@0";
    const std::vector<writer_context> rows = {
        text_row("Text", "100", "700", "L", "", "12", "Hello"),
        text_row("Text", "100", "700", "CT", "", "12", "Hello"),
        text_row("H_Text", "100", "700", "R", "", "12", "Hello"),
        text_row("Text", "100", "700", "C", "", "12", "ab|cd|ef"),
        text_row("Text", "100", "700", "LB", "", "12", "ab|cd|ef"),
        text_row("Text", "", "", "L", "", "12", "ab"),
        text_row("Text", "-20", "-30", "L", "", "12", "ab"),
        text_row("Text", "100", "700", "L", "", "-12", "a|b|c"),
        text_row("Text", "100", "700", "L", "", "12,6", "a||  |b"),
        text_row("Text", "100", "700", "L", "", "", "a|b"),
        text_row("Text", "100", "700", "L", "30", "12", "aaa bb cc"),
        text_row("Text", "100", "700", "L", "", "12,,/", "A|B/C"),
        text_row("Text", "300", "400", "L", "", "12", "AB~$fs20~CD~$cc1 0 0 0~E~$ftBold~F~$dc~G"),
        text_row("Text", "100", "700", "CC", "", "12", "with markup~$fnMono~ and a font"),
        text_row("Text Kern", "100", "700", "CC", "10", "", "abcde"),
        text_row("Text Fit", "100", "700", "L", "45", "", "abcd"),
        text_row("Text", "100", "700", "L", "", "30", "abc|ab", "10+2"),
        text_row("Text", "100", "700", "L", "", "12", "abcd", "3+-2"),
        text_row("Text", "100", "700", "L", "20", "12", "abcdefgh|ab", "10", "Random,None,0,100,100,0"),
        text_row("Text", "200", "400", "C", "", "12", "MMMM", "10", gradient),
        text_row("Text", "100", "700", "L", "", "12", "", "10"),
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        writer_context current = rows[i], older = rows[i];
        current.random = &random_a;
        older.random = &random_b;
        recording_target a, b;
        write_var_text(a, current);
        write_var_text1(b, older, as_left);
        EXPECT_EQ(drawn(b.texts), drawn(a.texts)) << "row " << i;
        EXPECT_EQ(page_calls(b), page_calls(a)) << "row " << i;
        EXPECT_EQ(b.depth, 0) << "row " << i;
    }
}

// Each point where the older form differs, on one small row: what it draws, and what the current writer
// draws instead.
TEST(TextWriterOlder, DiffersWhereItsRulesDiffer) {
    struct difference_case {
        const char* name;
        writer_context row;
        text_measure_state left;
        const char* older;
        const char* current;
    };
    const text_measure_state half{{QStringLiteral("Sans"), style_normal, 10}, 0.5};
    const text_measure_state big_default{{QStringLiteral("Sans"), style_normal, 20}, 1.0};
    const difference_case cases[] = {
        {"a factor left by other code halves every measure: the centre moves",
         text_row("Text", "100", "700", "C", "", "12", "Hello"), half, "Hello@93.75,700/10",
         "Hello@87.5,700/10"},
        {"measured at half, a line that would wrap fits",
         text_row("Text", "100", "700", "L", "30", "12", "aaa bb cc"), half, "aaa bb cc@100,700/10",
         "aaa bb@100,700/10 cc@100,688/10"},
        {"\"$df\" in a measure returns to the font other code left",
         text_row("Text", "100", "700", "R", "", "12", "ab~$fs20~cd~$df~ef"), big_default,
         "ab@50,700/10 cd@60,700/20 ef@80,700/10", "ab@60,700/10 cd@70,700/20 ef@90,700/10"},
        {"a too wide marked-up line shrinks its size, never the size of a code",
         text_row("Text", "100", "700", "L", "20", "12", "abcd~$fs20~ab"), as_left,
         "abcd@100,700/5 ab@110,700/20", "abcd@100,700/5 ab@110,700/10"},
        {"the size of a code stays for the lines after it, and \"$df\" returns to it",
         text_row("Text", "100", "700", "L", "", "30", "a~$fs20~b|c~$fs30~d~$df~e"), as_left,
         "a@100,700/10 b@105,700/20 c@100,670/20 d@110,670/30 e@125,670/20",
         "a@100,700/10 b@105,700/20 c@100,670/10 d@105,670/30 e@120,670/10"},
        {"decimal alignment stops short of the \".\"",
         text_row("Text", "100", "700", "D", "", "12", "12.50|7.5|100"), as_left,
         "12.50@90,700/10 7.5@95,688/10 100@85,676/10", "12.50@85,700/10 7.5@90,688/10 100@80,676/10"},
        {"an empty run is written", text_row("Text", "100", "700", "L", "", "12", "a~$fs18~~b"), as_left,
         "a@100,700/10 @105,700/18 b@105,700/18", "a@100,700/10 b@105,700/18"},
        {"\"In Words\" takes no leading but the default one",
         text_row("In Words", "100", "700", "L", "", "30", "a|b"), as_left, "a@100,700/10 b@100,688/10",
         "a@100,700/10 b@100,670/10"},
        {"\"In Words\" with a random colour is still marked up",
         text_row("In Words", "100", "700", "L", "", "12", "a~$fs20~b", "10", "Random,None,0,100,100,0"),
         as_left, "a@100,700/10 b@105,700/20",
         "a@100,700/10 ~@105,700/10 $@110,700/10 f@115,700/10 s@120,700/10 2@125,700/10 "
         "0@130,700/10 ~@135,700/10 b@140,700/10"},
    };
    for (const difference_case& c : cases) {
        recording_target a, b;
        write_var_text(a, c.row);
        write_var_text1(b, c.row, c.left);
        EXPECT_EQ(drawn(b.texts), QString::fromLatin1(c.older)) << c.name;
        EXPECT_EQ(drawn(a.texts), QString::fromLatin1(c.current)) << c.name;
        EXPECT_EQ(b.depth, 0) << c.name;
    }
}

// What the current writer mends the older form mends too: a spot colour the page lacks, "$dc" after a
// spot fill, a factor that measures nothing, and sizes a negative step would drive below zero.
TEST(TextWriterOlder, KeepsTheMendsOfTheCurrentWriter) {
    QStringList problems;
    writer_context spot = text_row("Text", "100", "700", "L", "", "12", "a~$cc0 1 0 0~b~$dc~c", "10",
                                   "S-Gold,None,0,100,100,0");
    spot.card = 3;
    spot.report = [&](const QString& line) { problems.append(line); };
    spot.spot_color = [](const QString&) { return std::optional<pdf::ColorSpace>(); };
    recording_target a, b;
    write_var_text(a, spot);
    const QStringList current_problems = problems;
    problems.clear();
    write_var_text1(b, spot, as_left);
    EXPECT_FALSE(current_problems.isEmpty());
    EXPECT_EQ(problems, current_problems);
    EXPECT_EQ(page_calls(b), page_calls(a));

    recording_target zero;
    write_var_text1(zero, text_row("Text", "100", "700", "C", "", "12", "Hello"),
                    {{QStringLiteral("Sans"), style_normal, 10}, 0.0});
    EXPECT_EQ(drawn(zero.texts), "Hello@87.5,700/10"); // a factor of 0 counts as 1
    EXPECT_FALSE(zero.calls.contains("font Sans 1280 0"));

    recording_target step;
    write_var_text1(step, text_row("Text", "100", "700", "L", "", "12", "abcd", "3+-2"), as_left);
    for (const written_text& t : step.texts) {
        EXPECT_GT(t.size, 0) << t.text.toStdString();
    }
}

// On the engine, re-read by pdftotext: the decimal line and an empty run as the older form places them,
// and a shared line where the current writer places it.
TEST(TextWriterOlder, PdfShowsTheDifferencesAndTheSharedLines) {
    const std::string path = mergix_test::output_path("text-writer-older.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(path).ok());
    ASSERT_TRUE(doc.append_page().ok());
    ASSERT_TRUE(doc.set_page_width(600).ok());
    ASSERT_TRUE(doc.set_page_height(800).ok());
    pdf_draw_target target(doc);
    const QString font = "DejaVu Sans*Normal";
    auto row = [&](const QString& y, const QString& align, const QString& text) {
        writer_context c = text_row("Text", "300", y, align, "", "24", text, "20");
        c.row[col_font] = font;
        return c;
    };
    const text_measure_state left{{QStringLiteral("DejaVu Sans"), style_normal, 20}, 1.0};
    write_var_text1(target, row("700", "D", "12.50"), left);
    write_var_text(target, row("600", "D", "12.50"));
    write_var_text1(target, row("500", "R", "Both~~Same"), left);
    write_var_text(target, row("400", "R", "Both~~Same"));
    ASSERT_TRUE(target.take_status().ok());
    ASSERT_TRUE(doc.close_file().ok());
    ASSERT_TRUE(pdftest::qpdf_clean(path));

    const std::string html = pdftest::run("pdftotext -bbox " + pdftest::quoted(path) + " -").output;
    const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    struct word {
        QString text;
        double x_min, x_max, y_max;
    };
    std::vector<word> words;
    for (auto it = re.globalMatch(QString::fromStdString(html)); it.hasNext();) {
        const auto m = it.next();
        words.push_back(
            {m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()});
    }
    ASSERT_EQ(words.size(), 4u) << html;
    std::sort(words.begin(), words.end(), [](const word& a, const word& b) { return a.y_max < b.y_max; });
    // "12.50": the older form puts the "." after X, the current one before it; the "." is about a quarter
    // of the size wide.
    EXPECT_EQ(words[0].text, "12.50");
    EXPECT_EQ(words[1].text, "12.50");
    const double dot = words[0].x_min - words[1].x_min;
    EXPECT_GT(dot, 3);
    EXPECT_LT(dot, 10);
    // The empty run writes nothing to see: both right-aligned lines end on X.
    EXPECT_EQ(words[2].text, "BothSame");
    EXPECT_EQ(words[3].text, "BothSame");
    EXPECT_NEAR(words[2].x_max, 300, 0.5);
    EXPECT_NEAR(words[3].x_max, 300, 0.5);
}
