// The writers on the real engine: each test writes a PDF and reads it back with independent tools.
#include "decode_barcode.h"
#include "generator/pdf_draw_target.h"
#include "generator/writers/barcode_writer.h"
#include "generator/writers/image_writer.h"
#include "generator/writers/text_writer.h"
#include "pdf/document.h"
#include "pdf/pdf_tools.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <cstdio>
#include <gtest/gtest.h>
#include <jpeglib.h>

using namespace mergix::generator;

namespace {

// A4 in points: 210 mm / 25.4 * 72 = 595.28, and 297 mm gives 841.89.
constexpr double page_w = 595.28;
constexpr double page_h = 841.89;

// Short rows are padded with empty cells to twelve, so a test lists cells only as far as it needs
// them. The unit is pt, which lets the numbers in the cells be compared directly with positions
// read from the PDF. A test with another page size must overwrite page_width and page_height
// afterwards.
writer_context row(const QStringList& cells) {
    writer_context c;
    c.row = cells;
    while (c.row.size() < 12) {
        c.row.append(QString());
    }
    c.page_width = page_w;
    c.page_height = page_h;
    c.unit = QStringLiteral("pt");
    return c;
}

// A one-document run: pages drawn by `draw`, then the file closed.
class pdf_run {
public:
    // The checks are EXPECT because the fatal ASSERT macros return from the function and cannot be
    // used in a constructor.
    explicit pdf_run(const std::string& name) : path(mergix_test::output_path(name)) {
        EXPECT_TRUE(doc.create_new_pdf(path).ok());
    }
    // Appends a page and sizes it; what is written next is expected on this page, so call it
    // before the first writer.
    void page(double w = page_w, double h = page_h) {
        EXPECT_TRUE(doc.append_page().ok());
        EXPECT_TRUE(doc.set_page_width(w).ok());
        EXPECT_TRUE(doc.set_page_height(h).ok());
    }
    // Call this before any tool reads the path: the document has to be closed before its file can
    // be checked and measured.
    void close() {
        EXPECT_TRUE(doc.close_file().ok());
        EXPECT_TRUE(pdftest::qpdf_clean(path));
    }

