// The compact record table: every field reads back as stored, copies stay independent, and loaded records
// take little more memory than their file.
#include "data/data_file_reader.h"
#include "data/record_table.h"
#include "support/qt_print.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mergix;

namespace {

// Reads each record in several ways (field by field, by length, as a list, by comparison), so that
// no reading path can disagree with another. A failed ASSERT leaves only this helper; the calling
// test runs on.
void expect_holds(const record_table& table, const std::vector<QStringList>& records) {
    // Equal counts first: the loop runs to the table's size and indexes `records` with it.
    ASSERT_EQ(table.size(), qsizetype(records.size()));
    for (qsizetype i = 0; i < table.size(); ++i) {
        const record_view row = table[i];
        const QStringList& want = records[size_t(i)];
        ASSERT_EQ(row.size(), want.size()) << i;
        for (qsizetype k = 0; k < want.size(); ++k) {
            // QString's == holds a null and an empty string equal, so an empty field may read back
            // as either.
            EXPECT_EQ(row.value(k), want[k]) << i << " " << k;
            EXPECT_EQ(row.length(k), want[k].size()) << i << " " << k;
        }
        EXPECT_EQ(row.value(want.size()), QString()) << i; // past the last field
        EXPECT_EQ(row.to_list(), want) << i;
        EXPECT_TRUE(row == want) << i;
    }
}

} // namespace

TEST(RecordTable, FieldsReadBackAsStored) {
    QStringList many;
    for (int k = 0; k < 1000; ++k) {
        // Fields 0, 7, 14 up to 994 are empty, so empty fields lie between filled ones throughout
        // a long record.
        many.append(k % 7 == 0 ? QString() : QString::number(k));
    }
    // Half a surrogate pair is not valid UTF-16: a trip through UTF-8 would replace it, and the
    // field would no longer compare equal.
    const QString lone_surrogate = QString(QChar(0xD800)) + QStringLiteral("x");
    // A record of one empty field and a record of no fields stand side by side; their sizes, 1 and
    // 0, tell them apart.
    const std::vector<QStringList> records = {
        {QStringLiteral("Ann"), QStringLiteral("\"quoted, with comma\""), QStringLiteral("say \"\"hi\"\"")},
        {QString(), QStringLiteral("middle"), QString()},
        {QString()},
        {},
        {QStringLiteral("K\u00f6ln"), QStringLiteral("\u00ff\u00e9")}, // one byte a character
        {QStringLiteral("\u0141\u00f3d\u017a"), QStringLiteral("\u6771\u4eac"), QStringLiteral("\U0001F600")},
        {lone_surrogate, QStringLiteral("tab\there\nline")},
        many,
        {QString(10000, QLatin1Char('x')), QStringLiteral("after a long field")}, // beyond the first buffer
        {QStringLiteral("last")},
    };
    record_table table;
    for (const QStringList& r : records) {
        table.push_back(r);
    }
    expect_holds(table, records);
    // A table built from the whole vector must equal one filled record by record.
    EXPECT_EQ(table, record_table(records));
    EXPECT_FALSE(table == record_table({{QStringLiteral("Ann")}}));
}

TEST(RecordTable, CopiesAndEditsStayApart) {
    std::vector<QStringList> records;
    for (int i = 0; i < 3000; ++i) {
        records.push_back({QStringLiteral("Customer %1").arg(i), QStringLiteral("Z\u00fcrich")});
    }
    record_table original(records);
    const record_table copy = original;
    // Record 1 grows from two fields to three and gains characters beyond Latin-1, while its
    // neighbours must stay as they were.
    original.set(1,
                 {QStringLiteral("\u6771\u4eac"), QStringLiteral("longer than before"), QStringLiteral("3")});
    original.push_back({QStringLiteral("added")});
    // `records` is still unedited here, so it is what the copy must hold; it takes the same edits
    // only afterwards, to check the original.
    expect_holds(copy, records);

    records[1] = {QStringLiteral("\u6771\u4eac"), QStringLiteral("longer than before"), QStringLiteral("3")};
    records.push_back({QStringLiteral("added")});
    expect_holds(original, records);
    // The index one past the end, 3001 after the append, must be refused rather than extend the
    // table.
    EXPECT_THROW(original.set(original.size(), {}), std::out_of_range);
}

// The records of a data file of 80-byte lines take at most twice the file's bytes.
TEST(RecordTable, LoadedRecordsStayNearTheFilesSize) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("records.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    constexpr int count = 20000;
    for (int i = 1; i <= count; ++i) {
        QByteArray line = QByteArray::number(i) + "\tCustomer " + QByteArray::number(i) + "\t" +
                          QByteArray::number(i % 997) + " High Street\tK\xC3\xB6ln\t" +
                          QByteArray::number(100000 + i) + "\t";
        line += QByteArray(78 - line.size(), 'x') + "\r\n";
        f.write(line);
    }
    // Closing flushes what QFile still buffers, before the reader opens the same path.
    f.close();
    const data_read_result r = select_datafile(path, {}, [](const QString&) { return false; });
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.records.rows.size(), count);
    EXPECT_EQ(r.records.rows[count - 1].value(3), QStringLiteral("K\u00f6ln"));
    // 20000 lines of 80 bytes are 1,600,000 bytes, so the table may hold up to 3,200,000.
    EXPECT_LE(r.records.rows.held_bytes(), 2 * std::size_t(f.size()));
}
