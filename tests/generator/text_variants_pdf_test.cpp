// The text variants in a real generation run: the PDF read back with qpdf, pdftotext, pdffonts and a render.
#include "pdf/document.h"
#include "run_test_support.h"
#include "support/text_faces.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace runtest;

namespace {

const QString black = QStringLiteral("0 0 0 1,None,0,100,100,0");
const QString sans = QStringLiteral("DejaVu Sans*Normal");

struct word {
    QString text;
    double x_min, y_min, x_max, y_max; // y from the top of the page
};

std::vector<word> words_of(const std::string& path) {
    const std::string html = pdftest::run("pdftotext -bbox " + pdftest::quoted(path) + " -").output;
    std::vector<word> out;
    const QRegularExpression re(
        R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re");
    for (auto it = re.globalMatch(QString::fromStdString(html)); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                       m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return out;
}

// A one-card run over a white template page of w x h; the written PDF's path.
std::string run_rows(const std::string& name, double w, double h, const std::vector<QStringList>& rows,
                     QStringList* problems = nullptr) {
    pdftest::PageSpec page;
    page.media = "[0 0 " + std::to_string(w) + " " + std::to_string(h) + "]";
    const std::string tpl = pdftest::pages_pdf(name + ".pdf", {page});
    mergix::job_snapshot job = plain_job();
    job.m_missing_glyph = QStringLiteral("?"); // as a new job has it
    for (const QStringList& cells : rows) {
        add_row(job, cells);
    }
    EXPECT_EQ(run_job(job, tpl).status.job_status, "END");
    if (problems) {
        *problems = lines_of(in_folder(tpl, "error.txt"));
    }
    const std::string pdf = in_folder(tpl, QString::fromStdString(name + "_variable.pdf"));
    EXPECT_TRUE(pdftest::qpdf_clean(pdf));
    return pdf;
}

// Every font of the file embedded as a subset with a ToUnicode map; the listed faces, each once.
void expect_subset_fonts(const std::string& pdf, const std::vector<std::string>& faces) {
    const std::string fonts = pdftest::run("pdffonts " + pdftest::quoted(pdf)).output;
    std::istringstream lines(fonts);
    std::string line;
    std::size_t listed = 0;
    while (std::getline(lines, line)) {
        if (line.find("CID TrueType") != std::string::npos) {
            ++listed;
            EXPECT_NE(line.find("yes yes yes"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(listed, faces.size()) << fonts;
    for (const std::string& face : faces) {
        EXPECT_NE(fonts.find("+" + face + " "), std::string::npos) << face << "\n" << fonts;
    }
}

struct line_case {
    QString text;
    QString font;
    int steps;         // what is drawn: one text operator per step
    const char* shown; // the glyphs left to right, read through the Unicode map (empty: not checked)
};

std::vector<QStringList> per_character_rows(const QString& text, const QString& font) {
    return {
        {"Text Kern", "50", "700", "LL", "0", "14", "", text, font, "12", black},
        {"Text Fit", "50", "650", "L", "0", "200", "", text, font, "12", black},
        {"Text Circle", "300", "400", "C", "0", "80", "C", text, font, "14", black},
        {"Text Swing", "100", "600", "L", "0", "", "0,0", text, font, "12", black},
        {"Text Split", "20", "550", "", "0", "", "", text, font, "12", black},
        {"Text Vertical", "500", "750", "LT", "", "", "14", text, font, "12", black},
        {"Text Random", "100", "200", "LB", "0", "120", "90", text, font, "20", black},
        {"Text", "50", "100", "L", "0", "", "", text, font, "12", "Random"},
    };
}

// Each per-character writer sets `l` in as many steps as it has characters, with no problem line; "Text
// Fit" spreads them from 50 to 250 pt.
void expect_set_whole(const line_case& l) {
    SCOPED_TRACE(l.text.toStdString());
    for (const QStringList& row : per_character_rows(l.text, l.font)) {
        SCOPED_TRACE(row[0].toStdString());
        QStringList problems;
        const std::string pdf = run_rows("per-character", 600, 800, {row}, &problems);
        EXPECT_EQ(problems, QStringList{});
        const std::string qdf = pdftest::qdf_text(pdf);
        // "Text Split" draws its line twice, its right piece and the whole.
        const int texts = pdftest::count_of(qdf, "] TJ");
        EXPECT_TRUE(texts == l.steps || (row[0] == "Text Split" && texts > l.steps && texts <= 2 * l.steps))
            << texts;
        // "Text Split" shows a piece besides the line; "Text Vertical" and "Text Random" place the
        // characters elsewhere than along a line.
        if (*l.shown && row[0] != "Text Split" && row[0] != "Text Vertical" && row[0] != "Text Random") {
            EXPECT_EQ(pdftest::shown_glyph_text(pdf), l.shown);
        }
        if (row[0] == "Text Fit") {
            double left = 1e9;
            double right = 0;
            for (const word& w : words_of(pdf)) {
                left = std::min(left, w.x_min);
                right = std::max(right, w.x_max);
            }
            EXPECT_NEAR(left, 50, 0.5);
            EXPECT_NEAR(right, 250, 0.5);
        }
    }
}

} // namespace

// "Start Clip", a text clip of one full block, a fill of blocks over the whole page and "End Clip", then a
// second fill: the first shows only inside the clip glyph, the second everywhere in its box.
TEST(TextVariantsPdf, AClipTextShowsTheFollowingPaintingOnlyInsideItsGlyphs) {
    const QString block = QString(QChar(0x2588));
    const std::string pdf =
        run_rows("text-clip", 400, 400,
                 {{"Start Clip"},
                  {"Text Clip", "50", "100", "L", "0", "", "", block, sans, "200", ""},
                  {"Text Fill", "0", "0", "L", "0", "400", "400", block, sans, "20", black},
                  {"End Clip"},
                  {"Text Fill", "300", "0", "L", "0", "100", "60", block, sans, "20", black}});
    EXPECT_NE(pdftest::qdf_text(pdf).find("7 Tr"), std::string::npos);
    const pdftest::Pixmap page = pdftest::render(pdf, 1, 72);
    pdf::Document measure;
    ASSERT_TRUE(measure.set_font("DejaVu Sans", 0x500, 200).ok());
    const double w = measure.text_width(block.toStdString()).value;
    ASSERT_GT(w, 100);
    const auto gray = [&](double x, double y) {
        return page.gray(static_cast<int>(x), static_cast<int>(400 - y));
    };
    EXPECT_LT(gray(50 + w / 2, 150), 60);   // inside the clip glyph
    EXPECT_GT(gray(50 + w + 20, 150), 200); // beside it, within the first fill's box
    EXPECT_GT(gray(50 + w / 2, 390), 200);  // above it
    EXPECT_LT(gray(350, 30), 60);           // the fill after "End Clip" is whole
    expect_subset_fonts(pdf, {"DejaVuSans"});
}

// A record of 100,000 ideographs through a "Text Para" in a face without them: one problem line for each
// character with its count, every one replaced, and the run ends in a few seconds (it took the square of the
// count before).
TEST(TextVariantsPdf, AParagraphOfManyMissingGlyphsEndsSoon) {
    QString text;
    for (int i = 0; i < 50000; ++i) {
        text += QString::fromUtf8(i % 2 ? "\u5408" : "\u540C");
    }
    QStringList problems;
    const QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    const std::string pdf = run_rows(
        "text-para-missing", 1000, 12000,
        {{"Text Para", "10", "-10", "", "0", "980", "", text + text, sans, "12,L", black}}, &problems);
    EXPECT_LT(clock.elapsed(), 120000);
    EXPECT_EQ(
        problems,
        (QStringList{
            "Card 1 Line 1 : U+540C Glyph missing in DejaVu Sans: \"\u540C\", 50000 times",
            "Card 1 Line 1 : U+5408 Glyph missing in DejaVu Sans: \"\u5408\", 50000 times"}));
    EXPECT_EQ(pdftest::count_of(pdftest::run("pdftotext -q " + pdftest::quoted(pdf) + " -").output, "?"),
              100000);
}

// The writers that set a line one character at a time keep what a reader sees as one character whole (a
// letter with its combining accent, a Tamil consonant with its vowel sign or virama) and set Hebrew in its
// visual order; a line whose letters join (Arabic) is not drawn broken apart but told, once per row.
TEST(TextVariantsPdf, PerCharacterWritersKeepCharactersWholeAndTellWhatTheyCannotSet) {
    const QString tamil_font = QStringLiteral("Lohit Tamil");
    const line_case lines[] = {
        {QString::fromUtf8("Cafe\u0301"), sans, 4, "Cafe\u0301"},
        {QString::fromUtf8("\u0BA4\u0BAE\u0BBF\u0BB4\u0BCD"), tamil_font, 3, ""},
        {QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD"), sans, 4, "\u05DD\u05D5\u05DC\u05E9"},
    };
    for (const line_case& l : lines) {
        expect_set_whole(l);
    }
    const QString arabic = QString::fromUtf8("\u0645\u0631\u062D\u0628\u0627");
    QStringList problems;
    const std::vector<QStringList> rows = per_character_rows(arabic, sans);
    const std::string pdf = run_rows("per-character-arabic", 600, 800, rows, &problems);
    QStringList expected;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        expected << QStringLiteral(
                        "Card 1 Line %1 : Not drawn as set: the letters of \"%2\" join, and a %3 row "
                        "sets its characters one at a time")
                        .arg(i + 1)
                        .arg(arabic, rows[i][0]);
    }
    EXPECT_EQ(problems, expected);
    EXPECT_EQ(pdftest::count_of(pdftest::qdf_text(pdf), "] TJ"), 0);
}

// A justified paragraph 200 pt wide in 12 pt: lines filled greedily up to the width, each line but the
// last of a paragraph reaching the right edge, 14.4 pt apart, the first baseline one ascent below the
// box's top; "|" starts a new paragraph; a character the font lacks is replaced by "?" and reported.
TEST(TextVariantsPdf, AParagraphWrapsInItsBox) {
    const QString text = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa|lambda ") +
                         QChar(0xE000) + QStringLiteral(" mu");
    QStringList problems;
    const std::string pdf =
        run_rows("text-para", 400, 400,
                 {{"Text Para", "50", "-50", "", "0", "200", "", text, sans, "12,J", black}}, &problems);
    EXPECT_EQ(problems,
              QStringList{"Card 1 Line 1 : U+E000 Glyph missing in DejaVu Sans: \"\uE000\""});

    pdf::Document measure;
    ASSERT_TRUE(measure.set_font("DejaVu Sans", 0x500, 12).ok());
    const auto width = [&](const QString& s) { return measure.text_width(s.toStdString()).value; };
    std::vector<QStringList> expected_lines;
    QStringList line;
    for (const QString& w :
         QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa").split(' ')) {
        QStringList longer = line;
        longer.append(w);
        if (!line.isEmpty() && width(longer.join(' ')) > 200) {
            expected_lines.push_back(line);
            longer = {w};
        }
        line = longer;
    }
    expected_lines.push_back(line);
    expected_lines.push_back({"lambda", "?", "mu"});
    ASSERT_GE(expected_lines.size(), 3u);

    // Words grouped into lines by their baseline.
    std::map<int, std::vector<word>> by_line;
    for (const word& w : words_of(pdf)) {
        by_line[static_cast<int>(std::lround(w.y_max * 10))].push_back(w);
    }
    ASSERT_EQ(by_line.size(), expected_lines.size());
    std::size_t i = 0;
    double previous = 0;
    for (const auto& [key, ws] : by_line) {
        QStringList got;
        for (const word& w : ws) {
            got.append(w.text);
        }
        EXPECT_EQ(got, expected_lines[i]) << i;
        EXPECT_NEAR(ws.front().x_min, 50, 0.5) << i;
        const bool last_of_paragraph = i + 2 >= expected_lines.size();
        if (last_of_paragraph) {
            EXPECT_LT(ws.back().x_max, 249) << i << " set left";
        } else {
            EXPECT_NEAR(ws.back().x_max, 250, 0.5) << i << " justified";
        }
        if (i > 0) {
            EXPECT_NEAR(key / 10.0 - previous, 14.4, 0.2) << i;
        }
        previous = key / 10.0;
        ++i;
    }
    // The first baseline one ascent below the top at 350: the descender box ends below it.
    EXPECT_NEAR(by_line.begin()->second.front().y_min, 50, 1.0);
    expect_subset_fonts(pdf, {"DejaVuSans"});
}

// Rows of the other variants on one page: copies, pieces and columns as their cells say, and the bold
// italic face of a "BoldItalic" font cell in every variant.
TEST(TextVariantsPdf, VariantsLandWhereTheirCellsSay) {
    const QString bold_italic = QStringLiteral("DejaVu Sans*BoldItalic");
    const std::string pdf = run_rows(
        "text-variants", 600, 800,
        {{"Text Fill", "50", "700", "L", "0", "100", "20", "fill", sans, "12", black},
         {"Text Repeat", "50", "600", "L", "0", "100", "2", "rep", sans, "12", black},
         {"Text Split", "20", "500", "", "0", "", "", "SPLITTING", sans, "12", black},
         {"Text Vertical", "300", "400", "LT", "", "", "14", "VERT", sans, "12", black},
         {"Text Circle", "300", "200", "C", "0", "80", "C", "CIRCLE", bold_italic, "14", black},
         {"Text Transform", "400", "700", "L", "0", "", "0,0,1", "Transformed", bold_italic, "14", black},
         {"Text Clip", "0", "0", "L", "0", "", "", "x", bold_italic, "1", ""}});
    pdf::Document measure;
    ASSERT_TRUE(measure.set_font("DejaVu Sans", 0x500, 12).ok());
    const auto width = [&](const char* s) { return measure.text_width(s).value; };
    const std::vector<word> all = words_of(pdf);
    const auto find = [&](const QString& text) -> const word* {
        for (const word& w : all) {
            if (w.text == text) {
                return &w;
            }
        }
        return nullptr;
    };
    // Fill: as many copies as reach 100 pt, on ceil(20 / 12) = 2 rows from the box's bottom edge.
    const int copies = static_cast<int>(std::ceil(100 / width("fill")));
    int fill_rows = 0;
    int repeat_lines = 0;
    for (const word& w : all) {
        fill_rows += w.text == QStringLiteral("fill").repeated(copies);
        repeat_lines +=
            w.text == QStringLiteral("rep").repeated(static_cast<int>(std::ceil(100 / width("rep"))));
    }
    EXPECT_EQ(fill_rows, 2);
    EXPECT_EQ(repeat_lines, 2);
    // Split: the right piece is centred by the whole line on 600 - 20 and ends after the character that
    // passes half its width.
    const double line = width("SPLITTING");
    QString piece;
    for (double run = 0; run <= line / 2;) {
        const QString ch = QString("SPLITTING").at(piece.size());
        run += width(ch.toLatin1().constData());
        piece += ch;
    }
    const word* right = find(piece);
    ASSERT_TRUE(right) << piece.toStdString();
    EXPECT_NEAR(right->x_min, 580 - line / 2, 0.5);
    EXPECT_NEAR(right->y_max - 800 + 500, 12 * 0.236, 1.0); // baseline at 500 (descender below it)
    // Vertical: one character under the other, 14 pt apart.
    const word* v = find("V");
    const word* t = find("T");
    ASSERT_TRUE(v && t);
    EXPECT_NEAR(v->x_min, 300, 0.5);
    EXPECT_NEAR(t->y_max - v->y_max, 3 * 14, 0.3);
    const word* transformed = find("Transformed");
    ASSERT_TRUE(transformed);
    EXPECT_NEAR(transformed->x_min, 400, 0.5);
    expect_subset_fonts(pdf, {"DejaVuSans", "DejaVuSans-BoldOblique"});
}

// Devanagari through every per-character writer: "नमस्ते" is three characters as a reader sees them (न, म and
// the conjunct स्ते with its vowel sign), none on a dotted circle.
TEST(TextFaces, PerCharacterWritersSetDevanagariWhole) {
    SKIP_WITHOUT_TEXT_FACES(true);
    expect_set_whole({QString::fromUtf8("\u0928\u092E\u0938\u094D\u0924\u0947"), "Lohit Devanagari", 3, ""});
}
