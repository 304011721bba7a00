// Separating black-and-white from colour pages: a fixture of neutral and coloured pages goes where a print
// shop sends it, by itself and by sheets, and Ghostscript's ink coverage agrees with every verdict.
#include "page_tools_fixture.h"
#include "pagetools/bw_split.h"
#include "pagetools/page_tool_job.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace mergix;
using namespace pagetools_test;

namespace {

// Eleven pages, each labelled "P<n>" in black: grey, black ink alone, a spot named Black, RGB red, a colour
// image, a colour shading, equal RGB, blank, a grey image, a red spot, a red hairline.
std::string neutral_and_colour_pdf() {
    const std::vector<std::string> marks = {
        "0.5 g 100 100 200 200 re f",
        "0 0 0 0.7 k 100 100 200 200 re f",
        "/Blk cs 0.8 scn 100 100 200 200 re f",
        "1 0 0 rg 100 100 200 200 re f",
        "q 200 0 0 100 100 100 cm BI /W 2 /H 1 /CS /RGB /BPC 8 /F /AHx ID FF000000FF00> EI Q",
        "q 100 100 200 200 re W n /Sh1 sh Q",
        "0.3 0.3 0.3 rg 100 100 200 200 re f",
        "",
        "q 200 0 0 100 100 100 cm BI /W 2 /H 1 /CS /G /BPC 8 /F /AHx ID 3380> EI Q",
        "/Red cs 1 scn 100 100 200 200 re f",
        "1 0 0 RG 0.25 w 100 100 m 300 300 l S",
    };
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Font << /F1 3 0 R >> /ColorSpace << /Blk [/Separation /Black /DeviceCMYK 5 0 R] /Red "
        "[/Separation "
        "/PANTONE#20485 /DeviceCMYK 6 0 R] >> /Shading << /Sh1 7 0 R >> >>",
        "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>",
        "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>",
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [100 100 300 300] /Function << /FunctionType 2 "
        "/Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>",
    };
    std::string kids;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const int page = static_cast<int>(objects.size()) + 1;
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 4 0 R /Contents " +
                          std::to_string(page + 1) + " 0 R >>");
        objects.push_back(
            pdftest::stream(marks[i] + "\nBT /F1 48 Tf 72 600 Td (P" + std::to_string(i + 1) + ") Tj ET"));
        kids += std::to_string(page) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(marks.size()) + " >>";
    const std::string path = mergix_test::output_path("book.pdf");
    pdftest::write_raw_pdf(path, objects);
    return path;
}

// Ghostscript's verdict per page: true when no cyan, magenta or yellow ink covers any of it.
std::vector<bool> inkcov_gray(const std::string& path) {
    std::istringstream lines(
        pdftest::output_of("gs -q -o - -sDEVICE=inkcov -r72 " + pdftest::quoted(path) + " 2>/dev/null"));
    std::vector<bool> gray;
    double c, m, y, k;
    std::string rest;
    while (lines >> c >> m >> y >> k && std::getline(lines, rest)) {
        gray.push_back(c == 0 && m == 0 && y == 0);
    }
    return gray;
}

told_run separate(const std::string& in, bool back) {
    page_tool_settings settings;
    settings.option = page_option::black_white;
    settings.back = back;
    return run_told(page_tool_job(settings, {q(in)}));
}

} // namespace

TEST(BlackWhite, EachPageGoesByWhatItPrints) {
    clean_test_folder();
    const std::string in = neutral_and_colour_pdf();
    const told_run r = separate(in, false);
    EXPECT_EQ(r.told, QStringList{"book.pdf separated into B&W and Color pages."});
    const std::string black = mergix_test::output_path("book_Black.pdf");
    const std::string colour = mergix_test::output_path("book_Color.pdf");
    EXPECT_EQ(page_labels(black), "1,2,3,7,8,9");
    EXPECT_EQ(page_labels(colour), "4,5,6,10,11");
    EXPECT_TRUE(pdftest::qpdf_clean(black));
    EXPECT_TRUE(pdftest::qpdf_clean(colour));
    EXPECT_EQ(r.result.outputs, (QStringList{q(black), q(colour)}));

    // Ghostscript separates an equal-RGB grey into all four inks; every other verdict is the same.
    std::vector<bool> judge = inkcov_gray(in);
    ASSERT_EQ(judge.size(), 11u);
    EXPECT_FALSE(judge[6]);
    judge[6] = true;
    EXPECT_EQ(judge,
              (std::vector<bool>{true, true, true, false, false, false, true, true, true, false, false}));
}

