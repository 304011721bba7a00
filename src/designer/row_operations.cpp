/*
 * Adds, deletes, resets and duplicates rows of the job's element table, along with the editor
 * state that points into it. A new row is built from its kind's list of recipes, which
 * default_cell turns into cell texts from the form's settings and alignment menus, so style and
 * alignment are set before the cells are made. The selection, crow and list_index are plain row
 * indexes and have to be set anew when the table changes. Adding and duplicating hold var_add on
 * while the form's setters and display_row run, and lower it at their end.
 */
#include "designer/row_operations.h"

#include "base/number_text.h"
#include "base/text_helpers.h"
#include "base/units.h"
#include "job/element_kinds.h"

#include <QRegularExpression>
#include <algorithm>

namespace mergix {

namespace {

QString first_letter(const QStringList& rows, int index) {
    // An index outside the rows gives an empty text, so the alignment cell then lacks that letter.
    return rows.value(index).left(1);
}

QString font_cell(const job_form& form) {
    const job_settings& s = form.job.settings;
    return form.font_names.value(s.font_name) + QLatin1Char('*') + form.font_styles.value(s.font_type);
}

QString plain_color_cell(const job_settings& s) {
    // Six fields, the last a fixed 0. They are read from the settings, so a new row gets its
    // kind's starting look because add_element_row calls reset_style before it makes the cells.
    return QStringList{s.text_col, s.stroke_col, s.stroke_width, s.fill_opacity, s.stroke_opacity, "0"}.join(
        ',');
}

// Text size, border and gap of a linear bar code: the digits of EAN 13 and UPC A are sized to the default
// width of 30 mm over the 95 modules of the symbol.
QString code_sbg(const QString& type, const QString& unit) {
    const bool digits = same_text(type, QStringLiteral("EAN 13")) || same_text(type, QStringLiteral("UPC A"));
    // 30 mm are about 85.04 points; divided by 95 that is 0.895 a module, and times 7 times 1.35
    // it is 8.46, written without decimals as "8".
    const QString size =
        digits ? fixed_qtext(read_number(mm_to_points_text(30)) / 95 * 7 * 1.35, 0) : QStringLiteral("10");
    return size + QLatin1Char(',') + length_default(2, unit) + QStringLiteral(",0");
}

// Turns one recipe of a kind's default cells into the text of the cell. A recipe that matches none
// of the forms below is itself the text, and an empty one gives a blank cell.
QString default_cell(job_form& form, const QString& type, const QString& recipe) {
    const editor_view& v = form.editor.view;
    if (recipe.startsWith(QStringLiteral("{mm "))) {
        // "{mm " is four characters long, so "{mm 5}" hands "5}" to read_number, which has to take
        // the number in front of the brace.
        return length_default(read_number(recipe.mid(4)), form.job.unit);
    }
    if (recipe == QStringLiteral("{font}")) {
        return font_cell(form);
    }
    if (recipe == QStringLiteral("{font name}")) {
        return form.font_names.value(form.job.settings.font_name);
    }
    if (recipe == QStringLiteral("{align}")) {
        return first_letter(mtext_align_rows(), v.mtext_align);
    }
    if (recipe == QStringLiteral("{align v}")) {
        return first_letter(mtext_align_rows(), v.mtext_align) +
               first_letter(vtext_align_rows(), v.vtext_align);
    }
    if (recipe == QStringLiteral("{align h}")) {
        return first_letter(mtext_align_rows(), v.mtext_align) +
               first_letter(htext_align_rows(), v.htext_align);
    }
    if (recipe == QStringLiteral("{color}")) {
        return plain_color_cell(form.job.settings);
    }
    if (recipe == QStringLiteral("{page}")) {
        // Making this cell uses up a page number: after reset_job has set next_page to 2, the
        // first page row gets 2 and the second 3.
        return QString::number(form.editor.next_page++);
    }
    if (recipe == QStringLiteral("{code sbg}")) {
        return code_sbg(type, form.job.unit);
    }
    return recipe;
}

// Selects the picker row of that name and takes its colour. A name the colour list lacks (a spot colour the
// job expects, such as the register marks' "Vertex") falls back to black, so the colour cell never inherits
// the colour of the row shown before.
void reset_picker(job_form& form, bool fill, const QString& name) {
    int index = form.picker_index(fill, name);
    if (index < 0) {
        index = form.picker_index(fill, QStringLiteral("Black"));
    }
    if (fill) {
        form.set_text_color_picker(index);
    } else {
        form.set_stroke_color_picker(index);
    }
    const auto& rows = fill ? form.fill_rows : form.stroke_rows;
    // The index is still -1 when the list has no "Black" either; the check keeps the rows from
    // being read at -1.
    if (index >= 0) {
        (fill ? form.job.settings.text_col : form.job.settings.stroke_col) = rows[index].value;
    }
}

void reset_style(job_form& form, const element_defaults& added) {
    reset_picker(form, true, added.fill);
    reset_picker(form, false, added.stroke);
    form.set_stroke_width(QStringLiteral(".25"));
    form.set_fill_opacity(QStringLiteral("100"));
    form.set_stroke_opacity(QStringLiteral("100"));
}

// A position cell moved by `step`: its leading number changed, the rest of the cell kept ("10,3" by 5 gives
// "15,3"). A blank cell stands for the page's centre, so its copy is measured from the centre ("C5"), and
// so is the copy of such a copy ("C5" by 5 gives "C10"); a cell that does not begin with a number is no
// position and stays.
QString moved_position(const QString& cell, double step) {
    // Group 1 is the optional C with the blanks after it, group 2 the signed number, which may
    // lack digits on one side of its point ("5." or ".5").
    static const QRegularExpression leading(QStringLiteral(R"(^\s*([cC]\s*)?([-+]?(\d+\.?\d*|\.\d+)))"));
    const QRegularExpressionMatch match = leading.match(cell);
    const bool blank = cell.trimmed().isEmpty();
    if (!match.hasMatch() && !blank) {
        return cell;
    }
    const bool centred = blank || !match.captured(1).isEmpty();
    const double value = match.hasMatch() ? read_number(match.captured(2)) : 0;
    QString text = fixed_qtext(value + step, 2);
    // Only a whole result loses its decimals: "10" moved by 5 gives "15", moved by 2.5 it gives
    // "12.50".
    if (text.endsWith(QStringLiteral(".00"))) {
        text.chop(3);
    }
    if (centred && text.startsWith(QLatin1Char('+'))) {
        text.remove(0, 1);
    }
    // The tail starts where the match ends, so blanks before the number are dropped. A blank cell
    // has no match and its tail is empty, which keeps its spaces out of the result.
    return (centred ? QStringLiteral("C") : QString()) + text +
           cell.mid(match.hasMatch() ? match.capturedEnd(0) : cell.size());
}

// The whole text has to convert, apart from blanks around it: " 7 " is a number, "12a" and an
// empty text are not.
bool is_number_text(const QString& text) {
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

added_row add_element_row(job_form& form, const QString& type) {
    editor_state& e = form.editor;
    editor_view& v = e.view;
    const QString prefix = v.variable_header == 0 ? QString() : QStringLiteral("H_");
    v.text_label = QStringLiteral("e.g. ABC ~$fnTimes~$fs12~$ftBold~") + e.v_start +
                   QStringLiteral("Var. Field") + e.v_end;
    v.vtext_align_visible = v.htext_align_visible = v.stroke_width_visible = false;
    // Stays on until the end of the function; there is no return in between that could leave it
    // set.
    e.var_add = true;
    const bool barcode = is_barcode_type(type);
    v.stroke_label = barcode ? QStringLiteral("Barcode Color") : QStringLiteral("Stroke Color");
    v.fill_label = barcode ? QStringLiteral("Background") : QStringLiteral("Text Color");
    form.set_font_name(e.default_font);
    form.set_font_type(0);
    form.clear_gradient();
    v.label40_visible = false;

    added_row added;
    // For a type without default cells the labels and the font above are already changed, but no
    // row is appended and added.row stays -1.
    const element_kind* kind = find_element_kind(type);
    if (kind && !kind->added.cells.isEmpty()) {
        reset_style(form, kind->added);
        // Has to come before the cells are made: "{align v}" reads v.vtext_align, so a later
        // change would show in the menu but not in the row.
        if (kind->has(new_vtext_top)) {
            v.vtext_align = 2;
        }
        v.headings = new_row_captions(*kind, form.job.unit);
        element_row row;
        for (int c = 0; c < element_columns; ++c) {
            // Past the end of the list value() gives an empty recipe, so a kind may list fewer
            // cells than the table has columns.
            row[c] = default_cell(form, type, kind->added.cells.value(c));
        }
        // Written after the loop, so it replaces whatever the recipes gave for the type column.
        row[col_type] = prefix + type;
        form.job.elements.push_back(row);
        v.vtext_align_visible = kind->has(new_vtext_align);
        v.htext_align_visible = kind->has(new_htext_align);
        v.stroke_width_visible = !kind->has(new_no_line_width);
        v.label40_visible = kind->has(bar_code);
        // A kind's own hint replaces the general example text set at the top; an empty hint leaves
        // that text standing.
        if (const auto captions = captions_for_type(type, form.job.unit, e.v_start, e.v_end);
            captions && !captions->hint.isEmpty()) {
            v.text_label = captions->hint;
        }
        added.row = static_cast<int>(form.job.elements.size()) - 1;
        e.crow = added.row;
        // A kind without cell edits becomes the current row in crow but is neither listed nor
        // selected. Otherwise a page row opens at its text and a normal row at X, while a header
        // row is selected without an editor.
        if (kind->has(no_cell_edits)) {
            e.list_index = -1;
            e.selection.clear();
        } else {
            e.list_index = added.row;
            e.selection = {added.row};
            if (kind->has(page_row)) {
                added.edit_column = col_text;
            } else if (prefix.isEmpty()) {
                added.edit_column = col_x;
            } else {
                added.select = true;
            }
        }
    }
    e.var_add = false;
    return added;
}

void delete_selected_rows(job_form& form) {
    std::vector<int> rows = form.editor.selection;
    // Sorting through the reverse iterators puts the highest row first, so an erase never shifts a
    // row still to be deleted: for rows 1 and 3, row 3 goes first and row 1 keeps its place.
    std::sort(rows.rbegin(), rows.rend());
    for (int row : rows) {
        if (valid_row(form.job.elements, row)) {
            form.job.elements.erase(form.job.elements.begin() + row);
        }
    }
    form.editor.selection.clear();
    form.editor.crow = form.editor.list_index = -1;
}

void reset_job(job_form& form) {
    editor_state& e = form.editor;
    form.job.elements.clear();
    form.job.constants.clear();
    form.job.orientation.clear();
    e.selection.clear();
    e.list_index = -1;
    e.view.stroke_label = QStringLiteral("Stroke Color");
    form.clear_gradient();
    e.view.headings = default_headings(form.job.unit);
    // Has to follow default_headings, which assigns the whole set of headings and would overwrite
    // this one.
    e.view.headings[col_max_wd] = QStringLiteral("Kern");
    form.set_text_color_picker(form.picker_index(true, QStringLiteral("Black")));
    e.next_page = 2;
    form.set_over_print(false);
    form.set_stroke_color_picker(form.picker_index(false, QStringLiteral("None")));
    form.set_stroke_width(QStringLiteral(".25"));
    form.set_fill_opacity(QStringLiteral("100"));
    form.set_stroke_opacity(QStringLiteral("100"));
    // Adding a row may have hidden the stroke width for its kind, so it is shown again here.
    e.view.stroke_width_visible = true;
    form.set_text("qty_per_file", {});
    form.set_text("qty_field_name", {});
    form.set_text("multiples", QStringLiteral("1"));
    form.set_text("group", QStringLiteral("1"));
    form.set_flag("layout", false);
    for (const char* key :
         {"sheetx", "sheety", "printx", "printy", "rows", "cols", "cardx", "cardy", "gutterx", "guttery"}) {
        form.set_text(QString::fromLatin1(key), {});
    }
    form.set_flag("cut_stack", false);
    form.set_text("pg_set", {});
    form.set_text("bleed", {});
    form.set_index("reg_mark", 0);
    for (const char* key : {"rm_width", "rm_height", "rm_offset"}) {
        form.set_text(QString::fromLatin1(key), {});
    }
    form.set_index("rm_align", 0);
    // The editor works with its own copies of the variable marks; they are taken from the
    // settings, which this function does not change for them.
    e.v_start = form.job.settings.var_start;
    e.v_end = form.job.settings.var_end;
    form.set_flag("use_as_template", true);
}

void duplicate_selected_rows(job_form& form) {
    editor_state& e = form.editor;
    // Checked before var_add is raised, so this early return cannot leave it on.
    if (!valid_row(form.job.elements, e.crow)) {
        return;
    }
    e.var_add = true;
    form.display_row(e.crow, true);

    // "10,0,3" moves X by 10 and turns "[3]" into "[4]"; "0,5,front,back" moves Y by 5 and turns
    // "[front]" into "[back]". Parts left out come back as empty texts.
    const QStringList step = e.xy_step.split(QLatin1Char(','));
    const double x_step = read_number(step.value(0));
    const double y_step = read_number(step.value(1));
    const QString find = step.value(2);
    QString replacement = step.value(3);
    // A name to find needs its replacement; only a number advances by itself.
    const bool numeric_find = !find.isEmpty() && is_number_text(find);
    const bool renumber = !find.isEmpty() && (!replacement.isEmpty() || numeric_find);
    if (renumber && replacement.isEmpty()) {
        replacement = plain_qtext(read_number(find) + 1);
    }

    std::vector<int> selected = e.selection;
    // Ascending order gives the copies the same order as their source rows, whatever order they
    // were selected in.
    std::sort(selected.begin(), selected.end());
    // The row count before the first copy is appended; a selected index at or beyond it is
    // skipped, so it cannot land on a fresh copy.
    const int count = static_cast<int>(form.job.elements.size());
    std::vector<int> copies;
    for (int r : selected) {
        if (r < 0 || r >= count) {
            continue;
        }
        // A copy by value, since the push_back below may move the table's storage and would leave
        // a reference dangling.
        element_row copy = form.job.elements[r];
        const element_kind* kind = find_element_kind(type_proper(copy[col_type]));
        const QStringList captions = kind ? kind->captions : QStringList();
        // Only the cells that hold positions for the type move (not a variable's name, a bleed or a mark's
        // distances from the page edges).
        if (x_step != 0 && captions.value(col_x) == QStringLiteral("X (u)")) {
            copy[col_x] = moved_position(copy[col_x], x_step);
        }
        if (y_step != 0 && captions.value(col_y) == QStringLiteral("Y (u)")) {
            copy[col_y] = moved_position(copy[col_y], y_step);
        }
        if (renumber) {
            // The Text cell alone decides the brackets, for the If cell as well: one "(" in it
            // means round ones.
            const bool round = copy[col_text].contains(QLatin1Char('('));
            const QString open = round ? QStringLiteral("(") : QStringLiteral("[");
            const QString close = round ? QStringLiteral(")") : QStringLiteral("]");
            for (int column : {int(col_text), int(col_if)}) {
                // The brackets are part of the search, so find text 3 changes "[3]" but not
                // "[13]".
                copy[column].replace(open + find + close, open + replacement + close, Qt::CaseInsensitive);
            }
        }
        if (same_text(copy[col_type], QStringLiteral("Next Page"))) {
            copy[col_text] = plain_qtext(read_number(copy[col_text]) + 1);
        }
        form.job.elements.push_back(copy);
        copies.push_back(static_cast<int>(form.job.elements.size()) - 1);
    }
    // Stores the advanced number for the next press: "10,0,3" becomes "10,0,4", so the next copies
    // go from "[4]" to "[5]". With a replacement given, the step text stays as it is.
    if (numeric_find && step.value(3).isEmpty()) {
        e.xy_step = step.value(0) + QLatin1Char(',') + step.value(1) + QLatin1Char(',') +
                    plain_qtext(read_number(find) + 1);
    }
    // With the copies selected, a further press copies the copies, and the steps add up from one
    // press to the next.
    e.selection = copies;
    if (!copies.empty()) {
        e.crow = e.list_index = copies.back();
    }
    e.var_add = false;
}

} // namespace mergix
