// The listing of a page tree read from the pages' bytes: a page that reads as the one before it but for the
// numbers of the objects it names is listed as that page was, and a page that differs in anything that
// could make qpdf read it otherwise, or warn, leaves the tree to qpdf's walk. Whatever the listing decides,
// the import gives every page the box qpdf's own reading of the file gives it.
#include "pdf/document.h"
#include "pdf/internal/page_tree.h"
#include "pdf_tools.h"
#include "support/faulty_disk.h"
#include "support/test_paths.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>
#include <vector>

namespace {

// Four pages under the root (object 2), each with a content stream of its own: pages 1 and 3 are
// `first`, pages 2 and 4 `other`; in each, {c} stands for the page's content object, {w} for its width.
std::string four_pages(const std::string& name, const std::string& first, const std::string& other) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>"};
    for (int n = 0; n < 4; ++n) {
        std::string page = n % 2 == 0 ? first : other;
        for (const auto& [mark, text] : {std::pair<std::string, std::string>{"{c}", std::to_string(7 + n)},
                                         {"{w}", std::to_string(100 * (n + 1))}}) {
            for (std::size_t at; (at = page.find(mark)) != std::string::npos;) {
                page.replace(at, mark.size(), text);
            }
        }
        objects.push_back(page);
    }
    for (int n = 0; n < 4; ++n) {
        objects.push_back(pdftest::stream("0 0 1 rg 0 0 50 50 re f"));
    }
    const std::string path = mergix_test::output_path("plain_pages/" + name + ".pdf");
    pdftest::write_raw_pdf(path, objects);
    return path;
}

} // namespace

