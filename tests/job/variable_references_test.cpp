/*
 * Pins down how text_resolver replaces references such as [$number] or [City] with values of the
 * job, its counters and the current record. Each test builds a resolver from resolve_settings and
 * a name_map of constants, calls get_text and compares the result with literal text. The
 * run_counters are passed in and changed by references like [$skip], so a test either takes new
 * ones per case or depends on the order of its calls. Later tests cover resolutions that end
 * early, seen in last_stop and problems, and the mask that marks characters taken from data.
 */
#include "job/variable_references.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

using namespace mergix;

namespace {

// Digits of 3 pad page 14 to 014, and with start BL the 4 x 3 grid prints rows and columns as they
// are counted. Tests that need other values change their own copy.
resolve_settings job_settings() {
    resolve_settings s;
    s.field_names = {QStringLiteral("Name"), QStringLiteral("City"), QStringLiteral("Phone"),
                     QStringLiteral("Fax")};
    s.digits = QStringLiteral("3");
    s.skip = QStringLiteral("1");
    s.pg_qty = QStringLiteral("250");
    s.start = QStringLiteral("BL");
    s.rows = QStringLiteral("4");
    s.cols = QStringLiteral("3");
    s.infile_name = QStringLiteral("card.pdf");
    s.datafile_name = QStringLiteral("people.txt");
    return s;
}

// Sheet 3 prints as 2 Front, and shr 1 with shc 2 prints as 1/2. The counter keeps its initial
// value, which [$counter] prints as 0.
run_counters job_counters() {
    run_counters c;
    c.cv = 7;
    c.sheet_no = 3;
    c.page_no = 14;
    c.shr = 1;
    c.shc = 2;
    c.outfile_name = QStringLiteral("card_people_variable.pdf");
    c.stack_number = QStringLiteral("A7"); // the number of card 7
    return c;
}

// The brackets in the first field are there on purpose: square brackets in data come out as
// doubled round ones, so this field prints as Ann ((VIP)).
const QStringList record = {QStringLiteral("Ann [VIP]"), QStringLiteral("Leeds"), QStringLiteral("555"),
                            QStringLiteral("666")};

} // namespace

// A start marker without an end stays as written, while the 5] ahead of the first start marker is
// dropped. [$all] joins the fields with bars, and names after a minus sign leave fields out,
// whatever their case. [Name[$card]] resolves from the inside: it becomes [Name7], which names no
// field, so nothing is printed.
TEST(VariableReferences, SystemVariablesAndLookUps) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"no markers", "no markers"},
        {"open [ only", "open [ only"},
        {"[$number]", "014"},
        {"[$auto]", "014"},
        {"[$number+2]", "016"},
        {"[$number-2]", "012"}, // the sign counts
        {"[$enumber]", "014"},
        {"[$eauto]", "014"},
        {"[$counter]", "0"},
        {"[$infile]", "card.pdf"},
        {"[$outfile]", "card_people_variable.pdf"},
        {"[$datafile]", "people.txt"},
        {"[$card] [$CARD]", "7 7"},
        {"[$page]", "3"},
        {"[$pagefb]", "2 Front"},
        {"[$stack]", "A7"},
        {"[$prefix][$suffix]", ""},
        {"[$row]/[$col]", "1/2"},
        {"[$all]", "Ann ((VIP))|Leeds|555|666"},
        {"[$all-$Phone-$fax]", "Ann ((VIP))|Leeds"},
        {"[city]", "Leeds"},
        {"[Unknown]x", "x"},
        {"[]", ""},
        {"5] x [Name]", " x Ann ((VIP))"},
        {"[Name[$card]]", ""},
        {"[$skip][$+1][$-1][$save][$restore][$reset][$skip-]", ""},
    };
    for (const Case& c : cases) {
        // Each row gets a new resolver and new counters, because references such as [$skip] or
        // [$+1] move page_no and would carry that change into any row placed after them.
        text_resolver r(job_settings(), {});
        run_counters counters = job_counters();
        EXPECT_EQ(r.get_text(QString::fromUtf8(c.text), record, counters), QString::fromUtf8(c.expected))
            << c.text;
    }
}

