// The designer's "VIEW TEMPLATE" and "PRINT LAYOUT" pages in the shown window: every control at its place
// with its caption and starting state and in its keyboard order, the preview driven through its buttons,
// fields and canvas, the card layout driven through its fields and buttons, and a picture of each page.
#include "base/program_settings.h"
#include "base/scripted_prompter.h"
#include "designer/variable_data_window.h"
#include "support/test_paths.h"
#include "support/wait_for_picture.h"
#include "support/window_picture.h"
#include "window_places.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

using namespace mergix;

namespace {

// Both numbers index TabPanel1: they open a page, and expect_controls also uses them to pick the
// page widget whose children it searches. They have to follow the order of the tabs, because a
// name the indexed page lacks is reported as a missing control.
constexpr int template_page = 1;
constexpr int layout_page = 3;

// A PDF of pages of the given media boxes, each with a black square and a blue bar; the text "Hello" in
// Helvetica at 100, 700 on every page.
QString make_pdf(const std::string& name, const std::vector<const char*>& media_boxes) {
    const std::string path = mergix_test::output_path(name);
    QPDF q;
    q.emptyPDF();
    QPDFPageDocumentHelper helper(q);
    for (const char* media : media_boxes) {
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page >>");
        page.replaceKey("/MediaBox", QPDFObjectHandle::parse(media));
        page.replaceKey("/Resources",
                        QPDFObjectHandle::parse("<< /Font << /F1 << /Type /Font /Subtype /Type1 "
                                                "/BaseFont /Helvetica >> >> >>"));
        // Positions are in points from the bottom left. The square covers x 60 to 260 and y 600 to
        // 800, so the black text lies on black: no picture shows it, yet it can be extracted. The
        // bar covers x 300 to 450 and y 100 to 180, its middle at 375, 140.
        // HiddenColourCopyAndTextButton clicks and measures by these numbers, so moving anything
        // here means changing them there too.
        page.replaceKey("/Contents", q.newStream("0 g 60 600 200 200 re f 0 0 1 rg 300 100 150 80 re f "
                                                 "0 g BT /F1 24 Tf 100 700 Td (Hello) Tj ET"));
        // The false adds the page at the end, so page numbers follow the order of media_boxes:
        // {a4, a4, a4_turned} makes page 3 the landscape one.
        helper.addPage(q.makeIndirectObject(page), false);
    }
    QPDFWriter writer(q, path.c_str());
    writer.write();
    return QString::fromStdString(path);
}

// In points, 595.276 x 841.89 is 210 x 297 mm (595.276 x 25.4 / 72 = 210.00), which is where the
// expected paper sizes "210.00" and "297.00" come from.
const char* const a4 = "[0 0 595.276 841.89]";
const char* const a4_turned = "[0 0 841.89 595.276]";

// What a control shows: a pop-up's items joined by "|", else its caption or text.
QString caption_of(const QWidget* widget) {
    if (const auto* box = qobject_cast<const QComboBox*>(widget)) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i) {
            items << box->itemText(i);
        }
        return items.join('|');
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text();
    }
    // Sliders, the canvas, the colour swatch and the orientation table end here, which is why
    // their rows in the tables give nullptr as the caption.
    return {};
}

// The two flags come last and default to true, so a row only spells out a departure from shown and
// enabled. A disabled control that is shown needs both, as in "true, false", while a single false
// means hidden but still enabled.
struct control_state {
    const char* name;
    QRect place;         // window coordinates
    // An empty string is not the same as nullptr: "" demands that the control shows no text,
    // nullptr skips the check.
    const char* caption; // nullptr: a control without a caption
    bool shown = true;
    bool enabled = true;
};

// Shows page `tab` and checks each control's place, caption, visibility and enabled state.
void expect_controls(variable_data& w, int tab, std::initializer_list<control_state> controls) {
    w.TabPanel1->setCurrentIndex(tab);
    // Lets the events caused by the change of page run before places are read.
    QCoreApplication::processEvents();
    QWidget* page = w.TabPanel1->widget(tab);
    for (const control_state& c : controls) {
        const auto* widget = page->findChild<QWidget*>(QLatin1String(c.name));
        if (!widget) {
            // A missing control is recorded and passed over, so one run still reports on the rest
            // of the table.
            ADD_FAILURE() << "no control " << c.name;
            continue;
        }
        EXPECT_EQ(mergix_test::window_place_of(widget), c.place) << c.name;
        if (c.caption) {
            EXPECT_EQ(caption_of(widget), QString::fromUtf8(c.caption)) << c.name;
        }
        // isHidden tells whether the control itself was hidden, whatever its parents do, whereas
        // isEnabled also turns false when a parent is disabled.
        EXPECT_EQ(!widget->isHidden(), c.shown) << c.name;
        EXPECT_EQ(widget->isEnabled(), c.enabled) << c.name;
    }
}

