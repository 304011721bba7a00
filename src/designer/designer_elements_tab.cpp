/*
 * Builds the element page with its fixed-place controls and keeps it in step with the job form,
 * which holds the state. The constructor creates the controls, fills them, sets the tab order and
 * connects the handlers, in that order, because each later step uses the widgets of the first.
 * From then on control runs in two directions: a handler writes what the user did into the form,
 * mostly followed by report_change, and show_form copies the form's values back to the widgets.
 * The copying blocks signals around values that have handlers, otherwise showing a value would
 * count as a user's change.
 */
#include "designer/designer_elements_tab.h"

#include "designer/row_operations.h"
#include "job/element_kinds.h"
#include "job/element_table.h"
#include "ui/common/text_input_dialog.h"

#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <iterator>

namespace mergix {

namespace {

// Gives one name per row, in the order of the rows, so a position in the list is also the position
// of its row in the vector.
QStringList picker_names(const std::vector<picker_row>& rows) {
    QStringList names;
    for (const picker_row& row : rows) {
        names << row.name;
    }
    return names;
}

// Moves a menu to a row without running its currentIndexChanged handler, which would write the
// shown value back into the form. The blocker restores the earlier signal state when the function
// returns. An index of -1 leaves the menu without a choice.
void set_index(QComboBox* box, int index) {
    const QSignalBlocker block(box);
    box->setCurrentIndex(index);
}

// Each value carries the vertical part too, since setAlignment replaces the whole alignment and
// not just its horizontal half.
constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignVCenter;

// The small hint lines: their sizes are pixels, a little under the window's own text.
void set_text_size(QWidget* widget, int size) {
    // Works on a copy of the widget's font, so family and weight stay as they are and the pixel
    // size takes the place of any point size.
    QFont font = widget->font();
    font.setPixelSize(size);
    widget->setFont(font);
}

// The text functions a Text cell can take, after the menu's own first row.
QStringList function_rows() {
    return {"Select Function",
            "@@date{}",
            "@@trim{x}",
            "@@ltrim{x}",
            "@@rtrim{x}",
            "@@single_space{x}",
            "@@reverse_text{x}",
            "@@chr{i}",
            "@@chr_hex{h}",
            "@@asc{x}",
            "@@asc_hex{x}",
            "@@in_words{x}",
            "@@in_words_upper{x}",
            "@@in_words_lower{x}",
            "@@in_digits{x}",
            "@@in_digits_upper{x}",
            "@@in_digits_lower{x}",
            "@@left{x~i}",
            "@@mid{x~i~j}",
            "@@right(x~i}",
            "@@field{x~y~i}",
            "@@upper{x}",
            "@@lower{x}",
            "@@title{x}",
            "@@replace{x~y~z}",
            "@@if{c~x~y}",
            "@@spell{x~i}",
            "@@sum{i~j}",
            "@@mul{i~j}",
            "@@div{i~j}",
            "@@min{i~j~d}",
            "@@max{i~j~d}",
            "@@mod{i~j}",
            "@@abs{n}",
            "@@randomr{r1~r2~u}",
            "@@randomn{u}",
            "@@randomd{n~u}",
            "@@randoma{n~u}",
            "@@format{n~m~d~r}",
            "@@total{x~s~e}",
            "@@count{c~=~x}",
            "@@count_val{c~=~x}",
            "@@count_all{c~tp~ti~ts}"};
}

// Examples of the inline style codes of texts and paragraphs.
QStringList text_style_rows() {
    // The captions and the empty row are ordinary rows of the list and count in its indexes:
    // "~$fnArial~" is row 1, the empty row is 8 and "Para Style" is 9. Inserting a row moves the
    // ones after it.
    return {"Text Style   e.g",
            "~$fnArial~",
            "~$fs18~",
            "~$ftNormal~",
            "~$df~",
            "~$cc1010~",
            "~$dc~",
            "~$fnArial~$fs18~$cc1010~",
            "",
            "Para Style",
            "Alignment",
            "\\le#",
            "\\re#",
            "\\ce#",
            "\\ju#",
            "formats",
            "\\ul#",
            "\\st#",
            "\\us#",
            "\\CS(float)",
            "\\FT(Helvetica,Regular,18)",
            "\\LD(t or 12)",
            "\\FC(100)",
            "\\FS(float)",
            "\\TL(5)",
            "\\TR(100)"};
}

} // namespace

designer_elements_tab::designer_elements_tab(job_form& form, drop_button* action_button,
                                             QProgressBar* progress, QWidget* parent)
    : designer_tab(form, parent) {
    // Long texts are edited in the shared text dialog, which hands the text back unchanged on CANCEL.
    text_dialog = [this](const QString& text) -> std::optional<QString> {
        return ask_user_input(text, this);
    };
    // The handlers are connected last, so the filling of menus and tables in set_starting_state
    // cannot reach the form through them. The two steps between need the pointers that
    // create_controls sets.
    create_controls(action_button, progress);
    set_starting_state();
    set_keyboard_order();
    connect_controls();
}

// Gives each control its place as x, y, width and height on the page, with its member name as a
// string beside it. No layout moves the controls, so a changed size has to be checked by hand
// against the neighbours.
void designer_elements_tab::create_controls(drop_button* action_button, QProgressBar* progress) {
    // The element table and its buttons.
    variable_type = place(new QComboBox, "variable_type", 56, 150, 119, 20);
    variable_type->setAccessibleName(QStringLiteral("Variable Type"));
    variable_box = place(new QTableWidget, "variable_box", 50, 190, 799, 98);
    PushButton1 = place(new QPushButton(QStringLiteral("+")), "PushButton1", 187, 152, 37, 20);
    PushButton2 = place(new QPushButton(QStringLiteral("-")), "PushButton2", 241, 152, 37, 20);
    PushButton3 = place(new QPushButton(QStringLiteral("New")), "PushButton3", 59, 87, 50, 20);
    Label35 = place_label("Label35", QStringLiteral("Blank-centre, Negative-distance from right/top"), 139,
                          289, 261, 16, left);
    auto_label =
        place_label("auto_label",
                    QStringLiteral("[$number], [$enumber], [$page], [$pagefb], [$stack], [$row], "
                                   "[$col], [$infile], [$datafile], [$outfile], [$save], [$restore], "
                                   "[$all], [$reset]"),
                    206, 170, 635, 20, centred);
    field_names = place(new QComboBox, "field_names", 461, 150, 154, 20);
    field_names->setAccessibleName(QStringLiteral("Fields"));
    PushButton4 = place(new QPushButton(QStringLiteral("++")), "PushButton4", 187, 126, 37, 20);
    save_settings = place(new QPushButton(QStringLiteral("Save")), "save_settings", 119, 87, 50, 20);
    load_settings = place(new QPushButton(QStringLiteral("Load")), "load_settings", 173, 87, 50, 20);
    Label21 = place_label("Label21", QStringLiteral("Settings"), 56, 67, 163, 20, centred);
    // Has the same rectangle as htext_align further down. show_style sets the visibility of both
    // from the form's view, so the view has to show one at a time.
    vtext_align = place(new QComboBox, "vtext_align", 370, 150, 80, 20);
    UpDownArrows1.box = place(new QWidget, "UpDownArrows1", 225, 151, 13, 23);
    number_selected = place(new QCheckBox(QStringLiteral("Number only selected pages")), "number_selected",
                            313, 125, 209, 20);
    Label40 =
        place_label("Label40", QStringLiteral("S - Font Size, B - Border, G - Gap"), 644, 289, 173, 16, left);
    xy_step = place(new QLineEdit, "xy_step", 225, 125, 53, 22);
    variable_header = place(new QComboBox, "variable_header", 59, 125, 119, 20);
    function_names = place(new QComboBox, "function_names", 698, 150, 141, 20, hidden);
    Label44 = place_label("Label44", QStringLiteral("Functions"), 629, 150, 69, 20, left, hidden);

    // The style panel.
    Label12 = place_label("Label12", QStringLiteral("Text Color"), 56, 311, 76, 20, right);
    text_col = place(new QLineEdit, "text_col", 752, 415, 80, 22, hidden);
    fill_opacity = place(new QLineEdit, "fill_opacity", 802, 359, 38, 22);
    stroke_color_picker = place(new QComboBox, "stroke_color_picker", 339, 311, 97, 20);
    stroke_opacity = place(new QLineEdit, "stroke_opacity", 802, 385, 38, 22);
    stroke_opacity_slider = place(new QSlider(Qt::Horizontal), "stroke_opacity_slider", 714, 385, 81, 23);
    stroke_col = place(new QLineEdit, "stroke_col", 660, 415, 80, 22, hidden);
    stroke_width = place(new QLineEdit, "stroke_width", 439, 311, 43, 22);
    text_color_picker = place(new QComboBox, "text_color_picker", 137, 311, 97, 20);
    fill_opacity_slider = place(new QSlider(Qt::Horizontal), "fill_opacity_slider", 714, 359, 81, 23);
    Label14 = place_label("Label14", QStringLiteral("Font"), 491, 311, 32, 20, right);
    font_name = place(new QComboBox, "font_name", 528, 311, 173, 20);
    gradient_box = place(new QTableWidget, "gradient_box", 56, 395, 183, 82, hidden);
    // Starts at the same point as ang_menu below, and both begin hidden and disabled. show_style
    // shows and enables them by the separate flags of the gradient panel.
    ang_rad = place(new QLineEdit, "ang_rad", 116, 501, 53, 22, hidden | disabled);
    ang_menu = place(new QComboBox, "ang_menu", 116, 501, 52, 20, hidden | disabled);
    Radial = place(new QCheckBox(QStringLiteral("Radial")), "Radial", 142, 480, 70, 20, hidden | disabled);
    linear = place(new QCheckBox(QStringLiteral("Linear")), "linear", 72, 480, 70, 20, hidden | disabled);
    PushButton7 = place(new QPushButton(QStringLiteral("C")), "PushButton7", 121, 372, 30, 20, hidden);
    Label36 = place_label("Label36", QStringLiteral("Gradient"), 58, 369, 58, 20, left, hidden);
    gr_del = place(new QPushButton(QStringLiteral("-")), "gr_del", 206, 370, 30, 20, hidden);
    gr_add = place(new QPushButton(QStringLiteral("+")), "gr_add", 164, 370, 30, 20, hidden);
    font_type = place(new QComboBox, "font_type", 714, 310, 101, 20);
    Label27 = place_label("Label27", QStringLiteral("Text & Stroke Opacity"), 698, 335, 142, 20, centred);
    ang_rad_label = place_label("ang_rad_label", QStringLiteral("Angle"), 75, 501, 43, 20, left, hidden);
    over_print = place(new QCheckBox(QStringLiteral("Over Print")), "over_print", 71, 339, 100, 20, hidden);

    // Numbering, pages and the run controls; the progress bar lies on the action button.
    place(action_button, "action_button", 252, 449, 396, 78)->setFocusPolicy(Qt::NoFocus);
    // As a child of the action button the bar is placed relative to that button, while its numbers
    // are given for the page. Taking off the button's own corner turns 263, 502 into 11, 53, so
    // the bar ends at 73 within the button's height of 78. Moving the button means changing both
    // pairs.
    progress->setParent(action_button);
    progress->setGeometry(QRect(263, 502, 374, 20).translated(-252, -449));
    filter = place(new QLineEdit, "filter", 349, 420, 237, 22);
    Label1 = place_label("Label1", QStringLiteral("Data Filter"), 247, 420, 100, 20, right);
    Label11 = place_label(
        "Label11",
        QStringLiteral("Drop pdf files into the above button or Click the button to select pdf files"), 252,
        530, 396, 20, centred);
    Canvas1 = place(new QWidget, "Canvas1", 785, 60, 50, 50);
    Label19 = place_label("Label19", QStringLiteral("Suffix Text"), 413, 99, 70, 20, right);
    prefix_text = place(new QLineEdit, "prefix_text", 313, 99, 100, 22);
    Label20 = place_label("Label20", QStringLiteral("Prefix Text"), 206, 100, 100, 20, right);
    num_start = place(new QLineEdit, "num_start", 313, 73, 100, 22);
    Label23 = place_label("Label23", QStringLiteral("Start"), 238, 74, 68, 20, right);
    qty_label = place_label("qty_label", QStringLiteral("Qty"), 650, 450, 70, 20, right);
    pg_qty = place(new QLineEdit, "pg_qty", 730, 450, 70, 22);
    digits = place(new QLineEdit, "digits", 485, 72, 40, 22);
    Label22 = place_label("Label22", QStringLiteral("Min. Digits"), 413, 74, 70, 20, right);
    pg_no = place(new page_list, "pg_no", 297, 371, 325, 22);
    of_pages = place(new QCheckBox(QStringLiteral("of pages")), "of_pages", 619, 74, 77, 20);
    pg_label = place_label("pg_label", QStringLiteral("e.g. All or Even or Odd or 1,5-10,12 etc."), 352, 394,
                           203, 20, centred);
    suffix_text = place(new QLineEdit, "suffix_text", 485, 99, 100, 22);
    skip = place(new QLineEdit, "skip", 570, 73, 36, 22);
    Label37 = place_label("Label37", QStringLiteral("Skip"), 533, 73, 32, 20, right);
    Label15 = place_label("Label15", QStringLiteral("Pages"), 249, 371, 43, 20, right);
    use_as_template = place(new QCheckBox(QStringLiteral("Use selected page as Template")), "use_as_template",
                            288, 347, 218, 20);
    place_template =
        place(new QCheckBox(QStringLiteral("Place Template")), "place_template", 504, 347, 118, 20);

    // The editors' captions and the options of the later controls.
    stroke_label = place_label("stroke_label", QStringLiteral("Stroke Color"), 238, 311, 95, 20, right);
    text_label =
        place_label("text_label", QStringLiteral("e.g. a.pdf or a.pdf(page)"), 461, 289, 135, 16, left);
    old_script = place(new QCheckBox(QStringLiteral("Old")), "old_script", 173, 67, 100, 20);
    save_number = place(new QCheckBox(QStringLiteral("Save Number")), "save_number", 526, 125, 109, 20);
    qty_label1 = place_label("qty_label1", QStringLiteral("Qty / File"), 650, 480, 70, 20, right);
    reverse = place(new QCheckBox(QStringLiteral("Back")), "reverse", 730, 510, 60, 20);
    qty_per_file = place(new QLineEdit, "qty_per_file", 730, 480, 70, 22);
    text_styles = place(new QComboBox, "text_styles", 698, 124, 141, 20, hidden);
    mtext_align = place(new QComboBox, "mtext_align", 285, 150, 80, 20);
    htext_align = place(new QComboBox, "htext_align", 370, 150, 80, 20);

    // The arrow pair: two halves of the pair's place, neither taking the focus.
    UpDownArrows1.up = new QToolButton(UpDownArrows1.box);
    UpDownArrows1.up->setArrowType(Qt::UpArrow);
    UpDownArrows1.up->setGeometry(0, 0, 13, 11);
    UpDownArrows1.down = new QToolButton(UpDownArrows1.box);
    UpDownArrows1.down->setArrowType(Qt::DownArrow);
    UpDownArrows1.down->setGeometry(0, 12, 13, 11);
}

// Puts in what does not depend on the current row: text sizes, input rules, menu contents, table
// columns and slider ranges. It runs once, before any handler is connected.
void designer_elements_tab::set_starting_state() {
    for (QLabel* label : {Label35, auto_label, Label40, pg_label, text_label}) {
        // The size is set before the fit, because fit_label is handed the label's font as it
        // stands at that moment.
        set_text_size(label, 10);
        fit_label(label, label->font());
    }
    set_text_size(Label11, 11);
    fit_label(Label11, Label11->font());
    for (QLineEdit* field : {fill_opacity, stroke_opacity, stroke_width, ang_rad, num_start, pg_qty, digits,
                             skip, xy_step, qty_per_file}) {
        field->setAlignment(right);
    }
    // The start number takes digits only, at most thirteen; a loaded job may still set other text.
    const auto numbers_only = [](QLineEdit* field, const char* pattern) {
        // The field is the validator's parent, so the validator lives and goes with it. The
        // pattern must match the whole text, and it restrains typing but not setText.
        field->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), field));
    };
    numbers_only(num_start, "\\d{0,13}");
    // The other number fields take numbers only too: a letter would be read as 0.
    const char* const decimal = "\\d{0,9}(\\.\\d{0,6})?";
    numbers_only(fill_opacity, decimal);
    numbers_only(stroke_opacity, decimal);
    numbers_only(stroke_width, decimal);
    // Whole numbers of at most nine digits: the largest, 999999999, still fits a 32-bit signed
    // integer.
    numbers_only(pg_qty, "\\d{0,9}");
    numbers_only(qty_per_file, "\\d{0,9}");
    // One signed decimal, or two parted by a comma: "-2.5" and "3,-1.5" pass, "1,2,3" does not.
    // Each number may be empty, so ",4" and a lone "-" pass as well.
    numbers_only(xy_step, "-?\\d{0,9}(\\.\\d{0,6})?(,-?\\d{0,9}(\\.\\d{0,6})?)?");
    select_all_on_focus({num_start, prefix_text, digits, pg_qty, qty_per_file});
    // No button of the page is the window's default: Return in a field presses none of them.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
    }
    // The list's type is written out because the braces mix QWidget and QToolButton pointers, from
    // which the compiler cannot deduce one common type.
    for (QWidget* widget : std::initializer_list<QWidget*>{Canvas1, UpDownArrows1.up, UpDownArrows1.down}) {
        widget->setFocusPolicy(Qt::NoFocus);
    }

    set_items(variable_type, element_catalogue());
    set_items(vtext_align, vtext_align_rows());
    set_items(mtext_align, mtext_align_rows());
    set_items(htext_align, htext_align_rows());
    set_items(ang_menu, ang_menu_rows());
    set_items(variable_header, {"Variable", "Header"});
    set_items(function_names, function_rows());
    set_items(text_styles, text_style_rows());
    set_items(font_name, form_.font_names);
    set_items(font_type, form_.font_styles);
    // The colour menus take their names here, while show_style just sets their index. The form
    // must therefore hold its fill and stroke rows before this page is built.
    set_items(text_color_picker, picker_names(form_.fill_rows));
    set_items(stroke_color_picker, picker_names(form_.stroke_rows));
    // show_style and show_elements do not touch these three menus, so their first choice is made
    // here.
    for (QComboBox* box : {variable_type, function_names, text_styles}) {
        box->setCurrentIndex(0);
    }

    // The element table: fixed columns, the last taking the rest of the width, rows of 14, several rows
    // selectable, no horizontal scroll bar; the gradient list: one stop at a time.
    set_table_columns(variable_box, form_.editor.view.headings);
    set_table_columns(gradient_box, {"Color", "Loc"});
    // The first ten widths add up to 670 of the table's 799. With eleven columns the last entry,
    // 65, does not stay: the loop below sets that column to 0 and lets it stretch over what
    // remains.
    const int widths[] = {80, 60, 60, 40, 55, 55, 55, 180, 35, 50, 65};
    for (int c = 0; c < static_cast<int>(std::size(widths)); ++c) {
        variable_box->setColumnWidth(c, widths[c]);
    }
    gradient_box->setColumnWidth(0, 110);
    for (QTableWidget* table : {variable_box, gradient_box}) {
        use_grid_lines(table);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A scroll bar that is there from the start keeps the stretched last column at one width,
        // whether the rows fit the table or not.
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        table->setDragDropMode(QAbstractItemView::NoDragDrop);
        table->verticalHeader()->hide();
        // Fixed keeps the user from dragging the column borders; setColumnWidth and the stretching
        // of the last section still work.
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->horizontalHeader()->setSectionsMovable(false);
        // The stretched column never narrows below the width it had: start it narrow.
        table->setColumnWidth(table->columnCount() - 1, 0);
        table->horizontalHeader()->setStretchLastSection(true);
    }
    fit_headings(variable_box);
    variable_box->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gradient_box->setSelectionMode(QAbstractItemView::SingleSelection);
    QHeaderView* rows = variable_box->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // A header's own minimum, taken from style and font, can be more than 14 pixels. It is lowered
    // first so that the row height set next can hold.
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(14);

    for (QSlider* slider : {fill_opacity_slider, stroke_opacity_slider}) {
        slider->setRange(0, 100);
        slider->setSingleStep(1);
        slider->setPageStep(20);
        // With tracking on, a drag reports the values it passes through and not just the last one,
        // so the handlers and report_change run many times in one drag and should stay quick.
        slider->setTracking(true);
    }
}

