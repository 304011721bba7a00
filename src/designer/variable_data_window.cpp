#include "designer/variable_data_window.h"

#include "base/number_text.h"
#include "base/product.h"
#include "base/prompter.h"
#include "base/yes_no.h"
#include "designer/data_file_widget.h"
#include "designer/designer_tool.h"
#include "designer/job_script.h"
#include "generator/generation_run.h"
#include "generator/run_start.h"
#include "job/data_check.h"
#include "job/element_kinds.h"
#include "print/spot_colors.h"
#include "ui/common/cmyk_values_dialog.h"
#include "ui/common/text_input_dialog.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <cmath>
#include <type_traits>

namespace mergix {

namespace {

enum : unsigned { hidden = 1, disabled = 2, read_only = 4 };

const QStringList encodings = {"UTF8", "UTF16", "ASCII", "MacRoman", "WindowsLatin1"};

void set_table_columns(QTableWidget* table, const QStringList& headings) {
    table->setColumnCount(static_cast<int>(headings.size()));
    table->setHorizontalHeaderLabels(headings);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void set_items(QComboBox* box, const QStringList& items) {
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
}

QStringList picker_names(const std::vector<picker_row>& rows) {
    QStringList names;
    for (const picker_row& row : rows) {
        names << row.name;
    }
    return names;
}

// The lists of the designer draw their grid as a thin black line along the left and the top edge of every
// cell; the neighbouring cells' lines close it.
class grid_line_delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QPen(Qt::black, 0.25));
        const QRect r = option.rect;
        painter->drawLine(r.topLeft(), r.bottomLeft());
        painter->drawLine(r.topLeft(), r.topRight());
        painter->restore();
    }
};

} // namespace

// ---------------------------------------------------------------- preview lines

preview_line::preview_line(int index, QWidget* parent) : QFrame(parent), index_(index) {
    setFrameShape(QFrame::Box);
    setStyleSheet(QStringLiteral("color: black; background: black;"));
    hide();
}

void preview_line::set_points(int x1, int y1, int x2, int y2) {
    setGeometry(std::min(x1, x2), std::min(y1, y2), std::max(1, std::abs(x2 - x1)),
                std::max(1, std::abs(y2 - y1)));
    show();
}

// ---------------------------------------------------------------- construction

variable_data::variable_data(program_settings& settings, QWidget* parent) : tool_window(settings, parent) {
    setObjectName(QStringLiteral("variable_data"));
    setWindowTitle(QStringLiteral("Variable Data"));
    // Long texts are edited in the shared text dialog, which hands the text back unchanged on CANCEL.
    text_dialog = [this](const QString& text) -> std::optional<QString> {
        return ask_user_input(text, this);
    };
    create_controls();
    set_measure_unit(settings.pref_unit);
    Event_Open();
    connect_controls();
    show_form();
}

variable_data::~variable_data() {
    create_variable.wait();
}

template <class W>
W* variable_data::place(W* widget, int tab, const char* name, unsigned flags) {
    widget->setObjectName(QLatin1String(name));
    QGridLayout* grid = grids_[tab];
    int& next = grid_next_[tab];
    constexpr int columns = 4;
    if constexpr (std::is_base_of_v<QTableWidget, W>) {
        const int row = (next + columns - 1) / columns;
        grid->addWidget(widget, row, 0, 1, columns);
        next = (row + 1) * columns;
    } else {
        grid->addWidget(widget, next / columns, next % columns);
        ++next;
    }
    if constexpr (std::is_base_of_v<QLineEdit, W>) {
        widget->setReadOnly(flags & read_only);
    }
    widget->setVisible(!(flags & hidden));
    widget->setEnabled(!(flags & disabled));
    return widget;
}

