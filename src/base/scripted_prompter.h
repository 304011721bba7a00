// A prompter for tests: answers come from queues filled by the test, every call is recorded.
#pragma once

#include "base/prompter.h"

#include <QStringList>
#include <deque>
#include <vector>

namespace mergix {

class scripted_prompter : public prompter {
public:
    // What the user saw, in order: messages and questions as their text.
    QStringList messages;
    // The file filter of every open and save dialog, in order.
    QStringList dialog_filters;
    // Every file and folder dialog, in order: its title, the folder it opens in, (folder dialogs) the
    // caption of its confirm button and (save dialogs) the file name it proposes.
    struct dialog_seen {
        QString caption;
        QString start;
        QString accept;
        QString proposed;
    };
    std::vector<dialog_seen> dialogs;

    // Answers handed out in order. An empty queue answers No, and an empty list or text for the dialogs.
    std::deque<bool> yes_no_answers;
    std::deque<QStringList> open_answers;
    std::deque<QString> save_answers;
    std::deque<QString> folder_answers;

    // How many times a question on screen was taken away.
    int withdrawn = 0;
    // The texts of the message boxes taken away, in order.
    QStringList withdrawn_messages;

    void message(const QString& text) override;
    bool ask_yes_no(const QString& text) override;
    void withdraw_question() override { ++withdrawn; }
    void withdraw_message(const QString& text) override { withdrawn_messages << text; }
    QStringList open_files(const QString& caption, const QString& filter, bool multiple,
                           const QString& start) override;
    QString save_file(const QString& caption, const QString& default_name, const QString& filter,
                      const QString& start) override;
    QString choose_folder(const QString& caption, const QString& accept, const QString& start) override;
};

} // namespace mergix
