#include "decode_barcode.h"
#include "generator/writers/barcode_encoder.h"
#include "generator/writers/barcode_writer.h"
#include "painter_target.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <zint.h>

using namespace mergix::generator;
using mergix_test::painter_target;
using mergix_test::recording_target;

namespace {

// A bar code row in millimetres on an A6-sized page.
writer_context barcode_row(const QString& type, const QString& text, const QString& width,
                           const QString& height, const QString& align = QStringLiteral("LB"),
                           const QString& x = QStringLiteral("20"), const QString& y = QStringLiteral("40"),
                           const QString& colour = QStringLiteral("None,0 0 0 1,0,100,100,0"),
                           const QString& sbg = QStringLiteral("8,0,1")) {
    writer_context c;
    c.row = {type, x, y, align, "0", width, height, text, "Sans*Bold", sbg, colour, {}};
    c.page_width = 300;
    c.page_height = 420;
    c.unit = QStringLiteral("mm");
    return c;
}

QString decode(const QImage& image) {
    return mergix_test::decode_barcode(image.constBits(), image.width(), image.height(),
                                       static_cast<int>(image.bytesPerLine()));
}

QStringList texts_of(const recording_target& t) {
    QStringList out;
    for (const auto& w : t.texts) {
        out.append(w.text);
    }
    return out;
}

} // namespace

// Every symbology drawn, painted at 600 dpi and read back; the human-readable texts as set.
TEST(Barcode, EverySymbologyDecodesToItsData) {
    struct barcode_case {
        const char* type;
        const char* data;
        const char* height; // Height / EC cell
        const char* decoded;
        QStringList human_readable;
    };
    const barcode_case cases[] = {
        {"Code 128", "Hello 123", "15", "Hello 123", {"Hello 123"}},
        {"EAN 13", "978020137962", "20", "9780201379624", {"9", "780201", "379624"}},
        {"UPC A", "01234567890", "20", "012345678905", {"0", "12345", "67890", "5"}},
        {"Code 39", "ABC-12", "15", "ABC-12", {"ABC-12"}},
        {"Code i25", "123456", "15", "123456", {"123456"}},
        {"QR Code", "Hello|World", "4", "Hello\nWorld", {"Hello\nWorld"}},
        {"QR Code", "mergix", "x", "mergix", {"mergix"}},
        {"Data Matrix", "Card 0001|A", "0", "Card 0001\nA", {"Card 0001\nA"}},
        {"Data Matrix", "Square", "20", "Square", {"Square"}},
        {"PDF 417", "Print shop 42", "", "Print shop 42", {"Print shop 42"}},
    };
    for (const barcode_case& c : cases) {
        const writer_context row = barcode_row(c.type, c.data, "40", c.height);
        painter_target t(row.page_width, row.page_height, 600.0 / 72);
        write_var_barcode(t, row, barcode_symbology(c.type));
        EXPECT_EQ(texts_of(t), c.human_readable) << c.type;
        EXPECT_EQ(t.depth, 0);
#ifdef MERGIX_HAVE_ZXING
        EXPECT_EQ(decode(t.image()), QString::fromUtf8(c.decoded)) << c.type;
#endif
    }
}

// Names beyond ASCII read back as written by a reader that takes the symbol's own word for its character
// set (without a UTF-8 mark such a reader shows "MÃ¼ller").
TEST(Barcode, TextBeyondAsciiReadsAsWritten) {
    const char* name = "M\u00fcller \u0160imek \u6771\u4eac";
    for (const char* type : {"QR Code", "Data Matrix", "PDF 417"}) {
        const writer_context row = barcode_row(type, QString::fromUtf8(name), "40", "0");
        painter_target t(row.page_width, row.page_height, 600.0 / 72);
        write_var_barcode(t, row, barcode_symbology(type));
#ifdef MERGIX_HAVE_ZXING
        const QImage& image = t.image();
        EXPECT_EQ(mergix_test::read_barcode(image.constBits(), image.width(), image.height(),
                                            static_cast<int>(image.bytesPerLine()),
                                            mergix_test::reading::strictly),
                  QString::fromUtf8(name))
            << type;
#endif
    }
}