// The keyboard order of the page's controls that take the focus.
void designer_elements_tab::set_keyboard_order() {
    // The Tab key follows this list and not the places on the page. Hidden and disabled controls
    // can stand in it, as Qt passes over them until they are shown and enabled. A new control that
    // takes the focus needs an entry here.
    use_keyboard_order({variable_box,
                        PushButton1,
                        PushButton2,
                        mtext_align,
                        PushButton3,
                        filter,
                        prefix_text,
                        digits,
                        num_start,
                        pg_qty,
                        pg_no,
                        text_col,
                        fill_opacity,
                        stroke_color_picker,
                        stroke_opacity,
                        stroke_opacity_slider,
                        stroke_col,
                        stroke_width,
                        of_pages,
                        variable_type,
                        text_color_picker,
                        fill_opacity_slider,
                        suffix_text,
                        font_name,
                        field_names,
                        PushButton4,
                        save_settings,
                        load_settings,
                        vtext_align,
                        gradient_box,
                        ang_rad,
                        ang_menu,
                        Radial,
                        linear,
                        PushButton7,
                        gr_del,
                        gr_add,
                        font_type,
                        skip,
                        htext_align,
                        save_number,
                        over_print,
                        use_as_template,
                        number_selected,
                        xy_step,
                        place_template,
                        variable_header,
                        function_names,
                        old_script,
                        qty_per_file,
                        reverse,
                        text_styles});
}