// The controls of `names` in the order the keyboard reaches them, starting from the first.
QStringList keyboard_order(QWidget* page, const QStringList& names) {
    QWidget* first = page->findChild<QWidget*>(names.first());
    QStringList seen;
    QWidget* at = first;
    do {
        if (names.contains(at->objectName()) && !seen.contains(at->objectName())) {
            seen << at->objectName();
        }
        // The walk ends once all names are found or the ring is back at its start. A name that
        // never turns up is simply absent from the result, and the comparison with the expected
        // list then fails instead of the loop running on.
        at = at->nextInFocusChain();
    } while (at != first && seen.size() < names.size());
    return seen;
}

// Replaces the field's text as a user would. The closing Tab matters: a QLineEdit finishes its
// editing when it loses the focus, and the page's tidying of the value shows only afterwards, as
// when "50" typed into cardx reads "50.00".
void type_into(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

// Each test gets fresh settings and a fresh scripted prompter. Windows are made inside the test
// bodies, so they are gone before the settings they work with. Anything a window reads while it is
// built, such as the unit or the sheet presets, has to be set before that.
class TemplateLayoutTabs : public ::testing::Test {
protected:
    void SetUp() override {
        settings.font_names = {"Arial", "Helvetica"};
        settings.font_styles = {"Normal", "Bold", "Italic", "BoldItalic"};
        settings.default_font = "Helvetica";
        // The expected numbers and the caption "Units : mm" rest on this unit; a test that wants
        // another one changes it before making its window.
        settings.pref_unit = "mm";
        settings.spot_file = QString::fromStdString(mergix_test::output_path("spot.txt"));
        auto scripted = std::make_unique<scripted_prompter>();
        // The raw pointer is taken before ownership moves to install_prompter, because the
        // unique_ptr is empty after the move.
        prompts = scripted.get();
        install_prompter(std::move(scripted));
    }

    // Call this before the window is made. Names and blocks pair up by position, and each block
    // holds lines of name, key and value parted by carriage returns. In the window's list "Custom"
    // comes first, so A4 is item 1 and SRA3 item 2. Only A4 brings a print size, 200 x 287.
    void use_sheet_presets() {
        settings.sheet_presets.names = {"A4", "SRA3"};
        settings.sheet_presets.blocks = {
            "A4:type:sheet\rA4:pref_unit:mm\rA4:sh_wd:210\rA4:sh_ht:297\rA4:prt_wd:200\rA4:prt_ht:287",
            "SRA3:type:sheet\rSRA3:pref_unit:mm\rSRA3:sh_wd:320\rSRA3:sh_ht:450"};
    }

    // A shown window with one Text row that the editors write into.
    std::unique_ptr<variable_data> shown_window_with_a_row(int tab) {
        auto w = std::make_unique<variable_data>(settings);
        // The row and the current row number go into the form before show_form, so the controls
        // are filled from a job that already has row 0. The measuring tests then read their
        // results from elements[0].
        w->form().job.elements.push_back(make_element_row({"Text"}));
        w->form().editor.crow = 0;
        w->show_form();
        w->show();
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->TabPanel1->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        return w;
    }

    program_settings settings;
    // Not owned. Answers have to be queued here before the click that asks for them, and messages
    // shown to the user are read back from here.
    scripted_prompter* prompts = nullptr;
};

} // namespace

