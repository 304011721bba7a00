// Faces that stand in for those a job asks for, in a real generation run: error.txt read, the PDF read back
// with pdffonts and pdftotext and rendered.
#include "run_test_support.h"
#include "support/text_faces.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace runtest;

namespace {

const QString black = QStringLiteral("0 0 0 1");

struct run_result {
    QStringList problems;
    std::string pdf;
};

// A two-card run of `rows` over a white page of 400 x 300.
run_result run_rows(const std::string& name, const std::vector<QStringList>& rows) {
    pdftest::PageSpec page;
    page.media = "[0 0 400 300]";
    const std::string tpl = pdftest::pages_pdf(name + "/card.pdf", {page});
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = QStringLiteral("2");
    for (const QStringList& cells : rows) {
        add_row(job, cells);
    }
    EXPECT_EQ(run_job(job, tpl).status.job_status, "END");
    run_result r{lines_of(in_folder(tpl, "error.txt")), in_folder(tpl, "card_variable.pdf")};
    EXPECT_TRUE(pdftest::qpdf_clean(r.pdf));
    return r;
}

QStringList text_at(double y, const QString& text, const QString& font) {
    return {"Text", "10", QString::number(y), "L", "0", "", "", text, font, "20", black};
}

// Dark pixels of a page at 72 dpi in the band of a 20 pt line whose baseline is `y` pt above the bottom,
// left of x = 200.
int ink_of_line(const pdftest::Pixmap& page, double y) {
    int dark = 0;
    const int baseline = page.height - static_cast<int>(y);
    for (int py = std::max(0, baseline - 20); py < std::min(page.height, baseline + 5); ++py) {
        for (int px = 0; px < std::min(page.width, 200); ++px) {
            dark += page.gray(px, py) < 128 ? 1 : 0;
        }
    }
    return dark;
}

} // namespace

// A weight or slant the family has no face of is drawn in its nearest face, and error.txt says which, once
// for the run; a family name that names some faces only (DejaVu Sans Condensed) takes them, without a word.
TEST(FontStandIns, AStyleTheFamilyLacksIsToldWithTheFaceUsed) {
    const QString tamil = QString::fromUtf8("\u0B85\u0BAE\u0BCD\u0BAE\u0BBE");
    const run_result r = run_rows("style_stand_ins", {
                                                         text_at(250, tamil, "Lohit Tamil*Bold"),
                                                         text_at(200, tamil, "Lohit Tamil*Italic"),
                                                         text_at(150, "Narrow", "DejaVu Sans Condensed"),
                                                         text_at(100, "Mono", "DejaVu Sans Mono*Black"),
                                                         text_at(50, tamil, "Lohit Tamil*Bold"),
                                                     });
    EXPECT_EQ(
        r.problems,
        QStringList({
            "Card 1 Line 1 : Font Lohit Tamil has no Bold face; its text is set in Lohit Tamil Regular",
            "Card 1 Line 2 : Font Lohit Tamil has no Italic face; its text is set in Lohit Tamil Regular",
            "Card 1 Line 4 : Font DejaVu Sans Mono has no Black face; its text is set in DejaVu Sans "
            "Mono Bold",
        }));
    const std::string fonts = pdftest::run("pdffonts " + pdftest::quoted(r.pdf)).output;
    EXPECT_NE(fonts.find("+DejaVuSansCondensed "), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("+DejaVuSansMono-Bold "), std::string::npos) << fonts;
}