// One set of counters runs through the whole test, so each expected text depends on the calls
// before it and the calls cannot be reordered.
TEST(VariableReferences, SideEffectsHappenInResolutionOrder) {
    text_resolver r(job_settings(), {});
    run_counters c = job_counters();
    // References take effect from left to right: [$+1] moves page 14 to 15 before [$number] prints
    // it. In the next call the number is printed first, and [$-1] then brings the page back to 14.
    EXPECT_EQ(r.get_text(QStringLiteral("[$+1][$number]"), {}, c), QStringLiteral("015"));
    EXPECT_EQ(r.get_text(QStringLiteral("[$number][$-1]"), {}, c), QStringLiteral("015"));
    EXPECT_EQ(c.page_no, 14);
    // The page is saved at 14, two skips of the set size 1 bring it to 16, and the restore returns
    // it to 14 within the same text.
    EXPECT_EQ(r.get_text(QStringLiteral("[$save][$skip][$skip][$number][$restore][$number]"), {}, c),
              QStringLiteral("016014"));
    EXPECT_EQ(r.get_text(QStringLiteral("[$skip-][$number]"), {}, c), QStringLiteral("013"));
    EXPECT_EQ(r.get_text(QStringLiteral("[$counter=5]"), {}, c), QStringLiteral("5"));
    EXPECT_EQ(r.get_text(QStringLiteral("[$counter]"), {}, c), QStringLiteral("5"));
    // The step is stored as well as printed: 5 + 1 leaves 6, so the next call gives 6 - 2 = 4. If
    // it were only printed, that call would give 3.
    EXPECT_EQ(r.get_text(QStringLiteral("[$counter+1]"), {}, c), QStringLiteral("6"));
    EXPECT_EQ(r.get_text(QStringLiteral("[$counter-2]"), {}, c), QStringLiteral("4"));
    c.u_array = {QStringLiteral("x")};
    r.get_text(QStringLiteral("[$reset]"), {}, c);
    EXPECT_TRUE(c.u_array.isEmpty());
}

// The digits setting is either a minimum width or R or r for Roman numerals. A width pads but
// never cuts, so 123 at width 1 stays whole, and a minus sign stands outside the padding, as in
// -03. Numerals reach C at 100; 101 gives a question mark and 0 gives nothing. With of_pages the
// number is not padded, and the total is followed by a space.
TEST(VariableReferences, NumberForms) {
    struct Case {
        const char* digits;
        bool of_pages;
        int page_no;
        const char* expected;
    } cases[] = {
        {"3", false, 5, "<005>"},
        {"", false, 5, "<5>"},
        {"1", false, 123, "<123>"},
        {"R", false, 14, "<XIV>"},
        {"r", false, 14, "<xiv>"},
        {"r", false, 101, "<?>"},
        {"R", false, 0, "<>"},
        {"R", false, 100, "<C>"},
        {"R", true, 4, "<IV of L >"},
        {"3", true, 5, "<5 of 250 >"},
        {"2", false, -3, "<-03>"},
        // A page number counted back below 0 prints no numeral here (the printed numeral function gives "?").
        {"R", false, -3, "<>"},
    };
    for (const Case& c : cases) {
        resolve_settings s = job_settings();
        s.digits = QString::fromLatin1(c.digits);
        s.of_pages = c.of_pages;
        s.prefix_text = QStringLiteral("<");
        s.suffix_text = QStringLiteral(">");
        // The total is written as a numeral too, so this row needs one within the range of
        // numerals: 50 prints as L.
        if (c.of_pages && s.digits == QLatin1String("R")) {
            s.pg_qty = QStringLiteral("50");
        }
        text_resolver r(s, {});
        run_counters counters;
        counters.page_no = c.page_no;
        EXPECT_EQ(r.get_text(QStringLiteral("[$number]"), {}, counters), QString::fromUtf8(c.expected))
            << c.digits << c.page_no;
    }
}

