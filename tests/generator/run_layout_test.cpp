// The arithmetic of the generation run: names, page sizes, numbering, copies, the sheet advance and the
// cells the run reads.
#include "base/file_types.h"
#include "base/number_text.h"
#include "designer/job_form.h"
#include "generator/run_layout.h"
#include "generator/run_start.h"
#include "job/variable_references.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace mergix::generator;

TEST(RunLayout, OutputFileNames) {
    struct row {
        const char* data;
        bool back;
        int qty, no;
        const char* expected;
    };
    // A quantity per file of 0 means one file without a number; any other value adds the number,
    // -3 included. With a data file the name takes its folder and its base name: card.pdf and
    // /data/list.txt give /data/card_list_variable.pdf.
    for (const row& r : {row{"", false, 0, 1, "/jobs/card_variable.pdf"},
                         row{"", true, 0, 1, "/jobs/card_Back_variable.pdf"},
                         row{"", false, 25, 2, "/jobs/card_variable_2.pdf"},
                         row{"/data/list.txt", false, 0, 1, "/data/card_list_variable.pdf"},
                         row{"/data/list.txt", true, 25, 10, "/data/card_list_Back_variable_10.pdf"},
                         row{"", false, -3, 1, "/jobs/card_variable_1.pdf"}}) {
        EXPECT_EQ(output_file_name("/jobs/card.pdf", r.data, r.back, r.qty, r.no), QString(r.expected));
    }
}

TEST(RunLayout, PageSizeRule) {
    const pdf::Rect a4{0, 0, 595, 842};
    EXPECT_EQ(measured_page_size(pdf::Rect{10, 10, 110, 60}, a4, 0), (pdf::Size{100, 50}));
    // -270 is a quarter turn like 90, so width and height change places; 180 leaves them.
    EXPECT_EQ(measured_page_size(pdf::Rect{10, 10, 110, 60}, a4, -270), (pdf::Size{50, 100}));
    EXPECT_EQ(measured_page_size(pdf::Rect{10, 10, 110, 60}, a4, 180), (pdf::Size{100, 50}));
    // This box is half a point wide, too small to be a page, so the paper size is used in its
    // place.
    EXPECT_EQ(measured_page_size(pdf::Rect{10, 10, 10.5, 60}, a4, 0), (pdf::Size{595, 842}));
    EXPECT_EQ(measured_page_size(std::nullopt, a4, 90), (pdf::Size{842, 595}));
    // A crop box past the paper is cut to it, one with its corners swapped is read in order.
    const pdf::Rect paper{0, 0, 400, 300};
    // Cut to the paper, -60 to 300 becomes 0 to 300 and -30 to 500 becomes 0 to 300.
    EXPECT_EQ(measured_page_size(pdf::Rect{-60, -30, 300, 500}, paper, 0), (pdf::Size{300, 300}));
    EXPECT_EQ(measured_page_size(pdf::Rect{300, 250, 100, 50}, paper, 90), (pdf::Size{200, 200}));
    EXPECT_EQ(measured_page_size(pdf::Rect{500, 0, 600, 300}, paper, 0), (pdf::Size{400, 300})); // off it
}

namespace {

// The numbering as whole lists, built card by card as the run asks for them.
struct numbering_lists {
    QStringList auto_number;
    std::vector<int> data_sequence;
    // The total of the job after rounding to whole sheets; it comes from the settings and not from
    // the length of the lists.
    int sides = 0;
    QString pg_qty;
    QString pg_set;
    long long page_no = 0;
};

numbering_lists listed_numbering(const numbering_settings& s) {
    numbering n = make_numbering(s);
    numbering_lists lists{{}, {}, n.sides, n.pg_qty, n.pg_set, n.page_no};
    // The declaration is the loop's condition: the loop ends at the first index without a card. It
    // relies on card() giving nothing past the end.
    for (long long i = 0; const std::optional<numbered_card> card = n.card(i); ++i) {
        lists.auto_number.append(card->number);
        lists.data_sequence.push_back(card->record);
    }
    return lists;
}

} // namespace

