#include "designer/designer_elements_tab.h"

#include "designer/row_operations.h"
#include "job/element_kinds.h"
#include "job/element_table.h"
#include "ui/common/text_input_dialog.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

namespace mergix {

namespace {

QStringList picker_names(const std::vector<picker_row>& rows) {
    QStringList names;
    for (const picker_row& row : rows) {
        names << row.name;
    }
    return names;
}

void set_index(QComboBox* box, int index) {
    const QSignalBlocker block(box);
    box->setCurrentIndex(index);
}

} // namespace

designer_elements_tab::designer_elements_tab(job_form& form, std::initializer_list<QWidget*> leading,
                                             QWidget* parent)
    : designer_tab(form, parent) {
    // Long texts are edited in the shared text dialog, which hands the text back unchanged on CANCEL.
    text_dialog = [this](const QString& text) -> std::optional<QString> {
        return ask_user_input(text, this);
    };
    create_controls(leading);
    connect_controls();
}

void designer_elements_tab::create_controls(std::initializer_list<QWidget*> leading) {
    for (QWidget* widget : leading) {
        place_in_grid(widget);
    }
    filter = place(new QLineEdit, "filter");
    Label1 = place(new QLabel(QStringLiteral("Data Filter")), "Label1");
    Label11 = place(new QLabel(QStringLiteral(
                        "Drop pdf files into the above button or Click the button to select pdf files")),
                    "Label11");
    Canvas1 = place(new QWidget, "Canvas1");
    Label12 = place(new QLabel(QStringLiteral("Text Color")), "Label12");
    Label19 = place(new QLabel(QStringLiteral("Suffix Text")), "Label19");
    prefix_text = place(new QLineEdit, "prefix_text");
    Label20 = place(new QLabel(QStringLiteral("Prefix Text")), "Label20");
    num_start = place(new QLineEdit, "num_start");
    Label23 = place(new QLabel(QStringLiteral("Start")), "Label23");
    qty_label = place(new QLabel(QStringLiteral("Qty")), "qty_label");
    pg_qty = place(new QLineEdit, "pg_qty");
    digits = place(new QLineEdit, "digits");
    Label22 = place(new QLabel(QStringLiteral("Min. Digits")), "Label22");
    pg_no = place(new page_list, "pg_no");
    text_col = place(new QLineEdit, "text_col", hidden);
    fill_opacity = place(new QLineEdit, "fill_opacity");
    stroke_color_picker = place(new QComboBox, "stroke_color_picker");
    stroke_opacity = place(new QLineEdit, "stroke_opacity");
    stroke_opacity_slider = place(new QSlider(Qt::Horizontal), "stroke_opacity_slider");
    stroke_col = place(new QLineEdit, "stroke_col", hidden);
    stroke_width = place(new QLineEdit, "stroke_width");
    of_pages = place(new QCheckBox(QStringLiteral("of pages")), "of_pages");
    pg_label = place(new QLabel(QStringLiteral("e.g. All or Even or Odd or 1,5-10,12 etc.")), "pg_label");
    variable_type = place(new QComboBox, "variable_type");
    text_color_picker = place(new QComboBox, "text_color_picker");
    fill_opacity_slider = place(new QSlider(Qt::Horizontal), "fill_opacity_slider");
    variable_box = place(new QTableWidget, "variable_box");
    PushButton1 = place(new QPushButton(QStringLiteral("+")), "PushButton1");
    PushButton2 = place(new QPushButton(QStringLiteral("-")), "PushButton2");
    PushButton3 = place(new QPushButton(QStringLiteral("New")), "PushButton3");
    Label35 = place(new QLabel(QStringLiteral("Blank-centre, Negative-distance from right/top")), "Label35");
    suffix_text = place(new QLineEdit, "suffix_text");
    Label14 = place(new QLabel(QStringLiteral("Font")), "Label14");
    font_name = place(new QComboBox, "font_name");
    auto_label = place(new QLabel(QStringLiteral(
                           "[$number], [$enumber], [$page], [$pagefb], [$stack], [$row], [$col], [$infile], "
                           "[$datafile], [$outfile], [$save], [$restore], [$all], [$reset]")),
                       "auto_label");
    field_names = place(new QComboBox, "field_names");
    PushButton4 = place(new QPushButton(QStringLiteral("++")), "PushButton4");
    save_settings = place(new QPushButton(QStringLiteral("Save")), "save_settings");
    load_settings = place(new QPushButton(QStringLiteral("Load")), "load_settings");
    Label21 = place(new QLabel(QStringLiteral("Settings")), "Label21");
    vtext_align = place(new QComboBox, "vtext_align");
    gradient_box = place(new QTableWidget, "gradient_box", hidden);
    ang_rad = place(new QLineEdit, "ang_rad", hidden | disabled);
    ang_menu = place(new QComboBox, "ang_menu", hidden | disabled);
    Radial = place(new QCheckBox(QStringLiteral("Radial")), "Radial", hidden | disabled);
    linear = place(new QCheckBox(QStringLiteral("Linear")), "linear", hidden | disabled);
    PushButton7 = place(new QPushButton(QStringLiteral("C")), "PushButton7", hidden);
    Label36 = place(new QLabel(QStringLiteral("Gradient")), "Label36", hidden);
    gr_del = place(new QPushButton(QStringLiteral("-")), "gr_del", hidden);
    gr_add = place(new QPushButton(QStringLiteral("+")), "gr_add", hidden);
    font_type = place(new QComboBox, "font_type");
    skip = place(new QLineEdit, "skip");
    Label37 = place(new QLabel(QStringLiteral("Skip")), "Label37");
    Label27 = place(new QLabel(QStringLiteral("Text & Stroke Opacity")), "Label27");
    ang_rad_label = place(new QLabel(QStringLiteral("Angle")), "ang_rad_label", hidden);
    over_print = place(new QCheckBox(QStringLiteral("Over Print")), "over_print", hidden);
    Label15 = place(new QLabel(QStringLiteral("Pages")), "Label15");
    use_as_template =
        place(new QCheckBox(QStringLiteral("Use selected page as Template")), "use_as_template");
    number_selected = place(new QCheckBox(QStringLiteral("Number only selected pages")), "number_selected");
    Label40 = place(new QLabel(QStringLiteral("S - Font Size, B - Border, G - Gap")), "Label40");
    xy_step = place(new QLineEdit, "xy_step");
    place_template = place(new QCheckBox(QStringLiteral("Place Template")), "place_template");
    variable_header = place(new QComboBox, "variable_header");
    function_names = place(new QComboBox, "function_names", hidden);
    Label44 = place(new QLabel(QStringLiteral("Functions")), "Label44", hidden);
    stroke_label = place(new QLabel(QStringLiteral("Stroke Color")), "stroke_label");
    text_label = place(new QLabel, "text_label");
    old_script = place(new QCheckBox(QStringLiteral("Old")), "old_script");
    save_number = place(new QCheckBox(QStringLiteral("Save Number")), "save_number");
    qty_label1 = place(new QLabel(QStringLiteral("Qty / File")), "qty_label1");
    reverse = place(new QCheckBox(QStringLiteral("Back")), "reverse");
    qty_per_file = place(new QLineEdit, "qty_per_file");
    text_styles = place(new QComboBox, "text_styles", hidden);
    mtext_align = place(new QComboBox, "mtext_align");
    htext_align = place(new QComboBox, "htext_align");

    UpDownArrows1.box = new QWidget(this);
    UpDownArrows1.box->setObjectName(QStringLiteral("UpDownArrows1"));
    auto* arrows = new QVBoxLayout(UpDownArrows1.box);
    UpDownArrows1.up = new QToolButton;
    UpDownArrows1.up->setArrowType(Qt::UpArrow);
    UpDownArrows1.down = new QToolButton;
    UpDownArrows1.down->setArrowType(Qt::DownArrow);
    arrows->addWidget(UpDownArrows1.up);
    arrows->addWidget(UpDownArrows1.down);
    grid_->addWidget(UpDownArrows1.box, next_free_row(), 0);

    set_items(variable_type, element_catalogue());
    set_items(vtext_align, vtext_align_rows());
    set_items(mtext_align, mtext_align_rows());
    set_items(htext_align, htext_align_rows());
    set_items(ang_menu, ang_menu_rows());
    set_items(variable_header, {"Variable", "Header"});
    set_items(function_names, {"Select Function"});
    set_items(font_name, form_.font_names);
    set_items(font_type, form_.font_styles);
    set_items(text_color_picker, picker_names(form_.fill_rows));
    set_items(stroke_color_picker, picker_names(form_.stroke_rows));
    variable_type->setCurrentIndex(0);
    set_table_columns(variable_box, form_.editor.view.headings);
    variable_box->setSelectionBehavior(QAbstractItemView::SelectRows);
    variable_box->setSelectionMode(QAbstractItemView::ExtendedSelection);
    set_table_columns(gradient_box, {"Color", "Loc"});
    gradient_box->setSelectionBehavior(QAbstractItemView::SelectRows);
    gradient_box->setSelectionMode(QAbstractItemView::SingleSelection);
    for (QTableWidget* table : {variable_box, gradient_box}) {
        use_grid_lines(table);
    }
    for (QSlider* slider : {fill_opacity_slider, stroke_opacity_slider}) {
        slider->setRange(0, 100);
        slider->setSingleStep(1);
        slider->setPageStep(20);
        slider->setTracking(true);
    }
    xy_step->setText(QStringLiteral("0,0"));
}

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
    connect(variable_box, &QTableWidget::cellChanged, this, [this](int row, int column) {
        form_.edit_cell(row, column, variable_box->item(row, column)->text());
        report_change();
    });
    connect(UpDownArrows1.up, &QToolButton::clicked, this, [this] {
        form_.move_up();
        report_change();
    });
    connect(UpDownArrows1.down, &QToolButton::clicked, this, [this] {
        form_.move_down();
        report_change();
    });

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
    connect(ang_rad, &QLineEdit::textChanged, this, [this](const QString& text) { form_.set_ang_rad(text); });
    // A click on a position opens it for editing; the row is selected.
    edit_column_on_click(gradient_box, 1);
    connect(gradient_box, &QTableWidget::itemSelectionChanged, this,
            [this] { form_.editor.gradient.selected = gradient_box->currentRow(); });
    connect(gradient_box, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (column == 1) {
            form_.set_stop_position(row, gradient_box->item(row, 1)->text());
        }
    });
}

