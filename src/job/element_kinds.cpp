/*
 * Keeps everything that differs between element types in one table: name, captions, behaviour
 * flags and the cells a new row starts with. make_kinds builds it once, and the functions below
 * are views of it: find_element_kind looks types up through an index of pointers,
 * element_catalogue filters by flags, and the caption functions copy captions and put the unit in.
 * Because the index points into the table, the table must not change after it is built. The
 * "{...}" placeholders in the default cells are handed on unfilled; only "(u)" is replaced here.
 */
#include "job/element_kinds.h"

#include "base/number_text.h"
#include "base/units.h"

#include <QHash>

namespace mergix {

namespace {

// Rows of default cells: the columns a type leaves empty are "".
QStringList cells(std::initializer_list<const char*> texts) {
    // The position of a text is its column, so an empty text must be written for a column without
    // a default. The literals are read as UTF-8.
    QStringList list;
    for (const char* text : texts) {
        list << QString::fromUtf8(text);
    }
    return list;
}

// Sets up the lists and defaults that several types share, then returns the table that copies
// them. Changing a shared list changes every type that names it, so a difference for one type
// needs a list of its own, as `new_linear_code` shows.
std::vector<element_kind> make_kinds() {
    // A one-blank caption. It holds its column, so the captions after it do not move to the left.
    const QString s = QStringLiteral(" ");
    const QString black = QStringLiteral("Black");
    const QString none = QStringLiteral("None");
    const QStringList text = {"Type",    "X (u)", "Y (u)", "Align", "Angle", "Max.Wd",
                              "Leading", "Text",  "Font",  "Size",  "Color", "If"};
    // Starts as a copy of `text` and changes only column 7, counted from 0, so the page rows
    // follow any other change made to the text captions.
    QStringList page = text;
    page[7] = QStringLiteral("Template Page");
    // Eleven captions, without the "If" of column 11; the list for a new clip step below has all
    // twelve. Selecting an existing step therefore supplies no caption for the last column, while
    // adding one does.
    const QStringList clip_step = {"Type", s, s, s, s, s, s, s, s, s, s};
    const QStringList new_clip_step = {"Type", s, s, s, s, s, s, s, s, s, s, "If"};
    const QStringList placed = {"Type",   "X (u)", "Y (u)", "Align",  "Angle",   "Width",
                                "Height", "Text",  "Pro.",  "Radius", "Outline", "If"};
    const QStringList linear_code = {"Type",   "X (u)", "Y (u)", "Align", "Angle",          "Width",
                                     "Height", "Text",  "Font",  "S,B,G", "Bar Code Color", "If"};
    // Differs from `linear_code` only in column 10: a selected bar code shows "Bar Code Color"
    // there, a newly added one "Color".
    QStringList new_linear_code = linear_code;
    new_linear_code[10] = QStringLiteral("Color");
    const QStringList box = {"Type",   "X (u)",     "Y (u)", "Align", "Angle",   "Width",
                             "Height", "Text~Open", "Font",  "S,Rad", "Outline", "If"};
    // Used only for newly added "L MARK" and "TOYO" rows. Their own caption lists are empty, so
    // captions_for_type has nothing for them although new_row_captions does.
    const QStringList corner_mark = {"Type",  "Side", "Top",  s,      s,         "Length",
                                     "Thick", "Text", "Font", "Size", "Outline", "If"};
    // The flags common to the eight bar code types, to which each adds its own. Since
    // is_barcode_type tests bar_code alone, a new bar code type should start from this set to be
    // recognised.
    const unsigned code = in_menu | shows_vtext_align | shows_label40 | bar_code | new_vtext_align;

    // Shortens the common case of "Black" and "None" after the cells and captions. Without a
    // second argument the captions stay empty, which makes new_row_captions fall back to the
    // type's own.
    const auto text_new = [&](std::initializer_list<const char*> c, const QStringList& captions = {}) {
        return element_defaults{cells(c), captions, black, none};
    };
    // "{page}" stands in column 7, under the caption "Template Page". Column 0, the type, is empty
    // in this and every other default row, so the type's name is not part of the defaults.
    const element_defaults page_row_new =
        text_new({"", "", "", "", "", "", "", "{page}", "{font}", "10", "{color}", ""});
    // Twelve empty cells are not the same as an empty list: new_row_captions returns no captions
    // when the list of cells is empty, so the blanks must be written out.
    const element_defaults clip_step_new{cells({"", "", "", "", "", "", "", "", "", "", "", ""}),
                                         new_clip_step, none, none};
    // Columns 5 and 6 hold the width and height, given in millimetres inside the placeholder
    // whatever the job's unit is. The empty caption list means a new row uses the captions in
    // `placed`.
    const element_defaults placed_new{
        cells({"", "", "", "{align v}", "0", "{mm 35}", "{mm 45}", "", "Y", "0", "{color}", ""}),
        {},
        none,
        none};
    // Matches `placed_new` except for the width and height, so a change to the other cells of one
    // usually belongs in both.
    const element_defaults pdf_new{
        cells({"", "", "", "{align v}", "0", "{mm 148}", "{mm 210}", "", "Y", "0", "{color}", ""}),
        {},
        none,
        none};
    // Unlike `two_d_new` below, it takes its "S,B,G" cell from the placeholder "{code sbg}" in
    // place of a fixed "0,0,0", and it brings its own captions.
    const element_defaults linear_new{cells({"", "", "", "{align v}", "0", "{mm 30}", "{mm 10}", "",
                                             "{font name}", "{code sbg}", "{color}", ""}),
                                      new_linear_code, none, black};
    const element_defaults two_d_new{
        cells({"", "", "", "{align v}", "0", "{mm 30}", "{mm 30}", "", "{font}", "0,0,0", "{color}", ""}),
        {},
        none,
        black};
    // "10,0" fills the two-part column captioned "S,Rad", so both parts must be there, separated
    // by the comma.
    const element_defaults box_new{
        cells({"", "", "", "{align v}", "0", "{mm 30}", "{mm 30}", "", "{font}", "10,0", "{color}", ""}),
        {},
        none,
        black};
    // Places the values by column: side 1, top 2, size 5, white 6, grid 7 and kind 9; columns 3
    // and 4 stay empty under their blank captions. The caption a value ends up under depends on
    // the list passed in: for "L MARK" `size` lies under "Length" and `white`, here "{mm 0.09}",
    // under "Thick".
    const auto mark_new = [&](const char* side, const char* top, const char* size, const char* white,
                              const char* grid, const char* kind, const QStringList& captions) {
        return element_defaults{
            cells({"", side, top, "", "", size, white, grid, "{font}", kind, "{color}", ""}), captions, black,
            none};
    };

    // Each entry gives the name, the captions of a selected row, the flags and the defaults of an
    // added row. The two caption sets may differ: "Line" shows "Width" in column 5 when selected
    // and "Length" when added. The order of entries is the order element_catalogue returns. Names
    // must be unique even when letter case is ignored, because the index in find_element_kind
    // keeps just one entry per folded name.
    return {
        {"Next Page", page, in_menu | page_row, page_row_new},
        {"Add Pages", page, in_menu | page_row, page_row_new},
        {"Variable",
         {"Type", "Variable", s, s, s, s, s, "Value", "Font", "Size", "Color", "If"},
         in_menu,
         text_new({"", "var1", "", "", "", "", "", "", "{font}", "10", "{color}", ""})},
        {"Text", text, in_menu | shows_vtext_align | new_vtext_align | new_vtext_top,
         text_new({"", "", "", "{align v}", "0", "", "", "", "{font}", "10", "{color}", ""})},
        {"Text Kern",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Kern", "Leading", "Text", "Font", "Size", "Color",
          "If"},
         in_menu | shows_htext_align | y_presets_vtext | new_htext_align,
         text_new({"", "", "", "{align h}", "0", "{mm 5}", "{mm 4}", "", "{font}", "10", "{color}", ""})},
        {"Text Fit",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Leading", "Text", "Font", "Size", "Color",
          "If"},
         in_menu,
         text_new({"", "", "", "{align}", "0", "{mm 5}", "{mm 4}", "", "{font}", "10", "{color}", ""})},
        {"Text Circle",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Radius", "Dir,Ang", "Text", "Font", "Size", "Color",
          "If"},
         in_menu | row_shows_htext_align,
         text_new({"", "", "", "{align}", "0", "", "C,0", "", "{font}", "10", "{color}", ""})},
        {"Text Vertical",
         {"Type", "X (u)", "Y (u)", "Align", "Max.Ht.", "Kern", "Leading", "Text", "Font", "Size", "Color",
          "If"},
         in_menu | shows_vtext_align | new_vtext_align,
         text_new({"", "", "", "{align v}", "", "{mm 5}", "{mm 4}", "", "{font}", "10", "{color}", ""})},
        {"Text Split",
         {"Type", "Bleed (u)", "Y (u)", "Align", "Angle", "Max.Wd", "Leading", "Text", "Font", "Size",
          "Color", "If"},
         in_menu | row_shows_htext_align,
         text_new({"", "0", "", "{align}", "0", "", "{mm 4}", "", "{font}", "10", "{color}", ""})},
        {"Text Swing",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Max.Wd", "Ang.Var", "Text", "Font", "Size", "Color",
          "If"},
         in_menu | row_shows_htext_align,
         text_new({"", "", "", "{align}", "0", "", "5,2", "", "{font}", "10", "{color}", ""},
                  {"Type", "X (u)", "Y (u)", "Align", "Angle", "Max.Wd", "Ang,Ver", "Text", "Font", "Size",
                   "Color", "If"})},
        {"Text Random",
         {"Type", "X (u)", "Y (u)", "Align", "Ang,Gr,R", "Width", "Height", "Text", "Font", "Size", "Color",
          "If"},
         in_menu | shows_vtext_align | new_vtext_align | row_shows_htext_align,
         text_new({"", "0", "0", "{align v}", "0,2x3,R", "{mm 30}", "{mm 20}", "", "{font}", "10", "{color}",
                   ""})},
        {"Text Para",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Leading", "Text", "Font", "S,Align",
          "Outline", "If"},
         in_menu | shows_vtext_align | new_vtext_align,
         text_new({"", "", "", "LT", "0", "{mm 30}", "{mm 4}", "", "{font}", "10,L", "{color}", ""})},
        {"Text Transform",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Max.Wd", "T,Sk.,Ht.", "Text", "Font", "Size", "Color",
          "If"},
         in_menu,
         text_new({"", "", "", "{align}", "0", "", "0,0,-1", "", "{font}", "10", "{color}", ""})},
        {"Text Repeat",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Lines", "Text", "Font", "Size", "Color",
          "If"},
         in_menu | shows_vtext_align | new_vtext_align,
         text_new({"", "", "", "{align v}", "0", "20", "1", "", "{font}", "10", "{color}", ""})},
        {"Text Fill",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Height", "Text", "Font", "Size,G", "Color",
          "If"},
         in_menu | shows_vtext_align | new_vtext_align,
         text_new({"", "", "", "{align v}", "0", "20", "20", "", "{font}", "10", "{color}", ""})},
        {"Text Clip",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Leading", "Text", "Font", "Size", "Outline",
          "If"},
         in_menu,
         {cells({"", "", "", "{align}", "", "{mm 30}", "{mm 5}", "", "{font}", "10", "{color}", ""}),
          {},
          none,
          none}},
        {"Start Clip", clip_step, in_menu | no_cell_edits | new_vtext_align, clip_step_new},
        {"Clip",
         {"Type", "X (u)", "Y (u)", "Align", "Radius", "Width", "Height", "Start,End Angle", s, "C/R/T/P",
          "Outline", "If"},
         in_menu | shows_vtext_align | new_vtext_align,
         {cells({"", "", "", "{align v}", "{mm 2}", "{mm 30}", "{mm 30}", "0,360", "", "C", "{color}", ""}),
          {},
          none,
          none}},
        {"Set Clip", clip_step, in_menu | no_cell_edits | new_vtext_align, clip_step_new},
        {"End Clip", clip_step, in_menu | new_vtext_align, clip_step_new},
        {"Image", placed, in_menu | shows_vtext_align | image_hint | new_vtext_align, placed_new},
        {"PDF", placed, in_menu | shows_vtext_align | pdf_hint | new_vtext_align, pdf_new},
        {"PDF Function", placed, in_menu | shows_vtext_align | pdf_hint | new_vtext_align, pdf_new},
        {"Code 128", linear_code, code | new_no_line_width, linear_new},
        {"EAN 13", linear_code, code | width_sets_digits | new_no_line_width, linear_new},
        {"UPC A", linear_code, code | width_sets_digits | new_no_line_width, linear_new},
        {"Code 39", linear_code, code | new_no_line_width, linear_new},
        {"Code i25", linear_code, code | new_no_line_width, linear_new},
        {"QR Code",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Wd./Ht.", "EC (1-4)", "Text", "Font", "S,B,G", "Color",
          "If"},
         code | y_presets_vtext,
         {cells({"", "", "", "{align v}", "0", "{mm 30}", "1", "", "{font}", "0,0,0", "{color}", ""}),
          {},
          none,
          black}},
        {"Data Matrix",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Height", "Text", "Font", "S,B,G", "Color",
          "If"},
         code | y_presets_vtext | square,
         two_d_new},
        {"Line",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "D G,S", "Text", "Font", "Size", "Outline",
          "If"},
         in_menu | shows_vtext_align,
         {cells({"", "", "", "{align}", "0", "{mm 30}", "", "", "{font}", "10", "{color}", ""}),
          {"Type", "X (u)", "Y (u)", "Align", "Angle", "Length", "D G,S", "Text", "Font", "Size", "Outline",
           "If"},
          none,
          black}},
        {"Rectangle", box, in_menu | shows_vtext_align | y_presets_vtext | new_vtext_align, box_new},
        {"Circle",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "X-Axis", "Y-Axis", "Text", "Font", "Size", "Outline",
          "If"},
         in_menu | shows_vtext_align | y_presets_vtext | new_vtext_align,
         text_new({"", "", "", "{align v}", "0", "{mm 30}", "{mm 30}", "", "{font}", "10", "{color}", ""})},
        {"Tick", box, in_menu | shows_vtext_align | new_vtext_align, box_new},
        {"PDF 417",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", s, "Text", "Font", "S,B,G", "Bar Code Color",
          "If"},
         code | off_type_list | new_no_line_width,
         {cells({"", "", "", "{align v}", "0", "{mm 30}", "", "", "{font name}", "0,0,0", "{color}", ""}),
          {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", s, "Text", "Font", "S,B,G", "Color", "If"},
          none,
          black}},
        {"VERTEX",
         {"Type", "Side", "Top", s, s, "Size", "White", "Grid HxV", "Font", "Type", "Outline", "If"},
         in_menu | off_type_list | new_vtext_align,
         {cells({"", "", "", "", "", "{mm 3}", "{mm 2}", "2x2", "{font}", "R", "{color}", ""}),
          {},
          QStringLiteral("Vertex"),
          QStringLiteral("White")}},
        {"OPA",
         {"Type", "Side", "Top", s, s, "Dia", "White", "Text", "Font", "Size", "Outline"},
         in_menu | off_type_list | hides_vtext_align | new_vtext_align,
         mark_new("5", "12.50", "{mm 4}", "{mm 2}", "", "0",
                  {"Type", "Side", "Top", s, s, "Dia", "White", "Text", "Font", "Size", "Outline", "If"})},
        {"L MARK",
         {},
         in_menu | off_type_list | new_vtext_align,
         mark_new("5", "12.50", "{mm 20}", "{mm 0.09}", "", "0", corner_mark)},
        {"TOYO",
         {},
         in_menu | off_type_list | new_vtext_align,
         mark_new("5", "12.50", "{mm 20}", "{mm 1}", "", "0", corner_mark)},
        {"Q_Paper",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Count", "Text", "Font", "S,Align", "Outline",
          "If"},
         shows_vtext_align | new_vtext_align,
         text_new({"", "", "", "LT", "0", "{mm 30}", "{mm 4}", "", "{font}", "10,L", "{color}", ""})},
    };
}

} // namespace

