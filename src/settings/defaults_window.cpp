/*
 * Edits the sheet and plate presets, the default font, the custom colours and the SQL connection
 * in one window of three tabs. The text of the name field drives the presets: a row chosen in a
 * list puts its name there, and the change of that text loads the stored record into the fields or
 * empties them for a new name. Presets live in the shared program settings, and row i of a name
 * table stands for preset i, so both are changed together. The Save Defaults button's enabled
 * state doubles as the mark of unsaved changes, which closing and the end of the session look at.
 * Colours stay apart from that mark: their table is their store, and their own button merges and
 * writes them.
 */
#include "settings/defaults_window.h"

#include "base/color_text.h"
#include "base/data_folder.h"
#include "base/error_words.h"
#include "base/file_types.h"
#include "base/measure_text.h"
#include "base/number_text.h"
#include "base/product.h"
#include "base/prompter.h"
#include "base/spot_file.h"
#include "base/text_helpers.h"
#include "base/text_lines.h"
#include "base/units.h"
#include "settings/defaults_file.h"
#include "settings/defaults_tool.h"
#include "settings/presets.h"
#include "ui/common/cmyk_editor_widget.h"
#include "ui/common/color_picker_widget.h"
#include "ui/common/measure_widget.h"
#include "ui/common/place.h"
#include "ui/common/tool_window.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSessionManager>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace mergix {

namespace {

// What the colour tab tells of the lines of spot.txt it left out.
QString spot_faults_message(const QStringList& faults) {
    // The separator and the last character supply the full stops, so the faults come without one:
    // "a" and "b" give "a." and "b." on two lines.
    return QStringLiteral("spot.txt was not read as written:\n") + faults.join(QStringLiteral(".\n")) +
           QLatin1Char('.');
}

// The colours of spot.txt's lines: each its name and its value (flag, "-", CMYK text).
std::vector<named_entry> spot_entries(const QStringList& lines) {
    // The order and number of lines are kept. Named entries are what merge_named takes, and they
    // can be compared whole, which is how save_colours finds out that the file has changed.
    std::vector<named_entry> entries;
    for (const QString& line : lines) {
        const spot_line s = parse_spot_line(line);
        entries.push_back({s.name, s.value});
    }
    return entries;
}

// Positions are in window coordinates; the tab pages start at the panel's corner plus its tabs.
constexpr QPoint page_origin(48, 50);

// Both preset lists are made here: one column, one row at a time, no editing in place. A name
// therefore changes through the methods of the window, which alter the stored preset along with
// the cell.
QTableWidget* name_list(QWidget* page, const char* heading) {
    auto* list = new QTableWidget(0, 1, page);
    list->setHorizontalHeaderLabels({QString::fromUtf8(heading)});
    list->horizontalHeader()->setStretchLastSection(true);
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setTabKeyNavigation(false); // Tab goes on to the next control
    return list;
}

int selected_row(const QTableWidget* list) {
    const QList<QTableWidgetItem*> items = list->selectedItems();
    // -1 stands for no selection, and the callers test for it before they use the row as an index
    // into the presets.
    return items.isEmpty() ? -1 : items.first()->row();
}

QString cell(const QTableWidget* list, int row, int column) {
    // A table gives a null item for a cell that was not filled; it reads as empty text.
    const QTableWidgetItem* item = list->item(row, column);
    return item ? item->text() : QString();
}

void set_cell(QTableWidget* list, int row, int column, const QString& text) {
    if (QTableWidgetItem* item = list->item(row, column)) {
        item->setText(text);
    } else {
        // The table takes ownership of the new item. An existing item is reused above, so its
        // selection stays as it is when two rows swap their texts.
        list->setItem(row, column, new QTableWidgetItem(text));
    }
}

void append_row(QTableWidget* list, const QStringList& cells) {
    // The row count before the insertion is the index of the new last row.
    const int row = list->rowCount();
    list->insertRow(row);
    for (int column = 0; column < cells.size(); ++column) {
        list->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
}

// Fills a pop-up from `rows` and selects the last row equal to `wanted` (letter case ignored), row 0
// when none is; the selection reaches the pop-up's change handler.
void fill_menu(QComboBox* menu, const QStringList& rows, const QString& wanted) {
    {
        const QSignalBlocker blocker(menu);
        menu->clear();
        menu->addItems(rows);
        // Adding rows to an empty pop-up makes row 0 current. Going back to -1 while signals are
        // blocked turns the choice below into a real change, so the handler runs even when row 0
        // is chosen.
        menu->setCurrentIndex(-1);
    }
    // An empty list keeps -1, which is no change, so the handler does not run then. For rows "mm",
    // "in", "cm" and the wanted text "IN" the loop moves the choice from 0 to 1.
    int chosen = rows.isEmpty() ? -1 : 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (same_text(rows.at(i), wanted)) {
            chosen = int(i);
        }
    }
    menu->setCurrentIndex(chosen);
}

// The settings' own list of units goes first; these four stand in when it is empty, so the unit
// menu always has a row to select.
QStringList four_units(const program_settings& settings) {
    const QStringList& units = settings.units_list;
    if (!units.isEmpty()) {
        return units;
    }
    return {QStringLiteral("mm"), QStringLiteral("in"), QStringLiteral("cm"), QStringLiteral("pt")};
}

} // namespace

