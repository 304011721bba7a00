/*
 * Joins the three data widgets and the hidden options on one page and keeps them in step with the
 * job form. take_controls() moves each widget's controls onto the page, while the widget itself
 * stays behind, hidden, to handle their signals. Changes travel two ways: show_form() brings the
 * job's values to the controls, and the handlers write edits to form_ and then call
 * report_change(). A data-file action arrives through show_data_update(), which passes it on to
 * the form's editor state and the viewer. The viewer and the sort work on the same data_.records.
 */
#include "designer/designer_data_tab.h"

#include "base/file_types.h"
#include "base/prompter.h"
#include "data/constants_markers.h"
#include "data/data_sort.h"
#include "data/data_text_input.h"
#include "designer/mysql_export_window.h"

#include <QEvent>
#include <QSignalBlocker>

namespace mergix {

namespace {

constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;

} // namespace

// The order matters: the controls have to exist before they can be put in keyboard order, bound or
// connected.
designer_data_tab::designer_data_tab(job_form& form, data_source& data, const sql_settings& sql,
                                     QWidget* parent)
    : designer_tab(form, parent), data_(data), sql_(sql) {
    create_controls();
    set_keyboard_order();

    bind_settings({});
    connect(viewer->data_list, &QTableWidget::cellClicked, this,
            [this](int row, int) { form_.editor.data_crow = row; });
    connect(constants->konstants, &QTableWidget::cellChanged, this, &designer_data_tab::constants_edited);
    for (QPushButton* button : {constants->PushButton9, constants->PushButton10, constants->PushButton11}) {
        // Removing rows emits no cellChanged, so the buttons need their own connection. Qt calls
        // slots in the order they were connected, so this one runs after handlers the widget
        // connected while it was built, and reads the rows they leave.
        connect(button, &QPushButton::clicked, this, &designer_data_tab::constants_edited);
    }
    connect(sort_button, &QPushButton::clicked, this, &designer_data_tab::sort_button_Action);
    connect(PushButton12, &QPushButton::clicked, this, &designer_data_tab::PushButton12_Action);
    connect(reat_text, &QPushButton::clicked, this, &designer_data_tab::reat_text_Action);
    select_all_on_focus({qty_field_name, multiples});
}

void designer_data_tab::create_controls() {
    data_file = new data_file_widget;
    data_file->set_source(&data_);
    // Looked up in the job at each call, so the widget sees the current setting without being told
    // of changes.
    data_file->use_as_template = [this] { return form_.job.settings.use_as_template; };
    data_file->on_update = [this](const data_tab_update& u) { show_data_update(u); };
    viewer = new data_viewer_widget;
    viewer->set_records(&data_.records);
    constants = new constants_table_widget;
    for (QWidget* group : std::initializer_list<QWidget*>{data_file, viewer, constants}) {
        take_controls(group);
    }

    // The page's own controls, row by row from the top; all of them are made hidden and stay so.
    sort_fields = place(new QLineEdit, "sort_fields", 656, 67, 80, 22, hidden);
    sort_fields->setToolTip(QStringLiteral("1;2"));
    sort_button = place(new QPushButton(QStringLiteral("Sort")), "sort_button", 748, 68, 80, 20, hidden);
    PushButton12 = place(new QPushButton(QStringLiteral("SQL")), "PushButton12", 70, 92, 65, 20, hidden);
    field_label = place_label("field_label", QStringLiteral("Qty Field"), 508, 355, 59, 20, right, hidden);
    qty_field_name = place(new QLineEdit, "qty_field_name", 579, 355, 105, 22, hidden);
    qty_field_name->setAlignment(left);
    multiples_label =
        place_label("multiples_label", QStringLiteral("Multiples of"), 693, 355, 74, 20, left, hidden);
    multiples = place(new QLineEdit, "multiples", 776, 355, 54, 22, hidden);
    multiples->setAlignment(left);
    Label53 = place_label("Label53", QStringLiteral("Variable Marker"), 608, 405, 103, 20, right, hidden);
    // The markers and the missing-glyph text are plain texts: a marker such as "mm" stays as typed.
    var_start = place(new QLineEdit, "var_start", 714, 405, 40, 22, hidden);
    Label54 = place_label("Label54", QStringLiteral("End"), 759, 405, 24, 20, right, hidden);
    var_end = place(new QLineEdit, "var_end", 790, 405, 40, 22, hidden);
    ignore_linebreak = place(new QCheckBox(QStringLiteral("Ignore Line Breaks")), "ignore_linebreak", 615,
                             447, 144, 20, hidden);
    Label55 = place_label("Label55", QStringLiteral("Missing Glyph"), 606, 484, 103, 20, right, hidden);
    missing_glyph = place(new QLineEdit, "missing_glyph", 719, 484, 28, 22, hidden);
    for (QLineEdit* edit : {var_start, var_end, missing_glyph}) {
        edit->setAlignment(right);
    }
    reat_text =
        place(new QPushButton(QStringLiteral("Read text from file")), "reat_text", 70, 517, 135, 20, hidden);
    read_file_encoding = place(new QComboBox, "read_file_encoding", 213, 516, 120, 20, hidden);
    set_items(read_file_encoding, data_encoding_names());

    // Done after take_controls(), so that the tables and buttons taken from the three widgets are
    // on the page and included.
    for (QTableWidget* table : {viewer->data_list, constants->konstants}) {
        use_grid_lines(table);
    }
    // No button of the page answers Return on its own.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void designer_data_tab::take_controls(QWidget* group) {
    // Direct children only: the inner parts of a table or combo box have to stay inside it. The
    // list is a finished copy, so moving controls out of the group does not disturb the loop.
    const QList<QWidget*> controls = group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        const QRect r = control->geometry();
        // Read before the move, since a change of parent hides a widget. isVisibleTo() asks
        // whether the control would show if the group did; isVisible() would be false for all of
        // them, as the group is not on screen.
        const unsigned flags =
            (control->isVisibleTo(group) ? 0u : hidden) | (control->isEnabledTo(group) ? 0u : disabled);
        // The temporary Latin-1 name lives until place() returns.
        place(control, control->objectName().toLatin1().constData(), r.x(), r.y(), r.width(), r.height(),
              flags);
    }
    // The page becomes the owner of the emptied group. It must live on, because the signals of its
    // former controls still call its methods.
    group->setParent(this);
    group->hide();
}

