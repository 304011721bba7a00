// The writer registry against the element kinds: every type a user can choose has its entry.
#include "generator/writer_registry.h"
#include "job/element_kinds.h"

#include <gtest/gtest.h>

using namespace mergix::generator;

// The expected names are written out here, not taken from the element kinds, so a row renamed or
// dropped in the registry fails even if the menu changes with it.
TEST(WriterRegistry, EveryTypeHasAnEntry) {
    const QStringList names = {"Variable",       "Text",       "Text Kern",   "Text Fit",    "Text Circle",
                               "Text Vertical",  "Text Split", "Text Swing",  "Text Random", "Text Para",
                               "Text Transform", "Text Fill",  "Text Repeat", "Text Clip",   "Start Clip",
                               "Clip",           "Set Clip",   "End Clip",    "Image",       "PDF",
                               "PDF Function",   "Code 128",   "EAN 13",      "UPC A",       "Code 39",
                               "Code i25",       "QR Code",    "Data Matrix", "PDF 417",     "Line",
                               "Rectangle",      "Circle",     "Tick",        "VERTEX",      "OPA",
                               "L MARK",         "TOYO",       "Q_Paper"};
    // The size closes the other direction: the 38 names are distinct, so when each is found and
    // the sizes agree, the table holds no further row.
    EXPECT_EQ(writer_registry().size(), static_cast<std::size_t>(names.size()));
    for (const QString& name : names) {
        // The lookup gets lower case while the entry must carry the menu's spelling, so "text
        // kern" has to lead to "Text Kern".
        const registry_entry* t = find_writer(name.toLower());
        ASSERT_NE(t, nullptr) << name.toStdString();
        EXPECT_EQ(t->name, name);
        // A row has a writer function exactly when its step is `write`; other steps must leave it
        // empty.
        EXPECT_EQ(t->step == row_step::write, static_cast<bool>(t->writer)) << name.toStdString();
    }
    // Only case is forgiven: a trailing space is not trimmed, and an empty name finds nothing.
    EXPECT_EQ(find_writer("Text "), nullptr);
    EXPECT_EQ(find_writer(""), nullptr);
    EXPECT_EQ(find_writer("Next Page"), nullptr);
}

// A kind added to the type menu without a registry row would be dropped by the run without a word.
TEST(WriterRegistry, EveryMenuKindIsAWriterARunStepOrUnavailable) {
    int page_rows = 0;
    for (const mergix::element_kind& kind : mergix::element_kinds()) {
        if (!kind.has(mergix::in_menu)) {
            continue;
        }
        const registry_entry* entry = find_writer(kind.name);
        if (kind.has(mergix::page_row)) {
            ++page_rows;
            EXPECT_EQ(entry, nullptr) << kind.name.toStdString() << " is the card row pass's own";
            continue;
        }
        ASSERT_NE(entry, nullptr) << kind.name.toStdString();
        EXPECT_EQ(entry->step == row_step::write, static_cast<bool>(entry->writer))
            << kind.name.toStdString();
    }
    // The count shows that the branch above was taken for two kinds; the loop alone would also
    // pass if no kind were marked as a page row.
    EXPECT_EQ(page_rows, 2);
    for (const char* page : {"Next Page", "Add Pages"}) {
        const mergix::element_kind* kind = mergix::find_element_kind(QString::fromLatin1(page));
        ASSERT_NE(kind, nullptr) << page;
        EXPECT_TRUE(kind->has(mergix::page_row)) << page;
    }
}