void designer_elements_tab::show_form() {
    show_settings({font_name, font_type});
    show_style();
    show_elements();
}

void designer_elements_tab::show_style() {
    const job_form& f = form_;
    set_index(text_color_picker, f.job.settings.text_color_picker);
    set_index(stroke_color_picker, f.job.settings.stroke_color_picker);
    for (const auto& [slider, value] : {std::pair{fill_opacity_slider, f.editor.fill_opacity_slider},
                                        std::pair{stroke_opacity_slider, f.editor.stroke_opacity_slider}}) {
        const QSignalBlocker block(slider);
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
        const QSignalBlocker block(gradient_box);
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
    text_label->setText(v.text_label);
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
    QStringList shown;
    for (int i = 0; i < field_names->count(); ++i) {
        shown << field_names->itemText(i);
    }
    if (shown != f.editor.field_names) {
        set_items(field_names, f.editor.field_names);
    }
    set_index(field_names, f.editor.field_name_index);
    field_names->setEnabled(f.editor.field_names_enabled);
}

void designer_elements_tab::show_elements() {
    std::vector<QStringList> rows;
    for (const element_row& row : form_.job.elements) {
        rows.push_back(QStringList(row.begin(), row.end()));
    }
    show_table(variable_box, rows, col_x, col_leading);
    const QSignalBlocker block(variable_box);
    variable_box->setHorizontalHeaderLabels(form_.editor.view.headings);
    std::vector<int> wanted;
    for (int row : form_.editor.selection) {
        if (row >= 0 && row < variable_box->rowCount()) {
            wanted.push_back(row);
        }
    }
    if (wanted.empty() && form_.editor.list_index >= 0 &&
        form_.editor.list_index < variable_box->rowCount()) {
        wanted.push_back(form_.editor.list_index);
    }
    std::vector<int> shown;
    for (const QModelIndex& index : variable_box->selectionModel()->selectedRows()) {
        shown.push_back(index.row());
    }
    std::sort(shown.begin(), shown.end());
    if (shown != wanted) {
        QItemSelection selection;
        for (int row : wanted) {
            selection.select(variable_box->model()->index(row, 0),
                             variable_box->model()->index(row, variable_box->columnCount() - 1));
        }
        variable_box->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    if (form_.editor.list_index >= 0 && form_.editor.list_index < variable_box->rowCount() &&
        variable_box->currentRow() != form_.editor.list_index) {
        variable_box->selectionModel()->setCurrentIndex(
            variable_box->model()->index(form_.editor.list_index, 0), QItemSelectionModel::NoUpdate);
    }
}

void designer_elements_tab::PushButton1_Action() {
    const added_row added = add_element_row(form_, variable_type->currentText());
    if (reset_measuring) {
        reset_measuring();
    }
    report_change();
    if (added.edit_column >= 0) {
        variable_box->editItem(variable_box->item(added.row, added.edit_column));
    }
}

void designer_elements_tab::PushButton2_Action() {
    delete_selected_rows(form_);
    if (reset_measuring) {
        reset_measuring();
    }
    report_change();
}

void designer_elements_tab::PushButton3_Action() {
    reset_job(form_);
    variable_type->setCurrentIndex(variable_type->findText(QStringLiteral("Text")));
    report_change();
}

void designer_elements_tab::PushButton4_Action() {
    duplicate_selected_rows(form_);
    report_change();
}

void designer_elements_tab::variable_box_CellClick(int row, int column) {
    const cell_action action = form_.cell_click(row, column);
    report_change();
    if (action == cell_action::edit_in_place) {
        variable_box->editItem(variable_box->item(row, column));
    } else if (action == cell_action::edit_in_dialog) {
        if (const auto text = text_dialog(form_.job.elements[row][column])) {
            form_.set_cell(row, column, *text);
            report_change();
        }
    }
}

} // namespace mergix