// Settings for a cut and stack job, as text because that is how the job's cells come. Start 1,
// skip 1 and three digits are fixed; quantity, sheets per set and the grid vary.
numbering_settings stack(const char* qty, const char* set, const char* rows = "2", const char* cols = "2") {
    numbering_settings s;
    s.cut_stack = true;
    s.pg_qty = qty;
    s.pg_set = set;
    s.rows = rows;
    s.cols = cols;
    s.num_start = "1";
    s.skip = "1";
    s.digits = "3";
    return s;
}

TEST(RunLayout, CutAndStackOrder) {
    // 12 cards on 2 x 2 sheets take 3 sheets, so neighbours on a sheet differ by 3: 1, 4, 7, 10.
    // Cut and piled up, the first position holds 1, 2, 3, the second 4, 5, 6, and the piles follow
    // on from each other.
    const numbering_lists one_set = listed_numbering(stack("12", "0"));
    EXPECT_EQ(one_set.sides, 12);
    // 0 sheets per set means all sheets in one set, and the 0 is replaced with that number of
    // sheets.
    EXPECT_EQ(one_set.pg_set, "3");
    EXPECT_EQ(one_set.auto_number.mid(0, 8),
              QStringList({"001", "004", "007", "010", "002", "005", "008", "011"}));
    EXPECT_EQ(one_set.data_sequence, (std::vector<int>{0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11}));

    // Quantity 10 in sets of 2 sheets: rounded up to 12 cards, the last set steps by its one sheet.
    const numbering_lists two_sets = listed_numbering(stack("10", "2"));
    EXPECT_EQ(two_sets.sides, 12);
    EXPECT_EQ(two_sets.pg_qty, "12");
    // The first set has 2 sheets and steps by 2: 1 3 5 7, then 2 4 6 8. One sheet is left for the
    // second set, which steps by 1: 9 to 12.
    EXPECT_EQ(two_sets.auto_number, QStringList({"001", "003", "005", "007", "002", "004", "006", "008",
                                                 "009", "010", "011", "012"}));

    // 2 x 3 cards, quantity 7: two sheets, step 2.
    const numbering_lists six_up = listed_numbering(stack("7", "0", "2", "3"));
    EXPECT_EQ(six_up.data_sequence, (std::vector<int>{0, 2, 4, 6, 8, 10, 1, 3, 5, 7, 9, 11}));
    // More sheets per set than sheets: the same order as one set.
    EXPECT_EQ(listed_numbering(stack("12", "5")).auto_number, one_set.auto_number);

    // The refusal is a message, empty when the settings can be used. A grid without cards and a
    // negative set are turned down.
    EXPECT_FALSE(numbering_refusal(stack("12", "0", "0", "2")).isEmpty());
    EXPECT_FALSE(numbering_refusal(stack("12", "-1")).isEmpty());
    EXPECT_TRUE(numbering_refusal(stack("12", "0")).isEmpty());
}

TEST(RunLayout, SequentialNumbering) {
    numbering_settings s;
    s.pg_qty = "4";
    s.num_start = "5";
    s.skip = "2";
    s.digits = "3";
    s.prefix_text = "A-";
    const numbering_lists n = listed_numbering(s);
    EXPECT_EQ(n.auto_number, QStringList({"A-005", "A-007", "A-009", "A-011"}));
    // The records count up by one whatever the skip is: the skip changes the printed number, not
    // the data row.
    EXPECT_EQ(n.data_sequence, (std::vector<int>{0, 1, 2, 3}));
    // One skip before the first number: 5 - 2 = 3.
    EXPECT_EQ(n.page_no, 3);
    s.skip = "1.5";
    s.num_start = "1";
    s.digits = "0";
    s.prefix_text.clear();
    // The fraction is cut at each step and not carried along: 1 + 1.5 gives 2, 2 + 1.5 gives 3, so
    // a skip of 1.5 counts like 1.
    EXPECT_EQ(listed_numbering(s).auto_number, QStringList({"1", "2", "3", "4"}));
    // The digits are a least width: a longer number is not shortened, and the sign does not count
    // towards the width.
    EXPECT_EQ(masked_number(123, 2), "123");
    EXPECT_EQ(masked_number(-7, 3), "-007");
    // A width past any number's is held to the width "$number" pads to, as every card makes its number.
    EXPECT_EQ(masked_number(7, 5000), QString(999, '0') + "7");
    // Numbers past long long are held to it; the lowest is left out so that each writes with one sign.
    s.pg_qty = "1";
    s.num_start = "99999999999999999999";
    EXPECT_EQ(listed_numbering(s).auto_number, QStringList({"9223372036854775807"}));
    s.num_start = "-99999999999999999999";
    EXPECT_EQ(listed_numbering(s).auto_number, QStringList({"-9223372036854775807"}));
}

