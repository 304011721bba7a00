// The shape, clip and mark writers on a recording target: where each copy lands, how it is painted, and the
// geometry of the worked examples of their cells.
#include "generator/writers/clip_writer.h"
#include "generator/writers/mark_writer.h"
#include "generator/writers/shape_writer.h"
#include "recording_target.h"

#include <gtest/gtest.h>

using namespace mergix::generator;
using mergix_test::recording_target;

namespace {

// Also records the page box of every rounded rectangle and ellipse and the page ends of every shading.
class shape_target : public recording_target {
public:
    // Boxes are in page space, taken under the transform in force at the call, while the base
    // class logs the shape's local numbers. A rectangle anchored at 100 100 therefore logs
    // "roundrect 0 0 40 20" but leaves the box 100 100 140 120 here.
    std::vector<pdf::Rect> boxes;
    QStringList page_shadings;

    pdf::Status do_round_rect(double x, double y, double w, double h, double r, int mode) override {
        boxes.push_back(page_box(x, y, w, h));
        return recording_target::do_round_rect(x, y, w, h, r, mode);
    }
    // An ellipse arrives as its centre and full width and height, so half of each is taken off to
    // get the lower left corner: centre 20 10 with size 40 20 starts at 0 0. Rectangles and
    // circles can then be compared by the same kind of box.
    pdf::Status do_ellipse(double cx, double cy, double w, double h, int mode) override {
        boxes.push_back(page_box(cx - w / 2, cy - h / 2, w, h));
        return recording_target::do_ellipse(cx, cy, w, h, mode);
    }
    // The ends are mapped when the shading is created, so the writer must have moved and turned
    // the target by then. The base class still gets the local coordinates.
    pdf::Result<pdf::Shading> do_create_axial_shading(double x1, double y1, double x2, double y2,
                                                      std::uint32_t c1, std::uint32_t c2, bool e1,
                                                      bool e2) override {
        const auto [px, py] = on_page(x1, y1);
        const auto [qx, qy] = on_page(x2, y2);
        page_shadings.append(QStringLiteral("%1 %2 - %3 %4").arg(n(px), n(py), n(qx), n(qy)));
        return recording_target::do_create_axial_shading(x1, y1, x2, y2, c1, c2, e1, e2);
    }
    // Only the first centre is mapped and noted; the radii are written as given, and the number
    // after "ext" is the first of the two extend flags.
    pdf::Result<pdf::Shading> do_create_radial_shading(double x1, double y1, double r1, double x2, double y2,
                                                       double r2, std::uint32_t c1, std::uint32_t c2, bool e1,
                                                       bool e2) override {
        const auto [px, py] = on_page(x1, y1);
        page_shadings.append(
            QStringLiteral("%1 %2 r %3 - %4 ext %5").arg(n(px), n(py), n(r1), n(r2)).arg(e1));
        return recording_target::do_create_radial_shading(x1, y1, r1, x2, y2, r2, c1, c2, e1, e2);
    }
};

// Short rows are padded to twelve cells so that a writer can read a late cell the test left out.
// The page is A4 in points, and the right and top positions expected of the marks are counted back
// from this size.
writer_context row(const QStringList& cells, const QString& unit = QStringLiteral("pt")) {
    writer_context c;
    c.row = cells;
    while (c.row.size() < 12) {
        c.row.append(QString());
    }
    c.page_width = 595.28;
    c.page_height = 841.89;
    c.unit = unit;
    return c;
}

// Gives left, bottom, right and top, not a width and height: a 40 x 20 box at 100 100 reads "100
// 100 140 120".
QString box(const pdf::Rect& r) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(recording_target::n(r.left), recording_target::n(r.bottom), recording_target::n(r.right),
             recording_target::n(r.top));
}

// The parts are fill, stroke, stroke width, fill opacity, stroke opacity and overprint, with
// opacities in percent.
const QString black_fill = QStringLiteral("0 0 0 1,None,0,100,100,0");

// Builds the longer form of the colour cell, key@value parts joined by %, with each stop as
// colour*position and $ between stops. The `angle` argument has two uses: for a linear gradient it
// picks the axis, and with `linear` "0" it becomes the extend flag of the radial one.
QString gradient(const QString& linear, const QString& angle, const QString& stops = "0 0 0 1*0$1 0 0 0*1",
                 const QString& stroke = "None") {
    return "linear@" + linear + "%radial@0%ang_menu@0%ang_rad@" + angle + "%gradient_box@" + stops +
           "%text_col@Gradient%stroke_col@" + stroke +
           "%stroke_width@0%fill_opacity@50%stroke_opacity@100"
           "%over_print@1";
}

} // namespace

