// The blank-page tool's window "Blank Pages": five rows that say where blank pages go, and the action
// button that takes the PDFs.
#pragma once

#include "pagetools/blank_page.h"
#include "ui/common/tool_window.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace mergix {

class drop_button;
class page_list;
class tool_run;

class blank_page_window : public tool_window {
    Q_OBJECT
public:
    explicit blank_page_window(program_settings& settings, QWidget* parent = nullptr);

    QTabWidget* TabPanel1;
    drop_button* action_button;
    QProgressBar* progress;
    QLineEdit* pdf_file;
    QLineEdit* fblanks;
    QLineEdit* lblanks;
    QLineEdit* ablanks;
    page_list* pg_after;
    QLabel* vlabel1;
    QLineEdit* vblanks;
    QLineEdit* vpage;
    QLabel* vlabel2;
    QLineEdit* mblanks;
    QPushButton* help_button;
    QLabel* copyright_label;

    tool_run* run() const { return run_; }
    blank_page_settings read_settings() const;

private:
    void place_blanks_TextChange(const QString& text);
    void ablanks_TextChange(const QString& text);
    void vblanks_TextChange(const QString& text);
    void vpage_TextChange(const QString& text);
    void action_button_Action();
    void start(const QStringList& files);

    tool_run* run_;
};

} // namespace mergix