void variable_data::create_controls() {
    auto* outer = new QVBoxLayout(this);
    TabPanel1 = new QTabWidget;
    TabPanel1->setObjectName(QStringLiteral("TabPanel1"));
    outer->addWidget(TabPanel1);
    auto* footer = new QWidget;
    grids_[0] = new QGridLayout(footer);
    outer->addWidget(footer);
    const QStringList tabs = {"VARIABLE SETTING", "VIEW TEMPLATE", "SELECT / VIEW DATA", "PRINT LAYOUT"};
    for (int i = 0; i < 4; ++i) {
        auto* page = new QWidget;
        grids_[i + 1] = new QGridLayout(page);
        TabPanel1->addTab(page, tabs[i]);
    }

    help_button = place(new QPushButton(QStringLiteral("HELP")), 0, "help_button", 0);
    copyright_label = place(new QLabel, 0, "copyright_label", 0);
    script_button = place(new QPushButton(QStringLiteral("SCRIPT")), 0, "script_button", hidden);
    action_button = place(new drop_button(QStringLiteral("Variable Data")), 1, "action_button", 0);
    progress = place(new QProgressBar, 1, "progress", 0);
    filter = place(new QLineEdit, 1, "filter", 0);
    Label1 = place(new QLabel(QStringLiteral("Data Filter")), 1, "Label1", 0);
    Label11 = place(new QLabel(QStringLiteral(
                        "Drop pdf files into the above button or Click the button to select pdf files")),
                    1, "Label11", 0);
    Canvas1 = place(new QWidget, 1, "Canvas1", 0);
    Label12 = place(new QLabel(QStringLiteral("Text Color")), 1, "Label12", 0);
    Label19 = place(new QLabel(QStringLiteral("Suffix Text")), 1, "Label19", 0);
    prefix_text = place(new QLineEdit, 1, "prefix_text", 0);
    Label20 = place(new QLabel(QStringLiteral("Prefix Text")), 1, "Label20", 0);
    num_start = place(new QLineEdit, 1, "num_start", 0);
    Label23 = place(new QLabel(QStringLiteral("Start")), 1, "Label23", 0);
    qty_label = place(new QLabel(QStringLiteral("Qty")), 1, "qty_label", 0);
    pg_qty = place(new QLineEdit, 1, "pg_qty", 0);
    digits = place(new QLineEdit, 1, "digits", 0);
    Label22 = place(new QLabel(QStringLiteral("Min. Digits")), 1, "Label22", 0);
    pg_no = place(new QLineEdit, 1, "pg_no", 0);
    text_col = place(new QLineEdit, 1, "text_col", hidden);
    fill_opacity = place(new QLineEdit, 1, "fill_opacity", 0);
    stroke_color_picker = place(new QComboBox, 1, "stroke_color_picker", 0);
    stroke_opacity = place(new QLineEdit, 1, "stroke_opacity", 0);
    stroke_opacity_slider = place(new QSlider(Qt::Horizontal), 1, "stroke_opacity_slider", 0);
    stroke_col = place(new QLineEdit, 1, "stroke_col", hidden);
    stroke_width = place(new QLineEdit, 1, "stroke_width", 0);
    of_pages = place(new QCheckBox(QStringLiteral("of pages")), 1, "of_pages", 0);
    pg_label =
        place(new QLabel(QStringLiteral("e.g. All or Even or Odd or 1,5-10,12 etc.")), 1, "pg_label", 0);
    variable_type = place(new QComboBox, 1, "variable_type", 0);
    text_color_picker = place(new QComboBox, 1, "text_color_picker", 0);
    fill_opacity_slider = place(new QSlider(Qt::Horizontal), 1, "fill_opacity_slider", 0);
    variable_box = place(new QTableWidget, 1, "variable_box", 0);
    PushButton1 = place(new QPushButton(QStringLiteral("+")), 1, "PushButton1", 0);
    PushButton2 = place(new QPushButton(QStringLiteral("-")), 1, "PushButton2", 0);
    PushButton3 = place(new QPushButton(QStringLiteral("New")), 1, "PushButton3", 0);
    Label35 =
        place(new QLabel(QStringLiteral("Blank-centre, Negative-distance from right/top")), 1, "Label35", 0);
    suffix_text = place(new QLineEdit, 1, "suffix_text", 0);
    Label14 = place(new QLabel(QStringLiteral("Font")), 1, "Label14", 0);
    font_name = place(new QComboBox, 1, "font_name", 0);
    auto_label = place(new QLabel(QStringLiteral(
                           "[$number], [$enumber], [$page], [$pagefb], [$stack], [$row], [$col], [$infile], "
                           "[$datafile], [$outfile], [$save], [$restore], [$all], [$reset]")),
                       1, "auto_label", 0);
    field_names = place(new QComboBox, 1, "field_names", 0);
    PushButton4 = place(new QPushButton(QStringLiteral("++")), 1, "PushButton4", 0);
    save_settings = place(new QPushButton(QStringLiteral("Save")), 1, "save_settings", 0);
    load_settings = place(new QPushButton(QStringLiteral("Load")), 1, "load_settings", 0);
    Label21 = place(new QLabel(QStringLiteral("Settings")), 1, "Label21", 0);
    vtext_align = place(new QComboBox, 1, "vtext_align", 0);
    gradient_box = place(new QTableWidget, 1, "gradient_box", hidden);
    ang_rad = place(new QLineEdit, 1, "ang_rad", hidden | disabled);
    ang_menu = place(new QComboBox, 1, "ang_menu", hidden | disabled);
    Radial = place(new QCheckBox(QStringLiteral("Radial")), 1, "Radial", hidden | disabled);
    linear = place(new QCheckBox(QStringLiteral("Linear")), 1, "linear", hidden | disabled);
    PushButton7 = place(new QPushButton(QStringLiteral("C")), 1, "PushButton7", hidden);
    Label36 = place(new QLabel(QStringLiteral("Gradient")), 1, "Label36", hidden);
    gr_del = place(new QPushButton(QStringLiteral("-")), 1, "gr_del", hidden);
    gr_add = place(new QPushButton(QStringLiteral("+")), 1, "gr_add", hidden);
    font_type = place(new QComboBox, 1, "font_type", 0);
    skip = place(new QLineEdit, 1, "skip", 0);
    Label37 = place(new QLabel(QStringLiteral("Skip")), 1, "Label37", 0);
    Label27 = place(new QLabel(QStringLiteral("Text & Stroke Opacity")), 1, "Label27", 0);
    anchor = place(new QComboBox, 2, "anchor", disabled);
    zoom = place(new QSlider(Qt::Horizontal), 2, "zoom", 0);
    live = place(new QCheckBox(QStringLiteral("LIve Zoom")), 2, "live", 0);
    px_1 = place(new QLineEdit, 2, "px_1", read_only);
    py_1 = place(new QLineEdit, 2, "py_1", read_only);
    px_2 = place(new QLineEdit, 2, "px_2", read_only);
    py_2 = place(new QLineEdit, 2, "py_2", read_only);
    px_3 = place(new QLineEdit, 2, "px_3", read_only);
    py_3 = place(new QLineEdit, 2, "py_3", read_only);
    p1_label = place(new QLabel(QStringLiteral("Point 1")), 2, "p1_label", 0);
    p2_label = place(new QLabel(QStringLiteral("Point 2")), 2, "p2_label", 0);
    Label6 = place(new QLabel(QStringLiteral("Distance")), 2, "Label6", 0);
    px_0 = place(new QLineEdit, 2, "px_0", read_only);
    py_0 = place(new QLineEdit, 2, "py_0", read_only);
    Label7 = place(new QLabel(QStringLiteral("Paper Size")), 2, "Label7", 0);
    clear_button = place(new QPushButton(QStringLiteral("C")), 2, "clear_button", 0);
    hor = place(new QScrollBar(Qt::Horizontal), 2, "hor", 0);
    ver = place(new QScrollBar(Qt::Vertical), 2, "ver", 0);
    view_res = place(new QLineEdit, 2, "view_res", 0);
    Label13 = place(new QLabel(QStringLiteral("Resolution")), 2, "Label13", 0);
    pdf_file1 = place(new QLineEdit, 2, "pdf_file1", disabled);
    Label2 = place(new QLabel(QStringLiteral("PDF Filename")), 2, "Label2", 0);
    page_field = place(new QLineEdit, 2, "page_field", 0);
    Prev_button = place(new QPushButton(QStringLiteral("<")), 2, "Prev_button", 0);
    first_button = place(new QPushButton(QStringLiteral("<<")), 2, "first_button", 0);
    next_button = place(new QPushButton(QStringLiteral(">")), 2, "next_button", 0);
    last_button = place(new QPushButton(QStringLiteral(">>")), 2, "last_button", 0);
    go_button = place(new QPushButton(QStringLiteral("GO")), 2, "go_button", 0);
    unit_label = place(new QLabel(QStringLiteral("Units : mm")), 2, "unit_label", 0);
    Label28 = place(new QLabel(QStringLiteral(
                        "Drop pdf files into the above button or Click the button to select pdf files")),
                    2, "Label28", 0);
    pdf_view_button = place(new QPushButton(QStringLiteral("Select PDF")), 2, "pdf_view_button", 0);
    Label38 = place(new QLabel(QStringLiteral("X")), 2, "Label38", 0);
    Label39 = place(new QLabel(QStringLiteral("Y")), 2, "Label39", 0);
    measure_mode = place(new QComboBox, 2, "measure_mode", 0);
    pdf_canvas = place(new QWidget, 2, "pdf_canvas", 0);
    ang_rad_label = place(new QLabel(QStringLiteral("Angle")), 1, "ang_rad_label", hidden);
    over_print = place(new QCheckBox(QStringLiteral("Over Print")), 1, "over_print", hidden);
    Label15 = place(new QLabel(QStringLiteral("Pages")), 1, "Label15", 0);
    use_as_template =
        place(new QCheckBox(QStringLiteral("Use selected page as Template")), 1, "use_as_template", 0);
    number_selected =
        place(new QCheckBox(QStringLiteral("Number only selected pages")), 1, "number_selected", 0);
    Label40 = place(new QLabel(QStringLiteral("S - Font Size, B - Border, G - Gap")), 1, "Label40", 0);
    PushButton8 = place(new QPushButton(QStringLiteral("Button")), 2, "PushButton8", hidden);
    xy_step = place(new QLineEdit, 1, "xy_step", 0);
    cols = place(new QLineEdit, 4, "cols", 0);
    rows = place(new QLineEdit, 4, "rows", 0);
    cardx = place(new measure_n, 4, "cardx", 0);
    cardy = place(new measure_n, 4, "cardy", 0);
    printx = place(new measure_n, 4, "printx", 0);
    printy = place(new measure_n, 4, "printy", 0);
    Label4 = place(new QLabel(QStringLiteral("Print Size")), 4, "Label4", 0);
    Label5 = place(new QLabel(QStringLiteral("Columns")), 4, "Label5", 0);
    Label42 = place(new QLabel(QStringLiteral("Rows")), 4, "Label42", 0);
    Label8 = place(new QLabel(QStringLiteral("X")), 4, "Label8", 0);
    gutterx = place(new measure_n, 4, "gutterx", 0);
    guttery = place(new measure_n, 4, "guttery", 0);
    marginl = place(new measure_n, 4, "marginl", 0);
    marginb = place(new measure_n, 4, "marginb", 0);
    Label10 = place(new QLabel(QStringLiteral("Gutter X")), 4, "Label10", 0);
    Label29 = place(new QLabel(QStringLiteral("Gutter Y")), 4, "Label29", 0);
    Label30 = place(new QLabel(QStringLiteral("Margin L")), 4, "Label30", 0);
    Label31 = place(new QLabel(QStringLiteral("Margin B")), 4, "Label31", 0);
    centrebutton = place(new QPushButton(QStringLiteral("<>")), 4, "centrebutton", 0);
    lunits1 = place(new QLabel(QStringLiteral("mm")), 4, "lunits1", 0);
    lunits2 = place(new QLabel(QStringLiteral("mm")), 4, "lunits2", 0);
    layout = place(new QCheckBox(QStringLiteral("LAYOUT")), 4, "layout", 0);
    set_names = place(new QComboBox, 4, "set_names", 0);
    template_button = place(new QPushButton(QStringLiteral("Template")), 4, "template_button", 0);
    place_template = place(new QCheckBox(QStringLiteral("Place Template")), 1, "place_template", 0);
    sheetx = place(new measure_n, 4, "sheetx", 0);
    sheety = place(new measure_n, 4, "sheety", 0);
    Label24 = place(new QLabel(QStringLiteral("Sheet Size")), 4, "Label24", 0);
    switch_button = place(new QPushButton(QStringLiteral("Switch")), 4, "switch_button", 0);
    max_x = place(new QLabel(QStringLiteral("0.00")), 4, "max_x", 0);
    max_y = place(new QLabel(QStringLiteral("0.00")), 4, "max_y", 0);
    variable_header = place(new QComboBox, 1, "variable_header", 0);
    max_button = place(new QPushButton(QStringLiteral("Maximum")), 4, "max_button", hidden);
    function_names = place(new QComboBox, 1, "function_names", hidden);
    Label44 = place(new QLabel(QStringLiteral("Functions")), 1, "Label44", hidden);
    enter_x = place(new QCheckBox(QStringLiteral("Enter X")), 2, "enter_x", 0);
    enter_y = place(new QCheckBox(QStringLiteral("Enter Y")), 2, "enter_y", 0);
    auto_rotate = place(new QCheckBox(QStringLiteral("Auto Rotate")), 4, "auto_rotate", hidden);
    stroke_label = place(new QLabel(QStringLiteral("Stroke Color")), 1, "stroke_label", 0);
    variable_height = place(new QCheckBox(QStringLiteral("Variable Height")), 4, "variable_height", 0);
    reg_mark = place(new QComboBox, 4, "reg_mark", hidden);
    rm_height = place(new measure, 4, "rm_height", hidden);
    Label49 = place(new QLabel(QStringLiteral("Width & Height")), 4, "Label49", hidden);
    rm_width = place(new measure, 4, "rm_width", hidden);
    Label50 = place(new QLabel(QStringLiteral("Offset")), 4, "Label50", hidden);
    rm_align = place(new QComboBox, 4, "rm_align", hidden);
    Label51 = place(new QLabel(QStringLiteral("Registration Mark")), 4, "Label51", hidden);
    lunits3 = place(new QLabel, 4, "lunits3", hidden);
    rm_offset = place(new measure, 4, "rm_offset", hidden);
    Label52 = place(new QLabel(QStringLiteral("Bleed")), 4, "Label52", hidden);
    bleed = place(new measure, 4, "bleed", hidden);
    cut_stack = place(new QCheckBox(QStringLiteral("Cut && Stack")), 4, "cut_stack", 0);
    pg_set = place(new QLineEdit, 4, "pg_set", 0);
    card_label = place(new QLabel(QStringLiteral("Pages / Set")), 4, "card_label", 0);
    card_label1 = place(new QLabel(QStringLiteral("Blank for all pages")), 4, "card_label1", 0);
    copied_color = place(new QFrame, 2, "copied_color", hidden);
    copy_color = place(new QCheckBox(QStringLiteral("Copy Color")), 2, "copy_color", hidden);
    text_label = place(new QLabel, 1, "text_label", 0);
    old_script = place(new QCheckBox(QStringLiteral("Old")), 1, "old_script", 0);
    save_number = place(new QCheckBox(QStringLiteral("Save Number")), 1, "save_number", 0);
    qty_label1 = place(new QLabel(QStringLiteral("Qty / File")), 1, "qty_label1", 0);
    orientation = place(new QTableWidget, 4, "orientation", hidden);
    orient_button = place(new QPushButton(QStringLiteral("Orientation")), 4, "orient_button", hidden);
    data_list = place(new QTableWidget, 3, "data_list", 0);
    view_data_button = place(new QPushButton(QStringLiteral("View Data")), 3, "view_data_button", 0);
    view_rows = place(new QLineEdit, 3, "view_rows", 0);
    Label57 = place(new QLabel(QStringLiteral("Data Rows")), 3, "Label57", 0);
    data_button = place(new QPushButton(QStringLiteral("Select Data File")), 3, "data_button", 0);
    in_file_encoding = place(new QComboBox, 3, "in_file_encoding", 0);
    encoding_label = place(new QLabel(QStringLiteral("Encoding")), 3, "encoding_label", 0);
    group = place(new QLineEdit, 3, "group", hidden);
    Label41 = place(new QLabel(QStringLiteral("Group by*Field")), 3, "Label41", hidden);
    field_sep = place(new QLineEdit, 3, "field_sep", hidden);
    Label56 = place(new QLabel(QStringLiteral("Field Separator")), 3, "Label56", hidden);
    PushButton11 = place(new QPushButton(QStringLiteral("C")), 3, "PushButton11", hidden);
    PushButton10 = place(new QPushButton(QStringLiteral("-")), 3, "PushButton10", hidden);
    PushButton9 = place(new QPushButton(QStringLiteral("+")), 3, "PushButton9", hidden);
    read_file_encoding = place(new QComboBox, 3, "read_file_encoding", hidden);
    reat_text = place(new QPushButton(QStringLiteral("Read text from file")), 3, "reat_text", hidden);
    konstants = place(new QTableWidget, 3, "konstants", hidden);
    Label48 = place(new QLabel(QStringLiteral("konstants")), 3, "Label48", hidden);
    Label53 = place(new QLabel(QStringLiteral("Variable Marker")), 3, "Label53", hidden);
    var_start = place(new measure, 3, "var_start", hidden);
    Label54 = place(new QLabel(QStringLiteral("End")), 3, "Label54", hidden);
    var_end = place(new measure, 3, "var_end", hidden);
    ignore_linebreak =
        place(new QCheckBox(QStringLiteral("Ignore Line Breaks")), 3, "ignore_linebreak", hidden);
    missing_glyph = place(new measure, 3, "missing_glyph", hidden);
    Label55 = place(new QLabel(QStringLiteral("Missing Glyph")), 3, "Label55", hidden);
    Label59 = place(new QLabel(QStringLiteral("Stroke")), 4, "Label59", hidden);
    rm_stroke = place(new measure, 4, "rm_stroke", hidden);
    Label60 = place(new QLabel(QStringLiteral("Pts.")), 4, "Label60", hidden);
    Label61 = place(new QLabel(QStringLiteral("Row Number : ")), 3, "Label61", 0);
    row_number = place(new QLineEdit, 3, "row_number", 0);
    text_sep = place(new QLineEdit, 3, "text_sep", hidden | disabled);
    Label62 = place(new QLabel(QStringLiteral("Text Separator")), 3, "Label62", hidden);
    edit_button = place(new QPushButton(QStringLiteral("EDIT")), 3, "edit_button", hidden);
    BevelButton1 = place(new QPushButton(QStringLiteral("UPDATE")), 3, "BevelButton1", hidden);
    save_button = place(new QPushButton(QStringLiteral("SAVE")), 3, "save_button", hidden);
    qty_field_name = place(new QLineEdit, 3, "qty_field_name", hidden);
    field_label = place(new QLabel(QStringLiteral("Qty Field")), 3, "field_label", hidden);
    multiples = place(new QLineEdit, 3, "multiples", hidden);
    multiples_label = place(new QLabel(QStringLiteral("Multiples of")), 3, "multiples_label", hidden);
    colrow = place(new QComboBox, 4, "colrow", disabled);
    start = place(new QComboBox, 4, "start", disabled);
    Label43 = place(new QLabel(QStringLiteral("Start")), 4, "Label43", 0);
    reverse = place(new QCheckBox(QStringLiteral("Back")), 1, "reverse", 0);
    qty_per_file = place(new QLineEdit, 1, "qty_per_file", 0);
    Label9 = place(new QLabel(QStringLiteral("Y")), 4, "Label9", 0);
    sort_button = place(new QPushButton(QStringLiteral("Sort")), 3, "sort_button", hidden);
    sort_fields = place(new QLineEdit, 3, "sort_fields", hidden);
    enter_a = place(new QCheckBox(QStringLiteral("Enter Angle")), 2, "enter_a", 0);
    text_styles = place(new QComboBox, 1, "text_styles", hidden);
    mtext_align = place(new QComboBox, 1, "mtext_align", 0);
    htext_align = place(new QComboBox, 1, "htext_align", 0);
    PushButton12 = place(new QPushButton(QStringLiteral("SQL")), 3, "PushButton12", hidden);
    datafile = place(new QLabel(QStringLiteral("Data File")), 3, "datafile", 0);
    datafile_name = place(new QLineEdit, 3, "datafile_name", read_only);
    variable_type_full = place(new QComboBox, 0, "variable_type_full", hidden);

    QWidget* page1 = TabPanel1->widget(0);
    UpDownArrows1.box = new QWidget(page1);
    UpDownArrows1.box->setObjectName(QStringLiteral("UpDownArrows1"));
    auto* arrows = new QVBoxLayout(UpDownArrows1.box);
    UpDownArrows1.up = new QToolButton;
    UpDownArrows1.up->setArrowType(Qt::UpArrow);
    UpDownArrows1.down = new QToolButton;
    UpDownArrows1.down->setArrowType(Qt::DownArrow);
    arrows->addWidget(UpDownArrows1.up);
    arrows->addWidget(UpDownArrows1.down);
    grids_[1]->addWidget(UpDownArrows1.box, grid_next_[1] / 4 + 1, 0);

    QWidget* page2 = TabPanel1->widget(1);
    for (int i = 3; i >= 0; --i) {
        box_line[i] = new preview_line(i, page2);
    }
    for (int i = 0; i < 4; ++i) {
        frame[i] = new preview_line(i, page2);
    }

    // Contents given at creation.
    set_items(variable_type, {"Text", "Text Para", "Image", "Code 128", "EAN 13", "Next Page"});
    set_items(variable_type_full, element_catalogue());
    set_items(vtext_align, vtext_align_rows());
    set_items(mtext_align, mtext_align_rows());
    set_items(htext_align, htext_align_rows());
    set_items(ang_menu, ang_menu_rows());
    set_items(anchor, {"Top Left", "Top Right", "Bottom Left", "Bottom Right"});
    set_items(measure_mode,
              {"1 Point", "Centre of 2 Points", "Distance of 2 Points", "Ang & Dist. of 2 Points"});
    set_items(in_file_encoding, encodings);
    set_items(read_file_encoding, encodings);
    set_items(reg_mark, reg_mark_rows());
    set_items(rm_align, rm_align_rows());
    set_items(colrow, colrow_rows());
    set_items(start, start_rows());
    set_items(variable_header, {"Variable", "Header"});
    set_items(function_names, {"Select Function"});
    set_table_columns(variable_box, default_headings(QStringLiteral("mm")));
    variable_box->setSelectionBehavior(QAbstractItemView::SelectRows);
    variable_box->setSelectionMode(QAbstractItemView::ExtendedSelection);
    set_table_columns(gradient_box, {"Color", "Loc"});
    gradient_box->setSelectionBehavior(QAbstractItemView::SelectRows);
    gradient_box->setSelectionMode(QAbstractItemView::SingleSelection);
    set_table_columns(orientation, {"No.", "Angle"});
    orientation->setSelectionMode(QAbstractItemView::SingleSelection);
    set_table_columns(konstants, {"Name", "Value"});
    konstants->setSelectionMode(QAbstractItemView::SingleSelection);
    set_table_columns(data_list, {" "});
    for (QTableWidget* table : {variable_box, gradient_box, orientation, data_list, konstants}) {
        table->setShowGrid(false);
        table->setItemDelegate(new grid_line_delegate(table));
    }
    for (QSlider* slider : {fill_opacity_slider, stroke_opacity_slider}) {
        slider->setRange(0, 100);
        slider->setSingleStep(1);
        slider->setPageStep(20);
        slider->setTracking(true);
    }
    zoom->setRange(100, 1000);
    zoom->setPageStep(50);
    for (QScrollBar* bar : {hor, ver}) {
        bar->setRange(0, 100);
    }
    view_res->setText(QStringLiteral("150"));
    page_field->setText(QStringLiteral("1"));
    xy_step->setText(QStringLiteral("0,0"));
    datafile_name->setText(QStringLiteral("None"));
    text_sep->setEnabled(false);

    thread_timer.setInterval(1000);
    thread_timer.start();
    Timer1.setSingleShot(true);
    Timer1.setInterval(100);
}

