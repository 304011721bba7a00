// Hostile element rows through the writers' cell readers and the text and bar code writers: colour cells
// and gradient descriptions with missing fields or garbage, markup with unbalanced codes, leading cells,
// rows of any length and bar code data a symbology cannot encode. Every call returns in bounded time with
// finite values; refused data is a problem line.
#include "generator/writers/barcode_writer.h"
#include "generator/writers/gradient_fill.h"
#include "generator/writers/paint_colour.h"
#include "generator/writers/text_layout.h"
#include "generator/writers/text_markup.h"
#include "generator/writers/text_writer.h"
#include "generator/writers/writer_cells.h"
#include "recording_target.h"
#include "support/hang_limit.h"
#include "support/robust_texts.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>

using namespace mergix::generator;
using mergix_test::hostile_texts;
using mergix_test::recording_target;
using mergix_test::seconds_since;

namespace {

// The range test is negated as a whole so that a NaN fails it: each comparison with NaN is false,
// and a test for v < 0 or v > 1 would let it through.
bool finite(const cmyk& c) {
    for (const double v : c) {
        if (!(v >= 0 && v <= 1)) {
            return false;
        }
    }
    return true;
}

// Builds the least a writer needs to run: the cells, a page, a unit and somewhere to report. The
// context keeps the `problems` pointer inside its callback, so the list must outlive it.
writer_context row_of(const QStringList& cells, QStringList* problems) {
    writer_context c;
    c.row = cells;
    c.page_width = 600;
    c.page_height = 800;
    c.unit = QStringLiteral("mm");
    c.report = [problems](const QString& line) { problems->append(line); };
    return c;
}

} // namespace

TEST(RobustCells, ColourCellsAndGradientsGiveClampedValues) {
    for (const QString& text : hostile_texts(21, 300)) {
        // The same text is tried in different fields: alone, on both sides of a comma, behind the
        // start of a gradient description, and after three commas with a tail of empty fields,
        // which moves it to a later field.
        for (const QString& cell :
             {text, text + QStringLiteral(",") + text, QStringLiteral("Linear@1%") + text,
              QStringLiteral(",,,") + text + QStringLiteral(",,,,,,,,")}) {
            const colour_cell c = parse_colour_cell(cell);
            EXPECT_TRUE(finite(c.fill.values) && finite(c.stroke.values)) << cell.left(40).toStdString();
            EXPECT_TRUE(c.line_width >= 0 && std::isfinite(c.line_width)) << cell.left(40).toStdString();
            // Alphas are checked against both ends of their range. As above, a NaN fails because
            // its comparisons are false.
            EXPECT_TRUE(c.fill_alpha >= 0 && c.fill_alpha <= 1 && c.stroke_alpha >= 0 && c.stroke_alpha <= 1);
            const gradient_spec g = parse_gradient(cell);
            EXPECT_TRUE(std::isfinite(g.radius_factor) && g.radius_factor > 0);
            for (const gradient_stop& stop : g.stops) {
                EXPECT_TRUE(finite(stop.colour) && std::isfinite(stop.position));
            }
            // The segments are worked out from whatever the parser accepted, so a stop or factor
            // that slipped through would show up here as a coordinate that is not finite.
            for (const shading_segment& s : gradient_segments(g, 100, 12, 3)) {
                EXPECT_TRUE(std::isfinite(s.x1) && std::isfinite(s.x2) && std::isfinite(s.y1) &&
                            std::isfinite(s.y2) && std::isfinite(s.r1) && std::isfinite(s.r2))
                    << cell.left(60).toStdString();
            }
        }
    }
}

TEST(RobustCells, LeadingWrapAndShrinkStayFinite) {
    // Five units for each 16-bit unit of the string, so a width of 50 holds ten of them.
    const auto measure = [](const QString& t) { return 5.0 * t.size(); };
    for (const QString& text : hostile_texts(23, 300)) {
        const leading_cell l = parse_leading(text, QStringLiteral("mm"));
        // NaN is what this rules out; an infinite leading passes, unlike an infinite line width in
        // the colour test.
        EXPECT_FALSE(std::isnan(l.leading) || std::isnan(l.blank_step)) << text.left(40).toStdString();
        EXPECT_FALSE(l.separator.isEmpty());
        const QStringList lines = wrap_line(text, 50, measure);
        EXPECT_FALSE(lines.isEmpty());
        // Joined with single blanks, the lines may be no longer than the text. Wrapping at
        // existing blanks keeps to that; cutting a word in two without dropping a character would
        // add a blank and fail.
        EXPECT_LE(lines.join(QLatin1Char(' ')).size(), text.size());
        // Here the width grows with the size: a line of 10 units is 120 wide at 12 and fits the
        // width of 50 at size 5. The result may shrink to 0 but never exceed the 12 it started
        // from.
        const double size =
            common_shrink(lines, 50, 12, [](double s, const QString& t) { return s * t.size(); });
        EXPECT_TRUE(std::isfinite(size) && size >= 0 && size <= 12);
        const repeat_steps r =
            parse_repeat(QStringLiteral("1+") + text, QStringLiteral("mm"), step_sign::kept);
        EXPECT_FALSE(std::isnan(r.dx) || std::isnan(r.dy));
    }
}

TEST(RobustCells, RepeatCountsAreBounded) {
    // Counts past the 64-bit range, past the range of double (1e400) and one past the largest int,
    // and a negative one. Converting such a double to an integer without a check is undefined.
    for (const char* cell : {"1+999999999999999999999,1,1", "1+1e400,1", "1+2147483648,0,0", "1+-5,1,1",
                             "1+99999999999999999999999999999999999999999,1,1"}) {
        const repeat_steps r =
            parse_repeat(QString::fromLatin1(cell), QStringLiteral("mm"), step_sign::dropped);
        EXPECT_LE(r.count, 10000) << cell;
    }
    // An ordinary cell still gives its own count, so the bound cannot be met by refusing
    // everything.
    EXPECT_EQ(parse_repeat(QStringLiteral("1+3,2,0"), QStringLiteral("pt"), step_sign::kept).count, 3);
}

