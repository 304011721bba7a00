// Pages of PDF files rendered and read with pdf::PageRenderer: sizes, boxes, rotation, pixels and text,
// compared with poppler's own command-line tools.
#include "hostile_pdfs.h"
#include "media_test_support.h"
#include "pdf/document.h"
#include "pdf/internal/render.h"
#include "support/test_paths.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <map>

using namespace media_test;

namespace {

std::string out(const std::string& name) {
    return mergix_test::output_path("render/" + name);
}

// A black 20 pt square in the top-left corner of `box`.
std::string corner_square(const pdf::Rect& box) {
    return "0 0 0 1 k " + std::to_string(box.left) + " " + std::to_string(box.top - 20) + " 20 20 re f\n";
}

int at_dpi(double points, double dpi) {
    return static_cast<int>(std::trunc(dpi / 72 * points));
}

} // namespace

TEST(PdfRender, RasterSizeFollowsTheShownBox) {
    struct Case {
        const char* name;
        FixturePage page;
        int w150, h150;
    };
    FixturePage a4_page{a4, std::nullopt, 0, "", false};
    FixturePage a4_turned = a4_page;
    a4_turned.rotate = 90;
    FixturePage a4_minus = a4_page;
    a4_minus.rotate = -90;
    FixturePage a4_half = a4_page;
    a4_half.rotate = -180;
    FixturePage narrow = a4_page;
    narrow.crop = pdf::Rect{10, 10, 10.5, 500};
    FixturePage cropped{letter, pdf::Rect{36, 36, 324, 468}, 0, "", false};
    FixturePage inherited{letter, std::nullopt, 270, "", true};
    const Case cases[] = {
        {"a4.pdf", a4_page, 1240, 1753},
        {"letter.pdf", FixturePage{letter, std::nullopt, 0, "", false}, 1275, 1650},
        {"a4_90.pdf", a4_turned, 1753, 1240},
        {"a4_-90.pdf", a4_minus, 1753, 1240},
        {"a4_-180.pdf", a4_half, 1240, 1753},
        {"narrow_crop.pdf", narrow, 1240, 1753},
        {"cropped.pdf", cropped, 600, 900},
        {"inherited.pdf", inherited, 1650, 1275},
    };
    for (const Case& c : cases) {
        const std::string file = out(c.name);
        make_pdf(file, {c.page});
        pdf::PageRenderer renderer;
        const auto shown = renderer.shown_size(file, 1);
        ASSERT_TRUE(shown.ok()) << c.name << ": " << shown.status.message();
        EXPECT_EQ(at_dpi(shown.value.w, 150), c.w150) << c.name;
        EXPECT_EQ(at_dpi(shown.value.h, 150), c.h150) << c.name;
        const auto raster = renderer.render(file, 1, c.w150, c.h150);
        ASSERT_TRUE(raster.ok()) << c.name << ": " << raster.status.message();
        EXPECT_EQ(raster.value.width, c.w150) << c.name;
        EXPECT_EQ(raster.value.height, c.h150) << c.name;
        EXPECT_GE(raster.value.stride, std::ptrdiff_t(c.w150) * 3) << c.name;
    }
}

TEST(PdfRender, PixelsMatchPdftoppm) {
    const std::string file = out("drawing.pdf");
    make_pdf(file, {FixturePage{letter, std::nullopt, 0,
                                "0.2 0.7 0 0 k 72 72 300 200 re f 1 0 0 RG 3 w 100 400 m 500 700 l S "
                                "BT /F1 36 Tf 0 0 0 1 k 72 600 Td (Render check) Tj ET\n",
                                false}});
    pdf::PageRenderer renderer;
    const auto raster = renderer.render(file, 1, 1275, 1650);
    ASSERT_TRUE(raster.ok()) << raster.status.message();
    ASSERT_EQ(run("pdftoppm -r 150 -f 1 -l 1 -singlefile '" + file + "' '" + out("drawing") + "'").status, 0);
    const Pixmap reference = read_ppm(out("drawing.ppm"));
    ASSERT_EQ(reference.width, 1275);
    ASSERT_EQ(reference.height, 1650);
    double total = 0;
    std::size_t i = 0;
    for (int y = 0; y < reference.height; ++y) {
        for (int x = 0; x < reference.width; ++x) {
            const pdf::Rgb p = raster.value.pixel(x, y);
            for (const std::uint8_t v : {p.r, p.g, p.b})
                total += std::abs(int(static_cast<unsigned char>(reference.rgb[i++])) - int(v));
        }
    }
    EXPECT_LT(total / double(reference.rgb.size()), 1.0);
}

