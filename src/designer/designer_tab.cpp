/*
 * Gives the designer's tabs their common ground: controls placed by window coordinates, settings
 * tied to controls by object name, and helpers for tables, menus and text that must fit. place_at
 * remembers each place and apply_places works it out again when the tab moves or changes parent.
 * bind_settings takes edits to the form and then calls report_change; show_settings brings the
 * form's values back with signals blocked. Both look through the children present at the time, so
 * controls must be placed and named first.
 */
#include "designer/designer_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

namespace mergix {

namespace {

// Draws a thin line along the left and top edge of each cell, over the normal painting.
// Neighbouring cells thus share one line instead of drawing two side by side. The painter is saved
// and restored so that the pen does not carry over to the next cell.
class grid_line_delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QPen(Qt::black, 0.25));
        const QRect r = option.rect;
        painter->drawLine(r.topLeft(), r.bottomLeft());
        painter->drawLine(r.topLeft(), r.topRight());
        painter->restore();
    }
};

// Selects the whole text of a line edit when it gets the focus.
class select_on_focus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter only schedules the selection and lets the event through, so the field still
        // handles its focus as usual. With the field as the timer's context, nothing is called if
        // it is deleted in between.
        if (event->type() == QEvent::FocusIn) {
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
                // The mouse press that gave the focus would clear a selection made at once.
                QTimer::singleShot(0, edit, &QLineEdit::selectAll);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Gives null both for an unknown key and for a setting of another type: asked for a bool with the
// key of a text setting, it finds nothing. Callers use this to pass over controls that are not
// settings.
template <class T>
T job_settings::*setting_member_of(const QString& key) {
    const auto member = setting_for_key(key);
    if (member && std::holds_alternative<T job_settings::*>(*member)) {
        return std::get<T job_settings::*>(*member);
    }
    return nullptr;
}

} // namespace

designer_tab::designer_tab(job_form& form, QWidget* parent) : QWidget(parent), form_(form) {}

// Takes a place in window coordinates and moves it into the tab's own. With the tab's corner at
// (10, 40) in the window, a place at (296, 211) becomes (286, 171), with its size unchanged.
void designer_tab::place_at(QWidget* widget, const QRect& window_place) {
    widget->setParent(this);
    places_.emplace_back(widget, window_place);
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    widget->setGeometry(window_place.translated(-origin));
}

QLabel* designer_tab::place_label(const char* name, const QString& text, int left, int top, int width,
                                  int height, Qt::Alignment align, unsigned flags) {
    auto* label = place(new QLabel(text), name, left, top, width, height, flags);
    label->setAlignment(align);
    // A caption takes no clicks: where one runs over a control ("Prefix Text" over the corner of "Load"),
    // the click goes to the control.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void designer_tab::use_keyboard_order(std::vector<QWidget*> order) {
    keyboard_order_ = std::move(order);
    apply_keyboard_order();
}

// Links neighbours pair by pair: a, b, c gives a to b, then b to c. A list with fewer than two
// entries does nothing.
void designer_tab::apply_keyboard_order() {
    for (std::size_t i = 1; i < keyboard_order_.size(); ++i) {
        setTabOrder(keyboard_order_[i - 1], keyboard_order_[i]);
    }
}

// One filter object, owned by the tab, serves all the fields.
void designer_tab::select_all_on_focus(std::initializer_list<QLineEdit*> fields) {
    auto* selects = new select_on_focus(this);
    for (QLineEdit* field : fields) {
        field->installEventFilter(selects);
    }
}

