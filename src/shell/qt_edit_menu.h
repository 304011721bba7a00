// The application's Edit menu: Undo, Cut, Copy, Paste, Delete and Select All acting on the text control
// that has the keyboard focus. An item is enabled only while the focused control can carry it out.
#pragma once

#include <QMenu>

class QMenuBar;

namespace mergix {

class edit_menu : public QMenu {
    Q_OBJECT
public:
    // Adds the menu "&Edit" to `bar`.
    explicit edit_menu(QMenuBar* bar);

    // The item of that name: "EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll",
    // or a separator "UntitledMenu1", "UntitledMenu0"; nullptr for any other name.
    QAction* item(const QString& name) const;

    // Enables each command for the control that has the focus now.
    void update_items();
};

} // namespace mergix