TEST(Barcode, SymbolFillsItsWidthAndHeight) {
    const double w = 40 / 25.4 * 72; // 113.39 pt
    {
        recording_target t;
        write_var_barcode(t, barcode_row("Code 128", "ABC", "40", "15"), BARCODE_CODE128);
        const pdf::Rect box = t.rect_union();
        EXPECT_NEAR(box.left, 56.69, 0.01);
        EXPECT_NEAR(box.width(), w, 0.02);
        EXPECT_NEAR(box.bottom, 113.39, 0.01);
        EXPECT_NEAR(box.height(), 42.52, 0.02);
    }
    {
        recording_target t;
        write_var_barcode(t, barcode_row("QR Code", "ABC", "40", "2", "LT"), BARCODE_QRCODE);
        const pdf::Rect box = t.rect_union();
        EXPECT_NEAR(box.width(), w, 0.02);
        EXPECT_NEAR(box.height(), w, 0.02);
        EXPECT_NEAR(box.top, 113.39, 0.02); // top-anchored at Y
    }
    {
        // EAN 13 bars hang from the point; the data bars are H long, the guards reach further.
        recording_target t;
        write_var_barcode(t, barcode_row("EAN 13", "978020137962", "40", "20", "LT"), BARCODE_EANX);
        const pdf::Rect box = t.rect_union();
        EXPECT_NEAR(box.top, 113.39, 0.01);
        EXPECT_NEAR(box.width(), w, 0.02);
        EXPECT_NEAR(box.height(), 56.69 * 1.1, 0.05);
    }
}

TEST(Barcode, EanDigitsSitAroundTheBars) {
    recording_target t;
    write_var_barcode(t, barcode_row("EAN 13", "978020137962", "40", "20", "LT"), BARCODE_EANX);
    ASSERT_EQ(t.texts.size(), 3u) << texts_of(t).join("/").toStdString();
    const double x = 56.69;
    const double w = 113.39;
    const double baseline = 113.39 - 56.69 * 1.1 - 4;
    EXPECT_NEAR(t.texts[0].x, x - 4, 0.02); // one digit, 8 pt text measured 4 pt wide
    EXPECT_NEAR(t.texts[1].x, x + w / 4 - 12, 0.02);
    EXPECT_NEAR(t.texts[2].x, x + 3 * w / 4 - 12, 0.02);
    for (const auto& text : t.texts) {
        EXPECT_NEAR(text.y, baseline, 0.05);
        EXPECT_EQ(text.family, "Sans");
        EXPECT_EQ(text.style, 0x500u);
    }
}

// A book's EAN-13 with its five-digit price add-on and an EAN-8: every bar within the element's height
// from its top, the add-on's digits centred above the add-on's bars, the main digits under the quarters
// of the main symbol, and an EAN-8's two groups under its halves.
TEST(Barcode, AddOnAndEan8DigitsSitOverTheirOwnBars) {
    const double x = 56.69, y = 113.39, h = 56.69; // 40 x 20 mm at (20, 40) mm, "LT"
    {
        painter_target t(300, 420, 600.0 / 72);
        write_var_barcode(t, barcode_row("EAN 13", "978020137962+52495", "40", "20", "LT"), BARCODE_EANX);
        ASSERT_EQ(texts_of(t), (QStringList{"9", "780201", "379624", "52495"}));
        double addon_left = 1e9, addon_right = 0, addon_top = 0, main_right = 0, lowest = 1e9;
        for (const pdf::Rect& bar : t.rects) {
            EXPECT_LE(bar.top, y + 1e-9);
            lowest = std::min(lowest, bar.bottom);
            if (bar.top < y - 1e-6) {
                addon_left = std::min(addon_left, bar.left);
                addon_right = std::max(addon_right, bar.right);
                addon_top = bar.top;
            } else {
                main_right = std::max(main_right, bar.right);
            }
        }
        EXPECT_NEAR(lowest, y - h * 1.1, 1e-6); // the guard bars, a tenth longer than the others
        const auto centre = [](const auto& text) { return text.x + text.text.size() * text.size / 4; };
        EXPECT_NEAR(centre(t.texts[3]), (addon_left + addon_right) / 2, 0.6);
        EXPECT_GT(t.texts[3].y, addon_top);
        EXPECT_LT(t.texts[3].y + 0.75 * t.texts[3].size, y + 1e-6); // the digits' tops within the symbol
        const double main_w = main_right - x;
        EXPECT_NEAR(centre(t.texts[1]), x + main_w / 4, 0.02);
        EXPECT_NEAR(centre(t.texts[2]), x + 3 * main_w / 4, 0.02);
        EXPECT_LT(centre(t.texts[2]) + 12, addon_left); // clear of the add-on
    }
}

