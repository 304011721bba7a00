// The constants table of the designer's data tab: named values that element texts refer to like data fields.
// "+" adds an empty row and opens its name for editing, "-" removes the row clicked last, "C" removes all.
// Names and values are kept exactly as typed; of several rows with the same name a run uses the last.
// The controls stand at their places in the designer window's coordinates and start hidden, as the designer
// has them.
#pragma once

#include "data/data_records.h"

#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <vector>

namespace mergix {

class constants_table_widget : public QWidget {
public:
    explicit constants_table_widget(QWidget* parent = nullptr);

    void set_constants(const std::vector<job_constant>& constants);
    std::vector<job_constant> constants() const;

    QTableWidget* konstants;
    QPushButton* PushButton9;  // "+"
    QPushButton* PushButton10; // "-"
    QPushButton* PushButton11; // "C"

private:
    void PushButton9_Action();
    void PushButton10_Action();
    void PushButton11_Action();
    void konstants_CellClick(int row, int column);

    int ccrow_ = 0; // the row of the last click; "-" removes it
};

} // namespace mergix