TEST(BlackWhite, SheetsGoWholeToColourWhenOneSideHasColour) {
    clean_test_folder();
    const std::string in = neutral_and_colour_pdf();
    separate(in, true);
    EXPECT_EQ(page_labels(mergix_test::output_path("book_Black.pdf")), "1,2,7,8");
    EXPECT_EQ(page_labels(mergix_test::output_path("book_Color.pdf")), "3,4,5,6,9,10,11");

    EXPECT_EQ(black_white_sides({true, false, true, true, true, false}, true),
              (QList<bool>{false, false, true, true, false, false}));
    EXPECT_EQ(black_white_sides({true, true, false}, true), (QList<bool>{true, true, false}));
    EXPECT_EQ(black_white_sides({true, false, false, true}, false), (QList<bool>{true, false, false, true}));
}

// A side without pages is not written (no viewer opens a PDF of no pages), and the message says why.
TEST(BlackWhite, ASideWithoutPagesIsNotWrittenAndTheMessageSaysSo) {
    clean_test_folder();
    const std::string grey = pdftest::labels_pdf("plain.pdf", 3);
    const told_run r = separate(grey, false);
    EXPECT_EQ(r.told,
              QStringList{"plain.pdf separated into B&W and Color pages. plain.pdf has no Color pages: "
                          "plain_Color.pdf was not written."});
    const std::string black = mergix_test::output_path("plain_Black.pdf");
    EXPECT_EQ(page_labels(black), "1,2,3");
    EXPECT_TRUE(pdftest::qpdf_clean(black));
    EXPECT_FALSE(QFileInfo::exists(q(mergix_test::output_path("plain_Color.pdf"))));
    EXPECT_EQ(r.result.outputs, QStringList{q(black)});

    // By sheets, every sheet of book.pdf's first four pages has a colour side: no B&W file.
    const std::string book = neutral_and_colour_pdf();
    const std::string four = mergix_test::output_path("four.pdf");
    ASSERT_EQ(
        std::system(
            ("qpdf --empty --pages " + pdftest::quoted(book) + " 3-6 -- " + pdftest::quoted(four)).c_str()),
        0);
    const told_run sheets = separate(four, true);
    EXPECT_EQ(sheets.told,
              QStringList{"four.pdf separated into B&W and Color pages. four.pdf has no B&W pages: "
                          "four_Black.pdf was not written."});
    EXPECT_FALSE(QFileInfo::exists(q(mergix_test::output_path("four_Black.pdf"))));
    const std::string colour = mergix_test::output_path("four_Color.pdf");
    EXPECT_EQ(page_labels(colour), "3,4,5,6");
    EXPECT_TRUE(pdftest::qpdf_clean(colour));

    // An earlier run's file of the side not written stays as it was, and the message names it, so that it
    // is not taken for the other half of this run's pair.
    const std::string earlier = mergix_test::output_path("plain_Color.pdf");
    ASSERT_EQ(std::system(("cp " + pdftest::quoted(colour) + " " + pdftest::quoted(earlier)).c_str()), 0);
    const told_run again = separate(grey, false);
    EXPECT_EQ(again.told, QStringList{"plain.pdf separated into B&W and Color pages. plain.pdf has no Color "
                                      "pages: plain_Color.pdf was not written; the plain_Color.pdf beside it "
                                      "is from an earlier run and does not match plain.pdf."});
    EXPECT_EQ(page_labels(earlier), "3,4,5,6");
    EXPECT_EQ(again.result.outputs, QStringList{q(black)});
}