TEST(Barcode, TextUnderTheSymbolAndCopies) {
    // Centred on 50 mm, three copies 15 mm apart, text 2 mm box margin + 1 mm gap below.
    writer_context row = barcode_row("Code 39", "AB", "30", "10", "CB", "50+3,15,0", "-20",
                                     "0 0 0 0,0 0 0 1,0,100,100,0", "10,2,1");
    recording_target t;
    write_var_barcode(t, row, BARCODE_CODE39);
    ASSERT_EQ(t.texts.size(), 3u) << texts_of(t).join("/").toStdString();
    for (int k = 0; k < 3; ++k) {
        const double centre = (50 + 15 * k) / 25.4 * 72;
        EXPECT_NEAR(t.texts[static_cast<std::size_t>(k)].x + 5, centre, 0.02); // "AB" measures 10 pt
        EXPECT_NEAR(t.texts[static_cast<std::size_t>(k)].y, 420 - 56.69 - 5.67 - 2.83 - 7.5, 0.02);
    }
    EXPECT_EQ(t.calls_starting("rect").size() % 3, 0);
    EXPECT_EQ(t.calls_starting("save").size(), 3);
    // The white box comes first in each copy, opaque; the state follows it.
    const qsizetype box = t.calls.indexOf(QRegularExpression("^rect .* 3$"));
    EXPECT_EQ(t.calls.at(box - 1), "fill 0 0 0 0");
    EXPECT_EQ(t.calls.at(box + 1), "gstate 1 1 0");
}

// Data the encoder refuses, or would print as another symbol than the row asks for (an EAN-8, an add-on
// alone, a zero-padded number, capitals for small letters, UTF-8 bytes in Code 128), and a symbol without
// a width, or bars without a height: one problem line each, nothing drawn.
TEST(Barcode, RefusedDataIsAProblemLineAndDrawsNothing) {
    struct refused {
        const char* type;
        const char* data;
        const char* width;
        const char* words; // the line after "Card 3 Line 5 : "; a prefix for the encoder's own
        const char* height = "20";
    };
    const refused cases[] = {
        {"EAN 13", "97802013796A", "40", "Error "},
        {"EAN 13", "9638507", "40",
         "EAN 13 data \"9638507\" has 7 digits: it takes 12, or 13 with its check digit. No bar code drawn"},
        {"EAN 13", "96385074", "40",
         "EAN 13 data \"96385074\" has 8 digits: it takes 12, or 13 with its check digit. No bar code drawn"},
        {"EAN 13", "52495", "40",
         "EAN 13 data \"52495\" has 5 digits: it takes 12, or 13 with its check digit. No bar code drawn"},
        {"EAN 13", "978020137962+123", "40",
         "The add-on of \"978020137962+123\" has 3 digits: it takes 2 or 5. No bar code drawn"},
        {"UPC A", "123", "40",
         "UPC A data \"123\" has 3 digits: it takes 11, or 12 with its check digit. No bar code drawn"},
        {"Code 39", "abc-1", "40",
         "Code 39 has no small letters: \"abc-1\" would read \"ABC-1\". No bar code drawn"},
        {"Code 128", "5 \u20AC", "40",
         "Code 128 cannot carry \"\u20AC\": it holds the characters of ISO 8859-1 alone. No bar code drawn"},
        {"Code 128", "A1", "", "The bar code has no Width. No bar code drawn"},
        {"QR Code", "A1", "", "The bar code has no Width. No bar code drawn"},
        {"Code 128", "A1", "40", "The bar code has no Height. No bar code drawn", ""},
        {"EAN 13", "978020137962", "40", "The bar code has no Height. No bar code drawn", "0"},
    };
    for (const refused& c : cases) {
        writer_context row = barcode_row(c.type, QString::fromUtf8(c.data), c.width, c.height);
        row.card = 3;
        row.row_index = 4;
        QStringList problems;
        row.report = [&](const QString& line) { problems.append(line); };
        recording_target t;
        write_var_barcode(t, row, barcode_symbology(c.type));
        ASSERT_EQ(problems.size(), 1) << c.data;
        EXPECT_TRUE(problems[0].startsWith("Card 3 Line 5 : " + QString::fromUtf8(c.words)))
            << problems[0].toStdString();
        EXPECT_TRUE(t.calls.isEmpty()) << c.data;
    }
    // Latin-1 beyond ASCII is Code 128's own, and capitals are Code 39's.
    for (const auto& [type, data] :
         {std::pair{"Code 128", "Stra\u00DFe \u00E9"}, std::pair{"Code 39", "ABC-1"}}) {
        writer_context row = barcode_row(type, QString::fromUtf8(data), "40", "20");
        QStringList problems;
        row.report = [&](const QString& line) { problems.append(line); };
        recording_target t;
        write_var_barcode(t, row, barcode_symbology(type));
        EXPECT_TRUE(problems.isEmpty()) << problems.join("/").toStdString();
        EXPECT_FALSE(t.calls_starting("rect").isEmpty()) << data;
    }
    // Symbols of their own height need none: QR Code is square, PDF 417 and Data Matrix keep their shape.
    for (const char* type : {"QR Code", "PDF 417", "Data Matrix"}) {
        writer_context row = barcode_row(type, "A1", "40", "");
        QStringList problems;
        row.report = [&](const QString& line) { problems.append(line); };
        recording_target t;
        write_var_barcode(t, row, barcode_symbology(type));
        EXPECT_TRUE(problems.isEmpty()) << type << ": " << problems.join("/").toStdString();
        EXPECT_FALSE(t.calls_starting("rect").isEmpty()) << type;
    }
}