namespace {

// The numbering as it was made before the run worked it out card by card: every card's entry in a list up
// front. The card-by-card numbering must give the same entries.
numbering_lists numbering_made_whole(const numbering_settings& s) {
    // Handed to whole_long as the bound for the conversions below, since a double can be far past
    // the range of long long.
    constexpr long long limit = LLONG_MAX;
    numbering_lists n;
    n.pg_qty = s.pg_qty;
    n.pg_set = s.pg_set;
    const int digits = mergix::whole_int(mergix::read_number(s.digits));
    const double num_start = mergix::read_number(s.num_start);
    const double skip = mergix::read_number(s.skip);
    const auto add = [&](long long number, long long record) {
        n.auto_number.append(s.prefix_text + masked_number(number, digits) + s.suffix_text);
        // Records are worked out as long long and stored as int, so they are clamped to its range
        // and do not wrap round.
        n.data_sequence.push_back(static_cast<int>(std::clamp<long long>(record, INT_MIN, INT_MAX)));
    };
    if (s.cut_stack) {
        const long long per_page =
            mergix::whole_long(mergix::read_number(s.rows) * mergix::read_number(s.cols), limit);
        // Leaves the lists empty and the quantity as it was entered. Without this, a grid of no
        // cards would be divided by just below.
        if (per_page < 1 || mergix::read_number(s.pg_set) < 0) {
            return n;
        }
        // A started sheet counts as a whole one: 13 cards at 4 to a sheet give 3.25 and so 4
        // sheets. The quantity then becomes 16.
        const long long sheets = static_cast<long long>(std::ceil(mergix::read_number(s.pg_qty) / per_page));
        n.pg_qty = QString::number(std::max(0LL, sheets) * per_page);
        if (mergix::read_number(n.pg_set) == 0) {
            n.pg_set = QString::number(sheets);
        }
        // Kept as a double beside its whole part, since the two are used differently: with 2.5
        // sheets per set and 4 cards to a sheet, a set spans 10 records while set_sheets is 2.
        const double pg_set = mergix::read_number(n.pg_set);
        const long long set_sheets = mergix::whole_long(pg_set, limit);
        const long long cards = mergix::whole_long(mergix::read_number(n.pg_qty), limit);
        if (set_sheets >= 1 && sheets >= 1) {
            const long long set_records = mergix::whole_long(pg_set * per_page, limit);
            const long long set_count = static_cast<long long>(std::ceil(sheets / pg_set));
            // The last set may be short: 3 sheets in sets of 2 leave 1. A remainder of 0 means
            // that the last set is a full one, not that it has no sheets.
            long long last_set_sheets = sheets % set_sheets;
            if (last_set_sheets == 0) {
                last_set_sheets = set_sheets;
            }
            // The card limit is looked at between sheets, not between cards. As the quantity is a
            // multiple of per_page, the list still ends with a full sheet.
            for (long long set = 1; set <= set_count && n.auto_number.size() < cards; ++set) {
                for (long long j = 0; j <= pg_set - 1 && n.auto_number.size() < cards; ++j) {
                    // The first card of sheet j in this set. For 10 cards in sets of 2 sheets, the
                    // second set starts at 1 + 1 * 8 + 0 = 9.
                    long long next = mergix::whole_long(num_start + (set - 1) * set_records + j, limit);
                    for (long long k = 1; k <= per_page; ++k) {
                        // The record is the distance from the start number, so the card that bears
                        // the start number takes record 0.
                        add(next, mergix::whole_long(next - num_start, limit));
                        // The step across a sheet is the height of the pile: the sheets in a set,
                        // or those left over in the last set. The skip setting has no part in this
                        // order; it enters page_no alone.
                        next = set < set_count ? mergix::whole_long(next + pg_set, limit)
                                               : next + last_set_sheets;
                    }
                }
            }
        }
    } else {
        const long long sides = mergix::whole_long(mergix::read_number(s.pg_qty), limit);
        long long next = mergix::whole_long(num_start, limit);
        for (long long i = 1; i <= sides; ++i) {
            add(next, i - 1);
            // Cut to a whole number before the next step, so the cut adds up from card to card.
            // Working out start + i * skip in one go would give other numbers for a skip of 1.5:
            // 1, 2, 4 in place of 1, 2, 3.
            next = mergix::whole_long(next + skip, limit);
        }
    }
    // Read from n.pg_qty and not from the settings, so a cut and stack job counts the cards added
    // to fill its last sheet.
    n.sides = mergix::whole_int(mergix::read_number(n.pg_qty));
    n.page_no = mergix::running_number(num_start - skip);
    return n;
}

} // namespace