// Profiled spaces print with the inks of their device space: black alone in an ICC-based CMYK space, as a
// fill, a stroke or an image, is black and white however the profile shows it on screen, and Ghostscript's
// ink coverage agrees page for page.
TEST(BlackWhite, ProfiledCmykGoesByItsInks) {
    clean_test_folder();
    const auto profile = [](const char* name) {
        std::ifstream in(std::string("/usr/share/color/icc/ghostscript/") + name, std::ios::binary);
        std::stringstream data;
        data << in.rdbuf();
        return data.str();
    };
    const std::string cmyk_profile = profile("default_cmyk.icc");
    if (cmyk_profile.empty()) {
        GTEST_SKIP() << "Ghostscript's ICC profiles are not installed";
    }
    const std::string image =
        " /Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace ";
    const struct {
        const char* mark;
        bool black;
    } cases[] = {
        {"/IC cs 0 0 0 0.7 scn 100 100 200 200 re f", true},
        {"/IC CS 0 0 0 1 SCN 4 w 100 100 m 300 300 l S", true},
        {"q 200 0 0 100 100 100 cm /Kic Do Q", true},
        {"q 200 0 0 100 100 100 cm /Kdev Do Q", true},
        {"/IC cs 1 0 0 0 scn 100 100 200 200 re f", false},
        {"q 200 0 0 100 100 100 cm /Cic Do Q", false},
        {"q 200 0 0 100 100 100 cm /Cdev Do Q", false},
        {"0.5 0.5 0.5 0 k 100 100 200 200 re f", false},
    };
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Font << /F1 3 0 R >> /ColorSpace << /IC [/ICCBased 5 0 R] >> /XObject << /Kic 6 0 R /Kdev 7 0 R "
        "/Cic 8 0 R /Cdev 9 0 R >> >>",
        pdftest::stream(cmyk_profile, " /N 4"),
        pdftest::stream(std::string("\0\0\0\xB3\0\0\0\xFF", 8), image + "[/ICCBased 5 0 R]"),
        pdftest::stream(std::string("\0\0\0\xB3\0\0\0\xFF", 8), image + "/DeviceCMYK"),
        pdftest::stream(std::string("\0\0\0\xB3\x01\0\0\xFF", 8), image + "[/ICCBased 5 0 R]"),
        pdftest::stream(std::string("\0\0\0\xB3\0\0\x01\xFF", 8), image + "/DeviceCMYK"),
    };
    std::string kids, black_labels, colour_labels;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const int page = static_cast<int>(objects.size()) + 1;
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 4 0 R /Contents " +
                          std::to_string(page + 1) + " 0 R >>");
        objects.push_back(pdftest::stream(std::string(cases[i].mark) + "\nBT /F1 48 Tf 72 600 Td (P" +
                                          std::to_string(i + 1) + ") Tj ET"));
        kids += std::to_string(page) + " 0 R ";
        std::string& labels = cases[i].black ? black_labels : colour_labels;
        labels += (labels.empty() ? "" : ",") + std::to_string(i + 1);
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(std::size(cases)) + " >>";
    const std::string in = mergix_test::output_path("profiled.pdf");
    pdftest::write_raw_pdf(in, objects);
    separate(in, false);
    EXPECT_EQ(page_labels(mergix_test::output_path("profiled_Black.pdf")), black_labels);
    EXPECT_EQ(page_labels(mergix_test::output_path("profiled_Color.pdf")), colour_labels);
    std::vector<bool> expected;
    for (const auto& c : cases) {
        expected.push_back(c.black);
    }
    EXPECT_EQ(inkcov_gray(in), expected);
}

