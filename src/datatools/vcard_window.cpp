/*
 * Builds the card window and connects its buttons to the template table. The table itself stores
 * the template: set_row() writes an ID and a description into a row, and read_template() collects
 * all fifteen rows for saving, loading and generating. The constructor ends with a press of NEW,
 * which makes the row items that the other methods use without a null check. A click on a row
 * stores it in crow, the row ADD and CLEAR then change. The data file and heading answer are kept
 * beside the table, and generate() combines all of this into the settings of a job.
 */
#include "datatools/vcard_window.h"

#include "base/file_types.h"
#include "base/logo_pictures.h"
#include "base/product.h"
#include "base/prompter.h"
#include "base/text_lines.h"
#include "data/data_file_reader.h"
#include "datatools/data_text.h"
#include "datatools/vcard_tool.h"
#include "ui/common/place.h"
#include "ui/common/tool_run.h"

#include <QHeaderView>
#include <QPixmap>

namespace mergix {

namespace {

constexpr QPoint page_origin(48, 46);

QString text_filter() {
    return file_type_text().name_filter(filter_case::with_capitals);
}

QPushButton* button(QWidget* page, const QString& caption, int left, int top, int width) {
    auto* b = place(new QPushButton(caption, page), left, top, width, 20, page_origin);
    // In a QDialog, push buttons are auto-default unless told otherwise, so Enter could press one
    // of them while the user is working in the table.
    b->setAutoDefault(false);
    return b;
}

} // namespace

vcard::vcard(program_settings& settings, QWidget* parent) : tool_window(settings, parent) {
    setObjectName(QStringLiteral("vcard"));
    setWindowTitle(QStringLiteral("VISITING CARD FORMAT"));
    // This call replaces the whole flag set, so the window gets a minimise button but no maximise
    // button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    resize(900, 600);
    setMinimumSize(64, 64);

    TabPanel1 = new QTabWidget(this);
    TabPanel1->setGeometry(46, 20, 800, 525);
    auto* page = new QWidget;
    TabPanel1->addTab(page, QStringLiteral("VISITING CARD FORMAT"));

    new_button = button(page, QStringLiteral("NEW"), 326, 105, 239);
    PushButton2 = button(page, QStringLiteral("Data File"), 267, 138, 80);
    field_names = place(new QComboBox(page), 359, 137, 267, 20, page_origin);
    field_names->setAccessibleName(QStringLiteral("Field Names"));
    vcard_list = place(new QTableWidget(0, 3, page), 234, 169, 425, 258, page_origin);
    vcard_list->setHorizontalHeaderLabels(
        {QStringLiteral("Field Name"), QStringLiteral("Field ID"), QStringLiteral("Field Description")});
    vcard_list->setColumnWidth(0, 125);
    vcard_list->setColumnWidth(1, 80);
    vcard_list->horizontalHeader()->setStretchLastSection(true);
    vcard_list->verticalHeader()->hide();
    vcard_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    vcard_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts only from vcard_CellClick(), so the Field Name column and the rows tied to a
    // data field cannot be typed over.
    vcard_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vcard_list->setShowGrid(true);
    add_button = button(page, QStringLiteral("ADD"), 671, 198, 80);
    clear_button = button(page, QStringLiteral("CLEAR"), 671, 230, 80);
    Label1 = place(new QLabel(QStringLiteral("TEMPLATE"), page), 698, 372, 100, 20, page_origin);
    Label1->setAlignment(Qt::AlignCenter);
    load_button = button(page, QStringLiteral("LOAD"), 668, 404, 80);
    save_button = button(page, QStringLiteral("SAVE"), 752, 404, 80);
    single_file = place(new QCheckBox(QStringLiteral("Single File"), page), 407, 436, 100, 20, page_origin);
    PushButton1 = button(page, QStringLiteral("Generate VCARD"), 234, 467, 200);
    PushButton3 = button(page, QStringLiteral("Generate VCARD Text"), 459, 467, 200);
    Canvas1 = place(new QLabel(page), 776, 58, 50, 50, page_origin);
    // Without a logo picture the label simply stays empty.
    if (const QImage* logo = logo_picture()) {
        Canvas1->setPixmap(
            QPixmap::fromImage(logo->scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    copyright_label = new QLabel(copyright_text(), this);
    copyright_label->setGeometry(712, 560, 141, 20);
    copyright_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progress = new QProgressBar(this);
    progress->setGeometry(50, 562, 400, 14);
    progress->hide();

    // Both runs are given the same progress bar and the same tab as their inputs; they differ only
    // in the button that starts them.
    card_run_ = new tool_run(*this, {.action = PushButton1, .progress = progress, .inputs = {TabPanel1}});
    text_run_ = new tool_run(*this, {.action = PushButton3, .progress = progress, .inputs = {TabPanel1}});

    connect(new_button, &QPushButton::clicked, this, [this] { new_button_Action(); });
    connect(add_button, &QPushButton::clicked, this, [this] { add_button_Action(); });
    connect(clear_button, &QPushButton::clicked, this, [this] { clear_button_Action(); });
    connect(save_button, &QPushButton::clicked, this, [this] { save_button_Action(); });
    connect(load_button, &QPushButton::clicked, this, [this] { load_button_Action(); });
    connect(vcard_list, &QTableWidget::cellClicked, this,
            [this](int row, int column) { vcard_CellClick(row, column); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { data_file_Action(); });
    connect(PushButton1, &QPushButton::clicked, this, [this] { generate(vcard_form::card); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { generate(vcard_form::text); });

    // This must follow the connect() calls, or the press would reach nothing. The table has no
    // rows yet, so NEW asks no question and goes straight on to fill it.
    new_button->click();
}

void vcard::new_vcard() {
    // Dropping the rows deletes their old items with them. The table is refilled to fifteen rows
    // at once, so crow, which is not reset here, still points at an existing row.
    vcard_list->setRowCount(0);
    for (int r = 0; r < vcard_rows; ++r) {
        vcard_list->insertRow(r);
        vcard_list->setItem(r, 0, new QTableWidgetItem(vcard_field_names()[r]));
        // The empty items are needed: item() gives null for a cell that was never set, and
        // read_template() and set_row() use its result directly.
        vcard_list->setItem(r, 1, new QTableWidgetItem);
        vcard_list->setItem(r, 2, new QTableWidgetItem);
    }
}

void vcard::new_button_Action() {
    for (int r = 0; r < vcard_list->rowCount(); ++r) {
        // One row with a Field ID is enough to ask, and the break after a yes keeps it to a single
        // question. A no leaves the table, the field menu and the data file as they were.
        if (!vcard_list->item(r, 1)->text().isEmpty()) {
            if (!current_prompter().ask_yes_no(QStringLiteral("Clear existing data ?"))) {
                return;
            }
            break;
        }
    }
    // The menu, the file and the heading answer belong together and are reset together. With the
    // file name empty, generate() makes one card from the fixed texts.
    field_names->clear();
    data_file_.clear();
    head_ = false;
    new_vcard();
}

// Writes both columns of a row together, because the ID decides how the description is read: with
// an empty ID it is the fixed text, otherwise it is the name of the data field.
void vcard::set_row(int row, const vcard_template_row& value) {
    // An editor still open on the row would write its old text back over the new one when it closes.
    vcard_list->closePersistentEditor(vcard_list->item(row, 2));
    vcard_list->item(row, 1)->setText(value.field_id);
    vcard_list->item(row, 2)->setText(value.description);
}

void vcard::add_button_Action() {
    // The menu position is the Field ID, counted from 0. With the fields Name, City and Phone in
    // the menu and row 4 clicked last, choosing City writes "1" and "City" into row 4.
    set_row(crow, {QString::number(field_names->currentIndex()), field_names->currentText()});
}

void vcard::clear_button_Action() {
    set_row(crow, {});
}

vcard_template vcard::read_template() const {
    vcard_template t;
    for (int r = 0; r < vcard_rows; ++r) {
        t[r] = {vcard_list->item(r, 1)->text(), vcard_list->item(r, 2)->text()};
    }
    return t;
}

void vcard::save_button_Action() {
    if (!current_prompter().ask_yes_no(QStringLiteral("Save the current value table ?"))) {
        return;
    }
    const QString path =
        current_prompter().save_file(QString(), QStringLiteral("template.txt"), text_filter());
    // An empty path ends the save without a message.
    if (path.isEmpty()) {
        return;
    }
    // The error text is empty on success, so a text in it means the file was not written and
    // "Template saved." must not be shown.
    if (const QString error =
            write_text_file(path, template_line(read_template()) + QStringLiteral("\r\n"), links::refused);
        !error.isEmpty()) {
        current_prompter().message(QStringLiteral("Unable to save the template ") + file_name_of(path) +
                                   QStringLiteral(": ") + error + QLatin1Char('.'));
        return;
    }
    current_prompter().message(QStringLiteral("Template saved."));
}

void vcard::load_button_Action() {
    const QStringList files = current_prompter().open_files(QString(), text_filter(), false);
    if (files.isEmpty()) {
        return;
    }
    line_reader file;
    // The qualified name is needed, since inside this class a plain "result" would find the member
    // function QDialog::result().
    const mergix::result<void> opened = file.open(files.first());
    const QString first = file.next();
    // Opening and reading are checked together, after the first line was fetched and before the
    // table is touched, so a file that cannot be read leaves the template unchanged.
    if (!opened || file.failed()) {
        current_prompter().message(opened ? file.failure_message() : opened.message());
        return;
    }
    // The present table goes in as the base for short lines. A line of three items sets rows 0 to
    // 2, and rows 3 to 14 are written back below with the texts they had.
    const template_read read = read_template_line(first, read_template());
    for (int r = 0; r < vcard_rows; ++r) {
        set_row(r, read.rows[r]);
    }
    current_prompter().message(read.extra_items
                                   ? QStringLiteral("Template Loaded. Items past the fifteenth were ignored.")
                                   : QStringLiteral("Template Loaded."));
}

// Makes the row the target of ADD and CLEAR whichever column was clicked. Only a row without a
// Field ID opens for typing, always in the description column, as its description is then the
// fixed text of the card.
void vcard::vcard_CellClick(int row, int) {
    crow = row;
    if (vcard_list->item(row, 1)->text().isEmpty()) {
        // The edited cell is the current one, so that ADD and CLEAR can end its editing.
        vcard_list->setCurrentCell(row, 2);
        vcard_list->editItem(vcard_list->item(row, 2));
    }
}

void vcard::data_file_Action() {
    const QStringList files = current_prompter().open_files(QString(), text_filter(), false);
    if (files.isEmpty()) {
        return;
    }
    // The fields are read before anything changes, so a file that fails here leaves the earlier
    // file and its menu in use. Rows filled earlier keep their Field IDs, which from now on count
    // positions in the new file.
    const auto fields = data_file_fields(files.first());
    if (!fields) {
        current_prompter().message(fields.message());
        return;
    }
    field_names->clear();
    data_file_ = files.first();
    head_ = current_prompter().ask_yes_no(QStringLiteral("Is this a heading ?") + QLatin1Char('\r') +
                                          fields->join(QLatin1Char('\t')));
    // The first line fills the menu whatever the heading answer was. Without a heading the entries
    // are the values of the first record, and their positions still give the right Field IDs.
    field_names->addItems(fields.value());
    field_names->setCurrentIndex(0);
}

void vcard::generate(vcard_form form) {
    const QString chosen = current_prompter().save_file(QString(), QStringLiteral("address"), text_filter());
    if (chosen.isEmpty()) {
        return;
    }
    vcard_settings s;
    // The table is read only after a file name was chosen, at each press, so the job works on the
    // template as it stands then. The form selects the run as well as the output.
    s.rows = read_template();
    s.data_file = data_file_;
    s.heading = head_;
    s.single_file = single_file->isChecked();
    (form == vcard_form::card ? card_run_ : text_run_)->start(vcard_job(s, form, chosen));
}

bool vcard::running() const {
    // The two runs are separate objects, so both must be asked.
    return card_run_->running() || text_run_->running();
}

vcard* vcard_instance(program_settings& settings) {
    return single_instance<vcard>([&settings] { return new vcard(settings); });
}

// The parent is not used: the window is made without one and so is a top-level window of its own.
QDialog* open_vcard_tool(program_settings& settings, QWidget*) {
    return vcard_instance(settings);
}

} // namespace mergix