// Ties the controls to the form. Handlers that change the job or the style call report_change
// afterwards, while those that just note a menu index, a step text or a selection store it and
// stop there.
void designer_elements_tab::connect_controls() {
    bind_settings({font_name, font_type, text_color_picker, stroke_color_picker});
    connect(fill_opacity_slider, &QSlider::valueChanged, this, [this](int v) {
        form_.set_fill_opacity_slider(v);
        report_change();
    });
    connect(stroke_opacity_slider, &QSlider::valueChanged, this, [this](int v) {
        form_.set_stroke_opacity_slider(v);
        report_change();
    });
    // Pairs each menu with the int in editor_view that holds its index, so one loop connects all
    // four. Choosing the third row of mtext_align, for example, sets view.mtext_align to 2.
    const std::pair<QComboBox*, int editor_view::*> view_menus[] = {
        {mtext_align, &editor_view::mtext_align},
        {vtext_align, &editor_view::vtext_align},
        {htext_align, &editor_view::htext_align},
        {variable_header, &editor_view::variable_header}};
    for (const auto& [box, member] : view_menus) {
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, m = member](int index) { form_.editor.view.*m = index; });
    }
    connect(field_names, &QComboBox::currentIndexChanged, this,
            [this](int index) { form_.editor.field_name_index = index; });

    // Element table.
    connect(variable_box, &QTableWidget::cellClicked, this, &designer_elements_tab::variable_box_CellClick);
    // cellChanged fires for text set by code as well as for typed text. Whatever fills this table
    // has to block its signals, or the shown rows would come back to the form as edits.
    connect(variable_box, &QTableWidget::cellChanged, this, [this](int row, int column) {
        form_.edit_cell(row, column, variable_box->item(row, column)->text());
        report_change();
    });
    // The arrows take no focus: a cell still open for typing is ended first, in its own row.
    connect(UpDownArrows1.up, &QToolButton::clicked, this, [this] {
        finish_cell_edit(variable_box);
        form_.move_up();
        report_change();
    });
    connect(UpDownArrows1.down, &QToolButton::clicked, this, [this] {
        finish_cell_edit(variable_box);
        form_.move_down();
        report_change();
    });

    // Keeps editor.selection equal to the selected rows, in ascending order. selectedRows promises
    // no order, so the rows are sorted: clicking row 4 and then adding row 1 gives 1, 4.
    // show_elements compares against a list sorted in the same way.
    connect(variable_box, &QTableWidget::itemSelectionChanged, this, [this] {
        std::vector<int> rows;
        for (const QModelIndex& index : variable_box->selectionModel()->selectedRows()) {
            rows.push_back(index.row());
        }
        std::sort(rows.begin(), rows.end());
        form_.editor.selection = rows;
    });
    connect(PushButton1, &QPushButton::clicked, this, &designer_elements_tab::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &designer_elements_tab::PushButton2_Action);
    connect(PushButton3, &QPushButton::clicked, this, &designer_elements_tab::PushButton3_Action);
    connect(PushButton4, &QPushButton::clicked, this, &designer_elements_tab::PushButton4_Action);
    // textChanged also fires for setText, which is why show_style blocks this field when it writes
    // to it.
    connect(xy_step, &QLineEdit::textChanged, this,
            [this](const QString& text) { form_.editor.xy_step = text; });

    // Gradient editor.
    connect(gr_add, &QPushButton::clicked, this, [this] {
        form_.gr_add();
        report_change();
    });
    connect(gr_del, &QPushButton::clicked, this, [this] {
        form_.gr_del();
        report_change();
    });
    connect(PushButton7, &QPushButton::clicked, this, [this] {
        form_.gr_clear();
        report_change();
    });
    // toggled fires for setChecked too, so show_style blocks both boxes while it sets them. The
    // boxes are not tied to each other here: the form is told which one changed, and show_style
    // later sets both from the gradient values.
    connect(linear, &QCheckBox::toggled, this, [this](bool on) {
        form_.set_linear(on);
        report_change();
    });
    connect(Radial, &QCheckBox::toggled, this, [this](bool on) {
        form_.set_radial(on);
        report_change();
    });
    connect(ang_menu, &QComboBox::currentIndexChanged, this, [this](int index) {
        form_.set_ang_menu(index);
        report_change();
    });
    // Runs at each typed character and passes the text on as it stands, half-typed numbers
    // included, without report_change.
    connect(ang_rad, &QLineEdit::textChanged, this, [this](const QString& text) { form_.set_ang_rad(text); });
    // A click on a position opens it for editing; the row is selected.
    edit_column_on_click(gradient_box, 1);
    // currentRow is -1 while the list has no current cell; show_style reads a negative value as no
    // stop selected.
    connect(gradient_box, &QTableWidget::itemSelectionChanged, this,
            [this] { form_.editor.gradient.selected = gradient_box->currentRow(); });
    connect(gradient_box, &QTableWidget::cellChanged, this, [this](int row, int column) {
        // A changed colour cell is ignored; just the position column is taken over from the list.
        if (column == 1) {
            form_.set_stop_position(row, gradient_box->item(row, 1)->text());
        }
    });
}