// An annotation that prints without an appearance of its own still prints in the colours it names: such a
// page goes by what pdftoppm draws of it. A hidden one shows nothing.
TEST(BlackWhite, AnnotationsGoByWhatTheyShow) {
    clean_test_folder();
    const char* annotations[] = {
        "<< /Type /Annot /Subtype /Square /Rect [100 100 300 300] /C [1 0 0] /IC [0 0 1] /F 4 >>",
        "<< /Type /Annot /Subtype /Link /Rect [100 100 300 300] /C [1 0 0] /Border [0 0 3] /F 4 >>",
        "<< /Type /Annot /Subtype /Square /Rect [100 100 300 300] /C [1 0 0] /IC [0 0 1] /F 6 >>",
    };
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Font << /F1 4 0 R >> >>",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (std::size_t i = 0; i < std::size(annotations); ++i) {
        const int page = static_cast<int>(objects.size()) + 1;
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 3 0 R /Contents " +
                          std::to_string(page + 1) + " 0 R /Annots [" + annotations[i] + "] >>");
        objects.push_back(pdftest::stream("BT /F1 48 Tf 72 600 Td (P" + std::to_string(i + 1) + ") Tj ET"));
        kids += std::to_string(page) + " 0 R ";
    }
    objects[1] =
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(std::size(annotations)) + " >>";
    const std::string in = mergix_test::output_path("noted.pdf");
    pdftest::write_raw_pdf(in, objects);
    separate(in, false);
    EXPECT_EQ(page_labels(mergix_test::output_path("noted_Color.pdf")), "1,2");
    EXPECT_EQ(page_labels(mergix_test::output_path("noted_Black.pdf")), "3");
    for (int page = 1; page <= 3; ++page) {
        const pdftest::Pixmap shown = pdftest::render(in, page, 36);
        bool grey = true;
        for (int y = 0; y < shown.height && grey; ++y) {
            for (int x = 0; x < shown.width && grey; ++x) {
                grey = shown.channel(x, y, 0) == shown.channel(x, y, 1) &&
                       shown.channel(x, y, 1) == shown.channel(x, y, 2);
            }
        }
        EXPECT_EQ(grey, page == 3) << "page " << page;
    }
}

// Type 3 glyphs are drawn by content of their own: one that paints in red makes a colour page, one that
// takes the text's black does not.
TEST(BlackWhite, Type3GlyphsGoByTheirOwnColours) {
    clean_test_folder();
    const auto font = [](int glyph) {
        return "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
               "/CharProcs << /a " +
               std::to_string(glyph) +
               " 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 /LastChar 97 "
               "/Widths [1000] >>";
    };
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R /T3 8 0 R >> "
        ">> /Contents 5 0 R >>",
        pdftest::stream("BT /F1 48 Tf 72 600 Td (P1) Tj ET BT /T3 100 Tf 100 100 Td (a) Tj ET"),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R /T3 9 0 R >> "
        ">> /Contents 7 0 R >>",
        pdftest::stream("BT /F1 48 Tf 72 600 Td (P2) Tj ET BT /T3 100 Tf 100 100 Td (a) Tj ET"),
        font(10),
        font(11),
        pdftest::stream("1000 0 d0 1 0 0 rg 0 0 1000 1000 re f"),
        pdftest::stream("1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f"),
    };
    const std::string in = mergix_test::output_path("glyphs.pdf");
    pdftest::write_raw_pdf(in, objects);
    separate(in, false);
    EXPECT_EQ(page_labels(mergix_test::output_path("glyphs_Color.pdf")), "1");
    EXPECT_EQ(page_labels(mergix_test::output_path("glyphs_Black.pdf")), "2");
    EXPECT_EQ(inkcov_gray(in), (std::vector<bool>{false, true}));
}

