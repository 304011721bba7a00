/*
 * Shows chosen records in a table and writes an edited row back to the records it was lent. view()
 * turns the text of "Data Rows" into record numbers and keeps them in drow_, where the index is
 * the table row and the value the record number, counted from 1. Clicks go through drow_ from row
 * to number, and typed numbers go through it from number to row. crow_ holds the row clicked last
 * and is what UPDATE reads its cells from. Edits stay in the table until UPDATE, while SAVE writes
 * the records and not the table.
 */
#include "designer/data_viewer_widget.h"

#include "base/file_types.h"
#include "base/number_text.h"
#include "base/prompter.h"
#include "base/text_helpers.h"
#include "data/data_choice.h"
#include "data/data_viewer.h"
#include "designer/qt_control_names.h"
#include "ui/common/place.h"

#include <QFileInfo>
#include <QHeaderView>
#include <algorithm>
#include <cmath>

namespace mergix {

namespace {

// These two colours are the edit-mode state itself: edit_mode() compares the caption with
// edit_on_color, so changing the button's caption colour elsewhere would switch the mode.
const QColor edit_on_color(0xFF, 0x00, 0x00);
const QColor edit_off_color(0x00, 0x00, 0x00);

// The caption colour of a button, which the edit button uses as its edit-mode switch.
void set_caption_color(QPushButton* button, const QColor& color) {
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, color);
    button->setPalette(palette);
}

} // namespace

data_viewer_widget::data_viewer_widget(QWidget* parent) : QWidget(parent) {
    auto* rows_label = place_caption(this, QStringLiteral("Data Rows"), 476, 92, 75);
    view_rows = place(new page_list(this), 563, 92, 173, 22);
    view_rows->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view_data_button = place(new QPushButton(QStringLiteral("View Data"), this), 748, 92, 80, 20);
    data_list = place(new QTableWidget(0, 1, this), 70, 141, 760, 202);
    data_list->setHorizontalHeaderLabels({QStringLiteral(" ")});
    // No click or key opens an editor by itself; data_list_CellClick() does it with editItem(),
    // which works in spite of this setting.
    data_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    data_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    data_list->setSelectionMode(QAbstractItemView::SingleSelection);
    data_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    data_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    data_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    data_list->verticalHeader()->hide();
    // Tab leaves the list for the next control instead of walking its cells.
    data_list->setTabKeyNavigation(false);
    auto* number_label = place_caption(this, QStringLiteral("Row Number : "), 65, 355, 91);
    row_number = place(new QLineEdit(this), 160, 355, 80, 22);
    row_number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit_button = place(new QPushButton(QStringLiteral("EDIT"), this), 260, 355, 60, 22);
    BevelButton1 = place(new QPushButton(QStringLiteral("UPDATE"), this), 330, 355, 60, 22);
    save_button = place(new QPushButton(QStringLiteral("SAVE"), this), 400, 355, 60, 22);
    for (QPushButton* button : {edit_button, BevelButton1, save_button}) {
        // Black on the edit button also means that the widget starts with edit mode off.
        set_caption_color(button, edit_off_color);
    }

    name_controls({{view_rows, "view_rows"},
                   {view_data_button, "view_data_button"},
                   {data_list, "data_list"},
                   {row_number, "row_number"},
                   {edit_button, "edit_button"},
                   {BevelButton1, "BevelButton1"},
                   {save_button, "save_button"},
                   {rows_label, "Label57"},
                   {number_label, "Label61"}});

    // The designer's layout creates the row editor's buttons hidden; whoever shows them gets the editor.
    edit_button->hide();
    BevelButton1->hide();
    save_button->hide();

    connect(view_data_button, &QPushButton::clicked, this, &data_viewer_widget::view);
    connect(data_list, &QTableWidget::cellClicked, this, &data_viewer_widget::data_list_CellClick);
    connect(row_number, &QLineEdit::textChanged, this, &data_viewer_widget::row_number_TextChange);
    connect(edit_button, &QPushButton::clicked, this, &data_viewer_widget::edit_button_Action);
    connect(BevelButton1, &QPushButton::clicked, this, &data_viewer_widget::BevelButton1_Action);
    connect(save_button, &QPushButton::clicked, this, &data_viewer_widget::save_button_Action);
}

void data_viewer_widget::set_records(data_records* records) {
    records_ = records;
}

