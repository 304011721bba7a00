// The element kinds: one row per element type, holding what the program knows of that type apart from how
// it is drawn (the writer registry in src/generator says that): the name as users and stored jobs write it,
// the element table's column captions, what the type changes in the editors, and the typing rules that keep
// its cells in step.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace mergix {

enum kind_flag : unsigned {
    in_menu = 1u << 0,            // listed in the full type menu
    shows_vtext_align = 1u << 1,  // a click shows the vertical alignment menu
    shows_htext_align = 1u << 2,  // ... the second horizontal alignment menu
    shows_label40 = 1u << 3,      // ... the bar code label
    hides_vtext_align = 1u << 4,  // ... and keeps the vertical alignment menu hidden
    image_hint = 1u << 5,         // the hint line shows an image file name
    pdf_hint = 1u << 6,           // the hint line shows a PDF file name and page
    bar_code = 1u << 7,           // the colour pickers are the bars' and the background's
    page_row = 1u << 8,           // begins pages: the card row pass's own, never drawn by a writer
    no_cell_edits = 1u << 9,      // a click on the row edits none of its cells
    y_presets_vtext = 1u << 10,   // typing Y preselects the vertical alignment
    width_sets_digits = 1u << 11, // typing the width sets the size of the digits
    square = 1u << 12,            // width and height stay equal
    in_short_menu = 1u << 13,     // listed in the elements tab's short type menu as well
};

struct element_kind {
    QString name;
    // Captions of columns 0 onwards, "(u)" standing for the unit; a type may give fewer than twelve (the rest
    // keep their heading) or none (its click keeps the previous headings).
    QStringList captions;
    unsigned flags = 0;

    bool has(kind_flag flag) const { return (flags & flag) != 0; }
};

// Every element type: those of the full type menu first, in menu order.
const std::vector<element_kind>& element_kinds();

// The kind of a type (the whole text, letter case ignored); null for any other text.
const element_kind* find_element_kind(const QString& type);

// The type names of a type menu in menu order: the full one (`in_menu`) or the short one (`in_short_menu`).
QStringList element_catalogue(kind_flag menu = in_menu);

struct element_captions {
    QStringList captions;
    bool show_vtext_align = false;
    bool show_htext_align = false;
    bool show_label40 = false;
    bool hide_vtext_align = false;
    // Hint line text in place of the standard hint; empty for the standard one.
    QString hint;
};

// The captions for a type proper (no "H_" prefix), letter case ignored; none for a type without captions
// (such as "L MARK" and "TOYO"), whose click keeps the previous headings. `unit` stands in "X (unit)".
std::optional<element_captions> captions_for_type(const QString& type, const QString& unit,
                                                  const QString& v_start, const QString& v_end);

// True for the bar code types ("Code 128" ... "PDF 417"), letter case ignored.
bool is_barcode_type(const QString& type);

// The headings of a table without a selected row.
QStringList default_headings(const QString& unit);

// The standard hint line: "e.g. ABC " + v_start + "Var. Field" + v_end.
QString standard_hint(const QString& v_start, const QString& v_end);

} // namespace mergix
