// The print layout tab's operations on a job: centring, the Maximum fit with its quarter turn and variable
// height, the card size read from a template PDF, sheet presets, the orientation table, cut and stack, and
// a saved job that loads with every layout field it stored.
#include "designer/job_script.h"
#include "designer/sheet_layout.h"
#include "job_test_support.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

using namespace mergix;
using mergix_test::make_form;

namespace {

// Values are written in the order listed, which matters because a field can change another one:
// setting "pg_set" with cut and stack on recalculates "qty_per_file".
void set(job_form& form, std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [key, value] : values) {
        form.set_text(key, value);
    }
}

// Reads a field as the text it holds, so the checks below cover the two-decimal format as well as
// the value.
QString get(const job_form& form, const char* key) {
    return form.value_text(key);
}

// A one-page card PDF with the media box `media` turned by `rotate`.
QString card_pdf(const std::string& name, const char* media, int rotate) {
    const std::string path = mergix_test::output_path("sheet_layout/" + name);
    QPDF q;
    // An empty document already has a catalog and a page tree, which addPage needs to hang the
    // page on.
    q.emptyPDF();
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /Resources << >> >>");
    page.replaceKey("/MediaBox", QPDFObjectHandle::parse(media));
    page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotate));
    page.replaceKey("/Contents", q.newStream("0 g 10 10 20 20 re f"));
    // The page dictionary is built without a /Parent, because addPage fills it in. The false puts
    // the page at the end rather than at the front.
    QPDFPageDocumentHelper(q).addPage(q.makeIndirectObject(page), false);
    QPDFWriter writer(q, path.c_str());
    writer.write();
    return QString::fromStdString(path);
}

// Starts with layout mode on, since a template is not read and cut and stack cannot be ticked
// while it is off.
job_form layout_form() {
    job_form form = make_form();
    form.set_flag("layout", true);
    return form;
}

} // namespace

// n cards need n * card + (n - 1) * gap, so the last card has no gap after it: 3 cards of 85 with
// gaps of 3 take 261 of 304, and a fourth would need 349.
TEST(SheetLayout, FitCountEndsForEverySize) {
    struct Case {
        double length, card, gap;
        int count;
    };
    // The edge cases keep the count finite. A card of zero or less gives 0, and so does a gap that
    // cancels the card (5 and -5), as cards would never advance. A smaller negative gap is
    // allowed: 12 cards of 10 overlapping by 2 take 98 of 100. Huge results stop at 100000. Exact
    // fits must survive rounding: 2 * 89.7 + 0.3 is just 179.7 and counts as 2, while 179.6 gives
    // 1.
    for (const Case& c : {Case{304, 85, 3, 3}, Case{434, 55, 3, 7}, Case{200, 50, 0, 4}, Case{49, 50, 0, 0},
                          Case{100, 0, 0, 0}, Case{100, -5, 0, 0}, Case{100, 5, -5, 0}, Case{100, 10, -2, 12},
                          Case{0, 10, 0, 0}, Case{1e9, 0.001, 0, 100000}, Case{179.7, 89.7, 0.3, 2},
                          Case{216.7, 54.1, 0.1, 4}, Case{718.3, 89.7, 0.1, 8}, Case{179.6, 89.7, 0.3, 1}}) {
        EXPECT_EQ(fit_count(c.length, c.card, c.gap), c.count) << c.length << " " << c.card << " " << c.gap;
    }
    // Empty card and gutter fields: the fit ends and writes no cards.
    job_form form = layout_form();
    set(form, {{"printx", "300"}, {"printy", "300"}, {"sheetx", "310"}, {"sheety", "310"}});
    layout_extras extras;
    maximum_fit(form, extras);
    EXPECT_EQ(get(form, "cols"), "0");
}