TEST_F(TemplateLayoutTabs, TemplatePageControlsAtTheirPlaces) {
    // Built directly rather than through shown_window_with_a_row, so the job has no row to write
    // into. That is the state in which the anchor and the Enter boxes are disabled; with a row the
    // boxes can be ticked.
    variable_data w(settings);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const char* const anchors = "Top Left|Top Right|Bottom Left|Bottom Right";
    const char* const modes = "1 Point|Centre of 2 Points|Distance of 2 Points|Ang & Dist. of 2 Points";
    // After opening: one-point measuring with no row, the page buttons waiting for a PDF.
    expect_controls(w, template_page,
                    {{"anchor", {410, 390, 120, 20}, anchors, true, false},
                     {"zoom", {410, 322, 171, 23}, nullptr},
                     {"live", {453, 293, 100, 20}, "LIve Zoom"},
                     {"px_1", {665, 390, 60, 22}, ""},
                     {"py_1", {740, 390, 60, 22}, ""},
                     {"px_2", {665, 420, 60, 22}, ""},
                     {"py_2", {740, 420, 60, 22}, ""},
                     {"px_3", {665, 450, 60, 22}, ""},
                     {"py_3", {740, 450, 60, 22}, ""},
                     {"p1_label", {542, 390, 115, 20}, "Point 1"},
                     {"p2_label", {542, 420, 115, 20}, "Point 2"},
                     {"Label6", {542, 450, 116, 20}, "Point"},
                     {"px_0", {665, 360, 60, 22}, ""},
                     {"py_0", {740, 360, 60, 22}, ""},
                     {"Label7", {590, 360, 67, 20}, "Paper Size"},
                     {"clear_button", {807, 450, 35, 20}, "C"},
                     {"hor", {60, 529, 320, 15}, nullptr},
                     {"ver", {385, 67, 15, 460}, nullptr},
                     {"view_res", {525, 257, 38, 22}, "150"},
                     {"Label13", {453, 259, 68, 20}, "Resolution"},
                     {"pdf_file1", {589, 118, 170, 22}, "", true, false},
                     {"Label2", {477, 119, 100, 20}, "PDF Filename"},
                     {"page_field", {688, 257, 40, 22}, "1", true, false},
                     {"Prev_button", {639, 256, 40, 20}, "<", true, false},
                     {"first_button", {591, 258, 40, 20}, "<<", true, false},
                     {"next_button", {737, 258, 40, 20}, ">", true, false},
                     {"last_button", {782, 256, 40, 20}, ">>", true, false},
                     {"go_button", {688, 285, 40, 20}, "GO", true, false},
                     {"unit_label", {669, 317, 134, 20}, "Units : mm"},
                     {"Label28",
                      {434, 225, 396, 20},
                      "Drop pdf files into the above button or Click the button to select pdf files"},
                     {"pdf_view_button", {434, 143, 396, 78}, "Select PDF"},
                     {"Label38", {665, 338, 60, 20}, "X"},
                     {"Label39", {737, 338, 60, 20}, "Y"},
                     {"measure_mode", {410, 449, 120, 20}, modes},
                     {"pdf_canvas", {60, 67, 320, 460}, nullptr},
                     {"PushButton8", {688, 482, 80, 20}, "Button", false},
                     {"enter_x", {410, 475, 120, 20}, "Enter X,Y", true, false},
                     {"enter_y", {410, 495, 120, 20}, "Enter Hor. Dist", true, false},
                     {"copied_color", {505, 360, 20, 20}, nullptr, false},
                     {"copy_color", {410, 361, 95, 20}, "Copy Color", false},
                     {"enter_a", {410, 515, 120, 20}, "Enter Ver. Dist", true, false}});

    designer_template_tab& t = w.template_tab();
    EXPECT_EQ(t.anchor->currentText(), "Bottom Left");
    EXPECT_EQ(t.measure_mode->currentText(), "1 Point");
    EXPECT_TRUE(t.live->isChecked());
    for (QCheckBox* box : {t.enter_x, t.enter_y, t.enter_a, t.copy_color}) {
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    }
    // Read-only stops typing but not setText, so clicks on the canvas, and a test that needs fixed
    // points, can still fill these fields.
    for (QLineEdit* field : {t.px_0, t.py_0, t.px_1, t.py_1, t.px_2, t.py_2, t.px_3, t.py_3}) {
        EXPECT_TRUE(field->isReadOnly()) << field->objectName().toStdString();
        EXPECT_EQ(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }
    EXPECT_FALSE(t.view_res->isReadOnly());
    EXPECT_EQ(t.zoom->minimum(), 100);
    EXPECT_EQ(t.zoom->maximum(), 1000);
    EXPECT_EQ(t.zoom->value(), 100);
    EXPECT_EQ(t.zoom->pageStep(), 50);
    EXPECT_EQ(t.hor->maximum(), 100);
    EXPECT_EQ(t.hor->singleStep(), 5);
    EXPECT_EQ(t.ver->pageStep(), 20);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(t.frame[i]->isHidden());
        EXPECT_TRUE(t.box_line[i]->isHidden());
    }
    // A button that never takes the focus has no place in the keyboard order, so pdf_view_button
    // is left out of the list below.
    EXPECT_EQ(t.pdf_view_button->focusPolicy(), Qt::NoFocus);
    const QStringList order = {"anchor",      "zoom",         "live",         "px_1",         "py_1",
                               "px_2",        "py_2",         "px_3",         "py_3",         "px_0",
                               "py_0",        "clear_button", "hor",          "ver",          "view_res",
                               "pdf_file1",   "page_field",   "Prev_button",  "first_button", "next_button",
                               "last_button", "go_button",    "measure_mode", "PushButton8",  "enter_x",
                               "enter_y",     "copy_color",   "enter_a"};
    EXPECT_EQ(keyboard_order(&t, order), order);
    mergix_test::save_window_picture(w, "template_page.png");
}

// The measured values are in the preferred unit, and so is the caption that names it.
TEST_F(TemplateLayoutTabs, UnitCaptionsNameThePreferredUnit) {
    settings.pref_unit = "in";
    // Made after the unit is changed and never shown: the captions are already right once the
    // window is built.
    variable_data w(settings);
    EXPECT_EQ(w.template_tab().unit_label->text(), "Units : in");
    for (QLabel* label : {w.layout_tab().lunits1, w.layout_tab().lunits2, w.layout_tab().lunits3}) {
        EXPECT_EQ(label->text(), "in");
    }
}