TEST(RobustMarkup, UnbalancedCodesMeasureAndDraw) {
    const font_state element{QStringLiteral("Sans"), 0, 10};
    for (const QString& text : hostile_texts(25, 300)) {
        // The text is used alone, as the argument of a code, and inside nested codes whose closing
        // marks may not match, since the text can bring marks of its own.
        for (const QString& line :
             {text, QStringLiteral("$fs") + text + QStringLiteral("~x"),
              QStringLiteral("$cc") + text + QStringLiteral("~x"),
              QStringLiteral("$fn") + text + QStringLiteral("~$ft") + text + QStringLiteral("~x~$df~$dc~")}) {
            // A new target for each line: a font or an error left by one line must not reach the
            // check of the next.
            recording_target t;
            // A size past the range of double stays out of range, for the drawing call to refuse.
            const double w = markup_width(t, element, element, 1, line);
            EXPECT_FALSE(std::isnan(w)) << line.left(40).toStdString();
            draw_markup(t, element, 1, line, [] {});
            EXPECT_TRUE(t.take_status().ok()) << line.left(40).toStdString();
        }
    }
}

TEST(RobustWriters, TextRowsOfAnyLengthDraw) {
    QStringList problems;
    const QStringList texts = hostile_texts(27, 120, 1 << 12);
    // The texts are made before the clock starts, so the limit covers the writing alone.
    const auto start = std::chrono::steady_clock::now();
    for (const QString& text : texts) {
        // From a row with nothing but its kind to rows with text in number cells: a writer that
        // reads a cell by index has to cope with it being absent or unreadable.
        const QStringList rows[] = {
            {QStringLiteral("Text")},
            {QStringLiteral("Text"), text},
            {QStringLiteral("Text"), QStringLiteral("10"), QStringLiteral("10"), text, text, text, text, text,
             text, text, text, text},
            {QStringLiteral("Text Para"), QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("LB"),
             QStringLiteral("0"), QStringLiteral("50"), text, text, QStringLiteral("Sans"),
             QStringLiteral("10"), text, QString(), text, text, text},
        };
        for (const QStringList& row : rows) {
            recording_target t;
            write_var_text(t, row_of(row, &problems));
            // Also holds when the writer stops early: whatever was saved has to be restored on
            // each way out.
            EXPECT_EQ(t.depth, 0) << text.left(40).toStdString();
            EXPECT_TRUE(t.take_status().ok()) << text.left(40).toStdString(); // no restore without a save
        }
    }
    EXPECT_LT(seconds_since(start), 60);
}

TEST(RobustWriters, BarCodeDataThatCannotBeEncodedIsAProblem) {
    const QStringList types = {"Code 128", "EAN 13",  "UPC A",       "Code 39",
                               "Code i25", "QR Code", "Data Matrix", "PDF 417"};
    QStringList datas = hostile_texts(29, 40, 0);
    // Adds data that fails for known reasons: 8000 digits exceed the 7089 a QR Code holds at most,
    // "ABC" has no digits for EAN 13 or UPC A, and 17 digits are too many for both.
    datas << QString(20000, QLatin1Char('x')) << QString(8000, QLatin1Char('9'))
          << QStringLiteral("\u00e9\u20ac\U0001F600") << QStringLiteral("ABC")
          << QStringLiteral("12345678901234567");
    const auto start = std::chrono::steady_clock::now();
    for (const QString& type : types) {
        for (const QString& data : datas) {
            // A fresh list for each pair of type and data. With a shared one, an earlier problem
            // would satisfy the check below for data that was dropped silently.
            QStringList problems;
            recording_target t;
            const QStringList row = {type,
                                     QStringLiteral("20+3,10,0"),
                                     QStringLiteral("40"),
                                     QStringLiteral("CC"),
                                     QStringLiteral("0"),
                                     QStringLiteral("40"),
                                     QStringLiteral("2"),
                                     data,
                                     QStringLiteral("Sans"),
                                     QStringLiteral("8,1,1"),
                                     QStringLiteral("None,0 0 0 1,0,100,100,0")};
            write_var_barcode(t, row_of(row, &problems), barcode_symbology(type));
            EXPECT_EQ(t.depth, 0);
            EXPECT_TRUE(t.take_status().ok()) << type.toStdString();
            // Either something was drawn or a line says why not. A bar code that is drawn may
            // still report a problem.
            if (t.rects.empty()) {
                EXPECT_FALSE(problems.isEmpty()) << type.toStdString() << " " << data.left(40).toStdString();
            }
        }
    }
    EXPECT_LT(seconds_since(start), 60);
}

TEST(RobustWriters, HugeBarCodeRepeatIsBounded) {
    QStringList problems;
    recording_target t;
    // The count does not fit an int, and the small step of 0.1 moves the copies on slowly, so the
    // page edge is no early end to them.
    const QStringList row = {"Code 39", "1+999999999999,0.1,0", "40", "LB", "0", "40", "10", "ABC"};
    const auto start = std::chrono::steady_clock::now();
    write_var_barcode(t, row_of(row, &problems), barcode_symbology(QStringLiteral("Code 39")));
    EXPECT_LT(seconds_since(start), mergix_test::hang_limit_seconds(1));
    // The row is cut down, not refused: some bars must still be there.
    EXPECT_FALSE(t.rects.empty());
}
