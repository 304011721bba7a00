// Two copies of the program saving one list: what the second save keeps of the first's.
#include "base/named_merge.h"

#include <gtest/gtest.h>

using namespace mergix;

namespace {

// Builds entries from "name=value" texts. The cut is at the first "=", so a value may hold further
// ones, and a text without "=" gets an empty value.
std::vector<named_entry> list(std::initializer_list<const char*> items) {
    std::vector<named_entry> out;
    for (const char* item : items) {
        const QString text = QString::fromUtf8(item);
        out.push_back({text.section(QLatin1Char('='), 0, 0), text.section(QLatin1Char('='), 1)});
    }
    return out;
}

// A three-way merge: base is the list both copies started from, and each side's changes are
// measured against it. A change on one side only is taken over; where both changed an entry, ours
// wins and the name goes into overruled. kept and dropped name only what came from the other copy.
TEST(NamedMerge, KeepsTheOtherCopysWorkAndDecidesOnlyWhatBothChanged) {
    struct merge_case {
        const char* what;
        std::vector<named_entry> base, ours, theirs, merged;
        QStringList kept, dropped, overruled;
    };
    // Names are matched without regard to letter case, so "a" and "A" added by both are one clash,
    // reported in our spelling. A name that differs in letter case alone is no change at all.
    // Entries added there follow ours, as C follows B in the first case.
    const merge_case cases[] = {
        {"each adds its own",
         list({"A=1"}),
         list({"A=1", "B=2"}),
         list({"A=1", "C=3"}),
         list({"A=1", "B=2", "C=3"}),
         {"C"},
         {},
         {}},
        {"changed there only",
         list({"A=1", "B=2"}),
         list({"A=1", "B=2"}),
         list({"A=9", "B=2"}),
         list({"A=9", "B=2"}),
         {"A"},
         {},
         {}},
        {"changed here only", list({"A=1"}), list({"A=5"}), list({"A=1"}), list({"A=5"}), {}, {}, {}},
        {"changed by both", list({"A=1"}), list({"A=5"}), list({"A=9"}), list({"A=5"}), {}, {}, {"A"}},
        {"the same name added by both", list({}), list({"a=5"}), list({"A=9"}), list({"a=5"}), {}, {}, {"a"}},
        {"deleted there",
         list({"A=1", "B=2"}),
         list({"A=1", "B=2"}),
         list({"B=2"}),
         list({"B=2"}),
         {},
         {"A"},
         {}},
        {"deleted there, changed here", list({"A=1"}), list({"A=5"}), list({}), list({"A=5"}), {}, {}, {"A"}},
        {"deleted here",
         list({"A=1", "B=2"}),
         list({"B=2"}),
         list({"A=1", "B=2"}),
         list({"B=2"}),
         {},
         {},
         {}},
        {"deleted here, changed there", list({"A=1"}), list({}), list({"A=9"}), list({}), {}, {}, {"A"}},
        {"letter case of a name",
         list({"Gold=1"}),
         list({"Gold=1"}),
         list({"GOLD=1"}),
         list({"Gold=1"}),
         {},
         {},
         {}},
    };
    for (const merge_case& c : cases) {
        SCOPED_TRACE(c.what);
        const named_merge m = merge_named(c.base, c.ours, c.theirs);
        // All four results are compared, because a right list with a wrong report would still tell
        // the user something false.
        EXPECT_EQ(m.entries, c.merged);
        EXPECT_EQ(m.kept, c.kept);
        EXPECT_EQ(m.dropped, c.dropped);
        EXPECT_EQ(m.overruled, c.overruled);
    }
}

TEST(NamedMerge, TellsWhatItKeptDroppedAndOverruled) {
    // A is unchanged here and gone there, so it is dropped; C is new there, so it is kept; D went
    // from 4 to 5 here and to 6 there, so it is overruled. B is the same everywhere and is not
    // mentioned.
    const named_merge m =
        merge_named(list({"A=1", "B=2", "D=4"}), list({"A=1", "B=2", "D=5"}), list({"B=2", "C=3", "D=6"}));
    EXPECT_EQ(merge_note("spot.txt", "colors", m),
              "spot.txt was saved by another copy of mergix after this window read it. Colors kept from that "
              "copy: C. Colors that copy deleted, not saved again: A. Colors both changed, saved as this "
              "window has them: D.");
    // A change made only here touches none of the other copy's work, so all three reports are
    // empty and there is no note.
    EXPECT_EQ(merge_note("spot.txt", "colors", merge_named(list({"A=1"}), list({"A=2"}), list({"A=1"}))), "");
}

} // namespace