TEST_F(TemplateLayoutTabs, PreviewDrivenThroughItsControls) {
    auto w = shown_window_with_a_row(template_page);
    designer_template_tab& t = w->template_tab();
    const QString pdf = make_pdf("three.pdf", {a4, a4, a4_turned});

    // The click asks the scripted prompter for a file, so the answer has to be waiting before it.
    prompts->open_answers.push_back({pdf});
    QTest::mouseClick(t.pdf_view_button, Qt::LeftButton);
    // The picture may arrive after the click has returned. Reading the canvas size without waiting
    // could see the state before the page was drawn.
    ASSERT_TRUE(mergix_test::wait_for_picture(t.pdf_canvas));
    EXPECT_EQ(t.pdf_view_button->text(), "PDF Loaded - 3 pages");
    EXPECT_TRUE(t.page_field->isEnabled());
    EXPECT_EQ(t.px_0->text(), "210.00");
    // The canvas takes the page's proportions; the bars follow its edges, 5 away.
    mergix_test::expect_places(
        *w, w->TabPanel1, -1,
        {{"pdf_canvas", {60, 67, 320, 452}}, {"hor", {60, 524, 320, 15}}, {"ver", {385, 67, 15, 452}}});
    EXPECT_FALSE(t.frame[0]->isHidden());
    EXPECT_EQ(mergix_test::window_place_of(t.frame[0]).topLeft(), QPoint(60, 67));
    // The canvas covers 60 to 379, so this frame line lies on its last pixel column and not one
    // beyond it.
    EXPECT_EQ(mergix_test::window_place_of(t.frame[2]).left(), 60 + 319);

    // A page number typed and Return: the landscape page 3 shown in a flatter canvas.
    t.page_field->selectAll();
    QTest::keyClicks(t.page_field, "3");
    QTest::keyClick(t.page_field, Qt::Key_Return);
    ASSERT_TRUE(mergix_test::wait_for_picture(t.pdf_canvas));
    // The turned page gives 320 x 595.276 / 841.89 = 226.3, cut to 226, and its paper width reads
    // 297.00.
    EXPECT_EQ(t.pdf_canvas->size(), QSize(320, 226));
    EXPECT_EQ(mergix_test::window_place_of(t.hor), QRect(60, 67 + 226 + 5, 320, 15));
    EXPECT_EQ(t.px_0->text(), "297.00");
    // Page 3 is the last one, so "next" leaves the number where it is.
    QTest::mouseClick(t.next_button, Qt::LeftButton);
    EXPECT_EQ(t.page_field->text(), "3");
    QTest::mouseClick(t.Prev_button, Qt::LeftButton);
    EXPECT_EQ(t.page_field->text(), "2");
    QTest::mouseClick(t.last_button, Qt::LeftButton);
    EXPECT_EQ(t.page_field->text(), "3");
    // The resolution is typed without Return; the page drawn by the following click on "<<" is the
    // one that uses it.
    t.view_res->selectAll();
    QTest::keyClicks(t.view_res, "72");
    QTest::mouseClick(t.first_button, Qt::LeftButton);
    EXPECT_EQ(t.page_field->text(), "1");
    ASSERT_TRUE(mergix_test::wait_for_picture(t.pdf_canvas));
    // At 72 dots per inch a point is a pixel, so the picture is the page size with the fractions
    // dropped. The canvas keeps its own size, whatever the resolution.
    EXPECT_EQ(t.pdf_canvas->picture().size(), QSize(595, 841));
    EXPECT_EQ(t.pdf_canvas->size(), QSize(320, 452));

    // Centre of two points into the row's X and Y; "Enter Hor. Dist" unticked leaves the width cell.
    t.measure_mode->setCurrentIndex(1);
    EXPECT_EQ(t.Label6->text(), "Centre Point");
    EXPECT_TRUE(t.enter_x->isChecked() && t.enter_x->isEnabled());
    QTest::mouseClick(t.enter_y, Qt::LeftButton);
    EXPECT_FALSE(t.enter_y->isChecked());
    const QString width_before = w->form().job.elements[0][5];
    // The anchor is Bottom Left, so the bottom left corner of the page measures zero. With point 1
    // at zero, the centre of the two points is just half of point 2, which is what the check on
    // px_3 relies on.
    QTest::mouseClick(t.pdf_canvas, Qt::LeftButton, {}, QPoint(0, 452));
    EXPECT_EQ(t.px_1->text(), "0.00");
    // Black marks the point the next click will set and grey the other one, so after point 1 the
    // label of point 2 turns black.
    EXPECT_EQ(t.p2_label->styleSheet(), "color: #000000;");
    QTest::mouseClick(t.pdf_canvas, Qt::LeftButton, {}, QPoint(160, 226));
    EXPECT_FALSE(t.px_2->text().isEmpty());
    EXPECT_EQ(t.px_3->text(), QString::number(t.px_2->text().toDouble() / 2, 'f', 2));
    // Cells 1 and 2 of a row hold X and Y, and cell 5 the width. The cells must hold the same text
    // as the fields, not just the same number.
    EXPECT_EQ(w->form().job.elements[0][1], t.px_3->text());
    EXPECT_EQ(w->form().job.elements[0][2], t.py_3->text());
    EXPECT_EQ(w->form().job.elements[0][5], width_before);

    // "Point 1" writes zeros and comes next; "C" empties the rows.
    QTest::mouseClick(t.p1_label, Qt::LeftButton);
    EXPECT_EQ(t.py_2->text(), "0");
    EXPECT_EQ(t.p1_label->styleSheet(), "color: #000000;");
    EXPECT_EQ(t.p2_label->styleSheet(), "color: #A0A0A0;");
    QTest::mouseClick(t.p2_label, Qt::LeftButton);
    EXPECT_EQ(t.p2_label->styleSheet(), "color: #000000;");
    QTest::mouseClick(t.clear_button, Qt::LeftButton);
    EXPECT_TRUE(t.px_1->text().isEmpty());

    // The zoom from the keyboard opens the scroll range either side; an arrow of a bar moves the view by 5.
    QTest::keyClick(t.zoom, Qt::Key_PageUp);
    // One page step of 50 up from the starting 100.
    EXPECT_EQ(t.zoom->value(), 150);
    EXPECT_EQ(t.hor->maximum(), 99);
    EXPECT_EQ(t.hor->minimum(), -99);
    const double centre = t.view().pc_x;
    // One single step is 5, and the view's centre has to move by the same amount, which ties the
    // bar to the view and not only to its own value.
    t.hor->triggerAction(QAbstractSlider::SliderSingleStepAdd); // the bar's right arrow
    EXPECT_EQ(t.hor->value(), 5);
    EXPECT_DOUBLE_EQ(t.view().pc_x, centre + 5);
    // The box starts ticked, so this click unticks it, and the slider then reports its value only
    // on release.
    QTest::mouseClick(t.live, Qt::LeftButton);
    EXPECT_FALSE(t.zoom->hasTracking());
    mergix_test::save_window_picture(*w, "template_page_with_a_pdf.png");
}