// What the window sets when it opens.
void variable_data::Event_Open() {
    const program_settings& g = settings();
    form_ = std::make_unique<job_form>(g.font_names, g.font_styles, g.default_font, g.pref_unit,
                                       read_spot_colors(g.spot_file));
    form_->custom_color_dialog = [this](const QString& start) {
        return ask_cmyk_values(start, settings().picked_color, this);
    };
    copyright_label->setText(copyright_text());
    progress->hide();
    set_items(font_name, g.font_names);
    set_items(font_type, g.font_styles);
    set_items(text_color_picker, picker_names(form_->fill_rows));
    set_items(stroke_color_picker, picker_names(form_->stroke_rows));
    anchor->setCurrentIndex(2);
    live->setChecked(true);
    variable_type->setCurrentIndex(0);
    for (QLabel* label : {lunits1, lunits2, lunits3}) {
        label->setText(g.pref_unit);
    }
    field_names->setEnabled(false);
    data_button->setText(QStringLiteral("Select Data File"));
    data_button->setEnabled(true);
    measure_mode->setCurrentIndex(0);
    num_start->setFocus();
}

// ---------------------------------------------------------------- binding

void variable_data::connect_controls() {
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        const QString key = edit->objectName();
        const auto member = setting_for_key(key);
        if (member && std::holds_alternative<QString job_settings::*>(*member)) {
            connect(edit, &QLineEdit::textChanged, this, [this, key](const QString& text) {
                form_->set_text(key, text);
                changed();
            });
        }
    }
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        const QString key = box->objectName();
        const auto member = setting_for_key(key);
        if (member && std::holds_alternative<bool job_settings::*>(*member)) {
            connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
                form_->set_flag(key, on);
                changed();
            });
        }
    }
    for (QComboBox* box :
         {start, colrow, reg_mark, rm_align, font_name, font_type, text_color_picker, stroke_color_picker}) {
        const QString key = box->objectName();
        connect(box, &QComboBox::currentIndexChanged, this, [this, key](int index) {
            form_->set_index(key, index);
            changed();
        });
    }
    connect(fill_opacity_slider, &QSlider::valueChanged, this, [this](int v) {
        form_->set_fill_opacity_slider(v);
        changed();
    });
    connect(stroke_opacity_slider, &QSlider::valueChanged, this, [this](int v) {
        form_->set_stroke_opacity_slider(v);
        changed();
    });
    const std::pair<QComboBox*, int editor_view::*> view_menus[] = {
        {mtext_align, &editor_view::mtext_align},
        {vtext_align, &editor_view::vtext_align},
        {htext_align, &editor_view::htext_align},
        {variable_header, &editor_view::variable_header}};
    for (const auto& [box, member] : view_menus) {
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, m = member](int index) { form_->view.*m = index; });
    }
    connect(field_names, &QComboBox::currentIndexChanged, this,
            [this](int index) { form_->field_name_index = index; });

    // Element table.
    connect(variable_box, &QTableWidget::cellClicked, this, &variable_data::variable_box_CellClick);
    connect(variable_box, &QTableWidget::cellChanged, this, [this](int row, int column) {
        form_->edit_cell(row, column, variable_box->item(row, column)->text());
        changed();
    });
    connect(UpDownArrows1.up, &QToolButton::clicked, this, [this] {
        form_->move_up();
        changed();
    });
    connect(UpDownArrows1.down, &QToolButton::clicked, this, [this] {
        form_->move_down();
        changed();
    });

    // Gradient editor.
    connect(gr_add, &QPushButton::clicked, this, [this] {
        form_->gr_add();
        changed();
    });
    connect(gr_del, &QPushButton::clicked, this, [this] {
        form_->gr_del();
        changed();
    });
    connect(PushButton7, &QPushButton::clicked, this, [this] {
        form_->gr_clear();
        changed();
    });
    connect(linear, &QCheckBox::toggled, this, [this](bool on) {
        form_->set_linear(on);
        changed();
    });
    connect(Radial, &QCheckBox::toggled, this, [this](bool on) {
        form_->set_radial(on);
        changed();
    });
    connect(ang_menu, &QComboBox::currentIndexChanged, this, [this](int index) {
        form_->set_ang_menu(index);
        changed();
    });
    connect(ang_rad, &QLineEdit::textChanged, this,
            [this](const QString& text) { form_->set_ang_rad(text); });
    // A click on a position (or on an orientation's angle) opens it for editing; the row is selected.
    for (QTableWidget* table : {gradient_box, orientation}) {
        connect(table, &QTableWidget::cellClicked, this, [table](int row, int column) {
            if (column == 1) {
                table->editItem(table->item(row, 1));
            }
        });
    }
    connect(gradient_box, &QTableWidget::itemSelectionChanged, this,
            [this] { form_->gradient.selected = gradient_box->currentRow(); });
    connect(gradient_box, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (column == 1) {
            form_->set_stop_position(row, gradient_box->item(row, 1)->text());
        }
    });
    connect(orientation, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (column == 1 && row < static_cast<int>(form_->orientation.size())) {
            form_->orientation[row] = orientation->item(row, 1)->text();
        }
    });
    connect(konstants, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (row < static_cast<int>(form_->constants.size())) {
            job_constant& k = form_->constants[row];
            (column == 0 ? k.name : k.value) = konstants->item(row, column)->text();
        }
    });
    connect(data_list, &QTableWidget::cellClicked, this, [this](int row, int) { form_->data_crow = row; });

    connect(data_button, &QPushButton::clicked, this, &variable_data::data_button_Action);
    connect(in_file_encoding, &QComboBox::currentIndexChanged, this, &variable_data::in_file_encoding_Change);
    connect(save_settings, &QPushButton::clicked, this, &variable_data::save_settings_Action);
    connect(load_settings, &QPushButton::clicked, this, &variable_data::load_settings_Action);
    connect(&thread_timer, &QTimer::timeout, this, &variable_data::thread_timer_Action);
    connect(action_button, &QPushButton::clicked, this, &variable_data::action_button_Action);
    action_button->accepts = [](const QStringList& files) {
        return generator::looks_like_pdf(files.first());
    };
    action_button->dropped = [this](const QStringList& files) { action_button_DropObject(files); };
}