// The align code names the point of the box on the anchor point; the circle centres on letters it does not
// know, the rectangle puts its left or bottom edge there.
TEST(ShapeWriters, AlignCodesPlaceTheBoxOnTheAnchor) {
    struct row_case {
        const char* align;
        const char* rect;
        const char* circle;
    };
    // The box is 40 x 20 on the anchor 100 100, so CC runs from 100 - 20 = 80 to 120 and from 100
    // - 10 = 90 to 110. A lone "C" or "R" fixes only the horizontal place: the rectangle then
    // keeps its bottom at 100, while the circle is centred at 90 to 110.
    const row_case cases[] = {
        {"LB", "100 100 140 120", "100 100 140 120"}, {"CC", "80 90 120 110", "80 90 120 110"},
        {"RT", "60 80 100 100", "60 80 100 100"},     {"R", "60 100 100 120", "60 90 100 110"},
        {"C", "80 100 120 120", "80 90 120 110"},     {"", "100 100 140 120", "80 90 120 110"},
        {"lbx", "100 100 140 120", "100 90 140 110"}};
    for (const row_case& k : cases) {
        shape_target rect, circle;
        write_var_rect(rect,
                       row({"Rectangle", "100", "100", k.align, "0", "40", "20", "", "", "", black_fill}));
        write_var_circle(circle,
                         row({"Circle", "100", "100", k.align, "0", "40", "20", "", "", "", black_fill}));
        // Asserted, not just expected, because the lines below index the first box.
        ASSERT_EQ(rect.boxes.size(), 1u) << k.align;
        ASSERT_EQ(circle.boxes.size(), 1u) << k.align;
        EXPECT_EQ(box(rect.boxes[0]), QString(k.rect)) << k.align;
        EXPECT_EQ(box(circle.boxes[0]), QString(k.circle)) << k.align;
        EXPECT_EQ(rect.depth, 0);
    }
    // Turned by 90 about the anchor: the box stands up to the left of it.
    shape_target turned;
    // The 40 of width now runs upwards, from 100 to 140, and the 20 of height runs left, from 100
    // to 80.
    write_var_rect(turned, row({"Rectangle", "100", "100", "LB", "90", "40", "20", "", "", "", black_fill}));
    EXPECT_EQ(box(turned.boxes[0]), QStringLiteral("80 100 100 140"));
}

// Fill and stroke choose what is painted; "None" paints nothing, an open side leaves three sides.
TEST(ShapeWriters, PaintFollowsTheColourCell) {
    shape_target both;
    write_var_rect(both, row({"Rectangle", "10", "10", "LB", "0", "40", "20", "", "", "",
                              "0 1 1 0,0 0 0 1,2,50,100,1"}));
    // Fill and stroke are two separate calls, mode 3 and then mode 4, so the outline lies over the
    // fill and is not half covered by it.
    EXPECT_EQ(both.calls_starting("roundrect"),
              QStringList({"roundrect 0 0 40 20 0 3", "roundrect 0 0 40 20 0 4"}));
    EXPECT_EQ(both.calls_starting("gstate"), QStringList({"gstate 0.5 1 1"}));
    EXPECT_EQ(both.calls_starting("width"), QStringList({"width 2"}));

    shape_target open;
    // "~T" leaves the top open. The outline becomes a path that starts at the top left, goes down,
    // across and up to the top right, and is stroked without being closed, so no rectangle call
    // may appear.
    write_var_rect(
        open, row({"Rectangle", "0", "0", "LB", "0", "40", "20", "~T", "", "", "None,0 0 0 1,1,100,100,0"}));
    EXPECT_TRUE(open.calls_starting("roundrect").isEmpty());
    EXPECT_EQ(open.calls_starting("move|line|strokepath"),
              QStringList({"move 0 20", "line 0 0", "line 40 0", "line 40 20", "strokepath"}));

    shape_target none;
    // Two spellings of None in one cell: the word counts in either case.
    write_var_circle(none,
                     row({"Circle", "0", "0", "LB", "0", "40", "20", "", "", "", "none,NONE,1,100,100,0"}));
    EXPECT_TRUE(none.calls_starting("ellipse").isEmpty());

    shape_target circle;
    write_var_circle(
        circle, row({"Circle", "0", "0", "LB", "0", "40", "20", "", "", "", "None,0 0 0 1,1,100,100,0"}));
    EXPECT_EQ(circle.calls_starting("ellipse"), QStringList({"ellipse 20 10 40 20 4"}));

    // A sheet row's own copies: three, 10 apart.
    shape_target copies;
    // "100+3,10,0" asks for three copies 10 apart, so the third starts at 100 + 2 * 10 = 120.
    write_var_rect(copies,
                   row({"Rectangle", "100+3,10,0", "100", "LB", "0", "40", "20", "", "", "", black_fill}));
    ASSERT_EQ(copies.boxes.size(), 3u);
    EXPECT_EQ(box(copies.boxes[2]), QStringLiteral("120 100 160 120"));
    shape_target nothing;
    // A count of 0 draws no copy at all, not even the one at the base position.
    write_var_rect(nothing,
                   row({"Rectangle", "10+0,5,5", "100", "LB", "0", "40", "20", "", "", "", black_fill}));
    EXPECT_TRUE(nothing.calls.filter("roundrect").isEmpty());
}