TEST(RunLayout, CardByCardNumberingEqualsTheWholeList) {
    struct row {
        bool cut_stack;
        const char *qty, *set, *rows, *cols, *start, *skip, *digits, *prefix, *suffix;
    };
    // Each row is chosen for one branch or edge of the reference above: fractions, zero and
    // negative quantities, steps through zero, numbers at the limit, uneven last sets and refused
    // grids.
    const row rows[] = {
        {false, "12", "0", "2", "2", "1", "1", "3", "", ""},
        {false, "7", "0", "2", "2", "5", "2", "0", "A-", "/B"},
        {false, "9", "0", "2", "2", "1", "1.5", "2", "", ""},
        {false, "6", "0", "2", "2", "-3", "1", "3", "", ""},
        {false, "5", "0", "2", "2", "1", "-1", "4", "", ""},   // through zero downwards
        {false, "6", "0", "2", "2", "-2", "0.5", "0", "", ""}, // truncation on each side of zero
        {false, "4", "0", "2", "2", "10", "0", "R", "[", "]"},
        {false, "2.7", "0", "2", "2", "1", "1", "0", "", ""},
        {false, "0", "0", "2", "2", "1", "1", "0", "", ""},
        {false, "-3", "0", "2", "2", "1", "1", "0", "", ""},
        {false, "3", "0", "2", "2", "9223372036854775806", "1", "0", "", ""}, // held to the limit
        {false, "3", "0", "2", "2", "-99999999999999999999", "-1", "0", "", ""},
        {true, "12", "0", "2", "2", "1", "1", "3", "", ""},
        {true, "10", "2", "2", "2", "1", "1", "3", "N", ""},
        {true, "7", "0", "2", "3", "1", "1", "0", "", ""},
        {true, "12", "5", "2", "2", "1", "1", "0", "", ""},
        {true, "25", "2.5", "2", "2", "1", "1", "0", "", ""},
        {true, "30", "3", "2.5", "2", "1", "1", "0", "", ""},
        {true, "13", "1", "2", "2", "1", "1", "0", "", ""},
        {true, "40", "3", "1", "1", "1", "1", "0", "", ""},
        {true, "17", "4", "3", "2", "-5", "1", "2", "", ""},
        {true, "101", "7", "2", "5", "100", "1", "5", "#", " of 101"},
        {true, "23", "2", "3", "3", "0.5", "2", "0", "", ""},
        {true, "9", "0.5", "2", "2", "1", "1", "0", "", ""}, // no whole sheet in a set
        {true, "0", "0", "2", "2", "1", "1", "0", "", ""},
        {true, "-5", "0", "2", "2", "1", "1", "0", "", ""},
        {true, "12", "0", "0", "2", "1", "1", "0", "", ""},  // refused: no card on a sheet
        {true, "12", "-1", "2", "2", "1", "1", "0", "", ""}, // refused: negative sets
    };
    for (const row& r : rows) {
        // The values are matched to the members of numbering_settings by position. As most are
        // text, a change in the order of that struct would still compile and mix them up here.
        const numbering_settings s{r.cut_stack, r.qty,  r.set,    r.rows,   r.cols,
                                   r.start,     r.skip, r.digits, r.prefix, r.suffix};
        // Names the row in a failure message, as all rows go through the same checks.
        const std::string label = std::string(r.cut_stack ? "stack" : "sequence") + " qty " + r.qty +
                                  " set " + r.set + " grid " + r.rows + "x" + r.cols + " start " + r.start +
                                  " skip " + r.skip;
        const numbering_lists whole = numbering_made_whole(s);
        const numbering_lists by_card = listed_numbering(s);
        EXPECT_EQ(by_card.auto_number, whole.auto_number) << label;
        EXPECT_EQ(by_card.data_sequence, whole.data_sequence) << label;
        EXPECT_EQ(by_card.sides, whole.sides) << label;
        EXPECT_EQ(by_card.pg_qty, whole.pg_qty) << label;
        EXPECT_EQ(by_card.pg_set, whole.pg_set) << label;
        EXPECT_EQ(by_card.page_no, whole.page_no) << label;

        // Asked out of order (a card again, an earlier one, one past the end), each card is still the same.
        numbering n = make_numbering(s);
        const auto count = static_cast<long long>(whole.auto_number.size());
        // With 12 cards this asks for 11, 6, 6, 0 and 11. With an empty list it asks for -1 and 0,
        // neither of which is a card, and the next line expects exactly that.
        for (const long long i : {count - 1, count / 2, count / 2, 0LL, count - 1}) {
            const std::optional<numbered_card> card = n.card(i);
            // An ASSERT and not an EXPECT: the list access below needs an index that exists.
            ASSERT_EQ(card.has_value(), i >= 0 && i < count) << label << " card " << i;
            if (card) {
                EXPECT_EQ(card->number, whole.auto_number.at(i)) << label << " card " << i;
                EXPECT_EQ(card->record, whole.data_sequence.at(static_cast<std::size_t>(i))) << label;
            }
        }
        EXPECT_FALSE(n.card(count).has_value()) << label;
        EXPECT_FALSE(n.card(-1).has_value()) << label;
    }
}