// The pages of a file render from one copy of a run of its pages, with fonts and glyphs kept from page to
// page: every page, in any order and again, is the picture a copy of that page alone gives, and its text
// the same.
TEST(PdfRender, PagesOfOneFileMatchPagesRenderedAlone) {
    const std::string text = "BT /F1 18 Tf 0 0 0 1 k 60 700 Td (Shared fonts, page ";
    FixturePage plain{letter, std::nullopt, 0, text + "one) Tj ET 0.2 0.7 0 0.1 k 72 72 300 200 re f\n",
                      false};
    FixturePage turned{a4, pdf::Rect{30, 40, 500, 760}, 90,
                       text + "two) Tj 0 -30 Td (more text) Tj ET 0 0 0 1 k 40 60 100 100 re f\n", false};
    FixturePage inherited{letter, std::nullopt, 270, text + "three) Tj ET 1 0 0 RG 4 w 90 90 m 500 600 l S\n",
                          true};
    FixturePage again = plain;
    again.content = text + "four) Tj ET 0 0 0 0.5 k 100 300 200 50 re f\n";
    const std::string file = out("shared_fonts.pdf");
    make_pdf(file, {plain, turned, inherited, again});

    struct Shown {
        pdf::Raster raster;
        std::string text;
    };
    auto render_all = [](pdf::PageRenderer& renderer, const std::string& path, const std::vector<int>& order,
                         double dpi) {
        std::vector<Shown> shown;
        for (const int page : order) {
            const auto size = renderer.shown_size(path, page);
            EXPECT_TRUE(size.ok()) << size.status.message();
            auto raster = renderer.render(path, page, at_dpi(size.value.w, dpi), at_dpi(size.value.h, dpi));
            EXPECT_TRUE(raster.ok()) << page << ": " << raster.status.message();
            auto words = renderer.text(path, page, pdf::Rect{0, 0, size.value.w, size.value.h});
            EXPECT_TRUE(words.ok()) << page << ": " << words.status.message();
            shown.push_back({raster.value, words.value});
        }
        return shown;
    };
    auto compare = [](const std::vector<Shown>& together, const std::vector<Shown>& alone) {
        ASSERT_EQ(together.size(), alone.size());
        for (std::size_t i = 0; i < together.size(); ++i) {
            SCOPED_TRACE(i);
            const pdf::Raster& a = together[i].raster;
            const pdf::Raster& b = alone[i].raster;
            ASSERT_TRUE(a.pixels && b.pixels);
            ASSERT_EQ(a.width, b.width);
            ASSERT_EQ(a.height, b.height);
            long differing = 0;
            for (int y = 0; y < a.height; ++y) {
                for (int x = 0; x < a.width; ++x) {
                    const pdf::Rgb p = a.pixel(x, y), q = b.pixel(x, y);
                    differing += p.r != q.r || p.g != q.g || p.b != q.b;
                }
            }
            EXPECT_EQ(differing, 0);
            EXPECT_EQ(together[i].text, alone[i].text);
            EXPECT_NE(together[i].text.find("Shared fonts, page"), std::string::npos) << together[i].text;
        }
    };
    pdf::PageRenderer runs;
    pdf::PageRenderer alone_renderer;
    alone_renderer.render_pages_alone(true);
    const std::vector<int> order = {1, 2, 3, 4, 2, 1};
    const std::vector<Shown> together = render_all(runs, file, order, 100);
    compare(together, render_all(alone_renderer, file, order, 100));

    // A file longer than a run of pages: pages on both sides of a run's end, back and forth.
    std::vector<FixturePage> many;
    for (int p = 1; p <= 70; ++p) {
        FixturePage page = p % 2 ? plain : inherited;
        page.content = text + std::to_string(p) + ") Tj ET\n";
        many.push_back(page);
    }
    const std::string long_file = out("shared_fonts_70.pdf");
    make_pdf(long_file, many);
    const std::vector<int> across = {1, 64, 65, 70, 63, 2, 66};
    compare(render_all(runs, long_file, across, 30), render_all(alone_renderer, long_file, across, 30));

    // Neutral black on the page turned a quarter: the K-only square is grey.
    EXPECT_TRUE(pdf::is_gray(together[1].raster, 0));
}

