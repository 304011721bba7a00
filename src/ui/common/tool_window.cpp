#include "ui/common/tool_window.h"

#include "base/prompter.h"
#include "ui/common/measure_widget.h"

#include <QCloseEvent>
#include <QPushButton>

namespace mergix {

tool_window::tool_window(program_settings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), start_unit_(settings.pref_unit) {}

void tool_window::set_measure_unit(const QString& unit) {
    for (measure* field : findChildren<measure*>()) {
        field->set_unit(unit);
    }
}

void tool_window::set_help(std::function<void(QWidget*)> show, std::function<void()> close) {
    show_help_ = std::move(show);
    close_help_ = std::move(close);
}

void tool_window::connect_help(QPushButton* help_button) {
    connect(help_button, &QPushButton::clicked, this, [this] {
        if (show_help_) {
            show_help_(this);
        } else {
            current_prompter().message(QStringLiteral("Help is not available yet."));
        }
    });
}

void tool_window::add_close_guard(std::function<bool()> guard) {
    close_guards_.push_back(std::move(guard));
}

bool tool_window::close_window() {
    if (closed_) {
        return true;
    }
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
    settings_.pref_unit = start_unit_;
    if (close_help_) {
        close_help_();
    }
    return true;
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

} // namespace mergix