TEST(RunLayout, Copies) {
    // The quantity is rounded up to whole rounds of the last argument: 7 in fives is 10, and 10
    // stays 10. Empty, unreadable or negative quantities give 0.
    EXPECT_EQ(copy_count(true, "7", 5), 10);
    EXPECT_EQ(copy_count(true, "10", 5), 10);
    EXPECT_EQ(copy_count(true, "", 5), 0);
    EXPECT_EQ(copy_count(true, QString(400, QLatin1Char('9')), 1), 0); // past the range: no quantity
    EXPECT_EQ(copy_count(true, "-4", 1), 0);
    // With the flag off the quantity is not used and one round is made, here 3.
    EXPECT_EQ(copy_count(false, "", 3), 3);
    // A round of 0 gives 0 copies, where the rounding up would have nothing to divide by.
    EXPECT_EQ(copy_count(true, "7", 0), 0);
    EXPECT_EQ(copy_count(false, "", 0), 0);
}

TEST(RunLayout, SheetAdvanceInEveryOrder) {
    struct row {
        const char* colrow;
        const char* start;
        std::vector<card_position> cards;
    };
    // Positions are column, then row, both from 1, with row 1 at the bottom: BL starts at {1, 1}
    // and TL at {1, 2}. The grid is 3 columns by 2 rows. The last entry is in small letters, as
    // case does not matter in either cell.
    const std::vector<row> table = {
        {"Row Wise", "BL", {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}},
        {"Row Wise", "BR", {{3, 1}, {2, 1}, {1, 1}, {3, 2}, {2, 2}, {1, 2}}},
        {"Row Wise", "TL", {{1, 2}, {2, 2}, {3, 2}, {1, 1}, {2, 1}, {3, 1}}},
        {"Row Wise", "TR", {{3, 2}, {2, 2}, {1, 2}, {3, 1}, {2, 1}, {1, 1}}},
        {"Column Wise", "BL", {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}},
        {"Column Wise", "BR", {{3, 1}, {3, 2}, {2, 1}, {2, 2}, {1, 1}, {1, 2}}},
        {"Column Wise", "TL", {{1, 2}, {1, 1}, {2, 2}, {2, 1}, {3, 2}, {3, 1}}},
        {"column wise", "tr", {{3, 2}, {3, 1}, {2, 2}, {2, 1}, {1, 2}, {1, 1}}},
    };
    for (const row& r : table) {
        // start_corner returns an optional; reading it unchecked is valid because the corners in
        // the table are all known ones.
        card_position p = *start_corner(sheet_corner_of(r.start), 3, 2);
        for (std::size_t i = 0; i < r.cards.size(); ++i) {
            EXPECT_EQ(p, r.cards[i]) << r.colrow << " " << r.start << " card " << i + 1;
            EXPECT_EQ(at_start_corner(p, sheet_corner_of(r.start), 3, 2), i == 0);
            // True when the step leaves the sixth card, the last on the sheet: this is the sign
            // that a new sheet is due.
            EXPECT_EQ(advance_card(p, fill_order_of(r.colrow), sheet_corner_of(r.start), 3, 2), i == 5);
        }
        // After that step the position is back at the start corner, ready for the next sheet
        // without being set again.
        EXPECT_EQ(p, r.cards.front());
    }
    EXPECT_FALSE(start_corner(sheet_corner_of("XX"), 3, 2));
}

