// The designer's first tab, "VARIABLE SETTING", as the window shows it: every control at its place with its
// caption, items and starting state, the element table's columns and rows, the keyboard order, and the
// controls a user works with driven through the shown window.
#include "base/program_settings.h"
#include "base/scripted_prompter.h"
#include "designer/job_test_support.h"
#include "designer/row_operations.h"
#include "designer/variable_data_window.h"
#include "job/element_kinds.h"
#include "support/test_paths.h"
#include "window_places.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace mergix;

namespace {

// Drives the designer's first tab through a real, shown window and compares both what the controls
// show and what the job behind them holds. The fixture builds a fresh window for each test; its
// helpers turn a menu choice, a cell click or an added row into key and mouse events, so the
// window's own handlers carry the change into window->form(). Tests then read the form, the table
// or the controls to see that the sides agree. Events need an exposed window and keyboard focus,
// which is why the setup waits for exposure and the helpers set focus before typing.
class ElementsTab : public ::testing::Test {
protected:
    // The settings and the scripted prompter are in place before the window is built, so anything
    // the window reads or asks from its constructor on meets the test's own answers.
    void SetUp() override {
        settings = mergix_test::window_settings(mergix_test::output_path("spot.txt"));
        install_prompter(std::make_unique<scripted_prompter>());
        window = std::make_unique<variable_data>(settings);
        window->show();
        // A fatal failure here keeps the test body from running, since clicks and focus checks
        // mean nothing on a window that did not appear.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    designer_elements_tab& tab() { return window->elements_tab(); }

    // Gives the rows in menu order, so comparing two lists checks order as well as content.
    static QStringList items(const QComboBox* box) {
        QStringList rows;
        for (int i = 0; i < box->count(); ++i) {
            rows << box->itemText(i);
        }
        return rows;
    }

    // Chooses a row of a pop-up menu with the keyboard, as a user does.
    static void choose(QComboBox* box, const QString& text) {
        // The row's index is also the number of Down presses needed from the top. A missing text
        // gives -1 and ends the helper, though not the calling test, because a fatal assertion
        // returns from its own function only.
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setFocus();
        // Home makes the start independent of the row chosen before. Each Down then selects the
        // next row, so the menu's handlers also see the rows passed on the way: "Centre" in the
        // anchor menu is index 1 and takes one press.
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i) {
            QTest::keyClick(box, Qt::Key_Down);
        }
        // Confirms that the keys really arrived before the test goes on to judge their effect.
        ASSERT_EQ(box->currentText(), text);
    }

    static void click_cell(QTableWidget* table, int row, int column) {
        // The cell must hold an item. Its rectangle is in the viewport's coordinates, so the click
        // goes to the viewport and not to the table around it.
        const QRect rect = table->visualItemRect(table->item(row, column));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Adds a row the way a user does and leaves it current. Escape goes to the cell editor that
    // holds the viewport's focus; left open, it would take the keys and clicks that follow.
    void add_row(const QString& type) {
        choose(tab().variable_type, type);
        QTest::mouseClick(tab().PushButton1, Qt::LeftButton);
        // "+" opens the new row's first cell for typing; leave it as it is.
        QTest::keyClick(tab().variable_box->viewport()->focusWidget(), Qt::Key_Escape);
    }

    // Saves the window's picture for a person to look at; the test itself checks merely that the
    // file could be written.
    void save_picture(const char* name) {
        EXPECT_TRUE(window->grab().save(QString::fromStdString(mergix_test::output_path(name))));
    }

    // Declared before the window and therefore destroyed after it, so the settings outlive the
    // window.
    program_settings settings;
    std::unique_ptr<variable_data> window;
};

// One expected control: object name, place and state. The two flags default to true, so a row
// spells them out just where the control starts hidden or disabled.
struct control_case {
    const char* name;
    // Left, top, width and height, measured from the window and not from the control's parent.
    QRect place;
    const char* text; // caption, field text or chosen row; null: not compared
    bool shown = true;
    bool enabled = true;
};

// Gives the text a user would read on a control, whatever its kind. Kinds without a text of their
// own, such as tables and sliders, give an empty string, and their rows in the table below use
// null to skip the comparison.
QString shown_text(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    // The common button base covers push buttons, check boxes and radio buttons alike.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text();
    }
    if (const auto* box = qobject_cast<const QComboBox*>(widget)) {
        return box->currentText();
    }
    return QString();
}

} // namespace

