// The information tool's logic: page boxes and rotations read back against poppler's pdfinfo, the summary
// report in its two forms, the box table, and the files it refuses.
#include "base/number_text.h"
#include "pdf/document.h"
#include "pdf/pdf_tools.h"
#include "pdfinfo/info_fixtures.h"
#include "pdfinfo/pdf_analysis.h"
#include "print/page_view.h"
#include "support/qt_print.h"

#include <QFile>
#include <filesystem>
#include <gtest/gtest.h>

using namespace mergix;
using mergix_test::info_page;

namespace {

const char* const letter = "[0 0 612 792]";

pdf_analysis analysed(const std::string& path) {
    auto out = std::make_shared<pdf_analysis>();
    const job_result r = run_job(analysis_job(QString::fromStdString(path), out));
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(r.message.isEmpty());
    return *out;
}

// Several box sets and rotations: every box kind, an inherited-free page with a media box alone, a crop box
// too narrow to count, turned pages of every sign.
std::vector<info_page> mixed_pages() {
    return {
        {{{"/MediaBox", "[0 0 700 900]"},
          {"/CropBox", "[10 20 690 880]"},
          {"/BleedBox", "[15 25 685 875]"},
          {"/TrimBox", "[20 30 680 870]"},
          {"/ArtBox", "[40 50 660 850]"}},
         0},
        {{{"/MediaBox", letter}}, 90},
        {{{"/MediaBox", "[0 0 842 595]"}, {"/CropBox", "[0 0 0.5 595]"}}, -90},
        {{{"/MediaBox", "[0 0 595.276 841.89]"}, {"/TrimBox", "[8.5 8.5 586.776 833.39]"}}, 180},
        {{{"/MediaBox", letter}, {"/CropBox", "[36 36 576 756]"}}, 270},
        {{{"/MediaBox", letter}}, -180},
    };
}

// The mixed pages and crop boxes that reach beyond the media box: all of it (shown as the media box, turned
// by 450, which shows as 90) and partly.
std::vector<info_page> beyond_media_pages() {
    std::vector<info_page> pages = mixed_pages();
    pages.push_back({{{"/MediaBox", "[0 0 600 800]"}, {"/CropBox", "[-50 -50 700 900]"}}, 450});
    pages.push_back({{{"/MediaBox", "[0 0 600 800]"}, {"/CropBox", "[100 -50 700 700]"}}, 0});
    return pages;
}

} // namespace

TEST(PdfAnalysis, BoxesRotationsAndSizesMatchPdfinfo) {
    const std::string path = mergix_test::make_info_pdf("mixed.pdf", beyond_media_pages());
    const pdf_analysis a = analysed(path);
    ASSERT_EQ(a.pc, 8);
    const auto info = mergix_test::read_pdfinfo(path, a.pc);
    for (int n = 1; n <= a.pc; ++n) {
        SCOPED_TRACE("page " + std::to_string(n));
        const auto i = static_cast<std::size_t>(n - 1);
        const auto& theirs = info[i];
        EXPECT_EQ(a.pg_r[i], theirs.rot);
        const page_boxes& b = a.boxes[i];
        // pdfinfo shows a box a page lacks as the box it defaults to: crop to media, the others to crop;
        // and a box as far as it lies within the one it defaults to (the box table shows them as stored).
        const auto within = [](const pdf::Rect& r, const pdf::Rect& outer) {
            return pdf::Rect{std::max(r.left, outer.left), std::max(r.bottom, outer.bottom),
                             std::min(r.right, outer.right), std::min(r.top, outer.top)};
        };
        const pdf::Rect media = *b.media;
        const pdf::Rect crop = within(b.crop.value_or(media), media);
        const std::pair<const char*, pdf::Rect> expected[] = {{"MediaBox", media},
                                                              {"CropBox", crop},
                                                              {"BleedBox", b.bleed.value_or(crop)},
                                                              {"TrimBox", b.trim.value_or(crop)},
                                                              {"ArtBox", b.art.value_or(crop)}};
        for (const auto& [name, r] : expected) {
            const auto& box = theirs.boxes.at(name);
            EXPECT_NEAR(r.left, box[0], 0.005) << name;
            EXPECT_NEAR(r.bottom, box[1], 0.005) << name;
            EXPECT_NEAR(r.right, box[2], 0.005) << name;
            EXPECT_NEAR(r.top, box[3], 0.005) << name;
        }
        // The shown size is pdfinfo's crop box size turned by "rot", except that a crop box under 1 pt wide
        // yields to the media box.
        const bool turned = theirs.rot == 90 || theirs.rot == 270;
        if (n == 3) {
            EXPECT_DOUBLE_EQ(a.pg_w[i], 595);
            EXPECT_DOUBLE_EQ(a.pg_h[i], 842);
        } else {
            EXPECT_NEAR(a.pg_w[i], turned ? theirs.h : theirs.w, 0.01);
            EXPECT_NEAR(a.pg_h[i], turned ? theirs.w : theirs.h, 0.01);
        }
    }
    EXPECT_EQ(a.pg_r, (std::vector<int>{0, 90, 270, 180, 270, 180, 90, 0}));
    EXPECT_DOUBLE_EQ(a.pg_w[6], 800);
    EXPECT_DOUBLE_EQ(a.pg_h[6], 600);
    EXPECT_DOUBLE_EQ(a.pg_w[7], 500);
    EXPECT_DOUBLE_EQ(a.pg_h[7], 700);
    EXPECT_TRUE(a.diff_size);
    EXPECT_TRUE(a.diff_rot);
    EXPECT_FALSE(a.boxes[1].crop);
    EXPECT_FALSE(a.boxes[1].trim);
}