// Inter's named instances are drawn as themselves (Bold heavier and wider than Regular, each embedded as a
// fixed face of its own); Cantarell, which has no italic, says so; "Cantarell Extra Bold" is its Extra Bold
// face; a face whose outlines are blank and one cut short are told by name and another family's face draws
// their text, and the characters of a face whose other outlines do not load are told as missing; Devanagari
// draws and copies out as written.
TEST(TextFaces, VariableDamagedAndLackingFacesDrawOrAreTold) {
    SKIP_WITHOUT_TEXT_FACES(true);
    const QString hindi = QString::fromUtf8("\u0928\u092E\u0938\u094D\u0924\u0947");
    const run_result r = run_rows(
        "faces", {
                     text_at(270, "Hamburg", "Inter*Bold"),
                     text_at(235, "Hamburg", "Inter*Regular"),
                     text_at(200, "Slanted", "Cantarell*Italic"),
                     text_at(165, "Heavy", "Cantarell Extra Bold"),
                     text_at(130, "Hollow", "Hollow Sans"),
                     text_at(95, "Halved", "Halved Sans"),
                     text_at(60, hindi, "Lohit Devanagari"),
                     text_at(25, QString::fromUtf8("Omega \u0436"), "Marred Sans"),
                     {"Text Para", "220", "280", "", "0", "150", "", QString::fromUtf8("Omega \u0436"),
                      "Marred Sans", "12,L", "0 0 0 1,None,0,100,100,0"},
                 });
    ASSERT_EQ(r.problems.size(), 7) << r.problems.join('\n').toStdString();
    EXPECT_EQ(r.problems[0],
              "Card 1 Line 3 : Font Cantarell has no Italic face; its text is set in Cantarell Regular");
    EXPECT_TRUE(r.problems[1].contains(
        QRegularExpression("^Card 1 Line 5 : Font Hollow Sans Book is damaged; its text is set in \\S")))
        << r.problems[1].toStdString();
    EXPECT_TRUE(r.problems[2].contains(
        QRegularExpression("^Card 1 Line 6 : Font Halved Sans Book is damaged; its text is set in \\S")))
        << r.problems[2].toStdString();
    // Marred Sans's Latin letters load, some of its Cyrillic ones do not: they print as missing glyphs.
    QStringList marred;
    for (const char* line : {"Card 1 Line 8", "Card 1 Line 9", "Card 2 Line 8", "Card 2 Line 9"}) {
        marred << QString::fromUtf8("%1 : U+0436 Glyph missing in Marred Sans: \"\u0436\"")
                      .arg(line);
    }
    EXPECT_EQ(r.problems.mid(3), marred);

    const std::string fonts = pdftest::run("pdffonts " + pdftest::quoted(r.pdf)).output;
    for (const char* face : {"+Inter-Bold ", "+Inter ", "+Cantarell-ExtraBold", "+Lohit-Devanagari "}) {
        EXPECT_NE(fonts.find(face), std::string::npos) << face << "\n" << fonts;
    }
    EXPECT_EQ(fonts.find("Hollow"), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find("Halved"), std::string::npos) << fonts;
    const std::string text = pdftest::page_text(r.pdf, 2);
    for (const QString& word : {QString("Hamburg Hamburg Slanted Heavy Hollow Halved"), hindi}) {
        EXPECT_NE(text.find(word.toStdString()), std::string::npos) << text;
    }

    const pdftest::Pixmap page = pdftest::render(r.pdf, 2);
    const int bold = ink_of_line(page, 270);
    const int regular = ink_of_line(page, 235);
    EXPECT_GT(bold, regular * 5 / 4) << bold << " " << regular;
    EXPECT_GT(ink_of_line(page, 130), regular / 3);
    EXPECT_GT(ink_of_line(page, 95), regular / 3);
    EXPECT_GT(ink_of_line(page, 60), regular / 3);
    EXPECT_GT(ink_of_line(page, 25), regular / 3);
}

// An Arabic run of another font inside a Latin line keeps the blank that leads it before it, where the
// line's reading puts it: "Tel" and the Arabic word stand a blank apart, and the run ends where it measures.
TEST(FontStandIns, ABlankLeadingAnArabicRunOfAnotherFontStaysBeforeIt) {
    const QString arabic = QString::fromUtf8("\u0645\u0631\u062D\u0628\u0627");
    const run_result r =
        run_rows("arabic_run", {text_at(150, "Tel~$fnDejaVu Sans~ " + arabic, "Nimbus Sans")});
    EXPECT_EQ(r.problems, QStringList());
    // The widest gap between inked columns of the line, at 144 dpi.
    const pdftest::Pixmap page = pdftest::render(r.pdf, 1, 144);
    int widest = 0;
    int gap = -1; // no ink met yet
    for (int px = 0; px < page.width; ++px) {
        bool ink = false;
        for (int py = 2 * (300 - 170); py < 2 * (300 - 145); ++py) {
            ink = ink || page.gray(px, py) < 128;
        }
        if (ink) {
            widest = std::max(widest, gap);
            gap = 0;
        } else if (gap >= 0) {
            ++gap;
        }
    }
    // A blank of DejaVu Sans at 20 pt is 6.4 pt wide; letters of a word stand 3 pt apart at the most.
    EXPECT_GT(widest / 2.0, 5.0);
}