// Tab moves through the page's controls in their designed order; hidden and disabled ones are passed over.
void designer_data_tab::set_keyboard_order() {
    data_file_widget& f = *data_file;
    data_viewer_widget& v = *viewer;
    constants_table_widget& k = *constants;
    use_keyboard_order(
        {v.data_list, v.view_data_button, v.view_rows,    f.data_button,    f.in_file_encoding, f.group,
         f.field_sep, k.PushButton11,     k.PushButton10, k.PushButton9,    read_file_encoding, reat_text,
         k.konstants, var_start,          var_end,        ignore_linebreak, missing_glyph,      v.row_number,
         f.text_sep,  v.edit_button,      v.BevelButton1, v.save_button,    qty_field_name,     multiples,
         sort_button, sort_fields,        PushButton12,   f.datafile_name});
}

void designer_data_tab::show_form() {
    show_settings({});
    // The table is left alone when it already holds the job's constants, so a refresh does not
    // rebuild it without need.
    if (constants->constants() != form_.job.constants) {
        // Filling the table emits cellChanged, and constants_edited() would then copy a
        // half-filled table into the job.
        const QSignalBlocker block(constants->konstants);
        constants->set_constants(form_.job.constants);
    }
}

// Takes over the whole table at each edit, so additions, changes and removals need no separate
// handling.
void designer_data_tab::constants_edited() {
    form_.job.constants = constants->constants();
    report_change();
}

// Sorting gives the record numbers new meanings: what was record 3 may now be record 1. The list
// is therefore filled again with all records, which also renews the viewer's row numbers.
void designer_data_tab::sort_button_Action() {
    sort_records(data_.records, sort_fields->text());
    viewer->view_all();
}

void designer_data_tab::PushButton12_Action() {
    show_sql_export(sql_, window());
}

// The first line of a text file into the Text cell of the current element row; without a current row there
// is no cell to write, so no file is asked for.
void designer_data_tab::reat_text_Action() {
    if (!valid_row(form_.job.elements, form_.editor.crow)) {
        return;
    }
    const QString path =
        current_prompter().open_files(QString(), file_type_data_text().name_filter(), false).value(0);
    if (path.isEmpty()) {
        return;
    }
    QString line;
    QString error;
    if (!read_first_line(path, read_file_encoding->currentText(), line, error)) {
        // The cell keeps its old text when the file cannot be read.
        current_prompter().message(error);
        return;
    }
    form_.set_cell(form_.editor.crow, col_text, line);
    report_change();
}

// The data-file widget has shown its own part of the update (file name, caption, grouping, separators).
void designer_data_tab::show_data_update(const data_tab_update& u) {
    if (u.field_menu) {
        form_.editor.field_names = *u.field_menu;
        // The old index belonged to the previous menu and may not exist in the new one, so the
        // choice returns to the first entry.
        form_.editor.field_name_index = 0;
    }
    if (u.field_menu_enabled) {
        form_.editor.field_names_enabled = *u.field_menu_enabled;
    }
    if (u.pg_qty) {
        form_.set_text(QStringLiteral("pg_qty"), *u.pg_qty);
    }
    // Has to come before view(), which reads this text to decide which records to show.
    if (u.view_rows) {
        viewer->view_rows->setText(*u.view_rows);
    }
    if (u.show_viewer) {
        viewer->view();
    }
    if (u.clear_separators) {
        viewer->row_number->clear();
        sort_fields->clear();
    }
    // Comes after the viewer is filled, so an update that asks for both ends with an empty list.
    // The form's copy of the clicked row is reset along with the viewer's own.
    if (u.clear_viewer) {
        viewer->clear_view();
        form_.editor.data_crow = -1;
    }
    if (u.focus_num_start && focus_num_start) {
        focus_num_start();
    }
    // Reported for every update, even one that carried no value for the form.
    report_change();
}

} // namespace mergix
