#include "ui/common/control_names.h"

#include "base/units.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <algorithm>
#include <optional>

namespace mergix {

namespace {

// A combo box that speaks its caption, then its item; left without a name of its own it speaks its item.
class named_combo_box : public QAccessibleWidget {
public:
    explicit named_combo_box(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value || (t == QAccessible::Name && box()->accessibleName().isEmpty())) {
            return box()->currentText();
        }
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return static_cast<int>(parts().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QObject*> all = parts();
        return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all[index]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr ? static_cast<int>(parts().indexOf(child->object())) : -1;
    }

    QStringList actionNames() const override {
        return {QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction()};
    }

    void doAction(const QString& action) override {
        if (action == QAccessibleActionInterface::showMenuAction() ||
            action == QAccessibleActionInterface::pressAction()) {
            box()->showPopup();
        }
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    // Its list of items, and the field an editable box is typed in.
    QList<QObject*> parts() const {
        QList<QObject*> all{box()->view()};
        if (box()->lineEdit() != nullptr) {
            all << box()->lineEdit();
        }
        return all;
    }
};

QAccessibleInterface* combo_box_interface(const QString&, QObject* object) {
    auto* box = qobject_cast<QComboBox*>(object);
    return box != nullptr ? new named_combo_box(box) : nullptr;
}

// The text a label shows, on one line.
QString shown_text(const QLabel* label) {
    QString text = label->text();
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    }
    return text.simplified();
}

// The caption a label or a check box shows beside the controls it is the caption of; empty for other widgets.
QString caption_of(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        return shown_text(label);
    }
    if (qobject_cast<const QCheckBox*>(w) != nullptr || qobject_cast<const QRadioButton*>(w) != nullptr) {
        QString text = static_cast<const QAbstractButton*>(w)->text();
        text.replace(QLatin1String("&&"), QLatin1String("\x01"));
        text.remove(QLatin1Char('&'));
        text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
        return text.simplified();
    }
    return {};
}

// Whether `label` is a hint (an example, a note in a smaller face) and not a caption.
bool is_hint(const QLabel* label) {
    const QWidget* parent = label->parentWidget();
    return label->text().startsWith(QLatin1String("e.g.")) ||
           (parent != nullptr &&
            QFontInfo(label->font()).pixelSize() < QFontInfo(parent->font()).pixelSize());
}

bool needs_name(const QWidget* w) {
    if (qobject_cast<const QScrollBar*>(w) != nullptr) {
        return false; // a part of the box it scrolls
    }
    if (qobject_cast<const QLineEdit*>(w) != nullptr) {
        // The field of a combo box or a spin box is spoken with it.
        return qobject_cast<const QComboBox*>(w->parentWidget()) == nullptr &&
               qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) == nullptr;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        const auto* tool = qobject_cast<const QToolButton*>(w);
        return button->text().isEmpty() || (tool != nullptr && tool->arrowType() != Qt::NoArrow);
    }
    if (qobject_cast<const QHeaderView*>(w) != nullptr) {
        return false;
    }
    return qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
           qobject_cast<const QComboBox*>(w) != nullptr ||
           qobject_cast<const QAbstractSlider*>(w) != nullptr ||
           qobject_cast<const QAbstractItemView*>(w) != nullptr;
}

bool same_row(const QRect& control, const QRect& label) {
    return std::abs(control.center().y() - label.center().y()) <=
           std::max(control.height(), label.height()) / 2 + 2;
}

// How far `label` stands on the left of `control` in its row; nothing where it does not.
std::optional<int> gap_left(const QRect& control, const QRect& label) {
    const int gap = control.left() - label.right() - 1;
    return same_row(control, label) && gap >= -4 ? std::optional<int>(std::max(gap, 0)) : std::nullopt;
}

// How far `label` stands above `control`, over some of its width; nothing where it does not.
std::optional<int> gap_above(const QRect& control, const QRect& label) {
    const bool over = std::min(control.right(), label.right()) > std::max(control.left(), label.left());
    const int gap = control.top() - label.bottom() - 1;
    return over && gap >= -4 ? std::optional<int>(std::max(gap, 0)) : std::nullopt;
}

// Whether `label` ends the sentence of `control` on its right: a unit, a word after a count.
bool ends_sentence(const QRect& control, const QLabel* label) {
    const QRect place = label->geometry();
    const int rows_apart = std::abs(control.center().y() - place.center().y());
    const int gap = place.left() - control.right() - 1;
    return (label->alignment() & Qt::AlignLeft) != 0 &&
           rows_apart <= std::max(control.height(), place.height()) / 2 + 2 && gap >= -4 && gap <= 16;
}