// Every page shows in the viewer at the size the report gives it.
TEST(PdfAnalysis, SizesAreTheViewersForEveryBoxSet) {
    const std::string path = mergix_test::make_info_pdf("viewed.pdf", beyond_media_pages());
    const pdf_analysis a = analysed(path);
    preview_document viewer;
    ASSERT_EQ(viewer.open(QString::fromStdString(path)).value(), a.pc);
    for (int n = 1; n <= a.pc; ++n) {
        SCOPED_TRACE("page " + std::to_string(n));
        const auto picture = viewer.render(n, 144);
        ASSERT_TRUE(picture.ok()) << picture.message().toStdString();
        const auto i = static_cast<std::size_t>(n - 1);
        EXPECT_EQ(picture->image.width(), static_cast<int>(a.pg_w[i] * 2));
        EXPECT_EQ(picture->image.height(), static_cast<int>(a.pg_h[i] * 2));
    }
}

TEST(PdfAnalysis, ReportsInBothForms) {
    const QChar cr(13);
    struct report_case {
        const char* name;
        std::vector<info_page> pages;
        const char* unit;
        QString expected;
    };
    const report_case cases[] = {
        {"letter.pdf",
         {{{{"/MediaBox", letter}}, 0}},
         "mm",
         QStringLiteral("Page Size : 215.900 x 279.400 mm     Rotation : 0") + cr + cr + "Page Count : 1"},
        {"letter_pt.pdf",
         {{{{"/MediaBox", letter}}, 0}, {{{"/MediaBox", letter}}, 0}},
         "pt",
         QStringLiteral("Page Size : 612.000 x 792.000 pt     Rotation : 0") + cr + cr + "Page Count : 2"},
        // The same box turned on page 2: both flags; widths and heights taken apart for Min and Max.
        {"turned.pdf",
         {{{{"/MediaBox", letter}}, 0}, {{{"/MediaBox", letter}}, 90}},
         "mm",
         QStringLiteral("Page Size - Min : 215.900 x 215.900 mm     Max : 279.400 x 279.400 mm") + cr +
             "Page Count : 2     Different Page Orientation" + cr + cr + "Page\tSize (mm) & Orientation" +
             cr + "1\t\t215.900 x 279.400\t0" + cr + "2\t\t279.400 x 215.900\t90" + cr},
        // Only the rotation differs: 180 does not turn the size.
        {"upside.pdf",
         {{{{"/MediaBox", letter}}, 0}, {{{"/MediaBox", letter}}, 180}},
         "in",
         QStringLiteral("Page Size - Min : 8.500 x 11.000 in     Max : 8.500 x 11.000 in") + cr +
             "Page Count : 2     Different Page Orientation" + cr + cr + "Page\tSize (in) & Orientation" +
             cr + "1\t\t8.500 x 11.000\t0" + cr + "2\t\t8.500 x 11.000\t180" + cr},
        // The size a viewer shows: the crop box within the media box (600 x 800 pt); rotations as they
        // show, so 90 and 450 are one orientation.
        {"beyond.pdf",
         {{{{"/MediaBox", "[0 0 600 800]"}, {"/CropBox", "[-50 -50 700 900]"}}, 90},
          {{{"/MediaBox", "[0 0 600 800]"}}, 450}},
         "mm",
         QStringLiteral("Page Size : 282.222 x 211.667 mm     Rotation : 90") + cr + cr + "Page Count : 2"},
        {"minus.pdf",
         {{{{"/MediaBox", "[0 0 600 800]"}, {"/CropBox", "[-50 -50 700 900]"}}, 0},
          {{{"/MediaBox", "[0 0 600 800]"}}, -90}},
         "mm",
         QStringLiteral("Page Size - Min : 211.667 x 211.667 mm     Max : 282.222 x 282.222 mm") + cr +
             "Page Count : 2     Different Page Orientation" + cr + cr + "Page\tSize (mm) & Orientation" +
             cr + "1\t\t211.667 x 282.222\t0" + cr + "2\t\t282.222 x 211.667\t270" + cr},
        // Boxes written with their corners swapped have the sizes a viewer shows.
        {"swapped.pdf",
         {{{{"/MediaBox", "[612 792 0 0]"}}, 0},
          {{{"/MediaBox", "[0 0 700 900]"}, {"/CropBox", "[612 792 0 0]"}}, 0}},
         "pt",
         QStringLiteral("Page Size : 612.000 x 792.000 pt     Rotation : 0") + cr + cr + "Page Count : 2"},
        // Sizes that differ below the shown precision still count as different.
        {"near.pdf",
         {{{{"/MediaBox", "[0 0 595.2756 841.89]"}}, 0}, {{{"/MediaBox", "[0 0 595.276 841.89]"}}, 0}},
         "cm",
         QStringLiteral("Page Size - Min : 21.000 x 29.700 cm     Max : 21.000 x 29.700 cm") + cr +
             "Page Count : 2" + cr + cr + "Page\tSize (cm)" + cr + "1\t\t21.000 x 29.700" + cr +
             "2\t\t21.000 x 29.700" + cr},
        // A page of no height or width, which no viewer shows, is named in the viewer's words.
        {"flat.pdf",
         {{{{"/MediaBox", "[0 0 612 0]"}}, 0}},
         "mm",
         QStringLiteral("Page Size : 215.900 x 0.000 mm     Rotation : 0") + cr + cr + "Page Count : 1" + cr +
             cr + "Page 1 has no size."},
        {"flats.pdf",
         {{{{"/MediaBox", letter}}, 0},
          {{{"/MediaBox", "[0 0 0 792]"}}, 0},
          {{{"/MediaBox", "[0 0 612 0]"}}, 90},
          {{{"/MediaBox", letter}}, 0},
          {{{"/MediaBox", "[0 0 612 0]"}}, 0}},
         "pt",
         QStringLiteral("Page Size - Min : 0.000 x 0.000 pt     Max : 612.000 x 792.000 pt") + cr +
             "Page Count : 5     Different Page Orientation" + cr + cr + "Page\tSize (pt) & Orientation" +
             cr + "1\t\t612.000 x 792.000\t0" + cr + "2\t\t0.000 x 792.000\t0" + cr +
             "3\t\t0.000 x 612.000\t90" + cr + "4\t\t612.000 x 792.000\t0" + cr + "5\t\t612.000 x 0.000\t0" +
             cr + cr + "Pages 2-3 and 5 have no size." + cr},
    };
    for (const report_case& c : cases) {
        SCOPED_TRACE(c.name);
        const pdf_analysis a = analysed(mergix_test::make_info_pdf(c.name, c.pages));
        EXPECT_EQ(pages_report(a, QString::fromLatin1(c.unit)), c.expected);
    }
    EXPECT_EQ(pages_report(pdf_analysis{}, "mm"), ""); // nothing analysed: nothing to show
}

