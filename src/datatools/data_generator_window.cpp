/*
 * Lays out the Data Generator window, keeps its options consistent with each other and turns
 * button presses into jobs. The constructor builds both halves of the page first and connects the
 * signals last. Option handlers change other controls, whose own handlers then run nested inside
 * them, so the order of statements there matters. The button actions gather the control texts into
 * settings, ask for files through the prompter and pass a job to start, which keeps one tool_run
 * per button in runs_. An empty answer from a file prompt ends the action without starting
 * anything.
 */
#include "datatools/data_generator_window.h"

#include "base/file_types.h"
#include "base/logo_pictures.h"
#include "base/number_text.h"
#include "base/product.h"
#include "base/prompter.h"
#include "base/randomizer.h"
#include "base/user_folders.h"
#include "datatools/collate_data.h"
#include "datatools/data_generator_tool.h"
#include "datatools/folder_listing.h"
#include "datatools/split_file.h"
#include "ui/common/place.h"
#include "ui/common/tool_run.h"

#include <QHeaderView>
#include <QPixmap>

namespace mergix {

namespace {

// Positions on the page are written in window coordinates: Line1 runs from x 60 to 840, which fits
// the 800 wide panel only when counted from the window's edge. This point lies 2 right and 26
// below the panel's corner at (50, 23), so it has to change together with the panel's geometry.
constexpr QPoint page_origin(52, 49);

QString text_filter() {
    return file_type_text().name_filter(filter_case::with_capitals);
}

// The field is only right-aligned and has no validator, so it accepts any text. Whether the text
// is usable is decided later, by the refusal functions or by the job.
QLineEdit* number_field(QWidget* page, const QString& text, int left, int top, int width) {
    auto* field = place(new QLineEdit(text, page), left, top, width, 22, page_origin);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return field;
}

QLineEdit* text_field(QWidget* page, int left, int top, int width) {
    return place(new QLineEdit(page), left, top, width, 22, page_origin);
}

QCheckBox* check_box(QWidget* page, const QString& caption, int left, int top, int width) {
    return place(new QCheckBox(caption, page), left, top, width, 20, page_origin);
}

QPushButton* button(QWidget* page, const QString& caption, int left, int top, int width) {
    auto* b = place(new QPushButton(caption, page), left, top, width, 22, page_origin);
    // In a dialog an auto-default button can be pressed by Enter while the user is typing in a
    // field; switching this off prevents a job from starting that way.
    b->setAutoDefault(false);
    return b;
}

QFrame* line(QWidget* page, QFrame::Shape shape, int left, int top, int width, int height) {
    auto* f = place(new QFrame(page), left, top, width, height, page_origin);
    f->setFrameShape(shape);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

} // namespace

data_generator::data_generator(program_settings& settings, QWidget* parent) : tool_window(settings, parent) {
    setObjectName(QStringLiteral("data_generator"));
    setWindowTitle(QStringLiteral("Data Generator"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    // All controls have absolute positions and no layout, so the window cannot be allowed to
    // resize.
    setFixedSize(900, 600);

    TabPanel1 = new QTabWidget(this);
    TabPanel1->setGeometry(50, 23, 800, 525);
    // The page is created without a parent because addTab hands it over to the tab widget.
    auto* page = new QWidget;
    TabPanel1->addTab(page, QStringLiteral("DATA GENERATOR"));

    help_button = new QPushButton(QStringLiteral("HELP"), this);
    help_button->setGeometry(785, 19, 50, 20);
    help_button->setAutoDefault(false);
    copyright_label = new QLabel(copyright_text(), this);
    copyright_label->setGeometry(705, 560, 141, 20);
    copyright_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progress = new QProgressBar(this);
    progress->setGeometry(54, 562, 400, 14);
    // This one bar is shared by the tool_run objects of all buttons.
    progress->hide();

    // The control pointers have no initial value in the class, so both build functions must run
    // before connect_handlers uses them. Connecting last also means that the starting texts
    // trigger no handler: Digits stays empty at first although Start Number already shows 1.
    build_generation(page);
    build_file_tools(page);
    set_help(help_kind::data_generator, help_button);
    connect_handlers();
}

void data_generator::build_generation(QWidget* page) {
    calendar = check_box(page, QStringLiteral("Generate Calendar"), 70, 65, 180);
    scratch_list = place(new QTableWidget(0, 2, page), 70, 95, 180, 200, page_origin);
    scratch_list->setHorizontalHeaderLabels({QStringLiteral("Value"), QStringLiteral("Quantity")});
    scratch_list->setColumnWidth(0, 70);
    scratch_list->horizontalHeader()->setStretchLastSection(true);
    scratch_list->verticalHeader()->hide();
    scratch_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    scratch_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // With the built-in triggers off, a cell opens for editing only through the editItem calls in
    // scratch_list_CellClick and add_scratch_row.
    scratch_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PushButton1 = button(page, QStringLiteral("+"), 258, 95, 32);
    PushButton2 = button(page, QStringLiteral("-"), 258, 273, 32);
    Label50 = place_caption(page, QStringLiteral("Sets"), 70, 305, 60, page_origin);
    setcount = number_field(page, QStringLiteral("1"), 135, 304, 60);
    PushButton14 = button(page, QStringLiteral("SCRATCH DATA"), 70, 340, 220);
    Line2 = line(page, QFrame::VLine, 305, 60, 4, 305);

    Label21 = place_caption(page, QStringLiteral("Start Number"), 320, 76, 100, page_origin);
    start_num = number_field(page, QStringLiteral("1"), 425, 75, 80);
    Label36 = place_caption(page, QStringLiteral("Digits"), 510, 76, 50, page_origin);
    no_digits = number_field(page, QString(), 565, 75, 50);
    Label44 = place_caption(page, QStringLiteral("Skip"), 625, 55, 50, page_origin, Qt::AlignCenter);
    skip = number_field(page, QString(), 625, 75, 50);
    Label48 = place_caption(page, QStringLiteral("after"), 685, 55, 50, page_origin, Qt::AlignCenter);
    skip_after = number_field(page, QString(), 685, 75, 50);
    Canvas1 = place(new QLabel(page), 780, 58, 50, 50, page_origin);
    // Without a logo picture the label simply stays empty.
    if (const QImage* logo = logo_picture()) {
        Canvas1->setPixmap(
            QPixmap::fromImage(logo->scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }

    Label40 = place_caption(page, QStringLiteral("Prefix"), 320, 111, 100, page_origin);
    num_prefix = text_field(page, 425, 110, 150);
    Label41 = place_caption(page, QStringLiteral("Suffix"), 580, 111, 60, page_origin);
    num_suffix = text_field(page, 645, 110, 150);

    Label37 = place_caption(page, QStringLiteral("Count"), 320, 146, 100, page_origin);
    num_count = number_field(page, QStringLiteral("1"), 425, 145, 80);
    random_numbers = check_box(page, QStringLiteral("Random"), 512, 146, 72);
    random_alpha = check_box(page, QStringLiteral("Random Alpha"), 586, 146, 112);
    unique = check_box(page, QStringLiteral("Unique"), 700, 146, 64);
    unique_digits = check_box(page, QStringLiteral("Digits"), 768, 146, 64);

    Label47 = place_caption(page, QStringLiteral("Repeat each"), 320, 181, 100, page_origin);
    repeat_each = number_field(page, QString(), 425, 180, 80);
    Label46 = place_caption(page, QStringLiteral("Repeat after"), 510, 181, 100, page_origin);
    repeat_after = number_field(page, QString(), 615, 180, 80);

    Label42 = place_caption(page, QStringLiteral("Field Name"), 320, 216, 100, page_origin);
    field_name = text_field(page, 425, 215, 200);

    add_to_data = check_box(page, QStringLiteral("Add to Data"), 330, 250, 110);
    add_column = check_box(page, QStringLiteral("Add Column"), 445, 250, 110);
    add_rows = check_box(page, QStringLiteral("Add Rows"), 560, 250, 100);
    digit_column = check_box(page, QStringLiteral("Digits as Columns"), 665, 250, 160);

    PushButton5 = button(page, QStringLiteral("GENERATE DATA"), 400, 290, 360);
    PushButton12 = button(page, QStringLiteral("LIST FOLDER"), 330, 340, 140);
    Label1 = place_caption(page, QStringLiteral("File Types"), 480, 341, 90, page_origin);
    ftypes = text_field(page, 575, 340, 200);
}

// Builds the lower half of the page. A settings field here belongs to particular buttons: Cards /
// Page, Pages / Set and Page Wise are read by COLLATE DATA, Cards / File and Include Start Number
// by SPLIT FILE.
void data_generator::build_file_tools(QWidget* page) {
    Line1 = line(page, QFrame::HLine, 60, 378, 780, 4);

    Label45 = place_caption(page, QStringLiteral("Cards / File"), 60, 396, 100, page_origin);
    per_file = number_field(page, QStringLiteral("1"), 165, 395, 60);
    include_start = check_box(page, QStringLiteral("Include Start Number"), 235, 396, 190);
    Label38 = place_caption(page, QStringLiteral("Cards / Page"), 460, 396, 95, page_origin);
    cards_page = number_field(page, QStringLiteral("1"), 560, 395, 50);
    Label39 = place_caption(page, QStringLiteral("Pages / Set"), 615, 396, 80, page_origin);
    Pages_set = number_field(page, QStringLiteral("1"), 700, 395, 50);
    page_wise = check_box(page, QStringLiteral("Page Wise"), 758, 396, 85);

    PushButton9 = button(page, QStringLiteral("SPLIT FILE"), 70, 428, 360);
    PushButton8 = button(page, QStringLiteral("COLLATE DATA"), 470, 428, 360);

    Label49 = place_caption(page, QStringLiteral("Combine Files"), 60, 462, 95, page_origin,
                            Qt::AlignLeft | Qt::AlignVCenter);
    // This text reaches combine_job for every mode, but only the row-wise merge uses it.
    csv = number_field(page, QString(), 160, 461, 40);
    PushButton6 = button(page, QStringLiteral("ROW WISE"), 210, 461, 105);
    PushButton15 = button(page, QStringLiteral("INTERLEAVE"), 325, 461, 105);
    PushButton7 = button(page, QStringLiteral("APPEND FILES"), 470, 461, 360);

    num_line = number_field(page, QString(), 70, 494, 50);
    PushButton10 = button(page, QStringLiteral("LINE TO TAB"), 130, 494, 300);
    PushButton11 = button(page, QStringLiteral("TAB TO LINE"), 470, 494, 200);
    blanks = place(new QCheckBox(QStringLiteral("Include Blanks"), page), 690, 490, 150, 18, page_origin);
    line_separator =
        place(new QCheckBox(QStringLiteral("Line Separator"), page), 690, 510, 150, 18, page_origin);
    PushButton13 = button(page, QStringLiteral("NUMBER TO TAB"), 70, 520, 360);
}

// Paired options share one handler that is connected twice with its arguments swapped: the first
// is the control that changed, the second its rival. A new pair needs both connections, or the
// exclusion works in one direction only.
void data_generator::connect_handlers() {
    connect(start_num, &QLineEdit::textChanged, this, [this] { start_num_TextChange(); });
    connect(random_numbers, &QCheckBox::toggled, this,
            [this] { random_Action(random_numbers, random_alpha); });
    connect(random_alpha, &QCheckBox::toggled, this, [this] { random_Action(random_alpha, random_numbers); });
    connect(skip, &QLineEdit::textChanged, this, [this] { skip_TextChange(); });
    connect(add_column, &QCheckBox::toggled, this, [this] { add_Action(add_column, add_to_data); });
    connect(add_to_data, &QCheckBox::toggled, this, [this] { add_Action(add_to_data, add_column); });
    connect(add_rows, &QCheckBox::toggled, this, [this] { add_rows_Action(); });
    connect(repeat_after, &QLineEdit::textChanged, this,
            [this] { repeat_TextChange(repeat_after, repeat_each); });
    connect(repeat_each, &QLineEdit::textChanged, this,
            [this] { repeat_TextChange(repeat_each, repeat_after); });
    connect(calendar, &QCheckBox::toggled, this, [this] { calendar_Action(); });
    connect(scratch_list, &QTableWidget::cellClicked, this,
            [this](int row, int column) { scratch_list_CellClick(row, column); });
    connect(PushButton1, &QPushButton::clicked, this, [this] { add_scratch_row(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { remove_scratch_row(); });
    connect(PushButton5, &QPushButton::clicked, this, [this] { generate_Action(); });
    connect(PushButton12, &QPushButton::clicked, this, [this] { list_folder_Action(); });
    connect(PushButton14, &QPushButton::clicked, this, [this] { scratch_Action(); });
    connect(PushButton6, &QPushButton::clicked, this, [this] { combine_Action(combine_mode::row_wise); });
    connect(PushButton15, &QPushButton::clicked, this, [this] { combine_Action(combine_mode::interleave); });
    connect(PushButton7, &QPushButton::clicked, this, [this] { combine_Action(combine_mode::append); });
    connect(PushButton8, &QPushButton::clicked, this, [this] { collate_Action(); });
    connect(PushButton9, &QPushButton::clicked, this, [this] { split_Action(); });
    connect(PushButton10, &QPushButton::clicked, this,
            [this] { conversion_Action(conversion::line_to_tab); });
    connect(PushButton11, &QPushButton::clicked, this,
            [this] { conversion_Action(conversion::tab_to_line); });
    connect(PushButton13, &QPushButton::clicked, this,
            [this] { conversion_Action(conversion::number_to_tab); });
}

// Digits follows the length of the start number, leading zeros included: "007" gives 3.
void data_generator::start_num_TextChange() {
    if (!start_num->text().trimmed().isEmpty()) {
        // The digits are kept while a random option is on. Ticking Random after typing "0001"
        // clears the start number, but the box already counts as checked by then, so Digits stays
        // at 4.
        no_digits->setText(QString::number(start_num->text().size()));
    } else if (!random_numbers->isChecked() && !random_alpha->isChecked()) {
        no_digits->clear();
    }
}

// Makes Random and Random Alpha exclude each other, and both exclude Skip. The second part runs
// when neither is ticked any more and gives Skip back.
void data_generator::random_Action(QCheckBox* box, QCheckBox* other) {
    if (box->isChecked()) {
        start_num->clear();
        // A change to "0" runs skip_TextChange at once, which also clears and disables the "after"
        // field.
        skip->setText(QStringLiteral("0"));
        skip->setEnabled(false);
        // Unticking the rival runs this handler again with the roles swapped. That inner call
        // changes nothing further: its own box is off, and the box just ticked keeps the test for
        // "both off" false.
        other->setChecked(false);
        unique->show();
        unique_digits->show();
    }
    if (!random_numbers->isChecked() && !random_alpha->isChecked()) {
        skip->setEnabled(true);
        unique->hide();
        unique_digits->hide();
    }
}

// The counterpart of random_Action: a non-zero Skip unticks and locks the random options, and zero
// unlocks them. Each edit that leaves Skip non-zero also puts "after" back to 1.
void data_generator::skip_TextChange() {
    if (read_number_with_exponent(skip->text()) != 0) {
        // Unticking comes before disabling and runs random_Action, which hides the Unique and
        // Digits boxes once both random options are off.
        random_numbers->setChecked(false);
        random_numbers->setEnabled(false);
        random_alpha->setChecked(false);
        random_alpha->setEnabled(false);
        unique->setChecked(false);
        unique->setEnabled(false);
        // Cards / Page is one of the collating settings, so this reset also affects the next
        // COLLATE DATA.
        cards_page->setText(QStringLiteral("1"));
        skip_after->setText(QStringLiteral("1"));
        skip_after->setEnabled(true);
    } else {
        random_numbers->setEnabled(true);
        random_alpha->setEnabled(true);
        unique->setEnabled(true);
        skip_after->clear();
        skip_after->setEnabled(false);
    }
}

// Add to Data and Add Column exclude each other and Add Rows, and while either is on, Count is
// empty and locked. Unticking the box gives Count back with the value 1.
void data_generator::add_Action(QCheckBox* box, QCheckBox* other) {
    if (box->isChecked()) {
        // This has to come before Count is cleared. If the rival was ticked, its own handler runs
        // here and sets Count to 1 and enabled; the lines below then undo that. In the reverse
        // order Count would stay open with a 1 in it.
        other->setChecked(false);
        add_rows->setChecked(false);
        num_count->clear();
        num_count->setEnabled(false);
    } else {
        num_count->setText(QStringLiteral("1"));
        num_count->setEnabled(true);
    }
}

// Unticking the other two runs add_Action for the one that was on, which makes Count editable
// again. Nothing is done when Add Rows itself is unticked, so the call coming back from add_Action
// ends here.
void data_generator::add_rows_Action() {
    if (add_rows->isChecked()) {
        add_to_data->setChecked(false);
        add_column->setChecked(false);
    }
}

// Whichever repeat field is filled first empties and locks the other until it is cleared itself.
// Clearing the rival runs this handler with the roles swapped; it finds an empty text and merely
// enables the field being typed in, so the calls do not go round in circles.
void data_generator::repeat_TextChange(QLineEdit* own, QLineEdit* other) {
    if (!own->text().isEmpty()) {
        other->clear();
        other->setEnabled(false);
    } else {
        other->setEnabled(true);
    }
}

// Only the captions change. The dates are typed into the prefix and suffix fields and travel in
// num_prefix and num_suffix, with the calendar flag telling the two meanings apart.
void data_generator::calendar_Action() {
    Label40->setText(calendar->isChecked() ? QStringLiteral("Start Dt.") : QStringLiteral("Prefix"));
    Label41->setText(calendar->isChecked() ? QStringLiteral("End Dt.") : QStringLiteral("Suffix"));
}

// Copies the controls as they stand, without converting or checking anything. Locked fields are
// read too, so Count arrives as an empty string while Add to Data or Add Column is on.
number_settings data_generator::read_number_settings() const {
    number_settings s;
    s.start_num = start_num->text();
    s.no_digits = no_digits->text();
    s.num_count = num_count->text();
    s.num_prefix = num_prefix->text();
    s.num_suffix = num_suffix->text();
    s.skip = skip->text();
    s.skip_after = skip_after->text();
    s.repeat_each = repeat_each->text();
    s.repeat_after = repeat_after->text();
    s.field_name = field_name->text();
    s.random_numbers = random_numbers->isChecked();
    s.random_alpha = random_alpha->isChecked();
    s.unique = unique->isChecked();
    s.unique_digits = unique_digits->isChecked();
    s.add_to_data = add_to_data->isChecked();
    s.add_column = add_column->isChecked();
    s.add_rows = add_rows->isChecked();
    s.digit_column = digit_column->isChecked();
    s.calendar = calendar->isChecked();
    return s;
}

// Takes over every row of the list, empty ones included, as value and quantity in that order.
scratch_settings data_generator::read_scratch_settings() const {
    scratch_settings s;
    s.setcount = setcount->text();
    for (int r = 0; r < scratch_list->rowCount(); ++r) {
        auto cell = [this, r](int c) {
            const QTableWidgetItem* item = scratch_list->item(r, c);
            // A table cell that was never given an item returns null, which is read here as empty
            // text.
            return item ? item->text() : QString();
        };
        s.rows.push_back({cell(0), cell(1)});
    }
    return s;
}

// The settings are read once and checked before the save prompt, so the user is not asked for a
// file name when the run would be refused anyway. The other actions with a refusal check keep the
// same order.
void data_generator::generate_Action() {
    const number_settings s = read_number_settings();
    if (const QString refusal = generate_refusal(s); !refusal.isEmpty()) {
        current_prompter().message(refusal);
        return;
    }
    const QString output = current_prompter().save_file(QString(), QStringLiteral("data.txt"), text_filter());
    if (output.isEmpty()) {
        return;
    }
    // The random value is drawn here, at the button press, and goes into the job as an argument.
    start(PushButton5, generate_job(s, output, randomizer()()));
}

// There is no refusal check here: the file types go to the job just as typed, and are read only
// after both prompts have been answered.
void data_generator::list_folder_Action() {
    const QString folder = current_prompter().choose_folder(QStringLiteral("Folder Selection"),
                                                            QStringLiteral("Selec Folder"), desktop_folder());
    if (folder.isEmpty()) {
        return;
    }
    const QString output = current_prompter().save_file(QString(), QStringLiteral("data.txt"), text_filter());
    if (output.isEmpty()) {
        return;
    }
    start(PushButton12, list_folder_job(folder, ftypes->text(), output));
}

void data_generator::scratch_Action() {
    const scratch_settings s = read_scratch_settings();
    if (const QString refusal = scratch_refusal(s); !refusal.isEmpty()) {
        current_prompter().message(refusal);
        return;
    }
    const QString output = current_prompter().save_file(QString(), QStringLiteral("data.txt"), text_filter());
    if (output.isEmpty()) {
        return;
    }
    start(PushButton14, scratch_job(s, output, randomizer()()));
}

// Remembers the row for the "-" button and opens the clicked cell. editItem needs an existing
// item, which add_scratch_row provides for both columns.
void data_generator::scratch_list_CellClick(int row, int column) {
    scratch_row = row;
    scratch_list->editItem(scratch_list->item(row, column));
}

void data_generator::add_scratch_row() {
    const int row = scratch_list->rowCount();
    scratch_list->insertRow(row);
    // Both cells get an empty item at once, since insertRow creates none and editing works on
    // items. The table takes ownership of them.
    scratch_list->setItem(row, 0, new QTableWidgetItem);
    scratch_list->setItem(row, 1, new QTableWidgetItem);
    // Making it current ends the editing of the cell before it, which keeps what was typed there.
    scratch_list->setCurrentCell(row, 0);
    scratch_list->editItem(scratch_list->item(row, 0));
}

// After a removal the last remaining row becomes the current choice, so repeated presses clear the
// list from the end. With three rows and row 0 clicked, the first press removes row 0 and selects
// row 1 of the two left. On an empty list the range check returns at once.
void data_generator::remove_scratch_row() {
    if (scratch_row < 0 || scratch_row >= scratch_list->rowCount()) {
        return;
    }
    // scratch_row is a long long, and the check above keeps it below rowCount, so the cast to int
    // loses nothing.
    scratch_list->removeRow(static_cast<int>(scratch_row));
    if (scratch_list->rowCount() > 0) {
        scratch_row = scratch_list->rowCount() - 1;
        scratch_list->selectRow(static_cast<int>(scratch_row));
    }
}

// The order of the returned list matters, because combine_job joins the files in exactly that
// order.
void data_generator::combine_Action(combine_mode mode) {
    const QStringList files =
        current_prompter().open_files(QStringLiteral("Select Files to combine"), text_filter(), true);
    if (files.isEmpty()) {
        return;
    }
    // The proposed name differs from the data.txt of the other actions, so such a file can be an
    // input here without clashing with the proposed output. combine_job does not accept an output
    // that is also an input.
    const QString output =
        current_prompter().save_file(QString(), QStringLiteral("datac.txt"), text_filter());
    if (output.isEmpty()) {
        return;
    }
    // Append is the fallback of this chain, so a new mode would run under the APPEND FILES button
    // until it gets a case of its own.
    QPushButton* b = mode == combine_mode::row_wise     ? PushButton6
                     : mode == combine_mode::interleave ? PushButton15
                                                        : PushButton7;
    start(b, combine_job(mode, files, csv->text(), output));
}

void data_generator::collate_Action() {
    // The values are matched by position, and the first two are both strings, so swapping them
    // would compile without complaint.
    const collate_settings s{cards_page->text(), Pages_set->text(), page_wise->isChecked()};
    if (const QString refusal = collate_refusal(s); !refusal.isEmpty()) {
        current_prompter().message(refusal);
        return;
    }
    const QStringList input = current_prompter().open_files(QString(), text_filter(), false);
    if (input.isEmpty()) {
        return;
    }
    const QString output = current_prompter().save_file(QString(), QStringLiteral("data.txt"), text_filter());
    if (output.isEmpty()) {
        return;
    }
    start(PushButton8, collate_job(s, input.first(), output));
}

// No output name is asked for; the job gets only the settings and the input file.
void data_generator::split_Action() {
    const split_settings s{per_file->text(), include_start->isChecked()};
    if (const QString refusal = split_refusal(s); !refusal.isEmpty()) {
        current_prompter().message(refusal);
        return;
    }
    const QStringList input = current_prompter().open_files(QString(), text_filter(), false);
    if (input.isEmpty()) {
        return;
    }
    start(PushButton9, split_job(s, input.first()));
}

// All three conversions receive the same settings, read after the file is chosen and passed on
// without a refusal check. As with splitting, no output name is asked for.
void data_generator::conversion_Action(conversion kind) {
    const QStringList input = current_prompter().open_files(QString(), text_filter(), false);
    if (input.isEmpty()) {
        return;
    }
    const conversion_settings s{num_line->text(), blanks->isChecked(), line_separator->isChecked()};
    QPushButton* b = kind == conversion::line_to_tab   ? PushButton10
                     : kind == conversion::tab_to_line ? PushButton11
                                                       : PushButton13;
    start(b, conversion_job(kind, s, input.first()));
}

// The first press of a button creates its tool_run, and later presses reuse it. run is a reference
// into the map, where a new key starts as null, so assigning to it also stores the object for the
// next press and for running().
void data_generator::start(QPushButton* b, job j) {
    tool_run*& run = runs_[b];
    if (!run) {
        run = new tool_run(*this, {.action = b, .progress = progress, .inputs = {TabPanel1, help_button}});
    }
    run->start(std::move(j));
}

// runs_ holds only buttons that have started a job, so this is false before the first one. It is
// true as soon as one of the runs is still busy.
bool data_generator::running() const {
    for (const auto& [b, run] : runs_) {
        if (run->running()) {
            return true;
        }
    }
    return false;
}

data_generator* data_generator_instance(program_settings& settings) {
    // The window is created without a parent, and the settings are captured by reference.
    return single_instance<data_generator>([&settings] { return new data_generator(settings); });
}

// The parent passed in is ignored, since the one window is shared by all callers.
QDialog* open_data_generator_tool(program_settings& settings, QWidget*) {
    return data_generator_instance(settings);
}

} // namespace mergix