// The pages of a run render into one bitmap while each picture goes before the next page renders, as in a
// batch; a picture still held when the next page renders, or when the renderer lets the file go or goes
// itself, keeps its pixels.
TEST(PdfRender, PicturesKeepTheirPixelsWhateverRendersNext) {
    const std::string text = "BT /F1 30 Tf 0 0 0 1 k 60 600 Td (Picture ";
    std::vector<FixturePage> pages;
    for (const char* name :
         {"one) Tj ET 0 1 0 0 k 72 72 300 200 re f\n", "two) Tj ET 1 0 0 RG 5 w 0 0 m 612 792 l S\n",
          "three) Tj ET 0 0 0 0.4 k 300 300 200 100 re f\n"})
        pages.push_back(FixturePage{letter, std::nullopt, 0, text + name, false});
    const std::string file = out("pictures.pdf");
    make_pdf(file, pages);
    using Pixels = std::vector<std::uint8_t>;
    auto pixels_of = [](const pdf::Raster& r) {
        Pixels p;
        for (int y = 0; y < r.height; ++y)
            p.insert(p.end(), r.pixels.get() + y * r.stride, r.pixels.get() + y * r.stride + 3 * r.width);
        return p;
    };
    auto render = [&](pdf::PageRenderer& renderer, int page) {
        auto raster = renderer.render(file, page, 425, 550);
        EXPECT_TRUE(raster.ok()) << page << ": " << raster.status.message();
        return raster.value;
    };
    std::vector<Pixels> alone;
    {
        pdf::PageRenderer renderer;
        renderer.render_pages_alone(true);
        for (int page = 1; page <= 3; ++page)
            alone.push_back(pixels_of(render(renderer, page)));
    }
    ASSERT_NE(alone[0], alone[1]);

    // Each picture let go before the next page: one buffer serves every page.
    pdf::PageRenderer renderer;
    const std::uint8_t* buffer = nullptr;
    for (const int page : {1, 2, 3, 1}) {
        const pdf::Raster raster = render(renderer, page);
        EXPECT_EQ(pixels_of(raster), alone[page - 1]) << "page " << page;
        if (buffer) {
            EXPECT_EQ(raster.pixels.get(), buffer) << "page " << page;
        }
        buffer = raster.pixels.get();
    }

    // Pictures held while further pages render, the file let go and the renderer gone.
    std::vector<std::pair<int, pdf::Raster>> held;
    for (const int page : {2, 3, 1})
        held.emplace_back(page, render(renderer, page));
    renderer.render_pages_alone(true);
    held.emplace_back(2, render(renderer, 2));
    renderer.clear();
    {
        pdf::PageRenderer other;
        held.emplace_back(3, render(other, 3));
    }
    held.emplace_back(1, render(renderer, 1));
    for (const auto& [page, raster] : held)
        EXPECT_EQ(pixels_of(raster), alone[page - 1]) << "page " << page;
}

// The first page asked of a file is read from a copy of its own, the next ones from their run's copy: a
// file whose pages share an embedded font and an image shows each page with the same pixels, inks and text
// whichever page was asked first, and whichever copy held it then.
TEST(PdfRender, PagesShowTheSameWhicheverIsAskedFirst) {
    const std::string png = out("shared_image.png");
    write_png(
        png, 40, 30,
        [](int x, int y) {
            return std::vector<unsigned>{x < 20 ? 255u : 0u, y < 15 ? 128u : 0u, x < 20 ? 0u : 255u};
        },
        PngOptions{});
    const std::string file = out("shared_font_and_image.pdf");
    {
        pdf::Document doc;
        ASSERT_TRUE(doc.create_new_pdf(file));
        for (int p = 1; p <= 4; ++p) {
            ASSERT_TRUE(doc.append_page());
            ASSERT_TRUE(doc.set_font("DejaVu Sans", 0, 24).status.ok());
            ASSERT_TRUE(doc.write_text(60, 700, "Shared page " + std::to_string(p)));
            ASSERT_TRUE(doc.insert_image(60 + 40 * p, 300, 200, 150, png).status.ok());
            const std::vector<double> cyan{0.8, 0.1, 0, 0};
            ASSERT_TRUE(doc.set_fill_color(cyan));
            ASSERT_TRUE(doc.rectangle(60, 100 + 20 * p, 300, 60, 1));
        }
        ASSERT_TRUE(doc.close_file());
    }
    struct Shown {
        pdf::Raster picture, inks;
        std::string text;
    };
    // Each page as one renderer shows it and another shows its inks, the pages asked in `order`.
    const auto show = [&](const std::vector<int>& order) {
        std::map<int, Shown> shown;
        pdf::PageRenderer renderer, inks;
        for (const int page : order) {
            auto picture = renderer.render(file, page, 413, 585);
            auto ink = inks.render(file, page, 206, 292, true);
            auto text = renderer.text(file, page, pdf::Rect{0, 0, 595, 842});
            EXPECT_TRUE(picture.ok() && ink.ok() && text.ok()) << page;
            shown[page] = {picture.value, ink.value, text.value};
        }
        return shown;
    };
    const auto same = [](const pdf::Raster& a, const pdf::Raster& b) {
        if (!a.pixels || !b.pixels || a.width != b.width || a.height != b.height)
            return false;
        for (int y = 0; y < a.height; ++y)
            if (std::memcmp(a.pixels.get() + y * a.stride, b.pixels.get() + y * b.stride, 3 * a.width) != 0)
                return false;
        return true;
    };
    const std::map<int, Shown> expected = show({1, 2, 3, 4});
    ASSERT_EQ(expected.at(2).text, "Shared page 2");
    ASSERT_FALSE(same(expected.at(1).picture, expected.at(2).picture));
    for (const std::vector<int>& order : {std::vector<int>{4, 3, 2, 1}, std::vector<int>{3, 3, 1, 4, 2}}) {
        const std::map<int, Shown> got = show(order);
        for (const auto& [page, e] : expected) {
            SCOPED_TRACE("page " + std::to_string(page) + " of order from " + std::to_string(order.front()));
            EXPECT_TRUE(same(got.at(page).picture, e.picture));
            EXPECT_TRUE(same(got.at(page).inks, e.inks));
            EXPECT_EQ(got.at(page).text, e.text);
        }
    }
}

