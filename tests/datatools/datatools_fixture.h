// Files of the data tools' tests: a fresh folder per test, files written and read back as bytes, and a job
// run on the test's thread with scripted answers.
#pragma once

#include "print/job_runner.h"
#include "support/test_paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>

namespace datatools_test {

inline QString fresh_folder(const std::string& name = "files") {
    const std::filesystem::path folder = mergix_test::output_path(name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return QString::fromStdString(folder.string());
}

inline QString write_file(const QString& folder, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

inline QByteArray read_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return f.readAll();
}

// A job run with `answers` to its Yes/No questions; the questions and messages it told are recorded.
struct run {
    mergix::job_result result;
    QStringList questions;
    QStringList told;
};

inline run run_with(const mergix::job& j, std::deque<bool> answers = {}) {
    run r;
    mergix::job_handlers h;
    h.ask_yes_no = [&](const QString& q) {
        r.questions << q;
        if (answers.empty()) {
            return false;
        }
        const bool a = answers.front();
        answers.pop_front();
        return a;
    };
    h.tell = [&](const QString& m) { r.told << m; };
    r.result = mergix::run_job(j, h);
    return r;
}

// The lines of `bytes` joined by CR LF.
inline QByteArray crlf(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

} // namespace datatools_test
