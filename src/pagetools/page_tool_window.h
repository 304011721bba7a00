// The page tool's window "Document Pages": an option group, the page field and the options that go with
// each choice, and the action button that takes the PDFs to run over.
#pragma once

#include "pagetools/page_tool_job.h"
#include "ui/common/tool_window.h"

#include <QStringList>
#include <array>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace mergix {

class drop_button;
class tool_run;

class page_tool_window : public tool_window {
    Q_OBJECT
public:
    explicit page_tool_window(program_settings& settings, QWidget* parent = nullptr);

    // The controls, as the window's handlers and its tests reach them.
    QTabWidget* TabPanel1;
    drop_button* action_button;
    QProgressBar* progress;
    QLineEdit* pdf_file;
    QLineEdit* ex_pages;
    QLabel* Label13;
    std::array<QRadioButton*, 9> even_odd;
    QCheckBox* last_page;
    QCheckBox* back;
    QLineEdit* inter_pages;
    QLabel* sec_label;
    QPushButton* help_button;
    QLabel* copyright_label;

    // The chosen option's index.
    int ex_index() const { return ex_index_; }
    tool_run* run() const { return run_; }

    // What the controls ask for now.
    page_tool_settings read_settings() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void even_odd_Action(int index);
    void last_page_Action();
    void back_Action();
    void action_button_Action();
    void start(const QStringList& files);

    QButtonGroup* group_;
    tool_run* run_;
    int ex_index_ = 0;
};

} // namespace mergix