QRect designer_tab::window_rect(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Works from the remembered window places, not from the present geometry, so repeated calls do not
// add up. The list holds plain pointers, so a placed widget must live as long as the tab can still
// receive events.
void designer_tab::apply_places() {
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    for (const auto& [widget, window_place] : places_) {
        widget->setGeometry(window_place.translated(-origin));
    }
}

bool designer_tab::event(QEvent* event) {
    switch (event->type()) {
    // A new parent can mean a new window, so both the origin and the tab order are set again.
    case QEvent::ParentChange:
        apply_places();
        apply_keyboard_order();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        apply_places();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// set_table_columns switches off Qt's own ways to start editing, so in such a table this click is
// what opens the cell. Clicks in other columns open nothing.
void designer_tab::edit_column_on_click(QTableWidget* table, int column) {
    connect(table, &QTableWidget::cellClicked, table, [table, column](int row, int clicked) {
        if (clicked == column) {
            open_cell(table, row, column);
        }
    });
}

void designer_tab::report_change() {
    if (changed) {
        changed();
    }
}

// Fields and check boxes are found by name, but menus must be listed, since some are not settings.
// The form is written before the change is reported, so listeners read the new value. Call it once
// per tab: a second call would connect each control twice.
void designer_tab::bind_settings(std::initializer_list<QComboBox*> menus) {
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        const QString key = edit->objectName();
        if (setting_member_of<QString>(key)) {
            connect(edit, &QLineEdit::textChanged, this, [this, key](const QString& text) {
                form_.set_text(key, text);
                report_change();
            });
        }
    }
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        const QString key = box->objectName();
        if (setting_member_of<bool>(key)) {
            connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
                form_.set_flag(key, on);
                report_change();
            });
        }
    }
    for (QComboBox* box : menus) {
        const QString key = box->objectName();
        connect(box, &QComboBox::currentIndexChanged, this, [this, key](int index) {
            form_.set_index(key, index);
            report_change();
        });
    }
}

void designer_tab::show_settings(std::initializer_list<QComboBox*> menus) {
    const job_settings& s = form_.job.settings;
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        if (const auto member = setting_member_of<QString>(edit->objectName())) {
            const QString& text = s.*member;
            // A refresh can come while the user is typing, and setText would move the cursor to
            // the end. A field that already shows the right text is left alone.
            if (edit->text() != text) {
                const QSignalBlocker block(edit);
                edit->setText(text);
            }
        }
    }
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        if (const auto member = setting_member_of<bool>(box->objectName())) {
            const QSignalBlocker block(box);
            box->setChecked(s.*member);
        }
    }
    for (QComboBox* box : menus) {
        const QSignalBlocker block(box);
        // Text that is not a number converts to 0, which selects the first row.
        box->setCurrentIndex(form_.value_text(box->objectName()).toInt());
    }
}

void set_items(QComboBox* box, const QStringList& items) {
    // Clearing and refilling change the current index; unblocked, a bound menu would write those
    // passing values into the form.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
}

