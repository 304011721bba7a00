/*
 * Turns the field's text into a membership list on request, and swaps a shortcut letter for its
 * word when the key is released.
 */
#include "ui/common/page_list_widget.h"

#include "base/page_list_text.h"

#include <QKeyEvent>

namespace mergix {

page_list::page_list(QWidget* parent) : QLineEdit(parent) {}

QString page_list::pages(long long page_count) const {
    return page_list_pages(text(), page_count);
}

void page_list::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    if (const auto word = page_list_shortcut(event->text())) {
        setText(*word);
    }
}

} // namespace mergix
