// Colours, spot colours, extended graphics states and shadings, checked on Ghostscript's separations and
// poppler's renders.
#include "pdf/document.h"
#include "pdf_tools.h"

#include <cmath>
#include <gtest/gtest.h>

using mergix_test::output_path;
using pdf::Code;
namespace fm = pdf::fill_mode;

namespace {

// The tint function text for one colorant whose full tint is the CMYK alternate c m y k.
const char* gold_function = "{0 1 index 0.2 mul 2 index 0 5 4 roll pop}"; // 0 .2 1 0

// Makes a one-colorant DeviceN space and a Separation space of the same name, ties the two
// together and returns the DeviceN handle. It checks with EXPECT because gtest's ASSERT macros
// return void and cannot stand in a function that returns a value; after a failure it still
// returns whatever handle it got.
pdf::ColorSpace spot(pdf::Document& d, const std::string& name, const char* function) {
    auto dn = d.create_devicen_color_space({name}, function, pdf::Alternate::cmyk);
    EXPECT_TRUE(dn) << dn.status.message();
    // The full tint as bytes has to agree with the tint function. For tint 1, gold_function leaves
    // 0, 0.2, 1, 0, and 0.2 * 255 = 51.
    auto sep = d.create_separation_color_space(name, pdf::Alternate::cmyk, pdf::pack_cmyk(0, 51, 255, 0));
    EXPECT_TRUE(sep);
    EXPECT_TRUE(d.attach_separations(dn.value, {name}, {sep.value}));
    return dn.value;
}

// Counts the DeviceN arrays that are indirect objects of the file. An array written inline in a
// resource dictionary would not be seen, so the count holds only for spaces written as objects of
// their own.
int count_devicen(const std::string& path) {
    QPDF q;
    q.processFile(path.c_str());
    int n = 0;
    for (auto& object : q.getAllObjects()) {
        // The length is tested first, so item 0 is never asked of an empty array.
        if (object.isArray() && object.getArrayNItems() > 0 &&
            object.getArrayItem(0).isNameAndEquals("/DeviceN")) {
            ++n;
        }
    }
    return n;
}

} // namespace

TEST(PdfColor, ProcessAndSpotColoursLandOnTheirPlates) {
    const std::string out = output_path("color_plates.pdf");
    const std::uint8_t full[] = {255};
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(out));
    ASSERT_TRUE(doc.append_page());
    ASSERT_TRUE(doc.set_page_width(240));
    ASSERT_TRUE(doc.set_page_height(100));
    // One patch for each process ink and one with all four. Patch i starts at x = 20 * i, so its
    // centre is at 20 * i + 10, where the probes below read it.
    const double patches[][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}};
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(doc.set_fill_color(patches[i]));
        ASSERT_TRUE(doc.rectangle(i * 20, 40, 20, 20, fm::fill));
    }
    const pdf::ColorSpace gold = spot(doc, "Gold", gold_function);
    // A space and the two UTF-8 bytes of an accented letter test the escaping of ink names. The
    // hyphen also ends the hex escape: a hex digit in its place would be read as part of it.
    const pdf::ColorSpace metallic = spot(doc, "Gold Metallic \xc3\xa9-1", gold_function);
    ASSERT_TRUE(doc.set_ext_color_space(gold));
    ASSERT_TRUE(doc.set_fill_color_ex(full));
    ASSERT_TRUE(doc.rectangle(100, 40, 20, 20, fm::fill));
    ASSERT_TRUE(doc.set_ext_color_space(metallic));
    ASSERT_TRUE(doc.set_fill_color_ex(full));
    ASSERT_TRUE(doc.rectangle(120, 40, 20, 20, fm::fill));
    // Cyan ground; Gold knocks out at the left, overprints at the right.
    const double cyan[] = {1, 0, 0, 0};
    ASSERT_TRUE(doc.set_fill_color(cyan));
    ASSERT_TRUE(doc.rectangle(150, 0, 90, 100, fm::fill));
    ASSERT_TRUE(doc.set_ext_color_space(gold));
    ASSERT_TRUE(doc.set_fill_color_ex(full));
    ASSERT_TRUE(doc.rectangle(160, 40, 20, 20, fm::fill));
    pdf::ExtGStateSpec over;
    // Only the fill flag bears on the rectangle below, which is filled and not stroked. The state
    // is set between save and restore, so that overprinting ends with this one patch.
    over.overprint_fill = over.overprint_stroke = true;
    over.overprint_mode = 1;
    ASSERT_TRUE(doc.save_graphic_state());
    ASSERT_TRUE(doc.set_ext_gstate(doc.create_ext_gstate(over).value));
    // No colour is set again here: the Gold tint chosen before the save still holds inside it.
    ASSERT_TRUE(doc.rectangle(200, 40, 20, 20, fm::fill));
    ASSERT_TRUE(doc.restore_graphic_state());
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(out));

    const std::string base = pdftest::separate(out);
    // Ghostscript names each plate file after its ink, escaping bytes outside ASCII.
    const char* inks[] = {"Cyan", "Magenta", "Yellow", "Black", "Gold", "Gold Metallic %C3%A9-1"};
    std::vector<pdftest::Plate> plates;
    for (const char* ink : inks) {
        plates.push_back(pdftest::plate(base, ink));
        // A width of 240 for a page of 240 points means one pixel a point, so the probes can use
        // page x as the pixel column.
        ASSERT_EQ(plates.back().width, 240) << ink;
    }
    // Expected coverage (0 or 255) of each plate at the centre of each patch.
    struct Probe {
        int x;
        int cmykgm[6];
    };
    // Columns follow the order of inks. x 170 is the knockout, where Gold clears the cyan; x 210
    // is the overprint, where both stay; x 230 is bare ground.
    const Probe probes[] = {{10, {255, 0, 0, 0, 0, 0}},       {30, {0, 255, 0, 0, 0, 0}},
                            {50, {0, 0, 255, 0, 0, 0}},       {70, {0, 0, 0, 255, 0, 0}},
                            {90, {255, 255, 255, 255, 0, 0}}, {110, {0, 0, 0, 0, 255, 0}},
                            {130, {0, 0, 0, 0, 0, 255}},      {170, {0, 0, 0, 0, 255, 0}},
                            {210, {255, 0, 0, 0, 255, 0}},    {230, {255, 0, 0, 0, 0, 0}}};
    for (const Probe& p : probes) {
        for (int k = 0; k < 6; ++k) {
            // Row 50 is the middle of the 100-point page and of the patches, which span y 40 to
            // 60, so counting from the top or the bottom gives the same row.
            EXPECT_NEAR(plates[k].at(p.x, 50), p.cmykgm[k], 2) << inks[k] << " at x " << p.x;
        }
    }
}

