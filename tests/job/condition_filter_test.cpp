#include "job/condition_filter.h"

#include <gtest/gtest.h>

using namespace mergix;

namespace {

struct fixture {
    resolve_settings settings;
    fixture() {
        settings.field_names = {QStringLiteral("quantity"), QStringLiteral("city"), QStringLiteral("note")};
    }
};

bool holds(const char* condition, const QStringList& record) {
    fixture f;
    text_resolver r(f.settings, {});
    run_counters c;
    return get_filter(r, QString::fromUtf8(condition), record, c);
}

QStringList rec(const char* quantity, const char* city, const char* note = "") {
    return {QString::fromUtf8(quantity), QString::fromUtf8(city), QString::fromUtf8(note)};
}

} // namespace

TEST(ConditionFilter, EveryOperator) {
    struct Case {
        const char* condition;
        QStringList record;
        bool expected;
    } cases[] = {
        {"", rec("1", "x"), true},
        {"[city]", rec("1", "x"), true},
        {"[quantity]>5", rec("10", "x"), false}, // texts, not numbers
        {"[quantity]<5", rec("10", "x"), true},
        {"[quantity]>=5", rec("5", "x"), true},
        {"[quantity]=>5", rec("5", "x"), true},
        {"[quantity]<=5", rec("5", "x"), true},
        {"[quantity]=<5", rec("6", "x"), false},
        {"[quantity]>5", rec("6", "x"), true},
        {"[quantity]<5", rec("5", "x"), false},
        {"[city]=Paris^London", rec("1", "paris"), true},
        {"[city]=Paris^London", rec("1", "London"), true},
        {"[city]=Paris^London", rec("1", "Rome"), false},
        {"[city]<>Paris^London", rec("1", "Rome"), true},
        {"[city]<>Paris^London", rec("1", "PARIS"), false},
        {"[city]=", rec("1", ""), true},
        {"[city]=", rec("1", "x"), false},
        {"[city]<>", rec("1", "x"), true},
        {" [city] = Paris ", rec("1", "Paris"), true},
        {"[city]=Paris ^ London", rec("1", "Paris"), false},
        {"a=b=c", rec("1", "x"), false},
        {"a=a=c", rec("1", "x"), true},
        {"a==b", rec("1", "x"), false},
        {"1<2=2", rec("1", "x"), false},
        {"a<>b", rec("1", "x"), true},
        {"a=<b", rec("1", "x"), true},
        {"b=>a", rec("1", "x"), true},
        {"a^b = a^b^c", rec("1", "x"), true},
        {"ab>a", rec("1", "x"), true}, // a text that begins the other sorts first
        {"[quantity]>[city]", rec("b", "a"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(holds(c.condition, c.record), c.expected) << c.condition;
    }
}

TEST(ConditionFilter, DataCannotChangeTheOperator) {
    // The field holds "=" and "^"; the comparison stays the ">" that the condition was written with.
    EXPECT_TRUE(holds("[note]>a", rec("1", "x", "b=b")));
    EXPECT_FALSE(holds("[note]=x", rec("1", "x", "x^y")));
    EXPECT_TRUE(holds("[note]<>x", rec("1", "x", "a<>x")));
    // An operator inside a reference belongs to its name; the reference's value takes part.
    fixture f;
    text_resolver r(f.settings, {});
    run_counters c;
    EXPECT_TRUE(get_filter(r, QStringLiteral("[$counter=5]>3"), {}, c));
    EXPECT_EQ(c.counter, 5);
    const condition_parts parts = split_condition(QStringLiteral("b=b>a"), {1, 1, 1, 0, 0});
    EXPECT_EQ(parts.op, QStringLiteral(">"));
    EXPECT_EQ(parts.left, QStringLiteral("b=b"));
    EXPECT_EQ(parts.right, QStringLiteral("a"));
    // An operator inside text-function arguments belongs to the function.
    const condition_parts fn = split_condition(QStringLiteral("a<>@@f{x=y}"));
    EXPECT_EQ(fn.op, QStringLiteral("<>"));
    EXPECT_EQ(fn.right, QStringLiteral("@@f{x=y}"));
    EXPECT_EQ(split_condition(QStringLiteral("a{b=c}")).left, QStringLiteral("a{b"));
}

TEST(ConditionFilter, ConditionsHeldByJobValues) {
    // A constant of the job may hold the whole comparison; its operator counts.
    fixture f;
    name_map constants;
    constants.set(QStringLiteral("rule"), QStringLiteral("[city]=Paris^Rome"));
    text_resolver r(f.settings, constants);
    run_counters c;
    EXPECT_TRUE(get_filter(r, QStringLiteral("[rule]"), rec("1", "Rome"), c));
    EXPECT_FALSE(get_filter(r, QStringLiteral("[rule]"), rec("1", "Leeds"), c));
}

TEST(ConditionFilter, ReferencesCountEachTime) {
    fixture f;
    text_resolver r(f.settings, {});
    run_counters c;
    EXPECT_FALSE(get_filter(r, QStringLiteral("[$counter+1]=9"), {}, c));
    EXPECT_FALSE(get_filter(r, QStringLiteral("[$counter+1]=9"), {}, c));
    EXPECT_EQ(c.counter, 2);
    EXPECT_TRUE(get_filter(r, QStringLiteral("[$counter+1]"), {}, c));
    EXPECT_EQ(c.counter, 3);
    EXPECT_TRUE(get_filter(r, QStringLiteral("a=a=[$counter+1]"), {}, c)); // not compared, still counted
    EXPECT_EQ(c.counter, 4);
    // Text functions are evaluated on each side when the run provides them.
    r.call_function = [](const QString& t) {
        return QString(t).remove(QStringLiteral("@@up{")).remove('}').toUpper();
    };
    EXPECT_TRUE(get_filter(r, QStringLiteral("@@up{[city]}=LEEDS"), rec("1", "Leeds"), c));
}
