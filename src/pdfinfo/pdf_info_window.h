// The PDF information window: one PDF dropped on "Analyze PDF" or picked with "Select", and its page count,
// page sizes, orientations and page boxes shown as a summary and as a table of boxes.
//
// The file is read by a job of the tool frame (pdf_analysis.h); the window keeps what the last analysis
// read, and both views are made from it without reading the file again.
#pragma once

#include "pdfinfo/pdf_analysis.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/tool_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <memory>

namespace mergix {

class tool_run;

class pdf_info : public tool_window {
public:
    explicit pdf_info(program_settings& settings, QWidget* parent = nullptr);

    // What the last analysis read (no pages before the first, and after a file that could not be read).
    const pdf_analysis& analysis() const { return analysis_; }
    const QString& pdf_in() const { return pdf_in_; }
    // True while a file is being read.
    bool analysing() const;

    QPushButton* help_button = nullptr;
    QLabel* copyright_label = nullptr;
    QTabWidget* TabPanel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* pdf_file = nullptr;
    QPushButton* PushButton16 = nullptr;
    drop_button* action_button = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label14 = nullptr;
    QTextEdit* content = nullptr;
    QTableWidget* property_list = nullptr;
    QPushButton* view_page = nullptr;
    QPushButton* view_bbox = nullptr;
    QLineEdit* page_no = nullptr;
    QLabel* image_count = nullptr;
    QLabel* Canvas1 = nullptr;

private:
    void create_controls();
    void PushButton16_Action();
    void action_button_DropObject(const QStringList& files);
    void analyze();
    void analysed(const job_result& result);
    void display_pages();
    void view_bbox_Action();
    // The box table's rows of the page that page_no names, from what the last analysis read.
    void fill_box_table();
    void view_page_Action();

    pdf_analysis analysis_;
    std::shared_ptr<pdf_analysis> reading_;
    QString pdf_in_;
    tool_run* run_ = nullptr;
    bool left_aligned_ = false;
};

} // namespace mergix
