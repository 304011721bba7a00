/*
 * Keeps the job's settings, the element table and the editor's view state in step. A change enters
 * through a setter that finds the setting by its key, stores the value if it differs and then runs
 * the follow-up for that key, which may call setters again; the test for an equal value is what
 * ends such chains. Style changes are written into the colour and font cells of the current row
 * `editor.crow`, and `display_row` goes the other way, from the cells to the style panel.
 * `editor.var_add` is on during that reverse trip, so that showing a row does not rewrite it.
 * `load_memory` finally turns a job into the snapshot, with menu indexes replaced by their texts.
 */
#include "designer/job_form.h"

#include "base/number_text.h"
#include "base/text_helpers.h"
#include "base/units.h"
#include "data/constants_markers.h"
#include "job/element_kinds.h"
#include "job/element_rules.h"
#include "job/job_snapshot.h"
#include "print/spot_colors.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace mergix {

// The ten fixed rows come first, then two rows for fills, then the job's own colours. The same
// colour can thus have different indexes in the two menus: the first entry of `spots` is row 12 of
// the fill menu but row 10 of the stroke menu. An index from one menu must not be used in the
// other.
std::vector<picker_row> designer_picker_rows(bool fill, const std::vector<spot_color>& spots) {
    std::vector<picker_row> rows = {{"None", "None"},     {"Black", "0 0 0 1"},   {"White", "0 0 0 0"},
                                    {"Red", "0 1 1 0"},   {"Green", "1 0 1 0"},   {"Blue", "1 1 0 0"},
                                    {"Cyan", "1 0 0 0"},  {"Magenta", "0 1 0 0"}, {"Yellow", "0 0 1 0"},
                                    {"Custom", "0 0 0 0"}};
    if (fill) {
        rows.push_back({"Gradient", "Gradient"});
        rows.push_back({"Random", "Random"});
    }
    for (const spot_color& s : spots) {
        if (s.is_spot) {
            // A spot colour is stored under its prefixed name, not its CMYK text, so a cell
            // holding it still tells which spot it is.
            rows.push_back({"S-" + s.name, "S-" + s.name});
        } else {
            rows.push_back({s.name, s.cmyk_text});
        }
    }
    return rows;
}

const QStringList& start_rows() {
    // The job stores the index and the snapshot stores the text, so changing the order here
    // changes the meaning of stored jobs. The `swapped` table in `after_flag_change` relies on
    // this order too.
    static const QStringList rows = {"TL", "TR", "BL", "BR"};
    return rows;
}
const QStringList& colrow_rows() {
    static const QStringList rows = {"Row Wise", "Column Wise"};
    return rows;
}
const QStringList& reg_mark_rows() {
    static const QStringList rows = {"None", "Outer Cut", "Cut Marks", "Rectangle", "Circle", "Cross Hair"};
    return rows;
}
const QStringList& rm_align_rows() {
    static const QStringList rows = {"Die Top", "Design Top", "Die Bottom", "Design Bottom"};
    return rows;
}
const QStringList& ang_menu_rows() {
    // `set_ang_menu` copies the row's text into `ang_rad`, so these rows are values as well as
    // captions.
    static const QStringList rows = {"0", "90", "180", "270"};
    return rows;
}
const QStringList& mtext_align_rows() {
    static const QStringList rows = {"Left", "Centre", "Right", "Decimal"};
    return rows;
}
const QStringList& vtext_align_rows() {
    static const QStringList rows = {"Bottom", "Centre", "Top"};
    return rows;
}
const QStringList& htext_align_rows() {
    static const QStringList rows = {"Left", "Centre", "Right"};
    return rows;
}

namespace {

// Fields that convert a typed unit suffix into the preferred unit.
bool is_measure_field(const QString& key) {
    // The names are in lower case and the comparison heeds case; `set_text` lowers the key before
    // it asks.
    static const QStringList keys = {"sheetx", "sheety",   "printx",    "printy",    "cardx",
                                     "cardy",  "gutterx",  "guttery",   "marginl",   "marginb",
                                     "bleed",  "rm_width", "rm_height", "rm_offset", "rm_stroke"};
    return keys.contains(key);
}

QString measure_text(const QString& text, const QString& unit) {
    if (text == QStringLiteral("max") || text == QStringLiteral("min")) {
        return text;
    }
    // A text ending in a two-letter unit, such as "2mm", is converted to `unit`. A text without
    // one, such as "12", is taken to be in the right unit already and stays as typed.
    if (is_unit_word(text.right(2))) {
        return parse_measure(text, unit);
    }
    return text;
}

} // namespace

job_form::job_form(const QStringList& fonts, const QStringList& styles, const QString& default_font,
                   const QString& unit_, const std::vector<spot_color>& spots)
    : font_names(fonts), font_styles(styles), fill_rows(designer_picker_rows(true, spots)),
      stroke_rows(designer_picker_rows(false, spots)) {
    // The unit has to be set before the headings, which are made from it.
    job.unit = unit_;
    // `indexOf` gives -1 for a font not in the list, and the setting keeps that -1 as "no row
    // selected".
    job.settings.font_name = static_cast<int>(font_names.indexOf(default_font));
    // A default font the system lacks would give font cells without a name: take the first font instead.
    editor.default_font = std::max(job.settings.font_name, 0);
    editor.view.headings = default_headings(job.unit);
    editor.view.text_label = standard_hint(editor.v_start, editor.v_end);
}