// The static vector is filled on the first call and is const from then on, so its elements never
// move and pointers to them stay valid while the program runs.
const std::vector<element_kind>& element_kinds() {
    static const std::vector<element_kind> kinds = make_kinds();
    return kinds;
}

// Returns null for a name the table does not have, so callers must test the result before using
// it. The pointer belongs to the table and must not be deleted.
const element_kind* find_element_kind(const QString& type) {
    // Built once, on the first lookup. Keys and queries are folded the same way, so "qr code" and
    // "QR Code" reach the same entry.
    static const QHash<QString, const element_kind*> index = [] {
        QHash<QString, const element_kind*> h;
        for (const element_kind& k : element_kinds()) {
            h.insert(k.name.toCaseFolded(), &k);
        }
        return h;
    }();
    return index.value(type.toCaseFolded(), nullptr);
}

QStringList element_catalogue() {
    QStringList names;
    for (const element_kind& k : element_kinds()) {
        // Both flags count: "PDF 417", "VERTEX", "OPA", "L MARK" and "TOYO" have in_menu but are
        // held back by off_type_list, and "Q_Paper" lacks in_menu. All six can still be found by
        // name.
        if (k.has(in_menu) && !k.has(off_type_list)) {
            names << k.name;
        }
    }
    return names;
}

