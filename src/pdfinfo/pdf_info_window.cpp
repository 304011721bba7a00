/*
 * Takes one PDF from a dialog or a drop, has a job read it, and shows the figures as a report or
 * as a table of boxes. Both ways in set pdf_in_ and call analyze, which empties the old result and
 * starts the job; when the job finishes, analysed moves what it read from reading_ to analysis_.
 * The report and the table occupy the same place in the window, and the two view buttons swap
 * them. Each view is made afresh from analysis_ in the unit the settings hold at that moment.
 */
#include "pdfinfo/pdf_info_window.h"

#include "base/file_types.h"
#include "base/logo_pictures.h"
#include "base/product.h"
#include "base/prompter.h"
#include "pdfinfo/pdf_info_tool.h"
#include "ui/common/place.h"
#include "ui/common/tool_run.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPixmap>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <algorithm>
#include <utility>

namespace mergix {

pdf_info::pdf_info(program_settings& settings, QWidget* parent) : tool_window(settings, parent) {
    setObjectName(QStringLiteral("pdf_info"));
    setWindowTitle(QStringLiteral("PDF Information"));
    // Must come first: the rest of the constructor uses the controls made here.
    create_controls();
    copyright_label->setText(copyright_text());
    // Green while the files dragged hold a PDF, which a drop analyses.
    action_button->accepts = [](const QStringList& files) {
        return std::any_of(files.begin(), files.end(),
                           [](const QString& f) { return file_type_pdf().matches(f); });
    };
    content->show();
    property_list->hide();

    run_ = new tool_run(*this,
                        {.action = action_button, .inputs = {PushButton16, view_page, view_bbox, page_no}});
    // Connected before anything can call analyze, so the end of the first run is heard too.
    connect(run_, &tool_run::finished, this, &pdf_info::analysed);
    connect(PushButton16, &QPushButton::clicked, this, &pdf_info::PushButton16_Action);
    action_button->dropped = [this](const QStringList& files) { action_button_DropObject(files); };
    connect(view_bbox, &QPushButton::clicked, this, &pdf_info::view_bbox_Action);
    connect(view_page, &QPushButton::clicked, this, &pdf_info::view_page_Action);
}

void pdf_info::create_controls() {
    // A document window of 900 x 600 that can be minimised and closed but neither resized nor maximised.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(900, 600);
    const auto centred = Qt::AlignHCenter | Qt::AlignVCenter;

    // The tab panel frames the controls, which stand on the window at their window places.
    help_button = place_named_button(this, "help_button", "HELP", 785, 20, 50);
    help_button->resize(50, 19);
    copyright_label =
        place_named_label(this, "copyright_label", {}, 705, 560, 141, Qt::AlignRight | Qt::AlignVCenter);
    TabPanel1 = place_named(this, new QTabWidget, "TabPanel1", 50, 29, 796, 519);
    TabPanel1->addTab(new QWidget, QStringLiteral("PDF INFO"));
    // The controls are siblings of the panel, not children of its tab, so stacking order decides
    // what is seen. The help button was made earlier and spans y 20 to 39, while the panel begins
    // at y 29 and would cover its lower part.
    TabPanel1->lower();
    Label1 = place_named_label(this, "Label1", QStringLiteral("PDF Filename"), 140, 100, 100,
                               Qt::AlignRight | Qt::AlignVCenter);
    pdf_file = place_named(this, new QLineEdit, "pdf_file", 250, 99, 300, 22);
    pdf_file->setEnabled(false);
    PushButton16 = place_named_button(this, "PushButton16", "Select", 560, 100, 80);
    action_button =
        place_named(this, new drop_button(QStringLiteral("Analyze PDF")), "action_button", 252, 135, 396, 78);
    // In a dialog, Enter pressed in a field such as the page number can trigger an auto-default
    // button; this one stays out of that.
    action_button->setAutoDefault(false);
    Label11 = place_named_label(this, "Label11",
                                QStringLiteral("Drop pdf files in the above box or Select pdf files"), 252,
                                218, 396, centred);
    Label14 = place_named_label(this, "Label14", QStringLiteral("PDF Properties"), 150, 250, 500, centred);
    content = place_named(this, new QTextEdit, "content", 150, 275, 500, 165);
    content->setReadOnly(true);
    content->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The six columns match the six texts of a filled row from box_rows, in the same order.
    property_list = place_named(this, new QTableWidget(0, 6), "property_list", 150, 275, 500, 165);
    property_list->setHorizontalHeaderLabels({"Property", "Page", "Left", "Bottom", "Width", "Height"});
    property_list->setColumnWidth(0, 100);
    // 100 + 5 x 76 = 480, which leaves 20 of the table's 500 pixels for the scroll bar that is
    // always on.
    for (int column = 1; column < 6; ++column) {
        property_list->setColumnWidth(column, 76);
    }
    property_list->verticalHeader()->hide();
    property_list->verticalHeader()->setDefaultSectionSize(20);
    property_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    property_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_page = place_named_button(this, "view_page", "View Page", 670, 275, 110);
    view_bbox = place_named_button(this, "view_bbox", "Bounding Box", 670, 305, 110);
    page_no = place_named(this, new QLineEdit(QStringLiteral("1")), "page_no", 670, 335, 110, 22);
    page_no->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    page_no->setAccessibleName(QStringLiteral("Page Number"));
    image_count = place_named_label(this, "image_count", {}, 670, 365, 110, centred);
    Canvas1 = place_named(this, new QLabel, "Canvas1", 785, 60, 50, 50);
    if (const QImage* logo = logo_picture()) {
        Canvas1->setPixmap(
            QPixmap::fromImage(logo->scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    set_help(help_kind::pdf_info, help_button);
}

bool pdf_info::analysing() const {
    return run_->running();
}

void pdf_info::PushButton16_Action() {
    // Only PDFs can be analysed, so the dialog offers only them.
    const QStringList files = current_prompter().open_files(
        QStringLiteral("Select a PDF file"), file_type_pdf().name_filter(filter_case::with_capitals), false);
    // A dialog closed without a choice gives an empty list, for which value(0) is an empty string;
    // no analysis is started then.
    pdf_in_ = files.value(0);
    pdf_file->clear();
    if (pdf_in_.isEmpty()) {
        return;
    }
    pdf_file->setText(QFileInfo(pdf_in_).fileName());
    analyze();
}

void pdf_info::action_button_DropObject(const QStringList& files) {
    if (files.isEmpty()) {
        return;
    }
    content->show();
    content->clear();
    // Paints at once instead of waiting for the event loop, so the old report is gone from the
    // screen before the next steps.
    content->repaint();
    // The first PDF of the files dropped is analysed; without one, the first file is, and the analysis says
    // it is no PDF.
    const auto pdf = std::find_if(files.begin(), files.end(),
                                  [](const QString& file) { return file_type_pdf().matches(file); });
    pdf_in_ = pdf != files.end() ? *pdf : files.first();
    pdf_file->setText(QFileInfo(pdf_in_).fileName());
    analyze();
}

void pdf_info::analyze() {
    // Nothing of the file shown before stays on show under the name of the one now read.
    analysis_ = {};
    content->clear();
    property_list->setRowCount(0);
    // A new object for each run, shared with the job. The job writes there and never to analysis_,
    // which the views can read while it runs; until it ends they find an analysis without pages.
    reading_ = std::make_shared<pdf_analysis>();
    run_->start(analysis_job(pdf_in_, reading_));
}

// Runs at the end of each job. After a failure analysis_ stays as analyze left it, without pages,
// so neither view can show figures of the earlier file.
void pdf_info::analysed(const job_result& result) {
    if (!result.ok) {
        // The job has said why.
        pdf_file->clear();
        return;
    }
    // Taken, not copied: a long file's figures are held once.
    analysis_ = std::move(*reading_);
    reading_.reset();
    display_pages();
    // The text is renewed even while hidden, the table only while it is on show; view_bbox_Action
    // fills it whenever it is brought up.
    if (property_list->isVisible()) {
        fill_box_table();
    }
    image_count->clear();
}

void pdf_info::display_pages() {
    const QString report = pages_report(analysis_, settings().pref_unit);
    // The report ends its lines with CR; the copy is needed because replace changes the string it
    // is called on.
    content->setPlainText(QString(report).replace(QChar(13), QChar('\n')));
    // The report of pages that differ is a table, set to the left; the window starts centred.
    left_aligned_ = left_aligned_ || analysis_.diff_size || analysis_.diff_rot;
    // Done after setPlainText, which replaces the whole contents: the alignment belongs to the
    // text blocks, so it has to be merged into the new ones. Once left_aligned_ is set it stays
    // set, also for later reports of equal pages.
    QTextCursor all(content->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(left_aligned_ ? Qt::AlignLeft : Qt::AlignHCenter);
    all.mergeBlockFormat(format);
}

void pdf_info::view_bbox_Action() {
    property_list->show();
    content->hide();
    fill_box_table();
}

void pdf_info::fill_box_table() {
    // Emptied before the page number is checked, so a refused number leaves an empty table and not
    // the rows of another page.
    property_list->setRowCount(0);
    const auto rows = box_rows(analysis_, page_no->text(), settings().pref_unit);
    if (!rows) {
        current_prompter().message(rows.message());
        return;
    }
    for (const QStringList& row : *rows) {
        const int at = property_list->rowCount();
        property_list->insertRow(at);
        // The empty row that ends a page has no columns to go through, and so becomes a blank line
        // in the table.
        for (int column = 0; column < row.size(); ++column) {
            auto* item = new QTableWidgetItem(row.at(column));
            if (column > 0) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            // The table takes ownership of the item, so nothing here deletes it.
            property_list->setItem(at, column, item);
        }
    }
}

void pdf_info::view_page_Action() {
    property_list->hide();
    content->show();
    content->clear();
    content->repaint();
    // Made again rather than just uncovered, so that a unit changed in the meantime shows.
    display_pages();
}

QDialog* open_pdf_info_tool(program_settings& settings, QWidget* parent) {
    // The window is built inside the function passed on, so it is constructed only if
    // single_instance calls that function.
    return single_instance<pdf_info>([&settings, parent] { return new pdf_info(settings, parent); });
}

} // namespace mergix
