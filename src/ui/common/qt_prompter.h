// The program's prompter: Qt message boxes and file dialogs.
#pragma once

#include "base/prompter.h"

#include <QList>
#include <QPointer>

class QMessageBox;

namespace mergix {

class qt_prompter : public prompter {
public:
    void message(const QString& text) override;
    bool ask_yes_no(const QString& text) override;
    void withdraw_question() override;
    void withdraw_message(const QString& text) override;
    QStringList open_files(const QString& caption, const QString& filter, bool multiple,
                           const QString& start) override;
    QString save_file(const QString& caption, const QString& default_name, const QString& filter,
                      const QString& start) override;
    QString choose_folder(const QString& caption, const QString& accept, const QString& start) override;

private:
    QPointer<QMessageBox> question_; // the Yes/No box on screen, the innermost when one asks inside another
    bool withdrawn_ = false;
    struct notice {
        QPointer<QMessageBox> box;
        QString text; // the message as given, before long names were shortened to fit the box
    };
    QList<notice> notices_; // the message boxes on screen, innermost last
};

} // namespace mergix
