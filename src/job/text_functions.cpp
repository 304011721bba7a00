/*
 * Evaluates the three forms of the function language with one loop. Each entry point picks a
 * language value, and evaluate repeats passes until no "@@" is left, a pass cannot go on, or a
 * bound is reached. A pass edits the text in place, so what was replaced before a stop stays
 * replaced. The innermost form looks names up in a shared table; the older forms walk their own
 * ordered lists, filled from that table on first use.
 */
#include "job/text_functions.h"

#include "job/text_function_kit.h"

#include <QHash>
#include <vector>

namespace mergix {

namespace {

using namespace text_functions;

// Every function of the language by its folded name.
const QHash<QString, text_function>& all_functions() {
    // Built on the first call and shared afterwards. Inserting a name again would replace the
    // earlier function, so names must differ across the families.
    static const QHash<QString, text_function> table = [] {
        QHash<QString, text_function> t;
        for (const auto family :
             {text_family(), logic_family(), number_family(), random_family(), data_family()}) {
            for (const function_entry& e : family) {
                t.insert(QString(e.name), e.function);
            }
        }
        return t;
    }();
    return table;
}

// One form of the language: how calls are written and found, and which functions it knows.
struct language {
    QChar open;
    QChar close;
    // Calls taken innermost first, or by going through `names` once per pass.
    bool innermost;
    // The functions in the order the form looks for them (used when not innermost).
    std::vector<function_entry> names;
};

std::vector<function_entry> older_names(std::initializer_list<const char*> names,
                                        std::initializer_list<function_entry> variants) {
    // The list keeps the order of the names, which is the order name_list_pass evaluates them in.
    // Its views point at the given characters without copying them, so the names must outlive the
    // list, as string literals do.
    std::vector<function_entry> out;
    for (const char* name : names) {
        const QLatin1StringView n(name);
        // A name missing from the table gives a null function here, and name_list_pass calls
        // without a check, so each listed name needs a table entry or a variant.
        text_function f = all_functions().value(QString(n));
        for (const function_entry& v : variants) {
            if (v.name == n) {
                f = v.function;
            }
        }
        out.push_back({n, f});
    }
    return out;
}

const language& current_language() {
    static const language l{QLatin1Char('{'), QLatin1Char('}'), true, {}};
    return l;
}

const language& parenthesis_language() {
    // "chr" before "chr_hex" does no harm: the search text includes the opening bracket, so
    // "@@chr(" does not match "@@chr_hex(".
    static const language l{QLatin1Char('('), QLatin1Char(')'), false,
                            older_names({"chr",       "chr_hex",         "asc_hex",
                                         "hex",       "in_words",        "trim",
                                         "ltrim",     "rtrim",           "single_space",
                                         "no_space",  "in_words_upper",  "in_words_lower",
                                         "in_digits", "in_digits_upper", "in_digits_lower",
                                         "mid",       "field",           "upper",
                                         "lower",     "title",           "replace",
                                         "if"},
                                        {{QLatin1StringView("if"), if_equal_or_greater}})};
    return l;
}

const language& brace_language() {
    // The order matters for nested calls: "sum" stands before "max", so in @@max{1~@@sum{2~3~0}}
    // the sum becomes 5 first, and the same pass then evaluates @@max{1~5}.
    static const language l{QLatin1Char('{'), QLatin1Char('}'), false,
                            older_names({"date",
                                         "chr",
                                         "chr_hex",
                                         "asc_hex",
                                         "hex",
                                         "in_words",
                                         "trim",
                                         "ltrim",
                                         "rtrim",
                                         "single_space",
                                         "reverse_text",
                                         "no_space",
                                         "in_words_upper",
                                         "in_words_lower",
                                         "in_digits",
                                         "in_digits_upper",
                                         "in_digits_lower",
                                         "mid",
                                         "left",
                                         "right",
                                         "field",
                                         "upper",
                                         "lower",
                                         "title",
                                         "replace",
                                         "if",
                                         "spell",
                                         "sum",
                                         "mul",
                                         "mod",
                                         "min",
                                         "max"},
                                        {{QLatin1StringView("if"), if_equal_or_greater},
                                         {QLatin1StringView("sum"), sum_to_digits},
                                         {QLatin1StringView("mul"), mul_to_digits}})};
    return l;
}

// Ends the evaluation when the text has run away (a value that keeps rebuilding calls); true to go on.
bool within_bounds(const QString& text, qsizetype pass, qsizetype most_passes,
                   const function_context& context) {
    // Checked before a pass, not during it, so one pass can overshoot the length; the long text is
    // then returned as it is, not cut.
    if (text.size() > max_evaluated_length) {
        context.report(QStringLiteral("text functions stopped: the text grew past %1 characters")
                           .arg(max_evaluated_length));
        return false;
    }
    // Passes count from 1, so most_passes of them may run: a text that starts with 50 characters
    // gets 10050.
    if (pass > most_passes) {
        context.report(QStringLiteral("text functions stopped after %1 calls").arg(most_passes));
        return false;
    }
    return true;
}

// One pass innermost first: the call closed by the first closing character, opened by the last "@@" before
// it. False when the evaluation ends.
bool innermost_pass(QString& text, const language& l, function_context& context) {
    // In @@sum{1~@@max{2~3}} the first "}" is at 17, the last "@@" before it at 8 and its "{" at
    // 13, so "max" gets "2~3". The text becomes @@sum{1~3}, which the next pass turns into 4.
    const qsizetype c = text.indexOf(l.close);
    // Covers both a missing closing character (-1) and one too near the start to follow "@@". It
    // also keeps c - 2 from going negative, which lastIndexOf would count from the end of the
    // text.
    if (c < 2) {
        return false;
    }
    const qsizetype p = text.lastIndexOf(QLatin1String("@@"), c - 2);
    if (p < 0) {
        return false;
    }
    const qsizetype b = text.indexOf(l.open, p + 2);
    if (b < 0 || b > c) {
        return false;
    }
    const text_function f = all_functions().value(text.mid(p + 2, b - p - 2).toLower());
    if (!f) {
        return false;
    }
    const function_value value = f(call_args(text.mid(b + 1, c - b - 1)), context);
    if (!value) {
        return false;
    }
    text = text.left(p) + *value + text.mid(c + 1);
    return true;
}

// One pass through the name list: the first call of each name, the argument text up to the first closing
// character after it. False when no call was replaced or the evaluation ends.
bool name_list_pass(QString& text, const language& l, function_context& context) {
    bool replaced = false;
    for (const function_entry& e : l.names) {
        const QString opening = QStringLiteral("@@") + e.name + l.open;
        const qsizetype p = text.indexOf(opening, 0, Qt::CaseInsensitive);
        if (p < 0) {
            continue;
        }
        const qsizetype from = p + opening.size();
        // The search takes no notice of nesting: in @@sum{1~@@max{2~3}} the argument text of "sum"
        // ends at the "}" of "max".
        const qsizetype c = text.indexOf(l.close, from);
        if (c < 0) {
            return false; // a call that is never closed: nothing after it can be evaluated
        }
        const function_value value = e.function(call_args(text.mid(from, c - from)), context);
        if (!value) {
            return false;
        }
        text = text.left(p) + *value + text.mid(c + 1);
        replaced = true;
    }
    // False here stops evaluate when only unlisted names remain; their "@@" stays in the text and
    // would otherwise keep the loop running up to the pass bound.
    return replaced;
}

QString evaluate(QString text, const language& l, function_context& context) {
    // Taken once from the starting size, so a text that grows does not earn more passes.
    const qsizetype most_passes = text.size() + max_passes;
    for (qsizetype pass = 1; text.contains(QLatin1String("@@")); ++pass) {
        if (!within_bounds(text, pass, most_passes, context)) {
            break;
        }
        if (!(l.innermost ? innermost_pass(text, l, context) : name_list_pass(text, l, context))) {
            break;
        }
    }
    return text;
}

} // namespace

QString call_function(const QString& text, function_context& context) {
    return evaluate(text, current_language(), context);
}

QString call_function1(const QString& text, function_context& context) {
    return evaluate(text, parenthesis_language(), context);
}

QString call_function2(const QString& text, function_context& context) {
    return evaluate(text, brace_language(), context);
}

} // namespace mergix