// A file whose page object is missing (qpdf reads it as null) among pages that are whole: that page is
// told damaged and each other page shows itself, as the same page of the whole file does, whichever page
// is asked first and in whatever order the rest follow.
TEST(PdfRender, PageMissingFromItsFileNeverShowsAnother) {
    const std::string good = pdftest::labels_pdf("render/three_whole.pdf", 3);
    std::string damaged;
    for (const hostile_pdfs::hostile_file& h : hostile_pdfs::structure_files(hostile_pdfs::file_bytes(good)))
        if (h.name == "linearized_lies")
            damaged = h.bytes;
    ASSERT_FALSE(damaged.empty());
    const std::string file = out("linearized_lies.pdf");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
    const pdf::Rect all{0, 0, 612, 792};
    std::map<int, pdf::Raster> whole;
    {
        pdf::PageRenderer renderer;
        for (const int page : {2, 3})
            whole[page] = renderer.render(good, page, 153, 198).value;
    }
    const std::vector<std::vector<int>> orders = {{1, 2, 3}, {2, 1, 3}, {2, 3, 1}, {3, 2, 1}, {1, 3, 2, 1}};
    for (const std::vector<int>& order : orders) {
        pdf::PageRenderer renderer;
        for (const int page : order) {
            std::string asked;
            for (const int p : order)
                asked += std::to_string(p) + " ";
            SCOPED_TRACE("page " + std::to_string(page) + " of order " + asked);
            auto picture = renderer.render(file, page, 153, 198);
            auto text = renderer.text(file, page, all);
            if (page == 1) {
                EXPECT_EQ(picture.status.code, pdf::Code::damaged);
                EXPECT_EQ(text.status.code, pdf::Code::damaged);
                continue;
            }
            ASSERT_TRUE(picture.ok() && text.ok()) << picture.status.message();
            EXPECT_EQ(text.value, "P" + std::to_string(page));
            const pdf::Raster& e = whole.at(page);
            ASSERT_TRUE(picture.value.pixels && picture.value.width == e.width &&
                        picture.value.height == e.height);
            bool same = true;
            for (int y = 0; y < e.height; ++y)
                same = same && std::memcmp(picture.value.pixels.get() + y * picture.value.stride,
                                           e.pixels.get() + y * e.stride, 3 * e.width) == 0;
            EXPECT_TRUE(same);
        }
    }
}

