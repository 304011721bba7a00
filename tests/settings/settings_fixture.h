// Shared set-up of the settings tests: fresh program settings whose data files lie in a temporary folder,
// a scripted prompter and a fake secret store.
#pragma once

#include "base/program_settings.h"
#include "base/scripted_prompter.h"
#include "settings/secret_store.h"
#include "support/qt_print.h"
#include "support/test_scopes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <ostream>

namespace mergix_test {

// Keeps secrets in a map the test can inspect and prefill. With `running` set to false, reads give
// a default result and writes fail, whatever the map holds.
class fake_secret_store : public mergix::secret_store {
public:
    std::map<QString, QString>* entries; // owned by the test, so it outlives the store
    bool running = true;

    explicit fake_secret_store(std::map<QString, QString>* e) : entries(e) {}

    read_result read(const QString& key) override {
        // Tested before the lookup, so a stopped store doesn't report not_found for a key it could
        // not look up.
        if (!running) {
            return {};
        }
        const auto it = entries->find(key);
        if (it == entries->end()) {
            return {status::not_found, QString()};
        }
        return {status::found, it->second};
    }
    bool write(const QString& key, const QString& value) override {
        if (!running) {
            return false;
        }
        // Writing an empty value deletes the entry, so a later read gives not_found and not an
        // empty secret.
        if (value.isEmpty()) {
            entries->erase(key);
        } else {
            (*entries)[key] = value;
        }
        return true;
    }
};

class settings_test : public ::testing::Test {
protected:
    QTemporaryDir dir;
    mergix::program_settings settings;
    scripted_prompts prompts;
    // Members are initialised in declaration order, so `prompts` has to stay above this line.
    mergix::scripted_prompter* prompter = prompts.get();
    // Borrowed pointer: SetUp hands ownership to install_secret_store, so the test must not delete
    // it.
    fake_secret_store* store = nullptr;
    std::map<QString, QString> secrets;

    void SetUp() override {
        mergix::program_settings& g = settings;
        g.pref_unit = QStringLiteral("mm");
        g.units_list = {QStringLiteral("mm"), QStringLiteral("in"), QStringLiteral("cm"),
                        QStringLiteral("pt")};
        g.font_styles = {QStringLiteral("Normal"), QStringLiteral("Bold"), QStringLiteral("Italic"),
                         QStringLiteral("BoldItalic")};
        g.font_names = {QStringLiteral("Arial"), QStringLiteral("Courier"), QStringLiteral("Helvetica")};
        // Only the paths are set; neither file exists until something writes it.
        g.defaults_file = path("defaults.txt");
        g.spot_file = path("spot.txt");
        auto s = std::make_unique<fake_secret_store>(&secrets);
        // The raw pointer is taken before the move, which leaves `s` null.
        store = s.get();
        mergix::install_secret_store(std::move(s));
        mergix::reset_secret_store_notice();
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A failed ASSERT_TRUE leaves only this helper, and the calling test runs on.
    void write_file(const char* name, const QByteArray& bytes) const {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A file that can't be opened and an empty one both give an empty array.
    QByteArray read_file(const char* name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace mergix_test
