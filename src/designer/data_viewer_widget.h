// The data viewer and row editor of the designer's data tab.
//
// "Data Rows" names the records to show, "View Data" fills the list (one row per record, one column per field
// name, at most 256), a click on a row puts its record number into "Row Number : " and a number typed there
// selects the row that shows it. "EDIT" switches in-place editing on and off (red caption while on), "UPDATE"
// writes the cells of the current row of this list into the record named by "Row Number : ", "SAVE" writes
// all records with a heading line into a new Tab-separated file.
//
// The widget works on the records the designer holds (set_records); it keeps its own current row, apart from
// the element table's. Its controls stand at their places in the designer window's coordinates, so that the
// data tab can take them onto its page as they are.
#pragma once

#include "data/data_records.h"
#include "ui/common/page_list_widget.h"

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <functional>

namespace mergix {

class data_viewer_widget : public QWidget {
public:
    explicit data_viewer_widget(QWidget* parent = nullptr);

    // The records shown and edited; the designer owns them. nullptr shows nothing.
    void set_records(data_records* records);

    // "View Data": fills the list with the records "Data Rows" names.
    void view();

    // "Data Rows" set to every record ("1-N") and the list filled (after a sort or a change of encoding).
    void view_all();

    // The list back to one empty column without a heading, "Data Rows" and "Row Number : " emptied (clearing
    // the data file).
    void clear_view();

    // Edit mode is on while the caption of "EDIT" is red.
    bool edit_mode() const;
    int current_row() const { return crow_; }
    const QList<int>& shown_records() const { return drow_; }

    // Called after UPDATE changed a record.
    std::function<void()> on_record_updated;

    page_list* view_rows;
    QPushButton* view_data_button;
    QTableWidget* data_list;
    QLineEdit* row_number;
    QPushButton* edit_button;
    QPushButton* BevelButton1;
    QPushButton* save_button;

private:
    void data_list_CellClick(int row, int column);
    void row_number_TextChange();
    void edit_button_Action();
    void BevelButton1_Action();
    void save_button_Action();

    data_records* records_ = nullptr;
    QList<int> drow_;
    int crow_ = -1;
};

} // namespace mergix