// A page drawn in units of 2 pt: its boxes in the table are in points, as its size in the report.
TEST(PdfAnalysis, BoxTableCountsTheUserUnit) {
    const pdf_analysis a = analysed(mergix_test::make_info_pdf(
        "user_unit.pdf",
        {{{{"/MediaBox", "[0 0 300 400]"}, {"/CropBox", "[10 20 290 380]"}, {"/UserUnit", "2"}}, 0}}));
    EXPECT_EQ(pages_report(a, "mm").section("Page Size : ", 1).section(' ', 0, 2), "197.556 x 254.000");
    EXPECT_EQ(*box_rows(a, "1", "mm"),
              (std::vector<QStringList>{{"Media Box", "1", "0.00", "0.00", "211.67", "282.22"},
                                        {"Crop Box", "1", "7.06", "14.11", "197.56", "254.00"},
                                        {}}));
}

TEST(PdfAnalysis, BoxTableRows) {
    std::vector<info_page> pages = mixed_pages();
    pages.push_back({{{"/MediaBox", letter}, {"/CropBox", "[600 0 12 792]"}}, 0}); // right < left
    const pdf_analysis a = analysed(mergix_test::make_info_pdf("boxes.pdf", pages));

    const auto first = box_rows(a, "1", "pt");
    ASSERT_TRUE(first);
    const std::vector<QStringList> expected = {{"Media Box", "1", "0.00", "0.00", "700.00", "900.00"},
                                               {"Crop Box", "1", "10.00", "20.00", "680.00", "860.00"},
                                               {"Art Box", "1", "40.00", "50.00", "620.00", "800.00"},
                                               {"Trim Box", "1", "20.00", "30.00", "660.00", "840.00"},
                                               {"Bleed Box", "1", "15.00", "25.00", "670.00", "850.00"},
                                               {}};
    EXPECT_EQ(*first, expected);

    const auto second = box_rows(a, "2.9", "mm"); // the whole part of the number
    ASSERT_TRUE(second);
    EXPECT_EQ(*second,
              (std::vector<QStringList>{{"Media Box", "2", "0.00", "0.00", "215.90", "279.40"}, {}}));

    const auto last = box_rows(a, "7", "pt");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->at(1), (QStringList{"Crop Box", "7", "12.00", "0.00", "588.00", "792.00"}));

    const auto all = box_rows(a, "", "pt");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 6u + 2 + 3 + 3 + 3 + 2 + 3);
    EXPECT_EQ(box_rows(a, "", "pt")->size(), all->size()); // asked twice, the same rows

    // Pages the file does not have are refused, and nothing analysed gives no table.
    for (const char* page : {"0", "-1", "8", "x"}) {
        const auto refused = box_rows(a, page, "mm");
        EXPECT_FALSE(refused) << page;
    }
    EXPECT_EQ(box_rows(a, "8", "mm").message(), "There is no page 8 in this PDF: it has 7 pages.");
    EXPECT_EQ(box_rows(pdf_analysis{}, "1", "mm").message(), "No PDF has been analysed yet.");
}

