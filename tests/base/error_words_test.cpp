// A failed write is told in the program's own words whatever language the system's messages are in: Qt says
// some errors in English ("No such file or directory") and the C library says every error in the system's
// language, and the text files and the PDF engine name both the same way.
#include "base/error_words.h"
#include "base/text_lines.h"
#include "pdf/document.h"
#include "print/failure_words.h"
#include "support/child_process.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

TEST(ErrorWords, AFailedWriteIsToldInTheProgramsWordsInEveryLanguage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile plain(dir.filePath(QStringLiteral("file.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const struct {
        const char* what;
        QString path;
        const char* words;
    } cases[] = {
        {"a folder that does not exist", dir.filePath(QStringLiteral("missing/out.txt")),
         "the folder does not exist"},
        {"a file taken for a folder", dir.filePath(QStringLiteral("file.txt/out.txt")),
         "the folder does not exist"},
    };
    const std::string saved = std::setlocale(LC_MESSAGES, nullptr);
    std::setlocale(LC_MESSAGES, "C");
    const std::string english = std::strerror(ENOENT);
    for (const char* locale : {"C.UTF-8", "de_DE.UTF-8", "tr_TR.UTF-8"}) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_MESSAGES, locale), nullptr) << "not installed (./test makes it)";
        if (std::string(locale) != "C.UTF-8") {
            EXPECT_NE(std::strerror(ENOENT), english) << "the system's messages are not in its language";
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(mergix::write_text_file(c.path, QStringLiteral("x")), QString::fromLatin1(c.words));
            pdf::Document doc;
            EXPECT_EQ(mergix::status_words(doc.create_new_pdf(c.path.toStdString() + ".pdf")),
                      QString::fromLatin1(c.words));
        }
    }
    std::setlocale(LC_MESSAGES, saved.c_str());
}

// What a file is read through opens without waiting on what its name leads to, and refuses what is no file
// in the words of what it is: a named pipe that no one writes (an open that waited for a writer would
// wait for ever), a device, a folder; a file opens and reads. In a child, so that an open that waits is told.
TEST(ErrorWords, AFileIsOpenedForReadingWithoutWaitingOnAPipeOrADevice) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pipe = folder.filePath(QStringLiteral("pipe.txt"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString text = folder.filePath(QStringLiteral("text.txt"));
    ASSERT_TRUE(mergix::write_text_file(text, QStringLiteral("Name")).isEmpty());
    const std::pair<QString, const char*> cases[] = {
        {pipe, "it is a pipe or a device, not a file"},
        {QStringLiteral("/dev/zero"), "it is a pipe or a device, not a file"},
        {folder.path(), "a folder has that name"},
        {text, "read Name"},
    };
    for (const auto& [path, told] : cases) {
        const mergix_test::child_outcome opened = mergix_test::run_in_child(
            [&path] {
                QFile file(path);
                const QString why = mergix::open_for_reading(file);
                return (why.isEmpty() ? QStringLiteral("read ") + QString::fromUtf8(file.readAll()) : why)
                    .toStdString();
            },
            20);
        EXPECT_EQ(opened.how, mergix_test::child_outcome::ended) << path.toStdString();
        EXPECT_EQ(opened.output, told) << path.toStdString();
    }
}
