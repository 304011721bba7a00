// The text function language: one table per family of functions, the evaluator's call syntax, the older
// forms, the unique random values and the bounds.
#include "base/text_helpers.h"
#include "job/text_functions.h"

#include <QSet>
#include <gtest/gtest.h>
#include <map>

using namespace mergix;

namespace {

struct evaluation {
    function_context context;
    std::mt19937_64 random{7};
    QStringList problems;
    evaluation() {
        context.random = &random;
        context.problem = [this](const QString& p) { problems.append(p); };
    }
    QString operator()(const char* text) { return call_function(QString::fromUtf8(text), context); }
};

struct text_case {
    const char* text;
    const char* value;
};

void expect_table(std::initializer_list<text_case> cases, evaluation& eval) {
    for (const text_case& c : cases) {
        EXPECT_EQ(eval(c.text), QString::fromUtf8(c.value)) << c.text;
    }
}

void expect_table(std::initializer_list<text_case> cases) {
    evaluation eval;
    expect_table(cases, eval);
    EXPECT_TRUE(eval.problems.isEmpty()) << eval.problems.join('\n').toStdString();
}

} // namespace

TEST(TextFunctions, CallSyntaxInnermostFirst) {
    expect_table({
        {"abc", "abc"},
        {"a{b}c", "a{b}c"},
        {"a@@b", "a@@b"},
        {"x@@upper{abc}y", "xABCy"},
        {"@@upper{}", ""},
        {"@@upper{@@left{abcdef~3}}", "ABC"},
        {"@@upper{a}-@@lower{B}", "A-b"},
        {"@@UPPER{abc}@@Upper{d}", "ABCD"},
        {"@@ upper{abc}", "@@ upper{abc}"},
        {"@@upper {abc}", "@@upper {abc}"},
        {"@@upper{a~b}", "A~B"},
        {"@@upper{ a }", " A "},
        {"a}@@upper{b}", "a}@@upper{b}"},
        {"@@upper abc}", "@@upper abc}"},
        {"@@{abc}", "@@{abc}"},
        {"@@upper{a} @@asc{b} @@lower{C}", "A @@asc{b} @@lower{C}"},
        {"@@randomd{1} @@upper{a}", "@@randomd{1} @@upper{a}"},
        {"@@upper{a@@b}", "@@upper{a@@b}"},
        {"@@@upper{a}", "@A"},
        {"@@upper{a{b}", "A{B"},
        {"@@chr{64}@upper{a}", "A"},
        {"@@upper{@@chr{125}x}", "x}"},
        {"@@right{abc}", ""},
        {"@@upper{@@lower{@@title{aBC dEF}}}", "ABC DEF"},
        {"@@left{@@mid{@@replace{a-b-c~-~}~2~2}~1}", "b"},
    });
}

