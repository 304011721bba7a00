/*
 * Builds the page tool's window and turns its controls into a job. The constructor lays the
 * controls out in window coordinates and connects them; from then on a click on an option goes to
 * even_odd_Action, which records the index in ex_index_ and shows the fields that option uses. A
 * click on the action button, by way of a file dialog, and a drop on it both end in start, which
 * reads the controls through read_settings and hands a job to run_. Hidden fields are read as
 * well, so what an option change leaves in them reaches the job.
 */
#include "pagetools/page_tool_window.h"

#include "base/file_types.h"
#include "base/product.h"
#include "base/prompter.h"
#include "base/user_folders.h"
#include "pagetools/page_tool.h"
#include "pagetools/page_tool_logo_widget.h"
#include "pagetools/page_tool_tab_widget.h"
#include "ui/common/drop_button_widget.h"
#include "ui/common/place.h"
#include "ui/common/tool_run.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

namespace mergix {

namespace {

const QString list_hint = QStringLiteral("e.g. 1,5-7,10");
const QString split_hint = QStringLiteral("30 (Split into 30 page files) or 1-20,35-60,70-80 to split into "
                                          "three files, S2 to split as odd and even, "
                                          "Sn to split into n sections, PL for Portrait and Landscale");

} // namespace

page_tool_window::page_tool_window(program_settings& settings, QWidget* parent)
    : tool_window(settings, parent) {
    setWindowTitle(QStringLiteral("Document Pages"));
    // No maximize hint is given, in keeping with the fixed size set below.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    setFixedSize(900, 600);

    TabPanel1 = place(new QTabWidget(this), 50, 29, 800, 525);
    // Created without a parent because addTab moves it into the tab widget, which then owns it.
    // Its controls are placed again when the page is moved or shown, so they can be put on it
    // before the window is laid out.
    auto* page = new fixed_tab_page;
    TabPanel1->addTab(page, QStringLiteral("DOCUMENT PAGES"));

    action_button = page->put(new drop_button(QStringLiteral("Extract PDF"), page), 252, 372, 396, 78);
    // Without a focus policy the button leaves the cursor in the field being edited when it is
    // clicked, and with autoDefault off Enter in a field does not pick it as the dialog's button.
    action_button->setFocusPolicy(Qt::NoFocus);
    action_button->setAutoDefault(false);
    // The first file alone decides; an empty list is turned down before first() is called on it.
    action_button->accepts = [](const QStringList& files) {
        return !files.isEmpty() && file_type_pdf().matches(files.first());
    };
    // The bar is a child of the button, so its window place is reduced by the button's corner,
    // giving 11, 53 inside the button.
    progress = place(new QProgressBar(action_button), 263 - 252, 425 - 372, 374, 20);
    progress->setMaximum(100);
    progress->setTextVisible(false);
    pdf_file = page->put(new QLineEdit(page), 349, 340, 299, 22);
    pdf_file->setEnabled(false);
    page->caption(QStringLiteral("PDF Filename"), 236, 340, 100);
    auto* drop_hint = page->caption(
        QStringLiteral("Drop pdf files into the above button or Click the button to select pdf files"), 252,
        452, 396, Qt::AlignCenter);
    fixed_tab_page::sized(drop_hint, 11);
    ex_pages = page->put(new QLineEdit(page), 252, 242, 396, 22);
    ex_pages->setAccessibleName(QStringLiteral("Pages"));
    Label13 = page->caption(list_hint, 70, 268, 760, Qt::AlignCenter);
    fixed_tab_page::sized(Label13, 10);

    struct option_place {
        int index;
        const char* caption;
        int left, top, width;
    };
    // The index is at once the slot in even_odd, the button's id in the group and the page_option
    // value. Each of 0 to 8 has to occur once, since the array is not initialized and a slot left
    // out would hand a stray pointer to the inputs list below. The rows may stand in any order.
    const option_place options[] = {
        {1, "Even Pages", 271, 160, 92},
        {2, "Odd Pages", 386, 160, 91},
        {0, "Select Pages", 271, 195, 100},
        {3, "Reverse Pages", 603, 160, 117},
        {4, "Interleave", 498, 160, 85},
        {5, "Delete Pages", 386, 195, 100},
        {6, "Split into N Files", 498, 195, 128},
        {7, "Calendar Order", 641, 484, 119},
        {8, "Separate B&&W and Color Pages", 406, 519, 225},
    };
    group_ = new QButtonGroup(this);
    for (const option_place& p : options) {
        even_odd[p.index] =
            page->put(new QRadioButton(QString::fromUtf8(p.caption), page), p.left, p.top, p.width, 20);
        group_->addButton(even_odd[p.index], p.index);
    }
    // Two options the window keeps to itself.
    even_odd[7]->hide();
    even_odd[8]->hide();
    page->put(tool_logo(page), 785, 60, 50, 50);
    last_page = page->put(new QCheckBox(QStringLiteral("Last Page"), page), 289, 519, 85, 20);
    back = page->put(new QCheckBox(QStringLiteral("Include Back"), page), 144, 519, 106, 20);
    inter_pages = page->put(new QLineEdit(QStringLiteral("2"), page), 577, 214, 39, 22);
    inter_pages->setAlignment(Qt::AlignRight);
    sec_label = page->caption(QStringLiteral("Sections"), 513, 214, 59);

    help_button = place(new QPushButton(QStringLiteral("HELP"), this), 785, 19, 50, 20);
    help_button->setAutoDefault(false);
    copyright_label = place_caption(this, copyright_text(), 705, 560, 141);
    set_help(help_kind::page, help_button);

    QList<QWidget*> inputs = {ex_pages, last_page, back, inter_pages};
    for (QRadioButton* b : even_odd) {
        inputs << b;
    }
    run_ = new tool_run(*this,
                        {.action = action_button, .progress = progress, .item = pdf_file, .inputs = inputs});

    // idClicked and clicked answer the user only, while toggled also fires when code changes the
    // box. The reset of last_page in even_odd_Action relies on that to run last_page_Action.
    connect(group_, &QButtonGroup::idClicked, this, &page_tool_window::even_odd_Action);
    connect(last_page, &QCheckBox::toggled, this, &page_tool_window::last_page_Action);
    connect(back, &QCheckBox::clicked, this, &page_tool_window::back_Action);
    connect(action_button, &QPushButton::clicked, this, &page_tool_window::action_button_Action);
    action_button->dropped = [this](const QStringList& files) { start(files); };
    ex_pages->installEventFilter(this);

    // Opening: "Select Pages" with its controls.
    progress->hide();
    even_odd[0]->setChecked(true);
    // setChecked does not emit idClicked, so the handler is called by hand to bring the fields in
    // line with the checked option.
    even_odd_Action(0);
}

// Hides the controls that belong to single options first, then lets each case bring back its own,
// so no case has to know which option was chosen before.
void page_tool_window::even_odd_Action(int index) {
    back->hide();
    last_page->hide();
    sec_label->hide();
    inter_pages->hide();
    // If the box was ticked, this runs last_page_Action, which enables inter_pages again. It comes
    // after inter_pages is hidden, so that handler does not move the focus there.
    last_page->setChecked(false);
    ex_index_ = index;
    const auto show_field = [this](const QString& hint) {
        ex_pages->clear();
        ex_pages->show();
        Label13->setText(hint);
        // The fitting depends on the text, so it is repeated after each change of hint; the split
        // hint is far longer than the list hint.
        fixed_tab_page::sized(Label13, 10);
        Label13->show();
    };
    const auto hide_field = [this] {
        ex_pages->clear();
        ex_pages->hide();
        Label13->clear();
        Label13->hide();
    };
    switch (static_cast<page_option>(index)) {
    case page_option::select:
    case page_option::remove:
        show_field(list_hint);
        back->setChecked(false);
        back->show();
        ex_pages->setFocus();
        break;
    case page_option::even:
    case page_option::odd:
    case page_option::reverse:
        hide_field();
        // The field is hidden here but still goes out as the sections, so a count left from
        // another option, say 4, must not stay in it.
        inter_pages->setText(QStringLiteral("1"));
        break;
    case page_option::interleave:
        hide_field();
        sec_label->show();
        inter_pages->setText(QStringLiteral("2"));
        inter_pages->show();
        inter_pages->setFocus();
        last_page->show();
        break;
    case page_option::split:
        show_field(split_hint);
        ex_pages->setFocus();
        break;
    case page_option::calendar:
        hide_field();
        inter_pages->setText(QStringLiteral("1"));
        sec_label->show();
        inter_pages->show();
        inter_pages->setFocus();
        break;
    case page_option::black_white:
        hide_field();
        back->setChecked(true);
        back->show();
        break;
    }
}

void page_tool_window::last_page_Action() {
    // Last Page takes the place of a typed section count, so the field is locked while the box is
    // ticked. The focus returns to the field only if it is showing.
    inter_pages->setEnabled(!last_page->isChecked());
    if (!last_page->isChecked() && inter_pages->isVisible()) {
        inter_pages->setFocus();
    }
}

void page_tool_window::back_Action() {
    if (back->isChecked()) {
        last_page->setChecked(false);
    }
}

bool page_tool_window::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ex_pages) {
        if (event->type() == QEvent::FocusIn) {
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, ex_pages, &QLineEdit::selectAll);
        } else if (event->type() == QEvent::KeyRelease) {
            // The release arrives after the press has put the letter into the field, and setText
            // then replaces the whole text: "1,5" followed by "o" ends as "O,E". Other keys, such
            // as the S of "S2", leave the text as typed.
            const QString key = static_cast<QKeyEvent*>(event)->text().toUpper();
            if (key == QLatin1String("O") || key == QLatin1String("E")) {
                ex_pages->setText(QStringLiteral("O,E"));
            } else if (key == QLatin1String("P") || key == QLatin1String("L")) {
                ex_pages->setText(QStringLiteral("PL"));
            }
        }
    }
    // The event is passed on in each case, so the field still handles its focus and keys itself.
    return tool_window::eventFilter(watched, event);
}

page_tool_settings page_tool_window::read_settings() const {
    page_tool_settings s;
    // Taken from ex_index_, which changes only in even_odd_Action, so checking a button from code
    // without calling that handler would leave the old option in force.
    s.option = static_cast<page_option>(ex_index_);
    s.pages = ex_pages->text();
    s.back = back->isChecked();
    s.last_page = last_page->isChecked();
    s.sections = inter_pages->text();
    return s;
}

void page_tool_window::action_button_Action() {
    const QStringList files =
        current_prompter().open_files(QStringLiteral("Select PDF files to insert blank pages"),
                                      file_type_pdf().name_filter(), true, desktop_folder());
    // A cancelled dialog gives an empty list and starts nothing.
    if (!files.isEmpty()) {
        start(files);
    }
}

// The controls are read here, once the files are known, so a run gets the settings as they stand
// at its start.
void page_tool_window::start(const QStringList& files) {
    if (!files.isEmpty()) {
        run_->start(page_tool_job(read_settings(), files));
    }
}

// The parent argument is ignored; the window is created without one and stands on its own.
QDialog* open_page_tool(program_settings& settings, QWidget*) {
    return single_instance<page_tool_window>([&settings] { return new page_tool_window(settings); });
}

} // namespace mergix