// Brings the whole page up to date from the form. It can be called again at any time, since the
// parts below replace what is shown rather than add to it.
void designer_elements_tab::show_form() {
    show_settings({font_name, font_type});
    // A row without a font (an image, a clip marker) leaves the font menus without a choice: they wait,
    // disabled, for a row that takes one.
    for (QComboBox* box : {font_name, font_type}) {
        box->setEnabled(form_.font_menus_apply());
    }
    show_style();
    show_elements();
}

// Shows the style panel, the gradient editor and the editors' captions. A control whose signal has
// a handler is written under a blocker; labels, visibility and enabling need none.
void designer_elements_tab::show_style() {
    const job_form& f = form_;
    set_index(text_color_picker, f.job.settings.text_color_picker);
    set_index(stroke_color_picker, f.job.settings.stroke_color_picker);
    for (const auto& [slider, value] : {std::pair{fill_opacity_slider, f.editor.fill_opacity_slider},
                                        std::pair{stroke_opacity_slider, f.editor.stroke_opacity_slider}}) {
        const QSignalBlocker block(slider);
        // The slider holds its value within 0 to 100, so a 120 from the form is shown as 100. The
        // form keeps its own number, as the signal is blocked.
        slider->setValue(value);
    }

    const gradient_values& values = f.job.gradient;
    const gradient_panel& g = f.editor.gradient;
    std::vector<QStringList> stops;
    for (const gradient_stop& stop : values.stops) {
        stops.push_back({stop.color, stop.position});
    }
    show_table(gradient_box, stops);
    {
        // The blocker matters for both branches. clearSelection leaves the current cell where it
        // was, so the handler would store that old row as the selected stop although none is
        // selected.
        const QSignalBlocker block(gradient_box);
        // The stored row can be older than the list: with two stops left, a stored 2 is past the
        // end and the selection is cleared.
        if (g.selected >= 0 && g.selected < gradient_box->rowCount()) {
            gradient_box->selectRow(g.selected);
        } else {
            gradient_box->clearSelection();
        }
    }
    for (const auto& [box, on, enabled] : {std::tuple{linear, values.linear, g.linear_enabled},
                                           std::tuple{Radial, values.radial, g.radial_enabled}}) {
        const QSignalBlocker block(box);
        box->setChecked(on);
        box->setEnabled(enabled);
    }
    set_index(ang_menu, values.ang_menu);
    ang_menu->setVisible(g.ang_menu_visible);
    ang_menu->setEnabled(g.ang_menu_enabled);
    // setText moves the cursor to the end and drops the undo history. Comparing first leaves a
    // field alone while the user types in it, since its handler has already given the form the
    // same text.
    if (ang_rad->text() != values.ang_rad) {
        const QSignalBlocker block(ang_rad);
        ang_rad->setText(values.ang_rad);
    }
    ang_rad->setVisible(g.ang_rad_visible);
    ang_rad->setEnabled(g.ang_rad_enabled);
    ang_rad_label->setText(g.ang_rad_label);
    ang_rad_label->setVisible(g.ang_rad_label_visible);

    const editor_view& v = f.editor.view;
    Label12->setText(v.fill_label);
    stroke_label->setText(v.stroke_label);
    if (text_label->text() != v.text_label) {
        text_label->setText(v.text_label);
        // The fit starts from a plain font of 10 pixels without stretch. A stretch still in the
        // label's font from an earlier text would otherwise carry over to the new one.
        QFont hint = text_label->font();
        hint.setPixelSize(10);
        hint.setStretch(QFont::Unstretched);
        fit_label(text_label, hint);
    }
    vtext_align->setVisible(v.vtext_align_visible);
    stroke_width->setVisible(v.stroke_width_visible);
    if (xy_step->text() != f.editor.xy_step) {
        const QSignalBlocker block(xy_step);
        xy_step->setText(f.editor.xy_step);
    }
    htext_align->setVisible(v.htext_align_visible);
    Label40->setVisible(v.label40_visible);
    set_index(variable_header, v.variable_header);
    set_index(mtext_align, v.mtext_align);
    set_index(vtext_align, v.vtext_align);
    set_index(htext_align, v.htext_align);
    // Gathers the names now in the menu, so that it is refilled just when the form's list differs
    // in content or order.
    QStringList shown;
    for (int i = 0; i < field_names->count(); ++i) {
        shown << field_names->itemText(i);
    }
    if (shown != f.editor.field_names) {
        set_items(field_names, f.editor.field_names);
    }
    // Set after the refill, because the index counts rows of the new list.
    set_index(field_names, f.editor.field_name_index);
    field_names->setEnabled(f.editor.field_names_enabled);
}