TEST_F(TemplateLayoutTabs, HiddenColourCopyAndTextButton) {
    auto w = shown_window_with_a_row(template_page);
    designer_template_tab& t = w->template_tab();
    prompts->open_answers.push_back({make_pdf("one.pdf", {a4})});
    QTest::mouseClick(t.pdf_view_button, Qt::LeftButton);
    ASSERT_TRUE(mergix_test::wait_for_picture(t.pdf_canvas));

    // Ticked, the copy locks one-point measuring; a click takes the page's colour into the swatch and the
    // colour the CMYK entry copies.
    t.measure_mode->setCurrentIndex(2);
    // The box is hidden, so it is set in code rather than clicked with the mouse.
    t.copy_color->setChecked(true);
    EXPECT_EQ(t.measure_mode->currentIndex(), 0);
    EXPECT_FALSE(t.measure_mode->isEnabled());
    EXPECT_FALSE(t.enter_x->isChecked() || t.enter_x->isEnabled());
    EXPECT_FALSE(t.enter_y->isChecked() || t.enter_y->isEnabled());
    const QString x_before = w->form().job.elements[0][1];
    // On the 320 x 452 canvas a pixel is about 1.86 points: x is 201 x 1.86 = 374, and y is 841.89
    // - 377 x 1.86 = 140 from the bottom, the middle of the bar. The distance to its edges keeps
    // the colour free of blended edge pixels.
    QTest::mouseClick(t.pdf_canvas, Qt::LeftButton, {}, QPoint(201, 377)); // the blue bar
    EXPECT_EQ(t.copied_color->color(), QColor(0, 0, 255));
    // The window writes the picked colour into the fixture's own settings, so the swatch and the
    // settings must agree after each change.
    EXPECT_EQ(settings.picked_color, QColor(0, 0, 255));
    EXPECT_FALSE(t.px_1->text().isEmpty());
    // The click still measures, since px_1 is filled, but with the Enter boxes unticked and locked
    // nothing reaches the row.
    EXPECT_EQ(w->form().job.elements[0][1], x_before);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The swatch is hidden, so the press is sent to it directly. It puts both the swatch and the
    // picked colour back to white.
    QCoreApplication::sendEvent(t.copied_color, &press);
    EXPECT_EQ(t.copied_color->color(), QColor(Qt::white));
    EXPECT_EQ(settings.picked_color, QColor(Qt::white));
    t.copy_color->setChecked(false);
    EXPECT_TRUE(t.measure_mode->isEnabled());
    EXPECT_TRUE(t.enter_x->isChecked() && t.enter_x->isEnabled());
    EXPECT_TRUE(t.enter_y->isChecked() && t.enter_y->isEnabled());

    // The text of page 1 between point 1 (left, top) and point 2 (right, bottom), in millimetres.
    t.px_1->setText("30");
    t.py_1->setText("260");
    t.px_2->setText("80");
    t.py_2->setText("240");
    t.PushButton8->click();
    // value(0) gives an empty string when no message came, so the check fails instead of reading
    // past the end of the list. The trim drops white space around the extracted text.
    EXPECT_EQ(prompts->messages.value(0).trimmed(), "Hello");
}