TEST(TextFunctions, TextAndCharacterFunctions) {
    expect_table({
        {"@@right{abcdef~2}", "ef"},
        {"@@right{abc~5}", "abc"},
        {"@@right{abcdef~2.9}", "ef"},
        {"@@right{abcdef~2~9}", "ef"},
        {"@@right{abc~-1}", ""},
        {"@@left{abcdef~2}", "ab"},
        {"@@left{abc~x}", ""},
        {"@@left{€uro~1}", "€"},
        {"@@left{𝄞ab~2}", "𝄞a"}, // a character outside the basic plane counts once
        {"@@mid{abcdef~2~3}", "bcd"},
        {"@@mid{abcdef~5~10}", "ef"},
        {"@@mid{abc~9~2}", ""},
        {"@@mid{abcdef~2}", ""},
        {"@@mid{abcdef~0~2}", "ab"},
        {"@@field{a,b,c~,~2}", "b"},
        {"@@field{a,,c~,~2}", ""},
        {"@@field{a,b,c~,~4}", ""},
        {"@@field{a--b~--~2}", "b"},
        {"@@field{abc~,~1}", "abc"},
        {"@@field{a,b~,~0}", ""},
        {"@@replace{Hello World~o~0}", "Hell0 W0rld"},
        {"@@replace{aAa~a~b}", "bbb"},
        {"@@replace{a~b~c~d}", "a"},
        {"@@replace{abcb~b}", "ac"},
        {"@@replace{aaa~aa~a}", "aa"},
        {"@@replace{abc~~x}", "abc"},
        {"@@title{hELLO wORLD}", "Hello World"},
        {"@@lower{ÀB}", "àb"},
        {"@@chr{65}", "A"},
        {"@@chr{65.9}", "A"},
        {"@@chr{9}", "\t"},
        {"@@chr{8364}", "€"},
        {"@@chr{-1}", ""},
        {"@@chr{55296}", ""},
        {"@@chr_hex{20AC}", "€"},
        {"@@chr_hex{41}", "A"},
        {"@@chr_hex{0041}", "A"},
        {"@@chr_hex{a}", "\n"},
        {"@@chr_hex{ff}", "ÿ"},
        {"@@chr_hex{}", ""},
        {"@@chr_hex{10041}", ""},
        {"@@chr_hex{4G}", ""},
        {"@@asc_hex{AB}", "65"},
        {"@@asc_hex{€}", "8364"},
        {"@@asc_hex{}", ""},
        {"@@hex{AB}", "41"},
        {"@@hex{ }", "20"},
        {"@@hex{€}", "20AC"},
        {"[@@trim{  a b  }]", "[a b]"},
        {"[@@ltrim{  a b  }]", "[a b  ]"},
        {"[@@rtrim{  a b  }]", "[  a b]"},
        {"[@@trim{\ta\t}]", "[a]"},
        {"[@@single_space{a   b}]", "[a b]"},
        {"[@@single_space{ a \t b  }]", "[ a \t b ]"},
        {"@@no_space{a b c}", "abc"},
        {"@@no_space{a\tb}", "a\tb"},
        {"@@reverse_text{abc}", "cba"},
        {"[@@reverse_text{}]", "[]"},
        {"@@in_words{1234567}", "Twelve Lakhs Thirty Four Thousand Five Hundred Sixty Seven"},
        {"@@in_words{100000}", "One Lakh"},
        {"@@in_words{200000000}", "Twenty Crores"},
        {"@@in_words{1000000000}", "One Billion"},
        {"@@in_words{105}", "One Hundred Five"},
        {"@@in_words{-12.5}", "Minus Twelve Point Five Zero"},
        {"@@in_words{12.344}", "Twelve Point Three Four"},
        {"[@@in_words{0.25}]", "[ Point Two Five]"}, // kept: stored jobs print the leading blank
        {"@@in_words{1,234}", "One"},
        {"@@in_words{abc}", "Zero"},
        {"@@in_words{}", "Zero"},
        {"@@in_words_upper{21}", "TWENTY ONE"},
        {"@@in_words_lower{21}", "twenty one"},
        {"@@in_words_lower{0}", "zero"},
        {"@@in_digits{2024}", "Two Zero Two Four"},
        {"@@in_digits_upper{12.5}", "ONE TWO POINT FIVE"},
        {"@@in_digits_lower{1,5}", "one comma five"},
        {"@@in_digits{007}", "Zero Zero Seven"},
        {"@@in_digits{000}", "Zero"},
        {"@@in_digits{-7}", "Zero Seven"},
        {"@@in_digits{1 2}", "One Zero Two"},
    });
    evaluation eval;
    EXPECT_EQ(eval("@@date{}"), today_text());
    EXPECT_EQ(eval("@@date{xyz}"), today_text());
    EXPECT_EQ(eval("@@date{}").size(), 10);
}

TEST(TextFunctions, ConditionsCompareTexts) {
    expect_table({
        {"@@if{Paris=paris~yes~no}", "yes"},
        {"@@if{ a = a ~yes~no}", "yes"},
        {"@@if{a<>A~yes~no}", "no"},
        {"@@if{10>9~yes~no}", "no"}, // kept: numbers compare as texts
        {"@@if{2=2.0~yes~no}", "no"},
        {"@@if{7=007~yes~no}", "no"},
        {"@@if{x>y=z~yes~no}", "no"}, // "=" comes first in the table: "x>y" against "z"
        {"@@if{x>y=x>y~yes~no}", "yes"},
        {"@@if{b=>a~yes~no}", "yes"},
        {"@@if{b>=a~yes~no}", "yes"},
        {"@@if{a=<b~yes~no}", "yes"},
        {"@@if{a<=a~yes~no}", "yes"},
        {"@@if{b<a~yes~no}", "no"},
        {"@@if{ab>a~yes~no}", "yes"}, // a beginning comes first
        {"@@if{a=b=a~yes~no}", "no"},
        {"@@if{=~yes~no}", "yes"},
        {"@@if{<b~yes~no}", "yes"},
        {"[@@if{a=a~ yes ~no}]", "[ yes ]"},
        {"[@@if{a=b~yes}]", "[]"},
        {"@@if{a=a~yes~no~other}", "yes"},
        {"@@if{@@upper{a}=A~@@lower{Y}~n}", "y"},
    });
}

