// Every message box, Yes/No question and file or folder dialog of the program goes through a prompter.
//
// The program installs the Qt prompter at start; tests install a scripted one that answers from a queue and
// records every message, so a test can check the exact text the user would have seen without a window.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace mergix {

class prompter {
public:
    virtual ~prompter() = default;

    // A modal box with the text and an OK button.
    virtual void message(const QString& text) = 0;

    // A modal box with the buttons "Yes" and "No"; true only for Yes.
    virtual bool ask_yes_no(const QString& text) = 0;

    // Takes the Yes/No question on screen away, for a question that has become moot (the job it asks
    // about has ended): its ask_yes_no returns false. Nothing when no question is shown.
    virtual void withdraw_question() {}

    // Takes away the message box on screen that shows `text`, for a notice that has become moot (the box
    // that asks the user to wait for a job, once the job has ended): its message returns. Nothing when no
    // such box is shown.
    virtual void withdraw_message(const QString& text) { static_cast<void>(text); }

    // Files chosen in an open dialog titled `caption` that opens in the folder `start` (empty: the user's
    // home folder); empty when cancelled. `filter` is a Qt name filter ("PDF (*.pdf)").
    virtual QStringList open_files(const QString& caption, const QString& filter, bool multiple,
                                   const QString& start = {}) = 0;

    // The file chosen in a save dialog that proposes `default_name` in the folder `start` (empty: the
    // user's home folder); empty when cancelled.
    virtual QString save_file(const QString& caption, const QString& default_name, const QString& filter,
                              const QString& start = {}) = 0;

    // The folder chosen in a dialog titled `caption` whose confirm button reads `accept` (empty: the
    // platform's caption), opening in `start` (empty: the user's home folder); empty when cancelled.
    virtual QString choose_folder(const QString& caption, const QString& accept = {},
                                  const QString& start = {}) = 0;
};

// The prompter in force. Until one is installed, a scripted prompter with no answers is used.
prompter& current_prompter();

// Installs `p` and returns the prompter it replaces.
std::unique_ptr<prompter> install_prompter(std::unique_ptr<prompter> p);

} // namespace mergix