void variable_data::changed() {
    if (!showing_) {
        show_form();
    }
}

void variable_data::show_table(QTableWidget* table, const std::vector<QStringList>& rows) {
    const QSignalBlocker block(table);
    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            const QString text = rows[r].value(c);
            QTableWidgetItem* item = table->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                if (table == variable_box && c >= col_x && c <= col_leading) {
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                }
                table->setItem(r, c, item);
            }
            if (item->text() != text) {
                item->setText(text);
            }
        }
    }
}

void variable_data::show_elements() {
    std::vector<QStringList> rows;
    for (const element_row& row : form_->elements) {
        rows.push_back(QStringList(row.begin(), row.end()));
    }
    show_table(variable_box, rows);
    const QSignalBlocker block(variable_box);
    variable_box->setHorizontalHeaderLabels(form_->view.headings);
    if (form_->list_index >= 0 && form_->list_index < variable_box->rowCount()) {
        if (variable_box->currentRow() != form_->list_index) {
            variable_box->selectRow(form_->list_index);
        }
    } else {
        variable_box->clearSelection();
    }

    std::vector<QStringList> angles;
    for (size_t i = 0; i < form_->orientation.size(); ++i) {
        angles.push_back({QString::number(i + 1), form_->orientation[i]});
    }
    show_table(orientation, angles);
    std::vector<QStringList> constants;
    for (const job_constant& k : form_->constants) {
        constants.push_back({k.name, k.value});
    }
    show_table(konstants, constants);
}