TEST(TextFunctions, ConditionWithoutOperatorEndsTheEvaluation) {
    evaluation eval;
    EXPECT_EQ(eval("@@upper{a} @@if{abc~yes~no} @@upper{b}"), "A @@if{abc~yes~no} @@upper{b}");
    EXPECT_EQ(eval("@@if{}"), "@@if{}");
    EXPECT_EQ(eval("@@upper{@@if{x~y}}"), "@@upper{@@if{x~y}}");
}

TEST(TextFunctions, ArithmeticAndFormats) {
    expect_table({
        {"@@sum{1.5~2.25}", "3.75"},
        {"@@sum{2~abc~3}", "5"},
        {"@@sum{2~~3}", "5"},
        {"@@sum{}", "0"},
        {"@@sum{0.1~0.2}", "0.30000000000000004"},
        {"@@mul{2~3~0.5}", "3"},
        {"@@mul{2~}", "0"},
        {"@@div{100~4~5}", "5"},
        {"@@div{8}", "8"},
        {"@@div{1~4}", "0.25"},
        {"@@div{0~0}", "NaN"},
        {"@@div{1~0}", "INF"},
        {"@@div{-1~0}", "-INF"},
        {"@@div{}", "0"},
        {"@@mod{7~3}", "1"},
        {"@@mod{-7~3}", "-1"},
        {"@@mod{7~-3}", "1"},
        {"@@mod{7.9~2.5}", "1"},
        {"@@mod{7~0}", "0"},
        {"@@mod{7}", "0"},
        {"@@mod{7~3~5}", "1"},
        {"@@mod{-9000000000000000000~-1}", "0"},
        {"@@abs{-2.5}", "2.5"},
        {"@@abs{-5~3}", "5"},
        {"@@abs{x}", "0"},
        {"@@min{3~1~2}", "1"},
        {"@@min{2.50~2.5}", "2.50"},
        {"@@min{5~abc}", "abc"},
        {"[@@min{3~}]", "[]"},
        {"[@@min{}]", "[]"},
        {"@@max{1~10~9}", "10"},
        {"@@max{abc~0}", "abc"},
        {"@@max{-1~abc}", "abc"},
        {"@@max{ 2~1}", " 2"},
        {"@@format{3.26~2~1}", "03.2"},
        {"@@format{3.26~2~1~}", "03.2"},
        {"@@format{3.26~2~1~x}", "03.2"},
        {"@@format{3.26~2~3}", "03.260"},
        {"@@format{-2.5~1~2}", "-2.50"},
        {"@@format{-0.5~1~1}", "-0.5"},
        {"@@format{5~2~2}", "05.00"},
        {"@@format{7~3~0}", "007"},
        {"@@format{1234.5~2~0}", "1234"},
        {"@@format{0.999~1~2}", "0.99"},
        {"@@format{12~2~0.5}", "12."},
        {"@@format{3.26~2~1~r}", "03.3"},
        {"@@format{0.999~1~2~r}", "1.00"},
        {"@@format{0.999~1~2~R}", "1.00"},
        {"@@format{-3.7~2~0~r}", "-04"},
        {"@@format{7~3~0~r}", "007"},
        {"@@format{5~1~2~r}", "5.00"},
        {"@@format{3.26~2~1~r }", "03.2"},
        {"@@format{2.5~1~0~r}", "3"},
        {"@@format{-0.001~1~2~r}", "0.00"},
        {"@@format{@@sum{1~2}~4~1~r}", "0003.0"},
    });
}

