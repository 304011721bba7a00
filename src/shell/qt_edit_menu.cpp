/*
 * Provides an Edit menu that works on whichever text control has the keyboard focus. Each command
 * goes through act(), which finds the control and passes it to act_on_line or act_on_area; the
 * same switch answers whether the command is possible and, with `run` set, carries it out. The
 * menu items use the first form to enable themselves and both forms when triggered. No control is
 * remembered between calls.
 */
#include "shell/qt_edit_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace mergix {

namespace {

enum class edit_command { undo, cut, copy, paste, clear, select_all };

QLineEdit* focused_line_edit() {
    QWidget* w = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        return line;
    }
    // A focused combo box stands for its line edit. lineEdit() is null when the box is not
    // editable, and act() then finds no text control.
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        return combo->lineEdit();
    }
    return nullptr;
}

bool clipboard_has_text() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

// Undo, cut, copy, paste, delete and select all on a text area, for both kinds of Qt text area.
template <typename Area>
bool act_on_area(Area* area, edit_command command, bool run) {
    // Both are read before the switch, so for cut and delete the answer describes the state before
    // the command ran. With `run` the command is not checked here; the caller must have had true
    // from a call without it.
    const bool writable = !area->isReadOnly();
    const bool selection = area->textCursor().hasSelection();
    switch (command) {
    case edit_command::undo:
        if (run) {
            area->undo();
        }
        return writable && area->document()->isUndoAvailable();
    case edit_command::cut:
        if (run) {
            area->cut();
        }
        return writable && selection;
    case edit_command::copy:
        if (run) {
            area->copy();
        }
        return selection;
    case edit_command::paste:
        if (run) {
            area->paste();
        }
        return writable && clipboard_has_text();
    case edit_command::clear:
        if (run) {
            // textCursor() returns a copy, but the removal changes the document itself. It does
            // not look at isReadOnly(), so the check beforehand is what protects a read-only area.
            area->textCursor().removeSelectedText();
        }
        return writable && selection;
    case edit_command::select_all:
        if (run) {
            area->selectAll();
        }
        return !area->document()->isEmpty();
    }
    return false;
}

bool act_on_line(QLineEdit* line, edit_command command, bool run) {
    const bool writable = !line->isReadOnly();
    // False for password fields: their text can be deleted or replaced but not cut or copied,
    // which would put it on the clipboard.
    const bool visible_text = line->echoMode() == QLineEdit::Normal;
    switch (command) {
    case edit_command::undo:
        if (run) {
            line->undo();
        }
        return writable && line->isUndoAvailable();
    case edit_command::cut:
        if (run) {
            line->cut();
        }
        return writable && visible_text && line->hasSelectedText();
    case edit_command::copy:
        if (run) {
            line->copy();
        }
        return visible_text && line->hasSelectedText();
    case edit_command::paste:
        if (run) {
            line->paste();
        }
        return writable && clipboard_has_text();
    case edit_command::clear:
        if (run) {
            // Without a selection del() would remove the character after the cursor, so the answer
            // below requires one.
            line->del();
        }
        return writable && line->hasSelectedText();
    case edit_command::select_all:
        if (run) {
            line->selectAll();
        }
        return !line->text().isEmpty();
    }
    return false;
}

// Whether the focused control can carry out the command; with `run`, carries it out.
bool act(edit_command command, bool run) {
    if (QLineEdit* line = focused_line_edit()) {
        return act_on_line(line, command, run);
    }
    QWidget* w = QApplication::focusWidget();
    // The two Qt text areas have no common base with these editing calls, so each is cast on its
    // own and handled by the template.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        return act_on_area(plain, command, run);
    }
    if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        return act_on_area(rich, command, run);
    }
    return false;
}

struct item_design {
    const char* name;
    const char* caption;
    const char* shortcut;
    edit_command command;
};

// The order here is the order in the menu. A null shortcut leaves the item without one.
constexpr item_design commands[] = {
    {"EditUndo", "&Undo", "Ctrl+Z", edit_command::undo},
    {"EditCut", "Cu&t", "Ctrl+X", edit_command::cut},
    {"EditCopy", "&Copy", "Ctrl+C", edit_command::copy},
    {"EditPaste", "&Paste", "Ctrl+V", edit_command::paste},
    {"EditClear", "&Delete", nullptr, edit_command::clear},
    {"EditSelectAll", "Select &All", "Ctrl+A", edit_command::select_all},
};

} // namespace

edit_menu::edit_menu(QMenuBar* bar) : QMenu(QStringLiteral("&Edit"), bar) {
    setObjectName(QStringLiteral("EditMenu"));
    for (const item_design& design : commands) {
        // The separators go in front of Cut and Select All, giving the groups Undo; Cut, Copy,
        // Paste, Delete; and Select All.
        if (design.command == edit_command::cut) {
            addSeparator()->setObjectName(QStringLiteral("UntitledMenu1"));
        } else if (design.command == edit_command::select_all) {
            addSeparator()->setObjectName(QStringLiteral("UntitledMenu0"));
        }
        QAction* action = addAction(QString::fromLatin1(design.caption));
        action->setObjectName(QString::fromLatin1(design.name));
        // update_items() reads the command back from this number.
        action->setData(static_cast<int>(design.command));
        if (design.shortcut != nullptr) {
            action->setShortcut(QKeySequence(QString::fromLatin1(design.shortcut)));
        }
        const edit_command command = design.command;
        connect(action, &QAction::triggered, this, [command] {
            // Asked again at the moment of use, because the selection or the clipboard may have
            // changed since the item was enabled.
            if (act(command, false)) {
                act(command, true);
            }
        });
    }
    bar->addMenu(this);
    // Selection and clipboard can change while the focus stays put, so the items are also brought
    // up to date just before the menu opens.
    connect(this, &QMenu::aboutToShow, this, &edit_menu::update_items);
    connect(qApp, &QApplication::focusChanged, this, &edit_menu::update_items);
    // Sets the first state, before either signal has come.
    update_items();
}

QAction* edit_menu::item(const QString& name) const {
    // Separators have object names as well, so "UntitledMenu0" finds one.
    for (QAction* action : actions()) {
        if (action->objectName() == name) {
            return action;
        }
    }
    return nullptr;
}

void edit_menu::update_items() {
    for (QAction* action : actions()) {
        // Separators carry no data; toInt() would give 0 for them, which is the value of undo.
        if (!action->isSeparator()) {
            action->setEnabled(act(static_cast<edit_command>(action->data().toInt()), false));
        }
    }
}

} // namespace mergix