// The captions beside `control` among the labels of its parent, as one text: its caption on its left or
// above it, or else the caption of its row and the heading of its column; then the word that ends its
// sentence on its right.
QString captions_beside(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    if (parent == nullptr) {
        return {};
    }
    const QRect place = control->geometry();
    struct nearest {
        const QWidget* label = nullptr;
        int gap = 0;
        void take(const QWidget* l, std::optional<int> g, int most) {
            if (g && *g <= most && (label == nullptr || *g < gap)) {
                label = l;
                gap = *g;
            }
        }
    };
    nearest left, above, row, column;
    QString after;
    for (const QWidget* label : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (label == control || caption_of(label).isEmpty() || label->isHidden() != control->isHidden()) {
            continue;
        }
        // A unit or a hint ends the sentence of the control on its left. A check box is the caption of the
        // field right beside it or set under it, not of a row, a column or a table.
        const auto* text = qobject_cast<const QLabel*>(label);
        const QRect at = label->geometry();
        if (!is_unit_word(caption_of(label)) && !(text != nullptr && is_hint(text))) {
            left.take(label, gap_left(place, at), 40);
            const bool under_box = qobject_cast<const QAbstractItemView*>(control) == nullptr &&
                                   std::abs(at.left() - place.left()) <= 20;
            if (text != nullptr || under_box) {
                above.take(label, gap_above(place, at), 16);
            }
            if (text != nullptr) {
                row.take(label, gap_left(place, at), 250);
                column.take(label, gap_above(place, at), 40);
            }
        }
        if (after.isEmpty() && text != nullptr && ends_sentence(place, text)) {
            after = caption_of(label);
        }
    }
    QStringList words;
    if (left.label != nullptr && (above.label == nullptr || left.gap <= above.gap)) {
        words << caption_of(left.label);
    } else if (above.label != nullptr) {
        words << caption_of(above.label);
    } else {
        for (const nearest* n : {&row, &column}) {
            if (n->label != nullptr) {
                words << caption_of(n->label);
            }
        }
    }
    if (!after.isEmpty() && !words.contains(after)) {
        words << after;
    }
    return words.join(QLatin1Char(' '));
}

// The headings of a table or a list, for one that has no caption beside it.
QString headings_of(const QWidget* w) {
    const auto* view = qobject_cast<const QAbstractItemView*>(w);
    if (view == nullptr || view->model() == nullptr) {
        return {};
    }
    const auto* table = qobject_cast<const QTableView*>(view);
    QStringList headings;
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        const QString heading = view->model()->headerData(column, Qt::Horizontal).toString().simplified();
        if (!heading.isEmpty() && !(table != nullptr && table->isColumnHidden(column))) {
            headings << heading;
        }
    }
    return headings.join(QStringLiteral(", "));
}

QString arrow_word(const QWidget* w) {
    const auto* tool = qobject_cast<const QToolButton*>(w);
    switch (tool != nullptr ? tool->arrowType() : Qt::NoArrow) {
    case Qt::UpArrow:
        return QStringLiteral("Up");
    case Qt::DownArrow:
        return QStringLiteral("Down");
    case Qt::LeftArrow:
        return QStringLiteral("Left");
    case Qt::RightArrow:
        return QStringLiteral("Right");
    default:
        return {};
    }
}

// What `w` is called where it stands: the captions beside it, or beside the box it stands in.
QString name_where(const QWidget* w, const QWidget* window) {
    for (const QWidget* at = w; at != nullptr && at != window; at = at->parentWidget()) {
        const QString beside = captions_beside(at);
        if (!beside.isEmpty()) {
            return beside;
        }
        if (at != w && !at->accessibleName().isEmpty()) {
            return at->accessibleName();
        }
    }
    return {};
}

// A name for `w`; empty where nothing beside it tells one.
QString name_for(QWidget* w, const QWidget* window) {
    QStringList words;
    const QString arrow = arrow_word(w);
    if (!arrow.isEmpty()) {
        // The arrows move the entries of the list they stand beside.
        const QWidget* box = w->parentWidget();
        QString of = box != nullptr ? name_where(box, window) : QString();
        if (of.isEmpty() && box != nullptr && box->parentWidget() != nullptr) {
            const QRect place = box->geometry();
            for (const QAbstractItemView* view :
                 box->parentWidget()->findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly)) {
                const QRect list = view->geometry();
                if (std::abs(list.right() - place.left()) <= 16 ||
                    std::abs(place.right() - list.left()) <= 16) {
                    of = !view->accessibleName().isEmpty() ? view->accessibleName() : headings_of(view);
                }
            }
        }
        words << arrow << of;
    } else {
        QString beside = name_where(w, window);
        if (beside.isEmpty()) {
            beside = headings_of(w);
        }
        words << beside;
    }
    words.removeAll(QString());
    return words.join(QLatin1Char(' '));
}

} // namespace

void speak_combo_box_captions() {
    static const bool installed = [] {
        QAccessible::installFactory(combo_box_interface);
        return true;
    }();
    (void)installed;
}

void name_controls_by_captions(QWidget* window) {
    // Tables and lists first: an arrow beside one takes its name.
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() == window && w->accessibleName().isEmpty() && needs_name(w)) {
            controls << w;
        }
    }
    std::stable_partition(controls.begin(), controls.end(), [](const QWidget* w) {
        return qobject_cast<const QAbstractItemView*>(w) != nullptr;
    });
    for (QWidget* w : controls) {
        const QString name = name_for(w, window);
        if (!name.isEmpty()) {
            w->setAccessibleName(name);
        }
    }
}

} // namespace mergix