TEST(PdfPlainPages, APageLikeTheOneBeforeIsListedAsItWas) {
    const std::string& plain = pdftest::listed_page;
    const auto like = [](const std::string& from, const std::string& to) {
        return pdftest::listed_page_with(from, to);
    };
    struct Case {
        const char* what;
        std::string other; // pages 2 and 4; pages 1 and 3 are `plain`
        bool listed;       // without qpdf's walk
        bool inherit;      // where listed
    };
    const Case cases[] = {
        {"the same but for its numbers", plain, true, false},
        {"numbers written with zeros before them", like("{c} 0 R", "00{c} 00 R"), true, false},
        {"a real where an integer was", like("[0 0 {w}", "[0 0 {w}.5"), true, false},
        {"contents of object 0", like("{c} 0 R", "0 0 R"), false, false},
        {"a generation past the highest", like("{c} 0 R", "{c} 65536 R"), false, false},
        {"a number too long for one", like("841.89", "84100000000"), false, false},
        {"a /Parent that is another object", like("/Parent 2 0 R", "/Parent 12 0 R"), true, true},
        {"a /Parent that is no reference", like("/Parent 2 0 R", "/Parent 2"), true, true},
        {"a name of other digits, now twice", like("/F3 12 0 R", "/F3 12 0 R /F3 13 0 R"), false, false},
        {"a name of other digits", like("/F3 12 0 R", "/F3 12 0 R /F4 13 0 R"), true, false},
        {"an escaped name", like("/F3", "/F#33"), false, false},
        {"a string holding >>", like("/Contents", "/T (>> endobj) /Contents"), false, false},
        {"a comment", like("/Contents", "% >>\n/Contents"), false, false},
        {"dictionaries within dictionaries",
         like("/Contents", "/X << /Y << /Z [1 0 R << /N 5 >>] >> >> /Contents"), true, false},
        {"a hex string", like("/Contents", "/H <0a1B 2c> /Contents"), true, false},
        {"a hex string of other than hex digits", like("/Contents", "/H <0g> /Contents"), false, false},
        {"kids of its own", like("/Contents", "/Kids [3 0 R] /Contents"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = four_pages("case", plain, c.other);
        const std::string bytes = pdftest::read_file(path);
        QPDF qpdf;
        qpdf.processFile(path.c_str());
        const pdf::internal::XRefTable table = qpdf.getXRefTable();
        // Held in memory, and read from the file a window at a time.
        for (const char* held : {bytes.data(), static_cast<const char*>(nullptr)}) {
            pdf::internal::ObjectStreamLimit limit(qpdf, table);
            const auto list =
                pdf::internal::plain_page_list(qpdf, table, held, held ? bytes.size() : 0, path, limit);
            ASSERT_EQ(list.has_value(), c.listed);
            if (list) {
                EXPECT_EQ(list->inherit, c.inherit);
                EXPECT_EQ(list->pages, (std::vector<QPDFObjGen>{QPDFObjGen(3, 0), QPDFObjGen(4, 0),
                                                                QPDFObjGen(5, 0), QPDFObjGen(6, 0)}));
            }
        }
        std::vector<double> widths;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(qpdf).getAllPages()) {
            widths.push_back(page.getMediaBox().getArrayAsRectangle().urx);
        }
        pdf::Document doc;
        ASSERT_TRUE(doc.open_import_file(path));
        ASSERT_EQ(doc.import_page_count().value, static_cast<int>(widths.size()));
        for (int n = 1; n <= static_cast<int>(widths.size()); ++n) {
            EXPECT_EQ(doc.import_page_box(n, pdf::Box::media).value->width(), widths[n - 1]) << "page " << n;
        }
    }
}

// Nodes longer than a window of the file: the root's /Kids and those of a node below it, each of 30,000
// pages, are listed whole, whether the file is held in memory or read from it a window at a time.
TEST(PdfPlainPages, LongNodesAreListedWhole) {
    constexpr int each = 30000;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "", ""};
    std::string root = "<< /Type /Pages /Count " + std::to_string(2 * each) + " /Kids [3 0 R";
    std::string node = "<< /Type /Pages /Parent 2 0 R /Count " + std::to_string(each) + " /Kids [";
    std::vector<QPDFObjGen> pages;
    for (int n = 0; n < 2 * each; ++n) {
        const int id = static_cast<int>(objects.size()) + 1;
        (n < each ? node : root) += " " + std::to_string(id) + " 0 R";
        objects.push_back("<< /Type /Page /Parent " + std::string(n < each ? "3" : "2") +
                          " 0 R /MediaBox [0 0 10 10] >>");
        pages.emplace_back(id, 0);
    }
    objects[1] = root + "] >>";
    objects[2] = node + "] >>";
    const std::string path = mergix_test::output_path("plain_pages/long_nodes.pdf");
    pdftest::write_raw_pdf(path, objects);
    const std::string bytes = pdftest::read_file(path);
    QPDF qpdf;
    qpdf.processFile(path.c_str());
    const pdf::internal::XRefTable table = qpdf.getXRefTable();
    for (const char* held : {bytes.data(), static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(held ? "held in memory" : "read from the file");
        pdf::internal::ObjectStreamLimit limit(qpdf, table);
        const auto list =
            pdf::internal::plain_page_list(qpdf, table, held, held ? bytes.size() : 0, path, limit);
        ASSERT_TRUE(list.has_value());
        EXPECT_FALSE(list->inherit);
        EXPECT_TRUE(list->pages == pages);
    }
}

// A balanced tree of 10 kids a node written as most writers write one, its nodes after its pages and each
// level after the one below, in a file longer than the window its root is read in: read from the file a
// window at a time, going from a node to its pages and up and back, it is listed in qpdf's order.
TEST(PdfPlainPages, ABalancedTreeReadAWindowAtATimeIsListedInOrder) {
    constexpr int count = 30000;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::vector<int> below;
    for (int n = 0; n < count; ++n) {
        below.push_back(static_cast<int>(objects.size()) + 1);
        objects.emplace_back();
    }
    std::vector<int> parents(objects.size() + 1, 0);
    while (below.size() > 1) {
        std::vector<int> level;
        for (std::size_t i = 0; i < below.size(); i += 10) {
            const bool root = below.size() <= 10;
            const int number = root ? 2 : static_cast<int>(objects.size()) + 1;
            std::string kids;
            for (std::size_t k = i; k < std::min(below.size(), i + 10); ++k) {
                kids += std::to_string(below[k]) + " 0 R ";
                parents[static_cast<std::size_t>(below[k])] = number;
            }
            const std::string node = "<< /Type /Pages /Kids [" + kids + "] /Count 0 {parent}>>";
            if (root) {
                objects[1] = node;
            } else {
                objects.push_back(node);
                parents.push_back(0);
            }
            level.push_back(number);
        }
        below = std::move(level);
    }
    for (std::size_t n = 3; n <= objects.size(); ++n) {
        std::string& text = objects[n - 1];
        const std::string parent = "/Parent " + std::to_string(parents[n]) + " 0 R ";
        if (text.empty()) {
            text = "<< /Type /Page " + parent + "/MediaBox [0 0 10 10] /Filler <" + std::string(60, 'a') +
                   "> >>";
        } else {
            text.replace(text.find("{parent}"), 8, parent);
        }
    }
    objects[1].replace(objects[1].find("{parent}"), 8, "");
    const std::string path = mergix_test::output_path("plain_pages/balanced.pdf");
    pdftest::write_raw_pdf(path, objects);
    QPDF qpdf;
    qpdf.processFile(path.c_str());
    std::vector<QPDFObjGen> walked;
    for (const QPDFObjectHandle& page : qpdf.getAllPages()) {
        walked.push_back(page.getObjGen());
    }
    ASSERT_EQ(walked.size(), static_cast<std::size_t>(count));
    const pdf::internal::XRefTable table = qpdf.getXRefTable();
    pdf::internal::ObjectStreamLimit limit(qpdf, table);
    const auto list = pdf::internal::plain_page_list(qpdf, table, nullptr, 0, path, limit);
    ASSERT_TRUE(list.has_value());
    EXPECT_FALSE(list->inherit);
    EXPECT_TRUE(list->pages == walked);
}

// A balanced tree whose nodes hold the pages' boxes, turn and resources: every page shows what a walk up its
// /Parent gives it, whether the listing tells what the pages inherit (each /Parent the node that lists it,
// the objects in the file or in object streams), leaves that to the walk (a page whose /Parent is another
// node) or leaves the tree to qpdf (a node that lists its own parent again, the loop cut), whether a node is
// read strictly or by qpdf, and whatever the root's /Count says.
TEST(PdfPlainPages, PagesOfABalancedTreeShowWhatTheirNodesGiveThem) {
    const std::vector<std::string> tree = pdftest::inherited_tree_objects();
    const auto with = [&tree](int object, const std::string& from, const std::string& to) {
        std::vector<std::string> objects = tree;
        std::string& text = objects[static_cast<std::size_t>(object - 1)];
        text.replace(text.find(from), from.size(), to);
        return objects;
    };
    struct Case {
        const char* what;
        std::vector<std::string> objects;
        bool packed; // in object streams
        bool listed; // without qpdf's walk
        bool told;   // what the pages inherit, by the listing
    };
    const Case cases[] = {
        {"the tree as it stands", tree, false, true, true},
        {"in object streams", tree, true, true, true},
        {"a wrong /Count", with(2, "/Count 120", "/Count 7"), false, true, true},
        // A literal string, which the strict reading leaves to qpdf.
        {"a node qpdf reads", with(4, "/Rotate 90", "/Rotate 90 /Note (x)"), false, true, true},
        {"a page whose /Parent is another node", with(24, "/Parent 5 0 R", "/Parent 16 0 R"), false, true,
         false},
        {"a node that lists its parent again", with(16, "/Kids [", "/Kids [4 0 R "), false, false, false},
    };
    struct Shown {
        int page;
        double width, height; // of the media box
        int rotation;
        bool green; // else red
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool moved = c.objects[23] != tree[23];
        const std::vector<Shown> shown = {
            {1, 200, 100, 0, false},   moved ? Shown{5, 150, 150, 90, true} : Shown{5, 200, 100, 0, false},
            {65, 200, 100, 90, false}, {115, 150, 150, 90, true},
            {120, 150, 150, 0, true},
        };
        const std::string plain = mergix_test::output_path("plain_pages/inherited_tree.pdf");
        pdftest::write_raw_pdf(plain, c.objects);
        std::string path = plain;
        if (c.packed) {
            path = mergix_test::output_path("plain_pages/inherited_tree_object_streams.pdf");
            ASSERT_EQ(pdftest::run("qpdf --object-streams=generate " + pdftest::quoted(plain) + " " +
                                   pdftest::quoted(path))
                          .code,
                      0);
        }
        {
            QPDF qpdf;
            qpdf.processFile(path.c_str());
            const pdf::internal::XRefTable table = qpdf.getXRefTable();
            pdf::internal::ObjectStreamLimit limit(qpdf, table);
            const auto list = pdf::internal::plain_page_list(qpdf, table, nullptr, 0, path, limit);
            ASSERT_EQ(list.has_value(), c.listed);
            if (list) {
                EXPECT_EQ(list->pages.size(), 120u);
                EXPECT_TRUE(list->inherit);
                EXPECT_EQ(list->inherited != nullptr, c.told);
            }
        }
        pdf::Document doc;
        ASSERT_TRUE(doc.create_new_pdf());
        doc.set_import_flags(pdf::import_as_page);
        // The loop is cut as qpdf's walk meets it, the file told repaired.
        EXPECT_EQ(doc.open_import_file(path).status.code, c.listed ? pdf::Code::ok : pdf::Code::repaired);
        ASSERT_EQ(doc.import_page_count().value, 120);
        std::map<int, pdf::Document::PageInfo> infos;
        ASSERT_TRUE(doc.read_page_info(1, 120, [&](int page, const pdf::Document::PageInfo& info) {
            infos[page] = info;
            return true;
        }));
        for (const Shown& s : shown) {
            SCOPED_TRACE("page " + std::to_string(s.page));
            const auto media = doc.import_page_box(s.page, pdf::Box::media);
            ASSERT_TRUE(media.ok() && media.value);
            EXPECT_EQ(media.value->width(), s.width);
            EXPECT_EQ(media.value->height(), s.height);
            EXPECT_EQ(doc.import_page_rotation(s.page).value, s.rotation);
            EXPECT_EQ(infos[s.page].rotation, s.rotation);
            EXPECT_EQ(infos[s.page].media->width(), s.width);
            const bool turned = s.rotation % 180 != 0;
            const auto size = doc.displayed_page_size(s.page);
            ASSERT_TRUE(size.ok());
            EXPECT_EQ(size.value.w, turned ? s.height : s.width);
            EXPECT_EQ(size.value.h, turned ? s.width : s.height);
            ASSERT_TRUE(doc.import_pdf_page(s.page));
            const auto picture = doc.render_page(doc.page_count(), static_cast<int>(size.value.w),
                                                 static_cast<int>(size.value.h));
            ASSERT_TRUE(picture.ok()) << picture.status.message();
            const pdf::Rgb middle = picture.value.pixel(picture.value.width / 2, picture.value.height / 2);
            EXPECT_EQ(middle.r, s.green ? 0 : 255);
            EXPECT_EQ(middle.g, s.green ? 255 : 0);
        }
    }
}

// A long file opened for pages as they are asked for, as the viewer opens one: the balanced tree above
// among 70,000 other objects, held in memory, read from the disk a window at a time, and in object streams.
// Its first 64 pages show from their own objects alone: a page past them that qpdf reads with a word leaves
// the file unrepaired until a page past them is asked for, when the whole file is read (told repaired then)
// and the page shows as a whole reading shows it. The count is the root's /Count: one below the pages listed
// first is not taken, one above the tree's pages leaves the pages past them out of range once the whole
// file is read. A file put in its place before the rest is read is told as changed.
TEST(PdfPlainPages, ALongFileAskedPageByPageShowsItsFirstPagesFromThemAlone) {
    const std::vector<std::string> tree = pdftest::inherited_tree_objects();
    const auto long_file = [&tree](const std::string& name, const std::string& filler, bool packed,
                                   const std::vector<std::pair<std::string, std::string>>& changes) {
        std::vector<std::string> objects = tree;
        for (const auto& [from, to] : changes) {
            for (std::string& text : objects) {
                if (const std::size_t at = text.find(from); at != std::string::npos) {
                    text.replace(at, from.size(), to);
                    break;
                }
            }
        }
        objects.resize(objects.size() + 70000, filler);
        const std::string plain = mergix_test::output_path("plain_pages/long_" + name + ".pdf");
        pdftest::write_raw_pdf(plain, objects);
        if (!packed) {
            return plain;
        }
        const std::string path = mergix_test::output_path("plain_pages/long_" + name + "_object_streams.pdf");
        EXPECT_EQ(pdftest::run("qpdf --object-streams=generate " + pdftest::quoted(plain) + " " +
                               pdftest::quoted(path))
                      .code,
                  0);
        return path;
    };
    // Page 100 (object 119) with a key and no value, which qpdf reads with a word.
    const std::pair<std::string, std::string> damaged = {
        "<< /Type /Page /Parent 14 0 R /Contents 19 0 R >>",
        "<< /Type /Page /Parent 14 0 R /Contents 19 0 R /X >>"};
    struct Shape {
        const char* what;
        std::string filler;
        bool packed; // in object streams, which qpdf writes the damaged page into mended
    };
    const Shape shapes[] = {
        {"held in memory", "0", false},
        {"read from the disk", "(" + std::string(120, 'f') + ")", false},
        {"in object streams", "(" + std::string(120, 'f') + ")", true},
    };
    // The red and green of the tree's pages, and their turn.
    const auto shows = [](pdf::Document& doc, int page, bool green, int rotation) {
        SCOPED_TRACE("page " + std::to_string(page));
        EXPECT_EQ(doc.import_page_rotation(page).value, rotation);
        const auto size = doc.displayed_page_size(page);
        ASSERT_TRUE(size.ok()) << size.status.message();
        ASSERT_TRUE(doc.import_pdf_page(page));
        const auto picture = doc.render_page(doc.page_count(), static_cast<int>(size.value.w) / 4,
                                             static_cast<int>(size.value.h) / 4);
        ASSERT_TRUE(picture.ok()) << picture.status.message();
        const pdf::Rgb middle = picture.value.pixel(picture.value.width / 2, picture.value.height / 2);
        EXPECT_EQ(middle.r, green ? 0 : 255);
        EXPECT_EQ(middle.g, green ? 255 : 0);
    };
    const auto rebuilt = [](pdf::Document& doc) {
        const std::vector<pdf::Repair> repairs = doc.take_repairs();
        return std::any_of(repairs.begin(), repairs.end(),
                           [](const pdf::Repair& r) { return r.kind == pdf::RepairKind::file_rebuilt; });
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        const std::string path = long_file("damaged", shape.filler, shape.packed,
                                           shape.packed ? std::vector<std::pair<std::string, std::string>>{}
                                                        : std::vector{damaged});
        {
            pdf::Document whole;
            ASSERT_TRUE(whole.create_new_pdf());
            EXPECT_EQ(whole.open_import_file(path).status.code,
                      shape.packed ? pdf::Code::ok : pdf::Code::repaired);
        }
        pdf::Document doc;
        ASSERT_TRUE(doc.create_new_pdf());
        doc.set_import_flags(pdf::import_as_page);
        doc.set_pages_as_asked(true);
        ASSERT_EQ(doc.open_import_file(path).status.code, pdf::Code::ok);
        ASSERT_EQ(doc.import_page_count().value, 120);
        shows(doc, 1, false, 0);
        shows(doc, 64, false, 90);
        EXPECT_FALSE(rebuilt(doc));
        shows(doc, 115, true, 90);
        EXPECT_EQ(rebuilt(doc), !shape.packed);
        shows(doc, 120, true, 0);
        shows(doc, 2, false, 0);
        EXPECT_EQ(doc.import_page_count().value, 120);
    }
    struct Count {
        const char* what;
        const char* count;
        int told, shown; // the count told at the open, and the pages there are
    };
    const Count counts[] = {
        {"a /Count below the pages listed first", "/Count 7", 120, 120},
        {"a /Count above the pages there are", "/Count 500", 500, 120},
    };
    for (const Count& c : counts) {
        SCOPED_TRACE(c.what);
        const std::string path = long_file("counted", "0", false, {{"/Count 120", c.count}});
        pdf::Document doc;
        ASSERT_TRUE(doc.create_new_pdf());
        doc.set_import_flags(pdf::import_as_page);
        doc.set_pages_as_asked(true);
        ASSERT_TRUE(doc.open_import_file(path));
        EXPECT_EQ(doc.import_page_count().value, c.told);
        shows(doc, 1, false, 0);
        shows(doc, 120, true, 0);
        EXPECT_EQ(doc.displayed_page_size(121).status.code, pdf::Code::page_out_of_range);
        EXPECT_EQ(doc.import_page_count().value, c.shown);
    }
    {
        SCOPED_TRACE("a file put in its place");
        const std::string path = long_file("replaced", "0", false, {});
        pdf::Document doc;
        ASSERT_TRUE(doc.create_new_pdf());
        doc.set_import_flags(pdf::import_as_page);
        doc.set_pages_as_asked(true);
        ASSERT_TRUE(doc.open_import_file(path));
        shows(doc, 1, false, 0);
        const std::string other = long_file("other", "1", false, {});
        ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
        EXPECT_EQ(doc.displayed_page_size(100).status.code, pdf::Code::file_changed);
        shows(doc, 1, false, 0);
    }
}

// A root node whose /Kids run past the first window of a file read from the disk, the window ending just
// after a kid's object number and its blank, where the bytes cannot tell a number from a reference: the
// root is read whole from a longer window, and a file of 70,000 pages under it is read only as far as its
// first pages (a page past them that qpdf reads with a word leaves it unrepaired until it is asked for).
TEST(PdfPlainPages, ARootCutAfterAKidsNumberIsReadFromALongerWindow) {
    constexpr int count = 70000;
    constexpr std::size_t window_end = 9 + (std::size_t(256) << 10); // the first window, from the catalog
    const std::string head = "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n";
    std::string kids;
    std::vector<std::size_t> number_ends; // where each kid's object number ends, from the start of `kids`
    for (int n = 0; n < count; ++n) {
        kids += std::to_string(3 + n);
        number_ends.push_back(kids.size());
        kids += " 0 R ";
    }
    // A name as long as it takes for a number to end a byte before the window does.
    std::string root;
    for (std::size_t pad = 1; pad < 16 && root.empty(); ++pad) {
        const std::string before = "<< /Type /Pages /Count " + std::to_string(count) + " /Pad /" +
                                   std::string(pad, 'p') + " /Kids [";
        const std::size_t at = 9 + (head.size() - 9) + before.size();
        for (const std::size_t end : number_ends) {
            if (at + end + 1 == window_end) {
                root = before + kids + "] >>";
                break;
            }
        }
    }
    ASSERT_FALSE(root.empty());
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", root};
    for (int n = 0; n < count; ++n) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 20] /Filler <" +
                          std::string(80, 'a') + ">" + (n == 99 ? " /X" : "") + " >>");
    }
    const std::string path = mergix_test::output_path("plain_pages/long_root.pdf");
    pdftest::write_raw_pdf(path, objects);
    ASSERT_EQ(pdftest::read_file(path).substr(0, head.size()), head);
    ASSERT_GT(pdftest::read_file(path).size(), std::size_t(8) << 20); // read from the disk
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf());
    doc.set_import_flags(pdf::import_as_page);
    doc.set_pages_as_asked(true);
    ASSERT_EQ(doc.open_import_file(path).status.code, pdf::Code::ok);
    EXPECT_EQ(doc.import_page_count().value, count);
    const auto size = doc.displayed_page_size(1);
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(size.value.w, 10);
    EXPECT_EQ(size.value.h, 20);
    EXPECT_TRUE(doc.take_repairs().empty());
    ASSERT_TRUE(doc.displayed_page_size(count).ok());
    const std::vector<pdf::Repair> repairs = doc.take_repairs();
    EXPECT_TRUE(std::any_of(repairs.begin(), repairs.end(),
                            [](const pdf::Repair& r) { return r.kind == pdf::RepairKind::file_rebuilt; }));
}

