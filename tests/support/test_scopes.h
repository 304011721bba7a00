// Set-up that tests hold for their own lifetime and that puts things back when they end: a scripted prompter
// in place of the one in force, and the data folder variable MERGIX_DATA_DIR.
#pragma once

#include "base/scripted_prompter.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

namespace mergix_test {

// Installs a fresh scripted prompter while it lives; the prompter it replaced comes back after.
class scripted_prompts {
public:
    scripted_prompts() {
        auto p = std::make_unique<mergix::scripted_prompter>();
        prompter_ = p.get();
        previous_ = mergix::install_prompter(std::move(p));
    }
    ~scripted_prompts() { mergix::install_prompter(std::move(previous_)); }
    scripted_prompts(const scripted_prompts&) = delete;
    scripted_prompts& operator=(const scripted_prompts&) = delete;

    // The installed prompter: its answers and the messages it recorded.
    mergix::scripted_prompter* get() const { return prompter_; }

private:
    mergix::scripted_prompter* prompter_ = nullptr;
    std::unique_ptr<mergix::prompter> previous_;
};

// Keeps the value of MERGIX_DATA_DIR that was set when it was made and sets it back when it ends.
class data_dir_setting {
public:
    data_dir_setting() : previous_(qgetenv("MERGIX_DATA_DIR")) {}
    ~data_dir_setting() { qputenv("MERGIX_DATA_DIR", previous_); }
    data_dir_setting(const data_dir_setting&) = delete;
    data_dir_setting& operator=(const data_dir_setting&) = delete;

    void set(const QString& folder) const { qputenv("MERGIX_DATA_DIR", folder.toUtf8()); }

private:
    QByteArray previous_;
};

} // namespace mergix_test