// The markers go in as given, so "<" and ">" produce "e.g. ABC <Var. Field>".
QString standard_hint(const QString& v_start, const QString& v_end) {
    return QStringLiteral("e.g. ABC ") + v_start + QStringLiteral("Var. Field") + v_end;
}

// Repeats the `text` captions of make_kinds with the unit already in place. The two lists are not
// linked, so a renamed caption has to be changed in both.
QStringList default_headings(const QString& unit) {
    return {"Type",
            "X (" + unit + ")",
            "Y (" + unit + ")",
            "Align",
            "Angle",
            "Max.Wd",
            "Leading",
            "Text",
            "Font",
            "Size",
            "Color",
            "If"};
}

std::optional<element_captions> captions_for_type(const QString& type, const QString& unit,
                                                  const QString& v_start, const QString& v_end) {
    const element_kind* kind = find_element_kind(type);
    // Two cases end here: a type that is not in the table, and one such as "TOYO" that is listed
    // with an empty caption list. The null test must stand first, as the second test reads through
    // the pointer.
    if (!kind || kind->captions.isEmpty()) {
        return std::nullopt;
    }
    element_captions result;
    // Each caption is copied before the replacement, since the table is shared and its "(u)" must
    // survive for other units. With "mm", "X (u)" becomes "X (mm)".
    for (QString caption : kind->captions) {
        caption.replace(QStringLiteral("(u)"), "(" + unit + ")");
        result.captions << caption;
    }
    // Only the flags that have a field in element_captions are passed on. The others, such as
    // row_shows_htext_align or those beginning with "new_", have to be read from the element_kind
    // itself.
    result.show_vtext_align = kind->has(shows_vtext_align);
    result.show_htext_align = kind->has(shows_htext_align);
    result.show_label40 = kind->has(shows_label40);
    result.hide_vtext_align = kind->has(hides_vtext_align);
    // No entry sets both hint flags. When neither is set the hint stays empty, which stands for
    // the standard hint.
    if (kind->has(image_hint)) {
        result.hint = "e.g. " + v_start + "filename" + v_end + ".jpg";
    } else if (kind->has(pdf_hint)) {
        result.hint = "e.g. " + v_start + "filename" + v_end + ".pdf(1)";
    }
    return result;
}