// Two sheets make one numbered leaf: the number is (sheet + 1) / 2 in whole numbers, odd sheets
// are fronts and even ones backs. Sheet 3 gives 4 / 2 = 2 Front, and sheet 0 gives 0 Back.
TEST(VariableReferences, PagesRowsAndColumnsFromEveryCorner) {
    struct Case {
        int sheet;
        const char* fb;
    } sheets[] = {{0, "0 Back"}, {1, "1 Front"}, {2, "1 Back"}, {3, "2 Front"}};
    for (const Case& c : sheets) {
        text_resolver r(job_settings(), {});
        run_counters counters;
        counters.sheet_no = c.sheet;
        EXPECT_EQ(r.get_text(QStringLiteral("[$pagefb]"), {}, counters), QString::fromLatin1(c.fb));
    }
    struct Corner {
        const char* start;
        const char* expected; // row/col for the card at grid row 1, column 1 of a 4 x 3 grid
    } corners[] = {{"BL", "1/1"}, {"BR", "1/3"}, {"TL", "4/1"}, {"TR", "4/3"}};
    for (const Corner& c : corners) {
        // Rows and columns are counted from the start corner. For TR, row 1 of 4 becomes 4 - 1 + 1
        // = 4 and column 1 of 3 becomes 3 - 1 + 1 = 3.
        resolve_settings s = job_settings();
        s.start = QString::fromLatin1(c.start);
        text_resolver r(s, {});
        run_counters counters;
        EXPECT_EQ(r.get_text(QStringLiteral("[$row]/[$col]"), {}, counters), QString::fromLatin1(c.expected))
            << c.start;
    }
}

// A constant wins over a field of the same name, so [City] does not print Leeds. Names that differ
// only in case are one entry, and the later value replaces the earlier: price is 12.
TEST(VariableReferences, LookUpOrder) {
    name_map constants = constants_map({{QStringLiteral("city"), QStringLiteral("constant")},
                                        {QStringLiteral("price"), QStringLiteral("10")},
                                        {QStringLiteral("PRICE"), QStringLiteral("12")}});
    text_resolver r(job_settings(), constants);
    run_counters c = job_counters();
    EXPECT_EQ(r.get_text(QStringLiteral("[City] [price]"), record, c), QStringLiteral("constant 12"));
    // An entry in vars comes before the system variable of that name, which would print 7 here.
    c.vars.set(QStringLiteral("$card"), QStringLiteral("var"));
    EXPECT_EQ(r.get_text(QStringLiteral("[$Card]"), record, c), QStringLiteral("var"));
    // A field of a short record, and no record at all, give empty texts.
    EXPECT_EQ(r.get_text(QStringLiteral("[Fax]"), QStringList{QStringLiteral("only")}, c), QString());
    // Four field names give three bars even with no record. The constant for city is not used:
    // [$all] reads only the record.
    EXPECT_EQ(r.get_text(QStringLiteral("[$all]"), {}, c), QStringLiteral("|||"));
}

// Text that comes from the job, such as a constant, may hold further references and is resolved
// again. Text that comes from a record is final, so a data file cannot move the page number or set
// the counter.
TEST(VariableReferences, JobValuesAreScannedAgainDataValuesNever) {
    name_map constants;
    constants.set(QStringLiteral("greeting"), QStringLiteral("Dear [Name]"));
    text_resolver r(job_settings(), constants);
    run_counters c = job_counters();
    EXPECT_EQ(r.get_text(QStringLiteral("[greeting]"), record, c), QStringLiteral("Dear Ann ((VIP))"));

    // Data that looks like references, under other markers, stays as it is and changes nothing.
    resolve_settings s = job_settings();
    s.v_start = QStringLiteral("<<");
    s.v_end = QStringLiteral(">>");
    text_resolver other(s, {});
    // If this value were scanned again, the page would go to 15 and the counter to 99. The checks
    // on page_no and counter below would show that even if the printed text looked right.
    const QStringList hostile = {QStringLiteral("<<$skip>><<$counter=99>><<City>>"), QStringLiteral("Leeds")};
    run_counters before = job_counters();
    EXPECT_EQ(other.get_text(QStringLiteral("<<Name>>"), hostile, before),
              QStringLiteral("<<$skip>><<$counter=99>><<City>>"));
    EXPECT_EQ(before.page_no, 14);
    EXPECT_EQ(before.counter, 0);

    // A name built from data is not taken as a system variable.
    const QStringList built = {QStringLiteral("$skip"), QStringLiteral("x")};
    // The inner [Name] yields $skip, but since those characters came from data, the outer
    // reference is not run as a system variable: it prints nothing and the page stays at 14.
    run_counters again = job_counters();
    EXPECT_EQ(r.get_text(QStringLiteral("[[Name]]"), built, again), QString());
    EXPECT_EQ(again.page_no, 14);
    // ... while a name built from a system variable still resolves.
    resolve_settings numbered = job_settings();
    // Here the 7 comes from [$card], not from the record, so the finished name Price7 is looked up
    // as usual.
    numbered.field_names = {QStringLiteral("Price7")};
    text_resolver n(numbered, {});
    EXPECT_EQ(n.get_text(QStringLiteral("[Price[$card]]"), QStringList{QStringLiteral("9.50")}, again),
              QStringLiteral("9.50"));
}