// Paint laid over the white paper as splash lays it: half-covered edges, constant alpha, a blend mode, a
// knockout group and a luminosity soft mask give pdftoppm's pixels exactly (RGB only, so that no CMYK
// conversion differs).
TEST(PdfRender, TransparencyOverThePaperIsPdftoppms) {
    const std::string file = out("transparency.pdf");
    {
        QPDF q;
        q.emptyPDF();
        auto form = [&](const std::string& dict, const std::string& content) {
            QPDFObjectHandle x = QPDFObjectHandle::newStream(&q, content);
            x.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
            x.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
            x.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 400 400]"));
            x.getDict().replaceKey("/Group", QPDFObjectHandle::parse(dict));
            return x;
        };
        QPDFObjectHandle knockout = form("<< /S /Transparency /I false /K true >>",
                                         "0.3 0.6 0.9 rg 50 150 300 100 re f 1 1 0 rg 0 0 400 40 re f");
        QPDFObjectHandle mask = form("<< /S /Transparency /CS /DeviceGray >>",
                                     "0 g 0 0 400 400 re f 1 g 200 200 m 380 200 l 290 380 l f");
        QPDFObjectHandle states = QPDFObjectHandle::parse(
            "<< /A << /ca 0.5 /CA 0.5 >> /M << /ca 0.7 /BM /Multiply >> /S << /BM /Normal >> >>");
        states.getKey("/S").replaceKey("/SMask", QPDFObjectHandle::parse("<< /S /Luminosity >>"));
        states.getKey("/S").getKey("/SMask").replaceKey("/G", mask);
        QPDFObjectHandle page = QPDFObjectHandle::parse(
            "<< /Type /Page /MediaBox [0 0 400 400] /Group << /S /Transparency /CS /DeviceRGB >> >>");
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/ExtGState", states);
        resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
        resources.getKey("/XObject").replaceKey("/K", knockout);
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(
                                         &q, "1 0 0 rg 20.3 20.7 200 200 re f /A gs 0 0 1 rg 100 100 200 "
                                             "200 re f 0 0 0 RG 3 w 10 390 m 390 10 l S /M gs 0 1 0 rg "
                                             "150 50 150 300 re f /S gs /K Do\n"));
        QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(q.makeIndirectObject(page)), false);
        QPDFWriter writer(q, file.c_str());
        writer.write();
    }
    // A width of whole runs of 16 pixels, and one that ends each row in part of one, the page's edge
    // unpainted or painted.
    for (const int side : {800, 803}) {
        pdf::PageRenderer renderer;
        const auto raster = renderer.render(file, 1, side, side);
        ASSERT_TRUE(raster.ok()) << raster.status.message();
        const std::string name = "transparency_" + std::to_string(side);
        ASSERT_EQ(run("pdftoppm -scale-to-x " + std::to_string(side) + " -scale-to-y " +
                      std::to_string(side) + " -singlefile '" + file + "' '" + out(name) + "'")
                      .status,
                  0);
        const Pixmap reference = read_ppm(out(name + ".ppm"));
        ASSERT_EQ(reference.width, side);
        ASSERT_EQ(reference.height, side);
        long differing = 0, partly = 0;
        std::size_t i = 0;
        for (int y = 0; y < reference.height; ++y) {
            for (int x = 0; x < reference.width; ++x, i += 3) {
                const pdf::Rgb p = raster.value.pixel(x, y);
                const auto* r = reinterpret_cast<const unsigned char*>(reference.rgb.data() + i);
                differing += p.r != r[0] || p.g != r[1] || p.b != r[2];
                partly += p.r != 255 && p.r != 0 && p.g != 255 && p.g != 0;
            }
        }
        EXPECT_EQ(differing, 0) << side;
        EXPECT_GT(partly, 1000) << side; // the page mixes paint and paper
    }
}

TEST(PdfRender, ContentLandsWhereAViewerShowsIt) {
    // A black square in the top-left corner of the shown box; rendered at 72 dpi (one pixel a point).
    struct Case {
        const char* name;
        FixturePage page;
        int black_x, black_y; // a pixel inside the square
        int white_x, white_y; // a pixel outside it
    };
    const pdf::Rect media{0, 0, 400, 300};
    const pdf::Rect crop{100, 50, 300, 250};
    FixturePage offset{media, crop, 0, corner_square(crop), false};
    FixturePage turned = offset;
    turned.rotate = 90; // clockwise: the top-left corner goes to the top right
    FixturePage upside = offset;
    upside.rotate = 180;
    FixturePage narrow{media, pdf::Rect{100, 50, 100.5, 250}, 0, corner_square(media), false};
    const Case cases[] = {
        {"offset.pdf", offset, 5, 5, 30, 30},
        {"offset_90.pdf", turned, 194, 5, 170, 30},
        {"offset_180.pdf", upside, 194, 194, 5, 5},
        {"narrow.pdf", narrow, 5, 5, 30, 30},
    };
    for (const Case& c : cases) {
        const std::string file = out(c.name);
        make_pdf(file, {c.page});
        pdf::PageRenderer renderer;
        const auto shown = renderer.shown_size(file, 1);
        ASSERT_TRUE(shown.ok());
        const auto raster = renderer.render(file, 1, int(shown.value.w), int(shown.value.h));
        ASSERT_TRUE(raster.ok()) << c.name << ": " << raster.status.message();
        const pdf::Rgb black = raster.value.pixel(c.black_x, c.black_y);
        EXPECT_LT(black.r, 40) << c.name;
        EXPECT_EQ(black.r, black.g) << c.name;
        EXPECT_EQ(black.r, black.b) << c.name;
        EXPECT_EQ(raster.value.pixel(c.white_x, c.white_y), (pdf::Rgb{255, 255, 255})) << c.name;
    }
}