// A spot colour the page does not have is one problem line; the rest of the shape still draws.
TEST(ShapeWriters, UnregisteredSpotIsAProblemLineAndTheShapeGoesOn) {
    shape_target t;
    QStringList lines;
    writer_context c =
        row({"Rectangle", "10", "10", "LB", "0", "40", "20", "", "", "", "S-Gold,0 0 0 1,1,100,100,0"});
    c.card = 3;
    c.row_index = 4;
    c.report = [&](const QString& l) { lines.append(l); };
    write_var_rect(t, c);
    // The message names the colour without its "S-" prefix. Only the fill is dropped: the one
    // rectangle call left is the stroke, mode 4.
    EXPECT_EQ(lines, QStringList({"Card 3 Line 5 : spot colour Gold not registered"}));
    EXPECT_EQ(t.calls_starting("roundrect"), QStringList({"roundrect 0 0 40 20 0 4"}));
}

// The gradient lies on the shape's own box wherever the box is anchored or turned.
TEST(ShapeWriters, GradientAxisAndCentreFollowTheBox) {
    struct axis_case {
        const char* type;
        const char* align;
        const char* angle;
        const char* linear;
        const char* choice;
        const char* expected;
    };
    // The shape is 50 x 20 on the anchor 100 200. A linear axis follows the box's bottom edge, or
    // its left edge for "90", and turns with the box. The radial centre is the middle of the box,
    // 100 + 25 and 200 + 10; turned by 90, that offset of 25 10 becomes -10 25, which gives 90
    // 225. The radius is half of the 50 side.
    const axis_case cases[] = {
        {"Rectangle", "LB", "0", "1", "0", "100 200 - 150 200"},
        {"Rectangle", "CC", "0", "1", "0", "75 190 - 125 190"},
        {"Rectangle", "RT", "0", "1", "0", "50 180 - 100 180"},
        {"Rectangle", "LB", "0", "1", "90", "100 200 - 100 220"},
        {"Rectangle", "RT", "0", "1", "90", "100 180 - 100 200"},
        {"Rectangle", "LB", "90", "1", "0", "100 200 - 100 250"},
        {"Rectangle", "LB", "0", "1", "180", "100 200 - 150 200"},
        {"Circle", "RT", "0", "1", "0", "50 180 - 100 180"},
        {"Tick", "CC", "0", "1", "0", "75 190 - 125 190"},
        {"Rectangle", "LB", "0", "0", "1", "125 210 r 25 - 0 ext 1"},
        {"Rectangle", "LB", "90", "0", "1", "90 225 r 25 - 0 ext 1"},
        {"Circle", "CC", "0", "0", "1", "100 200 r 25 - 0 ext 1"},
    };
    for (const axis_case& k : cases) {
        shape_target t;
        const writer_context c = row(
            {k.type, "100", "200", k.align, k.angle, "50", "20", "", "", "", gradient(k.linear, k.choice)});
        if (QString(k.type) == "Circle") {
            write_var_circle(t, c);
        } else if (QString(k.type) == "Tick") {
            write_var_tick(t, c);
        } else {
            write_var_rect(t, c);
        }
        EXPECT_EQ(t.page_shadings, QStringList({k.expected})) << k.type << ' ' << k.align << ' ' << k.choice;
        // One clip per shape keeps the colour inside the outline, since a shading by itself is not
        // bounded by the shape.
        EXPECT_EQ(t.calls_starting("clip"), QStringList({"clip 1 10"}));
        EXPECT_EQ(t.calls_starting("apply").size(), 1);
    }
    // "180" mirrors the element's own stops: cyan first.
    shape_target mirrored;
    // The axis for "180" is the same as for "0" in the table above, so the turn can show only in
    // the order of the two colours.
    write_var_rect(mirrored,
                   row({"Rectangle", "0", "0", "LB", "0", "50", "20", "", "", "", gradient("1", "180")}));
    EXPECT_TRUE(mirrored.calls_starting("axial").value(0).contains("000000ff ff000000"))
        << mirrored.calls.join('\n').toStdString();
    // Three stops: two segments meeting in the middle; one stop: none, the clip still set.
    shape_target three;
    // Each pair of neighbouring stops makes its own shading, so n stops give n - 1. The middle
    // stop at 0.5 falls at 25 of the 50 wide box, where the first segment ends and the second
    // begins.
    write_var_rect(three, row({"Rectangle", "0", "0", "LB", "0", "50", "20", "", "", "",
                               gradient("1", "0", "0 0 0 1*0$1 0 0 0*0.5$0 1 0 0*1")}));
    EXPECT_EQ(three.page_shadings, QStringList({"0 0 - 25 0", "25 0 - 50 0"}));
    shape_target one;
    write_var_rect(one, row({"Rectangle", "0", "0", "LB", "0", "50", "20", "", "", "",
                             gradient("1", "0", "0 0 0 1*0")}));
    EXPECT_TRUE(one.page_shadings.isEmpty());
    EXPECT_EQ(one.calls_starting("clip"), QStringList({"clip 1 10"}));
    // An outline colour strokes the outline as it becomes the clip.
    shape_target outlined;
    // The stroke colour has to be set before the outline is used up as the clip. The clip's second
    // number is then 4, where it was 10 for the shapes without an outline colour.
    write_var_rect(outlined, row({"Rectangle", "0", "0", "LB", "0", "50", "20", "", "", "",
                                  gradient("1", "0", "0 0 0 1*0$1 0 0 0*1", "0 0 0 1")}));
    EXPECT_EQ(outlined.calls_starting("stroke |clip"), QStringList({"stroke 0 0 0 1", "clip 1 4"}));
}