// ---------------------------------------------------------------- generic setters

void job_form::set_text(const QString& key_, const QString& value_) {
    const QString key = key_.toLower();
    const auto member = setting_for_key(key);
    // An unknown key, or one whose setting is not a text, is ignored without a report. `set_flag`
    // and `set_index` do the same for their types.
    if (!member || !std::holds_alternative<QString job_settings::*>(*member)) {
        return;
    }
    QString& field = job.settings.*std::get<QString job_settings::*>(*member);
    // The marks' line width is a number of points, so a typed length becomes its points.
    const QString unit = key == QStringLiteral("rm_stroke") ? QStringLiteral("pt") : job.unit;
    const QString value = is_measure_field(key) ? measure_text(value_, unit) : value_;
    // Compared after the conversion, so typing the same length in another unit may count as no
    // change. This return also ends the chains in which a follow-up sets its own key again.
    if (field == value) {
        return;
    }
    field = value;
    after_text_change(key);
}

void job_form::set_flag(const QString& key_, bool value) {
    const QString key = key_.toLower();
    const auto member = setting_for_key(key);
    if (!member || !std::holds_alternative<bool job_settings::*>(*member)) {
        return;
    }
    bool& field = job.settings.*std::get<bool job_settings::*>(*member);
    // Setting a flag to the value it already has runs no follow-up. For `layout` this matters: its
    // follow-up resets the whole grid.
    if (field == value) {
        return;
    }
    field = value;
    after_flag_change(key);
}

void job_form::set_index(const QString& key_, int value) {
    const QString key = key_.toLower();
    // The two pickers are checked against the rows built for this job, so they have their own path
    // and their own follow-up.
    if (key == QStringLiteral("text_color_picker")) {
        set_text_color_picker(value);
        return;
    }
    if (key == QStringLiteral("stroke_color_picker")) {
        set_stroke_color_picker(value);
        return;
    }
    const auto member = setting_for_key(key);
    if (!member || !std::holds_alternative<int job_settings::*>(*member)) {
        return;
    }
    // Settings without a row list here get a null pointer and are stored without a range check.
    // For the others -1 is valid and means no selection; with ten fonts an index of 12 becomes -1.
    const QStringList* rows = key == "start"       ? &start_rows()
                              : key == "colrow"    ? &colrow_rows()
                              : key == "reg_mark"  ? &reg_mark_rows()
                              : key == "rm_align"  ? &rm_align_rows()
                              : key == "font_name" ? &font_names
                              : key == "font_type" ? &font_styles
                                                   : nullptr;
    // An index the menu has no row for (an edited file, another machine's fonts) selects no row.
    if (rows && (value < -1 || value >= rows->size())) {
        value = -1;
    }
    int& field = job.settings.*std::get<int job_settings::*>(*member);
    if (field == value) {
        return;
    }
    field = value;
    after_index_change(key);
}

// The reading side of the setters, giving any kind of setting as text. The key is looked up as
// given, without being lowered, and an unknown one gives an empty text.
QString designer_job::value_text(const QString& key) const {
    if (key == QStringLiteral("text_color_picker")) {
        return QString::number(settings.text_color_picker);
    }
    if (key == QStringLiteral("stroke_color_picker")) {
        return QString::number(settings.stroke_color_picker);
    }
    const auto member = setting_for_key(key);
    if (!member) {
        return QString();
    }
    if (const auto* text = std::get_if<QString job_settings::*>(&*member)) {
        // `settings.**text` reads as `settings.*(*text)`: `get_if` returns a pointer to the member
        // pointer, which has to be followed first.
        return settings.**text;
    }
    if (const auto* flag = std::get_if<bool job_settings::*>(&*member)) {
        return bool_to_text(settings.**flag);
    }
    return QString::number(settings.*std::get<int job_settings::*>(*member));
}

