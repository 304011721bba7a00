/*
 * Answers what the element table shows for a type from one constant table, built on first use.
 * captions_for_type takes the row that lists the type, puts the unit into copies of its captions
 * and turns the row's flag bits into the fields of element_captions. The menu list is kept
 * separately, so a type can be in one and not the other: "L MARK" and "TOYO" have no caption row,
 * and "Q_Paper" has a row but no menu entry. default_headings and standard_hint supply the texts
 * that apply without a type's own.
 */
#include "job/element_captions.h"

#include <vector>

namespace mergix {

// The list is created on the first call and handed out by const reference, so every caller sees
// the same one. A type added here gets no captions until caption_table has a row for it.
const QStringList& element_catalogue() {
    static const QStringList types = {
        "Variable",       "Text",       "Text Kern",   "Text Fit",    "Text Circle",
        "Text Vertical",  "Text Split", "Text Swing",  "Text Random", "Text Para",
        "Text Transform", "Text Fill",  "Text Repeat", "Text Clip",   "Start Clip",
        "Clip",           "Set Clip",   "End Clip",    "Image",       "PDF",
        "PDF Function",   "Code 128",   "EAN 13",      "UPC A",       "Code 39",
        "Code i25",       "QR Code",    "Data Matrix", "PDF 417",     "Line",
        "Rectangle",      "Circle",     "Tick",        "VERTEX",      "OPA",
        "L MARK",         "TOYO",       "Next Page",   "Add Pages"};
    return types;
}

namespace {

// Each value is a separate bit, so a row can combine several with "|": vtext | hint_image is 1 +
// 16 = 17. A further flag needs an unused bit, the next being 64.
enum also : int {
    none = 0,
    vtext = 1,
    htext = 2,
    label40 = 4,
    hide_vtext = 8,
    hint_image = 16,
    hint_pdf = 32
};

// One row serves all types with the same captions, such as the five linear bar codes. The position
// of a caption in its list is its column number, so a column without a caption needs a
// placeholder.
struct caption_def {
    QStringList types;
    // Captions with "(u)" for the unit, " " for a one-blank caption.
    QStringList captions;
    // The bits of the enum above, combined; an int because "|" on two of its values gives an int.
    int also;
};

const std::vector<caption_def>& caption_table() {
    // The blank caption keeps later captions in their columns and replaces the heading there. That
    // differs from a caption left off at the end: the clip steps and "OPA" list eleven, so column
    // 11 keeps the heading it had.
    const QString s = QStringLiteral(" ");
    // No type stands in two rows, so the order of the rows does not affect the lookup. If a type
    // were listed twice, the first row would win.
    static const std::vector<caption_def> table = {
        {{"Next Page", "Add Pages"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Max.Wd", "Leading", "Template Page", "Font", "Size",
          "Color", "If"},
         none},
        {{"Variable"}, {"Type", "Variable", s, s, s, s, s, "Value", "Font", "Size", "Color", "If"}, none},
        {{"Text"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Max.Wd", "Leading", "Text", "Font", "Size", "Color",
          "If"},
         vtext},
        {{"Text Kern"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Kern", "Leading", "Text", "Font", "Size", "Color",
          "If"},
         htext},
        {{"Text Fit"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Leading", "Text", "Font", "Size", "Color",
          "If"},
         none},
        {{"Text Circle"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Radius", "Dir,Ang", "Text", "Font", "Size", "Color",
          "If"},
         none},
        {{"Text Vertical"},
         {"Type", "X (u)", "Y (u)", "Align", "Max.Ht.", "Kern", "Leading", "Text", "Font", "Size", "Color",
          "If"},
         vtext},
        {{"Text Split"},
         {"Type", "Bleed (u)", "Y (u)", "Align", "Angle", "Max.Wd", "Leading", "Text", "Font", "Size",
          "Color", "If"},
         none},
        {{"Text Swing"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Max.Wd", "Ang.Var", "Text", "Font", "Size", "Color",
          "If"},
         none},
        {{"Text Random"},
         {"Type", "X (u)", "Y (u)", "Align", "Ang,Gr,R", "Width", "Height", "Text", "Font", "Size", "Color",
          "If"},
         vtext},
        {{"Text Para"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Leading", "Text", "Font", "S,Align",
          "Outline", "If"},
         vtext},
        {{"Text Transform"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Max.Wd", "T,Sk.,Ht.", "Text", "Font", "Size", "Color",
          "If"},
         none},
        {{"Text Repeat"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Lines", "Text", "Font", "Size", "Color",
          "If"},
         vtext},
        {{"Text Fill"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Height", "Text", "Font", "Size,G", "Color",
          "If"},
         vtext},
        {{"Text Clip"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Leading", "Text", "Font", "Size", "Outline",
          "If"},
         none},
        {{"Start Clip", "Set Clip", "End Clip"}, {"Type", s, s, s, s, s, s, s, s, s, s}, none},
        {{"Clip"},
         {"Type", "X (u)", "Y (u)", "Align", "Radius", "Width", "Height", "Start,End Angle", s, "C/R/T/P",
          "Outline", "If"},
         vtext},
        {{"Image"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Height", "Text", "Pro.", "Radius", "Outline",
          "If"},
         vtext | hint_image},
        {{"PDF", "PDF Function"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Height", "Text", "Pro.", "Radius", "Outline",
          "If"},
         vtext | hint_pdf},
        {{"QR Code"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Wd./Ht.", "EC (1-4)", "Text", "Font", "S,B,G", "Color",
          "If"},
         vtext | label40},
        {{"Data Matrix"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Height", "Text", "Font", "S,B,G", "Color",
          "If"},
         vtext | label40},
        {{"Line"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "D G,S", "Text", "Font", "Size", "Outline",
          "If"},
         vtext},
        {{"Rectangle", "Tick"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Height", "Text~Open", "Font", "S,Rad",
          "Outline", "If"},
         vtext},
        {{"Circle"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "X-Axis", "Y-Axis", "Text", "Font", "Size", "Outline",
          "If"},
         vtext},
        {{"VERTEX"},
         {"Type", "Side", "Top", s, s, "Size", "White", "Grid HxV", "Font", "Type", "Outline", "If"},
         none},
        {{"OPA"},
         {"Type", "Side", "Top", s, s, "Dia", "White", "Text", "Font", "Size", "Outline"},
         hide_vtext},
        {{"Code 128", "EAN 13", "UPC A", "Code 39", "Code i25"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Height", "Text", "Font", "S,B,G",
          "Bar Code Color", "If"},
         vtext | label40},
        {{"PDF 417"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", s, "Text", "Font", "S,B,G", "Bar Code Color",
          "If"},
         vtext | label40},
        {{"Q_Paper"},
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Count", "Text", "Font", "S,Align", "Outline",
          "If"},
         vtext},
    };
    return table;
}

} // namespace

