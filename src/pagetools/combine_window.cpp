/*
 * Shows the combine tool's window, keeps the ordered list of input PDFs in a table and turns the
 * chosen option into one job. Files arrive by drop or from the dialog and become table rows, which
 * are the only store of the list and are read back in row order when a run starts. The option
 * boxes exclude one another: box_changed checks each tick against the number of rows, unticks the
 * rest and opens or closes the fields that belong to the box. The action button takes a snapshot
 * of the controls and the files, and tool_run carries out the job. Its progress turns rows bold,
 * and its end empties the list. Widgets must be built before signals are connected or the runner
 * is made, since both use their pointers.
 */
#include "pagetools/combine_window.h"

#include "base/file_types.h"
#include "base/logo_pictures.h"
#include "base/product.h"
#include "base/prompter.h"
#include "base/user_folders.h"
#include "pagetools/combine_tool.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/measure_widget.h"
#include "ui/common/page_list_widget.h"
#include "ui/common/place.h"
#include "ui/common/tool_run.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>

namespace mergix {

namespace {

// Keeps the local files of a drag that pass the PDF test, in the order they arrive. Enter, move
// and drop all use this one filter, so a drag that is accepted also has something to add. With
// a.pdf and b.txt dragged together, the drag is accepted and only a.pdf is added.
QStringList pdf_files(const QMimeData* mime) {
    QStringList out;
    for (const QString& file : drop_button::local_files(mime)) {
        if (file_type_pdf().matches(file)) {
            out << file;
        }
    }
    return out;
}

// Returns the widget it was given, with its own type, so a call can wrap the line that creates a
// control. A size of 0 keeps the present point size. Boldness is set in both cases, so leaving out
// the last argument also turns an inherited bold off.
template <class W>
W* with_font(W* widget, int size, bool bold = false) {
    QFont font = widget->font();
    if (size > 0) {
        font.setPointSize(size);
    }
    font.setBold(bold);
    widget->setFont(font);
    return widget;
}

} // namespace

// ---- the file list ----------------------------------------------------------------------------------------

combine_file_list::combine_file_list(QWidget* parent) : QTableWidget(0, 2, parent) {
    setHorizontalHeaderLabels({QStringLiteral("Files to combine"), QString()});
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(true);
    // Takes 482 of the 500 pixels that build gives the list. The stretched second column, which
    // holds the full path, gets what little is left and serves as storage more than display.
    setColumnWidth(0, 482);
    verticalHeader()->hide();
    setGridStyle(Qt::DotLine);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows can't be dragged within the table. Their order changes through the move buttons and the
    // sort by name.
    setDragDropMode(QAbstractItemView::DropOnly);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptDrops(true);
}

// Appends one row: the bare name in column 0 to read and sort by, the absolute path in column 1
// for files() to return. Both cells are always filled, and files() relies on that when it reads
// column 1 without a null test. Duplicates are not filtered, so a file added twice has two rows.
void combine_file_list::add_file(const QString& path) {
    const int row = rowCount();
    insertRow(row);
    setItem(row, 0, new QTableWidgetItem(QFileInfo(path).fileName()));
    setItem(row, 1, new QTableWidgetItem(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}

// Turns the first `count` rows bold, which matches the job's inputs because files() hands them
// over from the top. A count of 2 with five rows marks rows 0 and 1. The count is capped at the
// number of rows, and no row is ever unmarked here.
void combine_file_list::mark_rows(int count) {
    for (int row = 0; row < std::min(count, rowCount()); ++row) {
        QTableWidgetItem* name = item(row, 0);
        // A row that is already bold is left alone, so repeated progress reports don't set the
        // same font again.
        if (name && !name->font().bold()) {
            QFont font = name->font();
            font.setBold(true);
            name->setFont(font);
        }
    }
}

QStringList combine_file_list::files() const {
    QStringList out;
    for (int row = 0; row < rowCount(); ++row) {
        // Undoes the separator conversion made in add_file, so callers get Qt's forward slashes.
        out << QDir::fromNativeSeparators(item(row, 1)->text());
    }
    return out;
}

void combine_file_list::dragEnterEvent(QDragEnterEvent* event) {
    if (!pdf_files(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

// Needed besides dragEnterEvent: the table's own move handler goes by the data its model takes,
// and would turn files away while they hover over the list.
void combine_file_list::dragMoveEvent(QDragMoveEvent* event) {
    if (!pdf_files(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

// The base handler is not called, so nothing is inserted by the table itself. The rows come from
// the `dropped` callback, which lets the window reset its options in the same step.
void combine_file_list::dropEvent(QDropEvent* event) {
    const QStringList files = pdf_files(event->mimeData());
    if (files.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    if (dropped) {
        dropped(files);
    }
}

// ---- the window -------------------------------------------------------------------------------------------

combine_window::combine_window(program_settings& settings, QWidget* parent) : tool_window(settings, parent) {
    setObjectName(QStringLiteral("combine"));
    setWindowTitle(QStringLiteral("Combine PDF"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    // The size is fixed because build puts every control at fixed pixel coordinates and uses no
    // layout.
    setFixedSize(900, 600);
    // Must come first: it creates the controls and fills boxes_, which connect_controls, set_help
    // and the runner below all use.
    build();
    connect_controls();
    set_measure_unit(settings.pref_unit);
    set_help(help_kind::combine, help_button);
    run_ = new tool_run(
        *this,
        {.action = action_button,
         .progress = progress,
         .inputs = {file_list, PushButton1, PushButton2, PushButton3,  PushButton4,  PushButton5, name_sort,
                    odd_even,  last_insert, after,       replace_page, last_replace, last_pdf,    left_side,
                    top_side,  right_side,  bottom_side, join_hor,     join_ver,     add_blank,   multiples,
                    place,     plx,         ply,         align,        scale_factor, top_bottom,  alternate,
                    reverse,   gx,          pages}});
    connect(run_, &tool_run::finished, this, &combine_window::run_finished);
    connect(run_, &tool_run::progressed, this,
            [this](const job_progress& progress) { file_list->mark_rows(progress.marked_inputs); });
    // What the window's opening sets.
    copyright_label->setText(copyright_text());
    for (QCheckBox* box : boxes_) {
        box->setChecked(false);
    }
}

void combine_window::build() {
    // The function is written with its namespace throughout because the class has a check box that
    // is also called place, and that member hides it.
    TabPanel1 = mergix::place(new QTabWidget(this), 10, 10, 880, 558);
    auto* page = new QWidget;
    TabPanel1->addTab(page, QStringLiteral("COMBINE PDF"));
    help_button = mergix::place(new QPushButton(QStringLiteral("HELP"), this), 810, 8, 80, 24);
    copyright_label = mergix::place(new QLabel(this), 290, 574, 600, 20);
    copyright_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // File selection, centred at the top of the page.
    Canvas1 = mergix::place(new QLabel(page), 818, 6, 50, 50);
    // Without a logo the label stays empty. Otherwise the picture is fitted inside 50 by 50 with
    // its proportions kept: 100 by 50 becomes 50 by 25.
    if (const QImage* logo = logo_picture()) {
        Canvas1->setPixmap(
            QPixmap::fromImage(logo->scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    name_sort = with_font(
        mergix::place(new QCheckBox(QStringLiteral("Sort by File name"), page), 370, 6, 160, 20), 0, true);
    PushButton4 =
        mergix::place(new QPushButton(QStringLiteral("Select files to combine"), page), 189, 30, 460, 26);
    PushButton5 = mergix::place(new QPushButton(QStringLiteral("C"), page), 659, 30, 30, 26);
    file_list = mergix::place(new combine_file_list(page), 189, 62, 500, 150);
    PushButton1 = mergix::place(new QPushButton(QStringLiteral("-"), page), 697, 62, 30, 26);
    PushButton2 = mergix::place(new QPushButton(QStringLiteral("^"), page), 697, 92, 30, 26);
    PushButton3 = mergix::place(new QPushButton(QStringLiteral("v"), page), 697, 122, 30, 26);

    // Blank pages line.
    add_blank = mergix::place(
        new QCheckBox(QStringLiteral("Add blanks to PDFs to make page count in multiples of"), page), 189,
        220, 420, 22);
    multiples = mergix::place(new QLineEdit(page), 614, 220, 75, 22);
    multiples->setAlignment(Qt::AlignRight);
    multiples->setEnabled(false);

    // Left column.
    odd_even = mergix::place(new QCheckBox(QStringLiteral("Interleave Files"), page), 40, 256, 320, 22);
    last_pdf = mergix::place(new QCheckBox(QStringLiteral("Combine each PDF with last PDF"), page), 40, 286,
                             320, 22);
    join_hor = mergix::place(new QCheckBox(QStringLiteral("Join PDFs Hor."), page), 40, 316, 150, 22);
    join_ver = mergix::place(new QCheckBox(QStringLiteral("Join PDFs Ver."), page), 200, 316, 150, 22);
    auto* Label8 = with_font(place_caption(page, QStringLiteral("Gutter"), 40, 346, 60), 11);
    Label8->setObjectName(QStringLiteral("Label8"));
    gx = mergix::place(new measure_n(page), 105, 346, 70, 22);
    gx->setAlignment(Qt::AlignRight);
    alternate =
        with_font(mergix::place(new QCheckBox(QStringLiteral("Alternate"), page), 190, 346, 100, 22), 11);
    reverse = with_font(mergix::place(new QCheckBox(QStringLiteral("Reverse"), page), 295, 346, 100, 22), 11);

    // Right column, level with the left one.
    place_caption(page, QStringLiteral("Join Last PDF on"), 420, 256, 130, {},
                  Qt::AlignLeft | Qt::AlignVCenter);
    left_side = mergix::place(new QCheckBox(QStringLiteral("Left side"), page), 555, 256, 110, 22);
    right_side = mergix::place(new QCheckBox(QStringLiteral("Right side"), page), 670, 256, 110, 22);
    place_caption(page, QStringLiteral("Join Last PDF on"), 420, 286, 130, {},
                  Qt::AlignLeft | Qt::AlignVCenter);
    top_side = mergix::place(new QCheckBox(QStringLiteral("Top side"), page), 555, 286, 110, 22);
    bottom_side = mergix::place(new QCheckBox(QStringLiteral("Bottom side"), page), 670, 286, 110, 22);
    last_insert =
        mergix::place(new QCheckBox(QStringLiteral("Insert Second PDF after page"), page), 420, 316, 240, 22);
    after = mergix::place(new QLineEdit(page), 665, 316, 70, 22);
    last_replace = mergix::place(new QCheckBox(QStringLiteral("Replace pages"), page), 420, 346, 130, 22);
    replace_page = mergix::place(new QLineEdit(page), 555, 346, 90, 22);
    place_caption(page, QStringLiteral("with Second PDF"), 650, 346, 140, {},
                  Qt::AlignLeft | Qt::AlignVCenter);
    with_font(place_caption(page, QStringLiteral("e.g. 5 or 10-15"), 545, 369, 110, {}, Qt::AlignCenter), 10);

    // Place line.
    place = new QCheckBox(QStringLiteral("Place last PDF at"), page);
    mergix::place(place, 40, 402, 150, 22);
    plx = mergix::place(new measure_n(page), 195, 402, 65, 22);
    plx->setAlignment(Qt::AlignRight);
    ply = mergix::place(new measure_n(page), 265, 402, 65, 22);
    ply->setAlignment(Qt::AlignRight);
    top_bottom = mergix::place(new QComboBox(page), 340, 402, 130, 22);
    // read_settings compares the chosen entry with the text "as Foreground", so a change of
    // wording here has to be made there too.
    top_bottom->addItems({QStringLiteral("as Foreground"), QStringLiteral("as Background")});
    // The two position fields have no caption of their own, so screen readers are given the check
    // box's text followed by X or Y.
    plx->setAccessibleName(place->text() + QStringLiteral(" X"));
    ply->setAccessibleName(place->text() + QStringLiteral(" Y"));
    top_bottom->setAccessibleName(place->text());
    place_caption(page, QStringLiteral("Align"), 475, 402, 45);
    align = mergix::place(new QComboBox(page), 525, 402, 130, 22);
    // These words go to the job as they stand, as the alignment setting. The first entry is the
    // one selected at the start and equals the default in combine_settings.
    align->addItems({QStringLiteral("Left Bottom"), QStringLiteral("Centre Bottom"),
                     QStringLiteral("Right Bottom"), QStringLiteral("Left Centre"),
                     QStringLiteral("Centre Centre"), QStringLiteral("Right Centre"),
                     QStringLiteral("Left Top"), QStringLiteral("Centre Top"), QStringLiteral("Right Top")});
    place_caption(page, QStringLiteral("Scale"), 660, 402, 45);
    scale_factor = mergix::place(new QLineEdit(QStringLiteral("100"), page), 710, 402, 55, 22);
    scale_factor->setAlignment(Qt::AlignRight);
    place_caption(page, QStringLiteral("%"), 770, 402, 20, {}, Qt::AlignLeft | Qt::AlignVCenter);

    // Action area.
    action_button = mergix::place(new QPushButton(QStringLiteral("Combine PDF"), page), 289, 444, 300, 70);
    // A click leaves the keyboard focus in the field being edited, and the space bar can't start a
    // run.
    action_button->setFocusPolicy(Qt::NoFocus);
    // The bar is a child of the button and lies along its lower edge: 10 pixels of margin on each
    // side of 280 fill the button's width of 300.
    progress = mergix::place(new QProgressBar(action_button), 10, 54, 280, 10);
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setTextVisible(false);
    progress->hide();
    place_caption(page, QStringLiteral("In pages"), 610, 446, 130, {}, Qt::AlignCenter);
    pages = mergix::place(new page_list(page), 610, 468, 130, 22);
    with_font(place_caption(page, QStringLiteral("e.g. 1,5-7,10"), 610, 492, 130, {}, Qt::AlignCenter), 10);

    // Return and Escape press no button.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // The boxes that exclude one another. Sort by name, Alternate and Reverse are left out because
    // they can be ticked together with an option. A new option box must be added here to be
    // connected and to untick the others.
    boxes_ = {add_blank, odd_even,   last_pdf,    join_hor,    join_ver,     left_side,
              top_side,  right_side, bottom_side, last_insert, last_replace, place};
}

void combine_window::connect_controls() {
    connect(action_button, &QPushButton::clicked, this, &combine_window::action_button_Action);
    file_list->dropped = [this](const QStringList& files) { add_dropped(files); };
    // crow is the row that the remove and move buttons act on. Besides clicks, a drop and a move
    // set it.
    connect(file_list, &QTableWidget::cellClicked, this, [this](int row, int) { crow = row; });
    connect(PushButton1, &QPushButton::clicked, this, &combine_window::remove_row);
    connect(PushButton2, &QPushButton::clicked, this, [this] { move_row(-1); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { move_row(1); });
    connect(PushButton4, &QPushButton::clicked, this, &combine_window::add_from_dialog);
    connect(PushButton5, &QPushButton::clicked, this, &combine_window::clear_list);
    for (QCheckBox* box : boxes_) {
        connect(box, &QCheckBox::toggled, this, [this, box](bool ticked) { box_changed(box, ticked); });
    }
}

void combine_window::add_dropped(const QStringList& files) {
    if (files.isEmpty()) {
        return;
    }
    for (const QString& file : files) {
        file_list->add_file(file);
    }
    // The row buttons now act on the last row: three files dropped on a list of two give five rows
    // and crow 4.
    crow = file_list->rowCount() - 1;
    sort_if_asked();
    do_clear();
}

void combine_window::add_from_dialog() {
    const QStringList chosen = current_prompter().open_files(
        QStringLiteral("Select PDF files to combine"),
        file_type_pdf().name_filter(filter_case::with_capitals), true, desktop_folder());
    for (const QString& file : chosen) {
        file_list->add_file(file);
    }
    sort_if_asked();
    do_clear();
}

// Sorts once, after files are added, so rows moved by hand stay where they are until the next
// addition. Names are compared as text, which puts a10.pdf before a2.pdf. Whole rows move, so each
// path stays with its name.
void combine_window::sort_if_asked() {
    if (name_sort->isChecked()) {
        file_list->sortItems(0, Qt::AscendingOrder);
    }
}

void combine_window::remove_row() {
    // crow is kept after the removal and then points at the row that moved up, so a second click
    // removes the next file. Once the last row is gone, crow equals the row count and this test
    // stops further clicks.
    if (crow >= 0 && crow < file_list->rowCount()) {
        file_list->removeRow(crow);
    }
}

// Swaps the current row with its neighbour, `step` being -1 for up and 1 for down. At row 0 a step
// of -1 gives -1, and the call does nothing.
void combine_window::move_row(int step) {
    const int to = crow + step;
    if (crow < 0 || crow >= file_list->rowCount() || to < 0 || to >= file_list->rowCount()) {
        return;
    }
    for (int column = 0; column < 2; ++column) {
        // Both items are taken out before either is put back, because setItem deletes the item
        // already in a cell. Both columns are swapped, or a name would end up beside another
        // file's path.
        QTableWidgetItem* a = file_list->takeItem(crow, column);
        QTableWidgetItem* b = file_list->takeItem(to, column);
        file_list->setItem(crow, column, b);
        file_list->setItem(to, column, a);
    }
    // crow follows the moved file, so repeated clicks carry the same one along. It is set by hand
    // because selectRow sends no cellClicked.
    crow = to;
    file_list->selectRow(crow);
}

void combine_window::clear_list() {
    // Deletes the rows and their items but keeps the columns and their headers.
    file_list->setRowCount(0);
    odd_even->setChecked(false);
    last_pdf->setChecked(false);
    last_insert->setChecked(false);
    after->clear();
    last_replace->setChecked(false);
    replace_page->clear();
}

// Unticks the options that rest on how many files there are or which is last, since an addition
// can change both. Each box that was ticked passes through box_changed, which disables its fields.
// The texts are also cleared directly, because a box that was already clear sends no signal.
void combine_window::do_clear() {
    odd_even->setChecked(false);
    last_pdf->setChecked(false);
    gx->clear();
    join_hor->setChecked(false);
    join_ver->setChecked(false);
    alternate->setChecked(false);
    reverse->setChecked(false);
    left_side->setChecked(false);
    right_side->setChecked(false);
    top_side->setChecked(false);
    bottom_side->setChecked(false);
    last_insert->setChecked(false);
    after->clear();
    last_replace->setChecked(false);
    replace_page->clear();
}

// Runs on every change of an option box, including the changes it makes itself. Those inner calls
// are all unticks, which end at the early return below, so the nesting goes no deeper.
void combine_window::box_changed(QCheckBox* box, bool ticked) {
    // The fields each box governs; clearing the box empties and disables them.
    std::vector<QLineEdit*> fields;
    if (box == last_insert) {
        fields = {after};
    } else if (box == last_replace) {
        fields = {replace_page};
    } else if (box == add_blank) {
        fields = {multiples};
    } else if (box == place) {
        fields = {plx, ply, scale_factor};
    }
    // Unticking is never refused and touches no other box. With no option left ticked, the
    // operation falls back to a plain combine.
    if (!ticked) {
        for (QLineEdit* field : fields) {
            field->clear();
            field->setEnabled(false);
        }
        return;
    }
    const int files = file_list->rowCount();
    QString refusal;
    if (box == add_blank) {
        refusal = files == 0 ? QStringLiteral("Atleast one file should be selected.") : QString();
    } else if (box == last_insert || box == last_replace) {
        refusal = files != 2 ? QStringLiteral("Two files should be selected.") : QString();
    } else if (box == last_pdf) {
        refusal = files < 2 ? QStringLiteral("Atlease two files should be selected.") : QString();
    } else if (box == place) {
        refusal = files < 2 ? QStringLiteral("At least two files should be selected.") : QString();
    } else {
        refusal = files < 2 ? QStringLiteral("Atleast two files should be selected.") : QString();
    }
    // Has to be read before the loop below, which unticks last_pdf. While last_pdf is ticked, a
    // switch from it to another option, add_blank excepted, passes without the file-count message.
    const bool exempt = box != last_pdf && box != add_blank && last_pdf->isChecked();
    if (!refusal.isEmpty() && !exempt) {
        current_prompter().message(refusal);
        // Comes back into this method as an untick, which clears and disables the box's fields.
        // The return comes before the other boxes are touched, so the option chosen earlier stays
        // in force.
        box->setChecked(false);
        return;
    }
    // Each box governs different fields, so the unticks here can't clear or disable those of the
    // box just ticked.
    for (QCheckBox* other : boxes_) {
        if (other != box) {
            other->setChecked(false);
        }
    }
    for (QLineEdit* field : fields) {
        field->setEnabled(true);
    }
    if (box == add_blank) {
        // Unticking had emptied the field, so a usable value is put back. With 2, a file of 5
        // pages is filled up to 6.
        multiples->setText(QStringLiteral("2"));
    } else if (box == place) {
        // Zero and an empty field differ: an empty position centres the placed page, while 0
        // measures from the edge.
        plx->setText(QStringLiteral("0"));
        ply->setText(QStringLiteral("0"));
        scale_factor->setText(QStringLiteral("100"));
    }
    if (!fields.empty()) {
        // Comes after the fields are enabled, since a disabled field can't take the focus.
        fields.front()->setFocus();
    }
}

// Copies all the fields as raw text, even those the chosen operation doesn't use. Reading and
// checking the numbers is left to the job.
combine_settings combine_window::read_settings() const {
    combine_settings s;
    const std::vector<std::pair<QCheckBox*, combine_operation>> choice = {
        {odd_even, combine_operation::interleave}, {last_pdf, combine_operation::each_with_last},
        {last_insert, combine_operation::insert},  {last_replace, combine_operation::replace},
        {left_side, combine_operation::join},      {top_side, combine_operation::join},
        {right_side, combine_operation::join},     {bottom_side, combine_operation::join},
        {join_hor, combine_operation::attach},     {join_ver, combine_operation::attach},
        {place, combine_operation::place},
    };
    // At most one of these boxes is ticked, so the order of the pairs doesn't matter. If none is,
    // the default, combine, stands. add_blank is not in the table because it changes how combine
    // works and is no operation of its own.
    for (const auto& [box, operation] : choice) {
        if (box->isChecked()) {
            s.operation = operation;
        }
    }
    s.add_blank = add_blank->isChecked();
    s.multiples = multiples->text();
    s.after = after->text();
    s.replace_page = replace_page->text();
    // Bottom is also the result when no side is ticked, which does no harm because the side counts
    // only for a join.
    s.side = left_side->isChecked()    ? join_side::left
             : right_side->isChecked() ? join_side::right
             : top_side->isChecked()   ? join_side::top
                                       : join_side::bottom;
    // False stands for vertical when join_ver is ticked, and has no meaning for the other
    // operations.
    s.horizontal = join_hor->isChecked();
    s.alternate = alternate->isChecked();
    s.reverse = reverse->isChecked();
    s.gutter = gx->text();
    s.plx = plx->text();
    s.ply = ply->text();
    s.align = align->currentText();
    s.scale = scale_factor->text();
    s.foreground = top_bottom->currentText() == QLatin1String("as Foreground");
    s.pages = pages->text();
    s.unit = settings().pref_unit;
    return s;
}

void combine_window::action_button_Action() {
    run_->start(combine_job(read_settings(), file_list->files()));
}

// Emptying the list also removes the bold marks of the run. crow keeps its old number, which the
// row buttons test against the row count before they use it.
void combine_window::run_finished() {
    file_list->setRowCount(0);
    do_clear();
}

// The settings and parent reach only a window made by this call. One that is already open keeps
// those it was made with.
QDialog* open_combine_tool(program_settings& settings, QWidget* parent) {
    return single_instance<combine_window>([&] { return new combine_window(settings, parent); });
}

} // namespace mergix
