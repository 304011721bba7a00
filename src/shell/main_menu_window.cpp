/*
 * Builds the launcher window, fills it at start-up and runs the tools behind its buttons. A click
 * goes to menu_Action, which makes the tool's window and waits in its exec() until it closes.
 * Meanwhile open_windows_ holds the tool's name and open_tools_ its window; the unit menu and the
 * close check consult these to refuse a change or to close what is open. The constructor sets only
 * provisional texts and units, which start_up() replaces from the settings.
 */
#include "shell/main_menu_window.h"

#include "base/logo_pictures.h"
#include "base/product.h"
#include "base/prompter.h"
#include "base/yes_no.h"
#include "settings/defaults_window.h"
#include "shell/qt_edit_menu.h"
#include "shell/startup.h"
#include "ui/common/place.h"
#include "ui/common/screen_fit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTabWidget>
#include <memory>

namespace mergix {

namespace {

const QString tool_not_available = QStringLiteral("This tool is not available yet.");

} // namespace

menu_button::menu_button(int index, const QString& caption, QWidget* parent)
    : QPushButton(caption, parent), index_(index) {
    // A click on a tool button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

main_menu::main_menu(session& state, std::vector<launcher_tool> tools, QWidget* parent)
    : QMainWindow(parent), session_(state), tools_(std::move(tools)) {
    setWindowTitle(QStringLiteral("Orvane Mergix Utilities"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowFullscreenButtonHint, false);
    edit_menu_ = new edit_menu(menuBar());

    // Controls on the tab are placed in window coordinates over the one tab page.
    auto* central = new QWidget(this);
    central->setFixedSize(900, 600);
    setCentralWidget(central);
    // Ties the window to the size of its contents, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    fit_to_screen(central);

    // Made before the other controls: they are its siblings, not children of its page, and later
    // siblings lie on top.
    menu_panel_ = place(new QTabWidget(central), 50, 46, 800, 508);
    menu_panel_->addTab(new QWidget, QStringLiteral("mergix Utilities"));

    for (const launcher_tool& tool : tools_) {
        auto* button =
            place(new menu_button(tool.index, tool.caption, central), tool.left, tool.top, 150, tool.height);
        buttons_.insert(tool.index, button);
        connect(button, &QPushButton::clicked, this, [this, button] { menu_Action(button); });
    }

    auto* logo = place(new QLabel(central), 425, 85, 50, 50);
    if (const QImage* picture = logo_picture()) {
        logo->setPixmap(QPixmap::fromImage(*picture));
    }

    unit_menu_ = place(new QComboBox(central), 125, 106, 61, 20);
    unit_menu_->addItems({QStringLiteral("mm"), QStringLiteral("in"), QStringLiteral("cm")});
    // Connected after the first fill, which would otherwise already set pref_unit to "mm".
    connect(unit_menu_, &QComboBox::currentIndexChanged, this, &main_menu::unit_menu_Change);

    auto* units_label = place(new QLabel(QStringLiteral("Units"), central), 79, 106, 39, 20);
    units_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    view_vorozad_pdf_ = place(new QCheckBox(QStringLiteral("View Vorozad PDF"), central), 199, 107, 147, 20);
    ignore_bookmarks_ = place(new QCheckBox(QStringLiteral("Ignore Bookmarks"), central), 199, 84, 147, 20);
    for (QCheckBox* box : {view_vorozad_pdf_, ignore_bookmarks_}) {
        box->hide();
        connect(box, &QCheckBox::clicked, this,
                [this](bool checked) { session_.settings.view_vorozad = checked; });
    }

    build_date_ = place(new QLabel(central), 759, 566, 84, 20);
    QPalette grey = build_date_->palette();
    grey.setColor(QPalette::WindowText, QColor(118, 121, 120));
    build_date_->setPalette(grey);

    quit_button_ = place(new QPushButton(QStringLiteral("QUIT"), central), 748, 22, 100, 28);
    QFont bold = quit_button_->font();
    bold.setBold(true);
    quit_button_->setFont(bold);
    quit_button_->setAutoDefault(false);
    connect(quit_button_, &QPushButton::clicked, this, &main_menu::PushButton1_Action);

    copyright_label_ = place(new QLabel(QStringLiteral("\u00A9 mergix"), central), 705, 560, 141, 20);
    copyright_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

main_menu::~main_menu() = default;

bool main_menu::start_up() {
    const startup_result result = run_startup(session_.settings);
    // Shown before `installed` is looked at, so the user gets the messages of a failed start-up
    // too.
    for (const QString& message : result.messages) {
        current_prompter().message(message);
    }
    if (const auto not_saved = defaults_not_saved_message()) {
        current_prompter().message(*not_saved);
    }
    const program_settings& g = session_.settings;
    copyright_label_->setText(copyright_text());
    setWindowTitle(launcher_title());
    menu_panel_->setTabText(0, windowTitle());
    if (!result.installed) {
        // Passes through closeEvent, which asks nothing while no tool is open.
        close();
        return false;
    }
    if (result.ignore_bookmarks) {
        ignore_bookmarks_->setChecked(*result.ignore_bookmarks);
    }
    {
        // Without the blocker, refilling would call unit_menu_Change and overwrite pref_unit
        // before it is read below. With units mm, in, cm and the preference "in", addItems would
        // select "mm" and store that.
        const QSignalBlocker blocker(unit_menu_);
        unit_menu_->clear();
        unit_menu_->addItems(g.units_list);
        unit_menu_->setCurrentIndex(g.units_list.indexOf(g.pref_unit));
    }
    return true;
}

menu_button* main_menu::menu(int index) const {
    return buttons_.value(index);
}

QDialog* main_menu::open_tool(const QString& name) const {
    return open_tools_.value(name);
}

void main_menu::menu_Action(menu_button* button) {
    const auto tool = std::find_if(tools_.begin(), tools_.end(),
                                   [button](const launcher_tool& t) { return t.index == button->index(); });
    if (tool == tools_.end()) {
        return;
    }
    const QString name = tool->name;
    // exec() below runs its own event loop, so this function can be entered again while a tool is
    // open.
    if (open_windows_.contains(name)) {
        return;
    }
    if (!tool->make) {
        current_prompter().message(tool_not_available);
        return;
    }
    // Tool windows are single instances that may delete themselves when they close, so the launcher only
    // watches them; it deletes a window that is still there afterwards unless the window does that itself.
    QPointer<QDialog> window(tool->make(session_.settings, this));
    if (!window) {
        return;
    }
    // Recorded before exec(), which returns only after the window has closed; until then close_app
    // and unit_menu_Change rely on these entries.
    open_windows_.append(name);
    open_tools_.insert(name, window);
    // However the tool window ends, its name leaves the list as it closes.
    connect(window, &QDialog::finished, this, [this, name] { open_windows_.removeOne(name); });
    window->exec();
    open_tools_.remove(name);
    // Does nothing when `finished` has already removed the name; it matters for a window that went
    // away without that signal.
    open_windows_.removeOne(name);
    // `window` is null by now if the dialog deleted itself, and then neither branch runs.
    if (window && !window->testAttribute(Qt::WA_DeleteOnClose)) {
        delete window.data();
    } else if (window) {
        window->deleteLater();
    }
}

void main_menu::unit_menu_Change() {
    program_settings& g = session_.settings;
    const QString unit = unit_menu_->currentText();
    // The comparison also ends the reset below: setCurrentIndex calls this function again, now
    // with unit equal to pref_unit, so the message is not repeated.
    if (unit != g.pref_unit && !open_windows_.isEmpty()) {
        current_prompter().message(QStringLiteral("Please close all open windows before changing units."));
        unit_menu_->setCurrentIndex(g.units_list.indexOf(g.pref_unit));
        return;
    }
    g.pref_unit = unit;
}

bool main_menu::close_app() {
    // A copy, because open_windows_ shrinks as the windows close and would invalidate the
    // iterators.
    const QStringList listed = open_windows_;
    if (listed.isEmpty()) {
        return false;
    }
    if (!ask_yes_no(QStringLiteral("There are Open Windows. Do you wish to close them and logout?"))) {
        // True means that the launcher stays open, here because the user declined.
        return true;
    }
    for (auto name = listed.crbegin(); name != listed.crend(); ++name) {
        if (QDialog* window = open_tools_.value(*name)) {
            window->close();
        }
        // Lets the events of the closing window run before the next one is asked to close.
        QCoreApplication::processEvents();
    }
    // A tool that refused to close (it may hold unsaved work) keeps the launcher open.
    for (const QPointer<QDialog>& window : open_tools_) {
        // Visibility is tested, not presence: the menu_Action calls that take entries out of
        // open_tools_ may still be waiting in exec() further down the stack.
        if (window && window->isVisible()) {
            return true;
        }
    }
    return false;
}

void main_menu::PushButton1_Action() {
    // close() leads to closeEvent and a second close_app() call. By then the `finished` signals
    // have emptied open_windows_, so the user is not asked twice.
    if (!close_app()) {
        close();
    }
}

void main_menu::closeEvent(QCloseEvent* event) {
    if (close_app()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace mergix