TEST(TextFunctions, RandomValuesHaveTheirShape) {
    evaluation eval;
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString r = eval("@@randomr{-3~3}");
        const int v = r.toInt();
        EXPECT_TRUE(v >= -3 && v <= 3) << r.toStdString();
        seen.insert(r);
        const int cut = eval("@@randomr{1.9~5.9}").toInt();
        EXPECT_TRUE(cut >= 1 && cut <= 5) << cut;
        const QString n = eval("@@randomn{6}");
        EXPECT_EQ(n.size(), 6);
        EXPECT_TRUE(std::all_of(n.begin(), n.end(), [](QChar c) { return c.isDigit(); }));
        const QString a = eval("@@randoma{8}");
        EXPECT_EQ(a.size(), 8);
        EXPECT_TRUE(std::all_of(a.begin(), a.end(),
                                [](QChar c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }));
    }
    EXPECT_EQ(seen.size(), 7);
    EXPECT_TRUE(seen.contains("-3"));
    expect_table({{"@@randomr{1~1}", "1"},
                  {"@@randomr{abc~x}", "0"},
                  {"[@@randomn{0}]", "[]"},
                  {"[@@randoma{-2}]", "[]"},
                  {"@@randomr{5~5~x}", "5"}},
                 eval);
    EXPECT_TRUE(eval.context.issued_values().isEmpty()); // none of those was unique
}

TEST(TextFunctions, UniqueValuesPerCardAndExhaustion) {
    QStringList issued;
    evaluation eval;
    eval.context.issued = &issued;
    QSet<QString> card;
    for (int i = 0; i < 3; ++i) {
        card.insert(eval("@@randomr{1~3~u}"));
    }
    EXPECT_EQ(card, (QSet<QString>{"1", "2", "3"}));
    EXPECT_EQ(issued.size(), 3);
    // A fourth one has nothing left: the empty text and a problem, not an endless draw.
    EXPECT_EQ(eval("[@@randomr{1~3~U}]"), "[]");
    ASSERT_EQ(eval.problems.size(), 1);
    EXPECT_EQ(eval.problems.front(), "no unique value left for @@randomr{1~3~U}");
    // The list is shared: a unique two-digit string never repeats a number the range gave.
    issued = {"42"};
    for (int i = 0; i < 99; ++i) {
        EXPECT_NE(eval("@@randomn{2~u}"), "42");
    }
    EXPECT_EQ(eval("@@randomn{2~u}"), "");
    EXPECT_EQ(issued.size(), 100);
    issued.clear();
    EXPECT_EQ(eval("@@randomn{0~u}"), "");
    EXPECT_EQ(eval("@@randoma{0~u}"), "");
    EXPECT_EQ(eval.problems.size(), 3);
    // A mark with a blank is no mark.
    issued.clear();
    EXPECT_EQ(eval("@@randomr{1~1~ u}@@randomr{1~1~ u}"), "11");
    EXPECT_TRUE(issued.isEmpty());
}

TEST(TextFunctions, SpellExchangesNeighbours) {
    expect_table({
        {"@@spell{ab}", "ba"},
        {"@@spell{ab~1}", "ba"},
        {"@@spell{ab~2}", "ab"},
        {"@@spell{ab~2.9}", "ab"},
        {"@@spell{ab~0.5}", "ba"},
        {"@@spell{ab~word}", "ba"},
        {"@@spell{ab~-1}", "ab"},
        {"@@spell{a~5}", "a"},
        {"[@@spell{}]", "[]"},
        {"@@spell{ab~3~x}", "ba"},
    });
    // Four characters, one exchange: the last pair twice as often as each other one.
    evaluation eval;
    std::map<QString, int> seen;
    for (int i = 0; i < 8000; ++i) {
        ++seen[eval("@@spell{abcd}")];
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen["bacd"], 2000, 200);
    EXPECT_NEAR(seen["acbd"], 2000, 200);
    EXPECT_NEAR(seen["abdc"], 4000, 250);
    const QString moved = eval("@@spell{to be~7}");
    EXPECT_EQ(moved.size(), 5);
    EXPECT_EQ(moved.count(' '), 1);
}

