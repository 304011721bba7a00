/*
 * Pins the exact text pdf_number gives for a double, first over a table of values, then under a
 * locale whose decimal separator is a comma.
 */
#include "pdf/internal/document_internal.h"

#include <clocale>
#include <gtest/gtest.h>
#include <string>

using pdf::internal::pdf_number;

TEST(PdfNumber, FixedPointWithoutExponentOrNegativeZero) {
    // Texts are rounded to six fraction digits: -0.9999999 carries into the whole part as "-1",
    // while -0.0000001 rounds to zero and must lose its minus sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {-1.5, "-1.5"},
        {595.276, "595.276"},
        {0.1234567, "0.123457"},
        {-0.0000001, "0"},
        {10, "10"},
        {1e20, "100000000000000000000"},
        {841.889764, "841.889764"},
        {-12.3456784, "-12.345678"},
        {0.000001, "0.000001"},
        {2.0000004, "2"},
        {-0.9999999, "-1"},
        {123456.000100, "123456.0001"},
        // Every count of fraction digits, trailing zeros dropped.
        {0.25, "0.25"},
        {0.125, "0.125"},
        {255.0625, "255.0625"},
        {0.03125, "0.03125"},
        {0.001, "0.001"},
        {-0.00001, "-0.00001"},
        {153.07, "153.07"},
        {8999999999.5, "8999999999.5"}, // the largest values the whole-number path takes
        {9e9, "9000000000"},            // and the first beyond it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pdf_number(c.value), c.text) << c.value;
    }
}

TEST(PdfNumber, IgnoresTheLocale) {
    // Copied into a string because a later setlocale call may overwrite the storage the returned
    // pointer refers to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale leaves the locale unchanged, so the skip has nothing to restore.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no German locale available";
    }
    const std::string text = pdf_number(1.5);
    // The locale is process-wide, so it is put back before the check, whatever its outcome.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "1.5");
}
