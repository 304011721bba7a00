// How a page prints, judged from its content: each kind of painted colour gives its verdict, colours set but
// never painted count for nothing, forms are looked into, and what only pixels can tell is left undecided.
#include "pdf/document.h"
#include "pdf_tools.h"

#include <gtest/gtest.h>
#include <span>

namespace {

struct ink_case {
    const char* content;
    pdf::PageInk ink;
};

// Writes `objects` (a catalogue, an empty place for the page tree, and what the pages use) with a page of
// `entries` for each case, drawing its content, at `path`, and checks each page's verdict.
void expect_inks(std::vector<std::string> objects, const std::string& entries,
                 std::span<const ink_case> cases, const std::string& path) {
    std::string kids;
    for (const ink_case& c : cases) {
        const int page = static_cast<int>(objects.size()) + 1;
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] " + entries + " /Contents " +
                          std::to_string(page + 1) + " 0 R >>");
        objects.push_back(pdftest::stream(c.content));
        kids += std::to_string(page) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(cases.size()) + " >>";
    pdftest::write_raw_pdf(path, objects);

    pdf::Document doc;
    ASSERT_TRUE(doc.open_import_file(path).ok());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].content);
        const auto ink = doc.import_page_ink(static_cast<int>(i) + 1);
        ASSERT_TRUE(ink.ok()) << ink.status.message();
        EXPECT_EQ(static_cast<int>(ink.value), static_cast<int>(cases[i].ink));
    }
}

} // namespace

TEST(PageInk, EachPaintedColourGivesItsVerdict) {
    using pdf::PageInk;
    const ink_case cases[] = {
        {"0.5 g 0 0 10 10 re f", PageInk::neutral},
        {"0 0 0 0.7 k 0 0 10 10 re f", PageInk::neutral},
        {"0.1 0 0 0.7 k 0 0 10 10 re f", PageInk::colour},
        {"0.3 0.3 0.3 rg 0 0 10 10 re f", PageInk::neutral},
        {"1 0 0 rg 0 0 10 10 re f", PageInk::colour},
        {"1 0 0 rg 0.5 g 0 0 10 10 re f", PageInk::neutral}, // set, replaced, never painted
        {"1 0 0 RG 0 0 10 10 re f", PageInk::neutral},       // the stroke colour paints no fill
        {"1 0 0 RG 0 0 m 10 10 l S", PageInk::colour},
        {"q 1 0 0 rg Q 0 0 10 10 re f", PageInk::neutral},    // restored to black
        {"/Blk cs 0.8 scn 0 0 10 10 re f", PageInk::neutral}, // a spot named Black, whatever its alternate
        {"/Red cs 1 scn 0 0 10 10 re f", PageInk::colour},
        {"/Red cs 0 scn 0 0 10 10 re f", PageInk::neutral}, // no tint: no ink
        {"/Icc1 cs 0.5 scn 0 0 10 10 re f", PageInk::neutral},
        {"/Icc3 cs 0.5 0.5 0.5 scn 0 0 10 10 re f", PageInk::undecided},
        {"/Sh1 sh", PageInk::undecided},
        {"/Fred Do", PageInk::colour},
        {"/Fgray Do", PageInk::neutral},
        {"1 0 0 rg /Mask Do", PageInk::colour},
        {"/Gray Do", PageInk::neutral},
        {"/Rgb Do", PageInk::undecided},
        {"BI /W 1 /H 1 /CS /G /BPC 8 /F /AHx ID 80> EI", PageInk::neutral},
        {"BI /W 1 /H 1 /CS /RGB /BPC 8 /F /AHx ID FF0000> EI", PageInk::undecided},
        {"1 0 0 rg BT /F1 12 Tf 3 Tr (x) Tj ET", PageInk::neutral}, // invisible text
        {"1 0 0 rg BT /F1 12 Tf (x) Tj ET", PageInk::colour},
    };
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Font << /F1 3 0 R >> /ColorSpace << /Blk [/Separation /Black /DeviceCMYK 5 0 R] /Red "
        "[/Separation "
        "/PANTONE#20485 /DeviceCMYK 5 0 R] /Icc1 [/ICCBased 6 0 R] /Icc3 [/ICCBased 7 0 R] >> /Shading << "
        "/Sh1 "
        "8 0 R >> /XObject << /Fred 9 0 R /Fgray 10 0 R /Mask 11 0 R /Gray 12 0 R /Rgb 13 0 R >> >>",
        "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0.6 0.4 0.4 1] /N 1 >>",
        pdftest::stream("", " /N 1"),
        pdftest::stream("", " /N 3"),
        "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 10 10] /Function << /FunctionType 2 /Domain "
        "[0 "
        "1] /C0 [0] /C1 [1] /N 1 >> >>",
        pdftest::stream("0 0 1 rg 0 0 5 5 re f", " /Type /XObject /Subtype /Form /BBox [0 0 10 10]"),
        pdftest::stream("0.2 g 0 0 5 5 re f", " /Type /XObject /Subtype /Form /BBox [0 0 10 10]"),
        pdftest::stream("\x80", " /Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true "
                                "/BitsPerComponent 1"),
        pdftest::stream("\x80", " /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                                "/BitsPerComponent 8"),
        pdftest::stream("\xff\x10\x10", " /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace "
                                        "/DeviceRGB /BitsPerComponent 8"),
    };
    const std::string path = mergix_test::output_path("inks.pdf");
    expect_inks(objects, "/Resources 4 0 R", cases, path);
    pdf::Document doc;
    ASSERT_TRUE(doc.open_import_file(path).ok());
    EXPECT_EQ(doc.import_page_ink(0).status.code, pdf::Code::page_out_of_range);
}