defaults_window::defaults_window(program_settings& settings, QWidget* parent)
    : tool_window(settings, parent) {
    setWindowTitle(QStringLiteral("DEFAULTS"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setFixedSize(900, 600);

    TabPanel1 = new QTabWidget(this);
    TabPanel1->setGeometry(46, 23, 800, 525);
    // The pages are made without a parent because addTab hands them to the tab widget, which then
    // owns them and all the controls built on them.
    auto* defaults_page = new QWidget;
    auto* colours_page = new QWidget;
    auto* sql_page = new QWidget;
    TabPanel1->addTab(defaults_page, QStringLiteral("DEFAULTS"));
    TabPanel1->addTab(colours_page, QStringLiteral("CUSTOM COLORS"));
    TabPanel1->addTab(sql_page, QStringLiteral("SQL SERVER"));
    build_defaults_tab(defaults_page);
    build_colours_tab(colours_page);
    build_sql_tab(sql_page);

    help_button = new QPushButton(QStringLiteral("HELP"), this);
    help_button->setGeometry(785, 19, 50, 20);
    help_button->setAutoDefault(false);
    auto* footer = new QLabel(copyright_text(), this);
    footer->setGeometry(705, 560, 141, 20);
    footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The order of these calls matters. The focus chain needs the controls of all three pages, the
    // ink editor's included. The handlers are connected before event_open because the opening
    // relies on them: it selects a row or a unit and leaves it to the signals to fill the fields
    // and labels.
    set_focus_order();
    set_measure_unit(settings.pref_unit);
    connect_handlers();
    event_open();
}

defaults_window::~defaults_window() {
    // load_units writes each chosen unit straight into the shared settings, where other code reads
    // it. A window destroyed without having been closed puts start_unit() back, so a choice made
    // here does not outlive it.
    if (!is_closed()) {
        settings().pref_unit = start_unit();
    }
}

void defaults_window::build_defaults_tab(QWidget* page) {
    place_caption(page, QStringLiteral("Default Font"), 436, 77, 100, page_origin);
    font_menu = place(new QComboBox(page), 546, 76, 194, 20, page_origin);
    place_caption(page, QStringLiteral("Default Style && Size"), 406, 109, 130, page_origin)->hide();
    style_menu = place(new QComboBox(page), 548, 108, 116, 20, page_origin);
    style_menu->hide();
    font_size = place(new QLineEdit(page), 676, 108, 43, 22, page_origin);
    font_size->setAlignment(Qt::AlignRight);
    font_size->hide();

    standard_sizes = place(new QComboBox(page), 546, 138, 150, 23, page_origin);
    standard_sizes->addItem(QStringLiteral("Add Standard Sizes"));
    standard_sizes->setAccessibleName(QStringLiteral("Standard Sizes"));
    // The qualified name reaches the free function, since the pop-up member of the same name hides
    // it inside the class. Row 0 is the heading added above, so size n of the list stands in row n
    // + 1; standard_size_chosen subtracts that 1 again.
    for (const standard_size& size : mergix::standard_sizes()) {
        standard_sizes->addItem(size.name);
    }

    place_caption(page, QStringLiteral("Name"), 436, 173, 100, page_origin);
    set_name = place(new QLineEdit(page), 546, 172, 150, 22, page_origin);
    place_caption(page, QStringLiteral("Units"), 436, 207, 100, page_origin);
    unit = place(new QComboBox(page), 546, 206, 150, 20, page_origin);
    unit->addItems(four_units(settings()));

    // The first four labels stand beside the sheet size, print size, bleed and cut mark fields,
    // the last two beside the plate fields, which are hidden with them. Label 0 is also where
    // unit_changed reads the unit that was shown before.
    const std::array<QPoint, 6> label_at = {QPoint(698, 243), QPoint(698, 274), QPoint(615, 324),
                                            QPoint(615, 358), QPoint(345, 55),  QPoint(345, 85)};
    for (int i = 0; i < 6; ++i) {
        unit_label[i] = place(new QLabel(QStringLiteral("mm"), page), label_at[i].x(), label_at[i].y(), 31,
                              20, page_origin);
        unit_label[i]->setAlignment(Qt::AlignCenter);
    }
    unit_label[4]->hide();
    unit_label[5]->hide();

    place_caption(page, QStringLiteral("Sheet Size"), 468, 245, 68, page_origin);
    sh_wd = place(new measure(page), 546, 242, 65, 22, page_origin);
    place_caption(page, QStringLiteral("x"), 611, 243, 20, page_origin, Qt::AlignCenter);
    sh_ht = place(new measure(page), 631, 242, 65, 22, page_origin);
    PushButton4 = place(new QPushButton(QStringLiteral("Switch"), page), 746, 243, 80, 20, page_origin);
    place_caption(page, QStringLiteral("Print Size"), 468, 276, 68, page_origin);
    prt_wd = place(new measure(page), 546, 273, 65, 22, page_origin);
    place_caption(page, QStringLiteral("x"), 611, 274, 20, page_origin, Qt::AlignCenter);
    prt_ht = place(new measure(page), 631, 273, 65, 22, page_origin);
    place_caption(page, QStringLiteral("Bleed"), 434, 325, 100, page_origin);
    bleed = place(new measure(page), 546, 323, 65, 22, page_origin);
    place_caption(page, QStringLiteral("Cut Mark Length"), 418, 360, 118, page_origin);
    bleed_length = place(new measure(page), 546, 357, 65, 22, page_origin);
    bleed_offset = place(new measure_n(page), 645, 357, 65, 22, page_origin);
    place_caption(page, QStringLiteral("offset"), 714, 358, 43, page_origin,
                  Qt::AlignLeft | Qt::AlignVCenter);
    sh_wd->setText(QStringLiteral("320.00"));
    sh_ht->setText(QStringLiteral("475.00"));
    prt_wd->setText(QStringLiteral("315.00"));
    prt_ht->setText(QStringLiteral("450.00"));
    bleed->setText(QStringLiteral("0.00"));
    bleed_length->setText(QStringLiteral("1.00"));
    bleed_offset->setText(QStringLiteral("1.00"));

    place_caption(page, QStringLiteral("Cut Mark Color"), 425, 394, 111, page_origin);
    cut_color_picker = place(new color_picker(settings().spot_file, page), 546, 391, 97, 20, page_origin);
    cut_mark_color = place(new QLineEdit(QStringLiteral("0 0 0 1"), page), 650, 391, 60, 22, page_origin);
    // This hidden field follows the picker: the handler in connect_handlers writes the value of
    // the chosen colour into it.
    cut_mark_color->hide();
    add_button =
        place(new QPushButton(QStringLiteral("Add/Update Setting"), page), 497, 444, 250, 20, page_origin);
    save_button =
        place(new QPushButton(QStringLiteral("Save Defaults"), page), 548, 485, 145, 50, page_origin);
    // Without a focus policy neither Tab nor a click moves the focus here, so the field being
    // edited keeps it while the button is pressed.
    save_button->setFocusPolicy(Qt::NoFocus);

    paper_names = place(name_list(page, "Paper Size"), 198, 134, 140, 263, page_origin);
    // The two arrows sit in a widget of their own so that one call enables or disables both:
    // add_button_action turns them off through it and a written save turns them on again.
    UpDownArrows1 = place(new QWidget(page), 341, 166, 13, 46, page_origin);
    paper_up = new QToolButton(UpDownArrows1);
    paper_up->setArrowType(Qt::UpArrow);
    paper_up->setGeometry(0, 0, 13, 23);
    paper_down = new QToolButton(UpDownArrows1);
    paper_down->setArrowType(Qt::DownArrow);
    paper_down->setGeometry(0, 23, 13, 23);
    for (QToolButton* arrow : {paper_up, paper_down}) {
        arrow->setFocusPolicy(Qt::NoFocus);
    }
    del_paper =
        place(new QPushButton(QStringLiteral("Delete Paper Size"), page), 198, 409, 140, 20, page_origin);
    clear_button =
        place(new QPushButton(QStringLiteral("Clear Defaults"), page), 198, 456, 140, 30, page_origin);
    export_button =
        place(new QPushButton(QStringLiteral("Export Defaults"), page), 115, 498, 140, 30, page_origin);
    import_button =
        place(new QPushButton(QStringLiteral("Import Defaults"), page), 270, 498, 140, 30, page_origin);
    for (QPushButton* b : {clear_button, export_button, import_button}) {
        b->setFocusPolicy(Qt::NoFocus);
    }

    // The plate set: made, filled and read, never shown.
    pl_wd = place(new QLineEdit(page), 193, 54, 65, 22, page_origin);
    pl_ht = place(new QLineEdit(page), 278, 54, 65, 22, page_origin);
    pl_o = place(new QLineEdit(page), 193, 85, 63, 22, page_origin);
    pl_g = place(new QLineEdit(page), 278, 85, 63, 22, page_origin);
    plate_names = place(name_list(page, "Plate Size"), 49, 134, 140, 263, page_origin);
    del_plate =
        place(new QPushButton(QStringLiteral("Delete Plate Size"), page), 50, 409, 140, 20, page_origin);
    UpDownArrows2 = place(new QWidget(page), 66, 88, 13, 46, page_origin);
    plate_up = new QToolButton(UpDownArrows2);
    plate_up->setArrowType(Qt::UpArrow);
    plate_down = new QToolButton(UpDownArrows2);
    plate_down->setArrowType(Qt::DownArrow);
    for (QToolButton* arrow : {plate_up, plate_down}) {
        arrow->setFocusPolicy(Qt::NoFocus);
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{pl_wd, pl_ht, pl_o, pl_g, plate_names, del_plate, UpDownArrows2}) {
        // Hidden fields still hold text and send signals. Their contents decide in add_setting and
        // plate_field_changed whether the record is a plate or a sheet, so they must exist even
        // though the user does not see them.
        w->hide();
    }
    for (QPushButton* b : {add_button, save_button, PushButton4, del_paper, del_plate, clear_button,
                           export_button, import_button}) {
        // Push buttons in a dialog are auto-default and would answer the Enter key. Turned off,
        // Enter pressed in a length or name field sets off none of these actions.
        b->setAutoDefault(false);
    }
}

void defaults_window::build_colours_tab(QWidget* page) {
    ink_editor = place(new cmyk_editor(page), 451, 174, 363, 121, page_origin);
    place_caption(page, swatch_note(), 440, 312, 394, page_origin, Qt::AlignCenter);

    place_caption(page, QStringLiteral("Color Name"), 460, 104, 112, page_origin);
    sname = place(new QLineEdit(page), 584, 103, 130, 22, page_origin);
    place_caption(page, QStringLiteral("Color Type"), 460, 138, 112, page_origin);
    color_type = place(new QComboBox(page), 582, 137, 128, 20, page_origin);
    // The row number is the flag stored with a colour: 0 for process, 1 for spot. add_colour
    // writes it and spot_box_cell_click reads it back, so the two rows cannot change places
    // without changing the meaning of stored colours.
    color_type->addItems({QStringLiteral("Process Color"), QStringLiteral("Spot Color")});

    spot_box = place(new QTableWidget(0, 2, page), 97, 103, 300, 226, page_origin);
    spot_box->setHorizontalHeaderLabels({QStringLiteral("Color name"), QStringLiteral("Color value")});
    spot_box->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    spot_box->verticalHeader()->hide();
    spot_box->setSelectionBehavior(QAbstractItemView::SelectRows);
    spot_box->setSelectionMode(QAbstractItemView::SingleSelection);
    spot_box->setEditTriggers(QAbstractItemView::NoEditTriggers);
    spot_box->setTabKeyNavigation(false);

    PushButton1 =
        place(new QPushButton(QStringLiteral("ADD / UPDATE"), page), 582, 351, 130, 20, page_origin);
    PushButton2 = place(new QPushButton(QStringLiteral("SAVE"), page), 582, 390, 132, 20, page_origin);
    PushButton3 = place(new QPushButton(QStringLiteral("-"), page), 56, 117, 38, 20, page_origin);
    for (QPushButton* b : {PushButton1, PushButton2, PushButton3}) {
        b->setAutoDefault(false);
    }
}

void defaults_window::build_sql_tab(QWidget* page) {
    place_caption(page, QStringLiteral("MySQL Host"), 291, 112, 100, page_origin);
    // These texts hold only until event_open, which replaces all five fields with the connection
    // in the settings.
    sql_host = place(new QLineEdit(default_sql_host(), page), 400, 112, 104, 22, page_origin);
    place_caption(page, QStringLiteral("MySQL Port"), 291, 142, 100, page_origin);
    sql_port = place(new QLineEdit(QStringLiteral("8889"), page), 400, 142, 104, 22, page_origin);
    place_caption(page, QStringLiteral("Database"), 291, 172, 100, page_origin);
    sql_db = place(new QLineEdit(page), 400, 172, 200, 22, page_origin);
    place_caption(page, QStringLiteral("Username"), 290, 204, 100, page_origin);
    sql_user = place(new QLineEdit(page), 400, 203, 104, 22, page_origin);
    place_caption(page, QStringLiteral("Password"), 290, 234, 100, page_origin);
    sql_pass = place(new QLineEdit(page), 400, 234, 104, 22, page_origin);
    sql_user->setEchoMode(QLineEdit::Password);
    sql_pass->setEchoMode(QLineEdit::Password);
}

void defaults_window::set_focus_order() {
    // The window's own stops first, the tab bar and then HELP; each page's controls follow in their order.
    const std::array<QWidget*, 45> order = {TabPanel1,
                                            help_button,
                                            sh_wd,
                                            sh_ht,
                                            prt_wd,
                                            prt_ht,
                                            bleed,
                                            bleed_length,
                                            bleed_offset,
                                            set_name,
                                            paper_names,
                                            add_button,
                                            cut_color_picker,
                                            unit,
                                            del_paper,
                                            standard_sizes,
                                            pl_wd,
                                            pl_ht,
                                            pl_o,
                                            pl_g,
                                            plate_names,
                                            del_plate,
                                            font_menu,
                                            style_menu,
                                            font_size,
                                            PushButton4,
                                            ink_editor->cyan,
                                            ink_editor->cyan_slider,
                                            ink_editor->magenta,
                                            ink_editor->magenta_slider,
                                            ink_editor->yellow,
                                            ink_editor->yellow_slider,
                                            ink_editor->black,
                                            ink_editor->black_slider,
                                            sname,
                                            spot_box,
                                            PushButton1,
                                            PushButton2,
                                            PushButton3,
                                            color_type,
                                            sql_host,
                                            sql_port,
                                            sql_db,
                                            sql_pass,
                                            sql_user};
    // Each call puts the second widget right behind the first, so the pairs have to be linked from
    // front to back. The array's size must equal the number of widgets listed: one too many would
    // leave a null pointer at the end.
    for (size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void defaults_window::connect_handlers() {
    connect(save_button, &QPushButton::clicked, this, &defaults_window::save_button_action);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        // The session manager may be asking at a moment when no dialog is allowed, so this is
        // settled before anything is shown. Once the user has answered, release() lets other
        // programs have their turn, and cancel() asks for the logout to be called off when the
        // user wants to stay.
        const bool may_ask = manager.allowsInteraction();
        const bool ends = session_ending(may_ask);
        if (may_ask) {
            manager.release();
        }
        if (!ends) {
            manager.cancel();
        }
    });
    connect(set_name, &QLineEdit::textChanged, this, &defaults_window::name_changed);
    // Both lists share one handler, which gets the list as an argument. A selection that becomes
    // empty also arrives here and is ignored there.
    connect(paper_names, &QTableWidget::itemSelectionChanged, this, [this] { preset_chosen(paper_names); });
    connect(plate_names, &QTableWidget::itemSelectionChanged, this, [this] { preset_chosen(plate_names); });
    connect(paper_up, &QToolButton::clicked, this, [this] { move_preset(sheet_pair(), -1); });
    connect(paper_down, &QToolButton::clicked, this, [this] { move_preset(sheet_pair(), 1); });
    connect(plate_up, &QToolButton::clicked, this, [this] { move_preset(plate_pair(), -1); });
    connect(plate_down, &QToolButton::clicked, this, [this] { move_preset(plate_pair(), 1); });
    connect(add_button, &QPushButton::clicked, this, &defaults_window::add_button_action);
    connect(cut_color_picker, &QComboBox::currentIndexChanged, this,
            [this](int index) { cut_mark_color->setText(cut_color_picker->color_value(index)); });
    connect(unit, &QComboBox::currentIndexChanged, this, &defaults_window::unit_changed);
    connect(del_paper, &QPushButton::clicked, this, [this] { delete_preset(sheet_pair()); });
    connect(del_plate, &QPushButton::clicked, this, [this] { delete_preset(plate_pair()); });
    connect(standard_sizes, &QComboBox::currentIndexChanged, this, &defaults_window::standard_size_chosen);
    // The plate fields are watched one by one because the handler has to know which of them
    // changed: it converts a typed unit in that field alone.
    for (QLineEdit* field : plate_fields()) {
        connect(field, &QLineEdit::textChanged, this, [this, field] { plate_field_changed(field); });
    }
    connect(clear_button, &QPushButton::clicked, this, &defaults_window::clear_defaults);
    connect(export_button, &QPushButton::clicked, this, &defaults_window::export_defaults);
    connect(import_button, &QPushButton::clicked, this, &defaults_window::import_defaults);
    connect(font_menu, &QComboBox::currentIndexChanged, this, [this] {
        // The font goes into the shared settings as soon as it is chosen, before any save; style
        // and size stay in this window until they are written.
        settings().default_font = font_menu->currentText();
        mark_changed();
    });
    connect(style_menu, &QComboBox::currentIndexChanged, this, [this] {
        default_style = style_menu->currentText();
        mark_changed();
    });
    connect(font_size, &QLineEdit::textChanged, this, [this](const QString& text) {
        default_size = read_number(text);
        mark_changed();
    });
    connect(PushButton4, &QPushButton::clicked, this, &defaults_window::switch_sizes);

    connect(sname, &QLineEdit::textChanged, this, &defaults_window::colour_name_changed);
    connect(spot_box, &QTableWidget::cellClicked, this, [this](int row, int) { spot_box_cell_click(row); });
    connect(PushButton1, &QPushButton::clicked, this, &defaults_window::add_colour);
    connect(PushButton2, &QPushButton::clicked, this, &defaults_window::save_colours);
    connect(PushButton3, &QPushButton::clicked, this, &defaults_window::remove_colour);

    // event_open fills these fields too and so sets the mark of unsaved changes, which is why it
    // clears that mark as its last step.
    for (QLineEdit* field : {sql_host, sql_port, sql_db, sql_user, sql_pass}) {
        connect(field, &QLineEdit::textChanged, this, &defaults_window::mark_changed);
    }
    set_help(help_kind::defaults, help_button);
}

// Joins a name table to the preset list in the settings that it shows, so that adding, moving and
// deleting are written once for sheets and plates. The methods that take a pair must keep row i
// and preset i together.
defaults_window::preset_pair defaults_window::sheet_pair() {
    return {paper_names, settings().sheet_presets};
}

defaults_window::preset_pair defaults_window::plate_pair() {
    return {plate_names, settings().plate_presets};
}

std::array<QLineEdit*, 7> defaults_window::sheet_fields() const {
    // The order is relied upon elsewhere: enable_sheet and standard_size_chosen put value i into
    // field i, from sheet width to cut mark offset. All seven are measure fields, which
    // unit_changed needs for its cast.
    return {sh_wd, sh_ht, prt_wd, prt_ht, bleed, bleed_length, bleed_offset};
}

std::array<QLineEdit*, 4> defaults_window::plate_fields() const {
    return {pl_wd, pl_ht, pl_o, pl_g};
}

void defaults_window::mark_changed() {
    // cancel_close and session_ending read this state, so enabling the button also means that
    // leaving the window asks first.
    save_button->setEnabled(true);
}

void defaults_window::fill_list(QTableWidget* list, const QStringList& names) {
    // With signals blocked, emptying and refilling the table does not run preset_chosen, so the
    // fields keep what they show. A caller that wants a preset loaded selects a row afterwards.
    const QSignalBlocker blocker(list);
    list->clearSelection();
    list->setRowCount(0);
    for (const QString& name : names) {
        append_row(list, {name});
    }
}

// Opening.

void defaults_window::event_open() {
    program_settings& g = settings();
    read_defaults();
    // The unit menu first, so that the unit labels name the unit the preset fields are then filled in.
    fill_menu(unit, four_units(g), g.pref_unit);
    // Selecting the row is enough to fill the fields: preset_chosen sets the name, and the changed
    // name loads the record.
    if (paper_names->rowCount() > 0) {
        paper_names->selectRow(0);
    } else {
        set_name->setText(QString());
        // With the name field already empty, setting it to empty text sends no signal, so the
        // fields for a new preset have to be asked for directly. A plate row selected after that
        // fills them again through the signals.
        load_defaults(QString());
        if (plate_names->rowCount() > 0) {
            plate_names->selectRow(0);
        }
    }
    show_font_defaults();

    bool readable = true;
    QStringList faults;
    const std::vector<named_entry> colours = spot_entries(read_spot_lines(g.spot_file, &readable, &faults));
    if (!faults.isEmpty()) {
        current_prompter().message(spot_faults_message(faults));
    }
    if (!readable) {
        current_prompter().message(QStringLiteral("Unable to read ") + QFileInfo(g.spot_file).fileName());
        colours_as_read_.reset();
    } else {
        // The colours as they were read are kept as the common base: save_colours compares the
        // file with them to see whether another copy has saved meanwhile, and hands them to
        // merge_named.
        colours_as_read_ = colours;
    }
    if (QFileInfo::exists(g.spot_file)) {
        show_colours(colours);
    }

    sql_host->setText(g.sql_connection.host);
    sql_port->setText(g.sql_connection.port);
    sql_db->setText(g.sql_connection.database);
    sql_user->setText(g.sql_connection.user);
    sql_pass->setText(g.sql_connection.password);
    // Filling the menus and the SQL fields above ran mark_changed through their signals. Clearing
    // the mark has to come last, or a window just opened would ask about unsaved changes on
    // closing.
    save_button->setEnabled(false);
}

void defaults_window::show_font_defaults() {
    const program_settings& g = settings();
    // The pop-up's handler writes the selected font back into the settings. A default font that
    // the list does not hold is therefore replaced by the first font of the list here, unless the
    // list is empty.
    fill_menu(font_menu, g.font_names, g.default_font);
    fill_menu(style_menu, g.font_styles, default_style);
    // A size of 0 means that none is known and becomes 10. Setting the text below runs the
    // handler, which reads the number back into default_size.
    if (default_size == 0) {
        default_size = 10;
    }
    font_size->setText(plain_qtext(default_size));
}

void defaults_window::read_defaults() {
    const program_settings& g = settings();
    // QDialog::result() hides the type's short name here.
    const mergix::result<std::optional<font_defaults>> reread = reread_defaults_file(settings());
    if (!reread) {
        current_prompter().message(reread.message());
    } else {
        if (!g.defaults_faults.isEmpty()) {
            current_prompter().message(defaults_faults_message(g.defaults_faults));
        }
        // The value is absent when the file has no font line; style and size then stay as this
        // window holds them.
        if (const std::optional<font_defaults>& font = *reread) {
            default_style = font->style;
            default_size = font->size;
        }
    }
    // The tables are filled after a failed reading too, from whatever presets the settings then
    // hold, so rows and presets agree in either case.
    fill_list(paper_names, g.sheet_presets.names);
    fill_list(plate_names, g.plate_presets.names);
}

// Closing.

bool defaults_window::cancel_close() {
    // True means that the window stays. The question is put only while the button is enabled;
    // without changes the first test gives false and the window closes without asking.
    return save_button->isEnabled() &&
           !current_prompter().ask_yes_no(QStringLiteral("Quit without saving changes ?"));
}

bool defaults_window::may_close() {
    return !cancel_close();
}

namespace {

// Shared by session_ending, which leaves this file in the data folder, and
// defaults_not_saved_message, which looks for it.
const QString not_saved_note = QStringLiteral("defaults_not_saved.txt");

} // namespace

bool defaults_window::session_ending(bool may_ask) {
    // The result tells whether the session may end. Without changes it may, and where asking is
    // allowed the user's answer decides.
    if (!save_button->isEnabled()) {
        return true;
    }
    if (may_ask) {
        return !cancel_close();
    }
    // With no way to ask, the changes are lost, and an empty file is left to say so: its existence
    // is the whole message. A failure to create it goes to the log and does not hold up the end of
    // the session.
    QFile note(data_file_path(not_saved_note));
    if (!note.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning("The note that the defaults were not saved cannot be written: %s",
                 qPrintable(note.errorString()));
    }
    return true;
}

std::optional<QString> defaults_not_saved_message() {
    const QString path = data_file_path(not_saved_note);
    if (!QFileInfo::exists(path)) {
        return std::nullopt;
    }
    // Removing the note before the text is returned makes the user hear of it once: a later call
    // finds no file and gives nothing.
    QFile::remove(path);
    return QStringLiteral(
        "The changes in the DEFAULTS window were not saved: the desktop session ended while "
        "it was open.");
}

// Presets.

void defaults_window::preset_chosen(QTableWidget* list) {
    const int row = selected_row(list);
    if (row >= 0) {
        // The text field sends its signal only when the text differs. Choosing a row whose name
        // already stands there thus leaves the fields as they are, which keeps unsaved edits in
        // place when move_preset selects the moved row again.
        set_name->setText(cell(list, row, 0));
    }
}

void defaults_window::name_changed() {
    const program_settings& g = settings();
    const QString name = set_name->text();
    // This runs at each keystroke. With a preset "A4" stored, typing "A" finds nothing and empties
    // the fields, and the "4" after it loads the preset.
    if (find_preset(g.sheet_presets, name) >= 0 || find_preset(g.plate_presets, name) >= 0) {
        load_defaults(name);
    } else {
        load_new();
    }
}

void defaults_window::load_defaults(const QString& name) {
    if (name.isEmpty()) {
        set_name->setText(QString());
        load_new();
    } else {
        const program_settings& g = settings();
        QString record;
        // Sheets are searched before plates, so a name found in both lists loads the sheet. A name
        // found in neither leaves the record empty, and the loop below then finds no lines to
        // apply.
        if (const int i = find_preset(g.sheet_presets, name); i >= 0) {
            record = g.sheet_presets.blocks.value(i);
        } else if (const int j = find_preset(g.plate_presets, name); j >= 0) {
            record = g.plate_presets.blocks.value(j);
        }
        const std::pair<const char*, QLineEdit*> lengths[] = {
            {"pl_wd", pl_wd},
            {"pl_ht", pl_ht},
            {"pl_o", pl_o},
            {"pl_g", pl_g},
            {"sh_wd", sh_wd},
            {"sh_ht", sh_ht},
            {"prt_wd", prt_wd},
            {"prt_ht", prt_ht},
            {"bleed", bleed},
            {"bleed_length", bleed_length},
            {"bleed_offset", bleed_offset},
        };
        // Lines take effect in the order of the record. The unit line switches the menu, labels
        // and fields at once, so lengths after it go into fields that already show the preset's
        // unit. Writing a plate field can empty or refill the sheet fields (plate_field_changed),
        // so plate lines have to stand ahead of sheet lengths.
        for (const preset_line& line : preset_record_lines(record)) {
            if (!same_text(line.name, name)) {
                continue;
            }
            if (same_text(line.key, QStringLiteral("pref_unit"))) {
                // A unit the menu does not hold leaves the unit as it is.
                const int row = unit->findText(line.value, Qt::MatchFixedString);
                if (row >= 0) {
                    unit->setCurrentIndex(row);
                }
                continue;
            }
            if (same_text(line.key, QStringLiteral("cut_mark_color"))) {
                cut_color_picker->set_color(line.value);
                continue;
            }
            for (const auto& [key, field] : lengths) {
                if (!same_text(line.key, QLatin1String(key))) {
                    continue;
                }
                const double v = read_number_with_exponent(line.value);
                // The cut mark offset is the one length that keeps its sign. A stored "-3" shows
                // as -3 there and as 3 in the other fields.
                const double shown = field == bleed_offset ? v : std::abs(v);
                // Tested ahead of the number so that a length stored as empty text comes back as
                // an empty field and not as a zero.
                if (line.value.isEmpty()) {
                    field->setText(QString());
                } else if (auto* length = qobject_cast<measure*>(field)) {
                    length->set_length(shown); // held as stored, shown rounded
                } else {
                    field->setText(fixed_qtext(shown, 2));
                }
            }
        }
    }
    // Selected text together with the focus lets the user type a new width straight over the old
    // one. Without a name the focus goes to the name field instead.
    sh_wd->selectAll();
    if (set_name->text().isEmpty()) {
        set_name->setFocus();
    } else {
        sh_wd->setFocus();
    }
}

void defaults_window::load_new() {
    // The plate fields have to be emptied before the sheet sizes. When the last of them becomes
    // empty, plate_field_changed calls this method again and then enable_sheet, which fills in
    // 320.00 x 475.00; the lines below clear those sizes for the new preset. The inner call finds
    // the plate fields empty and sets off no further round.
    for (QLineEdit* f : plate_fields()) {
        f->setText(QString());
    }
    for (QLineEdit* f : {static_cast<QLineEdit*>(sh_wd), static_cast<QLineEdit*>(sh_ht),
                         static_cast<QLineEdit*>(prt_wd), static_cast<QLineEdit*>(prt_ht)}) {
        f->setText(QString());
    }
    bleed->setText(QStringLiteral("0.00"));
    bleed_length->setText(QStringLiteral("1mm"));
    bleed_offset->setText(QStringLiteral("1mm"));
    cut_color_picker->set_color(QStringLiteral("Black"));
}

void defaults_window::add_setting() {
    // Text in the plate width is what makes the record a plate. add_button_action uses the same
    // test for its checks, so the two must stay alike or the question about replacing would look
    // in the wrong list.
    const bool plate = !pl_wd->text().isEmpty();
    preset_fields f;
    f.name = set_name->text();
    f.type = plate ? QStringLiteral("plate") : QStringLiteral("sheet");
    f.pref_unit = settings().pref_unit;
    f.pl_wd = pl_wd->text();
    f.pl_ht = pl_ht->text();
    f.pl_o = pl_o->text();
    f.pl_g = pl_g->text();
    // The measure fields give the length they hold, not the rounded text on the screen, so storing
    // a preset again does not round it further.
    f.sh_wd = sh_wd->held_text();
    f.sh_ht = sh_ht->held_text();
    f.prt_wd = prt_wd->held_text();
    f.prt_ht = prt_ht->held_text();
    f.bleed = bleed->held_text();
    f.bleed_length = bleed_length->held_text();
    f.bleed_offset = bleed_offset->held_text();
    f.cut_mark_color = cut_color_picker->currentIndex() >= 0 ? cut_color_picker->currentText() : QString();
    const preset_pair pair = plate ? plate_pair() : sheet_pair();
    // A replaced preset keeps its place and its row. A new one needs a row at the end of the
    // table, or rows and presets would no longer match.
    if (!store_preset(pair.presets, f.name, build_preset_record(f)).replaced) {
        const QSignalBlocker blocker(pair.list);
        append_row(pair.list, {f.name});
    }
}

void defaults_window::add_button_action() {
    // All checks come before anything is stored: first the name, then the lengths, then the
    // question about replacing. Whichever of them fails leaves the presets as they were.
    const bool plate = !pl_wd->text().isEmpty();
    const preset_pair pair = plate ? plate_pair() : sheet_pair();
    const QString name = set_name->text();
    if (const QString refusal = preset_name_refusal(name); !refusal.isEmpty()) {
        current_prompter().message(refusal);
        return;
    }
    // A length that holds no number, or one out of range, would be stored as typed and read back as 0: it
    // is refused here, by the caption the imposition tools give it.
    const std::pair<const char*, measure*> lengths[] = {
        {"Sheet width", sh_wd},           {"Sheet height", sh_ht}, {"Print width", prt_wd},
        {"Print height", prt_ht},         {"Bleed", bleed},        {"Cut Mark length", bleed_length},
        {"Cut Mark offset", bleed_offset}};
    // The first length refused ends the check, and its field gets the focus, so the user corrects
    // one value at a time.
    for (const auto& [caption, field] : lengths) {
        if (const QString refusal = length_refusal(QLatin1String(caption), field->held_text(), field->unit());
            !refusal.isEmpty()) {
            current_prompter().message(refusal);
            field->setFocus();
            return;
        }
    }
    if (find_preset(pair.presets, name) >= 0 &&
        !current_prompter().ask_yes_no(QStringLiteral("Replace existing ") + name + QStringLiteral(" ?"))) {
        const int row = selected_row(pair.list);
        if (row >= 0) {
            pair.list->selectRow(row);
        }
        return;
    }
    add_setting();
    mark_changed();
    // Disabling the holder disables both arrows in it. Sheet presets then cannot be moved until
    // save_defaults has written the file.
    UpDownArrows1->setEnabled(false);
}

void defaults_window::standard_size_chosen(int row) {
    // Row 0 is the heading. This also ends the second run of the handler that the return to row 0
    // further down sets off.
    if (row <= 0) {
        return;
    }
    const standard_size& size = mergix::standard_sizes().at(row - 1);
    if (!current_prompter().ask_yes_no(QStringLiteral("Are you sure you want to add standard size : ") +
                                       size.name + QStringLiteral(" ?"))) {
        return;
    }
    // The name goes in first because its change runs name_changed, which loads or empties the
    // fields; sizes written before it would be overwritten.
    set_name->setText(size.name);
    const auto fields = sheet_fields();
    for (int i = 0; i < 7; ++i) {
        fields[i]->setText(size.fields[i]);
    }
    cut_color_picker->set_color(QStringLiteral("Black"));
    // click() runs add_button_action before it returns, so a standard size passes the same checks
    // and the same question about replacing as one typed by hand.
    add_button->click();
    standard_sizes->setCurrentIndex(0);
    if (paper_names->rowCount() > 0) {
        paper_names->selectRow(paper_names->rowCount() - 1);
    }
}

void defaults_window::switch_sizes() {
    // The qualified name calls the free function that works on the four fields; the short name
    // would find a member of this class.
    mergix::switch_sizes(sh_wd, sh_ht, prt_wd, prt_ht);
}

void defaults_window::unit_changed() {
    if (unit->currentIndex() < 0) {
        return;
    }
    // The label still shows the previous unit here, because load_units is what overwrites it.
    last_units = unit_label[0]->text();
    // The settings must hold the new unit before the loop, which passes it to each field.
    load_units();
    // Each field shows the length it holds in the new unit: its rounded text is never converted again.
    for (QLineEdit* f : sheet_fields()) {
        static_cast<measure*>(f)->show_in_unit(settings().pref_unit);
    }
}

void defaults_window::load_units() {
    const QString text = unit->currentText();
    for (QLabel* label : unit_label) {
        // The unit is kept in three places that have to agree: the labels, the shared settings and
        // the measure fields' common unit. This method sets all three.
        label->setText(text);
    }
    settings().pref_unit = text;
    set_measure_unit(text);
}

void defaults_window::plate_field_changed(QLineEdit* field) {
    const auto plates = plate_fields();
    const bool any =
        std::any_of(plates.begin(), plates.end(), [](QLineEdit* f) { return !f->text().isEmpty(); });
    // No plate value is left, so the preset is a sheet again. load_new has to run first: it
    // empties the sheet sizes, and enable_sheet then puts the starting sizes in and unlocks the
    // fields.
    if (!any) {
        load_new();
        enable_sheet();
        return;
    }
    disable_sheet();
    // A length typed with its unit is converted once the unit is complete: "10in" stays as typed
    // up to the "i" and changes with the "n". Setting the converted text runs this method again
    // through the signal.
    const QString suffix = field->text().right(2).toLower();
    if (suffix == QStringLiteral("in") || suffix == QStringLiteral("mm") || suffix == QStringLiteral("cm")) {
        field->setText(parse_measure(field->text(), settings().pref_unit));
    }
}

void defaults_window::clear_fields() {
    // Emptying the name runs load_new, and emptying the plate fields can bring back the starting
    // sheet sizes. The sheet fields are therefore cleared last, so that they end up empty.
    set_name->setText(QString());
    for (QLineEdit* f : plate_fields()) {
        f->setText(QString());
    }
    for (QLineEdit* f : sheet_fields()) {
        f->setText(QString());
    }
    cut_color_picker->setCurrentIndex(0);
    // delete_preset and clear_defaults do not set the mark of unsaved changes themselves; they get
    // it from here.
    mark_changed();
}

void defaults_window::disable_sheet() {
    // Disabled fields would keep their text, and add_setting reads the sheet fields for a plate
    // too. Emptying them keeps old sheet sizes out of a plate's record.
    for (QLineEdit* f : sheet_fields()) {
        f->setText(QString());
    }
    cut_color_picker->setCurrentIndex(0);
    for (QLineEdit* f : sheet_fields()) {
        f->setEnabled(false);
    }
    cut_color_picker->setEnabled(false);
}

void defaults_window::enable_sheet() {
    // In the order of sheet_fields(): a sheet of 320 x 475, a print size of 315 x 450, no bleed,
    // and cut marks with length 1 and offset 1. They are the sizes the tab is built with.
    const char* values[] = {"320.00", "475.00", "315.00", "450.00", "0.00", "1.00", "1.00"};
    const auto fields = sheet_fields();
    for (int i = 0; i < 7; ++i) {
        fields[i]->setText(QString::fromLatin1(values[i]));
    }
    cut_color_picker->set_color(QStringLiteral("Black"));
    for (QLineEdit* f : fields) {
        f->setEnabled(true);
    }
    cut_color_picker->setEnabled(true);
}

void defaults_window::clear_defaults() {
    if (!current_prompter().ask_yes_no(QStringLiteral("Clear all Defaults sizes ?"))) {
        return;
    }
    if (const QString question = unread_defaults_question(settings());
        !question.isEmpty() && !current_prompter().ask_yes_no(question)) {
        return;
    }
    // The file is cleared before the presets in memory. When that fails, the lists and fields
    // still show what the file holds and nothing has been lost.
    if (const mergix::result<void> cleared = clear_defaults_file(settings()); !cleared) {
        current_prompter().message(cleared.message());
        return;
    }
    settings().sheet_presets.clear();
    settings().plate_presets.clear();
    fill_list(paper_names, {});
    fill_list(plate_names, {});
    clear_fields();
    set_name->setFocus();
}

void defaults_window::save_defaults() {
    sql_settings sql;
    sql.host = sql_host->text();
    sql.port = sql_port->text();
    sql.database = sql_db->text();
    sql.user = sql_user->text();
    sql.password = sql_pass->text();
    // Checked before the file is touched, since the four values share one line with commas between
    // them. A database called "a,b" would put "b" in the place of the user name.
    if (const QString refusal = sql_settings_refusal(sql); !refusal.isEmpty()) {
        current_prompter().message(refusal);
        return;
    }
    // Lines that cannot be read are not in the settings and would vanish with the save, so the
    // user has to agree to that first.
    if (const QString question = unread_defaults_question(settings());
        !question.isEmpty() && !current_prompter().ask_yes_no(question)) {
        return;
    }
    const defaults_save saved =
        save_defaults_file(settings(), {settings().default_font, default_style, default_size}, sql);
    for (const QString& message : saved.messages) {
        current_prompter().message(message);
    }
    // The merge may have added or changed presets, so the tables are filled again to match row for
    // row. This happens even if the write then failed, because the settings hold the merged lists
    // in either case.
    if (saved.merged) {
        fill_list(paper_names, settings().sheet_presets.names);
        fill_list(plate_names, settings().plate_presets.names);
    }
    // After a failed write the button stays enabled, so the user can try again and is still asked
    // before the window closes.
    if (!saved.written) {
        return;
    }
    save_button->setEnabled(false);
    UpDownArrows1->setEnabled(true);
}

void defaults_window::save_button_action() {
    save_defaults();
}

void defaults_window::move_preset(preset_pair pair, int step) {
    const int i = selected_row(pair.list);
    const int j = i + step;
    // The first row cannot go up and the last cannot go down. Of three rows, row 0 with step -1
    // gives -1, and row 2 with step 1 gives 3; both end here. Without a selection i is -1, which
    // needs its own test because step 1 would give the valid row 0.
    if (i < 0 || j < 0 || j >= pair.list->rowCount()) {
        return;
    }
    const QString other = cell(pair.list, j, 0);
    set_cell(pair.list, j, 0, cell(pair.list, i, 0));
    set_cell(pair.list, i, 0, other);
    // The stored presets change places by the same two indexes as the cells. Leaving this out
    // would show one name and delete or move another.
    swap_presets(pair.presets, i, j);
    pair.list->selectRow(j);
    mark_changed();
}

void defaults_window::delete_preset(preset_pair pair) {
    const int i = selected_row(pair.list);
    if (i < 0) {
        return;
    }
    if (!current_prompter().ask_yes_no(QStringLiteral("Delete ") + cell(pair.list, i, 0) +
                                       QStringLiteral(" ?"))) {
        return;
    }
    // The row index serves for the preset and for the table row alike, so both are removed with
    // the same value of i.
    remove_preset(pair.presets, i);
    {
        // Removing the selected row can move the selection. Blocked signals keep that from loading
        // a neighbouring preset halfway through the deletion.
        const QSignalBlocker blocker(pair.list);
        pair.list->removeRow(i);
        pair.list->clearSelection();
    }
    // This empties the name field, so selecting the first row afterwards counts as a change of
    // text and loads that preset.
    clear_fields();
    if (pair.list->rowCount() > 0) {
        pair.list->selectRow(0);
    } else {
        set_name->setFocus();
    }
}

// The exchange file.

void defaults_window::export_defaults() {
    const QString path = current_prompter().save_file(
        QStringLiteral("Export Defaults"), exchange_default_name(), file_type_text().name_filter());
    // An empty path means that the user chose no file.
    if (path.isEmpty()) {
        return;
    }
    const program_settings& g = settings();
    // The text comes from the settings and from this window's font values as they are now, so
    // presets added but not yet saved are exported too.
    const QString error = write_text_file(
        path, exchange_text({g.default_font, default_style, default_size}, g.sheet_presets, g.plate_presets),
        links::refused);
    const QString name = QFileInfo(path).fileName();
    if (!error.isEmpty()) {
        current_prompter().message(QStringLiteral("Unable to write ") + name + QStringLiteral(": ") + error +
                                   QLatin1Char('.'));
        return;
    }
    current_prompter().message(QStringLiteral("Defaults saved as ") + name);
}

void defaults_window::import_defaults() {
    const QStringList files = current_prompter().open_files(QStringLiteral("Import Defaults"),
                                                            file_type_text().name_filter(), false);
    if (files.isEmpty()) {
        return;
    }
    // The checks run from coarse to fine: the file can be read, its bytes are text, the heading is
    // right, no line is broken. Nothing in the settings changes until all have passed.
    const text_file_read file = read_text_file(files.first());
    if (!file.ok) {
        // A pipe or a device is never opened (it could keep the window waiting), and is told as one.
        current_prompter().message(QStringLiteral("Unable to read ") + QFileInfo(files.first()).fileName() +
                                   (not_a_file(files.first()) && !QFileInfo(files.first()).isDir()
                                        ? QStringLiteral(": ") + not_a_file_words() + QLatin1Char('.')
                                        : QString()));
        return;
    }
    // A file cut short or broken by hand replaces nothing: the presets in memory stay as they are. One
    // saved in another encoding (UTF-16 by a text editor) is told as such before its heading is looked at.
    if (file.undecodable || file.utf16 || file.text.contains(QChar(u'\0'))) {
        current_prompter().message(
            QStringLiteral("Invalid Default File\r") + QFileInfo(files.first()).fileName() +
            QStringLiteral(" holds bytes that are no UTF-8 text: save it as UTF-8 and try "
                           "again. Nothing was imported."));
        return;
    }
    const exchange_contents c = parse_exchange_text(file.text);
    if (!c.valid) {
        current_prompter().message(QStringLiteral("Invalid Default File"));
        return;
    }
    if (c.broken_line > 0) {
        current_prompter().message(broken_exchange_message(files.first(), c));
        return;
    }
    program_settings& g = settings();
    // The imported presets replace both lists whole; they are not merged with those in memory.
    // defaults.txt keeps its old contents until the user saves.
    g.sheet_presets = c.sheets;
    g.plate_presets = c.plates;
    fill_list(paper_names, g.sheet_presets.names);
    fill_list(plate_names, g.plate_presets.names);
    // A file without a font line leaves font, style and size as they are. With one, the menus are
    // filled again so that they show the imported values.
    if (c.has_font_line) {
        g.default_font = c.font.font;
        default_style = c.font.style;
        default_size = c.font.size;
        show_font_defaults();
    }
    mark_changed();
    current_prompter().message(
        QStringLiteral("Defaults imported.\rClick the Save Defaults Button to confirm."));
}

// Custom colours.

void defaults_window::colour_name_changed() {
    // A new name starts from no ink at all. Code that fills in a whole colour has to set the name
    // before the ink values, or they are wiped here.
    ink_editor->set_all(QStringLiteral("0"));
}

void defaults_window::spot_box_cell_click(int row) {
    if (row < 0 || row >= spot_box->rowCount()) {
        return;
    }
    // Remembered for remove_colour, which works on the clicked row. The name is set next and the
    // inks after it, because the change of name sets them all to 0.
    crow = row;
    sname->setText(cell(spot_box, row, 0));
    // The cell holds the value without the name. The leading "|" stands for an empty name, so the
    // same parser that reads the lines of the file can take the value apart.
    const spot_line s = parse_spot_line(QStringLiteral("|") + cell(spot_box, row, 1));
    // The flag is cut to a whole number, and anything other than 0 counts as spot: "0" selects row
    // 0, while "1" and "2" select row 1.
    color_type->setCurrentIndex(std::trunc(read_number(s.flag)) == 0 ? 0 : 1);
    const std::array<double, 4> c = s.components();
    const auto fields = ink_editor->fields();
    for (int i = 0; i < 4; ++i) {
        fields[i]->setText(percent_text(c[i]));
    }
}

void defaults_window::add_colour() {
    if (const QString refusal = spot_name_refusal(sname->text()); !refusal.isEmpty()) {
        current_prompter().message(refusal);
        return;
    }
    const cmyk_percents p = ink_editor->percents();
    if (!accept_cmyk(p)) {
        return;
    }
    // Builds the same form that the file uses: the row of the colour type, a dash and the four
    // inks. A spot colour's value begins with "1-".
    const QString value = QString::number(color_type->currentIndex()) + QLatin1Char('-') + cmyk_text(p);
    for (int row = 0; row < spot_box->rowCount(); ++row) {
        // A name already in the table is updated or left alone, as the user answers, and the
        // method ends in either case, so this adds no second row for it.
        if (same_text(cell(spot_box, row, 0), sname->text())) {
            if (current_prompter().ask_yes_no(QStringLiteral("Update existing values ?"))) {
                set_cell(spot_box, row, 1, value);
            }
            return;
        }
    }
    append_row(spot_box, {sname->text(), value});
}

std::vector<named_entry> defaults_window::colour_rows() const {
    // The table is the one place where edited colours are held, so what is saved is read back from
    // its cells in row order.
    std::vector<named_entry> rows;
    for (int row = 0; row < spot_box->rowCount(); ++row) {
        rows.push_back({cell(spot_box, row, 0), cell(spot_box, row, 1)});
    }
    return rows;
}

void defaults_window::show_colours(const std::vector<named_entry>& rows) {
    spot_box->setRowCount(0);
    for (const named_entry& row : rows) {
        append_row(spot_box, {row.name, row.value});
    }
    // The remembered row belonged to the old contents and might now be another colour, so it is
    // dropped until a row is clicked again.
    crow = -1;
}

void defaults_window::save_colours() {
    std::vector<named_entry> rows = colour_rows();
    const QString& path = settings().spot_file;
    // Another copy of the program may have saved its colours since this window read them.
    QString note;
    bool readable = true;
    QStringList faults;
    // The file is read anew just before writing. If it cannot be read, its colours are unknown and
    // writing would destroy them, so the save stops.
    const std::vector<named_entry> now = spot_entries(read_spot_lines(path, &readable, &faults));
    if (!readable) {
        current_prompter().message(
            QStringLiteral("Unable to save ") + QFileInfo(path).fileName() +
            QStringLiteral(": the file cannot be read, and the colors it holds would be "
                           "lost. Nothing was written."));
        return;
    }
    // Lines that were not read as written are not in the list: writing the list over them loses them.
    if (!faults.isEmpty() &&
        !current_prompter().ask_yes_no(spot_faults_message(faults) +
                                       QStringLiteral("\nReplacing the file loses what was not read. Replace "
                                                      "it anyway ?"))) {
        return;
    }
    // The window and the file may both have moved on from what was read at first. When the file
    // still equals that reading, the window's list can be written as it is; otherwise both sets of
    // changes go into the merge, with the first reading as their base.
    if (colours_as_read_ && now != *colours_as_read_) {
        const named_merge merge = merge_named(*colours_as_read_, rows, now);
        note = merge_note(QFileInfo(path).fileName(), QStringLiteral("colors"), merge);
        rows = merge.entries;
        // The merged list is shown before the write, so a retry after a failure starts from it.
        show_colours(rows);
    }
    std::vector<spot_row> lines;
    for (const named_entry& row : rows) {
        lines.push_back({row.name, row.value});
    }
    const QString error = write_spot_file(path, lines);
    if (!error.isEmpty()) {
        current_prompter().message(QStringLiteral("Unable to write ") + QFileInfo(path).fileName() +
                                   QStringLiteral(": ") + error + QLatin1Char('.'));
        return;
    }
    // What was just written becomes the base for the next save. With the old base, this window's
    // own save would look like that of another copy.
    colours_as_read_ = rows;
    const QString done = rows.empty() ? QStringLiteral("Colors cleared.") : QStringLiteral("Colors saved.");
    current_prompter().message(note.isEmpty() ? done : done + QLatin1Char('\n') + note);
}

void defaults_window::remove_colour() {
    if (crow < 0 || crow >= spot_box->rowCount()) {
        return;
    }
    spot_box->removeRow(crow);
    // The rows below have moved up, so the old index would now point to the next colour.
    // Forgetting it makes a second press do nothing until a row is clicked.
    crow = -1;
    spot_box->clearSelection();
}

// The window's one instance.

defaults_window* defaults_instance(program_settings& settings) {
    // The window is built inside the lambda, so it is single_instance that decides when a new one
    // is made.
    return single_instance<defaults_window>([&settings] { return new defaults_window(settings); });
}

// The second parameter is left unnamed because it is not used: no parent is passed on to the
// window.
QDialog* open_defaults_tool(program_settings& settings, QWidget*) {
    return defaults_instance(settings);
}

} // namespace mergix