// With the markers "[" and "]" this gives "e.g. ABC [Var. Field]".
QString standard_hint(const QString& v_start, const QString& v_end) {
    return QStringLiteral("e.g. ABC ") + v_start + QStringLiteral("Var. Field") + v_end;
}

// The same twelve captions as the "Text" row with the unit filled in, but written out separately,
// so a change to one does not reach the other.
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
    for (const caption_def& def : caption_table()) {
        // The whole name is compared, so "text" finds the "Text" row but never "Text Kern".
        if (!def.types.contains(type, Qt::CaseInsensitive)) {
            continue;
        }
        element_captions result;
        // Taken by value on purpose: the table must keep its "(u)" for the next call, which may
        // ask for another unit.
        for (QString caption : def.captions) {
            // With the unit "mm", "Bleed (u)" becomes "Bleed (mm)"; a caption without "(u)" passes
            // unchanged.
            caption.replace(QStringLiteral("(u)"), "(" + unit + ")");
            result.captions << caption;
        }
        // The masked bit converts to bool, non-zero being true. For a "QR Code" row the value is 1
        // + 4 = 5, so show_vtext_align and show_label40 are set and the other two are not.
        result.show_vtext_align = def.also & vtext;
        result.show_htext_align = def.also & htext;
        result.show_label40 = def.also & label40;
        result.hide_vtext_align = def.also & hide_vtext;
        // No row has both hint bits. With neither, the hint stays empty, which tells the caller to
        // use the standard one.
        if (def.also & hint_image) {
            result.hint = "e.g. " + v_start + "filename" + v_end + ".jpg";
        } else if (def.also & hint_pdf) {
            result.hint = "e.g. " + v_start + "filename" + v_end + ".pdf(1)";
        }
        return result;
    }
    return std::nullopt;
}

} // namespace mergix