TEST(TextFunctions, CountsFromTheTextAreBounded) {
    evaluation eval;
    EXPECT_EQ(eval("@@randomn{99999999999}").size(), max_random_length);
    EXPECT_EQ(eval("@@randoma{5000}").size(), max_random_length);
    const QString formatted = eval("@@format{1~2000000000~0}");
    EXPECT_EQ(formatted.size(), max_function_digits);
    EXPECT_TRUE(formatted.endsWith("01"));
    EXPECT_EQ(eval("@@format{1~1~5000~r}").size(), 2 + max_function_digits);
    EXPECT_EQ(eval("@@spell{ab~1000000001}").size(), 2);
    const QStringList expected = {
        "randomn count 99999999999 above 1000, 1000 used",      "randoma count 5000 above 1000, 1000 used",
        "format whole digits 2000000000 above 1000, 1000 used", "format decimals 5000 above 1000, 1000 used",
        "spell exchanges 1000000001 above 100000, 100000 used",
    };
    EXPECT_EQ(eval.problems, expected);
    // Within the bounds nothing is reported.
    eval.problems.clear();
    EXPECT_EQ(eval("@@format{1~1000~0}").size(), 1000);
    EXPECT_TRUE(eval.problems.isEmpty());
}

TEST(TextFunctions, RunawayTextsStop) {
    // A data value that holds the call that lists it: every pass gives the call back, one counter longer.
    data_records data;
    data.field_names = {"c"};
    data.rows = {{"@@count_all{c}"}};
    evaluation eval;
    eval.context.data = &data;
    const QString out = eval("@@count_all{c}");
    EXPECT_TRUE(out.startsWith("@@count_all{c}111"));
    EXPECT_EQ(eval.problems,
              QStringList{QStringLiteral("text functions stopped after %1 calls").arg(max_passes + 14)});
}

// A text of more calls than the runaway bound's constant is evaluated whole.
TEST(TextFunctions, ATextOfManyCallsIsEvaluatedWhole) {
    evaluation eval;
    QString text;
    for (int i = 0; i < 3 * max_passes; ++i) {
        text += QStringLiteral("@@upper{a}");
    }
    EXPECT_EQ(call_function(text, eval.context), QString(3 * max_passes, QLatin1Char('A')));
    EXPECT_TRUE(eval.problems.isEmpty());
}

TEST(TextFunctions, DataTotalsAndCounts) {
    data_records data;
    data.field_names = {"Name", "City", "Amount", "Weight", "city"};
    data.rows = {
        {"Ann", "London", "1.5", "12 kg"},
        {"Bob", "Paris", "2", "2.0"},
        {"Cy", "london", "abc", "10"},
        {"Di", "PARIS", "10", ""},
        {"Ed"},
        {"[F]", "Paris ", "9", "9"},
    };
    evaluation eval;
    eval.context.data = &data;
    expect_table(
        {
            {"@@total{amount}", "22.5"},
            {"@@total{Amount~0~3}", "3.5"},
            {"@@total{Amount~1~2}", "3.5"},
            {"@@total{Amount~2.9~4}", "12"},
            {"@@total{Amount~7}", "0"},
            {"@@total{Amount~-4~2}", "3.5"},
            {"@@total{Amount~5~99}", "9"},
            {"@@total{nothing}", "0"},
            {"@@count{City~=~paris}", "2"},
            {"@@count{City~=~Paris }", "1"},
            {"@@count{city~=~}", "1"}, // the first of two names that differ in case: "City"
            {"@@count{nothing~=~}", "6"},
            {"@@count{City~>~}", "5"},
            {"@@count{Weight~>~9}", "0"}, // "10" and "12 kg" come before "9" as texts
            {"@@count_val{Weight~>~9}", "2"},
            {"@@count{Weight~=~2}", "0"},
            {"@@count_val{Weight~=~2}", "1"},
            {"@@count_val{Weight~=~12}", "1"},
            {"@@count_val{Weight~=~0}", "2"},
            {"@@count_val{nothing~=~x}", "6"},
            {"@@count{City~=>~a}", "0"},
            {"@@count{City~ =~Paris}", "0"},
            {"@@count{City~~Paris}", "0"},
            {"@@count_val{Amount~<=~2}", "4"},
            {"@@count_val{Amount~<>~2}", "5"},
            {"@@count{Name~<~c}", "3"},
            {"@@count{Name~>=~cy}", "3"},
            {"@@count_all{City}", "London2|Paris2|1|Paris 1"},
            {"@@count_all{City~<~: ~>}", "<London: 2>|<Paris: 2>|<: 1>|<Paris : 1>"},
            {"@@count_all{Name~~=}", "Ann=1|Bob=1|Cy=1|Di=1|Ed=1|((F))=1"},
            {"@@count_all{nothing}", "6"},
            {"@@count{Name~=~((F))}", "1"},
        },
        eval);
    EXPECT_TRUE(eval.problems.isEmpty());
    evaluation no_data;
    expect_table({{"@@count{City~=~}", "0"}, {"[@@count_all{City}]", "[]"}, {"@@total{City}", "0"}}, no_data);
}