void variable_data::show_settings() {
    const job_settings& s = form_->settings;
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        const auto member = setting_for_key(edit->objectName());
        if (member && std::holds_alternative<QString job_settings::*>(*member)) {
            const QString& text = s.*std::get<QString job_settings::*>(*member);
            if (edit->text() != text) {
                const QSignalBlocker block(edit);
                edit->setText(text);
            }
        }
    }
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        const auto member = setting_for_key(box->objectName());
        if (member && std::holds_alternative<bool job_settings::*>(*member)) {
            const QSignalBlocker block(box);
            box->setChecked(s.*std::get<bool job_settings::*>(*member));
        }
    }
    for (QComboBox* box : {start, colrow, reg_mark, rm_align, font_name, font_type}) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(form_->value_text(box->objectName()).toInt());
    }
}

void variable_data::show_style() {
    job_form& f = *form_;
    const auto set_index = [](QComboBox* box, int index) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(index);
    };
    set_index(text_color_picker, f.settings.text_color_picker);
    set_index(stroke_color_picker, f.settings.stroke_color_picker);
    for (const auto& [slider, value] : {std::pair{fill_opacity_slider, f.fill_opacity_slider},
                                        std::pair{stroke_opacity_slider, f.stroke_opacity_slider}}) {
        const QSignalBlocker block(slider);
        slider->setValue(value);
    }

    const gradient_editor& g = f.gradient;
    std::vector<QStringList> stops;
    for (const gradient_stop& stop : g.values.stops) {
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
    for (const auto& [box, on, enabled] : {std::tuple{linear, g.values.linear, g.linear_enabled},
                                           std::tuple{Radial, g.values.radial, g.radial_enabled}}) {
        const QSignalBlocker block(box);
        box->setChecked(on);
        box->setEnabled(enabled);
    }
    set_index(ang_menu, g.values.ang_menu);
    ang_menu->setVisible(g.ang_menu_visible);
    ang_menu->setEnabled(g.ang_menu_enabled);
    if (ang_rad->text() != g.values.ang_rad) {
        const QSignalBlocker block(ang_rad);
        ang_rad->setText(g.values.ang_rad);
    }
    ang_rad->setVisible(g.ang_rad_visible);
    ang_rad->setEnabled(g.ang_rad_enabled);
    ang_rad_label->setText(g.ang_rad_label);
    ang_rad_label->setVisible(g.ang_rad_label_visible);

    const editor_view& v = f.view;
    Label12->setText(v.fill_label);
    stroke_label->setText(v.stroke_label);
    text_label->setText(v.text_label);
    vtext_align->setVisible(v.vtext_align_visible);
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
    if (shown != f.field_names) {
        set_items(field_names, f.field_names);
    }
    set_index(field_names, f.field_name_index);
}

