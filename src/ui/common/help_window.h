// The help windows: a tool's help text, read-only, over the footer line, shown modally over the tool.
//
// There is at most one help window of each kind. HELP opens a new one each time (the last one was deleted
// when it closed), so the text always starts at its top.
#pragma once

#include "ui/common/help_texts.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace mergix {

class help_window : public QDialog {
    Q_OBJECT
public:
    explicit help_window(help_kind kind, QWidget* parent = nullptr);

    help_kind kind() const { return kind_; }

    QPlainTextEdit* TextArea1 = nullptr;
    QLabel* copyright_label = nullptr;

private:
    help_kind kind_;
};

// The open help window of that kind, or a new one over `parent` that deletes itself when it closes.
help_window* help_instance(help_kind kind, QWidget* parent = nullptr);

// Shows the help of that kind modally over `parent`; returns once the user has closed it.
void show_help(help_kind kind, QWidget* parent);

// Closes the help window of that kind when one is open; never makes one.
void close_help(help_kind kind);

} // namespace mergix