TEST(PdfColor, SpotSpacesAreMadeOncePerDocumentAndDeviceColoursFollowThem) {
    const std::string out = output_path("color_spots.pdf");
    const std::uint8_t full[] = {255};
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(out));
    pdf::ColorSpace first{};
    // 50 pages ask for three spaces each, 150 requests in all, yet the file must hold three
    // DeviceN arrays, one for each name.
    for (int page = 0; page < 50; ++page) {
        ASSERT_TRUE(doc.append_page());
        for (const char* name : {"Gold", "Silver", "Copper"}) {
            const auto dn = doc.create_devicen_color_space({name}, gold_function, pdf::Alternate::cmyk);
            ASSERT_TRUE(dn);
            if (page == 0 && std::string(name) == "Gold") {
                first = dn.value;
            }
            ASSERT_TRUE(doc.set_ext_color_space(dn.value));
            ASSERT_TRUE(doc.set_fill_color_ex(full));
            ASSERT_TRUE(doc.rectangle(10, 10, 10, 10, fm::fill));
        }
        const double magenta[] = {0, 1, 0, 0};
        ASSERT_TRUE(doc.set_fill_color(magenta)); // the device space again, not the spot
        ASSERT_TRUE(doc.rectangle(30, 10, 10, 10, fm::fill));
    }
    // The same name, function and alternate still give the handle of the first page after all the
    // other requests.
    EXPECT_EQ(doc.create_devicen_color_space({"Gold"}, gold_function, pdf::Alternate::cmyk).value, first);
    // A colorant needs a name, and All and None have reserved meanings as colorant names in PDF.
    for (const char* bad : {"", "All", "None"}) {
        EXPECT_EQ(doc.create_devicen_color_space({bad}, gold_function, pdf::Alternate::cmyk).status.code,
                  Code::invalid_argument);
    }
    // With one tint on the stack this body leaves three numbers, where a CMYK alternate takes
    // four.
    EXPECT_EQ(doc.create_devicen_color_space({"X"}, "{0 0}", pdf::Alternate::cmyk).status.code,
              Code::invalid_argument);
    const std::uint8_t two[] = {255, 255};
    // The spaces made in this test have one colorant each, so two tints fit none of them.
    EXPECT_EQ(doc.set_fill_color_ex(two).code, Code::invalid_argument);
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    EXPECT_EQ(count_devicen(out), 3);
    const std::string content = pdftest::qdf_text(out);
    // The k operator selects DeviceCMYK and sets the colour in one step, so it alone must follow
    // the spot fill. The match is on exact text: a change in number format or in the operators
    // written between the two rectangles breaks it.
    EXPECT_NE(content.find("1 scn\n10 10 10 10 re\nh f\n0 1 0 0 k\n30 10 10 10 re"), std::string::npos);

    // Handles die with their document.
    ASSERT_TRUE(doc.create_new_pdf(output_path("color_spots_next.pdf")));
    ASSERT_TRUE(doc.append_page());
    EXPECT_EQ(doc.set_ext_color_space(first).code, Code::invalid_handle);
}

