#include "designer/designer_data_tab.h"

#include "data/data_text_input.h"

#include <QSignalBlocker>

namespace mergix {

designer_data_tab::designer_data_tab(job_form& form, data_source& data, QWidget* parent)
    : designer_tab(form, parent) {
    viewer = new data_viewer_widget;
    viewer->set_records(&data.records);
    place_in_grid(viewer, true);
    data_file = new data_file_widget;
    data_file->set_source(&data);
    data_file->use_as_template = [this] { return form_.job.settings.use_as_template; };
    data_file->on_update = [this](const data_tab_update& u) { show_data_update(u); };
    place_in_grid(data_file, true);
    constants = new constants_table_widget;
    constants->hide();
    place_in_grid(constants, true);
    read_file_encoding = place(new QComboBox, "read_file_encoding", hidden);
    reat_text = place(new QPushButton(QStringLiteral("Read text from file")), "reat_text", hidden);
    Label53 = place(new QLabel(QStringLiteral("Variable Marker")), "Label53", hidden);
    var_start = place(new measure, "var_start", hidden);
    Label54 = place(new QLabel(QStringLiteral("End")), "Label54", hidden);
    var_end = place(new measure, "var_end", hidden);
    ignore_linebreak = place(new QCheckBox(QStringLiteral("Ignore Line Breaks")), "ignore_linebreak", hidden);
    missing_glyph = place(new measure, "missing_glyph", hidden);
    Label55 = place(new QLabel(QStringLiteral("Missing Glyph")), "Label55", hidden);
    qty_field_name = place(new QLineEdit, "qty_field_name", hidden);
    field_label = place(new QLabel(QStringLiteral("Qty Field")), "field_label", hidden);
    multiples = place(new QLineEdit, "multiples", hidden);
    multiples_label = place(new QLabel(QStringLiteral("Multiples of")), "multiples_label", hidden);
    sort_button = place(new QPushButton(QStringLiteral("Sort")), "sort_button", hidden);
    sort_fields = place(new QLineEdit, "sort_fields", hidden);
    PushButton12 = place(new QPushButton(QStringLiteral("SQL")), "PushButton12", hidden);
    set_items(read_file_encoding, data_encoding_names());
    for (QTableWidget* table : {viewer->data_list, constants->konstants}) {
        use_grid_lines(table);
    }

    bind_settings({});
    connect(viewer->data_list, &QTableWidget::cellClicked, this,
            [this](int row, int) { form_.editor.data_crow = row; });
    connect(constants->konstants, &QTableWidget::cellChanged, this, &designer_data_tab::constants_edited);
    for (QPushButton* button : {constants->PushButton9, constants->PushButton10, constants->PushButton11}) {
        connect(button, &QPushButton::clicked, this, &designer_data_tab::constants_edited);
    }
}

void designer_data_tab::show_form() {
    show_settings({});
    if (constants->constants() != form_.job.constants) {
        const QSignalBlocker block(constants->konstants);
        constants->set_constants(form_.job.constants);
    }
}

void designer_data_tab::constants_edited() {
    form_.job.constants = constants->constants();
    report_change();
}

// The data-file widget has shown its own part of the update (file name, caption, grouping, separators).
void designer_data_tab::show_data_update(const data_tab_update& u) {
    if (u.field_menu) {
        form_.editor.field_names = *u.field_menu;
        form_.editor.field_name_index = 0;
    }
    if (u.field_menu_enabled) {
        form_.editor.field_names_enabled = *u.field_menu_enabled;
    }
    if (u.pg_qty) {
        form_.set_text(QStringLiteral("pg_qty"), *u.pg_qty);
    }
    if (u.view_rows) {
        viewer->view_rows->setText(*u.view_rows);
    }
    if (u.clear_separators) {
        viewer->row_number->clear();
        sort_fields->clear();
    }
    if (u.clear_viewer) {
        viewer->clear_view();
        form_.editor.data_crow = -1;
    }
    if (u.focus_num_start && focus_num_start) {
        focus_num_start();
    }
    report_change();
}

} // namespace mergix