TEST(PdfAnalysis, UnreadableFilesGiveTheirMessage) {
    const std::string folder = mergix_test::output_path("pdfinfo/bad/");
    const auto write = [&folder](const std::string& name, const char* bytes) {
        QFile f(QString::fromStdString(folder + name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return folder + name;
    };
    const std::string good = mergix_test::make_info_pdf("good.pdf", {{{{"/MediaBox", letter}}, 0}});
    const std::string locked = folder + "locked.pdf";
    ASSERT_EQ(pdftest::run("qpdf --encrypt secret secret 256 -- " + pdftest::quoted(good) + " " +
                           pdftest::quoted(locked))
                  .code,
              0);
    const std::pair<std::string, QString> cases[] = {
        {write("notes.pdf", "just some text"), "notes.pdf is not a PDF file."},
        {write("photo.png", "\x89PNG\r\n"), "photo.png is not a PDF file."},
        {locked, "locked.pdf is protected by a password."},
        {folder + "gone.pdf", "PDF gone.pdf not found"},
    };
    for (const auto& [path, message] : cases) {
        auto out = std::make_shared<pdf_analysis>();
        const job_result r = run_job(analysis_job(QString::fromStdString(path), out));
        EXPECT_FALSE(r.ok) << path;
        EXPECT_EQ(r.message, message);
        EXPECT_EQ(out->pc, 0);
    }
}

// A file too large to be held in memory, cut short by another program while its pages are read: the reading
// names the change rather than listing the pages it could no longer read as pages without a size. A file
// held in memory is read to its end as it was opened.
TEST(PdfAnalysis, AFileCutShortWhileItsPagesAreReadIsToldAsChanged) {
    const std::string large =
        pdftest::labels_pdf("pdfinfo/cut/large.pdf", 300, "\n%" + std::string(120 << 10, 'x'));
    ASSERT_GT(std::filesystem::file_size(large), std::uintmax_t(8) << 20);
    const std::string small = pdftest::labels_pdf("pdfinfo/cut/small.pdf", 300);
    for (const std::string& path : {large, small}) {
        SCOPED_TRACE(path);
        pdf::Document doc;
        ASSERT_TRUE(doc.open_import_file(path));
        bool cut = false;
        const auto read = analyze_pages(doc, [&] {
            if (!cut) {
                std::filesystem::resize_file(path, std::filesystem::file_size(path) / 3);
                cut = true;
            }
            return true;
        });
        if (path == large) {
            ASSERT_FALSE(read);
            EXPECT_EQ(read.message(), "Unable to read large.pdf: the file changed while it was being read.");
        } else {
            ASSERT_TRUE(read) << read.message().toStdString();
            EXPECT_EQ(read.value().pc, 300);
            EXPECT_EQ(read.value().pg_w.back(), 612);
            EXPECT_EQ(read.value().pg_h.back(), 792);
        }
    }
}