TEST(PdfRender, EachAxisIsScaledOnItsOwn) {
    // A 200 x 100 page turned by 90 degrees shows 100 x 200; rendered into 100 x 400 pixels the shown x axis
    // keeps 1 pixel a point and the y axis gets 2. Turned clockwise, the page's lower-left corner is the
    // shown top-left corner: a 20 pt square there covers 20 x 40 pixels.
    const std::string file = out("stretched.pdf");
    const pdf::Rect media{0, 0, 200, 100};
    make_pdf(file, {FixturePage{media, std::nullopt, 90, "0 g 0 0 20 20 re f\n", false}});
    pdf::PageRenderer renderer;
    const auto raster = renderer.render(file, 1, 100, 400);
    ASSERT_TRUE(raster.ok()) << raster.status.message();
    EXPECT_EQ(raster.value.pixel(10, 35), (pdf::Rgb{0, 0, 0}));
    EXPECT_EQ(raster.value.pixel(10, 45), (pdf::Rgb{255, 255, 255}));
    EXPECT_EQ(raster.value.pixel(25, 10), (pdf::Rgb{255, 255, 255}));
    EXPECT_EQ(raster.value.pixel(18, 10), (pdf::Rgb{0, 0, 0}));
}

TEST(PdfRender, ColourPickAndGreyTest) {
    const std::string file = out("colours.pdf");
    make_pdf(
        file,
        {
            FixturePage{letter, std::nullopt, 0, "0 1 0 0 k 100 100 200 200 re f\n", false},
            FixturePage{letter, std::nullopt, 0,
                        "0 0 0 0.5 k 100 100 200 200 re f BT /F1 24 Tf 0 0 0 1 k 72 500 Td (Black only) Tj "
                        "ET\n",
                        false},
            FixturePage{letter, std::nullopt, 0, "", false},
            FixturePage{letter, std::nullopt, 0, "1 0 0 RG 0.1 w 100 100 m 500 500 l S\n", false},
            FixturePage{letter, std::nullopt, 0,
                        "q 200 0 0 200 100 100 cm BI /W 2 /H 2 /CS /G /BPC 8 ID \x10\x80\xC0\xFF EI Q\n",
                        false},
        });
    pdf::PageRenderer renderer;
    const auto magenta = renderer.render(file, 1, 612, 792);
    ASSERT_TRUE(magenta.ok());
    const pdf::Rgb picked = magenta.value.pixel(200, 792 - 200);
    EXPECT_GT(picked.r, 200);
    EXPECT_LT(picked.g, 60);
    EXPECT_FALSE(pdf::is_gray(magenta.value, 0));
    const bool gray[] = {true, true, false, true};
    for (int page = 2; page <= 5; ++page) {
        const auto raster = renderer.render(file, page, 612, 792);
        ASSERT_TRUE(raster.ok());
        EXPECT_EQ(pdf::is_gray(raster.value, 0), gray[page - 2]) << "page " << page;
    }
}

// A page that brings its own /DefaultCMYK keeps it, beside pages that take the neutral black, whether its
// pages render in a run or alone.
TEST(PdfRender, APagesOwnDefaultCmykIsKept) {
    const std::string file = out("own_default_cmyk.pdf");
    {
        QPDF q;
        q.emptyPDF();
        QPDFObjectHandle red = QPDFObjectHandle::newStream(&q, "{pop pop pop pop 1 0 0}");
        red.getDict().replaceKey("/FunctionType", QPDFObjectHandle::newInteger(4));
        red.getDict().replaceKey("/Domain", QPDFObjectHandle::parse("[0 1 0 1 0 1 0 1]"));
        red.getDict().replaceKey("/Range", QPDFObjectHandle::parse("[0 1 0 1 0 1]"));
        QPDFObjectHandle space =
            QPDFObjectHandle::parse("[/DeviceN [/Cyan /Magenta /Yellow /Black] /DeviceRGB]");
        space.appendItem(red);
        for (const bool own : {true, false}) {
            QPDFObjectHandle page =
                QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 200] /Resources << >> >>");
            if (own) {
                page.getKey("/Resources").replaceKey("/ColorSpace", QPDFObjectHandle::newDictionary());
                page.getKey("/Resources").getKey("/ColorSpace").replaceKey("/DefaultCMYK", space);
            }
            page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, "0 0 0 1 k 50 50 100 100 re f\n"));
            QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(q.makeIndirectObject(page)), false);
        }
        QPDFWriter writer(q, file.c_str());
        writer.write();
    }
    for (const bool alone : {false, true}) {
        pdf::PageRenderer renderer;
        renderer.render_pages_alone(alone);
        const auto own = renderer.render(file, 1, 200, 200);
        ASSERT_TRUE(own.ok()) << own.status.message();
        EXPECT_EQ(own.value.pixel(100, 100), (pdf::Rgb{255, 0, 0})) << "alone " << alone;
        const auto neutral = renderer.render(file, 2, 200, 200);
        ASSERT_TRUE(neutral.ok()) << neutral.status.message();
        const pdf::Rgb k = neutral.value.pixel(100, 100);
        EXPECT_LT(k.r, 40) << "alone " << alone;
        EXPECT_TRUE(k.r == k.g && k.g == k.b) << "alone " << alone;
    }
}

