/*
 * Holds the program's one set of shared values and reads two kinds of stored text, flags and
 * placeholders.
 */
#include "base/globals.h"

#include "base/number_text.h"

namespace mergix {

module_globals& globals() {
    static module_globals g;
    return g;
}

void init_module_globals() {
    // Assigns into the same object, so references from globals() stay valid.
    globals() = module_globals();
}

bool variant_to_bool(const QString& value) {
    return read_number(value) == 1 || value == QStringLiteral("1");
}

QString expand_placeholders(const QString& text) {
    QString result;
    QString rest = text;
    for (;;) {
        const qsizetype open = rest.indexOf(QLatin1Char('{'));
        if (open < 0) {
            return result + rest;
        }
        result += rest.left(open);
        // "a{b}c{d" becomes "acd": the group "{b}" goes whole, the last "{" alone.
        rest = rest.mid(open + 1);
        const qsizetype close = rest.indexOf(QLatin1Char('}'));
        if (close >= 0) {
            rest = rest.mid(close + 1);
        }
    }
}

} // namespace mergix