// Colour in a layer that the file's default configuration hides (by /OFF, or by /BaseState /OFF) paints
// nothing a viewer or the renderer shows: marked content, a form or an image in it, a membership of layers
// by its policy, and a printing annotation in it. What is set inside still holds after it.
TEST(PageInk, ColourInAHiddenLayerCountsForNothing) {
    using pdf::PageInk;
    const ink_case cases[] = {
        {"/OC /Off BDC 1 0 0 rg 0 0 10 10 re f EMC", PageInk::neutral},
        {"/OC /On BDC 1 0 0 rg 0 0 10 10 re f EMC", PageInk::colour},
        {"/OC /Off BDC /Span << >> BDC /Tag BMC EMC 1 0 0 rg 0 0 10 10 re f EMC EMC", PageInk::neutral},
        {"/OC /Off BDC EMC 1 0 0 rg 0 0 10 10 re f", PageInk::colour},
        {"/OC /Off BDC 1 0 0 rg EMC 0 0 10 10 re f", PageInk::colour},
        {"/OC /Off BDC /Red Do EMC", PageInk::neutral},
        {"/OffForm Do", PageInk::neutral},
        {"/OffImage Do", PageInk::neutral},
        {"/OC /AnyOn BDC 1 0 0 rg 0 0 10 10 re f EMC", PageInk::colour},
        {"/OC /AllOn BDC 1 0 0 rg 0 0 10 10 re f EMC", PageInk::neutral},
        {"/OC /Expression BDC 1 0 0 rg 0 0 10 10 re f EMC", PageInk::colour},
    };
    for (const std::string default_config : {"/OFF [5 0 R]", "/BaseState /OFF /ON [6 0 R]"}) {
        SCOPED_TRACE(default_config);
        std::vector<std::string> objects = {
            "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R 6 0 R] /D << " + default_config +
                " >> >> >>",
            "",
            "<< /Properties << /Off 5 0 R /On 6 0 R /AnyOn << /Type /OCMD /OCGs [5 0 R 6 0 R] >> /AllOn << "
            "/Type /OCMD /OCGs [5 0 R 6 0 R] /P /AllOn >> /Expression << /Type /OCMD /OCGs [5 0 R] /VE [/Not "
            "5 "
            "0 R] >> >> /XObject << /Red 7 0 R /OffForm 8 0 R /OffImage 9 0 R >> >>",
            "<< /Type /Annot /Subtype /Square /F 4 /Rect [0 0 10 10] /C [1 0 0] /OC 5 0 R >>",
            "<< /Type /OCG /Name (Off) >>",
            "<< /Type /OCG /Name (On) >>",
            pdftest::stream("1 0 0 rg 0 0 5 5 re f", " /Type /XObject /Subtype /Form /BBox [0 0 10 10]"),
            pdftest::stream("1 0 0 rg 0 0 5 5 re f",
                            " /Type /XObject /Subtype /Form /BBox [0 0 10 10] /OC 5 0 R"),
            pdftest::stream("\xff\x10\x10", " /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace "
                                            "/DeviceRGB /BitsPerComponent 8 /OC 5 0 R"),
        };
        expect_inks(objects, "/Resources 3 0 R /Annots [4 0 R]", cases,
                    mergix_test::output_path("layered_inks.pdf"));
    }
}
