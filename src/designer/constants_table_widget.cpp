#include "designer/constants_table_widget.h"

#include "designer/qt_control_names.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>

namespace mergix {

constants_table_widget::constants_table_widget(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    konstants = new QTableWidget(0, 2, this);
    konstants->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    konstants->setColumnWidth(0, 80);
    konstants->horizontalHeader()->setStretchLastSection(true);
    konstants->verticalHeader()->hide();
    konstants->setSelectionMode(QAbstractItemView::SingleSelection);
    konstants->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PushButton9 = new QPushButton(QStringLiteral("+"), this);
    PushButton10 = new QPushButton(QStringLiteral("-"), this);
    PushButton11 = new QPushButton(QStringLiteral("C"), this);
    auto* label = new QLabel(QStringLiteral("konstants"), this);
    name_controls({{konstants, "konstants"},
                   {PushButton9, "PushButton9"},
                   {PushButton10, "PushButton10"},
                   {PushButton11, "PushButton11"},
                   {label, "Label48"}});
    grid->addWidget(label, 0, 0);
    grid->addWidget(PushButton9, 0, 1);
    grid->addWidget(PushButton10, 0, 2);
    grid->addWidget(PushButton11, 0, 3);
    grid->addWidget(konstants, 1, 0, 1, 4);
    connect(PushButton9, &QPushButton::clicked, this, &constants_table_widget::PushButton9_Action);
    connect(PushButton10, &QPushButton::clicked, this, &constants_table_widget::PushButton10_Action);
    connect(PushButton11, &QPushButton::clicked, this, &constants_table_widget::PushButton11_Action);
    connect(konstants, &QTableWidget::cellClicked, this, &constants_table_widget::konstants_CellClick);
}

void constants_table_widget::set_constants(const std::vector<job_constant>& constants) {
    konstants->setRowCount(0);
    for (const job_constant& c : constants) {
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
        out.push_back({name ? name->text() : QString(), value ? value->text() : QString()});
    }
    return out;
}

void constants_table_widget::PushButton9_Action() {
    const int row = konstants->rowCount();
    konstants->insertRow(row);
    konstants->setItem(row, 0, new QTableWidgetItem());
    konstants->setItem(row, 1, new QTableWidgetItem());
    konstants->editItem(konstants->item(row, 0));
}

void constants_table_widget::PushButton10_Action() {
    if (ccrow_ < konstants->rowCount()) {
        konstants->removeRow(ccrow_);
    }
}

void constants_table_widget::PushButton11_Action() {
    konstants->setRowCount(0);
}

void constants_table_widget::konstants_CellClick(int row, int column) {
    ccrow_ = row;
    if (QTableWidgetItem* item = konstants->item(row, column)) {
        konstants->editItem(item);
    }
}

} // namespace mergix
