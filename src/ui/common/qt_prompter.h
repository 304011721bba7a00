// The program's prompter: Qt message boxes and file dialogs.
#pragma once

#include "base/prompter.h"

namespace mergix {

class qt_prompter : public prompter {
public:
    void message(const QString& text) override;
    bool ask_yes_no(const QString& text) override;
    QStringList open_files(const QString& caption, const QString& filter, bool multiple,
                           const QString& start) override;
    QString save_file(const QString& caption, const QString& default_name, const QString& filter,
                      const QString& start) override;
    QString choose_folder(const QString& caption, const QString& accept, const QString& start) override;
};

} // namespace mergix