TEST(Barcode, PaintOpacityOverprintAndSpot) {
    writer_context row =
        barcode_row("Code 128", "A1", "40", "10", "LB", "20", "40", "None,S-Gold,0,50,50,1", "0,0,0");
    row.spot_color = [](const QString& name) -> std::optional<pdf::ColorSpace> {
        return name == "Gold" ? std::optional<pdf::ColorSpace>(pdf::ColorSpace{3}) : std::nullopt;
    };
    recording_target t;
    write_var_barcode(t, row, BARCODE_CODE128);
    EXPECT_TRUE(t.calls.contains("gstate 0.5 0.5 1"));
    EXPECT_TRUE(t.calls.contains("spot space 3"));
    EXPECT_TRUE(t.texts.empty()); // text size 0: bars only
    EXPECT_TRUE(t.calls_starting("rect .* 3$").size() > 0);

    row.row[col_color] = "None,S-Silver,0,100,100,0";
    QStringList problems;
    row.report = [&](const QString& line) { problems.append(line); };
    recording_target t2;
    write_var_barcode(t2, row, BARCODE_CODE128);
    EXPECT_EQ(problems, QStringList{"Card 0 Line 1 : spot colour Silver not registered"});
    EXPECT_TRUE(t2.calls_starting("rect").isEmpty());
}

TEST(Barcode, NoCopiesBelowOne) {
    recording_target t;
    write_var_barcode(t, barcode_row("Code 128", "A1", "40", "10", "LB", "10+0,5,5"), BARCODE_CODE128);
    EXPECT_TRUE(t.calls.isEmpty());
}

