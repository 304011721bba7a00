/*
 * Builds the page for the n-up layout and keeps its controls in step with the shared job form. The
 * constructor places the controls, fills their lists and only then connects them, since binding
 * finds controls that already exist. Edits flow through bind_settings into form_, while buttons
 * run a layout operation through act or show_result, and both routes end in report_change.
 * show_form carries values the other way, from form_ and extras_ into the controls. init_defaults
 * has to run before the sheet-size list has any rows.
 */
#include "designer/designer_layout_tab.h"

#include "base/file_types.h"
#include "base/measure_text.h"
#include "base/prompter.h"

#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QPalette>
#include <QTimer>

namespace mergix {

points_field::points_field(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // setText raises textChanged again, so this handler also sees its own result. The nesting ends
    // when measure_typed_text finds nothing left to convert.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (const auto converted = measure_typed_text(text, QStringLiteral("pt"))) {
            setText(*converted);
        }
    });
}

void points_field::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // setText clears the undo history and moves the cursor to the end, so it is called only when
    // the text really differs. The new text goes out through textChanged like a typed one.
    const QString leaving = measure_leaving_text(text(), zero_form::keep);
    if (leaving != text()) {
        setText(leaving);
    }
}

// Coordinates are those of the window, not of the tab: place_at subtracts the tab's own origin.
// The tab becomes the parent of each placed control and so deletes it. The quoted names matter,
// because settings are matched to controls by object name.
designer_layout_tab::designer_layout_tab(job_form& form, QWidget* parent) : designer_tab(form, parent) {
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    const auto centred = Qt::AlignHCenter | Qt::AlignVCenter;
    // The starting "1" is set before bind_settings connects the field, so it does not reach the
    // form as an edit.
    cols = place(new QLineEdit(QStringLiteral("1")), "cols", 296, 211, 60, 22);
    rows = place(new QLineEdit(QStringLiteral("1")), "rows", 376, 211, 60, 22);
    cardx = place(new measure_n, "cardx", 456, 211, 60, 22);
    cardy = place(new measure_n, "cardy", 536, 211, 60, 22);
    printx = place(new measure_n, "printx", 456, 157, 60, 22);
    printy = place(new measure_n, "printy", 536, 157, 60, 22);
    Label4 = place_label("Label4", QStringLiteral("Print Size"), 488, 136, 71, 20, centred);
    Label5 = place_label("Label5", QStringLiteral("Columns"), 296, 190, 60, 20, centred);
    Label42 = place_label("Label42", QStringLiteral("Rows"), 376, 190, 60, 20, centred);
    Label8 = place_label("Label8", QStringLiteral("X"), 456, 190, 60, 20, centred);
    gutterx = place(new measure_n, "gutterx", 296, 267, 60, 22);
    guttery = place(new measure_n, "guttery", 376, 267, 60, 22);
    marginl = place(new measure_n, "marginl", 456, 267, 60, 22);
    marginb = place(new measure_n, "marginb", 536, 267, 60, 22);
    Label10 = place_label("Label10", QStringLiteral("Gutter X"), 296, 245, 60, 20, centred);
    Label29 = place_label("Label29", QStringLiteral("Gutter Y"), 376, 245, 60, 20, centred);
    Label30 = place_label("Label30", QStringLiteral("Margin L"), 456, 245, 60, 20, centred);
    Label31 = place_label("Label31", QStringLiteral("Margin B"), 536, 245, 60, 20, centred);
    centrebutton = place(new QPushButton(QStringLiteral("<>")), "centrebutton", 608, 267, 34, 20);
    // The unit captions take the job's unit as it stands at construction; show_form does not write
    // them.
    lunits1 = place_label("lunits1", form_.job.unit, 608, 157, 34, 20);
    lunits2 = place_label("lunits2", form_.job.unit, 608, 211, 34, 20);
    layout = place(new QCheckBox(QStringLiteral("LAYOUT")), "layout", 296, 104, 77, 20);
    set_names = place(new QComboBox, "set_names", 456, 104, 140, 20);
    set_names->setAccessibleName(QStringLiteral("Sheet Sizes"));
    template_button =
        place(new drop_button(QStringLiteral("Template")), "template_button", 646, 190, 100, 63);
    sheetx = place(new measure_n, "sheetx", 296, 157, 60, 22);
    sheety = place(new measure_n, "sheety", 376, 157, 60, 22);
    Label24 = place_label("Label24", QStringLiteral("Sheet Size"), 328, 135, 71, 20, centred);
    switch_button = place(new QPushButton(QStringLiteral("Switch")), "switch_button", 646, 157, 100, 20);
    max_x = place_label("max_x", QString(), 296, 284, 60, 20, centred);
    max_y = place_label("max_y", QString(), 376, 284, 60, 20, centred);
    max_button = place(new QPushButton(QStringLiteral("Maximum")), "max_button", 190, 209, 80, 20, hidden);
    auto_rotate =
        place(new QCheckBox(QStringLiteral("Auto Rotate")), "auto_rotate", 190, 157, 100, 20, hidden);
    variable_height =
        place(new QCheckBox(QStringLiteral("Variable Height")), "variable_height", 646, 126, 119, 20);
    reg_mark = place(new QComboBox, "reg_mark", 224, 442, 98, 20, hidden);
    rm_height = place(new measure, "rm_height", 491, 442, 40, 22, hidden);
    Label49 = place_label("Label49", QStringLiteral("Width & Height"), 332, 442, 96, 20, right, hidden);
    rm_width = place(new measure, "rm_width", 440, 442, 40, 22, hidden);
    Label50 = place_label("Label50", QStringLiteral("Offset"), 581, 442, 50, 20, right, hidden);
    rm_align = place(new QComboBox, "rm_align", 685, 442, 128, 20, hidden);
    Label51 = place_label("Label51", QStringLiteral("Registration Mark"), 87, 442, 118, 20, right, hidden);
    lunits3 =
        place_label("lunits3", form_.job.unit, 543, 442, 34, 20, Qt::AlignLeft | Qt::AlignVCenter, hidden);
    rm_offset = place(new measure, "rm_offset", 635, 442, 40, 22, hidden);
    Label52 = place_label("Label52", QStringLiteral("Bleed"), 296, 308, 60, 20, centred, hidden);
    bleed = place(new measure, "bleed", 296, 330, 60, 22, hidden);
    // A check box takes a single ampersand as the mark of a shortcut letter, so it is doubled to
    // show one. A label without a buddy, such as Label49, shows a single one as it is.
    cut_stack = place(new QCheckBox(QStringLiteral("Cut && Stack")), "cut_stack", 409, 330, 100, 20);
    pg_set = place(new QLineEdit, "pg_set", 594, 330, 48, 22);
    card_label = place_label("card_label", QStringLiteral("Pages / Set"), 511, 330, 77, 20, right);
    card_label1 =
        place_label("card_label1", QStringLiteral("Blank for all pages"), 563, 357, 121, 20, centred);
    orientation = place(new QTableWidget, "orientation", 70, 126, 95, 190, hidden);
    orient_button =
        place(new QPushButton(QStringLiteral("Orientation")), "orient_button", 70, 94, 95, 20, hidden);
    Label59 = place_label("Label59", QStringLiteral("Stroke"), 332, 474, 96, 20, right, hidden);
    rm_stroke = place(new points_field, "rm_stroke", 440, 474, 40, 22, hidden);
    Label60 = place_label("Label60", QStringLiteral("Pts."), 488, 474, 29, 20,
                          Qt::AlignLeft | Qt::AlignVCenter, hidden);
    // Both menus start disabled and wait for show_form, which enables them according to the layout
    // and reverse settings.
    colrow = place(new QComboBox, "colrow", 396, 385, 110, 20, disabled);
    start = place(new QComboBox, "start", 340, 385, 46, 20, disabled);
    Label43 = place_label("Label43", QStringLiteral("Start"), 296, 385, 33, 20, right);
    Label9 = place_label("Label9", QStringLiteral("Y"), 536, 190, 60, 20, centred);

    for (QLineEdit* field : {cols, rows, pg_set}) {
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Only the text colour changes; the rest of the label's palette is kept.
    for (QLabel* label : {max_x, max_y}) {
        QPalette red = label->palette();
        red.setColor(QPalette::WindowText, QColor(0xCC, 0x09, 0x20));
        label->setPalette(red);
    }
    QFont hint_font = card_label1->font();
    hint_font.setPixelSize(9); // sizes count in the units of the places
    card_label1->setFont(hint_font);
    // Entering a count selects its text, to be typed over (the lengths select theirs themselves).
    select_all_on_focus({cols, rows, pg_set});

    // bind_settings stores the index of the chosen row, not its text, so the order of the rows in
    // these lists is part of the meaning of a job.
    set_items(reg_mark, reg_mark_rows());
    set_items(rm_align, rm_align_rows());
    set_items(colrow, colrow_rows());
    set_items(start, start_rows());
    set_table_columns(orientation, {"No.", "Angle"});
    orientation->setSelectionMode(QAbstractItemView::SingleSelection);
    orientation->verticalHeader()->hide();
    // The user cannot drag the columns. The first is 30 wide and the last takes the rest: of the
    // table's 95 that is about 65, less the frame and a vertical scroll bar.
    orientation->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    orientation->horizontalHeader()->setStretchLastSection(true);
    orientation->setColumnWidth(0, 30);
    orientation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    use_grid_lines(orientation);

    // set_names is left out because it stands for a preset to apply, not for a stored index; it
    // has its own handler below. Qt calls slots in the order they were connected, so a box that is
    // bound here has updated the form before its extra handler below runs.
    bind_settings({start, colrow, reg_mark, rm_align});
    // A click on an orientation's angle opens it for editing.
    edit_column_on_click(orientation, 1);
    // show_table fills the table with signals blocked, so filling it does not come back here. The
    // row test protects the vector when the table has more rows than the job has angles. Row 0,
    // shown as number 1, is orientation[0].
    connect(orientation, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (column == 1 && row < static_cast<int>(form_.job.orientation.size())) {
            form_.job.orientation[row] = orientation->item(row, 1)->text();
        }
    });

    connect(centrebutton, &QPushButton::clicked, this,
            [this] { act([this] { centre_cards(form_, extras_); }); });
    connect(switch_button, &QPushButton::clicked, this, [this] { act([this] { switch_sheet(form_); }); });
    connect(max_button, &QPushButton::clicked, this,
            [this] { act([this] { maximum_fit(form_, extras_); }); });
    connect(orient_button, &QPushButton::clicked, this, [this] { act([this] { fill_orientation(form_); }); });
    connect(variable_height, &QCheckBox::toggled, this,
            [this](bool on) { act([this, on] { set_variable_height(form_, extras_, on); }); });
    connect(cut_stack, &QCheckBox::toggled, this, [this](bool on) {
        act([this, on] { set_cut_stack(form_, on); });
        // The box is read again because act may have changed it. Qt refuses focus to a disabled
        // widget, so pg_set takes it only if it has been enabled by now, which is the work of
        // show_form.
        if (cut_stack->isChecked()) {
            pg_set->setFocus();
        }
    });
    connect(set_names, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 means no choice, as init_defaults sets for a moment, and applies nothing.
        // After a real choice the sheet width is selected, ready to be typed over.
        if (index >= 0) {
            act([this] { apply_sheet_preset(form_, presets_, set_names->currentText()); });
            sheetx->selectAll();
            sheetx->setFocus();
        }
    });
    // Only the first file of a drop counts, here and in template_button_DropObject.
    template_button->accepts = [](const QStringList& files) {
        return file_type_pdf().matches(files.first());
    };
    template_button->dropped = [this](const QStringList& files) { template_button_DropObject(files); };
    connect(template_button, &QPushButton::clicked, this, &designer_layout_tab::template_button_Action);

    // Tab order follows this list and not the position on the page: cols, at height 211, comes
    // before sheetx, at 157. Captions are left out because they take no input.
    use_keyboard_order({cols,         rows,          cardx,      cardy,           printx,
                        printy,       gutterx,       guttery,    marginl,         marginb,
                        centrebutton, layout,        set_names,  template_button, sheetx,
                        sheety,       switch_button, max_button, auto_rotate,     variable_height,
                        reg_mark,     rm_height,     rm_width,   rm_align,        rm_offset,
                        bleed,        cut_stack,     pg_set,     orientation,     orient_button,
                        rm_stroke,    colrow,        start});
}

