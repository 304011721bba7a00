// Hostile texts for the robustness tests of the readers and parsers: empty and separator-only texts,
// unbalanced markers, huge and odd numbers, NUL bytes, broken UTF-16, byte-order marks in the middle, lone
// CRs, very long lines and random mixes of the characters the program's formats give meaning to. The
// random part is drawn from a fixed seed, so every run sees the same texts.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <random>

namespace mergix_test {

// Characters with a meaning in one of the program's text formats, and a few without.
inline QString special_characters() {
    return QStringLiteral("~|#^&`\\*@%$,;:-+=<>[](){}\"' \t\r\n.0123456789eE") + QChar(0) + QChar(0xFEFF) +
           QChar(0xD800) + QChar(0xDFFF) + QStringLiteral("aZ\u00e9\u20ac");
}

// A random text of up to `max_length` characters drawn from special_characters().
inline QString random_text(std::mt19937& random, int max_length) {
    static const QString alphabet = special_characters();
    std::uniform_int_distribution<int> length(0, max_length);
    std::uniform_int_distribution<qsizetype> pick(0, alphabet.size() - 1);
    QString text;
    const int n = length(random);
    for (int i = 0; i < n; ++i) {
        text += alphabet.at(pick(random));
    }
    return text;
}

// The fixed hostile texts, then `random_count` random ones from `seed`. `long_length` is the length of
// the few very long texts (0 leaves them out).
inline QStringList hostile_texts(unsigned seed = 20261218, int random_count = 300,
                                 qsizetype long_length = 2 << 20) {
    QStringList texts = {
        QString(),
        QStringLiteral(" "),
        QStringLiteral("~"),
        QStringLiteral("|"),
        QStringLiteral("~~~~"),
        QStringLiteral("||||"),
        QStringLiteral("~|~|~|"),
        QStringLiteral("####"),
        QStringLiteral("\t\t\t"),
        QStringLiteral("^^^^"),
        QStringLiteral(",,,,,,,,,,,,"),
        QStringLiteral("%%%%"),
        QStringLiteral("@@@@"),
        QStringLiteral("$$$$"),
        QStringLiteral("****"),
        QStringLiteral("[[["),
        QStringLiteral("]]]"),
        QStringLiteral("[[[x]"),
        QStringLiteral("[x]]]"),
        QStringLiteral("@@x{"),
        QStringLiteral("@@x{{{"),
        QStringLiteral("}}}"),
        QStringLiteral("-"),
        QStringLiteral("5-"),
        QStringLiteral("1--3"),
        QStringLiteral("-1-"),
        QStringLiteral("999999999999999999999"),
        QStringLiteral("-999999999999999999999"),
        QStringLiteral("1e400"),
        QStringLiteral("-1e400"),
        QString(400, QLatin1Char('9')),
        QLatin1Char('-') + QString(400, QLatin1Char('9')),
        QString(310, QLatin1Char('9')),
        QLatin1Char('-') + QString(310, QLatin1Char('9')),
        QStringLiteral("1") + QString(308, QLatin1Char('0')),
        QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1"),
        QStringLiteral("NaN"),
        QStringLiteral("-nan"),
        QStringLiteral("inf"),
        QStringLiteral("-inf"),
        QStringLiteral("-0"),
        QStringLiteral("-5"),
        QStringLiteral("2147483648"),
        QStringLiteral("-2147483649"),
        QStringLiteral("9223372036854775808"),
        QString(3, QChar(0)),
        QStringLiteral("a") + QChar(0) + QStringLiteral("b~c|d"),
        QString(1, QChar(0xD800)),
        QString(1, QChar(0xDC00)) + QStringLiteral("x"),
        QStringLiteral("x") + QChar(0xFEFF) + QStringLiteral("y"),
        QString(1, QChar(0xFEFF)),
        QString(1, QChar(0xFFFD)),
        QStringLiteral("a\rb\rc\r"),
        QStringLiteral("\r\r\r"),
        QStringLiteral("\n\n"),
        QStringLiteral("\r\n\r\n"),
    };
    if (long_length > 0) {
        texts << QString(long_length, QLatin1Char('x')) << QString(long_length, QLatin1Char('~'))
              << QString(long_length, QLatin1Char('|')) << QString(long_length, QLatin1Char(','))
              << QString(long_length, QLatin1Char('9')) << QString(long_length, QLatin1Char(' '));
        QString mixed;
        const QString piece = QStringLiteral("[a]~|#^,*@%$ -1 ");
        while (mixed.size() < long_length) {
            mixed += piece;
        }
        texts << mixed;
    }
    std::mt19937 random(seed);
    for (int i = 0; i < random_count; ++i) {
        texts << random_text(random, 80);
    }
    return texts;
}

// Seconds since `start`.
inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace mergix_test