TEST_F(TemplateLayoutTabs, LayoutPageControlsAtTheirPlaces) {
    variable_data w(settings);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // After opening with no sheet presets and the layout off: the sizes empty, the layout's fields disabled.
    expect_controls(
        w, layout_page,
        {{"cols", {296, 211, 60, 22}, "1", true, false},
         {"rows", {376, 211, 60, 22}, "1", true, false},
         {"cardx", {456, 211, 60, 22}, "", true, false},
         {"cardy", {536, 211, 60, 22}, "", true, false},
         {"printx", {456, 157, 60, 22}, "", true, false},
         {"printy", {536, 157, 60, 22}, "", true, false},
         {"Label4", {488, 136, 71, 20}, "Print Size"},
         {"Label5", {296, 190, 60, 20}, "Columns"},
         {"Label42", {376, 190, 60, 20}, "Rows"},
         {"Label8", {456, 190, 60, 20}, "X"},
         {"gutterx", {296, 267, 60, 22}, "", true, false},
         {"guttery", {376, 267, 60, 22}, "", true, false},
         {"marginl", {456, 267, 60, 22}, "", true, false},
         {"marginb", {536, 267, 60, 22}, "", true, false},
         {"Label10", {296, 245, 60, 20}, "Gutter X"},
         {"Label29", {376, 245, 60, 20}, "Gutter Y"},
         {"Label30", {456, 245, 60, 20}, "Margin L"},
         {"Label31", {536, 245, 60, 20}, "Margin B"},
         {"centrebutton", {608, 267, 34, 20}, "<>"},
         {"lunits1", {608, 157, 34, 20}, "mm"},
         {"lunits2", {608, 211, 34, 20}, "mm"},
         {"layout", {296, 104, 77, 20}, "LAYOUT"},
         {"set_names", {456, 104, 140, 20}, "Custom"},
         {"template_button", {646, 190, 100, 63}, "Template", true, false},
         {"sheetx", {296, 157, 60, 22}, "", true, false},
         {"sheety", {376, 157, 60, 22}, "", true, false},
         {"Label24", {328, 135, 71, 20}, "Sheet Size"},
         {"switch_button", {646, 157, 100, 20}, "Switch"},
         {"max_x", {296, 284, 60, 20}, ""},
         {"max_y", {376, 284, 60, 20}, ""},
         {"max_button", {190, 209, 80, 20}, "Maximum", false, false},
         {"auto_rotate", {190, 157, 100, 20}, "Auto Rotate", false, false},
         {"variable_height", {646, 126, 119, 20}, "Variable Height", true, false},
         {"reg_mark",
          {224, 442, 98, 20},
          "None|Outer Cut|Cut Marks|Rectangle|Circle|Cross Hair",
          false,
          false},
         {"rm_height", {491, 442, 40, 22}, "", false, false},
         {"Label49", {332, 442, 96, 20}, "Width & Height", false},
         {"rm_width", {440, 442, 40, 22}, "", false, false},
         {"Label50", {581, 442, 50, 20}, "Offset", false},
         {"rm_align", {685, 442, 128, 20}, "Die Top|Design Top|Die Bottom|Design Bottom", false, false},
         {"Label51", {87, 442, 118, 20}, "Registration Mark", false},
         {"lunits3", {543, 442, 34, 20}, "mm", false},
         {"rm_offset", {635, 442, 40, 22}, "", false, false},
         {"Label52", {296, 308, 60, 20}, "Bleed", false},
         {"bleed", {296, 330, 60, 22}, "", false, false},
         // A doubled "&" shows one.
         {"cut_stack", {409, 330, 100, 20}, "Cut && Stack"},
         {"pg_set", {594, 330, 48, 22}, "", true, false},
         {"card_label", {511, 330, 77, 20}, "Pages / Set"},
         {"card_label1", {563, 357, 121, 20}, "Blank for all pages"},
         {"orientation", {70, 126, 95, 190}, nullptr, false, false},
         {"orient_button", {70, 94, 95, 20}, "Orientation", false, false},
         {"Label59", {332, 474, 96, 20}, "Stroke", false},
         {"rm_stroke", {440, 474, 40, 22}, "1", false},
         {"Label60", {488, 474, 29, 20}, "Pts.", false},
         {"colrow", {396, 385, 110, 20}, "Row Wise|Column Wise", true, false},
         {"start", {340, 385, 46, 20}, "TL|TR|BL|BR", true, false},
         {"Label43", {296, 385, 33, 20}, "Start"},
         {"Label9", {536, 190, 60, 20}, "Y"}});

    designer_layout_tab& l = w.layout_tab();
    EXPECT_FALSE(l.layout->isChecked() || l.cut_stack->isChecked() || l.variable_height->isChecked());
    EXPECT_EQ(l.max_x->palette().color(QPalette::WindowText), QColor(0xCC, 0x09, 0x20));
    EXPECT_EQ(l.orientation->horizontalHeaderItem(0)->text(), "No.");
    EXPECT_EQ(l.orientation->horizontalHeaderItem(1)->text(), "Angle");
    EXPECT_EQ(l.orientation->columnWidth(0), 30);
    // The list type is spelled out so that all the pointers are taken as QLineEdit, whatever class
    // each field is declared with.
    for (QLineEdit* field : std::initializer_list<QLineEdit*>{l.cols, l.sheetx, l.pg_set, l.rm_stroke}) {
        EXPECT_EQ(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }
    const QStringList order = {
        "cols",         "rows",          "cardx",      "cardy",           "printx",
        "printy",       "gutterx",       "guttery",    "marginl",         "marginb",
        "centrebutton", "layout",        "set_names",  "template_button", "sheetx",
        "sheety",       "switch_button", "max_button", "auto_rotate",     "variable_height",
        "reg_mark",     "rm_height",     "rm_width",   "rm_align",        "rm_offset",
        "bleed",        "cut_stack",     "pg_set",     "orientation",     "orient_button",
        "rm_stroke",    "colrow",        "start"};
    // Fields that start disabled or hidden, such as the reg_mark group, are in the list as well,
    // because they keep their place in the focus chain.
    EXPECT_EQ(keyboard_order(&l, order), order);
    mergix_test::save_window_picture(w, "layout_page.png");
}

TEST_F(TemplateLayoutTabs, LayoutDrivenThroughItsControls) {
    use_sheet_presets();
    auto w = shown_window_with_a_row(layout_page);
    designer_layout_tab& l = w->layout_tab();
    EXPECT_EQ(l.set_names->currentText(), "A4");

    QTest::mouseClick(l.layout, Qt::LeftButton);
    ASSERT_TRUE(l.layout->isChecked());
    EXPECT_TRUE(l.sheetx->isEnabled() && l.template_button->isEnabled() && l.start->isEnabled());
    EXPECT_EQ(l.gutterx->text(), "0.00");
    EXPECT_EQ(l.max_x->text(), "0.00");
    // The layout alone does not open the pages per set; that waits for "Cut & Stack" further down.
    EXPECT_FALSE(l.pg_set->isEnabled());

    // The card size from a template chosen with "Template", then the largest grid on the A4 print area.
    prompts->open_answers.push_back({make_pdf("card.pdf", {"[0 0 242.646 153.071]"})});
    QTest::mouseClick(l.template_button, Qt::LeftButton);
    EXPECT_EQ(l.cardx->text(), "85.60");
    EXPECT_EQ(l.cardy->text(), "54.00");
    // The print area is 200 x 287. Across, 200 / 85.6 gives 2 whole cards, and down, 287 / 54
    // gives 5. The margin centres them on the sheet: (210 - 171.2) / 2 = 19.40. The largest
    // gutters share out what is left: (200 - 171.2) / 1 = 28.80 and (287 - 270) / 4 = 4.25.
    EXPECT_EQ(l.cols->text(), "2");
    EXPECT_EQ(l.rows->text(), "5");
    EXPECT_EQ(l.marginl->text(), "19.40");
    EXPECT_EQ(l.max_x->text(), "28.80");
    EXPECT_EQ(l.max_y->text(), "4.25");

    // Three columns of 50 on a print width of 170 leave gutters of 10 at most; centring sets the margin.
    type_into(l.cols, "3");
    type_into(l.cardx, "50");
    EXPECT_EQ(l.cardx->text(), "50.00");
    type_into(l.printx, "170");
    QTest::mouseClick(l.centrebutton, Qt::LeftButton);
    // The room left is 170 - 3 x 50 = 20, shared by two gutters. The margin is taken from the
    // sheet and not from the print width: (210 - 150) / 2 = 30.
    EXPECT_EQ(l.max_x->text(), "10.00");
    EXPECT_EQ(l.marginl->text(), "30.00");
    EXPECT_EQ(w->form().job.settings.marginl, "30.00");

    QTest::mouseClick(l.switch_button, Qt::LeftButton);
    EXPECT_EQ(l.sheetx->text(), "297.00");
    EXPECT_EQ(l.sheety->text(), "210.00");
    // The print size turns with the sheet, so the 170 typed as a width is now the height.
    EXPECT_EQ(l.printy->text(), "170.00");

    // Cut and stack: the pages per set open; 2 of them make 3 x 5 x 2 records per file.
    QTest::mouseClick(l.cut_stack, Qt::LeftButton);
    ASSERT_TRUE(l.cut_stack->isChecked());
    EXPECT_TRUE(l.pg_set->isEnabled());
    // No Tab follows before the next check: the quantity in the job has to follow the typing
    // itself.
    QTest::keyClicks(l.pg_set, "2");
    EXPECT_EQ(w->form().job.settings.qty_per_file, "30");
    // Coming back to the field selects its text to be typed over.
    QTest::keyClick(l.pg_set, Qt::Key_Tab);
    l.pg_set->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(l.pg_set->selectedText(), "2");

    QTest::mouseClick(l.variable_height, Qt::LeftButton);
    // The print width becomes the full width of the switched sheet, 297.
    EXPECT_EQ(l.printx->text(), "297.00");
    EXPECT_EQ(l.gutterx->text(), "3.00");
    EXPECT_EQ(l.marginb->text(), "-0.50");

    // Item 2 is SRA3, 320 wide; the three columns set earlier do not survive the change of sheet.
    l.set_names->setCurrentIndex(2);
    EXPECT_EQ(l.sheetx->text(), "320.00");
    EXPECT_EQ(l.cols->text(), "1");
    mergix_test::save_window_picture(*w, "layout_page_in_use.png");

    // The layout off: the grid back to one card, the card and gutters empty, the fields closed.
    QTest::mouseClick(l.layout, Qt::LeftButton);
    EXPECT_EQ(l.cols->text(), "1");
    EXPECT_TRUE(l.cardx->text().isEmpty());
    EXPECT_TRUE(l.max_x->text().isEmpty());
    EXPECT_FALSE(l.cut_stack->isChecked());
    EXPECT_FALSE(l.sheetx->isEnabled() || l.template_button->isEnabled() || l.start->isEnabled());
}

// Every field of the layout page that takes typing selects its text when the user clicks into it, to be
// typed over: the click lands where the window's own hit-testing finds the field.
TEST_F(TemplateLayoutTabs, AClickIntoALayoutFieldSelectsItsText) {
    use_sheet_presets();
    auto w = shown_window_with_a_row(layout_page);
    designer_layout_tab& l = w->layout_tab();
    QTest::mouseClick(l.layout, Qt::LeftButton);
    ASSERT_TRUE(l.layout->isChecked());
    QStringList not_selected;
    int clicked = 0;
    for (QLineEdit* field : l.findChildren<QLineEdit*>()) {
        // Passed over are fields that cannot be typed into, empty ones, which have no text to
        // select, and the inner editor of a combo box, which is not a field of its own.
        if (!field->isVisible() || !field->isEnabled() || field->isReadOnly() || field->text().isEmpty() ||
            qobject_cast<QComboBox*>(field->parentWidget())) {
            continue;
        }
        const QPoint centre = field->mapTo(w.get(), field->rect().center());
        QWidget* hit = w->childAt(centre);
        // The click goes to whatever lies on top at that point. If a label or another control
        // covered the field, a click sent straight to the field would hide the fact, so the hit is
        // checked first.
        ASSERT_EQ(hit, field) << field->objectName().toStdString();
        l.cols->setFocus(); // from another field, as a user comes to it
        // cols cannot serve as its own starting point, because the field under test must gain the
        // focus through the click; rows takes over for it.
        if (field == l.cols) {
            l.rows->setFocus();
        }
        QCoreApplication::processEvents();
        // The point was found in window coordinates and is turned back into those of the widget
        // that was hit.
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(w.get(), centre));
        QCoreApplication::processEvents();
        ++clicked;
        if (field->selectedText() != field->text()) {
            not_selected << field->objectName();
        }
    }
    // Guards against the loop passing over nearly everything, which would leave not_selected empty
    // and the test green without having tried the fields.
    EXPECT_GE(clicked, 10);
    EXPECT_TRUE(not_selected.isEmpty()) << not_selected.join(", ").toStdString();
}