TEST(TextFunctions, OlderFormsDifferWhereTheirListsDo) {
    function_context context;
    std::mt19937_64 random{3};
    context.random = &random;
    const auto one = [&](const char* t) { return call_function1(QString::fromUtf8(t), context); };
    const auto two = [&](const char* t) { return call_function2(QString::fromUtf8(t), context); };
    const auto now = [&](const char* t) { return call_function(QString::fromUtf8(t), context); };

    EXPECT_EQ(two("@@sum{1~2~3}"), "003");
    EXPECT_EQ(now("@@sum{1~2~3}"), "6");
    EXPECT_EQ(two("@@sum{1~2~0}"), "3");
    EXPECT_EQ(now("@@sum{1~2~0}"), "3");
    EXPECT_EQ(two("@@mul{2~3~-1}"), "6");
    EXPECT_EQ(now("@@mul{2~3~-1}"), "-6");
    EXPECT_EQ(two("@@sum{5}"), "00000"); // one field: nothing to add, five digits
    EXPECT_EQ(two("@@mul{5}"), "00001");
    EXPECT_EQ(two("@@sum{1.5~2.25~0}"), "3.75");

    EXPECT_EQ(two("@@foo{x} @@upper{y}"), "@@foo{x} Y");
    EXPECT_EQ(now("@@foo{x} @@upper{y}"), "@@foo{x} @@upper{y}");
    EXPECT_EQ(one("@@upper(@@trim( ab ))"), "AB");
    EXPECT_EQ(one("@@trim(@@upper( ab ))"), " AB");
    EXPECT_EQ(one("@@upper(a)-@@upper(b)"), "A-B");
    EXPECT_EQ(one("x @@replace(a-b~-~+) y"), "x a+b y");
    EXPECT_EQ(two("x @@replace{a-b~-~+} y"), "x a+b y");
    EXPECT_EQ(one("@@upper{a}"), "@@upper{a}");
    EXPECT_EQ(one("@@CHR(65)"), "A");
    EXPECT_EQ(two("@@date{anything}"), today_text());
    EXPECT_EQ(one("@@date(anything)"), "@@date(anything)");
    EXPECT_EQ(one("@@left(abc~1)@@sum(1~2)"), "@@left(abc~1)@@sum(1~2)");
    EXPECT_EQ(two("@@div{1~2}@@format{1~2~0}@@left{abc~1}"), "@@div{1~2}@@format{1~2~0}a");

    for (const bool braces : {false, true}) {
        const auto call = [&](QString t) {
            if (!braces) {
                t.replace('{', '(').replace('}', ')');
            }
            return braces ? two(t.toUtf8().constData()) : one(t.toUtf8().constData());
        };
        EXPECT_EQ(call("@@if{ A = a ~yes~no}"), "yes");
        EXPECT_EQ(call("@@if{b>a~yes~no}"), "yes");
        EXPECT_EQ(call("@@if{10>9~yes~no}"), "no");
        EXPECT_EQ(call("@@if{a<b~yes~no}"), call("@@if{a<b~yes~no}")); // "<" is no operator: ends the text
        EXPECT_TRUE(call("@@if{a<b~yes~no}").startsWith("@@if"));
        EXPECT_EQ(call("@@if{b>=b~yes~no}"), "no");             // "=" decides: "b>" against "b"
        EXPECT_TRUE(call("@@upper{abc").startsWith("@@upper")); // never closed: left as written
    }
    EXPECT_EQ(now("@@if{b>=b~yes~no}"), "yes");
    EXPECT_EQ(two("@@spell{ab}"), "ba");
    EXPECT_EQ(two("@@mod{7~3}@@min{3~1}@@max{3~1}@@left{ab~1}@@right{ab~1}@@reverse_text{ab}"), "113abba");
}