TEST(PdfColor, TintFunctionsAreCheckedByRunningThem) {
    struct Case {
        const char* body;
        int colorants;
        bool ok;
    };
    // A body passes when it runs on that many tints and leaves exactly four numbers. For tints a
    // and b, the second case builds a, b, a, b/2, 0, 0; the roll brings the last four to the
    // bottom and the two pops drop a and b, leaving a, b/2, 0, 0. In the ifelse case both branches
    // replace the tint with one number, so the depth is the same either way.
    const Case cases[] = {
        {"{0 1 index 0.35 mul 2 index 0 5 4 roll pop}", 1, true},
        {"{1 index 0 add 0 2 index 0.5 mul add 0 0 add 0 0 add 6 4 roll pop pop}", 2, true},
        {"{4 4 roll}", 0, false},
        {"{pop 0 0 0 1}", 1, true},
        {"{dup 0.5 gt {pop 1} {pop 0} ifelse 0 0 0}", 1, true},
        {"{0 0 0 1}", 1, false}, // leaves five numbers
        {"{1e2 0 0 0}", 1, false},
        {"{pop 0 0 0 foo}", 1, false},
        {"{pop 0 0 0 1", 1, false},
        {"0 0 0 1", 1, false},
        {"{pop pop 0 0 0 1}", 1, false}, // stack underflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pdf::check_tint_function(c.body, c.colorants).ok(), c.ok) << c.body;
    }
    // Values outside 0 to 255 are clamped before packing: 306 becomes 255 and -4 becomes 0, which
    // adds no bits. Cyan takes the lowest byte, magenta and yellow the next two.
    EXPECT_EQ(pdf::pack_cmyk(89, 127, 306, -4), 89u | 127u << 8 | 255u << 16);
}

TEST(PdfColor, ExtendedGraphicsStatesSetOpacityAndOverprint) {
    const std::string out = output_path("color_gstate.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(out));
    ASSERT_TRUE(doc.append_page());
    pdf::ExtGStateSpec half;
    half.fill_alpha = 0.5;
    half.stroke_alpha = 0.25;
    half.overprint_fill = half.overprint_stroke = true;
    half.overprint_mode = 1;
    const auto h = doc.create_ext_gstate(half);
    ASSERT_TRUE(h);
    // Equal specs must share one state however often they are asked for; the object count after
    // closing relies on this.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(doc.create_ext_gstate(half).value, h.value);
    }
    pdf::ExtGStateSpec loud;
    loud.fill_alpha = 1.5;
    const auto clamped = doc.create_ext_gstate(loud);
    // The clamped status still comes with a usable handle, which is set further down. Its opacity
    // of 1.5 is written as the "/ca 1" looked for below.
    EXPECT_EQ(clamped.status.code, Code::clamped);
    ASSERT_TRUE(doc.save_graphic_state());
    ASSERT_TRUE(doc.set_ext_gstate(h.value));
    ASSERT_TRUE(doc.rectangle(100, 100, 100, 100, fm::fill));
    ASSERT_TRUE(doc.restore_graphic_state());
    ASSERT_TRUE(doc.rectangle(300, 100, 100, 100, fm::fill)); // the same black, opaque
    ASSERT_TRUE(doc.set_ext_gstate(clamped.value));
    EXPECT_EQ(doc.set_ext_gstate(pdf::ExtGState{}).code, Code::invalid_handle);
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    // One object for the spec asked for 1001 times and one for the clamped spec.
    EXPECT_EQ(pdftest::objects_with(out, "/Type", "/ExtGState"), 2);
    const std::string qdf = pdftest::qdf_text(out);
    for (const char* entry : {"/ca 0.5", "/CA 0.25", "/op true", "/OP true", "/OPM 1", "/ca 1"}) {
        EXPECT_NE(qdf.find(entry), std::string::npos) << entry;
    }
    const auto p = pdftest::render(out, 1);
    // Pixel rows count down from the top while page y counts up, hence the height minus 150. Both
    // squares span y 100 to 200 and are read at their centres.
    const int opaque = p.gray(350, p.height - 150);
    EXPECT_LT(opaque, 60);
    // Half-opaque ink on white lies midway between paper and solid ink: if the opaque square reads
    // 35, this one should read (255 + 35) / 2 = 145.
    EXPECT_NEAR(p.gray(150, p.height - 150), (255 + opaque) / 2, 3);
}

