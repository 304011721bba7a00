#include "designer/designer_layout_tab.h"

#include "base/file_types.h"
#include "base/prompter.h"

namespace mergix {

designer_layout_tab::designer_layout_tab(job_form& form, QWidget* parent) : designer_tab(form, parent) {
    cols = place(new QLineEdit, "cols");
    rows = place(new QLineEdit, "rows");
    cardx = place(new measure_n, "cardx");
    cardy = place(new measure_n, "cardy");
    printx = place(new measure_n, "printx");
    printy = place(new measure_n, "printy");
    Label4 = place(new QLabel(QStringLiteral("Print Size")), "Label4");
    Label5 = place(new QLabel(QStringLiteral("Columns")), "Label5");
    Label42 = place(new QLabel(QStringLiteral("Rows")), "Label42");
    Label8 = place(new QLabel(QStringLiteral("X")), "Label8");
    gutterx = place(new measure_n, "gutterx");
    guttery = place(new measure_n, "guttery");
    marginl = place(new measure_n, "marginl");
    marginb = place(new measure_n, "marginb");
    Label10 = place(new QLabel(QStringLiteral("Gutter X")), "Label10");
    Label29 = place(new QLabel(QStringLiteral("Gutter Y")), "Label29");
    Label30 = place(new QLabel(QStringLiteral("Margin L")), "Label30");
    Label31 = place(new QLabel(QStringLiteral("Margin B")), "Label31");
    centrebutton = place(new QPushButton(QStringLiteral("<>")), "centrebutton");
    lunits1 = place(new QLabel(QStringLiteral("mm")), "lunits1");
    lunits2 = place(new QLabel(QStringLiteral("mm")), "lunits2");
    layout = place(new QCheckBox(QStringLiteral("LAYOUT")), "layout");
    set_names = place(new QComboBox, "set_names");
    template_button = place(new drop_button(QStringLiteral("Template")), "template_button");
    sheetx = place(new measure_n, "sheetx");
    sheety = place(new measure_n, "sheety");
    Label24 = place(new QLabel(QStringLiteral("Sheet Size")), "Label24");
    switch_button = place(new QPushButton(QStringLiteral("Switch")), "switch_button");
    max_x = place(new QLabel(QStringLiteral("0.00")), "max_x");
    max_y = place(new QLabel(QStringLiteral("0.00")), "max_y");
    max_button = place(new QPushButton(QStringLiteral("Maximum")), "max_button", hidden);
    auto_rotate = place(new QCheckBox(QStringLiteral("Auto Rotate")), "auto_rotate", hidden);
    variable_height = place(new QCheckBox(QStringLiteral("Variable Height")), "variable_height");
    reg_mark = place(new QComboBox, "reg_mark", hidden);
    rm_height = place(new measure, "rm_height", hidden);
    Label49 = place(new QLabel(QStringLiteral("Width & Height")), "Label49", hidden);
    rm_width = place(new measure, "rm_width", hidden);
    Label50 = place(new QLabel(QStringLiteral("Offset")), "Label50", hidden);
    rm_align = place(new QComboBox, "rm_align", hidden);
    Label51 = place(new QLabel(QStringLiteral("Registration Mark")), "Label51", hidden);
    lunits3 = place(new QLabel, "lunits3", hidden);
    rm_offset = place(new measure, "rm_offset", hidden);
    Label52 = place(new QLabel(QStringLiteral("Bleed")), "Label52", hidden);
    bleed = place(new measure, "bleed", hidden);
    cut_stack = place(new QCheckBox(QStringLiteral("Cut && Stack")), "cut_stack");
    pg_set = place(new QLineEdit, "pg_set");
    card_label = place(new QLabel(QStringLiteral("Pages / Set")), "card_label");
    card_label1 = place(new QLabel(QStringLiteral("Blank for all pages")), "card_label1");
    orientation = place(new QTableWidget, "orientation", hidden);
    orient_button = place(new QPushButton(QStringLiteral("Orientation")), "orient_button", hidden);
    Label59 = place(new QLabel(QStringLiteral("Stroke")), "Label59", hidden);
    rm_stroke = place(new measure, "rm_stroke", hidden);
    Label60 = place(new QLabel(QStringLiteral("Pts.")), "Label60", hidden);
    colrow = place(new QComboBox, "colrow", disabled);
    start = place(new QComboBox, "start", disabled);
    Label43 = place(new QLabel(QStringLiteral("Start")), "Label43");
    Label9 = place(new QLabel(QStringLiteral("Y")), "Label9");

    set_items(reg_mark, reg_mark_rows());
    set_items(rm_align, rm_align_rows());
    set_items(colrow, colrow_rows());
    set_items(start, start_rows());
    set_table_columns(orientation, {"No.", "Angle"});
    orientation->setSelectionMode(QAbstractItemView::SingleSelection);
    use_grid_lines(orientation);
    for (QLabel* label : {lunits1, lunits2, lunits3}) {
        label->setText(form_.job.unit);
    }

    bind_settings({start, colrow, reg_mark, rm_align});
    // A click on an orientation's angle opens it for editing.
    edit_column_on_click(orientation, 1);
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
        if (cut_stack->isChecked()) {
            pg_set->setFocus();
        }
    });
    connect(set_names, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            act([this] { apply_sheet_preset(form_, presets_, set_names->currentText()); });
            sheetx->selectAll();
            sheetx->setFocus();
        }
    });
    template_button->accepts = [](const QStringList& files) {
        return file_type_pdf().matches(files.first());
    };
    template_button->dropped = [this](const QStringList& files) { template_button_DropObject(files); };
    connect(template_button, &QPushButton::clicked, this, &designer_layout_tab::template_button_Action);
}

void designer_layout_tab::act(const std::function<void()>& operation) {
    operation();
    report_change();
}

void designer_layout_tab::show_result(const result<void>& outcome) {
    report_change();
    if (!outcome) {
        current_prompter().message(outcome.message());
    }
}

void designer_layout_tab::init_defaults(const preset_list& presets) {
    presets_ = presets;
    set_items(set_names, sheet_preset_rows(presets_));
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
    if (!files.isEmpty()) {
        show_result(template_chosen(form_, extras_, files.first()));
    }
}

void designer_layout_tab::template_button_DropObject(const QStringList& files) {
    if (!form_.job.settings.layout || files.isEmpty() || !file_type_pdf().matches(files.first())) {
        return;
    }
    show_result(template_dropped(form_, extras_, files.first()));
}

void designer_layout_tab::show_form() {
    show_settings({start, colrow, reg_mark, rm_align});
    const bool on = form_.job.settings.layout;
    for (QWidget* control : std::initializer_list<QWidget*>{
             sheetx,   sheety,          printx,          printy,        auto_rotate, cols,      rows,
             cardx,    cardy,           variable_height, gutterx,       guttery,     marginl,   marginb,
             bleed,    start,           colrow,          reg_mark,      rm_width,    rm_height, rm_offset,
             rm_align, template_button, max_button,      orient_button, orientation}) {
        control->setEnabled(on);
    }
    start->setEnabled(on && !form_.job.settings.reverse);
    pg_set->setEnabled(on && form_.job.settings.cut_stack);
    if (!on) {
        extras_ = layout_extras{QString(), QString(), false};
    } else if (extras_.max_x.isEmpty()) {
        extras_.max_x = extras_.max_y = QStringLiteral("0.00");
    }
    max_x->setText(extras_.max_x);
    max_y->setText(extras_.max_y);
    {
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
