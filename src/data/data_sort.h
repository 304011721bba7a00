// Sorting the records by the text of the sort field, "field[,fill];field[,fill]...".
//
// Each item names a field by number (from 1) and optionally a fill text: with a fill the field's value is
// right-aligned to the widest value of that field by repeating the fill in front of it ("2,0" sorts whole
// numbers by value), without one it is left-aligned with blanks. The keys of the items, joined, sort the
// records ignoring letter case; every record then gets its key as a further field named "sort_column".
#pragma once

#include "data/data_records.h"

#include <QString>

namespace mergix {

void sort_records(data_records& records, const QString& sort_fields);

} // namespace mergix