namespace {

// The bars as zint's vector output places them, scaled to the element as the writer always has: a 2-D
// symbol by its width, square modules, top at y + h; a linear one from its first bar to its last, the
// bars h high.
std::vector<pdf::Rect> vector_geometry(int symbology, const QString& data, int option1, int option3, double x,
                                       double y, double w, double h) {
    const encoded_barcode e = encode_barcode(symbology, data, option1, option3);
    const std::vector<vector_rect>& r = e.vector.rects;
    std::vector<pdf::Rect> out;
    const bool two_d =
        symbology == BARCODE_QRCODE || symbology == BARCODE_DATAMATRIX || symbology == BARCODE_PDF417;
    const double span = r.back().x + r.back().width - r.front().x;
    const double xs = two_d ? w / e.vector.width : w / span;
    const double ys = two_d ? xs : h / r[r.size() - 3].height;
    for (const vector_rect& v : r) {
        const double left = x + (v.x - r.front().x) * xs;
        if (two_d) {
            out.push_back(
                pdf::Rect{left, y + h - (v.y + v.height) * xs, left + v.width * xs, y + h - v.y * xs});
        } else {
            out.push_back(pdf::Rect{left, y + v.y * xs, left + v.width * xs, y + v.y * xs + v.height * ys});
        }
    }
    return out;
}

bool covers(const std::vector<pdf::Rect>& rects, double x, double y) {
    return std::any_of(rects.begin(), rects.end(), [&](const pdf::Rect& r) {
        return x > r.left && x < r.right && y > r.bottom && y < r.top;
    });
}

// The cells between every edge of either set, each tested at its centre: equal unions cover the same cells.
int cells_differing(const std::vector<pdf::Rect>& a, const std::vector<pdf::Rect>& b) {
    std::vector<double> xs, ys;
    for (const auto* set : {&a, &b}) {
        for (const pdf::Rect& r : *set) {
            xs.insert(xs.end(), {r.left, r.right});
            ys.insert(ys.end(), {r.bottom, r.top});
        }
    }
    const auto edges = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end(), [](double p, double q) { return q - p < 1e-6; }), v.end());
    };
    edges(xs);
    edges(ys);
    int differing = 0;
    for (std::size_t i = 1; i < xs.size(); ++i) {
        for (std::size_t j = 1; j < ys.size(); ++j) {
            const double cx = (xs[i - 1] + xs[i]) / 2, cy = (ys[j - 1] + ys[j]) / 2;
            differing += covers(a, cx, cy) != covers(b, cx, cy);
        }
    }
    return differing;
}

} // namespace

// The modules drawn from zint's module data, merged into fewer rectangles, cover exactly what the
// rectangles of zint's vector output covered, at the same size and place.
TEST(Barcode, ModulesCoverTheVectorOutputsBars) {
    struct geometry_case {
        const char* type;
        const char* data;
        const char* height;
        int option1;
        int option3;
        double h; // points; 0: the square of the width (QR Code) or the symbol's own proportion
    };
    // Lengths in points as the run converts them: rounded to two decimals.
    const double w = 113.39, x = 56.69, y = 113.39, h15 = 42.52;
    std::string long_data, word_data;
    for (int i = 0; i < 25; ++i) {
        long_data += "Print shop cards";
        word_data += i < 20 ? "Print shop cards" : "";
    }
    const geometry_case cases[] = {
        {"QR Code", "Hello|World", "4", 4, 0, 0},
        {"QR Code", "Customer 17|17 Harbour Street, Dock 17", "1", 1, 0, 0},
        {"Data Matrix", "Card 0001|A", "0", 0, 0, 0},
        {"Data Matrix", "Square", "20", 0, DM_SQUARE, 56.69},
        // 72 x 72 modules: its finder edges are dark runs longer than one 64-module word.
        {"Data Matrix", long_data.c_str(), "20", 0, DM_SQUARE, 56.69},
        // 64 x 64 modules: every row exactly one word, its finder edge dark up to the word's last bit.
        {"Data Matrix", word_data.c_str(), "20", 0, DM_SQUARE, 56.69},
        {"PDF 417", "Print shop 42", "", 0, 0, 0},
        {"Code 128", "Hello 123", "15", 0, 0, h15},
        {"Code 39", "ABC-12", "15", 0, 0, h15},
        {"Code i25", "123456", "15", 0, 0, h15},
    };
    for (const geometry_case& c : cases) {
        const int symbology = barcode_symbology(c.type);
        QString data = QString::fromUtf8(c.data);
        if (symbology != BARCODE_PDF417) {
            data.replace(QLatin1Char('|'), QLatin1Char('\n'));
        }
        double h = c.h;
        if (h == 0) {
            const encoded_barcode e = encode_barcode(symbology, data, c.option1, c.option3);
            h = symbology == BARCODE_QRCODE ? w : e.vector.height * w / e.vector.width;
        }
        recording_target t;
        write_var_barcode(
            t, barcode_row(c.type, c.data, "40", c.height, "LB", "20", "40", "None,0 0 0 1", "0,0,0"),
            symbology);
        const std::vector<pdf::Rect> expected =
            vector_geometry(symbology, data, c.option1, c.option3, x, y, w, h);
        EXPECT_EQ(cells_differing(t.rects, expected), 0) << c.type << " " << c.data;
        EXPECT_LE(t.rects.size(), expected.size()) << c.type;
        const pdf::Rect got = t.rect_union();
        pdf::Rect want = expected.front();
        for (const pdf::Rect& r : expected) {
            want = {std::min(want.left, r.left), std::min(want.bottom, r.bottom),
                    std::max(want.right, r.right), std::max(want.top, r.top)};
        }
        EXPECT_NEAR(got.left, want.left, 1e-6) << c.type;
        EXPECT_NEAR(got.bottom, want.bottom, 1e-6) << c.type;
        EXPECT_NEAR(got.right, want.right, 1e-6) << c.type;
        EXPECT_NEAR(got.top, want.top, 1e-6) << c.type;
    }
}

