// Spot colours of the colour list as colour spaces of each output document.
#include "pdf/document.h"
#include "pdf/pdf_tools.h"
#include "print/spot_colors.h"
#include "support/test_paths.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace mergix;

TEST(SpotColors, TintFunctionText) {
    EXPECT_EQ(tint_function({0, 0.5, 1, 0.2}), "{0 1 index 0.5 mul 2 index 3 index 0.2 mul 5 4 roll pop}");
    EXPECT_EQ(tint_function({1, 1, 1, 1}), "{0 index 1 index 2 index 3 index 5 4 roll pop}");
    EXPECT_EQ(tint_function({0.35, 0, 0, 0}), "{0 index 0.35 mul 0 0 0 5 4 roll pop}");
    EXPECT_EQ(cmyk_component(0.5), 127);
    EXPECT_EQ(cmyk_component(0.35), 89);
    EXPECT_EQ(cmyk_component(1), 255);
}

TEST(SpotColors, ReadsTheLinesOfTheColourList) {
    const spot_color gold = spot_color_from_line("Gold|1-0 .2 .8 .1");
    EXPECT_EQ(gold.name, "Gold");
    EXPECT_TRUE(gold.is_spot);
    EXPECT_DOUBLE_EQ(gold.m, 0.2);
    EXPECT_DOUBLE_EQ(gold.k, 0.1);
    EXPECT_FALSE(spot_color_from_line("Warm|0-0 .5 .5 0").is_spot);
    // Two blanks between values are one gap: no value moves a place on.
    const spot_color spaced = spot_color_from_line("Odd|1-.1  .3 .4 0");
    EXPECT_DOUBLE_EQ(spaced.m, 0.3);
    EXPECT_DOUBLE_EQ(spaced.y, 0.4);
    const spot_color bare = spot_color_from_line("Bare");
    EXPECT_EQ(bare.name, "Bare");
    EXPECT_TRUE(bare.is_spot);
    EXPECT_DOUBLE_EQ(bare.c + bare.m + bare.y + bare.k, 0);

    const std::string path = mergix_test::output_path("spot_list.txt");
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Gold|1-0 .2 .8 .1\r\nWarm|0-0 .5 .5 0\r\nSilver|1-0 0 0 .3");
    file.close();
    const std::vector<spot_color> colors = read_spot_colors(QString::fromStdString(path));
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_EQ(colors[2].name, "Silver");
    EXPECT_DOUBLE_EQ(colors[2].k, 0.3);
    EXPECT_TRUE(read_spot_colors("/nonexistent/spot.txt").empty());
}

TEST(SpotColors, RegistersEachSpotOncePerDocument) {
    const std::vector<spot_color> colors = {spot_color_from_line("Gold|1-0 .2 .8 .1"),
                                            spot_color_from_line("Warm|0-0 .5 .5 0"),
                                            spot_color_from_line("Silver|1-0 0 0 .3")};
    int next_handle = 10;
    QStringList made;
    QStringList tints;
    const spot_space_maker maker = [&](const spot_color& c, const QString& tint) {
        made << c.name;
        tints << tint;
        return next_handle++;
    };
    spot_registry registry;
    registry.begin_document();
    EXPECT_TRUE(registry.register_colors(colors, maker).isEmpty());
    // A second page of the same document adds nothing.
    registry.register_colors(colors, maker);
    EXPECT_EQ(made, QStringList({"Gold", "Silver"}));
    EXPECT_EQ(tints[0], "{0 1 index 0.2 mul 2 index 0.8 mul 3 index 0.1 mul 5 4 roll pop}");
    EXPECT_EQ(registry.handle("Gold"), 10);
    EXPECT_EQ(registry.handle("gOLD"), 10); // names compare without letter case
    EXPECT_EQ(registry.handle("Warm"), std::nullopt);

    // A new document: the handles of the first one are gone and each colour gets its own new space.
    registry.begin_document();
    EXPECT_EQ(registry.handle("Gold"), std::nullopt);
    registry.register_colors(colors, maker);
    EXPECT_EQ(registry.handle("Gold"), 12);
    EXPECT_EQ(registry.handle("Silver"), 13);
    EXPECT_EQ(registry.size(), 2);
}

TEST(SpotColors, RefusedColoursAreNotRecorded) {
    const std::vector<spot_color> colors = {spot_color_from_line("A|1-1 0 0 0"),
                                            spot_color_from_line("B|1-0 1 0 0"),
                                            spot_color_from_line("C|1-0 0 1 0")};
    int calls = 0;
    spot_registry registry;
    const QStringList refused = registry.register_colors(colors, [&](const spot_color& c, const QString&) {
        ++calls;
        return c.name == "B" ? -1 : calls;
    });
    EXPECT_EQ(refused, QStringList({"B"}));
    EXPECT_EQ(registry.handle("A"), 1);
    EXPECT_EQ(registry.handle("B"), std::nullopt);
    EXPECT_EQ(registry.handle("C"), 3);
}

// Two output documents made one after the other on one engine, as a run with a quantity per file makes
// them: each file carries its own spot colour spaces, once each, however many pages register them.
TEST(SpotColors, EachOutputDocumentCarriesItsOwnSpaces) {
    const std::vector<spot_color> colors = {spot_color_from_line("Gold|1-0 .2 .8 .1"),
                                            spot_color_from_line("Warm|0-0 .5 .5 0"),
                                            spot_color_from_line("Silver|1-0 0 0 .3")};
    pdf::Document document;
    spot_registry registry;
    for (const std::string name : {"spot_first.pdf", "spot_second.pdf"}) {
        const std::string path = mergix_test::output_path(name);
        ASSERT_TRUE(document.create_new_pdf(path).ok());
        registry.begin_document();
        for (int page = 0; page < 2; ++page) {
            ASSERT_TRUE(document.append_page().ok());
            EXPECT_TRUE(registry.register_colors(colors, pdf_spot_maker(document)).isEmpty());
            const auto gold = registry.handle("Gold");
            ASSERT_TRUE(gold.has_value());
            ASSERT_TRUE(document.set_ext_color_space(pdf::ColorSpace{*gold}).ok());
            const std::uint8_t full[] = {255};
            ASSERT_TRUE(document.set_fill_color_ex(full).ok());
            ASSERT_TRUE(document.rectangle(50, 50, 100, 100, pdf::fill_mode::fill).ok());
        }
        ASSERT_TRUE(document.close_file().ok());
        EXPECT_TRUE(pdftest::qpdf_clean(path));
        const std::string text = pdftest::qdf_text(path);
        // The file holds the spaces its pages use: Gold once for both pages; the process colour Warm never.
        EXPECT_EQ(pdftest::count_of(text, "/DeviceN"), 1) << name;
        EXPECT_EQ(pdftest::count_of(text, "/Separation"), 1);
        EXPECT_GE(pdftest::count_of(text, "/Gold"), 1);
        EXPECT_EQ(pdftest::count_of(text, "/Warm"), 0);
        // Rendered, the square shows in Gold's alternate colour, white paper around it.
        const pdftest::Pixmap page = pdftest::render(path, 2);
        ASSERT_GT(page.height, 0);
        EXPECT_LT(page.gray(100, page.height - 100), 230);
        EXPECT_GT(page.gray(300, page.height - 300), 250);
    }
}
