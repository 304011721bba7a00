#include "designer/designer_layout_tab.h"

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
    template_button = place(new QPushButton(QStringLiteral("Template")), "template_button");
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
}

void designer_layout_tab::show_form() {
    show_settings({start, colrow, reg_mark, rm_align});
    std::vector<QStringList> angles;
    for (size_t i = 0; i < form_.job.orientation.size(); ++i) {
        angles.push_back({QString::number(i + 1), form_.job.orientation[i]});
    }
    show_table(orientation, angles);
}

} // namespace mergix
