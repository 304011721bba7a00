// Unicode to TAM and to TACE16: the worked examples, every letter of the tables, the reordering of the
// vowel signs, composed and decomposed input, and the characters TAM cannot show.
#include "tamil/tamil_convert.h"
#include "tamil/tamil_job.h"
#include "tamil/tamil_tables.h"

#include <QString>
#include <gtest/gtest.h>
#include <vector>

using namespace mergix;

namespace {

// Turns bare code points into a QString, in the given order and without normalising them, so a
// decomposed sequence reaches the converter still decomposed. A code point above 0xFFFF is
// appended as two QChars: 0x1F600 adds 2 to the length, which matters where a test slices its
// input by index.
QString text(std::initializer_list<char32_t> code_points) {
    QString s;
    for (char32_t c : code_points) {
        s.append(QString::fromUcs4(&c, 1));
    }
    return s;
}

// Runs the TAM converter and keeps just its bytes; tests that need the count of replaced
// characters call tau_tam directly. The cast to uchar matters because char may be signed: byte
// 0xE8 would become -24 and not match the 232 in the tables. The false leaves a leading byte-order
// mark in the input.
std::vector<int> tam(const QString& input, tam_punctuation p = tam_punctuation::mac_roman) {
    std::vector<int> out;
    for (const char b : tau_tam(input, false, p).bytes) {
        out.push_back(uchar(b));
    }
    return out;
}

// Goes through toUcs4 so that a surrogate pair counts as one number, which keeps the lists
// comparable character by character.
std::vector<int> codes(const QString& converted) {
    std::vector<int> out;
    for (char32_t c : converted.toUcs4()) {
        out.push_back(int(c));
    }
    return out;
}

// The TACE16 counterpart of tam(), also with mark skipping off. The result holds code points and
// not bytes, so values such as 0xE211 stay whole.
std::vector<int> tace(const QString& input) {
    return codes(tau_tac(input, false));
}

// One input with the result expected from both converters: tam holds byte values, tace holds code
// points. The two lists often differ in length, since one TACE16 code can stand for a syllable
// that takes up to three TAM glyphs.
struct worked {
    const char* name;
    QString input;
    std::vector<int> tam;
    std::vector<int> tace;
};

TEST(TamilConvert, WorkedExamples) {
    // The expected lists are in output order, not in input order. For "ko" the input is letter
    // then sign, but TAM writes 170 before the letter 232 and 163 after it, while TACE16 has the
    // single code 0xE21A. The "kssa" and "sri" rows check how far the converter looks ahead:
    // 0x0BB8 0x0BCD 0x0BB0 becomes one glyph, 255, only if 0x0BC0 follows; with 0x0BBF it falls
    // back to 118 and 75.
    const std::vector<worked> cases = {
        {"ka", text({0x0B95}), {232}, {0xE211}},
        {"kaa", text({0x0B95, 0x0BBE}), {232, 163}, {0xE212}},
        {"ki", text({0x0B95, 0x0BBF}), {65}, {0xE213}},
        {"k virama", text({0x0B95, 0x0BCD}), {130}, {0xE210}},
        {"ke: sign before", text({0x0B95, 0x0BC6}), {170, 232}, {0xE217}},
        {"ko: two parts", text({0x0B95, 0x0BCA}), {170, 232, 163}, {0xE21A}},
        {"kau", text({0x0B95, 0x0BCC}), {170, 232, 247}, {0xE21C}},
        {"tamil", text({0x0BA4, 0x0BAE, 0x0BBF, 0x0BB4, 0x0BCD}), {238, 73, 155}, {0xE271, 0xE2A3, 0xE2F0}},
        {"a", text({0x0B85}), {220}, {0xE201}},
        {"au vowel", text({0x0B94}), {229, 247}, {0xE20C}},
        {"aytham", text({0x0B83}), {231}, {0xE20D}},
        {"kssa", text({0x0B95, 0x0BCD, 0x0BB7}), {254}, {0xE381}},
        {"kssa i", text({0x0B95, 0x0BCD, 0x0BB7, 0x0BBF}), {86}, {0xE383}},
        {"kssa e", text({0x0B95, 0x0BCD, 0x0BB7, 0x0BC6}), {170, 254}, {0xE387}},
        {"kssa u", text({0x0B95, 0x0BCD, 0x0BB7, 0x0BC1}), {254, 167}, {0xE385}},
        {"kssa aa", text({0x0B95, 0x0BCD, 0x0BB7, 0x0BBE}), {254, 163}, {0xE382}},
        {"kssa virama", text({0x0B95, 0x0BCD, 0x0BB7, 0x0BCD}), {122}, {0xE380}},
        {"kssa then vowel", text({0x0B95, 0x0BCD, 0x0BB7, 0x0B85}), {254, 220}, {0xE381, 0xE201}},
        {"kssa then ssa", text({0x0B95, 0x0BCD, 0x0BB7, 0x0BB7}), {254, 251}, {0xE381, 0xE351}},
        {"text ends in k virama", text({0x0B85, 0x0B95, 0x0BCD}), {220, 130}, {0xE201, 0xE210}},
        {"sri", text({0x0BB8, 0x0BCD, 0x0BB0, 0x0BC0}), {255}, {0xE38D}},
        {"sri with sha", text({0x0BB6, 0x0BCD, 0x0BB0, 0x0BC0}), {255}, {0xE38D}},
        {"sa virama ra at end", text({0x0BB8, 0x0BCD, 0x0BB0}), {118, 243}, {0xE360, 0xE2C1}},
        {"sa virama ri", text({0x0BB8, 0x0BCD, 0x0BB0, 0x0BBF}), {118, 75}, {0xE360, 0xE2C3}},
        {"su", text({0x0BB8, 0x0BC1}), {250, 167}, {0xE365}},
        {"ji", text({0x0B9C, 0x0BBF}), {84}, {0xE333}},
        {"sa alone", text({0x0BB8}), {250}, {0xE361}},
        {"tti", text({0x0B9F, 0x0BBF}), {174}, {0xE253}},
        {"ttii", text({0x0B9F, 0x0BC0}), {175}, {0xE254}},
        {"ttu", text({0x0B9F, 0x0BC1}), {180}, {0xE255}},
        {"final ra", text({0x0BB0}), {243}, {0xE2C1}},
        {"lone aa", text({0x0BBE}), {163}, {0x0BBE}},
        {"lone virama", text({0x0BCD}), {162}, {0x0BCD}},
        {"latin and line ends",
         QStringLiteral("A b1\r\n"),
         {65, 32, 98, 49, 13, 10},
         {65, 32, 98, 49, 13, 10}},
        {"copyright", text({0x00A9}), {169}, {0x00A9}},
        {"empty", QString(), {}, {}},
        {"a couplet",
         QString::fromUtf8("அகர முதல எழுத்தெல்லாம் ஆதி பகவன் முதற்றே உலகு"),
         {220, 232, 243, 32,  186, 238, 244, 32, 226, 191, 136, 170, 238, 153, 244, 163, 139, 32,
          221, 70,  32,  240, 232, 245, 161, 32, 186, 238, 159, 171, 248, 32,  224, 244, 176},
         {0xE201, 0xE211, 0xE2C1, 32,     0xE2A5, 0xE271, 0xE2D1, 32,     0xE207, 0xE2F5, 0xE270,
          0xE277, 0xE2D0, 0xE2D2, 0xE2A0, 32,     0xE202, 0xE273, 32,     0xE291, 0xE211, 0xE2E1,
          0xE320, 32,     0xE2A5, 0xE271, 0xE310, 0xE318, 32,     0xE205, 0xE2D1, 0xE215}},
    };
    // Both conversions are checked even if the first one fails, and the row's name is printed to
    // tell which example it was.
    for (const worked& c : cases) {
        EXPECT_EQ(tam(c.input), c.tam) << c.name;
        EXPECT_EQ(tace(c.input), c.tace) << c.name;
    }
}

// Transcribed from the code charts: Unicode letter, then TAM alone, with virama, I, II, U, UU.
struct consonant_row {
    char32_t letter;
    // Each of these six forms is a single glyph in TAM. The codes have gaps, so they can't be
    // computed from one another: the virama forms run from 130 to 140 and then jump to 152.
    int alone, virama, i, ii, u, uu;
};

// The order of the rows is part of the data, because the test below derives the TACE16 code from
// the row index. It is not code point order: 0x0BB5 comes before 0x0BB4, and 0x0BA9 is last.
// Moving or inserting a row shifts the expected codes of the rows after it.
const std::vector<consonant_row>& consonants() {
    // Built once, on the first call, so the reference stays valid and calling the function inside
    // a loop condition costs no copy.
    static const std::vector<consonant_row> rows = {
        {0x0B95, 232, 130, 65, 87, 176, 195},   {0x0B99, 233, 131, 66, 88, 177, 196},
        {0x0B9A, 234, 132, 67, 89, 178, 197},   {0x0B9E, 235, 133, 68, 90, 179, 198},
        {0x0B9F, 236, 134, 174, 175, 180, 199}, {0x0BA3, 237, 135, 69, 97, 181, 200},
        {0x0BA4, 238, 136, 70, 98, 182, 201},   {0x0BA8, 239, 137, 71, 99, 184, 203},
        {0x0BAA, 240, 138, 72, 100, 185, 204},  {0x0BAE, 241, 139, 73, 101, 186, 205},
        {0x0BAF, 242, 140, 74, 102, 187, 206},  {0x0BB0, 243, 152, 75, 103, 188, 207},
        {0x0BB2, 244, 153, 76, 104, 189, 214},  {0x0BB5, 245, 154, 77, 105, 190, 215},
        {0x0BB4, 246, 155, 78, 106, 191, 216},  {0x0BB3, 247, 156, 79, 107, 192, 217},
        {0x0BB1, 248, 159, 80, 108, 193, 218},  {0x0BA9, 249, 161, 81, 109, 194, 219},
    };
    return rows;
}

// The vowel signs in TACE16 digit order 2 to 12.
const char32_t signs[] = {0x0BBE, 0x0BBF, 0x0BC0, 0x0BC1, 0x0BC2, 0x0BC6,
                          0x0BC7, 0x0BC8, 0x0BCA, 0x0BCB, 0x0BCC};

// Checks 13 forms of every row: the letter alone, with virama, and with each of the 11 signs.
TEST(TamilConvert, EveryConsonantWithEverySign) {
    for (std::size_t k = 0; k < consonants().size(); ++k) {
        const consonant_row& r = consonants()[k];
        // Each consonant owns 16 consecutive codes. Row 4, the letter 0x0B9F, starts at 0xE210 +
        // 64 = 0xE250, which agrees with 0xE253 for "tti" in the worked examples.
        const int base = 0xE210 + 16 * int(k);
        // Entry s here belongs to signs[s], so the two lists must keep the same order and length.
        // I, II, U and UU melt into one glyph. The signs 170, 171 and 172 stand before the letter,
        // and the two-part signs enclose it.
        const std::vector<std::vector<int>> tam_forms = {{r.alone, 163},
                                                         {r.i},
                                                         {r.ii},
                                                         {r.u},
                                                         {r.uu},
                                                         {170, r.alone},
                                                         {171, r.alone},
                                                         {172, r.alone},
                                                         {170, r.alone, 163},
                                                         {171, r.alone, 163},
                                                         {170, r.alone, 247}};
        // Within a row's 16 codes the last hex digit gives the form: 0 is the letter with virama
        // and 1 is the letter with its inherent vowel. For TAM the two come straight from the row.
        EXPECT_EQ(tam(text({r.letter})), std::vector<int>{r.alone}) << k;
        EXPECT_EQ(tam(text({r.letter, 0x0BCD})), std::vector<int>{r.virama}) << k;
        EXPECT_EQ(tace(text({r.letter})), std::vector<int>{base + 1}) << k;
        EXPECT_EQ(tace(text({r.letter, 0x0BCD})), std::vector<int>{base}) << k;
        for (std::size_t s = 0; s < std::size(signs); ++s) {
            EXPECT_EQ(tam(text({r.letter, signs[s]})), tam_forms[s]) << k << " sign " << s;
            // The signs start at digit 2, so s = 0 gives base + 2 and s = 10 gives base + 12, for
            // example 0xE21C for the first row.
            EXPECT_EQ(tace(text({r.letter, signs[s]})), std::vector<int>{base + 2 + int(s)})
                << k << " sign " << s;
        }
    }
}

TEST(TamilConvert, EveryVowelSymbolAndGrantha) {
    // Listed in TACE16 order, because the expected code is 0xE201 plus the index: the last entry,
    // v = 11, must be 0xE20C. That last vowel is also the one with two TAM glyphs, 229 and 247.
    const std::vector<std::pair<char32_t, std::vector<int>>> vowels = {
        {0x0B85, {220}}, {0x0B86, {221}}, {0x0B87, {222}}, {0x0B88, {223}},
        {0x0B89, {224}}, {0x0B8A, {225}}, {0x0B8E, {226}}, {0x0B8F, {227}},
        {0x0B90, {228}}, {0x0B92, {229}}, {0x0B93, {230}}, {0x0B94, {229, 247}}};
    for (std::size_t v = 0; v < vowels.size(); ++v) {
        EXPECT_EQ(tam(text({vowels[v].first})), vowels[v].second) << v;
        EXPECT_EQ(tace(text({vowels[v].first})), std::vector<int>{0xE201 + int(v)}) << v;
    }
    // These symbols have a TAM code but no separate TACE16 code, so the loop expects the Unicode
    // value itself from the second converter.
    const std::vector<std::pair<char32_t, int>> symbols = {{0x0BF3, 115}, {0x0BF4, 116}, {0x0BF5, 117},
                                                           {0x0BF9, 150}, {0x0BF8, 151}, {0x0BFA, 173},
                                                           {0x0BF6, 208}, {0x0BF7, 209}};
    for (const auto& [symbol, code] : symbols) {
        EXPECT_EQ(tam(text({symbol})), std::vector<int>{code});
        EXPECT_EQ(tace(text({symbol})), std::vector<int>{int(symbol)}) << "symbols pass through TACE16";
    }
    // Grantha: letter, TAM alone, virama, I, II, TACE16 row.
    struct grantha {
        char32_t letter;
        // tace_row is the code without its last hex digit. Multiplying by 16 puts the digit back
        // as 0: 0xE36 * 16 = 0xE360, the virama form.
        int alone, virama, i, ii, tace_row;
    };
    const std::vector<grantha> granthas = {{0x0BB8, 250, 118, 82, 110, 0xE36},
                                           {0x0BB7, 251, 119, 83, 111, 0xE35},
                                           {0x0B9C, 252, 120, 84, 112, 0xE33},
                                           {0x0BB9, 253, 121, 85, 113, 0xE37}};
    for (const grantha& g : granthas) {
        const std::vector<std::vector<int>> forms = {
            {g.alone, 163},     {g.i},          {g.ii},         {g.alone, 167},      {g.alone, 168},
            {170, g.alone},     {171, g.alone}, {172, g.alone}, {170, g.alone, 163}, {171, g.alone, 163},
            {170, g.alone, 247}};
        EXPECT_EQ(tam(text({g.letter})), std::vector<int>{g.alone});
        EXPECT_EQ(tam(text({g.letter, 0x0BCD})), std::vector<int>{g.virama});
        EXPECT_EQ(tace(text({g.letter})), std::vector<int>{g.tace_row * 16 + 1});
        EXPECT_EQ(tace(text({g.letter, 0x0BCD})), std::vector<int>{g.tace_row * 16});
        for (std::size_t s = 0; s < std::size(signs); ++s) {
            EXPECT_EQ(tam(text({g.letter, signs[s]})), forms[s]) << int(g.letter) << " sign " << s;
            // For 0x0BB8 with sign U, s is 3 and the code is 0xE360 + 2 + 3 = 0xE365, the same as
            // "su" in the worked examples.
            EXPECT_EQ(tace(text({g.letter, signs[s]})), std::vector<int>{g.tace_row * 16 + 2 + int(s)});
        }
    }
}

// ஶ has a TACE16 row of its own (E34x, between ஜ and ஷ in the chart) but no TAM glyph.
TEST(TamilConvert, ShaHasItsTace16RowAndIsReplacedInTam) {
    // The digits follow the same scheme as in the other rows: 1 alone, 0 with virama, 3 with I,
    // and C (12) with the last sign.
    EXPECT_EQ(tace(text({0x0BB6})), std::vector<int>{0xE341});
    EXPECT_EQ(tace(text({0x0BB6, 0x0BCD})), std::vector<int>{0xE340});
    EXPECT_EQ(tace(text({0x0BB6, 0x0BBF})), std::vector<int>{0xE343});
    EXPECT_EQ(tace(text({0x0BB6, 0x0BCC})), std::vector<int>{0xE34C});

    // The vowel in front shows that conversion goes on around the missing letter and that
    // first_unknown counts from 1: 0x0B85 is character 1 and gives 0xDC, 0x0BB6 is character 2 and
    // gives the question mark.
    const tam_conversion alone = tau_tam(text({0x0B85, 0x0BB6}), false, tam_punctuation::mac_roman);
    EXPECT_EQ(alone.bytes, QByteArray("\xDC?"));
    EXPECT_EQ(alone.unknown, 1);
    EXPECT_EQ(alone.first_unknown, 2);
    // With a sign the whole syllable is one replacement: no index past the five-row ligature tables.
    for (char32_t sign : {char32_t(0x0BCD), char32_t(0x0BBF), char32_t(0x0BC0), char32_t(0x0BC1)}) {
        // The sign is consumed together with its letter. If it were converted by itself, a second
        // byte such as 162 for the virama would follow the question mark.
        const tam_conversion r = tau_tam(text({0x0BB6, sign}), false, tam_punctuation::mac_roman);
        EXPECT_EQ(r.bytes, QByteArray("?"));
        EXPECT_EQ(r.unknown, 1);
    }
}

TEST(TamilConvert, DecomposedInputConvertsLikeComposed) {
    // Left is the sign typed as two code points, right its single composed code point. The last
    // pair puts the split sign inside a word, so text after it must stay aligned too.
    const std::vector<std::pair<QString, QString>> pairs = {
        {text({0x0B95, 0x0BC6, 0x0BBE}), text({0x0B95, 0x0BCA})}, // ொ
        {text({0x0B95, 0x0BC7, 0x0BBE}), text({0x0B95, 0x0BCB})}, // ோ
        {text({0x0B95, 0x0BC6, 0x0BD7}), text({0x0B95, 0x0BCC})}, // ௌ
        {text({0x0B92, 0x0BD7}), text({0x0B94})},                 // ஔ
        {text({0x0BA4, 0x0BC6, 0x0BBE, 0x0BB2, 0x0BCD}), text({0x0BA4, 0x0BCA, 0x0BB2, 0x0BCD})},
    };
    for (const auto& [decomposed, composed] : pairs) {
        EXPECT_EQ(tam(decomposed), tam(composed));
        EXPECT_EQ(tace(decomposed), tace(composed));
    }
    // The loop above only shows that both forms agree; this fixed value rules out that they agree
    // on a wrong result.
    EXPECT_EQ(tace(text({0x0B95, 0x0BC6, 0x0BBE})), std::vector<int>{0xE21A});

    // Long texts are normalised in chunks; with and without white space they still convert alike.
    for (const QString& gap : {QStringLiteral(" "), QString()}) {
        // With the space the decomposed text has 12000 QChars, without it 9000 and no white space
        // at which a chunk could end. A cut between 0x0BC6 and 0x0BBE would then leave two
        // separate signs where the composed text has one.
        const QString decomposed = (text({0x0B95, 0x0BC6, 0x0BBE}) + gap).repeated(3000);
        const QString composed = (text({0x0B95, 0x0BCA}) + gap).repeated(3000);
        EXPECT_EQ(tam(decomposed), tam(composed));
        EXPECT_EQ(tace(decomposed), tace(composed));
    }
}

TEST(TamilConvert, LoneTwoPartSignsAreTheirGlyphsNotNul) {
    // Without a letter to enclose, the two halves are written next to each other, in the order
    // they would have around it: 170 and then 163. A sign with one part gives one byte.
    EXPECT_EQ(tam(text({0x0BCA})), (std::vector<int>{170, 163}));
    EXPECT_EQ(tam(text({0x0BCB})), (std::vector<int>{171, 163}));
    EXPECT_EQ(tam(text({0x0BCC})), (std::vector<int>{170, 247}));
    EXPECT_EQ(tam(text({0x0BC6})), (std::vector<int>{170}));
}

TEST(TamilConvert, UnknownCharactersAreReplacedAndCounted) {
    // Tamil digit one, OM, a Devanagari letter and an emoji: none has a TAM code.
    const QString input = QStringLiteral("a") + text({0x0BE7, 0x0B95, 0x0BD0, 0x0915, 0x1F600});
    const tam_conversion r = tau_tam(input, false, tam_punctuation::windows_latin1);
    EXPECT_EQ(r.bytes, QByteArray("a?\xE8???"));
    EXPECT_EQ(r.unknown, 4);
    EXPECT_EQ(r.first_unknown, 2);
    EXPECT_FALSE(r.bytes.contains('\0'));
    // Only the QChar at index 2, the Tamil letter, is exchanged for its TACE16 code. Slicing by
    // index works here because the character made of two QChars comes last.
    EXPECT_EQ(tace(input), codes(input.left(2) + QChar(0xE211) + input.mid(3)))
        << "TACE16 is Unicode: what it has no code for passes unchanged";

    auto converted = convert_text({.input = input, .target = QStringLiteral("TAM")});
    ASSERT_TRUE(converted);
    EXPECT_EQ(
        conversion_report(*converted),
        QStringLiteral("Characters without a TAM code: 4, written as \"?\" (the first at character 2)."));
    // A conversion that lost nothing reports an empty string, not a count of 0.
    EXPECT_EQ(
        conversion_report(*convert_text({.input = QStringLiteral("x"), .target = QStringLiteral("TAM")})),
        QString());
}

TEST(TamilConvert, PunctuationFollowsTheFileEncoding) {
    const QString quotes = text({0x2018, 0x2019, 0x201C, 0x201D, 0x00B7, 0x00A9, 0x2022});
    EXPECT_EQ(tam(quotes, tam_punctuation::mac_roman), (std::vector<int>{212, 213, 210, 211, 165, 169, 165}));
    EXPECT_EQ(tam(quotes, tam_punctuation::windows_latin1),
              (std::vector<int>{145, 146, 147, 148, 149, 169, 149}));
    // The names are accepted in lower case as well as in the mixed case used elsewhere. UTF8,
    // which is neither of the two 8-bit encodings, uses the Windows set.
    EXPECT_EQ(punctuation_for(QStringLiteral("macroman")), tam_punctuation::mac_roman);
    EXPECT_EQ(punctuation_for(QStringLiteral("UTF8")), tam_punctuation::windows_latin1);
    EXPECT_EQ(punctuation_for(QStringLiteral("WindowsLatin1")), tam_punctuation::windows_latin1);
}

TEST(TamilConvert, ByteOrderMarkIsSkippedOnlyForUtf16Input) {
    const QString input = QChar(0xFEFF) + text({0x0B95});
    EXPECT_EQ(tau_tam(input, true, tam_punctuation::mac_roman).bytes, QByteArray("\xE8"));
    EXPECT_EQ(codes(tau_tac(input, true)), std::vector<int>{0xE211});
    // The mark read with its bytes swapped, 0xFFFE, is dropped as well.
    EXPECT_EQ(codes(tau_tac(QChar(0xFFFE) + text({0x0B95}), true)), std::vector<int>{0xE211});
    // With the flag off the mark is ordinary input: TACE16 passes it through, while TAM has no
    // code for it, so below it becomes a question mark and is counted.
    EXPECT_EQ(codes(tau_tac(input, false)), (std::vector<int>{0xFEFF, 0xE211}));
    const tam_conversion kept = tau_tam(input, false, tam_punctuation::mac_roman);
    EXPECT_EQ(kept.bytes, QByteArray("?\xE8"));
    EXPECT_EQ(kept.unknown, 1);

    // Here nobody passes the flag: convert_text has to derive it from the name of the input
    // encoding, given in lower case.
    auto via_request = convert_text(
        {.input = input, .target = QStringLiteral("TACE"), .in_file_encoding = QStringLiteral("utf16")});
    ASSERT_TRUE(via_request);
    EXPECT_EQ(codes(via_request->screen_text), std::vector<int>{0xE211});
}

TEST(TamilConvert, ProgressReportsAboutAHundredTimes) {
    QString input;
    for (int i = 0; i < 250; ++i) {
        input += QLatin1Char('a');
    }
    std::vector<qsizetype> seen;
    // Records each position and returns true every time; the total must stay the input length in
    // every call.
    const convert_progress record = [&seen](qsizetype done, qsizetype total) {
        EXPECT_EQ(total, 250);
        seen.push_back(done);
        return true;
    };
    static_cast<void>(tau_tac(input, false, record));
    // One report for every second character makes 250 / 2 = 125 calls, at 0, 2, 4 and so on to
    // 248. The last one is below the total, so a receiver can't rely on seeing done reach total.
    ASSERT_EQ(seen.size(), 125u); // every second character
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 248);
}

