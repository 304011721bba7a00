// The blank-PDF tool's window "BLANK PDF": the page size (typed, or measured from a PDF dropped on "Size of
// PDF"), the number of pages, and the button that creates the file.
#pragma once

#include "pagetools/blank_pdf.h"
#include "ui/common/tool_window.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace mergix {

class drop_button;
class measure;
class tool_run;

class blank_pdf_window : public tool_window {
    Q_OBJECT
public:
    explicit blank_pdf_window(program_settings& settings, QWidget* parent = nullptr);

    QPushButton* help_button;
    QLabel* copyright_label;
    QTabWidget* TabPanel1;
    QLineEdit* pdf_file;
    measure* page_width;
    measure* page_height;
    QLineEdit* page_nos;
    QLabel* Label16;
    QLabel* Label17;
    QPushButton* action_button;
    drop_button* action_button1;

    tool_run* run() const { return run_; }
    blank_pdf_settings read_settings() const;

private:
    void do_action();
    void analyze(const QString& file);

    tool_run* run_;
};

} // namespace mergix
