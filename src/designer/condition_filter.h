// Record filters and row conditions: one comparison of two texts, for example "[quantity]>5" or
// "[city]=Paris^London".
//
// The operator is the first of "<=", "=<", ">=", "=>", "<>", "=", ">", "<" that the condition holds as the
// user wrote it, outside its references and text functions; the two sides are then resolved apart, so a value
// from the data cannot change the comparison. Texts compare ignoring letter case and are never read as
// numbers. "=" and "<>" test membership in a list of items separated by "^". A condition without an
// operator holds.
#pragma once

#include "designer/variable_references.h"

#include <QString>
#include <QStringList>

namespace mergix {

// Where the condition's operator stands in the text as written.
struct condition_parts {
    QString op;    // empty: no operator
    QString left;  // the text before the operator
    QString right; // the text between the operator and its next occurrence
};
condition_parts split_condition(const QString& condition, const QString& v_start, const QString& v_end);

// The comparison of two resolved, trimmed sides.
bool compare_condition(const QString& left, const QString& op, const QString& right);

// Whether the condition holds for `record` (empty: no data). References resolve with their side effects.
bool get_filter(text_resolver& resolver, const QString& condition, const QStringList& record,
                run_counters& counters);

} // namespace mergix
