/*
 * Checks how file types recognise a path by its extension, which types each set holds, and how
 * types and sets are written as name filters for Qt's file dialogs.
 */
#include "base/file_types.h"

#include <gtest/gtest.h>

using namespace mergix;

TEST(FileTypes, ExtensionChecks) {
    // Only the last extension counts, in any case of letters, and its dot is required:
    // card.pdf.txt and cardpdf are no PDFs. The two TIFF types differ in jfx, which only
    // image_type_tiff accepts.
    const struct {
        const file_type& type;
        const char* path;
        bool matches;
    } cases[] = {
        {file_type_pdf(), "/jobs/card.pdf", true},
        {file_type_pdf(), "C:/Jobs/CARD.PDF", true},
        {file_type_pdf(), "/jobs/card.pdf.txt", false},
        {file_type_pdf(), "/jobs/cardpdf", false},
        {file_type_text(), "data.txt", true},
        {file_type_text(), "notes.text", true},
        {file_type_text(), "main.c", true},
        {file_type_text(), "Main.java", true},
        {file_type_text(), "job.stp", false},
        {file_type_text(), "job.sts", false},
        {file_type_template(), "job.stp", true},
        {file_type_script(), "job.sts", true},
        {file_type_jpeg(), "photo.jfif", true},
        {file_type_tiff(), "scan.jfx", false},
        {image_type_tiff(), "scan.jfx", true},
        {image_type_tiff(), "scan.TIFF", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.type.matches(QString::fromLatin1(c.path)), c.matches)
            << c.type.name.toStdString() << " " << c.path;
    }
    // The two sets carry different TIFF types, so the same scan.jfx passes one and fails the
    // other. A name without an extension matches nothing in the full set.
    EXPECT_TRUE(matches_any(image_types_filter(), QStringLiteral("scan.jfx")));
    EXPECT_FALSE(matches_any(all_file_types_filter(), QStringLiteral("scan.jfx")));
    EXPECT_TRUE(matches_any(all_file_types_filter(), QStringLiteral("job.sts")));
    EXPECT_FALSE(matches_any(all_file_types_filter(), QStringLiteral("README")));
}

TEST(FileTypes, SetsAndNames) {
    QStringList names;
    for (const file_type& t : all_file_types_filter()) {
        names << t.name;
    }
    // Joining the names checks the order together with the content. TIFF is image/x-tiff in this
    // set and image/tiff in the picture set below.
    EXPECT_EQ(names.join(QLatin1Char(';')),
              QStringLiteral("application/pdf;text/plain;template;script;image/jpeg;image/png;image/x-tiff"));
    names.clear();
    for (const file_type& t : image_types_filter()) {
        names << t.name;
    }
    EXPECT_EQ(names.join(QLatin1Char(';')), QStringLiteral("image/jpeg;image/png;image/tiff"));
}

TEST(FileTypes, QtNameFilters) {
    EXPECT_EQ(file_type_pdf().name_filter(), QStringLiteral("PDF (*.pdf)"));
    // The plain filter lists small letters only; with_capitals adds each pattern in capitals,
    // which matters where a dialog matches names by case.
    EXPECT_EQ(file_type_pdf().name_filter(filter_case::with_capitals), QStringLiteral("PDF (*.pdf *.PDF)"));
    EXPECT_EQ(
        file_type_data_text().name_filter(),
        QStringLiteral("Text files (*.asc *.ascii *.bas *.c *.class *.cp *.cpp *.h *.hp *.hpp *.i3 *.java "
                       "*.m2 *.m3 *.mak *.text *.txt)"));
    EXPECT_TRUE(file_type_text().name_filter().startsWith(QStringLiteral("Text (*.asc *.ascii ")));
    // The first entry joins the patterns of the types in the order of the set, without sorting
    // across them, so jfx comes after png. Qt takes ";;" as the border between filters.
    EXPECT_EQ(name_filter(image_types_filter()),
              QStringLiteral("All supported files (*.jfif *.jpe *.jpeg *.jpg *.png *.jfx *.tif *.tiff);;"
                             "JPEG (*.jfif *.jpe *.jpeg *.jpg);;PNG (*.png);;TIFF (*.jfx *.tif *.tiff)"));
}