TEST(RunLayout, CellsTheRunReads) {
    const step_repeat sr = *parse_step_repeat("-20+2,10,0", 100);
    EXPECT_EQ(sr.base, "-20");
    EXPECT_EQ(sr.count, 3); // repetitions 0, 1 and 2
    EXPECT_EQ(sr.dx, 10);
    EXPECT_FALSE(parse_step_repeat("10", 100));
    // The count is the number of whole repetitions from 0 up to the value: 0 and 1 for 1.5, none
    // at all for -0.5.
    EXPECT_EQ(parse_step_repeat("+1.5", 100)->count, 2);
    EXPECT_EQ(parse_step_repeat("+-0.5", 100)->count, 0);
    EXPECT_EQ(parse_step_repeat("5+2,-3,-4", 100)->dx, -3); // signed steps
    EXPECT_EQ(parse_step_repeat("5+2,-3,-4", 100)->dy, -4);
    // Repetition 0 counts towards the limit: "+99" is exactly 100 and fits, while "+100" would be
    // 101 and is cut to 100 with the flag set.
    EXPECT_FALSE(parse_step_repeat("5+99,1", 100)->cut);
    const step_repeat many = *parse_step_repeat("5+100,1", 100);
    EXPECT_TRUE(many.cut);
    EXPECT_EQ(many.count, 100);

    struct key {
        const char* text;
        const char* file;
        int page;
    };
    // The first bracket ends the file name, so "a(1).pdf(2)" is page 1 of "a". A missing closing
    // bracket is accepted, fractions are cut, and a page below 1 becomes 1.
    for (const key& k : {key{"form.pdf", "form.pdf", 1}, key{"form.pdf(0)", "form.pdf", 1},
                         key{"form.pdf(-3)", "form.pdf", 1}, key{"form.pdf(2.7)", "form.pdf", 2},
                         key{"form.pdf(3", "form.pdf", 3}, key{"a(1).pdf(2)", "a", 1}}) {
        const placed_pdf_key parsed = parse_placed_pdf_key(k.text);
        EXPECT_EQ(parsed.file, QString(k.file)) << k.text;
        EXPECT_EQ(parsed.page, k.page) << k.text;
    }

    struct range {
        const char* cell;
        int first, last;
    };
    // Cells count pages from 1, results from 0. In a file of 5 pages "Last", or an "l", is index
    // 4. A range is given back as read: "3-7-9" ends at 6, past the last page, and "4-2" runs from
    // 3 to 1, so the caller has to allow for both.
    for (const range& r :
         {range{"3", 2, 2}, range{"2-4", 1, 3}, range{"2-Last", 1, 4}, range{"2-l", 1, 4}, range{"5-", 4, 4},
          range{"3-7-9", 2, 6}, range{"4-2", 3, 1}, range{"2 - Last", 1, -1}}) {
        const page_range got = parse_add_pages(r.cell, 5);
        EXPECT_EQ(got.first, r.first) << r.cell;
        EXPECT_EQ(got.last, r.last) << r.cell;
    }

    // An empty cell moves on to the next of the 3 templates and wraps from 2 to 0. A number names
    // a template counted from 1, with fractions cut; one past the last gives the first, and 0
    // gives -1, no template.
    EXPECT_EQ(next_template_index("", 0, 3), 1);
    EXPECT_EQ(next_template_index("", 2, 3), 0);
    EXPECT_EQ(next_template_index("3", 0, 3), 2);
    EXPECT_EQ(next_template_index("7", 0, 3), 0);
    EXPECT_EQ(next_template_index("2.9", 0, 3), 1);
    EXPECT_EQ(next_template_index("0", 0, 3), -1);
}

