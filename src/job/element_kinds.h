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
    // What "+" shows of the style panel after adding a row of the type (it hides them all first):
    new_vtext_align = 1u << 14,       // the vertical alignment menu
    new_vtext_top = 1u << 15,         // ... set to "Top"
    new_htext_align = 1u << 16,       // the second horizontal alignment menu
    new_no_line_width = 1u << 17,     // keeps the line width field hidden
    row_shows_htext_align = 1u << 18, // the display of "++" shows the second horizontal alignment menu
    off_type_list = 1u << 19, // drawn by the run and kept in stored jobs, but not offered in the type list
};

// What "+" gives a new row of a type. Each cell is a literal text or one of these recipes:
//   "{mm N}"      N millimetres written in the preferred unit, two decimals
//   "{font}"      the font cell "Name*Style" of the font menus; "{font name}" the name alone
//   "{align}"     the first letter of the horizontal alignment; "{align v}" followed by the vertical
//                 alignment's, "{align h}" by the second horizontal alignment's
//   "{color}"     the colour cell of the style panel after its reset
//   "{page}"      the next template page number (advanced by each page row)
//   "{code sbg}"  the text size, border and gap of a linear bar code
struct element_defaults {
    QStringList cells;    // twelve recipes; none for a type "+" cannot add
    QStringList captions; // the headings "+" sets ("(u)" for the unit); empty for the click's headings
    QString fill = QStringLiteral("Black"); // the style panel's reset colours, by picker row name
    QString stroke = QStringLiteral("None");
};

struct element_kind {
    QString name;
    // Captions of columns 0 onwards, "(u)" standing for the unit; a type may give fewer than twelve (the rest
    // keep their heading) or none (its click keeps the previous headings).
    QStringList captions;
    unsigned flags = 0;
    element_defaults added;

    bool has(kind_flag flag) const { return (flags & flag) != 0; }
};

// Every element type: those of the full type menu first, in menu order.
const std::vector<element_kind>& element_kinds();

// The kind of a type (the whole text, letter case ignored); null for any other text.
const element_kind* find_element_kind(const QString& type);

// The type list a user adds rows from, in the table's order: the kinds `in_menu` less those `off_type_list`.
QStringList element_catalogue();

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

// The headings "+" sets for a new row of the kind, "(u)" replaced by the unit; empty when "+" cannot add it.
QStringList new_row_captions(const element_kind& kind, const QString& unit);

// A length of `mm` millimetres as "+" writes it: converted to points and rounded to two decimals, then to
// the unit and rounded again, in fixed form ("0.39" for 10 mm in inches; "0.00" for an unknown unit).
QString length_default(double mm, const QString& unit);

// True for the bar code types ("Code 128" ... "PDF 417"), letter case ignored.
bool is_barcode_type(const QString& type);

// The headings of a table without a selected row.
QStringList default_headings(const QString& unit);

// The standard hint line: "e.g. ABC " + v_start + "Var. Field" + v_end.
QString standard_hint(const QString& v_start, const QString& v_end);

} // namespace mergix