TEST(PdfColor, ShadingsLieWhereTheyWereMade) {
    const std::string out = output_path("color_shading.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(out));
    ASSERT_TRUE(doc.append_page());
    ASSERT_TRUE(doc.set_page_width(400));
    ASSERT_TRUE(doc.set_page_height(300));
    const std::uint32_t none = 0, cyan = pdf::pack_cmyk(255, 0, 0, 0), black = pdf::pack_cmyk(0, 0, 0, 255);
    // An axis whose two ends coincide has no direction to blend along; the radial case after it,
    // with both radii zero, has no area.
    EXPECT_EQ(doc.create_axial_shading(10, 10, 10, 10, 1, none, cyan, false, false).status.code,
              Code::invalid_argument);
    EXPECT_EQ(doc.create_radial_shading(0, 0, 0, 0, 0, 0, 1, none, cyan, false, false).status.code,
              Code::invalid_argument);
    const auto axial = doc.create_axial_shading(50, 0, 250, 0, 1, none, cyan, false, false);
    ASSERT_TRUE(axial);
    // Applied inside a turned, shifted frame and a clip made there: the blend still runs along page x.
    ASSERT_TRUE(doc.save_graphic_state());
    ASSERT_TRUE(doc.translate(300, 0));
    // The frame takes a point (x, y) to page (300 - y, x), so the corner (20, 50) lands at (250,
    // 20) and (100, 300) at (0, 100). The blend starts at x 50 and is not extended, so it paints
    // nothing to the left of that.
    ASSERT_TRUE(doc.rotate(90));
    ASSERT_TRUE(doc.rectangle(20, 50, 80, 250, fm::none)); // page x 50...250, y 20...100
    ASSERT_TRUE(doc.clip_path(pdf::ClipRule::nonzero, fm::none));
    ASSERT_TRUE(doc.apply_shading(axial.value));
    // Restoring also drops the clip, which would otherwise hide the radial shading centred at
    // (320, 200).
    ASSERT_TRUE(doc.restore_graphic_state());
    const auto radial = doc.create_radial_shading(320, 200, 0, 320, 200, 50, 1, none, black, false, false);
    ASSERT_TRUE(radial);
    ASSERT_TRUE(doc.apply_shading(radial.value));
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(out));

    const std::string qdf = pdftest::qdf_text(out);
    for (const char* entry :
         {"/ShadingType 2", "/ShadingType 3", "/Coords", "/Extend", "/C0", "/C1", "/N 1"}) {
        EXPECT_NE(qdf.find(entry), std::string::npos) << entry;
    }
    const auto cyan_plate = pdftest::plate(pdftest::separate(out), "Cyan");
    ASSERT_EQ(cyan_plate.width, 400);
    // Page y 60, the middle of the clipped band from 20 to 100, as a row counted from the top.
    const int row = 300 - 60;
    // Coverage should be (x - 50) / 200 of 255: about 3 at x 52 and about 252 at x 248. The bounds
    // leave room for rounding in the separation.
    EXPECT_LT(cyan_plate.at(52, row), 10);
    EXPECT_GT(cyan_plate.at(248, row), 245);
    EXPECT_NEAR(cyan_plate.at(150, row), 127, 6); // half-way of a linear blend
    for (int x = 60; x < 245; x += 10) {
        EXPECT_LE(cyan_plate.at(x, row), cyan_plate.at(x + 5, row)) << x;
    }
    EXPECT_EQ(cyan_plate.at(150, 300 - 150), 0); // outside the clip
    const auto black_plate = pdftest::plate(pdftest::separate(out), "Black");
    // The radius runs from 0 to 50 about x 320, so 25 points out is half of 255, and 48 points out
    // is about 245.
    EXPECT_NEAR(black_plate.at(320 + 25, 300 - 200), 127, 8); // ring at half the radius
    EXPECT_GT(black_plate.at(320 + 48, 300 - 200), 235);
    EXPECT_EQ(black_plate.at(320 + 60, 300 - 200), 0); // not extended beyond the outer circle
}