TEST(RunLayout, PointLengths) {
    // 320 mm * 72 / 25.4 is 907.087, rounded to two decimals. pt drops the sign of its cell and
    // pts keeps it, so -10 mm is 28.35 with the one and -2 mm is -5.67 with the other.
    EXPECT_DOUBLE_EQ(pt("320", "mm"), 907.09);
    EXPECT_DOUBLE_EQ(pt("-10", "mm"), 28.35);
    EXPECT_DOUBLE_EQ(pts("-2", "mm"), -5.67);
    EXPECT_DOUBLE_EQ(pt_value(265, "mm"), 751.18);
}

TEST(RunStart, DropAndLayoutChecks) {
    EXPECT_TRUE(mergix::file_type_pdf().matches("/jobs.2024/CARD.PDF"));
    EXPECT_FALSE(mergix::file_type_pdf().matches("/jobs/card.txt"));
    // The first file decides: with a PDF in front the whole list is kept, the text file included;
    // with a text file in front nothing is.
    EXPECT_EQ(dropped_template_files({"/a/c.pdf", "/a/d.txt"}).size(), 2);
    EXPECT_TRUE(dropped_template_files({"/a/d.txt", "/a/c.pdf"}).isEmpty());

    mergix::job_settings s;
    s.layout = true;
    s.cols = "3";
    s.rows = "2";
    // With the layout on, 3 x 2 = 6 cards are compared with the second argument. 6 agrees, 0 is
    // let through without a comparison, and 4 is refused.
    EXPECT_EQ(run_start_refusal(s, 6), "");
    EXPECT_EQ(run_start_refusal(s, 0), "");
    EXPECT_EQ(run_start_refusal(s, 4), "Imporper Orientation details");
    s.layout = false;
    s.cols = "2";
    s.rows = "3";
    s.pg_set = "2";
    // Read as 12, which the 2 x 3 cards times 2 sheets of a set divide evenly; the 10 tried next
    // leaves a remainder. With the layout off, the 4 passed here is not compared with the grid.
    s.qty_per_file = "12.9";
    EXPECT_EQ(run_start_refusal(s, 4), "");
    s.qty_per_file = "10";
    EXPECT_EQ(run_start_refusal(s, 0), "Quantity per file is not an exact multiple of Quantity per set.");
    // Without a set size there is nothing to divide by, so the same quantity of 10 is accepted.
    s.pg_set = "";
    EXPECT_EQ(run_start_refusal(s, 0), "");
}