void variable_data::show_form() {
    showing_ = true;
    show_settings();
    show_style();
    show_elements();
    showing_ = false;
}

// ---------------------------------------------------------------- handlers

void variable_data::variable_box_CellClick(int row, int column) {
    const cell_action action = form_->cell_click(row, column);
    show_form();
    if (action == cell_action::edit_in_place) {
        variable_box->editItem(variable_box->item(row, column));
    } else if (action == cell_action::edit_in_dialog) {
        if (const auto text = text_dialog(form_->elements[row][column])) {
            form_->set_cell(row, column, *text);
            show_form();
        }
    }
}

void variable_data::save_settings_Action() {
    const QString path =
        current_prompter().save_file(QString(), QStringLiteral("variable_data.txt"), text_file_filter());
    if (path.isEmpty()) {
        return;
    }
    if (save_script_file(*form_, path) != script_result::done) {
        current_prompter().message(QStringLiteral("Unable to save ") + QFileInfo(path).fileName() +
                                   QStringLiteral("."));
    }
}

void variable_data::load_settings_Action() {
    const QStringList files = current_prompter().open_files(QString(), text_file_filter(), false);
    if (files.isEmpty()) {
        return;
    }
    switch (load_script_file(*form_, files.first(), old_script->isChecked())) {
    case script_result::invalid_file:
        current_prompter().message(QStringLiteral("Invalid file."));
        break;
    case script_result::cannot_open:
        current_prompter().message(QStringLiteral("Unable to open ") + QFileInfo(files.first()).fileName() +
                                   QStringLiteral("."));
        break;
    default:
        break;
    }
    show_form();
}