// Lines: length, alignment, dash patterns (solid for none or invalid ones), "None" strokes nothing, and
// the gradient band.
TEST(ShapeWriters, LinesStrokeTheirLengthAndDash) {
    const QString stroke = QStringLiteral("None,0 0 0 1,.25,100,100,0");
    struct dash_case {
        const char* cell;
        const char* dash;
    };
    // Cells are in mm: 2 is 5.67 pt, 1 is 2.83 pt, and the offset after the comma arrives as the
    // whole number 2. The "?" gap is what two dashes leave of the page height, 841.89 - 2 * 5.67 =
    // 830.55. With a 200 mm dash nothing would be left, so that line is solid, as it is for zero
    // lengths.
    const dash_case cases[] = {{"", ""},
                               {"2 1", "dash [5.67 2.83] 0"},
                               {"2 1,1", "dash [5.67 2.83] 2"},
                               {"2 ?", "dash [5.67 830.55] 0"},
                               {"0", ""},
                               {"0 0", ""},
                               {"200 ?", ""}};
    for (const dash_case& k : cases) {
        recording_target t;
        write_var_line(t, row({"Line", "10", "20", "C", "0", "30", k.cell, "", "", "", stroke}, "mm"));
        EXPECT_EQ(t.calls_starting("dash").join(""), QString(k.dash)) << k.cell;
        EXPECT_EQ(t.calls_starting("line |strokepath"), QStringList({"line 85.04 0", "strokepath"}))
            << k.cell;
        // The first move goes to the anchor, 10 and 20 mm; the second goes back by half the 85.04
        // pt length, because "C" centres the line.
        EXPECT_EQ(t.calls_starting("translate"),
                  QStringList({"translate 28.35 56.69", "translate -42.52 0"}));
    }
    recording_target unstroked;
    write_var_line(unstroked,
                   row({"Line", "10", "20", "L", "0", "30", "", "", "", "", "None,None,1,100,100,0"}));
    EXPECT_TRUE(unstroked.calls_starting("strokepath").isEmpty());

    shape_target band;
    // With a gradient, the cell that otherwise holds the dash pattern is the band's thickness.
    // Here 200 x 10 centred on 100 100 spans 0 to 200 and 95 to 105, and the axis runs along the
    // bottom edge.
    write_var_line(band, row({"Line", "100", "100", "CC", "0", "200", "10", "", "", "", gradient("1", "0")}));
    EXPECT_EQ(band.page_shadings, QStringList({"0 95 - 200 95"}));
    shape_target radial;
    // The centre is the middle of the 30 x 40 band. The radius of 25 matches half its diagonal of
    // 50, not half its longer side as for the rectangles above.
    write_var_line(radial,
                   row({"Line", "100", "100", "LB", "0", "30", "40", "", "", "", gradient("0", "0")}));
    EXPECT_EQ(radial.page_shadings, QStringList({"115 120 r 25 - 0 ext 0"}));
}

