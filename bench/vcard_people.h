// The vCard benchmarks' data: a data file of people, one a record, and the template that reads its fields.
#pragma once

#include "datatools/vcard_cards.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace bench {

// The settings that read the people vcard_people writes to `data`.
inline void vcard_people_settings(const QString& data, mergix::vcard_settings& s) {
    s = {};
    const int fields[] = {0, 1, 2, -1, 3, -1, -1, 4, -1, -1, 5, 6, 7, -1, -1};
    for (int r = 0; r < mergix::vcard_rows; ++r) {
        if (fields[r] >= 0) {
            s.rows[r].field_id = QString::number(fields[r]);
        }
    }
    s.data_file = data;
}

// Writes `records` people to `data` (false when it cannot) and gives the settings that read them.
inline bool vcard_people(const QString& data, long long records, mergix::vcard_settings& s) {
    QFile f(data);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QByteArray chunk;
    for (long long i = 1; i <= records; ++i) {
        chunk += "Name " + QByteArray::number(i) + "\tSurname\tPrint Shop, Ltd\t+91 98450 " +
                 QByteArray::number(i % 100000) + "\t12 Main Road; Block B\tChennai\t600001\tIndia\r\n";
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
    vcard_people_settings(data, s);
    return true;
}

} // namespace bench
