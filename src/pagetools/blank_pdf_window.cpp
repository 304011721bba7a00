/*
 * Builds a fixed-size window for the page size and page count of a blank PDF and turns its fields
 * into a job. A PDF dropped on the size button fills the size fields from its first page; the
 * action button checks the fields, asks for a save name and hands the job to the run object. Sizes
 * are held as text in the preferred unit, and read_settings gathers them for both the check and
 * the job. The constructor creates the widgets before the tool_run, which is given pointers to
 * them.
 */
#include "pagetools/blank_pdf_window.h"

#include "base/file_types.h"
#include "base/product.h"
#include "base/prompter.h"
#include "base/units.h"
#include "pagetools/blank_page_tool.h"
#include "pagetools/page_tool_logo_widget.h"
#include "pagetools/page_tool_tab_widget.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/measure_widget.h"
#include "ui/common/place.h"
#include "ui/common/tool_run.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace mergix {

namespace {} // namespace

blank_pdf_window::blank_pdf_window(program_settings& settings, QWidget* parent)
    : tool_window(settings, parent) {
    setWindowTitle(QStringLiteral("BLANK PDF"));
    // The flags name no maximize button, in keeping with the fixed size that the absolute
    // positions below depend on.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setFixedSize(900, 600);

    help_button = place(new QPushButton(QStringLiteral("HELP"), this), 785, 20, 50, 19);
    help_button->setAutoDefault(false);
    copyright_label = place_caption(this, copyright_text(), 705, 560, 141);
    TabPanel1 = place(new QTabWidget(this), 46, 20, 800, 525);
    auto* page = new fixed_tab_page;
    TabPanel1->addTab(page, QStringLiteral("BLANK PDF"));

    pdf_file = page->put(new QLineEdit(page), 345, 331, 299, 22);
    // Disabled because it only displays: analyze writes the name of the measured file here, and
    // the user cannot type in it.
    pdf_file->setEnabled(false);
    page->caption(QStringLiteral("PDF Filename"), 234, 332, 100);
    page->put(tool_logo(page), 781, 51, 50, 50);
    page->caption(QStringLiteral("Width"), 303, 227, 45);
    page_width = page->put(new measure(page), 355, 227, 65, 22);
    page_width->setAlignment(Qt::AlignRight);
    page->caption(QStringLiteral("Height"), 454, 227, 51);
    page_height = page->put(new measure(page), 513, 227, 65, 22);
    page_height->setAlignment(Qt::AlignRight);
    page->caption(QStringLiteral("Pages"), 303, 262, 45);
    page_nos = page->put(new QLineEdit(QStringLiteral("1"), page), 355, 262, 50, 22);
    page_nos->setAlignment(Qt::AlignRight);
    Label16 = page->caption(settings.pref_unit, 424, 227, 32, Qt::AlignLeft | Qt::AlignVCenter);
    Label17 = page->caption(settings.pref_unit, 582, 227, 32, Qt::AlignLeft | Qt::AlignVCenter);
    action_button = page->put(new QPushButton(QStringLiteral("Create BLANK PDF"), page), 248, 363, 396, 78);
    // Without a focus policy a click leaves the focus in the field being edited, and with
    // autoDefault off Enter in a field does not press the button.
    action_button->setFocusPolicy(Qt::NoFocus);
    action_button->setAutoDefault(false);
    action_button1 = page->put(new drop_button(QStringLiteral("Size of PDF"), page), 248, 126, 396, 78);
    action_button1->setFocusPolicy(Qt::NoFocus);
    action_button1->setAutoDefault(false);
    // Only the first file is tested, which matches the dropped handler below: it measures the
    // first file and ignores the rest.
    action_button1->accepts = [](const QStringList& files) {
        return !files.isEmpty() && file_type_pdf().matches(files.first());
    };
    QWidget::setTabOrder(page_width, page_height);
    QWidget::setTabOrder(page_height, page_nos);

    set_help(help_kind::blank_pdf, help_button);
    set_measure_unit(settings.pref_unit);
    // The starting size is given in millimetres and converted, so the page is physically the same
    // in any preferred unit; in inches 320mm is about 12.6.
    page_width->setText(parse_measure(QStringLiteral("320mm"), settings.pref_unit));
    page_height->setText(parse_measure(QStringLiteral("475mm"), settings.pref_unit));

    run_ = new tool_run(*this, {.action = action_button,
                                .item = pdf_file,
                                .inputs = {action_button1, page_width, page_height, page_nos}});
    connect(action_button, &QPushButton::clicked, this, &blank_pdf_window::do_action);
    action_button1->dropped = [this](const QStringList& files) {
        if (!files.isEmpty()) {
            analyze(files.first());
        }
    };
}

blank_pdf_settings blank_pdf_window::read_settings() const {
    // The values fill blank_pdf_settings by position: width, height, pages, unit. All four are
    // strings, so a swapped pair would still compile.
    return {page_width->text(), page_height->text(), page_nos->text(), settings().pref_unit};
}

void blank_pdf_window::do_action() {
    // Sizes that cannot make a page are told before a name is asked for.
    if (const QString refusal = blank_pdf_refusal(read_settings()); !refusal.isEmpty()) {
        current_prompter().message(refusal);
        return;
    }
    const QString typed =
        current_prompter().save_file(QStringLiteral("Save the blank PDF as"), QStringLiteral("Untitled.pdf"),
                                     file_type_pdf().name_filter());
    if (typed.isEmpty()) {
        return;
    }
    // The dialog asked about replacing the name as typed; a file of the name with ".pdf" is asked about here.
    const QString out = with_pdf_suffix(typed);
    // Typing "plan" makes out "plan.pdf", so an existing plan.pdf is asked about here; typing
    // "plan.pdf" leaves the name unchanged and brings no second question.
    if (out != typed && QFileInfo::exists(out) &&
        !current_prompter().ask_yes_no(QFileInfo(out).fileName() +
                                       QStringLiteral(" already exists.\nDo you want to replace it?"))) {
        return;
    }
    // The fields are read again after the dialogs, and the job validates them itself when it runs,
    // so the check above is an early notice and not the only guard.
    run_->start(blank_pdf_job(read_settings(), out));
}

void blank_pdf_window::analyze(const QString& file) {
    // The name is set before the measuring, so it shows the dropped file even when the sizes
    // cannot be read.
    pdf_file->setText(QFileInfo(file).fileName());
    const auto size = first_page_size(file, settings().pref_unit);
    if (!size) {
        // The fields keep their size; the user learns why it was not measured.
        current_prompter().message(size.message());
        return;
    }
    page_width->setText(size->width);
    page_height->setText(size->height);
}

// The parent argument is ignored and the window is created without one. single_instance receives a
// factory instead of a finished window, so construction is left to it.
QDialog* open_blank_pdf_tool(program_settings& settings, QWidget*) {
    return single_instance<blank_pdf_window>([&settings] { return new blank_pdf_window(settings); });
}

} // namespace mergix
