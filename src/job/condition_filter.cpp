/*
 * Tests one record filter in three steps: get_filter has the resolver replace the references,
 * split_condition cuts the resolved text at its operator, and compare_condition weighs the two
 * sides. The resolver also fills a mask with one entry per resolved character, so the cut must be
 * made on exactly that text, before trimming or text functions shift positions. No state is kept
 * between calls.
 */
#include "job/condition_filter.h"

#include <array>
#include <vector>

namespace mergix {

namespace {

// Whether the "{" at `pos` opens the arguments of a text function ("@@name{").
bool opens_function(const QString& text, qsizetype pos) {
    // For "@@left{" the walk back from the brace stops at "l", position 2, with the two "@" right
    // before it. The name may be empty, so "@@{" counts too.
    qsizetype p = pos;
    while (p > 0 && (text.at(p - 1).isLetterOrNumber() || text.at(p - 1) == QLatin1Char('_'))) {
        --p;
    }
    return p >= 2 && text.at(p - 1) == QLatin1Char('@') && text.at(p - 2) == QLatin1Char('@');
}

// Marks the characters that came from the data or lie inside text-function arguments; an operator there
// belongs to a value, not to the comparison.
std::vector<char> hidden_spans(const QString& text, const std::vector<char>& data_mask) {
    std::vector<char> hidden(size_t(text.size()), 0);
    for (size_t i = 0; i < hidden.size() && i < data_mask.size(); ++i) {
        hidden[i] = data_mask[i];
    }
    int braces = 0;
    qsizetype brace_from = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Inside a function every "{" is counted, so nested pairs close correctly; outside, a
        // brace without a function name is plain text.
        if (text.at(i) == QLatin1Char('{') && (braces > 0 || opens_function(text, i))) {
            if (braces++ == 0) {
                brace_from = i;
            }
        } else if (text.at(i) == QLatin1Char('}') && braces > 0) {
            // Marked only once the outermost brace closes: in "@@up{a=b}=C" positions 4 to 8 are
            // hidden and the "=" at 9 stays visible.
            if (--braces == 0) {
                std::fill(hidden.begin() + brace_from, hidden.begin() + i + 1, 1);
            }
        }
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

condition_parts split_condition(const QString& condition, const std::vector<char>& data_mask) {
    // The order matters: two-character operators come first, so "a<=b" is not cut at "<". It also
    // outranks position: "a=b<>c" splits at "<>".
    static const std::array<QString, 8> operators = {
        QStringLiteral("<="), QStringLiteral("=<"), QStringLiteral(">="), QStringLiteral("=>"),
        QStringLiteral("<>"), QStringLiteral("="),  QStringLiteral(">"),  QStringLiteral("<"),
    };
    const std::vector<char> hidden = hidden_spans(condition, data_mask);
    for (const QString& op : operators) {
        const qsizetype first = find_visible(condition, hidden, op, 0);
        if (first < 0) {
            continue;
        }
        const qsizetype right_from = first + op.size();
        const qsizetype second = find_visible(condition, hidden, op, right_from);
        // A length of -1 takes the rest of the text. "a=b=c" gives "a" and "b".
        return {op, condition.left(first), condition.mid(right_from, second < 0 ? -1 : second - right_from)};
    }
    return {};
}

bool compare_condition(const QString& left, const QString& op, const QString& right) {
    // Text order, so "10" sorts before "9" and "10>9" fails.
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
    // The added "^" make whole items match: "^Paris^" is in "^Paris^London^", "^Par^" is not.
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

bool get_filter(text_resolver& resolver, const QString& condition, const record_view& record,
                run_counters& counters) {
    std::vector<char> data_mask;
    const QString resolved = resolver.get_text(condition, record, counters, &data_mask);
    if (resolver.last_stop() != text_resolver::stop::none) {
        return false; // a condition that cannot be read holds for nothing; the problem line says why
    }
    const condition_parts parts = split_condition(resolved, data_mask);
    if (parts.op.isEmpty()) {
        return true;
    }
    // Functions run after the split, so an operator in their result is never taken for the
    // comparison.
    auto side = [&resolver](const QString& text) {
        if (text.contains(QLatin1String("@@")) && resolver.call_function) {
            return resolver.call_function(text).trimmed();
        }
        return text.trimmed();
    };
    return compare_condition(side(parts.left), parts.op, side(parts.right));
}

} // namespace mergix