// Carries one changed text on to the settings that depend on it. It expects the key in lower case
// and the new value already stored. Calls to `set_text` from here come back into this method for
// the next key.
void job_form::after_text_change(const QString& key) {
    job_settings& s = job.settings;
    if (key == "num_start") {
        if (const auto digits = digits_after_num_start(s.num_start, s.digits)) {
            set_text("digits", *digits);
        }
    } else if (key == "pg_no") {
        // Setting `pg_no` again runs this branch once more with the expanded text; it stops when
        // there is nothing to expand or the text stays the same.
        if (const auto expanded = expand_page_letter(s.pg_no)) {
            set_text("pg_no", *expanded);
        }
    } else if (key == "fill_opacity" || key == "stroke_opacity") {
        const bool fill = key == "fill_opacity";
        // Typing "75" moves the slider to 75. The slider then writes "75" back, which `set_text`
        // finds unchanged, so the loop closes there. `set_color` afterwards also covers the case
        // in which the slider did not have to move.
        set_opacity_slider(fill, whole_number(fill ? s.fill_opacity : s.stroke_opacity));
        set_color();
    } else if (key == "stroke_width") {
        set_color();
    } else if (key == "qty_field_name") {
        set_text("multiples", "1");
    } else if (key == "pg_set") {
        // With 2 columns, 5 rows and a `pg_set` of 10 the quantity becomes 100. It is assigned
        // directly, so no follow-up runs for it, and a `pg_set` that does not read as more than
        // zero leaves the old quantity.
        if (read_number(s.pg_set) > 0) {
            s.qty_per_file = plain_qtext(read_number(s.cols) * read_number(s.rows) * read_number(s.pg_set));
        }
    } else if (key == "var_start") {
        set_text("var_end", derive_end_marker(s.var_start));
        // Needed although `set_text` runs the `var_end` branch: when the derived end marker equals
        // the present one, `set_text` returns early and the new start marker would not reach the
        // editor.
        update_markers();
    } else if (key == "var_end") {
        update_markers();
    }
}

void job_form::update_markers() {
    // The editor has its own copies of the markers, which `cell_click` puts around inserted field
    // names, so they must follow the settings.
    editor.v_start = job.settings.var_start;
    editor.v_end = job.settings.var_end;
    editor.view.text_label = marker_hint(editor.v_start, editor.v_end);
}

void job_form::after_flag_change(const QString& key) {
    job_settings& s = job.settings;
    if (key == "over_print") {
        // A gradient cell holds the style values inside its own text, so it is rebuilt as a whole.
        if (fill_is_gradient()) {
            write_gradient_alone();
        } else {
            set_color();
        }
    } else if (key == "use_as_template") {
        set_text("pg_no", s.use_as_template ? QStringLiteral("1") : QStringLiteral("All"));
    } else if (key == "reverse") {
        // Mirrors the starting corner from left to right: TL with TR and BL with BR, so 2 (BL)
        // becomes 3 (BR). A start of -1, no selection, is left alone.
        static const int swapped[] = {1, 0, 3, 2};
        if (s.start >= 0 && s.start < 4) {
            set_index("start", swapped[s.start]);
        }
    } else if (key == "layout") {
        // Switching the layout on or off starts the grid afresh either way. Gaps and margins
        // become "0.00" when it is on and empty when it is off.
        set_text("cols", "1");
        set_text("rows", "1");
        set_text("cardx", "");
        set_text("cardy", "");
        const QString gap = s.layout ? QStringLiteral("0.00") : QString();
        for (const char* k : {"gutterx", "guttery", "marginl", "marginb"}) {
            set_text(k, gap);
        }
        if (!s.layout) {
            set_index("start", 0);
            set_index("colrow", 0);
            // Choosing row 0 also empties the mark sizes, through `after_index_change`.
            set_index("reg_mark", 0);
            job.orientation.clear();
        }
        set_flag("cut_stack", false);
        set_text("pg_set", "");
    }
}

void job_form::after_index_change(const QString& key) {
    job_settings& s = job.settings;
    if (key == "reg_mark") {
        if (s.reg_mark == 0) {
            set_text("rm_width", "");
            set_text("rm_height", "");
            set_text("rm_offset", "");
        } else if (s.reg_mark == 1 || s.reg_mark == 2) {
            // Sizes are given in millimetres here and `set_text` converts them to the job's unit,
            // so the fields show the same real size whatever the unit.
            set_text("rm_width", "2mm");
            set_text("rm_height", "2mm");
            set_text("rm_offset", "1mm");
        } else {
            set_text("rm_width", "4mm");
            set_text("rm_height", "4mm");
            set_text("rm_offset", "2mm");
        }
    } else if (key == "font_name" || key == "font_type") {
        // The menus write to the row when the user changes them, not while a row is being shown,
        // and not into a row whose column holds something other than a font.
        if (editor.var_add || !crow_valid() || !font_menus_apply()) {
            return;
        }
        // Name and style are joined by an asterisk, the form that `display_row` takes apart again.
        // An index of -1 gives an empty part.
        job.elements[editor.crow][col_font] =
            font_names.value(s.font_name) + QLatin1Char('*') + font_styles.value(s.font_type);
    }
}

// ---------------------------------------------------------------- style panel

void job_form::set_text_color_picker(int index) {
    set_color_picker(true, index);
}

void job_form::set_stroke_color_picker(int index) {
    set_color_picker(false, index);
}

void job_form::set_color_picker(bool fill, int index) {
    // The limit depends on the menu, since the fill rows outnumber the stroke rows. Anything
    // outside becomes -1, which `picker_changed` treats as no colour, so later row look-ups stay
    // within the list.
    if (index < -1 || index >= static_cast<int>((fill ? fill_rows : stroke_rows).size())) {
        index = -1;
    }
    int& selected = fill ? job.settings.text_color_picker : job.settings.stroke_color_picker;
    if (selected == index) {
        return;
    }
    selected = index;
    picker_changed(fill);
}