// The operation finishes before the change is reported, so whoever listens sees the form in its
// final state. Operations that return a result go through show_result instead.
void designer_layout_tab::act(const std::function<void()>& operation) {
    operation();
    report_change();
}

// The change is reported even after a failure, and before the message, so that the window is
// already up to date while the user reads it.
void designer_layout_tab::show_result(const result<void>& outcome) {
    report_change();
    if (!outcome) {
        current_prompter().message(outcome.message());
    }
}

void designer_layout_tab::init_defaults(const preset_list& presets) {
    // The presets are stored first, because the index change below runs the handler that reads
    // them.
    presets_ = presets;
    set_items(set_names, sheet_preset_rows(presets_));
    // set_items blocks signals and leaves row 0 current, so choosing row 0 again would raise
    // nothing. Going through -1 makes the next call a real change that applies the preset. With
    // "Custom" and two presets the count is 3 and row 1 is chosen; with "Custom" alone it is 0.
    set_names->setCurrentIndex(-1);
    set_names->setCurrentIndex(set_names->count() > 1 ? 1 : 0);
}

void designer_layout_tab::template_button_Action() {
    if (!form_.job.settings.layout) {
        return;
    }
    const QStringList files =
        current_prompter().open_files(QStringLiteral("Select the card template PDF"),
                                      file_type_pdf().name_filter(filter_case::with_capitals), false);
    // An empty list, as after a cancelled dialog, leaves the job alone and reports no change.
    if (!files.isEmpty()) {
        show_result(template_chosen(form_, extras_, files.first()));
    }
}

