// Reading every page's boxes, turn, unit and shown size at once gives, page for page, what the calls for
// one page give, whether the open listed the pages without reading them (the file held in memory or read
// from the disk) or qpdf walked the page tree.
#include "pdf/document.h"
#include "pdf_tools.h"

#include <gtest/gtest.h>

using mergix_test::output_path;
using pdf::Code;

namespace {

using Info = pdf::Document::PageInfo;

// Pages of every kind of entry the reading takes, on two nodes below the root and on the root itself,
// repeated to `count` pages: boxes inherited from a node or the root, every box kind, turns of every sign
// and one given as a real, a /UserUnit, entries written without blanks, a crop box too narrow to count and
// one beyond the media box, corners swapped, a box that is a reference, a media box that holds no
// rectangle; pages of one kind come in threes. `extra` goes into the last page's dictionary; `padding` bytes
// of a stream go before the pages, and with `reversed` the root lists its pages in the reverse of their order
// in the file.
std::string info_pdf(const std::string& name, int count, const std::string& extra = "",
                     std::size_t padding = 0, bool reversed = false) {
    const char* const kinds[][2] = {
        {"2", ""},
        {"3", " /Rotate -90 /UserUnit 2 /TrimBox [20 20 480 680] /BleedBox [15 15 485 685] /ArtBox [40.5 "
              "50.25 300 400]"},
        {"4", " /CropBox [0 0 0.5 400]"},
        {"2", "/MediaBox[0 0 842 595]/CropBox[-50 -50 900 700]/Rotate 450"},
        {"4", " /TrimBox 5 0 R /MediaBox [612 0 0 792] /Rotate 90.0 /UserUnit 0.5"},
        {"3", " /MediaBox [/A 0 1 2] /Rotate -180"},
        {"2", " /MediaBox [0 0 595.276 841.89] /CropBox [36 36 559.276 805.89] /Rotate 270 /UserUnit -3"},
    };
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",       "", "", "", "[1.5 2.25 280.125 390]",
        pdftest::stream(std::string(padding, ' '))};
    std::string kids[3];
    for (int n = 0; n < count; ++n) {
        const auto& kind = kinds[n / 3 % std::size(kinds)];
        const int parent = kind[0][0] - '0';
        const std::string kid = std::to_string(objects.size() + 1) + " 0 R ";
        std::string& listed = kids[parent - 2];
        listed = reversed && parent == 2 ? kid + listed : listed + kid;
        objects.push_back(std::string("<< /Type /Page /Parent ") + kind[0] + " 0 R" + kind[1] +
                          (n == count - 1 ? extra : "") + " >>");
    }
    objects[1] = "<< /Type /Pages /Kids [3 0 R 4 0 R " + kids[0] + "] /Count " + std::to_string(count) +
                 " /MediaBox [0 0 612 792] >>";
    objects[2] =
        "<< /Type /Pages /Parent 2 0 R /Kids [" + kids[1] + "] /CropBox [10 10 500 700] /Rotate 90 >>";
    objects[3] =
        "<< /Type /Pages /Parent 2 0 R /Kids [" + kids[2] + "] /MediaBox [0 0 300 400] /Rotate 180 >>";
    const std::string path = output_path(name);
    pdftest::write_raw_pdf(path, objects);
    return path;
}

// The file `plain` (made before) rewritten by qpdf with its objects in object streams, as `name`.
std::string packed(const std::string& plain, const std::string& name) {
    const std::string path = output_path(name);
    EXPECT_EQ(pdftest::run("qpdf --object-streams=generate " + pdftest::quoted(output_path(plain)) + " " +
                           pdftest::quoted(path))
                  .code,
              0);
    return path;
}

// What the calls for one page give of page `n`.
Info one_by_one(const pdf::Document& doc, int n) {
    Info i;
    i.media = doc.import_page_box(n, pdf::Box::media).value;
    i.crop = doc.import_page_box(n, pdf::Box::crop).value;
    i.art = doc.import_page_box(n, pdf::Box::art).value;
    i.trim = doc.import_page_box(n, pdf::Box::trim).value;
    i.bleed = doc.import_page_box(n, pdf::Box::bleed).value;
    i.rotation = doc.import_page_rotation(n).value;
    i.user_unit = doc.import_page_user_unit(n).value;
    i.displayed = doc.displayed_page_size(n).value;
    return i;
}

bool same(const Info& a, const Info& b) {
    return a.media == b.media && a.crop == b.crop && a.art == b.art && a.trim == b.trim &&
           a.bleed == b.bleed && a.rotation == b.rotation && a.user_unit == b.user_unit &&
           a.displayed == b.displayed;
}

} // namespace

TEST(PdfPageInfo, EveryPageAsTheCallsForOnePageGiveIt) {
    struct Case {
        const char* what;
        std::string path;
        int pages;
    };
    const Case cases[] = {
        {"100,000 pages held in memory", info_pdf("page_info_100000.pdf", 100000), 100000},
        // Past the size the open reads whole: the pages are read from the file, a window at a time.
        {"pages read from the file", info_pdf("page_info_large.pdf", 5000, "", std::size_t(33) << 20), 5000},
        {"pages read from the file backwards",
         info_pdf("page_info_reversed.pdf", 5000, "", std::size_t(33) << 20, true), 5000},
        // As other producers write them: the pages and nodes in object streams.
        {"100,000 pages in object streams", packed("page_info_100000.pdf", "page_info_object_streams.pdf"),
         100000},
        // A literal string is no plain page: qpdf walks the tree and reads every page.
        {"pages qpdf read", info_pdf("page_info_walked.pdf", 70, " /PieceInfo (x)"), 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pdf::Document doc, each;
        ASSERT_TRUE(doc.open_import_file(c.path));
        ASSERT_TRUE(each.open_import_file(c.path));
        int handed = 0, differing = 0;
        const pdf::Status read = doc.read_page_info(1, c.pages, [&](int n, const Info& info) {
            ++handed;
            EXPECT_EQ(n, handed);
            if (!same(info, one_by_one(each, n)) && differing++ == 0) {
                ADD_FAILURE() << "page " << n << " differs";
            }
            return true;
        });
        EXPECT_TRUE(read.ok()) << read.message();
        EXPECT_EQ(handed, c.pages);
        EXPECT_EQ(differing, 0);
    }
}

TEST(PdfPageInfo, RangesOutsideTheFileAreRefusedAndFalseEndsTheReading) {
    const std::string path = info_pdf("page_info_range.pdf", 10);
    pdf::Document doc;
    const auto none = [](int, const Info&) { return true; };
    EXPECT_EQ(doc.read_page_info(1, 1, none).code, Code::no_import_file);
    ASSERT_TRUE(doc.open_import_file(path));
    for (const auto& [first, last] : {std::pair{0, 1}, {1, 11}, {5, 4}}) {
        EXPECT_EQ(doc.read_page_info(first, last, none).code, Code::page_out_of_range)
            << first << "-" << last;
    }
    std::vector<int> handed;
    EXPECT_TRUE(doc.read_page_info(4, 10, [&](int n, const Info&) {
        handed.push_back(n);
        return n < 6;
    }));
    EXPECT_EQ(handed, (std::vector<int>{4, 5, 6}));
}