void set_table_columns(QTableWidget* table, const QStringList& headings) {
    // The columns must exist before their headings are set, because Qt drops labels beyond the
    // column count.
    table->setColumnCount(static_cast<int>(headings.size()));
    table->setHorizontalHeaderLabels(headings);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Returns the first font in which every text fits the room, or the smallest one tried if none
// does. From 9 pixels, when the narrowest letters are still too wide, it tries 8, 7 and 6 and
// returns 6 even if that does not fit. With no texts the base font comes back unchanged.
QFont font_fitting(const QFont& base, const QStringList& texts, int room) {
    const auto fits = [&](const QFont& f) {
        const QFontMetrics m(f);
        return std::all_of(texts.begin(), texts.end(),
                           [&](const QString& t) { return m.horizontalAdvance(t) <= room; });
    };
    // First narrower letters at the same size, then smaller ones.
    QFont font = base;
    for (const int stretch : {QFont::SemiCondensed, QFont::Condensed, QFont::ExtraCondensed}) {
        if (fits(font)) {
            return font;
        }
        font.setStretch(stretch);
    }
    constexpr int smallest = 6;
    // QFontInfo gives the size in pixels even for a font set in points, for which QFont's own
    // pixelSize is -1.
    for (int size = QFontInfo(base).pixelSize(); !fits(font) && size > smallest;) {
        font.setPixelSize(--size);
    }
    return font;
}

// Starting from the given base and not from the label's present font lets a short text regain its
// full size after a long one.
void fit_label(QLabel* label, const QFont& base) {
    label->setFont(font_fitting(base, {label->text()}, label->width() - 2 * label->margin()));
}

// All rows are measured, not just the current one, so a new choice needs no new fit. Four pixels
// of the edit field are kept free.
void fit_menu(QComboBox* box) {
    QStringList rows;
    for (int i = 0; i < box->count(); ++i) {
        rows << box->itemText(i);
    }
    QStyleOptionComboBox option;
    option.initFrom(box);
    const QRect field =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    box->setFont(font_fitting(box->font(), rows, field.width() - 4));
}

void fit_headings(QTableWidget* table) {
    QHeaderView* header = table->horizontalHeader();
    // While a row is selected the header paints the headings of its sections bold: they are fitted in bold,
    // into the label room the style leaves inside each section.
    QFont font = header->font();
    const bool bold = header->highlightSections();
    font.setBold(bold);
    // The last column stretches: it has the room it needs.
    for (int c = 0; c + 1 < table->columnCount(); ++c) {
        const QTableWidgetItem* item = table->horizontalHeaderItem(c);
        QStyleOptionHeader option;
        option.initFrom(header);
        option.rect = QRect(0, 0, table->columnWidth(c), std::max(header->height(), 20));
        option.section = c;
        option.orientation = Qt::Horizontal;
        if (bold) {
            option.state |= QStyle::State_On;
        }
        const int room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header).width();
        // A column without a heading or without room is passed over; with no room, nothing would
        // fit and the font would shrink to its minimum for all columns.
        if (item && room > 0) {
            font = font_fitting(font, {item->text()}, room);
        }
    }
    // The header makes its text bold by itself when needed, so the font is stored without it.
    font.setBold(false);
    header->setFont(font);
}

void use_grid_lines(QTableWidget* table) {
    table->setShowGrid(false);
    // A view does not own its delegate; the table is made its parent so that it is deleted with
    // it.
    table->setItemDelegate(new grid_line_delegate(table));
}

void open_cell(QTableWidget* table, int row, int column) {
    QTableWidgetItem* item = table->item(row, column);
    if (item == nullptr) {
        return;
    }
    // NoUpdate makes the cell current without touching the selected rows. editItem then works even
    // with the edit triggers off.
    table->selectionModel()->setCurrentIndex(table->model()->index(row, column),
                                             QItemSelectionModel::NoUpdate);
    table->editItem(item);
}

void finish_cell_edit(QTableWidget* table) {
    // An open cell editor is the index widget of its cell, on the viewport.
    for (QWidget* editor : table->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QModelIndex index = table->indexAt(editor->geometry().center());
        // The viewport can have other children, so a widget counts as the editor only if it is
        // visible and the cell under its centre names it as its own.
        if (!editor->isVisible() || !index.isValid() || table->indexWidget(index) != editor) {
            continue;
        }
        QAbstractItemDelegate* delegate = table->itemDelegateForIndex(index);
        // The text must be committed before the editor closes, or it would be lost.
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        return;
    }
}

// Existing items are reused and rewritten only where the text differs; surplus rows are dropped. A
// row with too few texts shows empty cells. Columns right_first to right_last, both included, are
// right-aligned, but only when an item is created, so a later call with another range does not
// realign old cells.
void show_table(QTableWidget* table, const std::vector<QStringList>& rows, int right_first, int right_last) {
    const QSignalBlocker block(table);
    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            const QString text = rows[r].value(c);
            QTableWidgetItem* item = table->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                if (c >= right_first && c <= right_last) {
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                }
                table->setItem(r, c, item);
            }
            if (item->text() != text) {
                item->setText(text);
            }
        }
    }
}

} // namespace mergix
