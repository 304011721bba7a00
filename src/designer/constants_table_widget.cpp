/*
 * Keeps a job's constants as name and value rows in a table that the constructor hides. The table
 * is the only store shown here: set_constants() refills it and constants() reads it back in row
 * order. The three buttons add a row, remove the row clicked last, and empty the table; the click
 * handler records that row in ccrow_.
 */
#include "designer/constants_table_widget.h"

#include "designer/qt_control_names.h"
#include "ui/common/place.h"

#include <QHeaderView>
#include <QLabel>

namespace mergix {

constants_table_widget::constants_table_widget(QWidget* parent) : QWidget(parent) {
    auto* label =
        place_caption(this, QStringLiteral("konstants"), 70, 377, 100, {}, Qt::AlignLeft | Qt::AlignVCenter);
    konstants = place(new QTableWidget(0, 2, this), 70, 401, 455, 108);
    konstants->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    konstants->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    konstants->setColumnWidth(0, 80);
    konstants->horizontalHeader()->setStretchLastSection(true);
    konstants->verticalHeader()->hide();
    konstants->setSelectionBehavior(QAbstractItemView::SelectRows);
    konstants->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells open for typing only through the editItem() calls in the handlers below.
    konstants->setEditTriggers(QAbstractItemView::NoEditTriggers);
    konstants->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    konstants->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab then moves on to the next control instead of walking through the cells.
    konstants->setTabKeyNavigation(false);
    PushButton9 = place(new QPushButton(QStringLiteral("+"), this), 532, 415, 40, 20);
    PushButton10 = place(new QPushButton(QStringLiteral("-"), this), 532, 447, 40, 20);
    PushButton11 = place(new QPushButton(QStringLiteral("C"), this), 532, 479, 40, 20);
    name_controls({{konstants, "konstants"},
                   {PushButton9, "PushButton9"},
                   {PushButton10, "PushButton10"},
                   {PushButton11, "PushButton11"},
                   {label, "Label48"}});
    // The designer's layout makes the table and its buttons but never shows them: the constants come from
    // loaded jobs.
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{label, konstants, PushButton9, PushButton10, PushButton11}) {
        hidden->hide();
    }
    connect(PushButton9, &QPushButton::clicked, this, &constants_table_widget::PushButton9_Action);
    connect(PushButton10, &QPushButton::clicked, this, &constants_table_widget::PushButton10_Action);
    connect(PushButton11, &QPushButton::clicked, this, &constants_table_widget::PushButton11_Action);
    connect(konstants, &QTableWidget::cellClicked, this, &constants_table_widget::konstants_CellClick);
}

void constants_table_widget::set_constants(const std::vector<job_constant>& constants) {
    // The old rows go first, so a second call replaces the constants instead of adding to them.
    konstants->setRowCount(0);
    for (const job_constant& c : constants) {
        // The count before the insertion is the index of the new last row, so the constants keep
        // their order.
        const int row = konstants->rowCount();
        konstants->insertRow(row);
        konstants->setItem(row, 0, new QTableWidgetItem(c.name));
        konstants->setItem(row, 1, new QTableWidgetItem(c.value));
    }
}

std::vector<job_constant> constants_table_widget::constants() const {
    std::vector<job_constant> out;
    for (int row = 0; row < konstants->rowCount(); ++row) {
        const QTableWidgetItem* name = konstants->item(row, 0);
        const QTableWidgetItem* value = konstants->item(row, 1);
        // A cell without an item reads as an empty text, and its row is still returned, so the
        // result has one entry for each table row.
        out.push_back({name ? name->text() : QString(), value ? value->text() : QString()});
    }
    return out;
}

void constants_table_widget::PushButton9_Action() {
    const int row = konstants->rowCount();
    konstants->insertRow(row);
    konstants->setItem(row, 0, new QTableWidgetItem());
    konstants->setItem(row, 1, new QTableWidgetItem());
    // The items must exist before this call, as the name cell is opened for typing at once.
    konstants->editItem(konstants->item(row, 0));
}

void constants_table_widget::PushButton10_Action() {
    // ccrow_ can point past the end once rows are gone. With three rows and row 2 clicked, the
    // first press leaves two rows and the second does nothing. After a click on row 0, a second
    // press removes the row that moved up into its place.
    if (ccrow_ < konstants->rowCount()) {
        konstants->removeRow(ccrow_);
    }
}

void constants_table_widget::PushButton11_Action() {
    // Only the rows are removed, without a question; the column headings stay.
    konstants->setRowCount(0);
}

void constants_table_widget::konstants_CellClick(int row, int column) {
    // The row is stored even when the cell has no item to edit, so the "-" button still has its
    // target.
    ccrow_ = row;
    if (QTableWidgetItem* item = konstants->item(row, column)) {
        konstants->editItem(item);
    }
}

} // namespace mergix