TEST(TamilConvert, Bit16AndTheTables) {
    // bit16 reads exactly four hex digits in either case. Three digits, or a character that is no
    // hex digit, give U+FFFD instead of a partly read value.
    EXPECT_EQ(bit16(u"feff"), QChar(0xFEFF));
    EXPECT_EQ(bit16(u"e212"), QChar(0xE212));
    EXPECT_EQ(bit16(u"E20D"), QChar(0xE20D));
    EXPECT_EQ(bit16(u"e21"), QChar(QChar::ReplacementCharacter));
    EXPECT_EQ(bit16(u"e2g1"), QChar(QChar::ReplacementCharacter));

    const tamil_tables& t = tamil_encoding_tables();
    // The two punctuation tables must keep equal lengths, and the U and UU tables have 18 rows,
    // one for each consonant listed above.
    EXPECT_EQ(t.tau_p.size(), 87u);
    EXPECT_EQ(t.tam_p.size(), 87u);
    EXPECT_EQ(t.tam_u.size(), 18u);
    EXPECT_EQ(t.tam_uu.size(), 18u);
    // find_row returns the index of the row with that key, or -1. The keys are decimal here: 183
    // is 0x00B7 and 8216 is 0x2018. The letter A, 65, has no row.
    EXPECT_EQ(find_row(t.tau_p, 183), 79);
    EXPECT_EQ(find_row(t.tau_p, 8216), 75);
    EXPECT_EQ(find_row(t.tau_p, 169), 81);
    EXPECT_EQ(find_row(t.tau_p, 65), -1);
    EXPECT_EQ(find_row(t.tau_mv, 0x0BCD), 0);
    // Since -1 is a key in this table as well as the result for "not found", a failed lookup
    // passed on as a key would match row 1.
    EXPECT_EQ(find_row(t.tau_mv, -1), 1) << "the inherent vowel's key only matches itself";
    EXPECT_EQ(find_row(t.tau_gv, 0x0B95), -1);
    EXPECT_EQ(find_row(t.tau_gv, 2967), 4);
    EXPECT_EQ(encoding_list(), (QStringList{"TAM", "UNICODE", "TACE"}));
}

} // namespace