// Shows the element rows, then brings selection and current cell in line with the form. Table row
// n is element n of the job, which the click and edit handlers rely on when they pass row numbers
// back.
void designer_elements_tab::show_elements() {
    std::vector<QStringList> rows;
    for (const element_row& row : form_.job.elements) {
        rows.push_back(QStringList(row.begin(), row.end()));
    }
    show_table(variable_box, rows, col_x, col_leading);
    // Silences the table's own signals to the end of the function, so selecting rows below does
    // not run the handler that overwrites editor.selection. The selection model is a separate
    // object and still tells the view to repaint.
    const QSignalBlocker block(variable_box);
    variable_box->setHorizontalHeaderLabels(form_.editor.view.headings);
    fit_headings(variable_box);
    std::vector<int> wanted;
    for (int row : form_.editor.selection) {
        // Rows no longer in the table are left out: a selection of 1 and 5 in a table of three
        // rows becomes just 1.
        if (row >= 0 && row < variable_box->rowCount()) {
            wanted.push_back(row);
        }
    }
    // With no selected row left, the current row of the form is selected instead, provided it is
    // in the table. This changes what is shown; editor.selection stays as it was.
    if (wanted.empty() && form_.editor.list_index >= 0 &&
        form_.editor.list_index < variable_box->rowCount()) {
        wanted.push_back(form_.editor.list_index);
    }
    std::vector<int> shown;
    for (const QModelIndex& index : variable_box->selectionModel()->selectedRows()) {
        shown.push_back(index.row());
    }
    std::sort(shown.begin(), shown.end());
    // An equal selection is left untouched. The comparison expects editor.selection in ascending
    // order; another order merely causes the same rows to be selected again.
    if (shown != wanted) {
        QItemSelection selection;
        for (int row : wanted) {
            // The range runs from the first to the last column because selectedRows reports a row
            // just when all its columns are selected.
            selection.select(variable_box->model()->index(row, 0),
                             variable_box->model()->index(row, variable_box->columnCount() - 1));
        }
        variable_box->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    if (form_.editor.list_index >= 0 && form_.editor.list_index < variable_box->rowCount() &&
        variable_box->currentRow() != form_.editor.list_index) {
        // NoUpdate moves the current cell and leaves the selection alone. Setting the current cell
        // the usual way would select that one row and lose a selection of several.
        variable_box->selectionModel()->setCurrentIndex(
            variable_box->model()->index(form_.editor.list_index, 0), QItemSelectionModel::NoUpdate);
    }
}

// Ends an open cell first, so that its typed text reaches the form before the rows change. Then
// the row is added and reported, and last the cell named by edit_column is opened; a negative
// column means that none is.
void designer_elements_tab::PushButton1_Action() {
    finish_cell_edit(variable_box);
    const added_row added = add_element_row(form_, variable_type->currentText());
    // The callback may be unset, and calling an empty std::function throws.
    if (reset_measuring) {
        reset_measuring();
    }
    report_change();
    if (added.edit_column >= 0) {
        open_cell(variable_box, added.row, added.edit_column);
    }
}

void designer_elements_tab::PushButton2_Action() {
    // Has to come before the deletion. A text still being typed in row 3 would otherwise end in a
    // table where, after row 2 is gone, that element stands in row 2.
    finish_cell_edit(variable_box);
    delete_selected_rows(form_);
    if (reset_measuring) {
        reset_measuring();
    }
    report_change();
}

void designer_elements_tab::PushButton3_Action() {
    finish_cell_edit(variable_box);
    reset_job(form_);
    // The type is looked up by its name, so the order of the catalogue does not matter here.
    // findText gives -1 for a missing name, which would leave the menu without a choice.
    variable_type->setCurrentIndex(variable_type->findText(QStringLiteral("Text")));
    report_change();
}

// Copies the selected rows, after an open cell has been ended so that the copy includes its text.
// Unlike "+" and "-", it does not call reset_measuring.
void designer_elements_tab::PushButton4_Action() {
    finish_cell_edit(variable_box);
    duplicate_selected_rows(form_);
    report_change();
}

void designer_elements_tab::variable_box_CellClick(int row, int column) {
    // The form handles the click first and answers how the cell is to be edited; for an answer
    // other than the two below, the click ends with the report. The row and column must exist in
    // the job, as they index its elements directly.
    const cell_action action = form_.cell_click(row, column);
    report_change();
    if (action == cell_action::edit_in_place) {
        open_cell(variable_box, row, column);
    } else if (action == cell_action::edit_in_dialog) {
        // The dialog starts from the form's text and not from the table cell. An empty result
        // changes nothing, while a returned text is stored and reported even if it is the same.
        // text_dialog is called without a check, so a replacement must be a callable function.
        if (const auto text = text_dialog(form_.job.elements[row][column])) {
            form_.set_cell(row, column, *text);
            report_change();
        }
    }
}

} // namespace mergix