// A long file read only as far as its first pages, on a disk that then fails to read it: the page past them
// that has it read whole is told as a read that failed, and the disk's (take_failed_read), not as damage,
// while the pages read first still show.
TEST(PdfPlainPages, ALongFileTheDiskStopsReadingIsToldAsSuch) {
    std::vector<std::string> objects = pdftest::inherited_tree_objects();
    objects.resize(objects.size() + 70000, "(" + std::string(120, 'f') + ")");
    const std::string made = mergix_test::output_path("plain_pages/failing.pdf");
    pdftest::write_raw_pdf(made, objects);
    const std::string bytes = pdftest::read_file(made);
    ASSERT_GT(bytes.size(), std::size_t(8) << 20); // read from the disk, a window at a time
    const std::size_t table = bytes.rfind("xref");
    const std::string disk_folder = mergix_test::output_path("disk");
    std::filesystem::create_directories(disk_folder);
    const int code = mergix_test::checked_on_faulty_disk(disk_folder, [&](mergix_test::faulty_disk& disk) {
        std::filesystem::copy_file(made, disk.backing() + "/failing.pdf",
                                   std::filesystem::copy_options::overwrite_existing);
        const std::string path = disk.folder() + "/failing.pdf";
        pdf::Document doc;
        ASSERT_TRUE(doc.create_new_pdf());
        doc.set_import_flags(pdf::import_as_page);
        doc.set_pages_as_asked(true);
        ASSERT_EQ(doc.open_import_file(path).status.code, pdf::Code::ok);
        ASSERT_TRUE(doc.displayed_page_size(1).ok());
        // The cross-reference, which a whole reading reads first, and the pages past the first 64.
        disk.fail("read", "failing.pdf",
                  "from=" + std::to_string(table) + " to=" + std::to_string(bytes.size()));
        const auto past = doc.displayed_page_size(100);
        EXPECT_EQ(past.status.code, pdf::Code::read_failed) << past.status.message();
        EXPECT_EQ(doc.take_failed_read(), path);
        EXPECT_TRUE(doc.take_repairs().empty());
        EXPECT_TRUE(doc.displayed_page_size(2).ok());
    });
    if (code == mergix_test::no_faulty_disk) {
        GTEST_SKIP() << mergix_test::no_faulty_disk_words;
    }
    EXPECT_EQ(code, 0);
}