void designer_layout_tab::template_button_DropObject(const QStringList& files) {
    // The checks are repeated here because the method is public and can be called without the
    // button's accepts test. The empty test must come before first(), which needs at least one
    // file.
    if (!form_.job.settings.layout || files.isEmpty() || !file_type_pdf().matches(files.first())) {
        return;
    }
    show_result(template_dropped(form_, extras_, files.first()));
}

// Values are written with signals blocked, so that a refresh is not taken for an edit and does not
// start another round of changes.
void designer_layout_tab::show_form() {
    show_settings({start, colrow, reg_mark, rm_align});
    const bool on = form_.job.settings.layout;
    // The layout box is not in this list: once disabled, it could not be used to switch the layout
    // on again.
    for (QWidget* control : std::initializer_list<QWidget*>{
             sheetx,   sheety,          printx,          printy,        auto_rotate, cols,      rows,
             cardx,    cardy,           variable_height, gutterx,       guttery,     marginl,   marginb,
             bleed,    start,           colrow,          reg_mark,      rm_width,    rm_height, rm_offset,
             rm_align, template_button, max_button,      orient_button, orientation}) {
        control->setEnabled(on);
    }
    // This narrows what the loop has just set, so it must come after it. With the layout on and
    // reverse set, colrow stays enabled and start does not.
    start->setEnabled(on && !form_.job.settings.reverse);
    pg_set->setEnabled(on && form_.job.settings.cut_stack);
    // Switching the layout off forgets the maximum sizes and the variable height. The empty text
    // left behind shows the next call with the layout on that there are no figures yet, and "0.00"
    // is put in; figures already there are kept.
    if (!on) {
        extras_ = layout_extras{QString(), QString(), false};
    } else if (extras_.max_x.isEmpty()) {
        extras_.max_x = extras_.max_y = QStringLiteral("0.00");
    }
    max_x->setText(extras_.max_x);
    max_y->setText(extras_.max_y);
    {
        // Unblocked, setChecked would raise toggled and run set_variable_height as if the user had
        // clicked.
        const QSignalBlocker block(variable_height);
        variable_height->setChecked(extras_.variable_height);
    }
    std::vector<QStringList> angles;
    for (size_t i = 0; i < form_.job.orientation.size(); ++i) {
        angles.push_back({QString::number(i + 1), form_.job.orientation[i]});
    }
    show_table(orientation, angles);
}

} // namespace mergix