// EAN and UPC bars, drawn from zint's module data, stand exactly where zint's vector output puts them, show
// the same digits and read back as their data: two symbols of each form, so that the later one takes its
// bars' heights from the first.
TEST(Barcode, EanAndUpcBarsStandWhereTheVectorOutputPutsThem) {
    struct ean_case {
        const char* type;
        const char* data;
        const char* decoded; // nullptr: an add-on alone, which readers do not take
    };
    const ean_case cases[] = {
        {"EAN 13", "978020137962", "9780201379624"},       {"EAN 13", "4006381333931", "4006381333931"},
        {"EAN 13", "978020137962+12", "9780201379624"},    {"EAN 13", "400638133393+99", "4006381333931"},
        {"EAN 13", "978020137962+52495", "9780201379624"}, {"EAN 13", "590123412345+12345", "5901234123457"},
        {"UPC A", "01234567890", "012345678905"},          {"UPC A", "03600029145", "036000291452"},
        {"UPC A", "01234567890+12345", "012345678905"},    {"UPC A", "03600029145+54321", "036000291452"},
    };
    const double w = 113.39, x = 56.69, y = 113.39, h = 56.69; // 40 x 20 mm at (20, 40) mm
    for (const ean_case& c : cases) {
        const int symbology = barcode_symbology(c.type);
        const writer_context row = barcode_row(c.type, c.data, "40", "20", "LT");
        painter_target t(row.page_width, row.page_height, 600.0 / 72);
        write_var_barcode(t, row, symbology);

        // The vector output scaled over the width from its first bar to its last, a normal bar of the main
        // symbol the element's height, every bar hanging from the point; an add-on's bars (their tops lower
        // in the vector output) hang lowered by that offset, so they end with the guard bars.
        const encoded_barcode e = encode_barcode(symbology, QString::fromUtf8(c.data));
        ASSERT_EQ(e.error, 0) << c.data;
        const std::vector<vector_rect>& r = e.vector.rects;
        std::size_t main_end = 0;
        while (main_end < r.size() && r[main_end].y == r.front().y) {
            ++main_end;
        }
        const double xs = w / (r.back().x + r.back().width - r.front().x);
        const double ys = h / r[main_end - 3].height;
        ASSERT_EQ(t.rects.size(), r.size()) << c.data;
        for (std::size_t i = 0; i < r.size(); ++i) {
            const double left = x + (r[i].x - r.front().x) * xs;
            const double hang = i < main_end ? y + r[i].y * xs : y - (r[i].y - r.front().y) * ys;
            const pdf::Rect& got = t.rects[i];
            EXPECT_NEAR(got.left, left, 1e-9) << c.data << " bar " << i;
            EXPECT_NEAR(got.right, left + r[i].width * xs, 1e-9) << c.data << " bar " << i;
            EXPECT_NEAR(got.top, hang, 1e-9) << c.data << " bar " << i;
            EXPECT_NEAR(got.bottom, hang - r[i].height * ys, 1e-9) << c.data << " bar " << i;
            EXPECT_LE(got.top, y + 1e-9) << c.data << " bar " << i; // nothing above the symbol's top
        }
        QString digits;
        for (const QString& s : e.vector.strings) {
            digits += s;
        }
        // Every digit is set: the main symbol's around its bars, an add-on's above its own.
        EXPECT_EQ(texts_of(t).join(QString()), digits) << c.data;
#ifdef MERGIX_HAVE_ZXING
        if (c.decoded) {
            EXPECT_EQ(decode(t.image()), QString::fromUtf8(c.decoded)) << c.data;
        }
#endif
    }
}