TEST(PdfRender, RefusesBadPagesSizesAndFiles) {
    const std::string file = out("one.pdf");
    make_pdf(file, {FixturePage{}});
    const std::string text = out("notes.pdf");
    write_file(text, "not a PDF at all\n");
    const std::string locked = out("locked.pdf"), open = out("open.pdf");
    ASSERT_EQ(run("qpdf --encrypt secret owner 256 -- '" + file + "' '" + locked + "'").status, 0);
    ASSERT_EQ(run("qpdf --encrypt '' owner 256 -- '" + file + "' '" + open + "'").status, 0);
    struct Case {
        std::string file;
        int page, w, h;
        pdf::Code code;
    };
    const Case cases[] = {
        {file, 0, 10, 10, pdf::Code::page_out_of_range},
        {file, 2, 10, 10, pdf::Code::page_out_of_range},
        {file, 1, 0, 10, pdf::Code::invalid_argument},
        {file, 1, 10, -1, pdf::Code::invalid_argument},
        {file, 1, 20000, 20000, pdf::Code::invalid_argument},
        {out("absent.pdf"), 1, 10, 10, pdf::Code::file_not_found},
        {text, 1, 10, 10, pdf::Code::not_a_pdf},
        {locked, 1, 10, 10, pdf::Code::password_required},
        {open, 1, 61, 79, pdf::Code::ok},
    };
    for (const Case& c : cases) {
        pdf::PageRenderer renderer;
        EXPECT_EQ(renderer.render(c.file, c.page, c.w, c.h).status.code, c.code)
            << c.file << " page " << c.page;
    }
}

TEST(PdfRender, FileChangedOnDiskIsReadAgain) {
    const std::string file = out("changing.pdf");
    make_pdf(file, {FixturePage{letter, std::nullopt, 0, "", false}});
    pdf::PageRenderer renderer;
    ASSERT_TRUE(pdf::is_gray(renderer.render(file, 1, 61, 79).value, 0));
    make_pdf(file,
             {FixturePage{letter, std::nullopt, 0, "1 0 0 rg 0 0 612 792 re f\n", false}, FixturePage{}});
    // Same path, new content: a cached copy would still be white.
    const auto red = renderer.render(file, 1, 61, 79);
    ASSERT_TRUE(red.ok());
    EXPECT_EQ(red.value.pixel(30, 40), (pdf::Rgb{255, 0, 0}));
    EXPECT_TRUE(renderer.render(file, 2, 61, 79).ok());
}

TEST(PdfText, RectangleGivesTheWordsInsideInReadingOrder) {
    const std::string file = out("words.pdf");
    const std::string lines = "BT /F1 12 Tf 72 700 Td (Alpha Beta Gamma) Tj 0 -20 Td (Delta   Epsilon) Tj "
                              "0 -20 Td (Zeta) Tj ET\n";
    FixturePage plain{letter, std::nullopt, 0, lines, false};
    FixturePage turned = plain;
    turned.rotate = 90;
    make_pdf(file, {plain, turned});
    pdf::PageRenderer renderer;

    // Around "Beta Gamma" and "Epsilon" (x 104...200, y 675...715 from the bottom).
    const pdf::Rect around{104, 675, 200, 715};
    const auto text = renderer.text(file, 1, around);
    ASSERT_TRUE(text.ok()) << text.status.message();
    EXPECT_EQ(text.value, "Beta Gamma\nEpsilon");
    // pdftotext takes the same rectangle from the top-left corner.
    const Command cross =
        run("pdftotext -f 1 -l 1 -x 104 -y " + std::to_string(792 - 715) + " -W 96 -H 40 '" + file + "' -");
    EXPECT_NE(cross.out.find("Beta Gamma"), std::string::npos);
    EXPECT_NE(cross.out.find("Epsilon"), std::string::npos);

    // The whole page and an empty corner.
    EXPECT_EQ(renderer.text(file, 1, pdf::Rect{0, 0, 612, 792}).value,
              "Alpha Beta Gamma\nDelta Epsilon\nZeta");
    EXPECT_EQ(renderer.text(file, 1, pdf::Rect{0, 0, 50, 50}).value, "");

    // On the page turned by 90 degrees the words run down the shown page, near its right edge: the shown
    // page is 792 wide and the text's baseline y = 700 becomes x = 700 from the left.
    const auto shown = renderer.shown_size(file, 2);
    ASSERT_TRUE(shown.ok());
    EXPECT_EQ(shown.value.w, 792);
    const auto turned_text = renderer.text(file, 2, pdf::Rect{690, 0, 712, 612});
    ASSERT_TRUE(turned_text.ok());
    EXPECT_EQ(turned_text.value, "Alpha Beta Gamma");
    EXPECT_EQ(renderer.text(file, 3, around).status.code, pdf::Code::page_out_of_range);

    // With a crop box the shown page starts at the crop box's lower-left corner: the line at (100, 700)
    // of the page lies at (28, 628) of the shown page.
    const std::string cropped = out("words_cropped.pdf");
    make_pdf(cropped, {FixturePage{letter, pdf::Rect{72, 72, 540, 720}, 0,
                                   "BT /F1 12 Tf 100 700 Td (Cropped line) Tj ET\n", false}});
    EXPECT_EQ(renderer.text(cropped, 1, pdf::Rect{20, 620, 200, 640}).value, "Cropped line");
    EXPECT_EQ(renderer.text(cropped, 1, pdf::Rect{90, 690, 300, 710}).value, "");
}