data_read_settings variable_data::read_settings() const {
    return {in_file_encoding->currentText(), field_sep->text(), text_sep->text(), form_->settings.group};
}

void variable_data::show_data_update(const data_tab_update& u) {
    if (!u.message.isEmpty()) {
        current_prompter().message(u.message);
    }
    if (u.datafile_name) {
        datafile_name->setText(*u.datafile_name);
    }
    if (u.field_menu) {
        form_->field_names = *u.field_menu;
        form_->field_name_index = 0;
        set_items(field_names, *u.field_menu);
    }
    if (u.field_menu_enabled) {
        field_names->setEnabled(*u.field_menu_enabled);
    }
    if (u.button_caption) {
        data_button->setText(*u.button_caption);
    }
    if (u.pg_qty) {
        form_->set_text(QStringLiteral("pg_qty"), *u.pg_qty);
    }
    if (u.view_rows) {
        view_rows->setText(*u.view_rows);
    }
    if (u.group) {
        form_->set_text(QStringLiteral("group"), *u.group);
    }
    if (u.clear_separators) {
        for (QLineEdit* field : {field_sep, text_sep, row_number, sort_fields}) {
            field->clear();
        }
    }
    if (u.clear_viewer) {
        data_list->setRowCount(0);
        set_table_columns(data_list, {" "});
        form_->data_crow = -1;
    }
    if (u.focus_num_start) {
        num_start->setFocus();
    }
    show_form();
}