TEST(ShapeWriters, TickShapes) {
    struct tick_case {
        const char* code;
        QStringList calls;
    };
    // The cross and the default tick are open lines and are only stroked; the box and the circle
    // are only filled, although the row names both colours. The circle's size comes from the width
    // alone, 30 / 2 = 15, so it reaches beyond the height of 10. The code is read in either case,
    // as "r" shows.
    const tick_case cases[] = {
        {"X", {"move 0 0", "line 30 10", "move 0 10", "line 30 0", "strokepath"}},
        {"r", {"rect 0 0 30 10 3"}},
        {"C", {"circle 15 5 15 3"}},
        {"", {"move 0 15", "line 10 0", "line 30 10", "strokepath"}},
    };
    for (const tick_case& k : cases) {
        recording_target t;
        write_var_tick(
            t, row({"Tick", "0", "0", "LB", "0", "30", "10", k.code, "", "", "0 0 0 1,0 0 0 1,1,100,100,0"}));
        EXPECT_EQ(t.calls_starting("move|line|strokepath|rect|circle"), k.calls) << k.code;
    }
}

// Clip rows build outlines only; nothing is painted until "Set Clip".
TEST(ClipWriter, OutlinesOfEachShapeCode) {
    struct clip_case {
        QStringList cells;
        QStringList calls;
    };
    // A lone "360" is a full ellipse, begun at its right end, 100 + 20. Angle pairs become wedges:
    // to the centre, along the arc and back, with the smaller angle first, so "30,0" gives 0 30.
    // For "R" the fifth cell is the corner radius, and for "P" the sixth is the number of sides
    // and the seventh their length. An unknown code adds nothing to the outline.
    const clip_case cases[] = {
        {{"Clip", "100", "100", "CC", "", "40", "20", "360", "", "C"},
         {"move 120 100", "arc 100 100 40 20 0 360"}},
        {{"Clip", "100", "100", "LB", "", "40", "20", "30,0|90,180", "", "c"},
         {"move 120 110", "arc 120 110 40 20 0 30", "line 120 110", "move 120 110",
          "arc 120 110 40 20 90 180", "line 120 110"}},
        {{"Clip", "100", "100", "LB", "3", "40", "20", "", "", "R"}, {"roundrect 100 100 40 20 3 10"}},
        {{"Clip", "100", "100", "CT", "", "40", "20", "", "", "T"},
         {"move 80 80", "line 120 80", "line 100 100", "line 80 80"}},
        {{"Clip", "0", "0", "", "", "4", "10", "", "", "P"},
         {"move 0 0", "line 10 0", "line 10 10", "line 0 10", "line 0 0"}},
        {{"Clip", "", "", "", "", "", "", "M 10 10,B3 20 20 30 20 40 10,RL 10 0, L 5 5", "", "D"},
         {"move 10 10", "curve 20 20 30 20 40 10", "line 20 10"}},
        {{"Clip", "", "", "", "", "", "", "", "", "Q"}, {}},
    };
    for (const clip_case& k : cases) {
        recording_target t;
        // The writer fills this outline through the context's pointer, so it has to live until the
        // path is built from it.
        clip_outline outline;
        writer_context c = row(k.cells);
        c.pending_clip = &outline;
        write_var_clip(t, c);
        // Checked before the outline is replayed, since that puts calls on the same target and
        // would hide anything the writer drew itself.
        EXPECT_TRUE(t.calls.isEmpty());
        build_path(t, outline);
        EXPECT_EQ(t.calls, k.calls) << k.cells.join(',').toStdString();
    }
}