TEST(SheetLayout, CentringAndMargins) {
    struct Case {
        const char *sheetx, *cols, *cardx, *gutterx, *printx;
        const char *marginl, *max_x;
    };
    // The margin is half of what the grid leaves on the sheet: 3 * 90 + 2 * 5 = 280, and (320 -
    // 280) / 2 = 20.00. `max_x` is the widest gutter the print area allows: (310 - 270) / 2 gaps =
    // 20.00. Both go negative when the cards do not fit, and a single column, which has no gutter,
    // gives 0.00.
    const Case cases[] = {
        {"320", "3", "90", "5", "310", "20.00", "20.00"},
        {"200", "3", "70", "5", "200", "-10.00", "-5.00"}, // the grid is wider than the sheet
        {"100", "1", "50", "5", "100", "25.00", "0.00"},
    };
    for (const Case& c : cases) {
        job_form form = layout_form();
        set(form, {{"sheetx", c.sheetx},
                   {"cols", c.cols},
                   {"cardx", c.cardx},
                   {"gutterx", c.gutterx},
                   {"printx", c.printx},
                   {"sheety", "450"},
                   {"rows", "8"},
                   {"cardy", "50"},
                   {"guttery", "3"},
                   {"printy", "440"}});
        layout_extras extras;
        centre_cards(form, extras);
        EXPECT_EQ(get(form, "marginl"), c.marginl) << c.sheetx;
        EXPECT_EQ(extras.max_x, c.max_x) << c.sheetx;
        // The rows are the same in each case: 8 * 50 + 7 * 3 = 421 leaves (450 - 421) / 2 = 14.50,
        // and the widest gutter is (440 - 400) / 7 = 5.71.
        EXPECT_EQ(get(form, "marginb"), "14.50");
        EXPECT_EQ(extras.max_y, "5.71");
    }
}

