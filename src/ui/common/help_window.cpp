/*
 * Builds the modal help dialogs and tracks the open one of each kind. Showing and closing both go
 * through a table of guarded pointers, one slot per kind: showing fills an empty slot, and the
 * dialog's own deletion empties it again.
 */
#include "ui/common/help_window.h"

#include "base/product.h"
#include "ui/common/place.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>

namespace mergix {

namespace {

// The slot is returned by reference so that help_instance can store into it. The kind's numeric
// value is the index, so help_kinds must list as many kinds as the enum has.
QPointer<help_window>& open_window(help_kind kind) {
    static std::array<QPointer<help_window>, help_kinds.size()> windows;
    return windows[static_cast<std::size_t>(kind)];
}

} // namespace

help_window::help_window(help_kind kind, QWidget* parent) : QDialog(parent), kind_(kind) {
    setObjectName(help_name(kind));
    setWindowTitle(help_title(kind));
    // A close box and nothing else: no minimising, no maximising, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(600, 400);

    // The multiple-copies help stands 6 pixels lower; its text area reaches into the footer's band.
    const int top = kind == help_kind::ups ? 20 : 14;
    TextArea1 = place(new QPlainTextEdit(this), 20, top, 560, 366);
    TextArea1->setObjectName(QStringLiteral("TextArea1"));
    TextArea1->setReadOnly(true);
    TextArea1->setTabChangesFocus(true);
    TextArea1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextArea1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextArea1->setPlainText(help_text(kind));
    TextArea1->moveCursor(QTextCursor::Start);

    copyright_label = place(new QLabel(this), 439, 380, 141, 20);
    copyright_label->setObjectName(QStringLiteral("copyright_label"));
    copyright_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    copyright_label->setText(copyright_text());
}

help_window* help_instance(help_kind kind, QWidget* parent) {
    QPointer<help_window>& window = open_window(kind);
    if (!window) {
        window = new help_window(kind, parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    return window;
}

void show_help(help_kind kind, QWidget* parent) {
    help_instance(kind, parent)->exec();
}

void close_help(help_kind kind) {
    // Closing hides the dialog, which ends the exec() that show_help is waiting in; the QPointer
    // turns null once the dialog is deleted.
    if (help_window* window = open_window(kind)) {
        window->close();
    }
}

} // namespace mergix
