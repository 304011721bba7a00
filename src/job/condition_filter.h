// Record filters and row conditions: one comparison of two texts, for example "[quantity]>5" or
// "[city]=Paris^London".
//
// The condition is resolved first (references, with their side effects). The operator is then the first of
// "<=", "=<", ">=", "=>", "<>", "=", ">", "<" that the resolved text holds outside the values taken from the
// data and outside text-function arguments, so a value from the data file cannot change the comparison. Each
// side goes through the text functions on its own. Texts compare ignoring letter case and are never read as
// numbers. "=" and "<>" test membership in a list of items separated by "^". A condition without an
// operator holds.
#pragma once

#include "job/variable_references.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace mergix {

// Where the operator of a resolved condition stands.
struct condition_parts {
    QString op;    // empty: no operator
    QString left;  // the text before the operator
    QString right; // the text between the operator and its next occurrence (the rest is not compared)
};

// `data_mask` marks the characters taken from the data (see text_resolver::get_text); empty or shorter
// means none.
condition_parts split_condition(const QString& resolved, const std::vector<char>& data_mask = {});

// The comparison of two resolved, trimmed sides.
bool compare_condition(const QString& left, const QString& op, const QString& right);

// Whether the condition holds for `record` (empty: no data). One whose resolution stops short holds for
// nothing.
bool get_filter(text_resolver& resolver, const QString& condition, const record_view& record,
                run_counters& counters);

} // namespace mergix