TEST(SheetLayout, MaximumFit) {
    // The single `gutter` is used in both directions. `sheetx_after` shows whether the sheet was
    // turned, as a turn swaps its width and height.
    struct Case {
        const char* name;
        bool auto_rotate;
        int reg_mark;
        const char *sheetx, *sheety, *printx, *printy, *cardx, *cardy, *gutter;
        const char *cols, *rows, *marginl, *marginb, *max_x, *max_y, *sheetx_after;
    };
    // In "turned" the upright print area holds 1 x 7 cards and the turned one 5 x 2, so 10 beats 7
    // and the sheet becomes 310 wide. In "upright wins" a turn would give 5 x 5 by size alone, but
    // the fifth column needs 437 of 440 and the registration marks take that room; 4 x 5 = 20 then
    // loses to 21. In "too wide" no column fits, and the margin is still worked out, with -1 gaps:
    // (110 + 4) / 2 = 57.00.
    const Case cases[] = {
        {"standard", false, 1, "320", "450", "310", "440", "85", "55", "3", "3", "7", "29.50", "23.50",
         "27.50", "9.17", "320"},
        {"upright wins", true, 1, "320", "450", "310", "440", "85", "55", "3", "3", "7", "29.50", "23.50",
         "27.50", "9.17", "320"},
        {"turned", true, 0, "110", "310", "100", "300", "60", "40", "", "5", "2", "5.00", "15.00", "0.00",
         "20.00", "310"},
        {"too wide", false, 0, "110", "310", "100", "300", "120", "40", "4", "0", "6", "57.00", "25.00",
         "0.00", "12.00", "110"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        job_form form = layout_form();
        // The quarter turn is tried only with this flag on; without it the sheet keeps its
        // direction even when no card fits.
        form.set_flag("auto_rotate", c.auto_rotate);
        form.set_index("reg_mark", c.reg_mark);
        set(form, {{"sheetx", c.sheetx},
                   {"sheety", c.sheety},
                   {"printx", c.printx},
                   {"printy", c.printy},
                   {"cardx", c.cardx},
                   {"cardy", c.cardy},
                   {"gutterx", c.gutter},
                   {"guttery", c.gutter}});
        layout_extras extras;
        maximum_fit(form, extras);
        EXPECT_EQ(get(form, "cols"), c.cols);
        EXPECT_EQ(get(form, "rows"), c.rows);
        EXPECT_EQ(get(form, "marginl"), c.marginl);
        EXPECT_EQ(get(form, "marginb"), c.marginb);
        EXPECT_EQ(extras.max_x, c.max_x);
        EXPECT_EQ(extras.max_y, c.max_y);
        EXPECT_EQ(get(form, "sheetx"), c.sheetx_after);
    }

    job_form form = layout_form();
    set(form, {{"sheetx", "110"}, {"sheety", "310"}, {"printx", "100"}, {"printy", "300"}});
    // Sheet and print area turn together, and a second call restores the first state.
    switch_sheet(form);
    EXPECT_EQ(get(form, "sheetx"), "310");
    EXPECT_EQ(get(form, "printy"), "100");
    switch_sheet(form);
    EXPECT_EQ(get(form, "sheetx"), "110");
    EXPECT_EQ(get(form, "printy"), "300");
}

TEST(SheetLayout, VariableHeightGrowsTheSheetWithTheRows) {
    job_form form = layout_form();
    set(form, {{"sheetx", "330"}, {"sheety", "480"}, {"cardx", "85"}, {"cardy", "55"}});
    layout_extras extras;
    // Turning variable height on makes the print height follow the sheet height and fills in the
    // gutter, so the fit below needs neither to be entered first.
    set_variable_height(form, extras, true);
    EXPECT_EQ(get(form, "printy"), "480");
    EXPECT_EQ(get(form, "gutterx"), "3.00");
    EXPECT_EQ(get(form, "marginb"), "-0.50");
    maximum_fit(form, extras);
    EXPECT_EQ(get(form, "cols"), "3");
    EXPECT_EQ(get(form, "rows"), "8");
    EXPECT_EQ(get(form, "marginl"), "34.50");
    EXPECT_EQ(get(form, "marginb"), "1.00");
    // The height now comes from the rows: 8 * 55 + 7 * 3 = 461, plus the margin of 1.00 at both
    // ends, gives 463.00 in place of 480.
    EXPECT_EQ(get(form, "sheety"), "463.00");
    EXPECT_EQ(get(form, "printy"), "463.00");
    // The fit works from the margin already in the form, so repeating it changes the result: the
    // margin goes from 1.00 to 2.50, and the sheet to 461 + 2 * 2.50 = 466.00.
    maximum_fit(form, extras);
    EXPECT_EQ(get(form, "marginb"), "2.50");
    EXPECT_EQ(get(form, "sheety"), "466.00");
}

TEST(SheetLayout, CardSizeFromATurnedTemplate) {
    // A 50 x 90 mm page shown turned a quarter: a card 90 mm wide and 50 mm high.
    const QString turned = card_pdf("card_90.pdf", "[0 0 141.732 255.118]", 90);
    const auto size = read_card_size(turned);
    ASSERT_TRUE(size.ok());
    // The size comes back in points as the page is shown, with the /Rotate of 90 already applied,
    // so width and height are swapped against the media box.
    EXPECT_NEAR(size->w, 255.118, 1e-3);
    EXPECT_NEAR(size->h, 141.732, 1e-3);

    // The sheet sized around a 2 x 3 grid with room for the "Outer Cut" marks.
    job_form form = layout_form();
    set(form, {{"cols", "2"}, {"rows", "3"}, {"gutterx", "4"}, {"guttery", "0"}});
    form.set_index("reg_mark", 1);
    layout_extras extras;
    // The sheet is the grid plus a margin of 2.00 on each side for the marks: 2 * 90 + 4 + 4 =
    // 188.00 wide and 3 * 50 + 4 = 154.00 high.
    ASSERT_TRUE(template_dropped(form, extras, turned).ok());
    EXPECT_EQ(get(form, "cardx"), "90.00");
    EXPECT_EQ(get(form, "cardy"), "50.00");
    EXPECT_EQ(get(form, "marginl"), "2.00");
    EXPECT_EQ(get(form, "sheetx"), "188.00");
    EXPECT_EQ(get(form, "sheety"), "154.00");
    EXPECT_EQ(get(form, "printx"), "188.00");

    // A 1 x 1 grid on a given sheet: the Maximum fit runs instead.
    job_form fit = layout_form();
    set(fit, {{"sheetx", "320"}, {"sheety", "450"}, {"printx", "320"}, {"printy", "450"}});
    ASSERT_TRUE(template_dropped(fit, extras, turned).ok());
    EXPECT_EQ(get(fit, "cols"), "3");
    // Nine rows of 50 fill the 450 exactly, with the blank gutter counted as 0.
    EXPECT_EQ(get(fit, "rows"), "9");

    // Out of layout mode nothing is read; an unreadable file is reported and changes nothing.
    job_form off = make_form();
    ASSERT_TRUE(template_dropped(off, extras, turned).ok());
    EXPECT_EQ(get(off, "cardx"), "");
    job_form bad = layout_form();
    const auto refused = template_chosen(bad, extras, "/nonexistent/card.pdf");
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(get(bad, "cardx"), "");
    EXPECT_EQ(get(bad, "cols"), "1");

    // A link at the chosen name is told as the run tells it, and is not read.
    const QString link = QFileInfo(turned).dir().filePath(QStringLiteral("card_link.pdf"));
    // QFile::link fails if the name is taken, so a link left by an earlier run is removed first.
    // On a first run there is nothing to remove, and the result is ignored.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(turned, link));
    job_form linked = layout_form();
    const auto through_link = template_chosen(linked, extras, link);
    ASSERT_FALSE(through_link.ok());
    EXPECT_EQ(through_link.message(),
              QStringLiteral("Template card_link.pdf not found (it is a link, which is not followed)."));
    EXPECT_EQ(get(linked, "cardx"), "");
}

TEST(SheetLayout, SheetPresetsInEveryUnit) {
    // A preset is a block of "name:key:value" entries separated by carriage returns and read in
    // order, so the place of "pref_unit" among them matters.
    preset_list presets;
    presets.names = {"A4", "SRA3", "NoPrint", "custom"};
    presets.blocks = {
        "A4:type:sheet\rA4:pref_unit:mm\rA4:sh_wd:210\rA4:sh_ht:297\rA4:prt_wd:200\rA4:prt_ht:287",
        "SRA3:type:sheet\rSRA3:pref_unit:in\rSRA3:sh_wd:13\rSRA3:sh_ht:19",
        "NoPrint:type:sheet\rNoPrint:sh_wd:210\rNoPrint:pref_unit:pt\rNoPrint:sh_ht:72",
        "custom:type:sheet\rcustom:pref_unit:mm\rcustom:sh_wd:99",
    };
    // The list starts with a built-in "Custom" row, so a preset's row is one more than its index
    // in `names`.
    EXPECT_EQ(sheet_preset_rows(presets), (QStringList{"Custom", "A4", "SRA3", "NoPrint", "custom"}));
    struct Case {
        const char* unit;
        const char *sheetx, *sheety, *printx, *printy;
    };
    // The preset is stored in millimetres and converted to the form's unit: 210 mm is 21.00 cm,
    // 8.27 in or 595.28 pt.
    for (const Case& c :
         {Case{"mm", "210.00", "297.00", "200.00", "287.00"}, Case{"in", "8.27", "11.69", "7.87", "11.30"},
          Case{"cm", "21.00", "29.70", "20.00", "28.70"},
          Case{"pt", "595.28", "841.89", "566.93", "813.54"}}) {
        job_form form = make_form(c.unit);
        form.set_text("cols", "4");
        apply_sheet_preset(form, presets, "A4");
        EXPECT_EQ(get(form, "sheetx"), c.sheetx) << c.unit;
        EXPECT_EQ(get(form, "sheety"), c.sheety) << c.unit;
        EXPECT_EQ(get(form, "printx"), c.printx) << c.unit;
        EXPECT_EQ(get(form, "printy"), c.printy) << c.unit;
        // Applying a preset also puts the columns back to 1, because a grid made for the old sheet
        // may not fit the new one.
        EXPECT_EQ(get(form, "cols"), "1");
    }
    job_form form = make_form("mm");
    apply_sheet_preset(form, presets, "A4");
    apply_sheet_preset(form, presets, "SRA3"); // no print area: the A4 print area stays
    EXPECT_EQ(get(form, "sheetx"), "330.20");
    EXPECT_EQ(get(form, "sheety"), "482.60");
    EXPECT_EQ(get(form, "printx"), "200.00");
    apply_sheet_preset(form, presets, "NoPrint"); // a size before the unit is in the preferred unit
    EXPECT_EQ(get(form, "sheetx"), "210.00");
    // The height of 72 comes after "pref_unit:pt", so it is one inch, 25.40 mm; the width of 210
    // comes before it and is taken as millimetres.
    EXPECT_EQ(get(form, "sheety"), "25.40");
    apply_sheet_preset(form, presets, "custom");
    // The name "custom" acts as the built-in row whatever its case: the sizes are cleared, and the
    // 99 in its block is not used.
    EXPECT_EQ(get(form, "sheetx"), "");
    EXPECT_EQ(get(form, "printy"), "");
}

TEST(SheetLayout, OrientationAndCutAndStack) {
    job_form form = make_form();
    set_cut_stack(form, true); // out of layout mode the box stays unticked
    EXPECT_FALSE(form.job.settings.cut_stack);

    form.set_flag("layout", true);
    set(form, {{"cols", "3"}, {"rows", "2"}});
    fill_orientation(form);
    // One entry for each card position, 3 * 2 = 6, each starting unturned.
    EXPECT_EQ(form.job.orientation, std::vector<QString>(6, "0"));
    set_cut_stack(form, true);
    EXPECT_TRUE(form.job.settings.cut_stack);
    form.set_text("pg_set", "4");
    // The quantity per file is columns * rows * sheets in a set: 3 * 2 * 4 = 24. Unticking cut and
    // stack clears the set but leaves this quantity.
    EXPECT_EQ(get(form, "qty_per_file"), "24");
    set_cut_stack(form, false);
    EXPECT_EQ(get(form, "pg_set"), "");
    EXPECT_EQ(get(form, "qty_per_file"), "24");

    // Sets a corner other than the first, so that the reset to 0 by switching layout off can be
    // seen.
    form.set_index("start", 3);
    form.set_flag("layout", false); // layout off: first corner, no orientation rows, no cut and stack
    EXPECT_EQ(form.job.settings.start, 0);
    EXPECT_TRUE(form.job.orientation.empty());
    set(form, {{"cols", "0"}});
    fill_orientation(form);
    EXPECT_TRUE(form.job.orientation.empty());
}

TEST(SheetLayout, ASavedJobLoadsWithEveryLayoutField) {
    job_form saved = layout_form();
    set(saved, {{"sheetx", "320.00"},
                {"sheety", "450.00"},
                {"printx", "310.00"},
                {"printy", "440.00"},
                {"cols", "3"},
                {"rows", "2"},
                {"cardx", "85.00"},
                {"cardy", "55.00"},
                {"gutterx", "3.00"},
                {"guttery", "2.50"},
                {"marginl", "-1.50"},
                {"marginb", "23.50"},
                {"bleed", "1.00"},
                {"rm_stroke", "0.5"},
                {"qty_field_name", "Copies"},
                {"multiples", "5"}});
    saved.set_flag("auto_rotate", true);
    saved.set_index("colrow", 1);
    saved.set_index("reg_mark", 3);
    saved.set_index("rm_align", 1);
    saved.set_flag("reverse", true);
    saved.set_index("start", 2);
    set_cut_stack(saved, true);
    saved.set_text("pg_set", "2");
    // Must come after "pg_set", which has just written 3 * 2 * 2 = 12 here. A 48 entered earlier
    // would be overwritten.
    saved.set_text("qty_per_file", "48");
    // The turns differ from the "0" that fill_orientation writes, so a table refilled during
    // loading would not pass for the stored one.
    saved.job.orientation = {"0", "90", "0", "90", "180", "270"};

    // Starts without layout mode, so the flag has to come from the script along with the fields
    // that depend on it.
    job_form loaded = make_form();
    load_script(loaded, write_items_line(saved.job));
    // Includes the mark's width, height and offset, which the test does not set itself; they are
    // compared with whatever the saved form holds.
    for (const char* key : {"layout",   "auto_rotate", "sheetx",    "sheety",         "printx",   "printy",
                            "cols",     "rows",        "cardx",     "cardy",          "gutterx",  "guttery",
                            "marginl",  "marginb",     "cut_stack", "qty_per_file",   "pg_set",   "bleed",
                            "reg_mark", "rm_width",    "rm_height", "rm_offset",      "rm_align", "rm_stroke",
                            "start",    "colrow",      "reverse",   "qty_field_name", "multiples"}) {
        EXPECT_EQ(get(loaded, key), get(saved, key)) << key;
    }
    EXPECT_EQ(get(loaded, "qty_per_file"), "48"); // the stored quantity, not one set of 12
    EXPECT_EQ(loaded.job.orientation, saved.job.orientation);
}