namespace {

// A page with a chain of 100,000 objects, each leading to the next, under `where` ("piece": its
// /PieceInfo; "properties": a property list of its resources; "annotation": a key of its own of an
// annotation that prints); the page draws a black square in its lower-left corner.
std::string chained_page(const std::string& path, const std::string& where) {
    constexpr int chain = 100000;
    constexpr int first = 7; // objects 1 to 6: catalog, pages, page, content, annotation, its appearance
    const std::string head = std::to_string(first) + " 0 R";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [5 0 R] /Resources "
        "<< /Properties << /P1 " +
            (where == "properties" ? head : std::string("<< >>")) + " >> >>" +
            (where == "piece" ? " /PieceInfo << /App << /Private " + head + " >> >>" : std::string()) + " >>",
        pdftest::stream("/Span /P1 BDC 0 g 0 0 50 50 re f EMC"),
        "<< /Type /Annot /Subtype /Square /F 4 /Rect [100 100 150 150] /AP << /N 6 0 R >>" +
            (where == "annotation" ? " /MyKey " + head : std::string()) + " >>",
        pdftest::stream("0 g 0 0 50 50 re f", " /Type /XObject /Subtype /Form /BBox [0 0 50 50]")};
    for (int i = 0; i < chain; ++i) {
        objects.push_back(i + 1 < chain ? "<< /Next " + std::to_string(first + i + 1) + " 0 R >>" : "<< >>");
    }
    pdftest::write_raw_pdf(path, objects);
    return path;
}

} // namespace

TEST(PdfRender, AChainOfObjectsUnderAPageDrawsUnderTheDefaultStack) {
    for (const std::string where : {"piece", "properties", "annotation"}) {
        SCOPED_TRACE(where);
        const std::string file = chained_page(out("chain_" + where + ".pdf"), where);
        pdf::PageRenderer renderer;
        const auto raster = renderer.render(file, 1, 200, 200);
        ASSERT_TRUE(raster.ok()) << raster.status.message();
        const auto gray = [&](int x, int y) { return raster.value.pixel(x, y).r; };
        EXPECT_LT(gray(20, 180), 60); // the page's square
        EXPECT_LT(gray(120, 80), 60); // the annotation's
        EXPECT_GT(gray(120, 180), 200);
    }
}

// An image is sized by what its data's header claims before anything decodes it, an inline image too
// (its filter by name or abbreviation, alone or in an array).
TEST(PdfRender, AnImageWhoseHeaderClaimsTooManyPixelsIsRefusedBeforeItIsDecoded) {
    for (const auto& image : hostile_pdfs::encoded_images_huge()) {
        const std::string abbreviated = image.filter == "/DCTDecode" ? "/DCT" : image.filter;
        const std::string inline_image = "q 100 0 0 100 0 0 cm BI /W 10 /H 10 /BPC 8 /CS /G ";
        for (const std::string& content :
             {std::string("q 100 0 0 100 0 0 cm /Im0 Do Q"),
              inline_image + "/F " + abbreviated + " ID " + image.data + " EI Q",
              inline_image + "/Filter [" + image.filter + "] ID " + image.data + " EI Q"}) {
            SCOPED_TRACE(image.name + ": " + content.substr(0, 60));
            const std::string file = out(image.name + ".pdf");
            pdftest::write_raw_pdf(
                file, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources << "
                       "/XObject << /Im0 5 0 R >> >> >>",
                       pdftest::stream(content),
                       pdftest::stream(image.data, " /Type /XObject /Subtype /Image /Width 10 /Height 10 "
                                                   "/BitsPerComponent 8 /ColorSpace /DeviceGray /Filter " +
                                                       image.filter)});
            pdf::PageRenderer renderer;
            const auto raster = renderer.render(file, 1, 100, 100);
            ASSERT_FALSE(raster.ok());
            EXPECT_NE(raster.status.message().find("its images claim more pixels than can be drawn"),
                      std::string::npos)
                << raster.status.message();
        }
    }
}