namespace {

struct print_case {
    const char* content;
    const char* page; // more of the page dictionary
    bool colour;
};

// Whether pdftoppm shows a pixel of colour on any page of `path` (annotations hidden or not): one whose red,
// green and blue differ by more than `tolerance`.
std::vector<bool> coloured_pages(const std::string& path, int pages, bool hide_annotations, int tolerance) {
    std::vector<bool> coloured;
    for (int page = 1; page <= pages; ++page) {
        const std::string base = path + ".shown" + std::to_string(page);
        pdftest::run(std::string("pdftoppm -cropbox -aaVector no -r 36 -singlefile") +
                     (hide_annotations ? " -hide-annotations" : "") + " -f " + std::to_string(page) + " -l " +
                     std::to_string(page) + " " + pdftest::quoted(path) + " " + pdftest::quoted(base));
        const pdftest::Pixmap shown = pdftest::read_ppm(base + ".ppm");
        bool colour = false;
        for (int y = 0; y < shown.height && !colour; ++y) {
            for (int x = 0; x < shown.width && !colour; ++x) {
                const int r = shown.channel(x, y, 0), g = shown.channel(x, y, 1), b = shown.channel(x, y, 2);
                colour = std::max({r, g, b}) - std::min({r, g, b}) > tolerance;
            }
        }
        coloured.push_back(colour);
    }
    return coloured;
}

int page_count(const std::string& path) {
    return std::atoi(pdftest::run_command("qpdf --show-npages " + pdftest::quoted(path)).output.c_str());
}

} // namespace

