/*
 * Builds the window for adding blank pages to PDFs and keeps its fields consistent while the user
 * types. The change handlers make two ways of placing blanks exclude each other: at fixed places,
 * or after every group of pages. A click on the large button or a drop on it ends in the same
 * start(), which takes the field texts as they stand and hands a blank_page_job to the window's
 * tool_run. The texts are passed on unparsed; the job reads the numbers and refuses unusable ones.
 */
#include "pagetools/blank_page_window.h"

#include "base/file_types.h"
#include "base/number_text.h"
#include "base/product.h"
#include "base/prompter.h"
#include "base/user_folders.h"
#include "pagetools/blank_page_tool.h"
#include "pagetools/page_tool_logo_widget.h"
#include "pagetools/page_tool_tab_widget.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/page_list_widget.h"
#include "ui/common/place.h"
#include "ui/common/tool_run.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

namespace mergix {

namespace {

QLineEdit* number_field(fixed_tab_page* page, int left, int top, int width) {
    auto* field = page->put(new QLineEdit(page), left, top, width, 22);
    field->setAlignment(Qt::AlignRight);
    return field;
}

QLabel* text_label(fixed_tab_page* page, const QString& text, int left, int top, int width) {
    return page->caption(text, left, top, width, Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

blank_page_window::blank_page_window(program_settings& settings, QWidget* parent)
    : tool_window(settings, parent) {
    setWindowTitle(QStringLiteral("Blank Pages"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    // The widgets are placed at absolute coordinates, so the size has to stay fixed.
    setFixedSize(900, 600);

    help_button = place(new QPushButton(QStringLiteral("HELP"), this), 785, 19, 50, 20);
    // With auto default off here and on the action button, Enter in a number field presses neither
    // of them.
    help_button->setAutoDefault(false);
    copyright_label = place_caption(this, copyright_text(), 705, 560, 141);
    TabPanel1 = place(new QTabWidget(this), 50, 29, 800, 525);
    // Made without a parent: addTab hands the page over to the tab widget.
    auto* page = new fixed_tab_page;
    TabPanel1->addTab(page, QStringLiteral("BLANK PAGES"));

    action_button = page->put(new drop_button(QStringLiteral("Add Blank Pages"), page), 255, 374, 396, 76);
    action_button->setFocusPolicy(Qt::NoFocus);
    action_button->setAutoDefault(false);
    // Only the first file decides whether a drop is accepted; a mixed list that starts with a PDF
    // passes.
    action_button->accepts = [](const QStringList& files) {
        return !files.isEmpty() && file_type_pdf().matches(files.first());
    };
    // The bar is a child of the button, so its place is the page position less the button's own:
    // 266 - 255 = 11 across and 427 - 374 = 53 down, along the button's lower edge.
    progress = place(new QProgressBar(action_button), 266 - 255, 427 - 374, 374, 20);
    progress->setTextVisible(false);
    pdf_file = page->put(new QLineEdit(page), 349, 340, 302, 22);
    // Disabled because it only displays a name; the run gets it as its item field.
    pdf_file->setEnabled(false);
    page->caption(QStringLiteral("PDF Filename"), 241, 340, 100);
    auto* hint = page->caption(
        QStringLiteral("Drop pdf files into the above button or Click the button to select pdf files"), 252,
        453, 396, Qt::AlignCenter);
    fixed_tab_page::sized(hint, 11);

    page->caption(QStringLiteral("Add"), 294, 155, 100);
    fblanks = number_field(page, 407, 153, 50);
    text_label(page, QStringLiteral("blank pages at the beginning"), 469, 155, 194);
    text_label(page, QStringLiteral("pages at the end"), 469, 189, 152);
    lblanks = number_field(page, 407, 187, 50);
    page->caption(QStringLiteral("Add"), 294, 189, 100);
    text_label(page, QStringLiteral("pages after"), 469, 223, 77);
    ablanks = number_field(page, 407, 221, 50);
    page->caption(QStringLiteral("Add"), 294, 223, 100);
    pg_after = page->put(new page_list(page), 552, 221, 175, 22);
    vlabel1 = text_label(page, QStringLiteral("pages after every"), 469, 255, 118);
    vblanks = number_field(page, 407, 255, 50);
    page->caption(QStringLiteral("Add"), 294, 257, 100);
    auto* example = text_label(page, QStringLiteral("e.g. 10,20,25,L-1"), 739, 221, 91);
    fixed_tab_page::sized(example, 10);
    page->put(tool_logo(page), 785, 60, 50, 50);
    vpage = number_field(page, 592, 255, 34);
    vlabel2 = text_label(page, QStringLiteral("pages"), 638, 255, 77);
    mblanks = number_field(page, 406, 289, 50);
    page->caption(QStringLiteral("Add blanks to make it multiples of"), 170, 291, 224);
    text_label(page, QStringLiteral("pages"), 469, 291, 77);

    // The order follows the rows of the form. Going from vblanks to vpage also suits
    // vblanks_TextChange, which fills vpage with 1: the next Tab lands where a larger group can be
    // typed.
    QWidget::setTabOrder(fblanks, lblanks);
    QWidget::setTabOrder(lblanks, ablanks);
    QWidget::setTabOrder(ablanks, pg_after);
    QWidget::setTabOrder(pg_after, vblanks);
    QWidget::setTabOrder(vblanks, vpage);
    QWidget::setTabOrder(vpage, mblanks);

    set_help(help_kind::blank, help_button);
    // Set up before the button's signals are connected, since start() goes through run_.
    run_ = new tool_run(*this, {.action = action_button,
                                .progress = progress,
                                .item = pdf_file,
                                .inputs = {fblanks, lblanks, ablanks, pg_after, vblanks, vpage, mblanks}});

    // The handlers clear one another's fields, and clear() emits textChanged again. This ends
    // after one round, because an emptied field reads as no number above 0 and the exclusion works
    // only on positive counts. The multiple in mblanks has no handler, as it can go with either
    // way of placing.
    connect(fblanks, &QLineEdit::textChanged, this, &blank_page_window::place_blanks_TextChange);
    connect(lblanks, &QLineEdit::textChanged, this, &blank_page_window::place_blanks_TextChange);
    connect(ablanks, &QLineEdit::textChanged, this, &blank_page_window::ablanks_TextChange);
    connect(vblanks, &QLineEdit::textChanged, this, &blank_page_window::vblanks_TextChange);
    connect(vpage, &QLineEdit::textChanged, this, &blank_page_window::vpage_TextChange);
    connect(action_button, &QPushButton::clicked, this, &blank_page_window::action_button_Action);
    action_button->dropped = [this](const QStringList& files) { start(files); };
    progress->hide();
}

// Blank pages at fixed places and blank pages after every group exclude each other.
void blank_page_window::place_blanks_TextChange(const QString& text) {
    // Typing 0 or deleting the count leaves the group fields alone; only a real count pushes them
    // out.
    if (read_number(text) > 0) {
        vblanks->clear();
    }
}

void blank_page_window::ablanks_TextChange(const QString& text) {
    if (read_number(text) > 0) {
        vblanks->clear();
    } else {
        // The page list means something only with a count, so it goes when the count does.
        // Deleting the 2 from "2 pages after 10,20" empties the list as well.
        pg_after->clear();
    }
}

void blank_page_window::vblanks_TextChange(const QString& text) {
    const double v = read_number(text);
    // A positive count takes over from the fixed places. Each further edit of it also sets the
    // group back to 1: with 1 blank after every 4 pages, changing the 1 to 12 gives 12 after every
    // 1, so the group size is to be typed after the count.
    if (v > 0) {
        vlabel1->setText(v > 1 ? QStringLiteral("pages after every") : QStringLiteral("page after every"));
        fblanks->clear();
        lblanks->clear();
        ablanks->clear();
        pg_after->clear();
        vpage->setText(QStringLiteral("1"));
    }
}

void blank_page_window::vpage_TextChange(const QString& text) {
    // Only a group of exactly 1 takes the singular; an empty field shows the plural.
    vlabel2->setText(read_number(text) == 1 ? QStringLiteral("page") : QStringLiteral("pages"));
}

blank_page_settings blank_page_window::read_settings() const {
    // Filled by position, so the order must match the members of blank_page_settings. All of them
    // are texts, and the compiler would not notice two that were swapped.
    return {fblanks->text(), lblanks->text(), ablanks->text(), pg_after->text(),
            vblanks->text(), vpage->text(),   mblanks->text()};
}

void blank_page_window::action_button_Action() {
    const QStringList files =
        current_prompter().open_files(QStringLiteral("Select PDF files to insert blank pages"),
                                      file_type_pdf().name_filter(), true, desktop_folder());
    start(files);
}

void blank_page_window::start(const QStringList& files) {
    if (!files.isEmpty()) {
        // The settings are read at this moment and copied into the job, so later typing does not
        // change a batch already started. An empty list starts nothing.
        run_->start(blank_page_job(read_settings(), files));
    }
}

QDialog* open_blank_page_tool(program_settings& settings, QWidget*) {
    // The settings are captured by reference and go on to the window, so they must outlive it. The
    // parent argument is not used.
    return single_instance<blank_page_window>([&settings] { return new blank_page_window(settings); });
}

} // namespace mergix
