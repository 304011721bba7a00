/*
 * Sorts records by building one padded text key per record and ordering row indexes by those keys.
 * The sort text is parsed into items first, then the widest value of each field is measured over
 * the records, because padding depends on it. The rows are rebuilt in the new order with the key
 * appended to each.
 */
#include "data/data_sort.h"

#include "base/number_text.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace mergix {

namespace {

struct sort_item {
    qsizetype field = 0; // from 1; 0 names no field
    QString fill;
    qsizetype width = 0;
};

QString repeat_fill(const QString& fill, qsizetype count) {
    return count < 1 ? QString() : fill.repeated(count);
}

} // namespace

void sort_records(data_records& records, const QString& sort_fields) {
    std::vector<sort_item> items;
    for (const QString& text : sort_fields.split(QLatin1Char(';'))) {
        sort_item item;
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        const double number = std::trunc(read_number(comma < 0 ? text : text.left(comma)));
        // The upper bound keeps the conversion to an integer in range; a number outside it gives
        // field 0, whose item has width 0 and adds nothing to a key.
        item.field = number >= 1 && number < 1e9 ? qsizetype(number) : 0;
        if (comma >= 0) {
            const qsizetype second = text.indexOf(QLatin1Char(','), comma + 1);
            // A second comma ends the fill: "2,0,x" has the fill "0".
            item.fill = text.mid(comma + 1, second < 0 ? -1 : second - comma - 1);
        }
        items.push_back(item);
    }
    auto value_of = [](const record_view& row, const sort_item& item) {
        return item.field >= 1 ? row.value(item.field - 1) : QString();
    };
    for (sort_item& item : items) {
        for (const record_view row : records.rows) {
            item.width = std::max(item.width, item.field >= 1 ? row.length(item.field - 1) : 0);
        }
    }
    std::vector<QString> keys;
    keys.reserve(size_t(records.rows.size()));
    for (const record_view row : records.rows) {
        QString key;
        for (const sort_item& item : items) {
            const QString value = value_of(row, item);
            const qsizetype missing = item.width - value.size();
            if (!item.fill.isEmpty()) {
                // With a widest value of 3 characters and the fill "0", "7" becomes "007" and
                // sorts before "120".
                key += repeat_fill(item.fill, missing) + value;
            } else {
                key += value + repeat_fill(QStringLiteral(" "), missing);
            }
        }
        keys.push_back(std::move(key));
    }
    std::vector<size_t> order(size_t(records.rows.size()));
    std::iota(order.begin(), order.end(), size_t(0));
    // Stable, so records whose keys are equal keep their earlier order.
    std::stable_sort(order.begin(), order.end(), [&keys](size_t a, size_t b) {
        return keys[a].compare(keys[b], Qt::CaseInsensitive) < 0;
    });
    record_table sorted;
    sorted.reserve(records.rows.size());
    for (size_t i : order) {
        QStringList row = records.rows[qsizetype(i)].to_list();
        // The order holds each index once and the sort is over, so the key can be moved out.
        row.append(std::move(keys[i]));
        sorted.push_back(row);
    }
    records.rows = std::move(sorted);
    records.field_names.append(QStringLiteral("sort_column"));
}

} // namespace mergix