// Colour that never prints leaves a page black and white: off the media box or the crop box, painted over,
// clipped away, in a layer that is off, in an annotation that does not print. Colour that prints, however
// faint, makes a colour page. pdftoppm shows no colour on any page of the B&W file as printed and colour on
// every page of the Color file; Ghostscript's ink coverage agrees page for page.
TEST(BlackWhite, OnlyColourThatPrintsMakesAColourPage) {
    clean_test_folder();
    const print_case cases[] = {
        {"1 0 0 rg 640 100 50 50 re f 100 -80 50 50 re f", "", false},
        {"1 0 0 rg 400 400 100 100 re f", "/CropBox [0 0 300 300]", false},
        {"1 0 0 rg 100 100 200 200 re f 1 g 90 90 220 220 re f", "", false},
        {"0.7 0.3 -0.3 0.7 0 0 cm 0 0 0.5 0 k 100.3 100.3 200.4 200.4 re f 1 g 100.3 100.3 200.4 200.4 re f",
         "", false},
        {"q 0 0 0 0 re W n 1 0 0 rg 100 100 200 200 re f Q q 0 0 50 50 re W n 1 0 0 RG 200 200 m 300 300 l S "
         "Q",
         "", false},
        {"/OC /Off BDC 1 0 0 rg 100 100 200 200 re f EMC /Hidden Do", "", false},
        {"", "/Annots [<< /Type /Annot /Subtype /Link /Rect [100 100 300 300] /C [1 0 0] /Border [0 0 3] >>]",
         false},
        {"", "/Annots [<< /Type /Annot /Subtype /Text /Rect [100 100 130 130] /C [1 0 0] >>]", false},
        {"", "/Annots [<< /Type /Annot /Subtype /Square /Rect [100 100 300 300] /C [1 0 0] /F 0 >>]", false},
        {"",
         "/Annots [<< /Type /Annot /Subtype /Square /Rect [100 100 300 300] /C [1 0 0] /F 4 /OC 6 0 R >>]",
         false},
        {"1 0 0 rg 700 700 9 9 re f /Ik cs 0 sc 100 100 200 200 re f /Dn cs 0 0.6 scn 90 90 50 50 re f q 50 "
         "0 0 "
         "50 400 400 cm BI /W 1 /H 1 /CS /CMYK /BPC 8 /F /AHx ID 000000FF> EI Q",
         "", false},
        {"q 50 0 0 50 400 400 cm BI /W 2 /H 1 /CS /CMYK /BPC 8 /F /AHx ID 000000FF01000000> EI Q", "", true},
        {"1 0 0 rg 250 250 100 100 re f", "/CropBox [0 0 300 300]", true},
        {"/Ik cs 1 sc 100 100 200 200 re f", "", true},
        {"/Dn cs 0.3 0 scn 100 100 200 200 re f", "", true},
        {"/OC /On BDC 1 0 0 rg 100 100 200 200 re f EMC", "", true},
        {"", "/Annots [<< /Type /Annot /Subtype /Square /Rect [100 100 300 300] /C [1 0 0] /F 4 >>]", true},
        {"0.004 0 0 0 k 100 100 200 200 re f", "", true},
        {"1 0 0 RG 0.1 w 100 100 m 300 300 l S", "", true},
        {"1 0 0 rg 300.2 300.2 0.2 0.2 re f", "", true},
        {"0 0.5 0 0 k BT /F1 6 Tf 300 300 Td (magenta) Tj ET", "", true},
    };
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [6 0 R 7 0 R] /D << /OFF [6 0 R] >> >> >>",
        "",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Font << /F1 3 0 R >> /Properties << /Off 6 0 R /On 7 0 R >> /XObject << /Hidden 5 0 R >> "
        "/ColorSpace << /Ik [/Indexed /DeviceCMYK 1 <000000FF00800000>] /Dn [/DeviceN [/Cyan /Black] "
        "/DeviceCMYK "
        "8 0 R] >> >>",
        pdftest::stream("1 0 0 rg 0 0 100 100 re f",
                        " /Type /XObject /Subtype /Form /BBox [0 0 100 100] /OC 6 0 R"),
        "<< /Type /OCG /Name (Proof marks) >>",
        "<< /Type /OCG /Name (Artwork) >>",
        pdftest::stream("{ 0 0 3 -1 roll }", " /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]"),
    };
    std::string kids, black_labels, colour_labels;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const int page = static_cast<int>(objects.size()) + 1;
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 4 0 R /Contents " +
                          std::to_string(page + 1) + " 0 R " + cases[i].page + " >>");
        objects.push_back(pdftest::stream("q " + std::string(cases[i].content) +
                                          " Q\nBT /F1 24 Tf 20 20 Td (P" + std::to_string(i + 1) +
                                          ") Tj ET"));
        kids += std::to_string(page) + " 0 R ";
        std::string& labels = cases[i].colour ? colour_labels : black_labels;
        labels += (labels.empty() ? "" : ",") + std::to_string(i + 1);
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(std::size(cases)) + " >>";
    const std::string in = mergix_test::output_path("printed.pdf");
    pdftest::write_raw_pdf(in, objects);

    separate(in, false);
    const std::string black = mergix_test::output_path("printed_Black.pdf");
    const std::string colour = mergix_test::output_path("printed_Color.pdf");
    EXPECT_EQ(page_labels(black), black_labels);
    EXPECT_EQ(page_labels(colour), colour_labels);
    EXPECT_TRUE(pdftest::qpdf_clean(black));
    EXPECT_TRUE(pdftest::qpdf_clean(colour));

    // As printed: the B&W file's annotations print nothing, the Color file's print what they show.
    const int blacks = page_count(black), colours = page_count(colour);
    // pdftoppm shows black ink alone a little warm (35, 31, 32).
    EXPECT_EQ(coloured_pages(black, blacks, true, 4),
              std::vector<bool>(static_cast<std::size_t>(blacks), false));
    EXPECT_EQ(coloured_pages(colour, colours, false, 0),
              std::vector<bool>(static_cast<std::size_t>(colours), true));
    // Ghostscript draws a form and an annotation whose layer is off, where pdftoppm and MuPDF do not, and
    // gives its coverage in five decimals, too few for a dot of a fifth of a point.
    std::vector<bool> judge = inkcov_gray(in);
    ASSERT_EQ(judge.size(), std::size(cases));
    EXPECT_FALSE(judge[5]);
    EXPECT_FALSE(judge[9]);
    EXPECT_TRUE(judge[19]);
    judge[5] = judge[9] = true;
    judge[19] = false;
    std::vector<bool> expected;
    for (const auto& c : cases) {
        expected.push_back(!c.colour);
    }
    EXPECT_EQ(judge, expected);
}
