// Saving and loading a job: the current section, appending rows, the older section form, and texts the
// section cannot carry in its own form.
#include "designer/job_script.h"
#include "job/element_kinds.h"
#include "job/job_snapshot.h"
#include "job_test_support.h"
#include "support/test_paths.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace mergix;
using mergix_test::make_form;

namespace {

// A job that uses the columns of every element type and changes every setting from its start value.
job_form full_job() {
    job_form form = make_form();
    const QStringList types = element_catalogue() + QStringList{"H_Text"};
    int i = 0;
    for (const QString& type : types) {
        ++i;
        // The counter is 1 for the first row, and its remainders vary the cells. Row 2 has the
        // gradient colour, row 3 an empty third cell, and row 4 both a gradient and an empty
        // condition. The Text cell holds all three kinds of line break plus | and ~, for which the
        // section has its own marks.
        form.job.elements.push_back(make_element_row(
            {type, QString::number(i * 1.5), i % 3 ? "-10.00" : "", "LB", "90", "120,2", "12,1.2,3",
             "Line one\r\nline [Name] | two~three\rfour\nfive", "Helvetica*Bold", "10,2.00,0",
             i % 2 ? "0 1 1 0,S-Gold,.5,80,60,1"
                   : "linear@1%radial@0%ang_menu@2%ang_rad@180%gradient_box@0 0 0 1*0.00$1 0 0 0*1%"
                     "text_col@Gradient%stroke_col@None%stroke_width@.25%fill_opacity@100%"
                     "stroke_opacity@100%over_print@0,None,.25,100,100,0",
             i % 4 ? "[City]=Paris^Rome" : ""}));
    }
    job_settings& s = form.job.settings;
    s.num_start = "0001";
    s.digits = "6";
    s.skip = "2";
    s.of_pages = true;
    s.prefix_text = "No. ";
    s.suffix_text = " /A";
    s.group = "3*Key";
    s.font_name = 2;
    s.text_col = ".35 0 0 0";
    s.over_print = true;
    s.fill_opacity = "80";
    s.stroke_color_picker = 3;
    s.stroke_col = "0 1 1 0";
    s.stroke_width = "1.5";
    s.use_as_template = false;
    s.place_template = true;
    s.pg_no = "1,3-5";
    s.qty_field_name = "Copies";
    s.multiples = "5";
    s.reverse = true;
    s.start = 3;
    s.colrow = 1;
    s.layout = true;
    s.auto_rotate = true;
    s.sheetx = "450.00";
    s.sheety = "320.00";
    s.printx = "440.00";
    s.printy = "310.00";
    s.cols = "4";
    s.rows = "5";
    s.cardx = "85.00";
    s.cardy = "55.00";
    s.gutterx = "3.00";
    s.guttery = "2.00";
    s.marginl = "10.00";
    // Numbers are held as text, so forms without a leading zero, like this one and the .5 of
    // rm_stroke, must come back character for character.
    s.marginb = "-.50";
    s.cut_stack = true;
    // The quantity is given directly while pg_set stays empty. A loaded pg_set can set the
    // quantity itself, as the reader cases below show.
    s.qty_per_file = "400";
    s.pg_set = "";
    s.bleed = "3.00";
    s.reg_mark = 4;
    s.rm_width = "5.00";
    s.rm_height = "6.00";
    s.rm_offset = "1.50";
    s.rm_align = 2;
    s.rm_stroke = ".5";
    s.var_start = "<<";
    s.var_end = ">>";
    s.missing_glyph = "*?";
    s.ignore_linebreak = true;
    // The empty last entry checks that a list does not lose its tail. In the constants, the ~ in
    // 12~5 would clash with the mark between a key and its value, and the third constant has a
    // name but no value.
    form.job.orientation = {"0", "90", "180", "270", ""};
    form.job.constants = {{"price", "12~5"}, {"tax", "7"}, {"empty", ""}};
    return form;
}

// Compares the three tables and the settings. The editor state, such as the current row, is left
// out because loading changes it.
void expect_same_job(const job_form& loaded, const job_form& saved) {
    EXPECT_EQ(loaded.job.elements, saved.job.elements);
    EXPECT_EQ(loaded.job.orientation, saved.job.orientation);
    EXPECT_EQ(loaded.job.constants, saved.job.constants);
    job_settings expected = saved.job.settings;
    // The fill picker always comes back on "None"; its colour text has its own item.
    expected.text_color_picker = loaded.picker_index(true, "None");
    EXPECT_EQ(loaded.job.settings, expected);
}

// Writes the bytes without text mode, so line ends and byte-order marks reach the disk as given.
// The file is closed when the function returns, before the caller loads the path.
QString write_file(const std::string& name, const QByteArray& content) {
    const QString path = QString::fromStdString(mergix_test::output_path(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

} // namespace

TEST(JobScript, WritesTheSectionOfAnEmptyJob) {
    const QString text = write_script(make_form().job);
    ASSERT_TRUE(text.startsWith("variable_data\r\nvariable_box~|num_start~1|digits~1|"));
    EXPECT_TRUE(text.endsWith("orientation~|konstants~|\r\n"));
    // The section is two lines, the heading and one line with all items, each ended by CR LF.
    EXPECT_EQ(text.count("\r\n"), 2);
    // Each item ends in a pipe, so this is the number of items. It changes whenever an item is
    // added to or dropped from the format, and no cell_escape item is present here.
    EXPECT_EQ(write_items_line(make_form().job).count('|'), 54);
    EXPECT_TRUE(write_items_line(make_form().job).contains("|text_color_picker~1|text_col~0 0 0 1|"));
    EXPECT_TRUE(write_items_line(make_form().job).contains("|font_name~1|"));
}

TEST(JobScript, WritesTablesInTheirOwnForm) {
    job_form form = make_form();
    // Tabs part the cells, # parts the rows and * stands for an empty cell. Inside the Text cell
    // CR LF becomes ^2^, CR ^1^, LF ^3^, | becomes && and ~ becomes ^^.
    form.job.elements.push_back(make_element_row({"Text", "", "", "", "", "", "", "a\r\nb\rc\nd|e~f"}));
    // A row with nothing in it is still written, as stars alone, so the rows after it would keep
    // their positions.
    form.job.elements.push_back(element_row{});
    // A constant is written as name^value, and a ~ in the value becomes a backquote: x~y is stored
    // as x`y.
    form.job.constants = {{"a", "1"}, {"b", "x~y"}};
    form.job.orientation = {"90", "0"};
    const QString line = write_items_line(form.job);
    EXPECT_TRUE(line.startsWith("variable_box~Text\t*\t*\t*\t*\t*\t*\ta^2^b^1^c^3^d&&e^^f\t*\t*\t*\t*#"
                                "*\t*\t*\t*\t*\t*\t*\t*\t*\t*\t*\t*|"));
    EXPECT_TRUE(line.endsWith("|orientation~90#0|konstants~a^1#b^x`y|"));
    // These values all fit the section's own marks, so the escape item is left out and the line
    // stays in the plain form.
    EXPECT_FALSE(line.contains("cell_escape"));
}

TEST(JobScript, RoundTripOfAJobWithEveryElementType) {
    const job_form saved = full_job();
    job_form loaded = make_form();
    // load_script() takes the items line alone, without the heading that write_script() puts
    // before it.
    load_script(loaded, write_items_line(saved.job));
    expect_same_job(loaded, saved);
    EXPECT_FALSE(loaded.editor.var_add);
    // load_script() leaves the last loaded row selected. Loading through load_script_file() ends
    // on the first row instead.
    EXPECT_EQ(loaded.editor.list_index, static_cast<int>(saved.job.elements.size()) - 1);
    // Saved again, the job gives the same line.
    EXPECT_EQ(write_items_line(loaded.job),
              write_items_line(saved.job).replace("text_color_picker~1|", "text_color_picker~0|"));
}

TEST(JobScript, TextsTheSectionCannotCarryAreEscapedReversibly) {
    // Each text clashes with the format in its own way: # and tab are separators, ^^, && and ^1^
    // would be read as marks, a lone * would be read as an empty cell, and the backslash is the
    // escape sign itself.
    const QStringList texts = {"Invoice #[No]", "tab\there",      "a^^b && c ^1^ d", "*",
                               "x`y",           "back\\slash \\h"};
    job_form saved = make_form();
    for (const QString& t : texts) {
        // The text goes into the x, Text and condition cells, because only the Text cell has marks
        // of its own and the others must survive without them.
        saved.job.elements.push_back(make_element_row({"Text", t, "1", "", "", "", "", t, "", "", "", t}));
    }
    saved.job.settings.prefix_text = "a|b~c";
    saved.job.settings.suffix_text = "line\nbreak";
    // One empty entry is not the same as no entries. An empty list is already written as
    // orientation~ with nothing after it, so this one needs an escape to come back with its single
    // entry.
    saved.job.orientation = {""};
    saved.job.constants = {{"na#me", "v^a|l~u`e"}};
    const QString line = write_items_line(saved.job);
    // The escapes are a backslash and a letter: \h for #, \c for ^, \p for |, \w for ~ and \q for
    // the backquote. So na#me becomes na\hme.
    EXPECT_TRUE(line.contains("|konstants~na\\hme^v\\ca\\pl\\wu\\qe|cell_escape~"));
    EXPECT_TRUE(line.endsWith("|"));
    // All items share one line of the file, so a raw line break in suffix_text would cut the
    // section in two.
    EXPECT_FALSE(line.contains('\n') || line.contains('\r'));
    EXPECT_TRUE(line.contains("Invoice \\h[No]"));
    job_form loaded = make_form();
    load_script(loaded, line);
    EXPECT_EQ(loaded.job.elements, saved.job.elements);
    EXPECT_EQ(loaded.job.settings.prefix_text, "a|b~c");
    EXPECT_EQ(loaded.job.settings.suffix_text, "line\nbreak");
    EXPECT_EQ(loaded.job.orientation, saved.job.orientation);
    EXPECT_EQ(loaded.job.constants, saved.job.constants);

    job_form appended = make_form();
    appended.job.elements.push_back(make_element_row({"Line"}));
    // Appending has to undo the escapes as well. The item that names the escaped values stands at
    // the end of the line but applies to the rows at its start.
    append_script(appended, line);
    ASSERT_EQ(appended.job.elements.size(), saved.job.elements.size() + 1);
    EXPECT_EQ(appended.job.elements[1], saved.job.elements[0]);
}

// One value that needs an escape leaves every other value in the section's own form: a reader that does not
// know the escape item reads all of them as before, and only the escaped values differ.
TEST(JobScript, OnlyTheValuesThatNeedItAreEscaped) {
    // The names in cell_escape count from 1: the Text cell of elements[1] is variable_box.2.8 and
    // the size cell of elements[2] is variable_box.3.10. The constant added here follows the three
    // of full_job(), which makes it konstants.4.value.
    job_form saved = full_job();
    saved.job.elements[1][col_text] = "Invoice #[No] \\ net";
    saved.job.elements[2][col_size] = "a\tb";
    saved.job.settings.suffix_text = "a|b";
    saved.job.constants.push_back({"k", "v^w"});
    const QString line = write_items_line(saved.job);
    EXPECT_TRUE(
        line.endsWith("|cell_escape~konstants.4.value,suffix_text,variable_box.2.8,variable_box.3.10|"));
    // The Text cells keep their own escapes, the constants their backquote, the fields their text.
    EXPECT_TRUE(line.contains("Line one^2^line [Name] && two^^three^1^four^3^five"));
    // Only the value of k is escaped and listed, not its name. The price constant beside it keeps
    // the backquote form.
    EXPECT_TRUE(line.contains("|konstants~price^12`5#tax^7#empty^#k^v\\cw|"));
    EXPECT_TRUE(line.contains("|prefix_text~No. |suffix_text~a\\pb|"));
    // In a listed Text cell # becomes \h and each backslash is doubled, so a text that already
    // holds a backslash can be told from an escape.
    EXPECT_TRUE(line.contains("Invoice \\h[No] \\\\ net"));

    job_form loaded = make_form();
    load_script(loaded, line);
    expect_same_job(loaded, saved);

    // Without the escape item (an older reader) every value but the four escaped ones is the saved one.
    job_form older = make_form();
    // Cuts the escape item, with its closing pipe, from the end of the line. The pattern stops at
    // a pipe, so it cannot take in an earlier item.
    load_script(older, QString(line).remove(QRegularExpression("cell_escape~[^|]*\\|$")));
    job_form expected = saved;
    expected.job.elements[1][col_text] = "Invoice \\h[No] \\\\ net";
    expected.job.elements[2][col_size] = "a\\tb";
    expected.job.settings.suffix_text = "a\\pb";
    expected.job.constants.back().value = "v\\cw";
    expect_same_job(older, expected);

    // A line of the earlier form, every value escaped, still reads.
    const QString all_escaped = QStringLiteral("variable_box~Text\t*\t*\t*\t*\t*\t*\ta\\hb\\\\\t*\t*\t*\t*|"
                                               "prefix_text~x\\py|konstants~n\\c^v\\w|cell_escape~1|");
    job_form earlier = make_form();
    // The value 1 in cell_escape names no single value but turns the escapes on for all of them:
    // table cells, plain fields, and both the name and the value of a constant. Thus x\py reads as
    // x|y and n\c as n^.
    load_script(earlier, all_escaped);
    ASSERT_EQ(earlier.job.elements.size(), 1u);
    EXPECT_EQ(earlier.job.elements[0][col_text], "a#b\\");
    EXPECT_EQ(earlier.job.settings.prefix_text, "x|y");
    ASSERT_EQ(earlier.job.constants.size(), 1u);
    EXPECT_EQ(earlier.job.constants[0].name, "n^");
    EXPECT_EQ(earlier.job.constants[0].value, "v~");
}

TEST(JobScript, ReaderRulesForEditedFiles) {
    // Each case loads one line into a fresh form and looks at a single field, which may be a
    // different one from the field in the line, since some items also set their neighbours.
    struct load_case {
        QString line;
        QString key;
        QString expected;
    };
    // Items apply from left to right and keys ignore case, so the later NUM_START wins with 7.
    // Text after a second ~ is dropped, and a key without ~ clears its field. num_start sets
    // digits to its own length: 12345 gives 5, but a digits item after it still wins with 2. Other
    // derived values are qty_per_file as 2 x 3 x 2 = 12, the mirrored closing marks for {[ and 1in
    // turned into 25.40. Unknown keys and empty items are skipped.
    const load_case cases[] = {
        {"num_start~5|NUM_START~7|", "num_start", "7"},
        {"prefix_text~a~b|", "prefix_text", "a"},
        {"of_pages~1|of_pages|", "of_pages", "0"},
        {"font_name~|", "font_name", "0"},
        {"font_name~2.9|", "font_name", "2"},
        {"font_name~17|", "font_name", "-1"},
        {"start~-1|", "start", "-1"},
        {"start~abc|", "start", "0"},
        {"digits~2|num_start~12345|", "digits", "5"},
        {"num_start~12345|digits~2|", "digits", "2"},
        {"text_color_picker~5|", "text_color_picker", "0"},
        {"stroke_color_picker~Linear gradient|", "stroke_color_picker", "-1"},
        {"stroke_color_picker~Line|", "stroke_color_picker", "0"},
        {"stroke_opacity~40|", "stroke_opacity", "40"},
        {"reg_mark~2|", "rm_offset", "1.00"},
        {"reg_mark~4|rm_width~7|", "rm_width", "7"},
        {"use_as_template~0|", "pg_no", "All"},
        {"qty_field_name~n|multiples~4|", "multiples", "4"},
        {"reverse~1|", "start", "1"},
        {"cols~2|rows~3|pg_set~2|", "qty_per_file", "12"},
        {"var_start~{[|", "var_end", "]}"},
        {"sheetx~1in|", "sheetx", "25.40"},
        {"unknown~1||pg_no~E|", "pg_no", "Even"},
    };
    for (const load_case& c : cases) {
        job_form form = make_form();
        load_script(form, c.line);
        // value_text() gives any field as text, so one table can check flags, indexes and strings:
        // of_pages switched off reads as 0.
        EXPECT_EQ(form.value_text(c.key), c.expected) << c.line.toStdString();
        EXPECT_FALSE(form.editor.var_add);
    }
}

TEST(JobScript, LoadingOpensNoDialog) {
    job_form form = make_form();
    int dialogs = 0;
    form.custom_color_dialog = [&](const QString&) {
        ++dialogs;
        return QString("1 1 1 1");
    };
    load_script(form, "variable_box~Text\t1|stroke_color_picker~9|stroke_col~0 1 0 0|"
                      "text_color_picker~9|stroke_color_picker~-1|");
    EXPECT_EQ(dialogs, 0);
    // The later picker value of -1 clears the choice but must leave the colour text that was
    // loaded before it.
    EXPECT_EQ(form.job.settings.stroke_col, "0 1 0 0");
    EXPECT_EQ(form.job.settings.stroke_color_picker, -1);
    // The loaded rows keep their cells: no editor wrote into them.
    EXPECT_TRUE(form.job.elements[0][col_color].isEmpty());
    EXPECT_TRUE(form.job.elements[0][col_font].isEmpty());
}

TEST(JobScript, RebuildsTheTablesAsTheReaderSays) {
    job_form form = make_form();
    // A row may stop early, and the cells after the last one given are empty. A constant without
    // ^, like b, gets an empty value.
    load_script(form, "variable_box~Text\t10|orientation~90#0#180|konstants~a^x`y#b|");
    ASSERT_EQ(form.job.elements.size(), 1u);
    EXPECT_EQ(form.job.elements[0], make_element_row({"Text", "10"}));
    EXPECT_EQ(form.job.orientation, (std::vector<QString>{"90", "0", "180"}));
    EXPECT_EQ(form.job.constants, (std::vector<job_constant>{{"a", "x~y"}, {"b", ""}}));
    // A second load replaces the rows instead of adding to them. The last cell carries the same
    // marks as the Text cell, to show that they are undone in the Text cell only.
    load_script(form, "variable_box~A\t*\t*\t*\t*\t*\t*\ta^2^b^1^c^3^d&&e^^f\t*\t*\t*\ta^2^b&&c|");
    EXPECT_EQ(form.job.elements[0][col_text], "a\r\nb\rc\nd|e~f");
    EXPECT_EQ(form.job.elements[0][col_if], "a^2^b&&c");
    // A variable_box item with no content empties the table, and the list selection goes to -1.
    load_script(form, "variable_box~|");
    EXPECT_TRUE(form.job.elements.empty());
    EXPECT_EQ(form.editor.list_index, -1);
}

TEST(JobScript, OlderSectionForm) {
    job_form form = make_form();
    form.job.elements.push_back(make_element_row({"Line"}));
    form.job.orientation = {"45"};
    form.job.settings.pg_set = "3";
    // In the older form ^ parts the cells, and in the Text cell && stands for | and $$ for ~. The
    // second row has these signs in its x cell too, where they stay as they are. The orientation
    // and pg_set items are ignored, so the 45 and 3 set above must survive, while the Line row is
    // replaced.
    load_script_old(form, "variable_box~Text^10^20^*^*^*^*^a&&b$$c#X^$$&&^^^^^^$$&&|orientation~0#90|"
                          "pg_set~2|konstants~price^12`5#tax^7^x|num_start~9|stroke_opacity~30|");
    ASSERT_EQ(form.job.elements.size(), 2u);
    EXPECT_EQ(form.job.elements[0], make_element_row({"Text", "10", "20", "", "", "", "", "a|b~c"}));
    EXPECT_EQ(form.job.elements[1][col_x], "$$&&");
    EXPECT_EQ(form.job.elements[1][col_text], "~|");
    EXPECT_EQ(form.job.orientation, std::vector<QString>{"45"});
    EXPECT_EQ(form.job.settings.pg_set, "3");
    // Anything after a second ^ in a constant is dropped, so tax^7^x gives the value 7.
    EXPECT_EQ(form.job.constants, (std::vector<job_constant>{{"price", "12~5"}, {"tax", "7"}}));
    EXPECT_EQ(form.job.settings.num_start, "9");
    EXPECT_EQ(form.job.settings.stroke_opacity, "30");

    // The # after the last row is read as a separator, not as an end, so two written rows give a
    // third, empty one.
    load_script_old(form, "variable_box~A^1#B^2#|");
    EXPECT_EQ(form.job.elements.size(), 3u);
    EXPECT_EQ(form.job.elements[2], element_row{});
    // A line without variable_box is accepted. A length with a unit is stored as a plain number,
    // and var_end again follows from var_start.
    load_script_old(form, "sheetx~10mm|var_start~(|");
    EXPECT_EQ(form.job.settings.sheetx, "10.00");
    EXPECT_EQ(form.job.settings.var_end, ")");
}

TEST(JobScript, LoadButtonChoosesTheReader) {
    const job_form saved = full_job();
    const QString path = QString::fromStdString(mergix_test::output_path("job_round_trip.txt"));
    ASSERT_EQ(save_script_file(saved.job, path), script_result::done);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Splitting at line feeds gives three parts: the heading, the items line and the empty rest
    // after the last break.
    EXPECT_EQ(file.readAll().split('\n').size(), 3);

    job_form loaded = make_form();
    // The last argument picks the reader: false for the current section form, true for the older
    // one.
    ASSERT_EQ(load_script_file(loaded, path, false), script_result::done);
    EXPECT_EQ(loaded.job.elements, saved.job.elements);
    EXPECT_EQ(loaded.job.orientation, saved.job.orientation);
    EXPECT_EQ(loaded.job.constants, saved.job.constants);
    // The style panel shows the first row, which is current.
    job_form shown = saved;
    // Showing a row copies its style into the settings. The expected settings are therefore made
    // by showing row 0 of the saved job, not taken from the saved settings directly.
    shown.editor.crow = 0;
    shown.display_row(0, false);
    EXPECT_EQ(loaded.job.settings, shown.job.settings);
    EXPECT_EQ(loaded.editor.crow, 0);
    EXPECT_EQ(loaded.editor.list_index, 0);

    // With rows in the table the file's rows are appended and nothing else changes.
    job_form appended = make_form();
    // Two rows are already there, so the first row of the file must land at index 2.
    appended.job.elements.push_back(make_element_row({"Line"}));
    appended.job.elements.push_back(make_element_row({"Circle"}));
    ASSERT_EQ(load_script_file(appended, path, false), script_result::done);
    EXPECT_EQ(appended.job.elements.size(), saved.job.elements.size() + 2);
    EXPECT_EQ(appended.job.elements[1][col_type], "Circle");
    EXPECT_EQ(appended.job.elements[2], saved.job.elements[0]);
    // The expected settings come from a fresh form that shows the same first row. Any setting
    // taken over from the file would make the comparison fail.
    job_form appended_shown = make_form();
    appended_shown.job.elements = appended.job.elements;
    appended_shown.editor.crow = 0;
    appended_shown.display_row(0, false);
    EXPECT_EQ(appended.job.settings, appended_shown.job.settings);
    EXPECT_TRUE(appended.job.constants.empty());

    // The heading is matched without regard to case, and plain line feeds are enough.
    const QString upper = write_file("upper_case.txt", "VARIABLE_DATA\nnum_start~5|\n");
    job_form form = make_form();
    EXPECT_EQ(load_script_file(form, upper, false), script_result::done);
    EXPECT_EQ(form.job.settings.num_start, "5");
    // The file brings no rows, so there is none to make current.
    EXPECT_EQ(form.editor.crow, -1);

    // Whole files as other editors keep them: a byte-order mark, UTF-16, Mac line ends, blanks after.
    QByteArray utf16 = "\xFF\xFE";
    // Builds little-endian UTF-16 by hand: after the mark FF FE each ASCII character is followed
    // by a zero byte. The bytes are added one at a time because a zero would end a C string.
    for (const char c : QByteArray("variable_data\r\nnum_start~6|\r\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    for (const QByteArray& whole :
         {QByteArray("\xEF\xBB\xBFvariable_data\r\nnum_start~6|\r\n"), utf16,
          QByteArray("variable_data\rnum_start~6|\r"), QByteArray("variable_data\nnum_start~6| \n\n")}) {
        job_form other = make_form();
        EXPECT_EQ(load_script_file(other, write_file("other_editor.txt", whole), false), script_result::done);
        EXPECT_EQ(other.job.settings.num_start, "6");
    }

    // The heading must be the very start of the text: one blank before it is enough to refuse the
    // file, as are an empty file and another heading. The form keeps its starting settings.
    for (const QByteArray& bad : {QByteArray(" variable_data\nnum_start~5|\n"), QByteArray(),
                                  QByteArray("other_section\nnum_start~5|\n")}) {
        job_form untouched = make_form();
        EXPECT_EQ(load_script_file(untouched, write_file("job_bad.txt", bad), false),
                  script_result::invalid_file);
        EXPECT_EQ(untouched.job.settings, make_form().job.settings);
    }
    EXPECT_EQ(load_script_file(form, "/nonexistent/job.txt", false), script_result::cannot_open);

    // With the older reader the rows of the file replace the table even when it has rows, unlike
    // the current form, which appends.
    const QString old = write_file("old_job.txt", "variable_data\r\nvariable_box~Text^1^2|\r\n");
    job_form with_rows = make_form();
    with_rows.job.elements.push_back(make_element_row({"Line"}));
    ASSERT_EQ(load_script_file(with_rows, old, true), script_result::done);
    ASSERT_EQ(with_rows.job.elements.size(), 1u);
    EXPECT_EQ(with_rows.job.elements[0], make_element_row({"Text", "1", "2"}));
}

TEST(JobSnapshot, CopiesTheJob) {
    job_form form = full_job();
    // Names of constants ignore case in the snapshot and the later one wins: a and A share one
    // entry with the value 2, which leaves two entries in all.
    form.job.constants = {{"a", "1"}, {"A", "2"}, {"b", "3"}};
    form.job.settings.rm_stroke = "abc";
    data_records records;
    records.field_names = {"Name"};
    records.rows = {{"Ann"}, {"Bob"}};
    const job_snapshot m = load_memory(form.job, records);
    EXPECT_EQ(m.m_var, form.job.elements);
    // v_count is the index of the last row, not the number of rows, so a job without rows gives -1
    // below.
    EXPECT_EQ(m.v_count, static_cast<int>(form.job.elements.size()) - 1);
    // The form keeps choices as list indexes and the snapshot holds their texts: start 3 becomes
    // BR and reg_mark 4 becomes Circle.
    EXPECT_EQ(m.m_start, "BR");
    EXPECT_EQ(m.m_colrow, "Column Wise");
    EXPECT_EQ(m.m_reg_mark, "Circle");
    EXPECT_EQ(m.m_rm_align, "Die Bottom");
    EXPECT_EQ(m.m_sheetx, "450.00");
    // Text that is no number, here abc, becomes 0 and does not make the snapshot fail.
    EXPECT_DOUBLE_EQ(m.m_rm_stroke, 0);
    EXPECT_EQ(m.constant("A"), "2");
    EXPECT_EQ(m.konstant.size(), 2u);
    EXPECT_EQ(m.m_orient, (std::vector<int>{0, 90, 180, 270, 0}));
    EXPECT_EQ(m.records.rows.size(), 2u);

    job_form plain = make_form();
    // An index of -1 means that nothing is chosen, which gives an empty text in the snapshot.
    plain.job.settings.start = -1;
    plain.job.settings.rm_stroke = ".5";
    plain.job.orientation = {"90"};
    job_snapshot p = load_memory(plain.job, {});
    EXPECT_EQ(p.v_count, -1);
    EXPECT_EQ(p.g_count, -1);
    EXPECT_TRUE(p.m_start.isEmpty());
    EXPECT_DOUBLE_EQ(p.m_rm_stroke, 0.5);
    // Layout is off in this form, so the 90 entered for orientation is not used and the single
    // angle is 0.
    EXPECT_EQ(p.m_orient, std::vector<int>{0});

    plain.job.settings.layout = true;
    // With layout on, fractions are cut towards zero, so 90.7 gives 90 and -30.5 gives -30. Text
    // that is no number gives 0.
    plain.job.orientation = {"90.7", "-30.5", "x"};
    EXPECT_EQ(load_memory(plain.job, {}).m_orient, (std::vector<int>{90, -30, 0}));
    plain.job.orientation.clear();
    plain.job.settings.cols = "3";
    plain.job.settings.rows = "2";
    // With no angles entered, each position on the sheet gets a 0: 3 columns by 2 rows make six.
    // An empty column count leaves no positions, and so no angles.
    EXPECT_EQ(load_memory(plain.job, {}).m_orient, std::vector<int>(6, 0));
    plain.job.settings.cols = "";
    EXPECT_TRUE(load_memory(plain.job, {}).m_orient.empty());

    // A later change of the form does not reach a snapshot taken before it.
    job_snapshot before = load_memory(form.job, records);
    form.job.elements[0][col_text] = "changed";
    EXPECT_NE(before.m_var[0][col_text], "changed");
}

// Lengths and card counts written by hand: read as the designer's fields write them, or the file refused
// by its line and value with the job left as it was.
TEST(JobScript, HandWrittenNumbersAreReadAsWrittenOrRefused) {
    // The first case gathers forms that must pass: zero rows, a negative zero, an empty gutter,
    // the word max and an exponent. In the others a decimal comma, a fraction of an inch, nan, a
    // negative count and a fractional count are each refused.
    const struct {
        const char* items;
        const char* fault; // empty: loaded
    } cases[] = {
        {"sheetx~320.5|cols~3|rows~0|marginl~-0.00|gutterx~|cardx~max|rm_stroke~1e1|", ""},
        {"sheetx~320,5|", "holds no length for sheetx (\"320,5\")"},
        {"cardx~12.6in|", "holds no length for cardx (\"12.6in\")"},
        {"bleed~nan|", "holds no length for bleed (\"nan\")"},
        {"cols~-3|", "holds no count (a whole number from 0) for cols (\"-3\")"},
        {"ROWS~2.5|", "holds no count (a whole number from 0) for ROWS (\"2.5\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        const QString path = write_file("hand.txt", QByteArray("variable_data\r\n") + c.items + "\r\n");
        job_form form = make_form();
        QString fault;
        const script_result r = load_script_file(form, path, false, nullptr, &fault);
        if (*c.fault == '\0') {
            ASSERT_EQ(r, script_result::done);
            // Accepted values are stored as they were written: 320.5 is not padded to two
            // decimals, and max stays a word.
            EXPECT_EQ(form.job.settings.sheetx, "320.5");
            EXPECT_EQ(form.job.settings.cols, "3");
            EXPECT_EQ(form.job.settings.cardx, "max");
        } else {
            EXPECT_EQ(r, script_result::value_not_as_written);
            EXPECT_EQ(load_failure_message(r, path, fault),
                      QStringLiteral("Unable to load hand.txt : line 2 ") + QLatin1String(c.fault) +
                          QStringLiteral(". The job was left as it was."));
            EXPECT_EQ(form.job.settings, make_form().job.settings);
        }
    }
}