void data_viewer_widget::view() {
    const int count = records_ ? int(records_->rows.size()) : 0;
    if (count == 0) {
        view_rows->clear();
        return;
    }
    // Emptied before row_number is cleared: that clear runs row_number_TextChange(), which must
    // not find a row by the old numbers.
    drow_.clear();
    data_list->setRowCount(0);
    row_number->clear();
    const int n = int(std::min<qsizetype>(records_->field_names.size(), data_viewer_max_columns));
    data_list->horizontalHeader()->show();
    data_list->setColumnCount(n);
    data_list->setHorizontalHeaderLabels(records_->field_names.mid(0, n));
    for (int i = 0; i < n; ++i) {
        data_list->setColumnWidth(i, 100);
    }
    const QList<int> numbers = view_record_numbers(view_rows->text(), count);
    // The rows have to exist before setItem() fills them; the table then owns the items and
    // deletes them when rows are dropped.
    data_list->setRowCount(int(numbers.size()));
    for (int r = 0; r < numbers.size(); ++r) {
        drow_.append(numbers[r]);
        // Record numbers count from 1 and rows from 0, so number 5 reads rows[4]. Each number has
        // to lie between 1 and count.
        const record_view record = records_->rows[numbers[r] - 1];
        for (int j = 0; j < n; ++j) {
            data_list->setItem(r, j, new QTableWidgetItem(record.value(j)));
        }
    }
}

// With 12 records the field gets "1-12". Without records it gets "1-0" for a moment, and view()
// empties it again.
void data_viewer_widget::view_all() {
    view_rows->setText(QStringLiteral("1-") + QString::number(records_ ? records_->rows.size() : 0));
    view();
}

// drow_ keeps its old numbers here. Clearing row_number still selects nothing, because the table
// has no rows by then and row_number_TextChange() checks the row count. The heading hidden here
// comes back with the next view().
void data_viewer_widget::clear_view() {
    view_rows->clear();
    data_list->setRowCount(0);
    data_list->setColumnCount(1);
    data_list->setColumnWidth(0, data_list->width());
    data_list->horizontalHeader()->hide();
    row_number->clear();
    crow_ = -1;
}

void data_viewer_widget::data_list_CellClick(int row, int column) {
    // Set apart from the selection: a number typed later moves the selected row but leaves crow_
    // where the click put it.
    crow_ = row;
    if (row >= 0 && row < drow_.size()) {
        // Changing the text runs row_number_TextChange(), which selects the row that shows this
        // number.
        row_number->setText(QString::number(drow_[row]));
    }
    if (edit_mode()) {
        if (QTableWidgetItem* item = data_list->item(row, column)) {
            data_list->editItem(item);
        }
    }
}

void data_viewer_widget::row_number_TextChange() {
    const double value = std::trunc(read_number(row_number->text()));
    // Values outside the range, and NaN, become 0, which is no record number and so matches no
    // row. The upper limit keeps the conversion to int defined. A value of 4.7 has been cut to 4
    // by then.
    const int number = value > 0 && value < 2e9 ? int(value) : 0;
    // With drow_ holding 5, 6 and 9, the number 6 is found at index 1 and selects the second row.
    // The index may lie beyond the table after clear_view(), hence the second test below.
    const qsizetype at = drow_.indexOf(number);
    if (at >= 0 && at < data_list->rowCount()) {
        data_list->selectRow(int(at));
    } else {
        data_list->clearSelection();
    }
}

bool data_viewer_widget::edit_mode() const {
    return edit_button->palette().color(QPalette::ButtonText) == edit_on_color;
}

void data_viewer_widget::edit_button_Action() {
    set_caption_color(edit_button, edit_mode() ? edit_off_color : edit_on_color);
}

// The cells come from the clicked row, the target from the text of row_number. After a click on
// the row of record 5 and typing 8, a yes writes the cells of record 5 into record 8. The question
// therefore names the typed number.
void data_viewer_widget::BevelButton1_Action() {
    if (!current_prompter().ask_yes_no(QStringLiteral("Update Row ") + row_number->text() +
                                       QStringLiteral(" ?"))) {
        return;
    }
    if (!records_ || crow_ < 0 || crow_ >= data_list->rowCount()) {
        return;
    }
    QStringList cells;
    for (int j = 0; j < data_list->columnCount(); ++j) {
        const QTableWidgetItem* item = data_list->item(crow_, j);
        // A cell without an item gives an empty text, so that each text keeps the position of its
        // column.
        cells.append(item ? item->text() : QString());
    }
    if (update_record(*records_, row_number->text(), cells) && on_record_updated) {
        on_record_updated();
    }
}

void data_viewer_widget::save_button_Action() {
    const QString path = current_prompter().save_file(QString(), QStringLiteral("Untitled.txt"),
                                                      file_type_data_text().name_filter());
    // An empty path means that the dialog was cancelled.
    if (path.isEmpty()) {
        return;
    }
    // Takes the place of the records when none are set, so that saving still has something to
    // refer to.
    const data_records none;
    long long blanked = 0;
    if (const result<void> saved = save_records(path, records_ ? *records_ : none, &blanked); !saved) {
        current_prompter().message(saved.message());
        return;
    }
    QString message = QFileInfo(path).fileName() + QStringLiteral(" created.");
    if (blanked > 0) {
        // A value read with a line break in it (a quoted CSV field) cannot stay one field of one line.
        message +=
            QLatin1Char('\r') + blanked_note(blanked, QStringLiteral("value"), QStringLiteral("values"));
    }
    current_prompter().message(message);
}

} // namespace mergix
