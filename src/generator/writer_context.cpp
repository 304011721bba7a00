/*
 * Resolves cell texts through the run's callbacks, each of which may be unset, and formats problem
 * lines.
 */
#include "generator/writer_context.h"

namespace mergix::generator {

QString writer_context::resolve_vars(const QString& text) const {
    return resolve_variables ? resolve_variables(text) : text;
}

std::optional<QString> writer_context::resolve_known_vars(const QString& text) const {
    if (resolve_known_variables) {
        return resolve_known_variables(text);
    }
    return resolve_vars(text);
}

QString writer_context::resolve_functions(const QString& text) const {
    // Looking for one character first costs a fraction of looking for the pair.
    if (call_function && text.contains(QLatin1Char('@')) && text.contains(QStringLiteral("@@"))) {
        return call_function(text);
    }
    return text;
}

bool writer_context::resolves_to_itself(const QString& text) const {
    // An empty end marker has to be skipped: every text contains the empty text, so nothing would
    // pass.
    return (variable_end.isEmpty() || !text.contains(variable_end, Qt::CaseInsensitive)) &&
           !text.contains(QStringLiteral("@@"));
}

QString writer_context::resolved(const QString& text) const {
    // Variables go first, so a "@@" that arrives in a variable's value is evaluated too.
    return resolve_functions(resolve_vars(text));
}

void writer_context::problem(const QString& text) const {
    if (report) {
        // `text` is filled in last, so a "%1" inside it stays as written.
        report(QStringLiteral("Card %1 Line %2 : %3").arg(card).arg(row_index + 1).arg(text));
    }
}

} // namespace mergix::generator