    // The order of the members matters. They are initialised as declared, so the document must
    // stand before the target that is built from it.
    std::string path;
    pdf::Document doc;
    pdf_draw_target target{doc};
};

struct word_box {
    QString text;
    double x_min, y_min, x_max, y_max; // pdftotext's: y from the top
};

// Turns each word element of pdftotext's output into a box. The text is the last group of the
// pattern but the first field of the struct, hence captured(5) in front. The pattern takes digits
// and points only, so a word with a negative coordinate is left out, and entities such as &amp;
// stay as they are.
std::vector<word_box> words(const std::string& path) {
    const std::string html = pdftest::run("pdftotext -bbox " + pdftest::quoted(path) + " -").output;
    std::vector<word_box> out;
    const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    auto it = re.globalMatch(QString::fromStdString(html));
    while (it.hasNext()) {
        const auto m = it.next();
        out.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                       m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return out;
}

// Returns the first match, so a test needs texts that occur once on its page. The pointer leads
// into the caller's vector and holds only while that vector lives unchanged.
const word_box* find_word(const std::vector<word_box>& all, const QString& text) {
    for (const word_box& w : all) {
        if (w.text == text) {
            return &w;
        }
    }
    return nullptr;
}

} // namespace

// Alignment, wrap and shrink, read back from the page: word boxes from the text the writer drew.
TEST(WritersPdf, TextLandsWhereItsRowSays) {
    pdf_run run("writers-text.pdf");
    run.page();
    const QString font = "DejaVu Sans*Normal";
    const QString black = "0 0 0 1,None,0,100,100,0";
    // Cells in order: type, X, baseline Y, alignment, angle, maximum width, leading, text, font,
    // size, colour. In the Text Kern row the sixth cell is the pitch between characters instead,
    // here 30. The baselines lie far enough apart that the wrapped row, which runs from 660 down
    // to 612, stays clear of the next one at 500.
    const std::vector<QStringList> rows = {
        {"Text", "100", "800", "L", "0", "", "20", "Left", font, "20", black},
        {"Text", "500", "760", "R", "0", "", "20", "Right", font, "20", black},
        {"Text", "300", "720", "CT", "0", "", "20", "Big~$fs30~Mid~$ftBold~Bold~$fnDejaVu Serif~Serif", font,
         "20", black},
        {"Text", "100", "660", "L", "0", "150", "24", "alpha beta gamma delta epsilon", font, "20", black},
        {"Text", "100", "500", "L", "0", "100", "24", "Shrunkenwordwide", font, "20", black},
        {"Text", "300", "440", "D", "0", "", "24", "12.50|7.5", font, "20", black},
        {"Text Kern", "100", "380", "LL", "0", "30", "", "KERN", font, "20", black},
    };
    for (const QStringList& cells : rows) {
        write_var_text(run.target, row(cells));
    }
    run.close();

    const std::vector<word_box> all = words(run.path);
    // Cells count Y from the bottom of the page and pdftotext from the top, so a baseline of 800
    // lies at 841.89 - 800 = 41.89 in the boxes.
    auto top = [](double baseline) { return page_h - baseline; };
    const word_box* left = find_word(all, "Left");
    ASSERT_TRUE(left);
    EXPECT_NEAR(left->x_min, 100, 0.5);
    EXPECT_LT(left->y_min, top(800));
    EXPECT_GT(left->y_max, top(800)); // descender below the baseline
    const word_box* right = find_word(all, "Right");
    ASSERT_TRUE(right);
    EXPECT_NEAR(right->x_max, 500, 0.5);

    // The centred marked-up line: measured as drawn, so its middle is X.
    const word_box* big = find_word(all, "Big");
    // Mid, Bold and Serif touch each other, so pdftotext reports them as one word although their
    // fonts differ. Big stands apart as its own word because the size changes after it.
    const word_box* rest = find_word(all, "MidBoldSerif");
    ASSERT_TRUE(big && rest);
    EXPECT_NEAR(rest->x_min, big->x_max, 0.01); // the runs follow each other without a gap
    // The left edge of the first run and the right edge of the last bound the whole line, whose
    // middle has to be the row's X of 300.
    EXPECT_NEAR((big->x_min + rest->x_max) / 2, 300, 0.5);

    // Wrapped at 150 pt: three lines one leading apart, none wider than the maximum.
    int wrapped = 0;
    for (const word_box& w : all) {
        if (QStringList{"alpha", "beta", "gamma", "delta", "epsilon"}.contains(w.text)) {
            // The line starts at 100 and may be 150 wide, so its right limit is 250, with half a
            // point of tolerance.
            EXPECT_LE(w.x_max, 250.5) << w.text.toStdString();
            ++wrapped;
        }
    }
    // All five words must be found; a word lost or split by the wrap would otherwise slip past the
    // width check.
    EXPECT_EQ(wrapped, 5);
    const word_box* alpha = find_word(all, "alpha");
    const word_box* gamma = find_word(all, "gamma");
    const word_box* epsilon = find_word(all, "epsilon");
    ASSERT_TRUE(alpha && gamma && epsilon);
    // The breaks fall after beta and delta, so gamma and epsilon each open a new line, one leading
    // of 24 lower. The bottoms of the boxes can be compared because the lines share font and size.
    EXPECT_NEAR(gamma->y_max - alpha->y_max, 24, 0.5);
    EXPECT_NEAR(epsilon->y_max - gamma->y_max, 24, 0.5);

    // A single wide word shrinks to the maximum width.
    const word_box* shrunk = find_word(all, "Shrunkenwordwide");
    ASSERT_TRUE(shrunk);
    // The word has no space to break at, so its size has to give way: the drawn width must come
    // down to the 100 of the sixth cell.
    EXPECT_NEAR(shrunk->x_max - shrunk->x_min, 100, 0.5);

    // Decimal points on X: "12." and "7." end at the same x.
    const word_box* twelve = find_word(all, "12.50");
    const word_box* seven = find_word(all, "7.5");
    ASSERT_TRUE(twelve && seven);
    // This second document is never written to a file; it serves only to measure text in the font
    // and size of the row.
    pdf::Document measure;
    ASSERT_TRUE(measure.set_font("DejaVu Sans", 0x500, 20).ok());
    // The box starts at the first digit, so adding the width of "12." gives the right edge of the
    // point. That edge must be 300 for both lines, though the digits before the point differ in
    // number.
    EXPECT_NEAR(twelve->x_min + measure.text_width("12.").value, 300, 0.5);
    EXPECT_NEAR(seven->x_min + measure.text_width("7.").value, 300, 0.5);

    // Kerned characters each at their pitch.
    QStringList kerned;
    // At a pitch of 30 the gaps are wide enough for pdftotext to report four separate words, each
    // with its own left edge. Rounding to whole points absorbs the small offset of a glyph within
    // its box: 100, 130, 160, 190.
    for (const char* letter : {"K", "E", "R", "N"}) {
        const word_box* k = find_word(all, letter);
        ASSERT_TRUE(k) << letter;
        kerned.append(QString::number(std::lround(k->x_min)));
    }
    EXPECT_EQ(kerned, (QStringList{"100", "130", "160", "190"}));
}

TEST(WritersPdf, FontsAreEmbeddedSubsetsAndStylesPickTheirFaces) {
    pdf_run run("writers-fonts.pdf");
    run.page();
    const QString black = "0 0 0 1,None,0,100,100,0";
    int y = 800;
    for (const QString style : {"Normal", "Bold", "Italic", "BoldItalic"}) {
        // Each line says the name of its own style, so the text read back at the end also shows
        // that the four lines came out in order from the top.
        write_var_text(run.target, row({"Text", "100", QString::number(y), "L", "0", "", "", style,
                                        "DejaVu Sans*" + style, "14", black}));
        y -= 30;
    }
    run.close();
    const std::string fonts = pdftest::run("pdffonts " + pdftest::quoted(run.path)).output;
    for (const char* face :
         {"DejaVuSans ", "DejaVuSans-Bold ", "DejaVuSans-Oblique ", "DejaVuSans-BoldOblique "}) {
        // A subset font is listed with a tag and a plus sign before its name, as in
        // ABCDEF+DejaVuSans-Bold. The blank at the end of each face keeps "DejaVuSans " from
        // matching the bold or oblique names.
        EXPECT_NE(fonts.find(std::string("+") + face), std::string::npos) << face << "\n" << fonts;
    }
    std::istringstream lines(fonts);
    std::string line;
    int listed = 0;
    while (std::getline(lines, line)) {
        if (line.find("CID TrueType") != std::string::npos) {
            ++listed;
            EXPECT_NE(line.find("yes yes yes"), std::string::npos) << line; // embedded, subset, ToUnicode
        }
    }
    // Exactly four: a face embedded twice would raise the count, and a style that fell back to
    // another face would lower it.
    EXPECT_EQ(listed, 4);
    EXPECT_EQ(pdftest::page_text(run.path, 1), "Normal Bold Italic BoldItalic");
}

namespace {

// A baseline JPEG of solid colour: 3 components RGB, 4 components CMYK (Adobe convention, inverted).
void write_jpeg(const std::string& path, int components, int w, int h) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(out);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = components;
    // The colour space has to be set before jpeg_set_defaults, which chooses the file's colour
    // space and markers from it.
    cinfo.in_color_space = components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // The density comes after jpeg_set_defaults, which would reset it. Unit 1 means dots per inch.
    // It reaches the RGB file only: libjpeg writes the JFIF header, which holds the density, for
    // RGB input stored as YCbCr, but an Adobe marker for CMYK.
    cinfo.density_unit = 1;
    cinfo.X_density = 300;
    cinfo.Y_density = 300;
    jpeg_start_compress(&cinfo, TRUE);
    // The buffer starts at zero, so setting the first sample alone makes an RGB pixel of 200, 0,
    // 0, a plain red.
    std::vector<JSAMPLE> line(static_cast<std::size_t>(w * components), 0);
    for (int x = 0; x < w; ++x) {
        if (components == 4) {
            line[static_cast<std::size_t>(x * 4)] = 0; // inverted: full cyan
            line[static_cast<std::size_t>(x * 4 + 1)] = 255;
            line[static_cast<std::size_t>(x * 4 + 2)] = 255;
            line[static_cast<std::size_t>(x * 4 + 3)] = 255;
        } else {
            line[static_cast<std::size_t>(x * 3)] = 200;
        }
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        // The picture is one colour, so the same line is handed over each time;
        // jpeg_write_scanlines moves next_scanline on and so ends the loop.
        JSAMPROW rows[1] = {line.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Finishing writes the last data through the open stream, so it must come before both the
    // destroy and the fclose.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

} // namespace

TEST(WritersPdf, ImagesAreEmbeddedOncePerFileAndKeepTheirColour) {
    const QString folder = QString::fromStdString(mergix_test::output_path("writers-images"));
    QDir().mkpath(folder);
    write_jpeg((folder + "/cmyk.jpg").toStdString(), 4, 120, 60);
    write_jpeg((folder + "/rgb.jpg").toStdString(), 3, 60, 60);
    QImage logo(200, 100, QImage::Format_ARGB32);
    // The alpha of 128 matters: a fully opaque logo would need no soft mask, and the count of
    // masks below relies on one.
    logo.fill(QColor(0, 0, 255, 128));
    // The unit is dots per metre: 11811 * 0.0254 = 300.
    logo.setDotsPerMeterX(11811); // 300 ppi
    logo.setDotsPerMeterY(11811);
    ASSERT_TRUE(logo.save(folder + "/logo.png"));

    pdf_run run("writers-images.pdf");
    for (int record = 0; record < 2; ++record) {
        run.page();
        for (const QString name : {"cmyk.jpg", "rgb.jpg"}) {
            // The X cell asks for two copies from 100 on, so this loop places four pictures per
            // page, and the logo below makes five.
            writer_context c = row({"Image", "100+2,150,0", name == "rgb.jpg" ? "500" : "300", "LB", "0", "",
                                    "", name, "", "C", "None,0 0 0 1,1,100,100,0"});
            c.image_folder = folder;
            c.card = record + 1;
            write_var_image(run.target, c);
        }
        writer_context png =
            row({"Image", "400", "100", "LB", "0", "", "", "logo.png", "", "", "None,None,0,100,100,0"});
        png.image_folder = folder;
        write_var_image(run.target, png);
        // The name leads out of the folder and back to cmyk.jpg, a file that exists. The one
        // problem reported therefore comes from the form of the name, not from an absent file, and
        // the row must place nothing, or the count of placements would exceed ten.
        writer_context missing = row({"Image", "10", "10", "LB", "0", "", "", "../writers-images/cmyk.jpg"});
        missing.image_folder = folder;
        QStringList problems;
        missing.report = [&](const QString& line) { problems.append(line); };
        write_var_image(run.target, missing);
        EXPECT_EQ(problems.size(), 1);
    }
    run.close();

    const std::string list = pdftest::run("pdfimages -list " + pdftest::quoted(run.path)).output;
    // Two records x two copies x two files; one object per file.
    std::set<std::string> objects;
    int placements = 0;
    int masks = 0;
    std::istringstream lines(list);
    std::string line;
    while (std::getline(lines, line)) {
        // A mask has a line of its own in the list, next to its picture. It is counted apart so
        // that it adds neither a placement nor an object.
        if (line.find(" smask ") != std::string::npos) {
            ++masks;
            continue;
        }
        if (line.find(" image ") == std::string::npos) {
            continue;
        }
        ++placements;
        std::istringstream f(line);
        std::vector<std::string> fields;
        // Split at blanks, the columns used are 3 for the width in pixels, 5 for the colour, 8 for
        // the encoding, 10 for the object number and 12 for the horizontal ppi.
        for (std::string s; f >> s;) {
            fields.push_back(s);
        }
        ASSERT_GE(fields.size(), 12u) << line;
        objects.insert(fields[10]);
        // The pixel width tells the pictures apart: 200 is the logo, 120 the CMYK file, 60 the RGB
        // one.
        if (fields[3] == "200") {
            EXPECT_EQ(fields[12], "300") << line; // the PNG's pHYs
            continue;
        }
        EXPECT_EQ(fields[8], "jpeg") << line; // passed through
        EXPECT_TRUE(fields[5] == "cmyk" || fields[5] == "rgb") << line;
        if (fields[3] == "120") {
            EXPECT_EQ(fields[5], "cmyk") << line;
            EXPECT_EQ(fields[12], "72") << line; // no resolution in the file: 72 ppi
        } else {
            EXPECT_EQ(fields[5], "rgb") << line;
            EXPECT_EQ(fields[12], "300") << line; // natural size from the JFIF density
        }
    }
    // Two pages with five pictures each make ten placements, which may refer to only three
    // objects, one for each file.
    EXPECT_EQ(placements, 10) << list;
    EXPECT_EQ(objects.size(), 3u) << list;
    EXPECT_EQ(masks, 2) << list; // the PNG's alpha as a soft mask

    // The CMYK picture prints cyan inside its circle clip, white outside it.
    const pdftest::Pixmap page = pdftest::render(run.path, 1, 72);
    const int cx = 100 + 60; // 120 x 60 pt: a circle of 60 at the box's centre
    const int cy = static_cast<int>(page_h - 300 - 30);
    // Cyan shows as little red and much blue in the rendered RGB, hence channels 0 and 2.
    EXPECT_LT(page.channel(cx, cy, 0), 60);
    EXPECT_GT(page.channel(cx, cy, 2), 180);
    // This pixel lies one point inside the lower left corner of the picture's box, where the
    // circle does not reach. Without the clip it would be cyan, which is darker than 200.
    EXPECT_GT(page.gray(101, static_cast<int>(page_h - 301)), 200);
}

TEST(WritersPdf, GradientTextLandsOnItsLineWhereverItIsTurned) {
    pdf_run run("writers-gradient.pdf");
    run.page();
    // The two stops are CMYK colours with their positions: black at 0 and cyan at 1.
    const QString gradient =
        "linear@1%radial@0%ang_menu@0%ang_rad@0%gradient_box@0 0 0 1*0$1 0 0 0*1"
        "%text_col@Gradient%stroke_col@None%stroke_width@0%fill_opacity@100%stroke_opacity@100"
        "%over_print@0";
    // Both rows carry the same text, font and gradient and differ only in place and angle. A
    // gradient fixed to the page instead of the line would give the second one other colours at
    // its ends.
    write_var_text(run.target,
                   row({"Text", "200", "400", "L", "0", "", "", "MMMM", "DejaVu Sans*Bold", "72", gradient}));
    write_var_text(run.target, row({"Text", "300", "100", "L", "90", "", "", "MMMM", "DejaVu Sans*Bold", "72",
                                    gradient}));
    run.close();
    const pdftest::Pixmap page = pdftest::render(run.path, 1, 72);
    pdf::Document measure;
    ASSERT_TRUE(measure.set_font("DejaVu Sans", 0x2BC00000, 72).ok());
    // The measured width locates the far end of the line, so the probes need no hard-coded
    // position for it.
    const double w = measure.text_width("MMMM").value;
    // Left stem black, right stem cyan (R low, G and B high).
    const int row_y = static_cast<int>(page_h - 400 - 20);
    const pdftest::Pixmap& p = page;
    // Used only in the failure messages, to show the colour that was found.
    auto rgb = [&](int x, int y) {
        return QString("%1,%2,%3").arg(p.channel(x, y, 0)).arg(p.channel(x, y, 1)).arg(p.channel(x, y, 2));
    };
    EXPECT_LT(p.gray(200 + 8, row_y), 60) << rgb(208, row_y).toStdString();
    EXPECT_LT(p.channel(static_cast<int>(200 + w - 8), row_y, 0), 100)
        << rgb(static_cast<int>(200 + w - 8), row_y).toStdString();
    EXPECT_GT(p.channel(static_cast<int>(200 + w - 8), row_y, 2), 150)
        << rgb(static_cast<int>(200 + w - 8), row_y).toStdString();
    // Turned by 90: the line runs up the page from (300, 100), black at the bottom, cyan at the top.
    const int col_x = 300 - 20;
    EXPECT_LT(p.gray(col_x, static_cast<int>(page_h - 100 - 8)), 60)
        << rgb(col_x, static_cast<int>(page_h - 108)).toStdString();
    // The line ends at 100 + w from the bottom; the probe lies eight points short of that, counted
    // from the top of the image.
    const int top_y = static_cast<int>(page_h - 100 - w + 8);
    EXPECT_LT(p.channel(col_x, top_y, 0), 100) << rgb(col_x, top_y).toStdString();
    EXPECT_GT(p.channel(col_x, top_y, 2), 150) << rgb(col_x, top_y).toStdString();
}

#ifdef MERGIX_HAVE_ZXING
TEST(WritersPdf, EveryBarCodeRendersAndDecodes) {
    // `decoded` is kept apart from `data` because the two can differ. EAN 13 gets twelve digits
    // and adds the check digit: 20 + 3 * 23 = 89, so 1 fills up to 90. UPC A likewise adds a 2,
    // and in the QR code the bar becomes a line break.
    struct barcode_case {
        const char* type;
        const char* data;
        const char* height;
        const char* decoded;
    };
    const barcode_case cases[] = {
        {"Code 128", "MX-0042", "40", "MX-0042"},       {"EAN 13", "400638133393", "50", "4006381333931"},
        {"UPC A", "03600029145", "50", "036000291452"}, {"Code 39", "ABC123", "40", "ABC123"},
        {"Code i25", "00123456", "40", "00123456"},     {"QR Code", "Name|Street 1", "2", "Name\nStreet 1"},
        {"Data Matrix", "Card 7", "0", "Card 7"},       {"PDF 417", "mergix 417", "", "mergix 417"},
    };
    pdf_run run("writers-barcodes.pdf");
    for (const barcode_case& c : cases) {
        // One page per case, in the order of the array, so case i is found on page i + 1 when the
        // file is read back.
        run.page(300, 300);
        writer_context b = row({c.type, "50", "60", "LB", "0", "200", c.height, c.data, "DejaVu Sans",
                                "10,0,2", "0 0 0 0,0 0 0 1,0,100,100,0"});
        // row() has filled in A4, so the context must be brought in line with the page of 300 by
        // 300 just added.
        b.page_width = 300;
        b.page_height = 300;
        QStringList problems;
        b.report = [&](const QString& line) { problems.append(line); };
        write_var_barcode(run.target, b, barcode_symbology(c.type));
        EXPECT_TRUE(problems.isEmpty()) << c.type;
    }
    run.close();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // At 300 ppi the page of 300 points becomes 1250 pixels wide, which gives the narrow bars
        // several pixels for the decoder.
        const pdftest::Pixmap page = pdftest::render(run.path, static_cast<int>(i + 1), 300);
        const std::vector<std::uint8_t> gray = mergix_test::gray_levels(page);
        EXPECT_EQ(mergix_test::decode_barcode(gray.data(), page.width, page.height, page.width),
                  QString::fromUtf8(cases[i].decoded))
            << cases[i].type;
    }
    // The human-readable digits of EAN 13 copy out as text.
    EXPECT_NE(pdftest::page_text(run.path, 2).find("4 006381 333931"), std::string::npos)
        << pdftest::page_text(run.path, 2);
}

// A QR code of Arabic with a number: its human-readable line reads as its symbol decodes, the number left to
// right beside the word read from the right.
TEST(WritersPdf, AHumanReadableLineOfArabicKeepsItsNumberInOrder) {
    // The string is in reading order, the word first and the number after it.
    const QString data = QString::fromUtf8("\u0645\u0631\u062D\u0628\u0627 2024");
    pdf_run run("writers-barcode-arabic.pdf");
    run.page(300, 300);
    writer_context b = row({"QR Code", "50", "60", "LB", "0", "200", "2", data, "DejaVu Sans", "10,0,2",
                            "0 0 0 0,0 0 0 1,0,100,100,0"});
    b.page_width = 300;
    b.page_height = 300;
    write_var_barcode(run.target, b, barcode_symbology("QR Code"));
    run.close();
    const std::string shown = pdftest::shown_glyph_text(run.path);
    // rfind with position 0 tests only the start of the string. On the page the number stands left
    // of the word, so the glyphs begin with "2024 "; a line reversed as a whole would begin with
    // "4202".
    EXPECT_EQ(shown.rfind("2024 ", 0), 0u) << shown;
    const pdftest::Pixmap page = pdftest::render(run.path, 1, 300);
    const std::vector<std::uint8_t> gray = mergix_test::gray_levels(page);
    // The symbol itself must keep the reading order of the data; only the printed line is
    // rearranged for display.
    EXPECT_EQ(mergix_test::decode_barcode(gray.data(), page.width, page.height, page.width), data);
}
#endif