QStringList new_row_captions(const element_kind& kind, const QString& unit) {
    // Without default cells there is no new row to describe, so the list is empty; no captions are
    // made up from the type's own.
    if (kind.added.cells.isEmpty()) {
        return {};
    }
    // The captions for added rows win when there are any: a new "Text Swing" row shows "Ang,Ver"
    // in column 6 where a selected one shows "Ang.Var". "Text" has none and falls back to its own.
    // Either way this is a copy, so the replacement below leaves the table alone.
    QStringList captions = kind.added.captions.isEmpty() ? kind.captions : kind.added.captions;
    for (QString& caption : captions) {
        caption.replace(QStringLiteral("(u)"), "(" + unit + ")");
    }
    return captions;
}

// Goes from millimetres to points written as text, back to a number, then to the unit and its
// final text. The detour through the text means the result carries that text's precision, so
// converting directly could change the digits of a default, even when the unit is millimetres.
QString length_default(double mm, const QString& unit) {
    return fixed_qtext(points_to_unit(read_number(mm_to_points_text(mm)), unit));
}

bool is_barcode_type(const QString& type) {
    // An unknown type is simply not a bar code. The null test must come before the flag is read.
    const element_kind* kind = find_element_kind(type);
    return kind && kind->has(bar_code);
}

} // namespace mergix
