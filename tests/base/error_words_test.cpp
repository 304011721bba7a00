// A failed write is told in the program's own words whatever language the system's messages are in: Qt says
// some errors in English ("No such file or directory") and the C library says every error in the system's
// language, and the text files and the PDF engine name both the same way.
#include "base/error_words.h"
#include "base/text_lines.h"
#include "pdf/document.h"
#include "print/failure_words.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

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
