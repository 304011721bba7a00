/*
 * Checks the two helpers that keep messages short: names_and_more cuts a list after a given number
 * of names, and shorten_long_words cuts single words to a pixel width. The width cases measure
 * with the same font they pass in, so they hold for whatever font the system puts in its place.
 */
#include "base/message_text.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace mergix;

TEST(MessageText, AListNamesItsFirstFewAndCountsTheRest) {
    const QStringList names{"a.pdf", "b.pdf", "c.pdf", "d.pdf"};
    const struct {
        qsizetype shown;
        const char* text;
    } cases[] = {
        {10, "a.pdf, b.pdf, c.pdf, d.pdf"},
        {4, "a.pdf, b.pdf, c.pdf, d.pdf"},
        {3, "a.pdf, b.pdf, c.pdf and 1 more"},
        {1, "a.pdf and 3 more"},
        {0, " and 4 more"},
    };
    // The tail appears only when names are left over: with four names, 4 shows them all and 3
    // leaves "and 1 more".
    for (const auto& c : cases) {
        EXPECT_EQ(names_and_more(names, c.shown), QString::fromUtf8(c.text)) << c.shown;
    }
    EXPECT_EQ(names_and_more({}, 10), QString());
    EXPECT_EQ(names_and_more(names, 2, QStringLiteral("\n")), QStringLiteral("a.pdf\nb.pdf and 2 more"));
}

// Only a word wider than the box is shortened, in its middle, so that its folder and its suffix stay; the
// blanks and line ends between the words stay as they were.
TEST(MessageText, AWordWiderThanTheBoxIsShortenedInItsMiddle) {
    const QFont font(QStringLiteral("DejaVu Sans"));
    const QString name = QStringLiteral("Rechnungen_2026_") + QString(107, QChar(0xFC)) + "x_Selected.pdf";
    // 16 plain characters, 107 two-byte ones and 14 more make 16 + 214 + 14 = 244 bytes, though
    // only 137 characters.
    ASSERT_EQ(name.toUtf8().size(), 244);
    const QString text = "Unable to write\n" + name + "  (disk full).";
    const QString shown = shorten_long_words(text, font, 300);
    EXPECT_TRUE(shown.startsWith("Unable to write\nRechnungen_20")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QString::fromUtf8("x_Selected.pdf  (disk full)."))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // The limit holds for each word, not for the whole text, so the text is split at blanks before
    // measuring.
    for (const QString& word : shown.split(QRegularExpression("\\s+"))) {
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(word), 300) << word.toStdString();
    }
    EXPECT_EQ(shorten_long_words(QStringLiteral("short words stay"), font, 300), "short words stay");

    // A path gives up its folders first, then the middle of its file name.
    const QString folder = "/home/anna/Auftr" + QString(40, QChar(0xE4)) + "ge";
    const QString in_folder = shorten_long_words(folder + "/short_name.pdf", font, 300);
    EXPECT_TRUE(in_folder.startsWith("/home/")) << in_folder.toStdString();
    EXPECT_TRUE(in_folder.endsWith("ge/short_name.pdf")) << in_folder.toStdString();
    EXPECT_TRUE(in_folder.contains(QChar(0x2026)));
    // Here the file name alone is too wide, so the folders shrink to one ellipsis and the name
    // gets a second one in its middle.
    const QString long_name = shorten_long_words(folder + "/" + name, font, 300);
    EXPECT_TRUE(long_name.startsWith(QString(QChar(0x2026)) + "/Rechnungen_20")) << long_name.toStdString();
    EXPECT_TRUE(long_name.endsWith("x_Selected.pdf")) << long_name.toStdString();
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(long_name), 300);
}
