/*
 * Gives tool windows their common opening and closing. Both reject() and the close event go
 * through close_window(), which asks the added guards, then may_close(), and tidies up only when
 * none refuses. Showing the window prepares its buttons and control names first.
 */
#include "ui/common/tool_window.h"

#include "ui/common/control_names.h"
#include "ui/common/help_window.h"
#include "ui/common/measure_widget.h"
#include "ui/common/place.h"
#include "ui/common/screen_fit.h"
#include "ui/common/tool_run.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>

namespace mergix {

tool_window::tool_window(program_settings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), start_unit_(settings.pref_unit) {
    speak_combo_box_captions();
    fit_to_screen(this);
}

void tool_window::set_measure_unit(const QString& unit) {
    for (measure* field : findChildren<measure*>()) {
        field->set_unit(unit);
    }
}

void tool_window::set_help(help_kind kind, QPushButton* help_button) {
    help_ = kind;
    // HELP stands over the right end of the tab strip: above the tab panel, so that it takes the clicks.
    help_button->raise();
    connect(help_button, &QPushButton::clicked, this, [this, kind] { show_help(kind, this); });
}

void tool_window::add_close_guard(std::function<bool()> guard) {
    close_guards_.push_back(std::move(guard));
}

bool tool_window::close_window() {
    // A repeated request passes straight through, so closing() and the unit reset run only once.
    if (closed_) {
        return true;
    }
    // Asked in the order they were added; the first refusal ends the round, and later guards are
    // not asked.
    for (const auto& guard : close_guards_) {
        if (!guard()) {
            return false;
        }
    }
    if (!may_close()) {
        return false;
    }
    closed_ = true;
    closing();
    // Comes after closing(), so an override there still sees the unit the tool was using.
    settings_.pref_unit = start_unit_;
    if (help_) {
        close_help(*help_);
    }
    return true;
}

void tool_window::stop_work() {
    // Finds the runs because each tool_run makes the window its parent; they are stopped one after
    // another.
    for (tool_run* run : findChildren<tool_run*>()) {
        run->stop_and_wait();
    }
}

void tool_window::reject() {
    if (close_window()) {
        QDialog::reject();
    }
}

void tool_window::closeEvent(QCloseEvent* event) {
    if (close_window()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void tool_window::showEvent(QShowEvent* event) {
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        // findChildren also returns buttons of child dialogs; those belong to another window and
        // are skipped.
        if (button->window() == this) {
            take_clicks_anywhere(button);
        }
    }
    name_controls_by_captions(this);
    QDialog::showEvent(event);
}

void tool_window::keyPressEvent(QKeyEvent* event) {
    // A dialog would reject itself on Escape.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace mergix
