// Whole-page and whole-file import: page order, boxes and rotation kept, pixels unchanged, annotations,
// form fields and outlines carried over.
#include "named_links.h"
#include "pdf/document.h"
#include "pdf_tools.h"

#include <gtest/gtest.h>
#include <qpdf/QPDFOutlineDocumentHelper.hh>

using mergix_test::output_path;
using pdf::Code;

namespace {

// Reads the text of pages 1 to `pages`, one string a page. Where each source page carries its own
// label, this gives the page order of the result in a form that compares directly.
std::vector<std::string> texts(const std::string& path, int pages) {
    std::vector<std::string> out;
    for (int p = 1; p <= pages; ++p) {
        out.push_back(pdftest::page_text(path, p));
    }
    return out;
}

// Takes from pdfinfo the lines about single pages, so that two files can be compared by plain
// string equality. Asking for a page range makes pdfinfo print such lines, each with its page
// number; the numbers must therefore agree in the two files.
std::string box_lines(const std::string& path, int pages) {
    const auto r = pdftest::run("pdfinfo -box -f 1 -l " + std::to_string(pages) + " " + path);
    std::string lines;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
        // The blank after "Page" matters: it keeps "Page    1 MediaBox:" and leaves out the
        // summary line "Pages:", which would differ between files of different length.
        if (line.rfind("Page ", 0) == 0) {
            lines += line + "\n";
        }
    }
    return lines;
}

// Each test writes its own copy: tests run in parallel.
std::string forms_pdf(const std::string& name) {
    const std::string path = output_path(name);
    // The strings are objects 1, 2, 3 and so on in the order written, and the references count on
    // it: pages are 3 and 4, the text field is 6, the links are 7 and 8, the outline is 9 to 11.
    // Putting an object in between shifts all that follow. Each page's link goes to the other
    // page, which makes a link into the wrong copy visible.
    pdftest::write_raw_pdf(
        path, {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] /DA (/Helv 0 Tf 0 g) >> "
               "/Outlines 9 0 R >>",
               "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 5 0 R /Annots [6 0 R 7 0 R] "
               "/Resources << /Font << /F1 12 0 R >> >> >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 5 0 R /Annots [8 0 R] "
               "/Resources << /Font << /F1 12 0 R >> >> >>",
               pdftest::stream("BT /F1 24 Tf 20 250 Td (Form) Tj ET"),
               "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (value) /Rect [20 20 200 50] /P 3 0 R "
               "/F 4 >>",
               "<< /Type /Annot /Subtype /Link /Rect [20 100 100 120] /Dest [4 0 R /Fit] /Border [0 0 0] >>",
               "<< /Type /Annot /Subtype /Link /Rect [20 100 100 120] /Dest [3 0 R /Fit] /Border [0 0 0] >>",
               "<< /Type /Outlines /First 10 0 R /Last 11 0 R /Count 2 >>",
               "<< /Title (One) /Parent 9 0 R /Next 11 0 R /Dest [3 0 R /Fit] >>",
               "<< /Title (Two) /Parent 9 0 R /Prev 10 0 R /Dest [4 0 R /Fit] >>",
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
    return path;
}

// Gives the first annotation of a subtype, or a null object when the page has none, so a caller
// can test the result with isDictionary.
QPDFObjectHandle first_annot(QPDFObjectHandle page, const char* subtype) {
    for (auto& a : page.getKey("/Annots").aitems()) {
        if (a.getKey("/Subtype").isNameAndEquals(subtype)) {
            return a;
        }
    }
    return QPDFObjectHandle::newNull();
}

} // namespace

