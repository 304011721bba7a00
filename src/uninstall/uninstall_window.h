// The uninstaller's one window: the logo, the check box "Uninstall mergix", QUIT and YES.
//
// YES with the box ticked removes the program's data folder (uninstall_folder.h) and tells the result through
// the prompter; YES, QUIT and the close box then close the window, which ends the program.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace mergix {

class uninstall_window : public QWidget {
    Q_OBJECT
public:
    explicit uninstall_window(QWidget* parent = nullptr);

    QString actual_product_name;

    QLabel* Canvas1;
    QPushButton* PushButton1; // "YES"
    QPushButton* PushButton2; // "QUIT"
    QCheckBox* uninstall_app;

    void PushButton1_Action();
    void PushButton2_Action();

private:
    void event_open();
};

// The window's one instance: the open one, or a new one that deletes itself when it closes.
uninstall_window* uninstall_instance();

} // namespace mergix
