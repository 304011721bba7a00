// The common part of the designer's tab pages: each page puts its controls at fixed places, shows the job
// form in them and hands every user change to the form.
//
// A control's place is given in the window's coordinates (the window is 900 x 600 and never resizes); the
// page keeps it there wherever the tab panel puts the page, re-placing its controls when the page moves or
// changes size.
//
// A line edit or check box named after a job setting is bound to that setting by its name; a page names the
// pop-up menus that stand for a setting's row index. After a change the page calls `changed`, through which
// the window shows the whole form again.
#pragma once

#include "designer/job_form.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

namespace mergix {

class designer_tab : public QWidget {
public:
    explicit designer_tab(job_form& form, QWidget* parent = nullptr);

    // Shows the form in the page's controls; no handler runs while it does.
    virtual void show_form() = 0;

    // Called after the page handed a user change to the form.
    std::function<void()> changed;

    // How a control starts: hidden, disabled, read-only (line edits).
    enum : unsigned { hidden = 1, disabled = 2, read_only = 4 };

    // Names the control and puts it on the page at `left`, `top` of the window, `width` x `height`.
    template <class W>
    W* place(W* widget, const char* name, int left, int top, int width, int height, unsigned flags = 0) {
        widget->setObjectName(QLatin1String(name));
        place_at(widget, QRect(left, top, width, height));
        return start_as(widget, flags);
    }

    // A new label on the page at a window place, its text aligned as given (left unless told).
    QLabel* place_label(const char* name, const QString& text, int left, int top, int width, int height,
                        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, unsigned flags = 0);

    // Tab moves through these controls in this order (hidden and disabled ones are passed over). A page that
    // joins the window brings its focus chain in from the page itself onwards, which may start in the middle
    // of the order, so the page sets the order again whenever it joins a window.
    void use_keyboard_order(std::vector<QWidget*> order);

    // These fields select their whole text when they get the focus.
    void select_all_on_focus(std::initializer_list<QLineEdit*> fields);

    // Where a control of the page stands in the window's coordinates.
    static QRect window_rect(const QWidget* widget);

protected:
    bool event(QEvent* event) override;

    // Binds the page's setting fields and the given setting menus to the form.
    void bind_settings(std::initializer_list<QComboBox*> menus);
    // Shows the settings in the page's setting fields and the given setting menus.
    void show_settings(std::initializer_list<QComboBox*> menus);
    void report_change();
    // A click on a cell of `column` opens it for typing.
    static void edit_column_on_click(QTableWidget* table, int column);

    job_form& form_;

private:
    template <class W>
    W* start_as(W* widget, unsigned flags) {
        if constexpr (std::is_base_of_v<QLineEdit, W>) {
            widget->setReadOnly(flags & read_only);
        }
        widget->setVisible(!(flags & hidden));
        widget->setEnabled(!(flags & disabled));
        return widget;
    }
    void place_at(QWidget* widget, const QRect& window_place);
    void apply_places();

    void apply_keyboard_order();

    std::vector<std::pair<QWidget*, QRect>> places_;
    std::vector<QWidget*> keyboard_order_;
};

// Replaces the rows of a pop-up menu without a change signal.
void set_items(QComboBox* box, const QStringList& items);
// Sets the columns and headings of a designer table, whose cells open only when code opens them.
void set_table_columns(QTableWidget* table, const QStringList& headings);
// Draws the table's grid the designer's way: a thin black line along the left and the top of every cell.
void use_grid_lines(QTableWidget* table);

// `base` made narrower, then smaller a pixel at a time, until every text is at most `room` pixels wide in
// it: a system font wider than the one the places were drawn for shows the texts whole rather than cut.
QFont font_fitting(const QFont& base, const QStringList& texts, int room);
// A label's text fitted to its width, from `base` (its size before any fitting).
void fit_label(QLabel* label, const QFont& base);
// A pop-up menu's rows fitted to the room beside its arrow.
void fit_menu(QComboBox* box);
// The table's column headings fitted to their columns, in one heading font.
void fit_headings(QTableWidget* table);
// Opens the cell for typing as the table's current cell (the selection stays as it is), so that Tab from
// it goes on to the cell after it, the one the user sees as next.
void open_cell(QTableWidget* table, int row, int column);
// Ends the typing in the table's open cell, if one is open: its text goes into the cell (and so into the job)
// as Return would put it there. The actions that change the table from outside it run this first, so that
// a moved, copied or saved table holds what the user typed, in the row it was typed into.
void finish_cell_edit(QTableWidget* table);
// Shows the rows in the table without a change signal, writing only the cells whose text differs. New cells
// of the columns `right_first` to `right_last` are aligned right.
void show_table(QTableWidget* table, const std::vector<QStringList>& rows, int right_first = -1,
                int right_last = -1);

} // namespace mergix