TEST(PdfImport, CombinesInterleavesAndDeletesPages) {
    const std::string labels = pdftest::labels_pdf("labels.pdf", 12);
    const std::string out = output_path("import_order.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.open_import_file(labels));
    ASSERT_TRUE(doc.create_new_pdf(out));
    ASSERT_TRUE(doc.import_pdf_page(5));
    // After an import the document's current size is that of the imported page.
    EXPECT_EQ(doc.page_width(), 612);
    ASSERT_TRUE(doc.append_page());
    ASSERT_TRUE(doc.import_pdf_page(1));
    // A whole file can only go in at the end, that is at the page count plus one. The document has
    // three pages here, so position 1 is refused and position 4 is taken, giving 3 + 12 = 15
    // pages.
    EXPECT_EQ(doc.import_pdf_file(1).code, Code::not_supported);
    ASSERT_TRUE(doc.import_pdf_file(doc.page_count() + 1));
    EXPECT_EQ(doc.page_count(), 15);
    // The source has 12 pages. This call and the next are refused without adding a page; otherwise
    // the deletions below would hit other pages.
    EXPECT_EQ(doc.import_pdf_page(13).code, Code::page_out_of_range);
    EXPECT_EQ(doc.import_pdf_page(1, 0.5, 1).code, Code::not_supported);
    // The last page goes first: deleting page 2 before it would move P12 to 14. Two deletions
    // leave 13 pages, so 14 is then out of range.
    ASSERT_TRUE(doc.delete_page(15)); // P12
    ASSERT_TRUE(doc.delete_page(2));  // the drawn page
    EXPECT_EQ(doc.delete_page(14).code, Code::page_out_of_range);
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    // P5 and the first P1 are the single imports, and the drawn page between them is gone. The
    // second P1 starts the whole-file import, which ends at P11.
    const std::vector<std::string> expected = {"P5", "P1", "P1", "P2", "P3",  "P4", "P5",
                                               "P6", "P7", "P8", "P9", "P10", "P11"};
    EXPECT_EQ(texts(out, 13), expected);
    // Deleted imported pages leave nothing behind (the drawn page was written when it ended).
    EXPECT_EQ(pdftest::objects_with(out, "/Type", "/Page"), 13 + 1);
}

TEST(PdfImport, KeepsBoxesRotationAndPixels) {
    std::vector<pdftest::PageSpec> specs;
    const std::string art = "0.2 g 30 30 100 50 re f 0.6 g 200 300 150 200 re f 0 g 50 600 20 150 re f";
    // Covers no turn, all quarter turns and a negative one. -90 and 270 look the same on screen,
    // but the stored values differ and both have to come through.
    for (const int rotate : {0, 90, -90, 180, 270}) {
        pdftest::PageSpec s;
        s.rotate = rotate;
        s.content = art;
        specs.push_back(s);
    }
    specs[0].crop = "[20 20 500 700]";
    specs[1].extra = " /TrimBox [30 30 400 500] /BleedBox [25 25 410 510] /ArtBox [40 40 300 300]";
    const std::string src = pdftest::pages_pdf("boxes_src.pdf", specs);
    // This file gives the media box as a separate argument, outside the page's own spec, so the
    // import has to find [0 0 400 500] for a page that was not given one itself.
    const std::string inherited = pdftest::pages_pdf("boxes_inherited.pdf", {specs[2]}, "[0 0 400 500]");
    const std::string out = output_path("import_boxes.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(out));
    ASSERT_TRUE(doc.open_import_file(src));
    ASSERT_TRUE(doc.import_pdf_file(1));
    // A second source can be opened while the output is still being written; the imports that
    // follow take their pages from it.
    ASSERT_TRUE(doc.open_import_file(inherited));
    ASSERT_TRUE(doc.import_pdf_file(6));
    // The page is 400 x 500 with a turn of -90, so it is shown 400 high. The reported 500 is the
    // height of the media box before the turn.
    EXPECT_EQ(doc.page_height(), 500);
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    // Pages 1 to 5 of both files have the same numbers, because the source was imported first into
    // an empty document, so the lines can be compared as they are.
    EXPECT_EQ(box_lines(out, 5), box_lines(src, 5));
    EXPECT_NE(box_lines(out, 6).find("Page    6 MediaBox:      0.00     0.00   400.00   500.00"),
              std::string::npos)
        << box_lines(out, 6);
    for (int p = 1; p <= 5; ++p) {
        // The rendered pages must agree in every pixel, which catches a change in content or
        // placement that the box lines would not show.
        EXPECT_EQ(pdftest::mismatch(pdftest::render(out, p), pdftest::render(src, p)), 0) << "page " << p;
    }
}

// Pages that lack an attribute take it from their own node of the page tree, whichever node the page
// before them took theirs from, and a page's own attribute wins.
TEST(PdfImport, PagesInheritTheAttributesOfTheirOwnNode) {
    const std::string text = pdftest::stream("BT /F1 12 Tf 20 20 Td (x) Tj ET");
    // Left open on purpose: each page adds the number of its parent node, any attributes of its
    // own and the closing brackets.
    const std::string page = "<< /Type /Page /Contents 11 0 R /Parent ";
    const std::string src = output_path("inherit_nodes.pdf");
    // Object 2 is the root with two nodes below it, 3 and 4, and one page, 10, directly under it.
    // Node 3 sets a turn and a crop box, node 4 a turn, a media box and another font. The pages
    // are objects 5 to 10, the shared content is 11 and the two fonts are 12 and 13.
    pdftest::write_raw_pdf(
        src,
        {"<< /Type /Catalog /Pages 2 0 R >>",
         "<< /Type /Pages /Kids [3 0 R 4 0 R 10 0 R] /Count 6 /MediaBox [0 0 612 792] /Resources << /Font "
         "<< /F1 12 0 R >> >> >>",
         "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 /Rotate 90 /CropBox [10 10 500 700] >>",
         "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R 8 0 R 9 0 R] /Count 3 /Rotate 180 /MediaBox [0 0 300 "
         "400] /Resources << /Font << /F1 13 0 R >> >> >>",
         page + "3 0 R >>", page + "3 0 R >>", page + "4 0 R >>", page + "4 0 R >>",
         page + "4 0 R /Rotate 270 /CropBox [5 5 200 300] >>", page + "2 0 R >>", text,
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"});
    const std::string out = output_path("inherit_nodes.out.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(out));
    ASSERT_TRUE(doc.open_import_file(src));
    ASSERT_TRUE(doc.import_pdf_file(1));
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(out));

    struct Expect {
        int rotate;
        const char* media;
        const char* crop; // "" for none
        const char* font;
    };
    // Pages 1 and 2 take turn and crop from node 3 but size and font from the root. Pages 3 and 4
    // have no crop box, so nothing of node 3 may linger. Page 5 keeps its own turn and crop, and
    // page 6, right under the root, has neither.
    const Expect expect[] = {{90, "[ 0 0 612 792 ]", "[ 10 10 500 700 ]", "/Helvetica"},
                             {90, "[ 0 0 612 792 ]", "[ 10 10 500 700 ]", "/Helvetica"},
                             {180, "[ 0 0 300 400 ]", "", "/Courier"},
                             {180, "[ 0 0 300 400 ]", "", "/Courier"},
                             {270, "[ 0 0 300 400 ]", "[ 5 5 200 300 ]", "/Courier"},
                             {0, "[ 0 0 612 792 ]", "", "/Helvetica"}};
    QPDF q;
    q.processFile(out.c_str());
    const std::vector<QPDFObjectHandle> pages = q.getAllPages();
    ASSERT_EQ(pages.size(), std::size(expect));
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        QPDFObjectHandle page_object = pages[p];
        // getKey looks only into the page's own dictionary, so the values a page inherited in the
        // source must have been written onto the page itself.
        QPDFObjectHandle rotate = page_object.getKey("/Rotate");
        EXPECT_EQ(rotate.isInteger() ? rotate.getIntValue() : 0, expect[p].rotate);
        EXPECT_EQ(page_object.getKey("/MediaBox").unparse(), expect[p].media);
        QPDFObjectHandle crop = page_object.getKey("/CropBox");
        // An absent crop box becomes the empty string, which is how the table writes "none".
        EXPECT_EQ(crop.isNull() ? std::string() : crop.unparse(), expect[p].crop);
        EXPECT_EQ(
            page_object.getKey("/Resources").getKey("/Font").getKey("/F1").getKey("/BaseFont").getName(),
            expect[p].font);
    }
}

TEST(PdfImport, CarriesAnnotationsFieldsAndOutlines) {
    const std::string forms = forms_pdf("forms.pdf");
    const std::string out = output_path("import_forms.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(out));
    ASSERT_TRUE(doc.open_import_file(forms));
    ASSERT_TRUE(doc.import_pdf_file(1));
    ASSERT_TRUE(doc.import_pdf_file(3)); // the same file again: an independent copy
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(out));

    QPDF q;
    q.processFile(out.c_str());
    const auto pages = q.getAllPages();
    ASSERT_EQ(pages.size(), 4u);
    QPDFObjectHandle fields = q.getRoot().getKey("/AcroForm").getKey("/Fields");
    ASSERT_EQ(fields.getArrayNItems(), 2);
    // Two PDF fields with one full name are one field and share a value. The second copy is
    // therefore renamed, and filling in one copy leaves the other as it is.
    EXPECT_EQ(fields.getArrayItem(0).getKey("/T").getUTF8Value(), "name");
    EXPECT_EQ(fields.getArrayItem(1).getKey("/T").getUTF8Value(), "name_2");
    // Each widget's /P has to name the page of its own copy: page 1 for the first import, page 3
    // for the second.
    EXPECT_EQ(first_annot(pages[0], "/Widget").getKey("/P").getObjGen(), pages[0].getObjGen());
    EXPECT_EQ(first_annot(pages[2], "/Widget").getKey("/P").getObjGen(), pages[2].getObjGen());
    EXPECT_NE(first_annot(pages[0], "/Widget").getObjGen(), first_annot(pages[2], "/Widget").getObjGen());
    // Each copy's links point into the same copy.
    EXPECT_EQ(first_annot(pages[0], "/Link").getKey("/Dest").getArrayItem(0).getObjGen(),
              pages[1].getObjGen());
    // The source's second page links back to its first. In the second copy these are pages 4 and
    // 3, so the link has to lead to pages[2] and not to pages[0].
    EXPECT_EQ(first_annot(pages[3], "/Link").getKey("/Dest").getArrayItem(0).getObjGen(),
              pages[2].getObjGen());

    QPDFOutlineDocumentHelper outlines(q);
    auto top = outlines.getTopLevelOutlines();
    ASSERT_EQ(top.size(), 4u);
    const char* titles[] = {"One", "Two", "One", "Two"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(top[i].getTitle(), titles[i]);
        // The four outline entries, two from each copy, lead to pages 1 to 4 in turn, so entry i
        // belongs to page i.
        EXPECT_EQ(top[i].getDestPage().getObjGen(), pages[i].getObjGen()) << i;
    }
}

TEST(PdfImport, SinglePagesDropLinksToMissingPagesAndFlagsCanLeaveAnnotationsOut) {
    const std::string forms = forms_pdf("forms_single.pdf");
    const std::string out = output_path("import_forms_single.pdf");
    const std::string bare = output_path("import_forms_bare.pdf");
    pdf::Document doc;
    // The source stays open across close_file and the next create_new_pdf, so both outputs are
    // made from one opening.
    ASSERT_TRUE(doc.open_import_file(forms));
    ASSERT_TRUE(doc.create_new_pdf(out));
    ASSERT_TRUE(doc.import_pdf_page(1));
    ASSERT_TRUE(doc.close_file());
    // The flag governs the imports made after it. Even a whole-file import then brings the pages
    // only, without annotations, form or outlines.
    doc.set_import_flags(pdf::import_as_page);
    ASSERT_TRUE(doc.create_new_pdf(bare));
    ASSERT_TRUE(doc.import_pdf_file(1));
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    ASSERT_TRUE(pdftest::qpdf_clean(bare));

    QPDF q;
    q.processFile(out.c_str());
    QPDFObjectHandle link = first_annot(q.getAllPages()[0], "/Link");
    ASSERT_TRUE(link.isDictionary());
    // The page the link led to was not imported. The annotation itself is kept, but without a
    // destination, so it cannot point at a page that is not in the file.
    EXPECT_FALSE(link.hasKey("/Dest"));
    EXPECT_TRUE(first_annot(q.getAllPages()[0], "/Widget").isDictionary());

    QPDF b;
    b.processFile(bare.c_str());
    QPDFObjectHandle bare_page = b.getAllPages()[0];
    EXPECT_FALSE(bare_page.hasKey("/Annots"));
    EXPECT_FALSE(b.getRoot().hasKey("/AcroForm"));
    EXPECT_FALSE(b.getRoot().hasKey("/Outlines"));
    // The text still comes through with the flag set, since it is page content and not an
    // annotation.
    EXPECT_EQ(pdftest::page_text(bare, 2), "Form");
}

TEST(PdfImport, LinksAndOutlinesToNamedDestinationsGoToTheCopiedPages) {
    const std::string named = pdftest::named_links_pdf(output_path("named_links.pdf"));
    const std::string whole = output_path("import_named_whole.pdf");
    const std::string single = output_path("import_named_single.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.open_import_file(named));
    ASSERT_TRUE(doc.create_new_pdf(whole));
    ASSERT_TRUE(doc.import_pdf_file(1));
    ASSERT_TRUE(doc.import_pdf_file(4)); // the same file again: its links go into its own copy
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(doc.create_new_pdf(single));
    ASSERT_TRUE(doc.import_pdf_page(3));
    ASSERT_TRUE(doc.import_pdf_page(1)); // page 2 is not copied: the link to it goes nowhere
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(whole));
    ASSERT_TRUE(pdftest::qpdf_clean(single));

    using pages = std::vector<std::vector<int>>;
    // One list a page, with the page number each link leads to and 0 for a link that leads
    // nowhere. The second copy starts after three pages, so 2, 3, 3 become 5, 6, 6.
    EXPECT_EQ(pdftest::link_pages(whole), (pages{{2, 3, 3, 0}, {}, {}, {5, 6, 6, 0}, {}, {}}));
    // Source page 3 was imported first and is now page 1, so the two links to it give 1. Source
    // page 2 is missing, so the link to it gives 0.
    EXPECT_EQ(pdftest::link_pages(single), (pages{{}, {0, 1, 1, 0}}));
    // The explicit destination keeps its view.
    QPDF q;
    q.processFile(whole.c_str());
    std::vector<QPDFObjectHandle> out_pages = q.getAllPages();
    QPDFObjectHandle dest = out_pages[0].getKey("/Annots").getArrayItem(1).getKey("/Dest");
    // The array starts with a reference to the page, whose object number the test does not want to
    // fix. Cutting at the first slash leaves the view, which is compared whole.
    EXPECT_EQ(dest.unparse().substr(dest.unparse().find('/')), "/XYZ 0 300 0 ]");

    QPDFOutlineDocumentHelper outlines(q);
    std::vector<QPDFOutlineObjectHelper> top = outlines.getTopLevelOutlines();
    // The outline has one top-level entry a copy, and each leads to the last page of its own copy,
    // page 3 and page 6.
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].getDestPage().getObjGen(), out_pages[2].getObjGen());
    EXPECT_EQ(top[1].getDestPage().getObjGen(), out_pages[5].getObjGen());
}

TEST(PdfImport, ReportsBoxesAndRotationAsStored) {
    std::vector<pdftest::PageSpec> specs(10);
    specs[0].crop = "[10 20 310 420]";
    specs[1].crop = "[-50 100 700 900]"; // shows no more than the media box holds
    // A crop box half a point wide is too small to show a page by; the displayed size of page 3
    // below is the whole media box, 612 x 792.
    specs[2].crop = "[0 0 0.5 792]";
    const int turns[] = {90, -90, 180, -180, 270};
    for (int i = 0; i < 5; ++i) {
        // Fills pages 4 to 8, since specs counts from 0 and pages from 1.
        specs[3 + i].rotate = turns[i];
    }
    specs[8].media = "[612 0 0 792]";
    specs[9].media = "";
    specs[9].extra = " /TrimBox [1 2 3 4]";
    const std::string src = pdftest::pages_pdf("boxes_table.pdf", specs);
    pdf::Document doc;
    // Asked before a source is open, the call has to report that state and not a page out of
    // range.
    EXPECT_EQ(doc.import_page_box(1, pdf::Box::media).status.code, Code::no_import_file);
    ASSERT_TRUE(doc.open_import_file(src));
    using R = pdf::Rect;
    EXPECT_EQ(*doc.import_page_box(1, pdf::Box::crop).value, (R{10, 20, 310, 420}));
    EXPECT_EQ(*doc.import_page_box(2, pdf::Box::crop).value, (R{-50, 100, 700, 900}));
    // An absent trim box is not an error: the result simply has no value, and no other box is put
    // in its place.
    EXPECT_FALSE(doc.import_page_box(1, pdf::Box::trim).value.has_value());
    // The corners are in the wrong order in the file and come back that way: the box is reported
    // as stored, not put in order.
    EXPECT_EQ(*doc.import_page_box(9, pdf::Box::media).value, (R{612, 0, 0, 792}));
    const auto missing = doc.import_page_box(10, pdf::Box::media);
    // Page 10 has no media box. The status says that something was mended, and the value is still
    // there to use: 612 x 792, US Letter. A caller that takes any code but success for a failure
    // would lose it.
    EXPECT_EQ(missing.status.code, Code::repaired);
    EXPECT_EQ(*missing.value, (R{0, 0, 612, 792}));
    EXPECT_EQ(*doc.import_page_box(10, pdf::Box::trim).value, (R{1, 2, 3, 4}));
    EXPECT_EQ(doc.import_page_box(11, pdf::Box::media).status.code, Code::page_out_of_range);
    // The stored number comes back with its sign, so -90 stays -90; only normalize_rotation brings
    // it into the range from 0 up to 360.
    const int rotations[] = {0, 0, 0, 90, -90, 180, -180, 270, 0, 0};
    for (int p = 1; p <= 10; ++p) {
        EXPECT_EQ(doc.import_page_rotation(p).value, rotations[p - 1]) << p;
    }
    struct SizeCase {
        int page;
        pdf::Size size;
    };
    // Page 1 shows its crop box: 310 - 10 = 300 by 420 - 20 = 400. Page 2's crop box reaches past
    // the media box and is cut to it: 0 to 612 and 100 to 792, so 612 x 692. Quarter turns swap
    // the sides, half turns do not.
    const SizeCase sizes[] = {{1, {300, 400}}, {2, {612, 692}}, {3, {612, 792}}, {4, {792, 612}},
                              {5, {792, 612}}, {6, {612, 792}}, {7, {612, 792}}, {8, {792, 612}}};
    for (const auto& c : sizes) {
        EXPECT_EQ(doc.displayed_page_size(c.page).value, c.size) << c.page;
    }
    // Full turns are added or taken away: -90 + 360 = 270 and 450 - 360 = 90. An angle that is no
    // multiple of 90, such as 45, counts as no turn.
    EXPECT_EQ(pdf::normalize_rotation(-90), 270);
    EXPECT_EQ(pdf::normalize_rotation(-180), 180);
    EXPECT_EQ(pdf::normalize_rotation(450), 90);
    EXPECT_EQ(pdf::normalize_rotation(45), 0);
}

TEST(PdfImport, RegistersOptionalContentWithItsDefaultState) {
    const std::string src = output_path("layers.pdf");
    // Two layers each paint one half of the page black, and only the left one, object 5, is listed
    // as off. A viewer that ignored the default state would show both halves black.
    pdftest::write_raw_pdf(
        src,
        {"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R 6 0 R] /D << /OFF [5 0 R] >> >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R "
         "/Resources << /Properties << /Hidden 5 0 R /Shown 6 0 R >> >> >>",
         pdftest::stream(
             "/OC /Hidden BDC 0 g 0 0 100 100 re f EMC /OC /Shown BDC 0 g 100 0 100 100 re f EMC"),
         "<< /Type /OCG /Name (Hidden) >>", "<< /Type /OCG /Name (Shown) >>"});
    const std::string out = output_path("import_layers.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.open_import_file(src));
    ASSERT_TRUE(doc.create_new_pdf(out));
    ASSERT_TRUE(doc.import_pdf_page(1));
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    QPDF q;
    q.processFile(out.c_str());
    QPDFObjectHandle properties = q.getRoot().getKey("/OCProperties");
    EXPECT_EQ(properties.getKey("/OCGs").getArrayNItems(), 2);
    // Checking the name as well as the count matters: the off list holds references, and the one
    // entry must lead to the copy of the right layer.
    ASSERT_EQ(properties.getKey("/D").getKey("/OFF").getArrayNItems(), 1);
    EXPECT_EQ(properties.getKey("/D").getKey("/OFF").getArrayItem(0).getKey("/Name").getUTF8Value(),
              "Hidden");
    const auto p = pdftest::render(out, 1);
    EXPECT_GT(p.gray(50, 50), 128); // the layer that is off by default stays hidden
    EXPECT_LT(p.gray(150, 50), 128);
}

// A node of the page tree read from its bytes lists the pages qpdf would list from it, whatever its /Kids
// hide: kids in a string, a comment or a dictionary within it, names written with escapes, numbers that
// are no references, a /Count that lies, nodes within nodes and nodes that loop back. Page n is n × 100 pt
// wide; the pages' order is the widths read back, through the import and after it.
TEST(PdfImport, NodesListThePagesTheirKidsName) {
    struct Case {
        const char* what;
        const char* root;  // the root node's entries but its /Type
        const char* seven; // object 7, a node below the root where there is one
        const char* eight; // object 8
        std::vector<int> pages;
    };
    // The expected lists follow the /Kids entries and nothing else: a /Count of 7 over two kids
    // gives two pages, and a page listed twice gives two pages. The node that lists the root again
    // gives {1, 2}: the loop adds nothing, and the kid after it is still read.
    const Case cases[] = {
        {"plain", "/Count 4 /Kids [3 0 R 4 0 R 5 0 R 6 0 R]", "", "", {1, 2, 3, 4}},
        {"kids written without blanks", "/Count 2/Kids[3 0 R 4 0 R]", "", "", {1, 2}},
        {"kids in a string", "/T (/Kids [5 0 R]) /Kids [3 0 R 4 0 R] /Count 2", "", "", {1, 2}},
        {"a string that ends the object",
         "/Kids [3 0 R 4 0 R] /T (>> endobj 9 0 obj << /Kids [5 0 R]) /Count 2",
         "",
         "",
         {1, 2}},
        {"kids in a comment", "/Count 2 /Kids [3 0 R % 5 0 R\n4 0 R]", "", "", {1, 2}},
        {"kids in a dictionary within",
         "/Count 2 /Kids [3 0 R 4 0 R] /X << /Kids [5 0 R] >>",
         "",
         "",
         {1, 2}},
        {"kids named with an escape", "/Count 2 /K#69ds [3 0 R 4 0 R]", "", "", {1, 2}},
        {"kids in an object of their own", "/Count 2 /Kids 9 0 R", "", "", {1, 2}},
        {"a count that lies", "/Count 7 /Kids [3 0 R 4 0 R]", "", "", {1, 2}},
        {"a page listed twice", "/Count 3 /Kids [3 0 R 4 0 R 3 0 R]", "", "", {1, 2, 1}},
        {"nodes within nodes",
         "/Count 4 /Kids [7 0 R 6 0 R]",
         "<< /Type /Pages /Parent 2 0 R /Count 3 /Kids [8 0 R 5 0 R] >>",
         "<< /Type /Pages /Parent 7 0 R /Count 2 /Kids [3 0 R 4 0 R] >>",
         {1, 2, 3, 4}},
        {"a node below that hides kids in a string",
         "/Count 3 /Kids [7 0 R 5 0 R]",
         "<< /Type /Pages /Parent 2 0 R /Count 2 /T (/Kids [6 0 R]) /Kids [3 0 R 4 0 R] >>",
         "",
         {1, 2, 3}},
        {"a node that lists the root",
         "/Count 2 /Kids [7 0 R]",
         "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [3 0 R 2 0 R 4 0 R] >>",
         "",
         {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                            std::string("<< /Type /Pages ") + c.root + " >>"};
        for (int n = 1; n <= 4; ++n) {
            // Object n + 2 is page n, its width n * 100, so a width names its page. /Parent is the
            // root for all four, even where a case hangs them under object 7 or 8.
            objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(n * 100) +
                              " 100] >>");
        }
        // An unused node is written as "null" so that the objects behind it keep their numbers.
        // Object 9 must stay the array that "/Kids 9 0 R" refers to.
        objects.push_back(*c.seven ? c.seven : "null");
        objects.push_back(*c.eight ? c.eight : "null");
        objects.push_back("[3 0 R 4 0 R]");
        const std::string src = output_path("nodes.pdf"), out = output_path("nodes.out.pdf");
        pdftest::write_raw_pdf(src, objects);
        pdf::Document doc;
        ASSERT_TRUE(doc.create_new_pdf(out));
        ASSERT_TRUE(doc.open_import_file(src));
        // An ASSERT, because the loop below reads the box of each page it expects and takes the
        // value without a check.
        ASSERT_EQ(doc.import_page_count().value, static_cast<int>(c.pages.size()));
        std::vector<int> read;
        for (int n = 1; n <= static_cast<int>(c.pages.size()); ++n) {
            // 300 points of width, for example, stand for page 3.
            read.push_back(static_cast<int>(doc.import_page_box(n, pdf::Box::media).value->width() / 100));
        }
        EXPECT_EQ(read, c.pages);
        ASSERT_TRUE(doc.import_pdf_file(1));
        ASSERT_TRUE(doc.close_file());
        QPDF q;
        q.processFile(out.c_str());
        std::vector<int> written;
        for (QPDFObjectHandle page : q.getAllPages()) {
            // Item 2 is the right edge, which equals the width because the boxes start at 0. The
            // written file must show the same order as the source did when its boxes were read.
            written.push_back(page.getKey("/MediaBox").getArrayItem(2).getIntValue() / 100);
        }
        EXPECT_EQ(written, c.pages);
    }
}