void variable_data::data_button_Action() {
    show_data_update(data_button_action(data_, data_button->text(), read_settings(),
                                        form_->settings.use_as_template, prompter_data_questions()));
}

void variable_data::in_file_encoding_Change() {
    show_data_update(
        encoding_changed(data_, read_settings(), form_->settings.use_as_template, prompter_data_questions()));
}

bool variable_data::start_generation(run_job job) {
    if (run_active()) {
        current_prompter().message(
            QStringLiteral("A job is being generated. Please wait until it has finished."));
        return false;
    }
    const job_snapshot snapshot = load_memory(*form_, data_.records, settings().spot_file);
    progress->setMaximum(std::max(0, static_cast<int>(std::trunc(read_number(snapshot.m_pg_qty)))));
    progress->setValue(0);
    progress->show();
    thread_timer.start();
    return create_variable.start_job([this, snapshot, job = std::move(job)] { job(snapshot, status_); });
}

void variable_data::action_button_Action() {
    const QStringList files = current_prompter().open_files(QStringLiteral("Select Template PDF file"),
                                                            QStringLiteral("PDF (*.pdf *.PDF)"), true);
    if (files.isEmpty()) {
        return;
    }
    input_list = files;
    do_action();
}

void variable_data::action_button_DropObject(const QStringList& files) {
    if (files.isEmpty()) {
        return;
    }
    const QStringList taken = generator::dropped_template_files(files);
    if (taken.isEmpty()) {
        current_prompter().message(QStringLiteral("Template is not a PDF file."));
        return;
    }
    input_list = taken;
    do_action();
}

void variable_data::do_action() {
    if (run_active()) {
        current_prompter().message(
            QStringLiteral("A job is being generated. Please wait until it has finished."));
        return;
    }
    const QString refusal =
        generator::run_start_refusal(form_->settings, static_cast<int>(form_->orientation.size()));
    if (!refusal.isEmpty()) {
        current_prompter().message(refusal);
        return;
    }
    data_check_input check;
    for (const element_row& row : form_->elements) {
        check.texts << row[col_text];
    }
    check.var_start = form_->settings.var_start;
    check.var_end = form_->settings.var_end;
    for (const job_constant& k : form_->constants) {
        check.constant_names << k.name;
    }
    check.data_file_chosen = !data_.data_file.isEmpty();
    if (!check_data(check, ask_yes_no)) {
        return;
    }
    const QString template_pdf = input_list.value(0);
    const QString data = data_.data_file;
    start_generation([template_pdf, data](const job_snapshot& job, run_status& status) {
        generator::create_variable_run({job, template_pdf, data}, status);
    });
}

void variable_data::thread_timer_Action() {
    const tick_action tick = thread_timer_tick(status_);
    if (tick.progress_visible) {
        progress->setValue(std::min(tick.progress, progress->maximum()));
        return;
    }
    if (tick.stop_timer) {
        thread_timer.stop();
        if (tick.delete_log) {
            QFile::remove(tick.log_path);
        }
        current_prompter().message(tick.message);
    }
    progress->setValue(0);
    progress->hide();
}

void variable_data::place_frame(const QRect& canvas) {
    frame[0]->set_points(canvas.left(), canvas.top(), canvas.left(), canvas.bottom());
    frame[1]->set_points(canvas.left(), canvas.bottom(), canvas.right(), canvas.bottom());
    frame[2]->set_points(canvas.right(), canvas.top(), canvas.right(), canvas.bottom());
    frame[3]->set_points(canvas.left(), canvas.top(), canvas.right(), canvas.top());
}

// ---------------------------------------------------------------- closing

// A run in progress keeps its window: the run reports into it until its end.
bool variable_data::may_close() {
    if (run_active()) {
        current_prompter().message(
            QStringLiteral("A job is being generated. Please wait until it has finished."));
        return false;
    }
    return true;
}

variable_data* variable_data_instance(program_settings& settings) {
    return single_instance<variable_data>([&settings] { return new variable_data(settings); });
}

QDialog* open_designer_tool(program_settings& settings, QWidget*) {
    return variable_data_instance(settings);
}

} // namespace mergix