TEST_F(ElementsTab, EveryControlAtItsPlaceWithItsCaptionAndState) {
    // Two entries may share a place when they take turns: vtext_align and htext_align both sit at
    // 370,150, the first hidden and the second shown at the start. A change to one place usually
    // concerns its partner too.
    const control_case controls[] = {
        // The element table and its buttons.
        {"variable_type", {56, 150, 119, 20}, "Next Page"},
        {"variable_box", {50, 190, 799, 98}, nullptr},
        {"PushButton1", {187, 152, 37, 20}, "+"},
        {"PushButton2", {241, 152, 37, 20}, "-"},
        {"PushButton3", {59, 87, 50, 20}, "New"},
        {"Label35", {139, 289, 261, 16}, "Blank-centre, Negative-distance from right/top"},
        {"auto_label",
         {206, 170, 635, 20},
         "[$number], [$enumber], [$page], [$pagefb], [$stack], [$row], [$col], [$infile], [$datafile], "
         "[$outfile], [$save], [$restore], [$all], [$reset]"},
        {"field_names", {461, 150, 154, 20}, "Select Fields", true, false},
        {"PushButton4", {187, 126, 37, 20}, "++"},
        {"save_settings", {119, 87, 50, 20}, "Save"},
        {"load_settings", {173, 87, 50, 20}, "Load"},
        {"Label21", {56, 67, 163, 20}, "Settings"},
        {"vtext_align", {370, 150, 80, 20}, "Bottom", false},
        {"UpDownArrows1", {225, 151, 13, 23}, nullptr},
        {"number_selected", {313, 125, 209, 20}, "Number only selected pages"},
        {"Label40", {644, 289, 173, 16}, "S - Font Size, B - Border, G - Gap"},
        {"xy_step", {225, 125, 53, 22}, "0,0"},
        {"variable_header", {59, 125, 119, 20}, "Variable"},
        {"function_names", {698, 150, 141, 20}, "Select Function", false},
        {"Label44", {629, 150, 69, 20}, "Functions", false},
        // The style panel.
        {"Label12", {56, 311, 76, 20}, "Text Color"},
        {"text_col", {752, 415, 80, 22}, "0 0 0 1", false},
        {"fill_opacity", {802, 359, 38, 22}, "100"},
        {"stroke_color_picker", {339, 311, 97, 20}, "None"},
        {"stroke_opacity", {802, 385, 38, 22}, "100"},
        {"stroke_opacity_slider", {714, 385, 81, 23}, nullptr},
        {"stroke_col", {660, 415, 80, 22}, "None", false},
        {"stroke_width", {439, 311, 43, 22}, ".25"},
        {"text_color_picker", {137, 311, 97, 20}, "Black"},
        {"fill_opacity_slider", {714, 359, 81, 23}, nullptr},
        {"Label14", {491, 311, 32, 20}, "Font"},
        {"font_name", {528, 311, 173, 20}, "Helvetica"},
        {"gradient_box", {56, 395, 183, 82}, nullptr, false},
        {"ang_rad", {116, 501, 53, 22}, "", false, false},
        {"ang_menu", {116, 501, 52, 20}, "0", false, false},
        {"Radial", {142, 480, 70, 20}, "Radial", false, false},
        {"linear", {72, 480, 70, 20}, "Linear", false, false},
        {"PushButton7", {121, 372, 30, 20}, "C", false},
        {"Label36", {58, 369, 58, 20}, "Gradient", false},
        {"gr_del", {206, 370, 30, 20}, "-", false},
        {"gr_add", {164, 370, 30, 20}, "+", false},
        {"font_type", {714, 310, 101, 20}, "Normal"},
        {"Label27", {698, 335, 142, 20}, "Text & Stroke Opacity"},
        {"ang_rad_label", {75, 501, 43, 20}, "Angle", false},
        {"over_print", {71, 339, 100, 20}, "Over Print", false},
        // Numbering, pages and the run controls.
        {"action_button", {252, 449, 396, 78}, "Variable Data"},
        {"progress", {263, 502, 374, 20}, nullptr, false},
        {"filter", {349, 420, 237, 22}, ""},
        {"Label1", {247, 420, 100, 20}, "Data Filter"},
        {"Label11",
         {252, 530, 396, 20},
         "Drop pdf files into the above button or Click the button to select pdf files"},
        {"Canvas1", {785, 60, 50, 50}, nullptr},
        {"Label19", {413, 99, 70, 20}, "Suffix Text"},
        {"prefix_text", {313, 99, 100, 22}, ""},
        {"Label20", {206, 100, 100, 20}, "Prefix Text"},
        {"num_start", {313, 73, 100, 22}, "1"},
        {"Label23", {238, 74, 68, 20}, "Start"},
        {"qty_label", {650, 450, 70, 20}, "Qty"},
        {"pg_qty", {730, 450, 70, 22}, "1"},
        {"digits", {485, 72, 40, 22}, "1"},
        {"Label22", {413, 74, 70, 20}, "Min. Digits"},
        {"pg_no", {297, 371, 325, 22}, "1"},
        {"of_pages", {619, 74, 77, 20}, "of pages"},
        {"pg_label", {352, 394, 203, 20}, "e.g. All or Even or Odd or 1,5-10,12 etc."},
        {"suffix_text", {485, 99, 100, 22}, ""},
        {"skip", {570, 73, 36, 22}, "1"},
        {"Label37", {533, 73, 32, 20}, "Skip"},
        {"Label15", {249, 371, 43, 20}, "Pages"},
        {"use_as_template", {288, 347, 218, 20}, "Use selected page as Template"},
        {"place_template", {504, 347, 118, 20}, "Place Template"},
        // The editors' captions and options of the later controls.
        {"stroke_label", {238, 311, 95, 20}, "Stroke Color"},
        {"text_label", {461, 289, 135, 16}, "e.g. ABC [Var. Field]"},
        {"old_script", {173, 67, 100, 20}, "Old"},
        {"save_number", {526, 125, 109, 20}, "Save Number"},
        {"qty_label1", {650, 480, 70, 20}, "Qty / File"},
        {"reverse", {730, 510, 60, 20}, "Back"},
        {"qty_per_file", {730, 480, 70, 22}, ""},
        {"text_styles", {698, 124, 141, 20}, "Text Style   e.g", false},
        {"mtext_align", {285, 150, 80, 20}, "Left"},
        {"htext_align", {370, 150, 80, 20}, "Left"},
    };
    // The tab is brought to the front and pending events are handled first, so that the places are
    // read after the layout has settled.
    window->TabPanel1->setCurrentIndex(0);
    QCoreApplication::processEvents();
    for (const control_case& c : controls) {
        SCOPED_TRACE(c.name);
        const auto* widget = window->findChild<QWidget*>(QLatin1String(c.name));
        // Fatal, because the lines below dereference the widget; the trace above names the control
        // that was not found.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(designer_tab::window_rect(widget), c.place);
        // Null skips the comparison, whereas an empty string demands an empty control, as for the
        // filter.
        if (c.text) {
            EXPECT_EQ(shown_text(widget), QString::fromUtf8(c.text));
        }
        // isHidden looks at the control's own flag. isVisible would also depend on its parents,
        // and a control inside a hidden one would count as hidden itself.
        EXPECT_EQ(!widget->isHidden(), c.shown);
        EXPECT_EQ(widget->isEnabled(), c.enabled);
        EXPECT_TRUE(widget->toolTip().isEmpty());
    }
    designer_elements_tab& e = tab();
    // The bar lies inside the run button, yet its expected place is in window coordinates: 263,502
    // against the button's 252,449 means 11 across and 53 down within it.
    EXPECT_EQ(window->progress->parentWidget(), window->action_button);

    // Ticks, alignments and sizes of the text.
    for (QCheckBox* box : {e.use_as_template, e.place_template}) {
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    }
    for (QCheckBox* box : {e.number_selected, e.of_pages, e.old_script, e.save_number, e.reverse}) {
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    }
    // Masks out the vertical bits, so a vertically centred field still compares equal to plain
    // left or right.
    const Qt::Alignment horizontal = Qt::AlignHorizontal_Mask;
    for (QLineEdit* field : {e.fill_opacity, e.stroke_opacity, e.stroke_width, e.num_start, e.pg_qty,
                             e.digits, e.skip, e.xy_step, e.qty_per_file, e.ang_rad}) {
        EXPECT_EQ(field->alignment() & horizontal, Qt::AlignRight) << field->objectName().toStdString();
    }
    // The braced list needs one common pointer type, and pg_no is declared with a class derived
    // from QLineEdit, hence the cast.
    for (QLineEdit* field : {e.filter, e.prefix_text, e.suffix_text, e.text_col, e.stroke_col,
                             static_cast<QLineEdit*>(e.pg_no)}) {
        EXPECT_EQ(field->alignment() & horizontal, Qt::AlignLeft) << field->objectName().toStdString();
    }
    for (QLabel* label : {e.Label12, e.Label14, e.Label1, e.Label19, e.Label20, e.Label23, e.qty_label,
                          e.Label22, e.Label37, e.Label15, e.stroke_label, e.qty_label1}) {
        EXPECT_EQ(label->alignment() & horizontal, Qt::AlignRight) << label->objectName().toStdString();
    }
    for (QLabel* label : {e.auto_label, e.Label21, e.Label27, e.Label11, e.pg_label}) {
        EXPECT_EQ(label->alignment() & horizontal, Qt::AlignHCenter) << label->objectName().toStdString();
    }
    // At most the sizes of the places: smaller where the text would not fit in the system font.
    for (QLabel* label : {e.Label35, e.Label40, e.pg_label, e.text_label, e.auto_label}) {
        // pixelSize gives -1 for a font set in points, so the lower bound also proves that the
        // size was set in pixels.
        EXPECT_LE(label->font().pixelSize(), 10) << label->objectName().toStdString();
        EXPECT_GE(label->font().pixelSize(), 6) << label->objectName().toStdString();
    }
    EXPECT_LE(e.Label11->font().pixelSize(), 11);
    // The page step of 20 is what one Page Up adds to the opacity, which the styling test relies
    // on when 37 becomes 57.
    for (QSlider* slider : {e.fill_opacity_slider, e.stroke_opacity_slider}) {
        EXPECT_EQ(slider->value(), 100);
        EXPECT_EQ(slider->maximum(), 100);
        EXPECT_EQ(slider->pageStep(), 20);
    }

    // The pop-up menus' rows.
    EXPECT_EQ(items(e.variable_type), element_catalogue());
    // The comparison above would still pass if the catalogue itself lost a type; the fixed count
    // catches that.
    EXPECT_EQ(items(e.variable_type).size(), 34);
    EXPECT_EQ(items(e.vtext_align), (QStringList{"Bottom", "Centre", "Top"}));
    EXPECT_EQ(items(e.mtext_align), (QStringList{"Left", "Centre", "Right", "Decimal"}));
    EXPECT_EQ(items(e.htext_align), (QStringList{"Left", "Centre", "Right"}));
    EXPECT_EQ(items(e.variable_header), (QStringList{"Variable", "Header"}));
    EXPECT_EQ(items(e.ang_menu), (QStringList{"0", "90", "180", "270"}));
    EXPECT_EQ(items(e.field_names), QStringList{"Select Fields"});
    EXPECT_EQ(items(e.font_name), settings.font_names);
    EXPECT_EQ(items(e.font_type), settings.font_styles);
    const QStringList functions = items(e.function_names);
    // Fatal, since the rows are read by index next. The first row is the prompt, which leaves 42
    // functions.
    ASSERT_EQ(functions.size(), 43);
    EXPECT_EQ(functions.mid(0, 3), (QStringList{"Select Function", "@@date{}", "@@trim{x}"}));
    EXPECT_EQ(functions[19], "@@right(x~i}");
    EXPECT_EQ(functions.last(), "@@count_all{c~tp~ti~ts}");
    const QStringList styles = items(e.text_styles);
    ASSERT_EQ(styles.size(), 26);
    EXPECT_EQ(styles[8], "");
    EXPECT_EQ(styles[11], "\\le#");
    EXPECT_EQ(styles[20], "\\FT(Helvetica,Regular,18)");
    EXPECT_EQ(styles.last(), "\\TR(100)");
    // The style panel's pickers keep their designer rows: the fill picker has Gradient and Random.
    const QStringList named = {"None", "Black", "White",   "Red",    "Green",
                               "Blue", "Cyan",  "Magenta", "Yellow", "Custom"};
    // The extra rows come before the spot colour, so S-Gold is row 12 in the fill picker but row
    // 10 in the stroke picker. An index from one must not be used in the other.
    EXPECT_EQ(items(e.text_color_picker), (named + QStringList{"Gradient", "Random", "S-Gold"}));
    EXPECT_EQ(items(e.stroke_color_picker), (named + QStringList{"S-Gold"}));
    // The start number has the focus in a fresh window; the checks before this one only read, so
    // they have not moved it.
    EXPECT_TRUE(e.num_start->hasFocus());
    save_picture("elements_tab_start.png");
}