TEST(VariableReferences, SelfReferenceEndsWithAProblemLine) {
    // The two constants call each other, and each round adds an x: go [a], go x[b], go x[a], go
    // xx[b] and so on without end.
    name_map constants;
    constants.set(QStringLiteral("a"), QStringLiteral("x[b]"));
    constants.set(QStringLiteral("b"), QStringLiteral("[a]"));
    text_resolver r(job_settings(), constants);
    run_counters c = job_counters();
    // No text at all: neither the cell as written nor what was resolved of it.
    EXPECT_EQ(r.get_text(QStringLiteral("go [a]"), {}, c), QString());
    EXPECT_EQ(r.last_stop(), text_resolver::stop::refers_to_itself);
    ASSERT_EQ(r.problems.size(), 1);
    EXPECT_EQ(r.problems[0], QStringLiteral("Card 7 : Variable references refer to themselves in go [a]"));
    // A value that refers to itself without growing ends the same way; the row being resolved is named.
    c.vars.set(QStringLiteral("loop"), QStringLiteral("[loop]"));
    r.line = 2;
    // get_known_text returns no value at all for a stopped text, where get_text returns an empty
    // one. A caller that must tell a failed text from an empty one needs this form or last_stop.
    EXPECT_EQ(r.get_known_text(QStringLiteral("[loop]"), {}, c), std::nullopt);
    ASSERT_EQ(r.problems.size(), 2);
    EXPECT_EQ(r.problems[1],
              QStringLiteral("Card 7 Line 3 : Variable references refer to themselves in [loop]"));
    // last_stop describes the latest call only: a text that resolves normally sets it back to
    // none, while problems keeps its earlier lines.
    EXPECT_EQ(r.get_text(QStringLiteral("[a"), {}, c), QStringLiteral("[a"));
    EXPECT_EQ(r.last_stop(), text_resolver::stop::none);
}

// A value that makes the text pass its limit is not the record's text: none, whether more references
// follow it or not, and a text at the limit is whole.
TEST(VariableReferences, TextPastItsLimitIsNone) {
    resolve_settings s = job_settings();
    s.field_names = {QStringLiteral("Name"), QStringLiteral("City")};
    text_resolver r(s, {});
    run_counters c = job_counters();
    // The 9 characters left over are exactly what the fitting text adds: 3 for "Hi ", 1 for the
    // space and 5 for Paris. "Hello " is 3 longer, so the same record then passes the limit.
    const QString limit(text_resolver::max_text_length - 9, QLatin1Char('x'));
    const QStringList fits = {limit, QStringLiteral("Paris")};
    EXPECT_EQ(r.get_text(QStringLiteral("Hi [Name] [City]"), fits, c).size(), text_resolver::max_text_length);
    EXPECT_EQ(r.last_stop(), text_resolver::stop::none);
    for (const QString& text :
         {QStringLiteral("Hello [Name] [City]"), QStringLiteral("Hello [Name] and more")}) {
        EXPECT_EQ(r.get_text(text, fits, c), QString());
        EXPECT_EQ(r.last_stop(), text_resolver::stop::too_long);
    }
    // Each stopped text adds its own line, even when the words are the same; the text that fits
    // exactly adds none.
    EXPECT_EQ(r.problems, QStringList(2, QStringLiteral("Card 7 : Not drawn as set: the text would pass "
                                                        "1,048,576 characters")));
}