// Corner marks and the VERTEX frame at the worked positions, in their own graphics state.
TEST(MarkWriters, CornerMarksAndVertexFrame) {
    recording_target opa;
    draw_opa(opa, row({"OPA", "5", "12.5", "", "", "4", "2"}, "mm"));
    // 5 and 12.5 mm are 14.17 and 35.43 pt, and 5.67 more gives the centre 19.84 41.1; the far
    // corners are 595.28 - 19.84 and 841.89 - 41.1. All four large circles come before the small
    // ones, so the small ones lie on top.
    EXPECT_EQ(
        opa.calls_starting("circle"),
        QStringList({"circle 19.84 41.1 11.34 3", "circle 575.44 41.1 11.34 3", "circle 19.84 800.79 11.34 3",
                     "circle 575.44 800.79 11.34 3", "circle 19.84 41.1 5.67 3", "circle 575.44 41.1 5.67 3",
                     "circle 19.84 800.79 5.67 3", "circle 575.44 800.79 5.67 3"}));
    EXPECT_EQ(opa.calls.first(), "save");
    EXPECT_EQ(opa.calls.last(), "restore");

    recording_target lmark;
    draw_lmark(lmark, row({"L MARK", "5", "12.5", "", "", "20", "0.09"}, "mm"));
    EXPECT_EQ(lmark.calls_starting("width"), QStringList({"width 0.26"}));
    const QStringList lines = lmark.calls_starting("move|line");
    // One L is a single path from the end of its upright arm through the corner to the end of the
    // other. The arms are 20 mm, 56.69 pt: 35.43 + 56.69 = 92.12 and 14.17 + 56.69 = 70.86.
    EXPECT_EQ(lines.mid(0, 3), QStringList({"move 14.17 92.12", "line 14.17 35.43", "line 70.86 35.43"}));
    EXPECT_EQ(lines.mid(9, 2), QStringList({"move 85.03 806.46", "line 99.2 806.46"}));

    recording_target toyo;
    draw_toyo(toyo, row({"TOYO", "5", "12.5", "", "", "20", "0.09"}, "mm"));
    const QStringList bands = toyo.calls_starting("rect");
    // Two bands for each of the four corners. The count is asserted because the lines below index
    // into the list.
    ASSERT_EQ(bands.size(), 8);
    EXPECT_EQ(bands[0], "rect 14.17 35.43 14.17 34.02 3");
    // The second band starts where the first ends, 14.17 + 14.17 = 28.34, so the two meet without
    // overlapping. On the right the same distance is taken off the page width: 595.28 - 28.34 =
    // 566.94.
    EXPECT_EQ(bands[1], "rect 28.34 35.43 19.84 14.17 3");
    EXPECT_EQ(bands[3], "rect 566.94 49.6 14.17 19.84 3");
    // The bands are filled before any line is stroked, or they would cover the lines. A missing
    // stroke fails here too, as indexOf then gives -1.
    EXPECT_LT(toyo.calls.indexOf("rect 14.17 35.43 14.17 34.02 3"), toyo.calls.indexOf("strokepath"));

    recording_target corners;
    // A 2x2 grid has only its corner places. The far ones start at the page size less the inset
    // and the mark itself, 595.28 - 20 and 841.89 - 20.
    draw_vertex(corners, row({"VERTEX", "10", "10", "", "", "10", "0", "2x2", "", "R", "0 0 0 1,0 0 0 0"}));
    EXPECT_EQ(corners.calls_starting("rect"),
              QStringList({"rect 10 10 10 10 3", "rect 575.28 10 10 10 3", "rect 10 821.89 10 10 3",
                           "rect 575.28 821.89 10 10 3"}));
    recording_target frame;
    draw_vertex(frame, row({"VERTEX", "0", "0", "", "", "2", "1", "5x3", "", "C", "0 0 0 1,0 0 0 0"}));
    // Only the edge of the 5x3 grid is marked: three inner places on each of two sides and three
    // on each of the other two, 12 in all. With "1" in the cell after the size each place gets two
    // circles, where "0" above gave one shape.
    EXPECT_EQ(frame.calls_starting("circle").size(), 2 * (2 * 3 + 2 * 3));
    recording_target none;
    // With an unknown shape code the writer returns before it touches the target, so there is not
    // even a save and restore pair.
    draw_vertex(none, row({"VERTEX", "0", "0", "", "", "2", "1", "5x3", "", "Q", "0 0 0 1"}));
    EXPECT_TRUE(none.calls.isEmpty());
}