TEST_F(ElementsTab, ElementTableColumnsRowsAndSelection) {
    designer_elements_tab& e = tab();
    QTableWidget* table = e.variable_box;
    QCoreApplication::processEvents();
    // Widths of the first eleven columns, 735 pixels together. The twelfth is worked out from the
    // viewport, because the scroll bar's width depends on the platform style.
    const int widths[] = {80, 60, 60, 40, 55, 55, 55, 180, 35, 50, 65};
    ASSERT_EQ(table->columnCount(), 12);
    int used = 0;
    for (int c = 0; c < 11; ++c) {
        EXPECT_EQ(table->columnWidth(c), widths[c]) << c;
        used += widths[c];
    }
    // The last column takes the rest of the width left of the scroll bar.
    EXPECT_EQ(table->columnWidth(11), table->viewport()->width() - used);
    // With no horizontal scroll bar a column pushed past the edge could not be reached, so the
    // widths have to fill the viewport exactly.
    EXPECT_EQ(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_FALSE(table->horizontalHeader()->sectionsMovable());
    EXPECT_FALSE(table->verticalHeader()->isVisible());
    EXPECT_FALSE(table->showGrid());
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(table->dragDropMode(), QAbstractItemView::NoDragDrop);
    EXPECT_EQ(e.gradient_box->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(e.gradient_box->columnWidth(0), 110);
    QStringList headings;
    // The headings are read before a row is added, because a current row replaces them with the
    // captions of its type: an Image row turns "Font" into "Pro.".
    for (int c = 0; c < 12; ++c) {
        headings << table->horizontalHeaderItem(c)->text();
    }
    EXPECT_EQ(headings, (QStringList{"Type", "X (mm)", "Y (mm)", "Align", "Angle", "Max.Wd", "Leading",
                                     "Text", "Font", "Size", "Color", "If"}));

    for (const char* type : {"Text", "Line", "Circle"}) {
        add_row(type);
    }
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->rowHeight(0), 14);
    // Several rows: a click, then a click with Ctrl.
    click_cell(table, 0, 0);
    // The rectangle is taken here and not through the helper, as that one clicks without a
    // modifier.
    const QRect third = table->visualItemRect(table->item(2, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, third.center());
    // Ctrl adds row 2 to the selected row 0 and leaves out row 1 between them; a Shift click would
    // have taken it as well. The form must hold the same rows as the table, in ascending order.
    EXPECT_EQ(window->form().editor.selection, (std::vector<int>{0, 2}));
}

TEST_F(ElementsTab, KeyboardOrderFollowsTheLayout) {
    designer_elements_tab& e = tab();
    // Hidden and disabled controls are listed too, because they keep their position in the focus
    // chain and take part as soon as they are shown and enabled.
    const std::vector<QWidget*> order = {e.variable_box,
                                         e.PushButton1,
                                         e.PushButton2,
                                         e.mtext_align,
                                         e.PushButton3,
                                         e.filter,
                                         e.prefix_text,
                                         e.digits,
                                         e.num_start,
                                         e.pg_qty,
                                         e.pg_no,
                                         e.text_col,
                                         e.fill_opacity,
                                         e.stroke_color_picker,
                                         e.stroke_opacity,
                                         e.stroke_opacity_slider,
                                         e.stroke_col,
                                         e.stroke_width,
                                         e.of_pages,
                                         e.variable_type,
                                         e.text_color_picker,
                                         e.fill_opacity_slider,
                                         e.suffix_text,
                                         e.font_name,
                                         e.field_names,
                                         e.PushButton4,
                                         e.save_settings,
                                         e.load_settings,
                                         e.vtext_align,
                                         e.gradient_box,
                                         e.ang_rad,
                                         e.ang_menu,
                                         e.Radial,
                                         e.linear,
                                         e.PushButton7,
                                         e.gr_del,
                                         e.gr_add,
                                         e.font_type,
                                         e.skip,
                                         e.htext_align,
                                         e.save_number,
                                         e.over_print,
                                         e.use_as_template,
                                         e.number_selected,
                                         e.xy_step,
                                         e.place_template,
                                         e.variable_header,
                                         e.function_names,
                                         e.old_script,
                                         e.qty_per_file,
                                         e.reverse,
                                         e.text_styles};
    std::vector<QWidget*> chain;
    QWidget* w = e.variable_box;
    // The focus chain is a ring through the whole window, so controls not in the list are stepped
    // over. The walk ends when it is back at the table; the size limit stops it if it collects
    // more controls than expected without getting there.
    do {
        if (std::find(order.begin(), order.end(), w) != order.end()) {
            chain.push_back(w);
        }
        w = w->nextInFocusChain();
    } while (w != e.variable_box && chain.size() < order.size() + 1);
    // Comparing whole lists finds a control that is missing from the ring as well as one out of
    // order.
    EXPECT_EQ(chain, order);
    // The controls that take no focus: the run button, the arrows and the empty canvas.
    for (QWidget* widget : std::initializer_list<QWidget*>{window->action_button, e.UpDownArrows1.up,
                                                           e.UpDownArrows1.down, e.Canvas1}) {
        EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus) << widget->objectName().toStdString();
    }

    // Tab from the first field goes to the next visible one.
    e.prefix_text->setFocus();
    QTest::keyClick(e.prefix_text, Qt::Key_Tab);
    EXPECT_TRUE(e.digits->hasFocus());
}

// The numbering fields as a user types into them: digits only in the start number, the digit count
// following it, the whole text selected on entering a field.
TEST_F(ElementsTab, NumberingFieldsTakeWhatTheUserTypes) {
    designer_elements_tab& e = tab();
    e.num_start->selectAll();
    // The letters are dropped as they are typed and the digits around them join up to 12345. Those
    // five characters raise the minimum digits from 1 to 5.
    QTest::keyClicks(e.num_start, "12ab345");
    EXPECT_EQ(e.num_start->text(), "12345");
    EXPECT_EQ(window->form().job.settings.num_start, "12345");
    EXPECT_EQ(e.digits->text(), "5");
    e.num_start->selectAll();
    QTest::keyClicks(e.num_start, "123456789012345");
    // Fifteen digits are typed and the field stops at thirteen.
    EXPECT_EQ(e.num_start->text(), "1234567890123");

    // The other number fields drop what is no number.
    const struct {
        QLineEdit* field;
        const char* typed;
        const char* kept;
    } numbers[] = {
        {e.fill_opacity, "xyz", "100"},  {e.fill_opacity, "4x5.5", "45.5"}, {e.stroke_opacity, "8o", "8"},
        {e.stroke_width, "w1.5", "1.5"}, {e.pg_qty, "1e2", "12"},           {e.qty_per_file, "-3", "3"},
        {e.xy_step, "a-2,b3", "-2,3"},
    };
    // The typed keys replace the selected text, but a refused key leaves the selection standing,
    // so "xyz" keeps the initial 100. That case has to come before the one that changes the same
    // field. A quantity takes neither an exponent nor a minus ("1e2" gives 12), while the step
    // field keeps minus and comma.
    for (const auto& n : numbers) {
        n.field->selectAll();
        QTest::keyClicks(n.field, n.typed);
        EXPECT_EQ(n.field->text(), n.kept) << n.typed;
    }

    // The trailing blank belongs to the prefix and must reach the job untrimmed.
    QTest::keyClicks(e.prefix_text, "No. ");
    EXPECT_EQ(window->form().job.settings.prefix_text, "No. ");
    // Return in a field presses no button (neither "++" nor "+" of the row just added).
    add_row("Text");
    e.prefix_text->setFocus();
    QTest::keyClick(e.prefix_text, Qt::Key_Return);
    // Still the one row added above; a button triggered by Return would have made it two.
    EXPECT_EQ(window->form().job.elements.size(), 1u);
    for (const QPushButton* button : e.findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
    }
    for (QLineEdit* field : {e.num_start, e.prefix_text, e.digits, e.pg_qty, e.qty_per_file}) {
        field->setText("42");
        // The focus is moved away first, so that the click really enters the field, which is what
        // selects its text.
        e.filter->setFocus();
        QTest::mouseClick(field, Qt::LeftButton);
        // The selection is read after pending events have run, so one made later than the click
        // itself is seen too.
        QCoreApplication::processEvents();
        EXPECT_EQ(field->selectedText(), "42") << field->objectName().toStdString();
    }
    // Fields without the rule keep the click's caret.
    e.skip->setText("42");
    QTest::mouseClick(e.skip, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(e.skip->selectedText().isEmpty());

    QTest::mouseClick(e.of_pages, Qt::LeftButton);
    EXPECT_TRUE(window->form().job.settings.of_pages);
    // This box starts ticked, so the click clears it, and the page field changes from 1 to "All".
    QTest::mouseClick(e.use_as_template, Qt::LeftButton);
    EXPECT_EQ(e.pg_no->text(), "All");
    // The back side starts from the mirrored corner.
    QTest::mouseClick(e.reverse, Qt::LeftButton);
    EXPECT_TRUE(window->form().job.settings.reverse);
    EXPECT_EQ(window->form().job.settings.start, 1);
}

// Rows added and edited through the page: an image row leaves the font menus to the rows that take a font,
// a new text row hangs from its point until the user picks another anchor and clicks the Align cell.
TEST_F(ElementsTab, RowsAddedAndStyledThroughThePage) {
    designer_elements_tab& e = tab();
    job_form& form = window->form();
    add_row("Image");
    ASSERT_EQ(form.job.elements.size(), 1u);
    // The Font cell of an image holds a flag and not a font, so the font menus must be disabled
    // while such a row is current.
    EXPECT_EQ(form.job.elements[0][col_font], "Y");
    EXPECT_FALSE(e.font_name->isEnabled());
    EXPECT_FALSE(e.font_type->isEnabled());
    EXPECT_EQ(e.variable_box->horizontalHeaderItem(col_font)->text(), "Pro.");

    add_row("Text");
    ASSERT_EQ(form.job.elements.size(), 2u);
    EXPECT_EQ(form.job.elements[1][col_align], "LT");
    EXPECT_TRUE(e.font_name->isEnabled());
    choose(e.font_type, "Bold");
    // The cell joins name and style with an asterisk. Choosing the style alone is enough, because
    // the name comes from the other menu, which stands at Helvetica.
    EXPECT_EQ(form.job.elements[1][col_font], "Helvetica*Bold");

    // Back on the image row the menus show no font and cannot overwrite its proportions flag.
    click_cell(e.variable_box, 0, col_type);
    EXPECT_EQ(form.editor.crow, 0);
    EXPECT_FALSE(e.font_name->isEnabled());
    // Index -1 means that no font is chosen, so the menu does not suggest that the image has one.
    EXPECT_EQ(e.font_name->currentIndex(), -1);
    EXPECT_EQ(form.job.elements[0][col_font], "Y");

    // Another anchor for the text row: the menus, then a click on its Align cell.
    click_cell(e.variable_box, 1, col_type);
    EXPECT_TRUE(e.font_name->isEnabled());
    EXPECT_EQ(e.font_type->currentText(), "Bold");
    // Text rows use the vertical menu, which replaces the horizontal one at the same place.
    ASSERT_FALSE(e.vtext_align->isHidden());
    EXPECT_TRUE(e.htext_align->isHidden());
    choose(e.mtext_align, "Centre");
    choose(e.vtext_align, "Bottom");
    click_cell(e.variable_box, 1, col_align);
    // C comes from Centre and B from Bottom. The job's row and the table's cell are compared
    // separately, so a change that reaches the job but is not redrawn shows up.
    EXPECT_EQ(form.job.elements[1][col_align], "CB");
    EXPECT_EQ(e.variable_box->item(1, col_align)->text(), "CB");

    // The style panel writes the current row's colour cell.
    choose(e.text_color_picker, "Red");
    e.fill_opacity->selectAll();
    QTest::keyClicks(e.fill_opacity, "37.8");
    // The slider holds whole numbers, and 37.8 is cut to 37, not rounded to 38.
    EXPECT_EQ(e.fill_opacity_slider->value(), 37);
    QTest::keyClick(e.fill_opacity_slider, Qt::Key_PageUp);
    // Page Up starts from the slider's 37 and adds 20, and the field takes over the result, so the
    // fraction typed before is gone.
    EXPECT_EQ(e.fill_opacity->text(), "57");
    e.stroke_width->selectAll();
    QTest::keyClicks(e.stroke_width, "1");
    // The cell gathers the whole panel: the red ink values, no stroke colour, the width 1 just
    // typed, the fill opacity 57 and the untouched stroke opacity 100.
    EXPECT_EQ(form.job.elements[1][col_color], "0 1 1 0,None,1,57,100,0");
    save_picture("elements_tab.png");

    // "++" with a step, then "New" empties the job and offers "Text" again.
    e.xy_step->selectAll();
    QTest::keyClicks(e.xy_step, "0,5");
    QTest::mouseClick(e.PushButton4, Qt::LeftButton);
    // The job held the image and the text row; "++" adds a third, offset by the step of 0 across
    // and 5 down.
    ASSERT_EQ(form.job.elements.size(), 3u);
    EXPECT_EQ(e.variable_box->item(2, col_y)->text(), "C5"); // from the centre, as its row stands
    QTest::mouseClick(e.PushButton3, Qt::LeftButton);
    EXPECT_EQ(e.variable_box->rowCount(), 0);
    EXPECT_EQ(e.variable_type->currentText(), "Text");
    // "New" leaves no current row, so the menus must be free again and not stay locked by a row
    // that is gone.
    EXPECT_TRUE(e.font_name->isEnabled());
}

// The font menus write a row's Font cell only where its type keeps a font there.
TEST(ElementsTabFontCell, WrittenOnlyIntoRowsThatTakeAFont) {
    // L MARK belongs to the types with a font although it has no captions of its own, so captions
    // cannot be used to decide this.
    const struct {
        const char* type;
        bool takes_font;
    } cases[] = {{"Text", true},   {"Code 128", true}, {"L MARK", true}, {"Variable", true},
                 {"Image", false}, {"PDF", false},     {"Clip", false},  {"End Clip", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        job_form form = mergix_test::make_form();
        add_element_row(form, c.type);
        ASSERT_EQ(form.editor.crow, 0);
        // Rows without a font may keep another value in this cell, such as the image's flag. The
        // test therefore compares with what was there and does not expect an empty cell.
        const QString before = form.job.elements[0][col_font];
        EXPECT_EQ(form.font_menus_apply(), c.takes_font);
        // Index 2 is Italic, which gives "Helvetica*Italic" where a font is allowed and must
        // change nothing elsewhere.
        form.set_font_type(2);
        EXPECT_EQ(form.job.elements[0][col_font], c.takes_font ? QStringLiteral("Helvetica*Italic") : before);
    }
}

// The texts at the places' widths show whole, in a smaller size where the system font is wider: the hint
// line under the Text editor for every type, both drop hints, the measuring menu's rows, the table's
// headings.
TEST_F(ElementsTab, TextsShowWholeAtTheirWidths) {
    designer_elements_tab& e = tab();
    // Measures with the label's present font, so it holds whether the text fitted at full size or
    // had to be made smaller.
    const auto whole = [](const QLabel* label) {
        return QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width();
    };
    QHeaderView* headings = e.variable_box->horizontalHeader();
    // The style keeps a margin on both sides of a heading, so the text has less room than the
    // section's width.
    const int margins = 2 * headings->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, headings);
    // Each added row becomes current and brings its own hint and headings, so the widths are
    // measured again per type. QR Code comes last because the stroke caption checked after the
    // loop must be that of a bar code.
    for (const QString type : {"Rectangle", "Variable", "Image", "PDF", "Line", "Code 128", "QR Code"}) {
        add_row(type);
        EXPECT_TRUE(whole(e.text_label)) << type.toStdString() << ": " << e.text_label->text().toStdString();
        // The last column is left out; it has no fixed width but takes what the others leave.
        for (int c = 0; c + 1 < e.variable_box->columnCount(); ++c) {
            const QString heading = e.variable_box->horizontalHeaderItem(c)->text();
            EXPECT_LE(QFontMetrics(headings->font()).horizontalAdvance(heading),
                      headings->sectionSize(c) - margins)
                << type.toStdString() << ": " << heading.toStdString();
        }
    }
    // The bar code row names its pickers "Background" and "Barcode Color".
    EXPECT_EQ(e.stroke_label->text(), "Barcode Color");
    EXPECT_TRUE(whole(e.stroke_label));
    EXPECT_TRUE(whole(e.Label12));
    EXPECT_TRUE(whole(e.Label11));
    // The drop hint and the measuring menu of another tab follow the same fitting rule, and they
    // can be measured without bringing that tab to the front.
    designer_template_tab& t = window->template_tab();
    EXPECT_TRUE(whole(t.Label28));
    QStyleOptionComboBox option;
    option.initFrom(t.measure_mode);
    // The arrow and frame take part of the menu's width, so the room is that of the text area as
    // the platform style lays it out.
    const int room =
        t.measure_mode->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, t.measure_mode)
            .width();
    // Any row can become the shown one, so the whole menu is measured and not just the current
    // text.
    for (int i = 0; i < t.measure_mode->count(); ++i) {
        EXPECT_LE(QFontMetrics(t.measure_mode->font()).horizontalAdvance(t.measure_mode->itemText(i)), room)
            << t.measure_mode->itemText(i).toStdString();
    }
    save_picture("elements_tab_texts.png");
}