// Settings are changed step by step and carry over from one block to the next, so each block sets
// both markers before it resolves anything.
TEST(VariableReferences, MarkerEdgeCases) {
    resolve_settings s = job_settings();
    run_counters c = job_counters();
    // Markers that are the same text: a reference runs from one marker to the next; a marker left alone
    // stays as written.
    struct Same {
        const char* marker;
        const char* text;
        const char* expected;
    } same[] = {{"#", "a #Name# b #c", "a Ann ((VIP)) b #c"},
                {"<<", "No. <<Name<< pcs", "No. Ann ((VIP)) pcs"},
                {"[", "[Name[ and [City[", "Ann ((VIP)) and Leeds"},
                {"#", "#City##$number#", "Leeds014"}};
    for (const Same& k : same) {
        s.v_start = s.v_end = QString::fromUtf8(k.marker);
        EXPECT_EQ(text_resolver(s, {}).get_text(QString::fromUtf8(k.text), record, c),
                  QString::fromUtf8(k.expected))
            << k.text;
    }
    s.v_start = QStringLiteral("#");
    // With an empty end marker no reference can be closed, so the text comes back as written.
    s.v_end.clear();
    EXPECT_EQ(text_resolver(s, {}).get_text(QStringLiteral("a #Name# b"), record, c),
              QStringLiteral("a #Name# b"));
    // Markers may be longer than one character, and once they are set, square brackets in the text
    // are ordinary characters.
    s.v_start = QStringLiteral("{(");
    s.v_end = QStringLiteral(")}");
    EXPECT_EQ(text_resolver(s, {}).get_text(QStringLiteral("{(city)} [city]"), record, c),
              QStringLiteral("Leeds [city]"));
    // Markers with letters are found in either case, as the names are.
    s.v_start = QStringLiteral("Ab");
    // The end marker starts with an accented letter, so the match in either case has to go beyond
    // ASCII.
    s.v_end = QStringLiteral("\u00C9z");
    EXPECT_EQ(text_resolver(s, {}).get_text(QStringLiteral("aBcity\u00E9Z abCITY\u00C9z"), record, c),
              QStringLiteral("Leeds Leeds"));
}

// A record of a record table (one byte per character, or UTF-16 where a character needs it) gives the same
// text as the same fields in a list: brackets of the data escaped, every character as it was, a field past
// the record's last one empty, and the data marked as data.
TEST(VariableReferences, FieldsOfAPackedRecordReadAsTheList) {
    struct Case {
        QStringList fields;
        QString expected;
    } cases[] = {
        {{QStringLiteral("Zo\u00EB [VIP]"), QStringLiteral("K\u00F6ln]"), QStringLiteral("[5")},
         QStringLiteral("<Zo\u00EB ((VIP))|K\u00F6ln))|((5|> Zo\u00EB ((VIP))|K\u00F6ln))|((5|")},
        {{QStringLiteral("\u0395\u03BB\u03AD\u03BD\u03B7 [x]"), QStringLiteral("\U0001F600 ]["), QString()},
         QStringLiteral("<\u0395\u03BB\u03AD\u03BD\u03B7 ((x))|\U0001F600 ))((||> "
                        "\u0395\u03BB\u03AD\u03BD\u03B7 ((x))|\U0001F600 ))((||")},
        {{QStringLiteral("Ann")}, QStringLiteral("<Ann|||> Ann|||")},
    };
    const QString text = QStringLiteral("<[Name]|[City]|[Phone]|[Fax]> [$all]");
    for (const Case& k : cases) {
        // The table holds this one record. The first case fits one byte per character; the Greek
        // letters and the emoji of the second need UTF-16, where the emoji takes two units.
        const record_table table{k.fields};
        run_counters c = job_counters();
        text_resolver r(job_settings(), {});
        std::vector<char> listed_mask;
        std::vector<char> packed_mask;
        EXPECT_EQ(r.get_text(text, k.fields, c, &listed_mask), k.expected);
        // The same counters serve both calls, which is fine because the text only reads fields and
        // changes no counter.
        EXPECT_EQ(r.get_text(text, table[0], c, &packed_mask), k.expected);
        EXPECT_EQ(packed_mask, listed_mask) << k.expected.toStdString();
    }
    const record_table table{cases[0].fields};
    run_counters c = job_counters();
    std::vector<char> mask;
    EXPECT_EQ(text_resolver(job_settings(), {}).get_text(QStringLiteral("a[City]b"), table[0], c, &mask),
              QStringLiteral("aK\u00F6ln))b"));
    EXPECT_EQ(mask, (std::vector<char>{0, 1, 1, 1, 1, 1, 1, 0}));
}
