/*
 * Decides whether a record passes a condition, in three steps driven by get_filter().
 * split_condition() first cuts the text as written at its operator, using hidden_spans() to mark
 * the stretches where an operator does not count and find_visible() to step over them. Each side
 * is then resolved and trimmed, and compare_condition() gives the answer. Resolving after the
 * split keeps an operator inside a field's value from being taken for the condition's own.
 */
#include "designer/condition_filter.h"

#include <array>
#include <vector>

namespace mergix {

namespace {

// Marks the characters that lie inside references or text-function arguments; operators there belong to
// a name or an argument, not to the comparison.
std::vector<char> hidden_spans(const QString& text, const QString& v_start, const QString& v_end) {
    std::vector<char> hidden(size_t(text.size()), 0);
    // Two equal markers could not be told apart as opening and closing, and an empty opening one
    // would match everywhere without moving i, so the loop would never end.
    const bool markers =
        !v_start.isEmpty() && !v_end.isEmpty() && v_start.compare(v_end, Qt::CaseInsensitive) != 0;
    std::vector<qsizetype> opens;
    int braces = 0;
    qsizetype brace_from = -1;
    for (qsizetype i = 0; i < text.size();) {
        if (markers && QStringView(text).mid(i).startsWith(v_start, Qt::CaseInsensitive)) {
            opens.push_back(i);
            i += v_start.size();
            continue;
        }
        if (markers && !opens.empty() && QStringView(text).mid(i).startsWith(v_end, Qt::CaseInsensitive)) {
            const qsizetype from = opens.back();
            opens.pop_back();
            i += v_end.size();
            // Nested references are hidden as one span when the outermost closes. In "[a<b]<5" the
            // flags 0 to 4 are set, which leaves the "<" at 5 as the operator. An opening marker
            // that is never closed hides nothing.
            if (opens.empty()) {
                std::fill(hidden.begin() + from, hidden.begin() + i, 1);
            }
            continue;
        }
        // A brace opens an argument only if "@@" stands somewhere before it; other braces are
        // plain text. In "@@f{a=b}=c" positions 3 to 7 are hidden and the "=" at 8 is found.
        if (text.at(i) == QLatin1Char('{') &&
            (braces > 0 || (i >= 2 && text.mid(0, i).contains(QLatin1String("@@"))))) {
            if (braces++ == 0) {
                brace_from = i;
            }
        } else if (text.at(i) == QLatin1Char('}') && braces > 0) {
            if (--braces == 0) {
                std::fill(hidden.begin() + brace_from, hidden.begin() + i + 1, 1);
            }
        }
        ++i;
    }
    return hidden;
}

qsizetype find_visible(const QString& text, const std::vector<char>& hidden, const QString& op,
                       qsizetype from) {
    for (qsizetype pos = text.indexOf(op, from); pos >= 0; pos = text.indexOf(op, pos + 1)) {
        bool visible = true;
        for (qsizetype i = pos; i < pos + op.size(); ++i) {
            visible = visible && !hidden[size_t(i)];
        }
        if (visible) {
            return pos;
        }
    }
    return -1;
}

} // namespace

condition_parts split_condition(const QString& condition, const QString& v_start, const QString& v_end) {
    // The list order decides, not the place in the text, so the two-character operators must come
    // first or "a<=5" would be cut at "=" or "<". For the same reason "a=b<=c" splits into "a=b"
    // and "c".
    static const std::array<QString, 8> operators = {
        QStringLiteral("<="), QStringLiteral("=<"), QStringLiteral(">="), QStringLiteral("=>"),
        QStringLiteral("<>"), QStringLiteral("="),  QStringLiteral(">"),  QStringLiteral("<"),
    };
    const std::vector<char> hidden = hidden_spans(condition, v_start, v_end);
    for (const QString& op : operators) {
        const qsizetype first = find_visible(condition, hidden, op, 0);
        if (first < 0) {
            continue;
        }
        const qsizetype right_from = first + op.size();
        const qsizetype second = find_visible(condition, hidden, op, right_from);
        // The right side ends at the next visible occurrence of the same operator: "a=b=c" gives
        // "a" and "b", and the rest is dropped. A length of -1 takes everything to the end.
        return {op, condition.left(first), condition.mid(right_from, second < 0 ? -1 : second - right_from)};
    }
    return {};
}

bool compare_condition(const QString& left, const QString& op, const QString& right) {
    // This is the order of texts, so "10" comes before "9" and "10<9" holds.
    const int order = left.compare(right, Qt::CaseInsensitive);
    if (op == QLatin1String("<=") || op == QLatin1String("=<")) {
        return order <= 0;
    }
    if (op == QLatin1String(">=") || op == QLatin1String("=>")) {
        return order >= 0;
    }
    if (op == QLatin1String(">")) {
        return order > 0;
    }
    if (op == QLatin1String("<")) {
        return order < 0;
    }
    // The added "^" on both ends make only whole items match: "^Paris^" is found in
    // "^Paris^London^", while "^Par^" is not. An empty left side matches an empty right side, but
    // not "Paris^London".
    const QString item = QLatin1Char('^') + left + QLatin1Char('^');
    const bool listed = (QLatin1Char('^') + right + QLatin1Char('^')).contains(item, Qt::CaseInsensitive);
    if (op == QLatin1String("=")) {
        return listed;
    }
    if (op == QLatin1String("<>")) {
        return !listed;
    }
    return true;
}

bool get_filter(text_resolver& resolver, const QString& condition, const QStringList& record,
                run_counters& counters) {
    const condition_parts parts =
        split_condition(condition, resolver.settings().v_start, resolver.settings().v_end);
    auto resolve = [&](const QString& side) {
        QString text = resolver.get_text(side, record, counters);
        // Functions are called after the references are filled in, so their arguments already hold
        // the record's values.
        if (text.contains(QLatin1String("@@")) && resolver.call_function) {
            text = resolver.call_function(text);
        }
        return text.trimmed();
    };
    if (parts.op.isEmpty()) {
        // No comparison; its references still resolve, with their side effects.
        resolve(condition);
        return true;
    }
    // The left side is resolved before the right, which fixes the order of the side effects.
    const QString left = resolve(parts.left);
    const QString right = resolve(parts.right);
    return compare_condition(left, parts.op, right);
}

} // namespace mergix
