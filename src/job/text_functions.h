// The text function language: calls written "@@name{arguments}" inside element texts, "Variable" values,
// row conditions and the record filter, replaced by their values after the variable references.
//
// A text is evaluated in passes. Each pass takes the call that ends at the first "}" of the text and starts
// at the last "@@" before it (so inner calls go first and calls side by side from left to right), hands its
// argument text to the function of its name (letter case ignored) and puts the value in the call's place;
// the next pass searches the new text from its start, so a value may close or open calls around it. A name
// that is no function, a call without "{" and an "if" without an operator end the evaluation: the text
// comes back with the earlier calls replaced and the rest as written.
//
// Arguments are the "~"-separated fields of the argument text, numbered from 1; a field the call does not
// supply reads as the empty text, and the number of a field is the number it begins with (0 when none).
//
// Counts taken from the texts (digits of "format", lengths of "randomn" and "randoma", exchanges of
// "spell") are bounded; past a bound the function uses the bound and reports a problem. A unique random
// call whose values are all used up on the card gives the empty text and reports it.
#pragma once

#include "data/data_records.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <random>

namespace mergix {

// What the functions read and change besides their argument texts.
struct function_context {
    // The data records and field names "total", "count", "count_val" and "count_all" read; none: no records.
    const data_records* data = nullptr;
    // The values the unique random calls have given since the run last emptied the list (once per card).
    // None: a list of this context's own.
    QStringList* issued = nullptr;
    // The draws of the random functions and "spell"; none: the program's generator.
    std::mt19937_64* random = nullptr;
    // Receives each problem the evaluation meets, as the text after "Card N Line M : ".
    std::function<void(const QString&)> problem;

    QStringList own_issued;

    QStringList& issued_values() { return issued ? *issued : own_issued; }
    std::mt19937_64& generator() const;
    void report(const QString& text) const {
        if (problem) {
            problem(text);
        }
    }
};

// The largest counts the functions accept from a text; a larger one is cut to it and reported.
inline constexpr long long max_function_digits = 1000;   // "format" whole digits and decimals
inline constexpr long long max_random_length = 1000;     // characters of "randomn" and "randoma"
inline constexpr long long max_spell_exchanges = 100000; // exchanges of "spell"
// The evaluation stops (and reports it) when its text grows past max_evaluated_length, or when it takes more
// passes than its text has characters plus max_passes: every call of a text is written in several characters,
// so a text of many calls is evaluated whole, and only values that keep rebuilding calls run out. The length
// is twice the longest text a card prints: the functions may take a long text back to a short one, and the
// run holds what they give to that.
inline constexpr qsizetype max_evaluated_length = 2 << 20;
inline constexpr int max_passes = 10000;

// `text` with its calls replaced by their values.
QString call_function(const QString& text, function_context& context);

// The two older forms of the language, kept for jobs written with them. Both go through a fixed list of
// names, one call of each name per pass, and end an argument text at the first closing character after the
// name; a call of another name stays as written while the others are evaluated. Their "if" knows "=" and
// ">" only.
//
// Calls written with parentheses, "@@upper(abc)"; 22 functions, no "date", "left", "right", "spell" or
// arithmetic.
QString call_function1(const QString& text, function_context& context);
// Calls written with braces; 32 functions. Its "sum" and "mul" take the last field as the count of whole
// digits to write (none when it is not above 0): @@sum{1~2~3} gives 003.
QString call_function2(const QString& text, function_context& context);

} // namespace mergix