// The run takes the marks' line width as points: a length typed with a unit becomes its points, whatever
// the preferred unit.
TEST_F(TemplateLayoutTabs, MarkLineWidthIsInPoints) {
    struct Case {
        const char* unit;
        const char* typed;
        const char* shown;
        double points;
    };
    // A typed unit is converted at 72 points to the inch: 0.5 mm is 0.5 x 72 / 25.4 = 1.417, shown
    // as 1.42, and 1 mm is 2.83. A bare "1.5" already counts as points and keeps its text, even
    // with mm preferred.
    for (const Case& c : {Case{"mm", "0.5mm", "1.42", 1.42}, Case{"in", "1mm", "2.83", 2.83},
                          Case{"mm", "1.5", "1.5", 1.5}, Case{"cm", "1in", "72.00", 72}}) {
        settings.pref_unit = c.unit;
        // A new window for each case, made after the unit is set.
        variable_data w(settings);
        w.layout_tab().rm_stroke->setText(c.typed);
        EXPECT_EQ(w.layout_tab().rm_stroke->text(), c.shown) << c.typed;
        // load_memory reads the job as the run does, so this also proves that the text reached the
        // job. The value is the rounded one on show, 1.42 and not 1.417.
        EXPECT_DOUBLE_EQ(load_memory(w.form().job, {}).m_rm_stroke, c.points) << c.typed;
    }
}