// Takes the colour of the selected row into the settings and rebuilds the current row's colour
// cell. "Gradient" leaves the plain colour text as it is, "Custom" asks the user, and other rows
// give their stored value, such as "0 1 1 0" for Red.
void job_form::picker_changed(bool fill) {
    const int index = fill ? job.settings.text_color_picker : job.settings.stroke_color_picker;
    // A picker left without a selection (a loaded index that names no row) has no colour to take.
    if (index < 0) {
        return;
    }
    const picker_row& row = (fill ? fill_rows : stroke_rows)[index];
    QString& color = fill ? job.settings.text_col : job.settings.stroke_col;
    if (fill && same_text(row.name, QStringLiteral("Gradient"))) {
        write_gradient_alone();
        return;
    }
    if (same_text(row.name, QStringLiteral("Custom"))) {
        editor.custom_color_text = color;
        // While a job is loaded or a cell is displayed the colour is already in the settings, so
        // Custom is selected without opening a dialog.
        if (editor.no_disp || editor.loading || !custom_color_dialog) {
            return;
        }
        editor.custom_color_text = custom_color_dialog(editor.custom_color_text);
        // An empty answer leaves the colour and the cell as they were.
        if (editor.custom_color_text.isEmpty()) {
            return;
        }
        color = editor.custom_color_text;
        set_color();
        return;
    }
    color = row.value;
    set_color();
}

void job_form::set_fill_opacity(const QString& text) {
    set_text("fill_opacity", text);
}

void job_form::set_stroke_opacity(const QString& text) {
    set_text("stroke_opacity", text);
}

void job_form::set_fill_opacity_slider(int value) {
    set_opacity_slider(true, value);
}

void job_form::set_stroke_opacity_slider(int value) {
    set_opacity_slider(false, value);
}

void job_form::set_opacity_slider(bool fill, int value) {
    // Text from a cell or a field may be out of range; 130 is taken as 100 and -5 as 0.
    value = std::clamp(value, 0, 100);
    int& slider = fill ? editor.fill_opacity_slider : editor.stroke_opacity_slider;
    if (slider == value) {
        return;
    }
    // Stored before the text: `set_text` leads back into this method through `after_text_change`,
    // and the nested call returns at once because the slider already has the value.
    slider = value;
    set_text(fill ? "fill_opacity" : "stroke_opacity", QString::number(value));
    set_color();
}

void job_form::set_stroke_width(const QString& text) {
    set_text("stroke_width", text);
}

void job_form::set_over_print(bool value) {
    set_flag("over_print", value);
}

void job_form::set_font_name(int index) {
    set_index("font_name", index);
}

void job_form::set_font_type(int index) {
    set_index("font_type", index);
}

