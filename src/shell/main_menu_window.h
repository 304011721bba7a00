// The launcher: the application's main window. Its fourteen tool buttons each open one tool window,
// modally and at most once; its unit menu sets the preferred unit while no tool is open; QUIT and the close
// box offer to close the open tools before the application ends.
#pragma once

#include "shell/session.h"
#include "shell/tool_table.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QTabWidget;

namespace mergix {

class edit_menu;

// A tool button: a push button that knows its index in the launcher's tool table.
class menu_button : public QPushButton {
    Q_OBJECT
public:
    menu_button(int index, const QString& caption, QWidget* parent);
    int index() const { return index_; }

private:
    int index_;
};

class main_menu : public QMainWindow {
    Q_OBJECT
public:
    explicit main_menu(session& state, std::vector<launcher_tool> tools = tool_table(),
                       QWidget* parent = nullptr);
    ~main_menu() override;

    // The start-up, once, after the window is shown: data folder and files, preferences, unit menu, fonts,
    // title. False when the application cannot run; the launcher has then closed.
    bool start_up();

    // The close check: false when the launcher may close. With tools open it asks whether to close them;
    // on Yes it closes them, the newest first, and gives false unless a tool stayed open.
    bool close_app();

    // The open window of a listed tool, nullptr when that tool is not open.
    QDialog* open_tool(const QString& name) const;
    // The names of the open tool windows, oldest first.
    const QStringList& open_windows() const { return open_windows_; }

    QTabWidget* menu_panel() const { return menu_panel_; }
    menu_button* menu(int index) const;
    QComboBox* unit_menu() const { return unit_menu_; }
    QCheckBox* view_vorozad_pdf() const { return view_vorozad_pdf_; }
    QCheckBox* ignore_bookmarks() const { return ignore_bookmarks_; }
    QLabel* build_date() const { return build_date_; }
    QPushButton* PushButton1() const { return quit_button_; }
    QLabel* copyright_label() const { return copyright_label_; }
    edit_menu* EditMenu() const { return edit_menu_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void menu_Action(menu_button* button);
    void unit_menu_Change();
    void PushButton1_Action();

    session& session_;
    std::vector<launcher_tool> tools_;
    QStringList open_windows_;
    QHash<int, menu_button*> buttons_;
    QHash<QString, QPointer<QDialog>> open_tools_;

    QTabWidget* menu_panel_ = nullptr;
    QComboBox* unit_menu_ = nullptr;
    QCheckBox* view_vorozad_pdf_ = nullptr;
    QCheckBox* ignore_bookmarks_ = nullptr;
    QLabel* build_date_ = nullptr;
    QPushButton* quit_button_ = nullptr;
    QLabel* copyright_label_ = nullptr;
    edit_menu* edit_menu_ = nullptr;
};

} // namespace mergix