// Looks a row up by name, not by value, because two rows can share a value: White and Custom both
// hold "0 0 0 0". Gives -1 if no row has the name.
int job_form::picker_index(bool fill, const QString& name) const {
    const auto& rows = fill ? fill_rows : stroke_rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (same_text(rows[i].name, name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool job_form::fill_is_gradient() const {
    const int index = job.settings.text_color_picker;
    // The test for a negative index comes first because -1, no selection, must not be used to look
    // into the rows.
    return index >= 0 && same_text(fill_rows[index].name, QStringLiteral("Gradient"));
}

static style_values style_of(const job_settings& s) {
    // The values are matched by position, so their order has to follow `style_values`.
    return {s.text_col, s.stroke_col, s.stroke_width, s.fill_opacity, s.stroke_opacity, s.over_print};
}

QString job_form::get_gradient() const {
    return gradient_spec(job.gradient, style_of(job.settings));
}

void job_form::set_color() {
    // The many setters that end here need no check of their own: nothing is written while
    // `var_add` is on or when no valid row is current.
    if (editor.var_add || !crow_valid()) {
        return;
    }
    // `fill_is_gradient` decides the form of the cell, so the picker must already hold its new
    // index when this runs.
    job.elements[editor.crow][col_color] =
        build_color_cell(style_of(job.settings), job.gradient, fill_is_gradient());
}

void job_form::write_gradient_alone() {
    if (editor.var_add || !crow_valid()) {
        return;
    }
    job.elements[editor.crow][col_color] = get_gradient();
}

// Tells whether the current row's font column really holds a font, judged by the caption its kind
// gives that column. Kinds without captions of their own use those of `added`. Without a current
// row, or with an unknown kind, the menus apply.
bool job_form::font_menus_apply() const {
    if (!crow_valid()) {
        return true;
    }
    const element_kind* kind = find_element_kind(type_proper(job.elements[editor.crow][col_type]));
    if (!kind) {
        return true;
    }
    const QStringList& captions = kind->captions.isEmpty() ? kind->added.captions : kind->captions;
    return captions.value(col_font) == QStringLiteral("Font");
}

// ---------------------------------------------------------------- colour cell display

void job_form::clear_gradient() {
    job.gradient.stops.clear();
    editor.gradient.selected = -1;
    editor.gradient.linear_enabled = false;
    set_linear(false);
    editor.gradient.radial_enabled = false;
    set_radial(false);
    set_ang_menu(0);
    editor.gradient.ang_menu_visible = false;
    // Has to come after the calls above, because `set_ang_menu` puts the text of its row into
    // `ang_rad` when the index changes.
    job.gradient.ang_rad.clear();
    editor.gradient.ang_rad_visible = false;
    editor.gradient.ang_rad_label_visible = false;
}

void job_form::select_picker_color(bool fill, const QString& color) {
    const auto& rows = fill ? fill_rows : stroke_rows;
    // The first row with the same value wins, so "0 0 0 0" selects White and not Custom, which
    // carries the same value further down.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].value == color) {
            set_index(fill ? "text_color_picker" : "stroke_color_picker", static_cast<int>(i));
            return;
        }
    }
    // Set here as well as in `picker_changed`, because `set_index` does nothing if Custom is
    // already selected.
    editor.custom_color_text = color;
    // Keeps `picker_changed` from opening the colour dialog for a colour that was just read from a
    // cell.
    editor.no_disp = true;
    set_index(fill ? "text_color_picker" : "stroke_color_picker", picker_index(fill, "Custom"));
    editor.no_disp = false;
}

// Fills the style panel from a colour cell, which holds either plain style fields or the items of
// a gradient. An empty cell leaves the panel as it is. Otherwise `var_add` is switched on and
// stays on at the end; `display_row` puts the earlier value back.
void job_form::disp_color(const QString& cell) {
    if (cell.isEmpty()) {
        return;
    }
    editor.var_add = true;
    clear_gradient();
    job_settings& s = job.settings;
    if (!is_gradient_cell(cell)) {
        const color_cell_fields f = split_color_cell(cell);
        // The setting is written before the picker is selected, because the Custom branch of
        // `picker_changed` reads the colour from it.
        s.text_col = f.fill;
        select_picker_color(true, s.text_col);
        s.stroke_col = f.stroke;
        select_picker_color(false, s.stroke_col);
        set_stroke_width(f.line_width);
        set_fill_opacity(f.fill_opacity);
        set_stroke_opacity(f.stroke_opacity);
        set_over_print(f.over_print == QStringLiteral("1"));
    } else {
        // Items take effect in the order of the cell. This matters because turning `linear` or
        // `radial` on resets the angle and radius, so an `ang_menu` or `ang_rad` item counts when
        // it comes after them.
        for (const gradient_item& item : gradient_items(color_cell_head(cell))) {
            const QString key = item.key.toLower();
            const QString v = expand_placeholders(item.value);
            if (key == "linear") {
                set_linear(variant_to_bool(v));
                if (job.gradient.linear) {
                    editor.gradient.linear_enabled = editor.gradient.radial_enabled =
                        editor.gradient.ang_menu_enabled = true;
                }
            } else if (key == "radial") {
                set_radial(variant_to_bool(v));
                if (job.gradient.radial) {
                    editor.gradient.linear_enabled = editor.gradient.radial_enabled = true;
                    editor.gradient.ang_rad_visible = editor.gradient.ang_rad_enabled = true;
                }
            } else if (key == "ang_menu") {
                const int row = whole_number(v);
                // A row outside the angle menu is skipped, so the angle set so far remains.
                if (row >= 0 && row < ang_menu_rows().size()) {
                    set_ang_menu(row);
                }
            } else if (key == "ang_rad") {
                set_ang_rad(v);
            } else if (key == "gradient_box") {
                job.gradient.stops = parse_gradient_stops(v);
                editor.gradient.selected = -1;
            } else if (key == "text_col") {
                s.text_col = v;
                select_picker_color(true, v);
            } else if (key == "stroke_col") {
                s.stroke_col = v;
                select_picker_color(false, v);
            } else if (key == "stroke_width") {
                set_stroke_width(v);
            } else if (key == "fill_opacity") {
                set_fill_opacity(v);
            } else if (key == "stroke_opacity") {
                set_stroke_opacity(v);
            } else if (key == "over_print") {
                set_over_print(v == QStringLiteral("1"));
            }
        }
    }
    // Two stops are the least a gradient needs, so from there on both kinds can be chosen,
    // whatever the items said.
    if (job.gradient.stops.size() > 1) {
        editor.gradient.linear_enabled = editor.gradient.radial_enabled = true;
    }
}

// ---------------------------------------------------------------- gradient editor

void job_form::gr_add() {
    // The new stop takes the current fill colour. A single stop keeps its empty position and
    // switches both gradient kinds off.
    job.gradient.stops.push_back({job.settings.text_col, QString()});
    const int n = static_cast<int>(job.gradient.stops.size());
    if (n > 1) {
        // When neither kind was available yet, the gradient starts as linear; once they are
        // enabled, a radial choice survives further stops.
        if (!editor.gradient.linear_enabled && !editor.gradient.radial_enabled) {
            set_linear(true);
        }
        editor.gradient.linear_enabled = editor.gradient.radial_enabled = true;
        editor.gradient.ang_menu_enabled = editor.gradient.ang_rad_enabled = true;
    } else {
        set_linear(false);
        set_radial(false);
        editor.gradient.linear_enabled = editor.gradient.radial_enabled = false;
        editor.gradient.ang_menu_enabled = editor.gradient.ang_rad_enabled = false;
        return;
    }
    // Positions are worked out anew for all stops, so ones set through `set_stop_position` are
    // replaced.
    const QStringList positions = gradient_positions(n, false);
    for (int i = 0; i < n; ++i) {
        job.gradient.stops[i].position = positions[i];
    }
}

void job_form::gr_del() {
    auto& stops = job.gradient.stops;
    if (editor.gradient.selected < 0 || editor.gradient.selected >= static_cast<int>(stops.size())) {
        return;
    }
    // The index was checked above; erasing with -1 or with an index past the end would be
    // undefined behaviour.
    stops.erase(stops.begin() + editor.gradient.selected);
    const int n = static_cast<int>(stops.size());
    if (n > 1) {
        if (!editor.gradient.linear_enabled && !editor.gradient.radial_enabled) {
            set_linear(true);
        }
        editor.gradient.linear_enabled = editor.gradient.radial_enabled = true;
    } else {
        set_linear(false);
        set_radial(false);
        editor.gradient.linear_enabled = editor.gradient.radial_enabled = false;
    }
    // Cleared first so that a lone remaining stop has no position, as after `gr_add`.
    for (gradient_stop& stop : stops) {
        stop.position.clear();
    }
    if (n > 1) {
        const QStringList positions = gradient_positions(n, true);
        for (int i = 0; i < n; ++i) {
            stops[i].position = positions[i];
        }
    }
    // The selection moves to the last remaining stop: deleting stop 0 of three leaves two and
    // selects 1. Deleting the last one gives -1.
    editor.gradient.selected = n > 0 ? n - 1 : -1;
}

void job_form::gr_clear() {
    job.gradient.stops.clear();
    editor.gradient.selected = -1;
}

// Linear and radial exclude each other, and each switches the other off. The new value is stored
// before that call, so the nested `set_radial(false)` sees one kind still on and does not hide the
// angle controls. The nested call passes false and so does not call back.
void job_form::set_linear(bool value) {
    if (job.gradient.linear == value) {
        return;
    }
    job.gradient.linear = value;
    if (value) {
        set_radial(false);
        editor.gradient.ang_rad_label = QStringLiteral("Angle");
        editor.gradient.ang_rad_label_visible = true;
        editor.gradient.ang_rad_visible = false;
        editor.gradient.ang_menu_visible = true;
        job.gradient.ang_menu = 0;
        job.gradient.ang_rad = ang_menu_rows().first();
    }
    if (!job.gradient.linear && !job.gradient.radial) {
        editor.gradient.ang_rad_label_visible = editor.gradient.ang_rad_visible =
            editor.gradient.ang_menu_visible = false;
    }
}

void job_form::set_radial(bool value) {
    if (job.gradient.radial == value) {
        return;
    }
    job.gradient.radial = value;
    if (value) {
        set_linear(false);
        editor.gradient.ang_menu_visible = false;
        job.gradient.ang_menu = 0;
        editor.gradient.ang_rad_label = QStringLiteral("Radius");
        editor.gradient.ang_rad_label_visible = true;
        // `ang_rad` holds the angle of a linear gradient and the radius of a radial one, so a
        // change of kind must replace it; 1.02 is the radius a radial gradient starts with.
        job.gradient.ang_rad = QStringLiteral("1.02");
        editor.gradient.ang_rad_visible = editor.gradient.ang_rad_enabled = true;
    }
    if (!job.gradient.linear && !job.gradient.radial) {
        editor.gradient.ang_rad_label_visible = editor.gradient.ang_rad_visible =
            editor.gradient.ang_menu_visible = false;
    }
}

void job_form::set_ang_menu(int index) {
    if (job.gradient.ang_menu == index) {
        return;
    }
    job.gradient.ang_menu = index;
    // Row 1 gives "90". When the index does not change, the return above leaves `ang_rad` alone.
    job.gradient.ang_rad = ang_menu_rows().value(index);
}

void job_form::set_ang_rad(const QString& text) {
    job.gradient.ang_rad = text;
}

void job_form::set_stop_position(int stop, const QString& text) {
    // The upper limit is compared as an int, since the size is unsigned and a negative stop would
    // turn into a huge number.
    if (stop >= 0 && stop < static_cast<int>(job.gradient.stops.size())) {
        job.gradient.stops[stop].position = text;
    }
}

// ---------------------------------------------------------------- element table

void job_form::display_row(int row, bool duplicate_button) {
    // Shows one row in the style panel, the headings, the labels and the hint without changing the
    // row. An invalid row leaves the view as it is.
    if (!valid_row(job.elements, row)) {
        return;
    }
    // The earlier value is kept, so a caller that had `var_add` on still has it on afterwards.
    const bool was_adding = editor.var_add;
    editor.var_add = true;
    const element_row& r = job.elements[row];
    disp_color(r[col_color]);
    // A font or style that is not in the lists gives -1 and the menu shows no selection. The cell
    // keeps its text, because `var_add` stops `after_index_change` from writing.
    set_font_name(static_cast<int>(font_names.indexOf(font_cell_name(r[col_font]))));
    set_font_type(static_cast<int>(font_styles.indexOf(font_cell_style(r[col_font]))));
    editor.view.vtext_align_visible = editor.view.htext_align_visible = editor.view.label40_visible = false;
    editor.view.text_label = standard_hint(editor.v_start, editor.v_end);
    const QString type = type_proper(r[col_type]);
    if (!duplicate_button) {
        editor.view.variable_header = is_header_type(r[col_type]) ? 1 : 0;
    }
    const bool barcode = is_barcode_type(type);
    editor.view.stroke_label = barcode ? QStringLiteral("Barcode Color") : QStringLiteral("Stroke Color");
    editor.view.fill_label = barcode ? QStringLiteral("Background") : QStringLiteral("Text Color");
    if (const auto captions = captions_for_type(type, job.unit, editor.v_start, editor.v_end)) {
        // Stops at the shorter of the two lists, so a kind with fewer captions leaves the
        // remaining headings as they were.
        for (int c = 0; c < captions->captions.size() && c < editor.view.headings.size(); ++c) {
            editor.view.headings[c] = captions->captions[c];
        }
        const element_kind* kind = find_element_kind(type);
        // The mark rows' last column keeps its heading on a click; "++" heads it like every other type.
        if (duplicate_button && same_text(type, QStringLiteral("OPA"))) {
            editor.view.headings[col_if] = QStringLiteral("If");
        }
        editor.view.vtext_align_visible = captions->show_vtext_align && !captions->hide_vtext_align;
        editor.view.htext_align_visible =
            captions->show_htext_align || (duplicate_button && kind->has(row_shows_htext_align));
        editor.view.label40_visible = captions->show_label40;
        if (!captions->hint.isEmpty()) {
            editor.view.text_label = captions->hint;
        }
    }
    editor.var_add = was_adding;
}

// Makes the row current, shows it, and then either changes the cell itself or tells the caller how
// to open it for typing. The return value is the one sign of what to open; `none` means that there
// is nothing to type.
cell_action job_form::cell_click(int row, int column) {
    if (!valid_row(job.elements, row)) {
        return cell_action::none;
    }
    editor.crow = row;
    editor.list_index = row;
    // A click inside a selection of several rows keeps that selection; a click outside it selects
    // the clicked row.
    if (std::find(editor.selection.begin(), editor.selection.end(), row) == editor.selection.end()) {
        editor.selection = {row};
    }
    display_row(row, false);
    editor.var_add = true;
    const element_row& r = job.elements[row];
    cell_action action = cell_action::none;
    const element_kind* kind = find_element_kind(r[col_type]);
    // An unknown kind may be edited; a kind marked `no_cell_edits` is shown and nothing more.
    if (!kind || !kind->has(no_cell_edits)) {
        element_row& w = job.elements[row];
        switch (column) {
        case col_type:
            break;
        case col_align:
            // A click on this column writes the alignment chosen in the menus. The visible flags
            // passed along were set by `display_row` just above, so that call has to come first.
            w[col_align] =
                align_code(mtext_align_rows().value(editor.view.mtext_align), editor.view.htext_align_visible,
                           htext_align_rows().value(editor.view.htext_align), editor.view.vtext_align_visible,
                           vtext_align_rows().value(editor.view.vtext_align));
            break;
        case col_text:
            // Index 0 stands for no field chosen. With the markers "[" and "]" and the field City,
            // "Dear " becomes "Dear [City]". The index then returns to 0, so the next click opens
            // the cell instead of adding the field again.
            if (editor.field_name_index > 0 && editor.field_name_index < editor.field_names.size()) {
                w[col_text] += editor.v_start + editor.field_names[editor.field_name_index] + editor.v_end;
                editor.field_name_index = 0;
            } else {
                // Up to 20 characters are edited in the cell; from 21 on the text opens in the
                // dialog.
                action = w[col_text].size() > 20 ? cell_action::edit_in_dialog : cell_action::edit_in_place;
            }
            break;
        case col_if:
            action = cell_action::edit_in_dialog;
            break;
        default:
            if (column > 0 && column < element_columns) {
                action = cell_action::edit_in_place;
            }
            break;
        }
    }
    editor.var_add = false;
    return action;
}

void job_form::edit_cell(int row, int column, const QString& text) {
    if (!valid_row(job.elements, row) || column < 0 || column >= element_columns) {
        return;
    }
    job.elements[row][column] = text;
    // Runs on the stored text, because the rules work on the whole row and may adjust it. The
    // alignments they report are passed on to the menus, so a later click on the alignment column
    // writes the matching code.
    const cell_rule_effect effect = apply_cell_rules(job.elements[row], column, job.unit);
    if (effect.mtext_align) {
        editor.view.mtext_align = *effect.mtext_align;
    }
    if (effect.vtext_align) {
        editor.view.vtext_align = *effect.vtext_align;
    }
}

void job_form::set_cell(int row, int column, const QString& text) {
    // Stores the text without `apply_cell_rules`, for values that code has worked out. A row or
    // column outside the table is ignored.
    if (valid_row(job.elements, row) && column >= 0 && column < element_columns) {
        job.elements[row][column] = text;
    }
}

void job_form::move_down() {
    // A negative result means that the row could not move; the current row and the selection then
    // stay. After a move the selection shrinks to the moved row, even if several were selected.
    const int moved = move_row_down(job.elements, editor.crow);
    if (moved >= 0) {
        editor.list_index = editor.crow = moved;
        editor.selection = {moved};
    }
}

void job_form::move_up() {
    const int moved = move_row_up(job.elements, editor.crow);
    if (moved >= 0) {
        editor.list_index = editor.crow = moved;
        editor.selection = {moved};
    }
}

namespace {

QString row_text_at(const QStringList& rows, int index) {
    // `value` gives an empty text for -1, so a menu without a selection goes into the snapshot as
    // an empty text.
    return rows.value(index);
}

} // namespace

// Copies the job into the form a run works from. Most fields keep the text the user sees, menu
// indexes become their row texts, and the width of the marks is read as a number. A new setting
// has to be added here as well to get into the snapshot.
job_snapshot load_memory(const designer_job& job, const data_records& records, const QString& spot_file) {
    const job_settings& s = job.settings;
    job_snapshot m;
    m.m_num_start = s.num_start;
    m.m_digits = s.digits;
    m.m_skip = s.skip;
    m.m_of_pages = s.of_pages;
    m.m_prefix_text = s.prefix_text;
    m.m_suffix_text = s.suffix_text;
    m.m_number_selected = s.number_selected;
    m.m_save_number = s.save_number;
    m.m_use_as_template = s.use_as_template;
    m.m_place_template = s.place_template;
    m.m_pg_qty = s.pg_qty;
    m.m_qty_per_file = s.qty_per_file;
    m.m_qty_field_name = s.qty_field_name;
    m.m_multiples = s.multiples;
    m.m_start = row_text_at(start_rows(), s.start);
    m.m_colrow = row_text_at(colrow_rows(), s.colrow);
    m.m_reverse = s.reverse;
    m.m_pg_no = s.pg_no;
    m.m_filter = s.filter;
    m.m_ang_rad = job.gradient.ang_rad;
    m.m_layout = s.layout;
    m.m_sheetx = s.sheetx;
    m.m_sheety = s.sheety;
    m.m_printx = s.printx;
    m.m_printy = s.printy;
    m.m_cols = s.cols;
    m.m_rows = s.rows;
    m.m_cardx = s.cardx;
    m.m_cardy = s.cardy;
    m.m_gutterx = s.gutterx;
    m.m_guttery = s.guttery;
    m.m_marginl = s.marginl;
    m.m_marginb = s.marginb;
    m.m_cut_stack = s.cut_stack;
    m.m_pg_set = s.pg_set;
    m.m_bleed = s.bleed;
    m.m_reg_mark = row_text_at(reg_mark_rows(), s.reg_mark);
    m.m_rm_width = s.rm_width;
    m.m_rm_height = s.rm_height;
    m.m_rm_offset = s.rm_offset;
    m.m_rm_align = row_text_at(rm_align_rows(), s.rm_align);
    m.m_rm_stroke = read_number(s.rm_stroke);
    m.m_var_start = s.var_start;
    m.m_var_end = s.var_end;
    m.m_ignore_linebreak = s.ignore_linebreak;
    m.m_missing_glyph = s.missing_glyph;

    m.m_var = job.elements;
    // The index of the last row, not the number of rows: three rows give 2 and an empty table
    // gives -1. `g_count` below follows the same rule for the gradient stops.
    m.v_count = static_cast<int>(m.m_var.size()) - 1;
    m.m_gbox = job.gradient.stops;
    m.g_count = static_cast<int>(m.m_gbox.size()) - 1;
    m.m_linear = job.gradient.linear;
    m.m_radial = job.gradient.radial;
    m.m_ang_menu = row_text_at(ang_menu_rows(), job.gradient.ang_menu);

    for (const job_constant& k : job.constants) {
        // Keyed by the case-folded name, so look-ups must fold the name too. Of two constants that
        // differ in case alone, the later one stays.
        m.konstant[k.name.toCaseFolded()] = k;
    }

    // Builds one angle for each card position. Without a layout there is a single card at 0; a
    // stored orientation list is taken as it is; otherwise the grid is filled with zeros, so 3
    // columns by 4 rows give 12.
    if (!s.layout) {
        m.m_orient.push_back(0);
    } else if (!job.orientation.empty()) {
        for (const QString& angle : job.orientation) {
            m.m_orient.push_back(whole_int(read_number(angle)));
        }
    } else {
        // A grid no sheet can hold (an edited file, a typing slip) gets no more positions than this.
        constexpr double max_card_positions = 1000000;
        // Multiplied as doubles, so a huge grid cannot overflow before the limit is applied. A
        // zero or negative product gives no positions at all.
        const double cards = std::min(read_number(s.cols) * read_number(s.rows), max_card_positions);
        for (int i = 1; i <= cards; ++i) {
            m.m_orient.push_back(0);
        }
    }

    m.records = records;
    m.pref_unit = job.unit;
    m.spot_file = spot_file;
    return m;
}

} // namespace mergix
