#include "job/element_kinds.h"

#include <QHash>

namespace mergix {

namespace {

std::vector<element_kind> make_kinds() {
    const QString s = QStringLiteral(" ");
    const QStringList text = {"Type",    "X (u)", "Y (u)", "Align", "Angle", "Max.Wd",
                              "Leading", "Text",  "Font",  "Size",  "Color", "If"};
    QStringList page = text;
    page[7] = QStringLiteral("Template Page");
    const QStringList clip_step = {"Type", s, s, s, s, s, s, s, s, s, s};
    const QStringList placed = {"Type",   "X (u)", "Y (u)", "Align",  "Angle",   "Width",
                                "Height", "Text",  "Pro.",  "Radius", "Outline", "If"};
    const QStringList linear_code = {"Type",   "X (u)", "Y (u)", "Align", "Angle",          "Width",
                                     "Height", "Text",  "Font",  "S,B,G", "Bar Code Color", "If"};
    const QStringList box = {"Type",   "X (u)",     "Y (u)", "Align", "Angle",   "Width",
                             "Height", "Text~Open", "Font",  "S,Rad", "Outline", "If"};
    const unsigned code = in_menu | shows_vtext_align | shows_label40 | bar_code;
    return {
        {"Variable", {"Type", "Variable", s, s, s, s, s, "Value", "Font", "Size", "Color", "If"}, in_menu},
        {"Text", text, in_menu | in_short_menu | shows_vtext_align},
        {"Text Kern",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Kern", "Leading", "Text", "Font", "Size", "Color",
          "If"},
         in_menu | shows_htext_align | y_presets_vtext},
        {"Text Fit",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Leading", "Text", "Font", "Size", "Color",
          "If"},
         in_menu},
        {"Text Circle",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Radius", "Dir,Ang", "Text", "Font", "Size", "Color",
          "If"},
         in_menu},
        {"Text Vertical",
         {"Type", "X (u)", "Y (u)", "Align", "Max.Ht.", "Kern", "Leading", "Text", "Font", "Size", "Color",
          "If"},
         in_menu | shows_vtext_align},
        {"Text Split",
         {"Type", "Bleed (u)", "Y (u)", "Align", "Angle", "Max.Wd", "Leading", "Text", "Font", "Size",
          "Color", "If"},
         in_menu},
        {"Text Swing",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Max.Wd", "Ang.Var", "Text", "Font", "Size", "Color",
          "If"},
         in_menu},
        {"Text Random",
         {"Type", "X (u)", "Y (u)", "Align", "Ang,Gr,R", "Width", "Height", "Text", "Font", "Size", "Color",
          "If"},
         in_menu | shows_vtext_align},
        {"Text Para",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Leading", "Text", "Font", "S,Align",
          "Outline", "If"},
         in_menu | in_short_menu | shows_vtext_align},
        {"Text Transform",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Max.Wd", "T,Sk.,Ht.", "Text", "Font", "Size", "Color",
          "If"},
         in_menu},
        {"Text Fill",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Height", "Text", "Font", "Size,G", "Color",
          "If"},
         in_menu | shows_vtext_align},
        {"Text Repeat",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Lines", "Text", "Font", "Size", "Color",
          "If"},
         in_menu | shows_vtext_align},
        {"Text Clip",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Leading", "Text", "Font", "Size", "Outline",
          "If"},
         in_menu},
        {"Start Clip", clip_step, in_menu | no_cell_edits},
        {"Clip",
         {"Type", "X (u)", "Y (u)", "Align", "Radius", "Width", "Height", "Start,End Angle", s, "C/R/T/P",
          "Outline", "If"},
         in_menu | shows_vtext_align},
        {"Set Clip", clip_step, in_menu | no_cell_edits},
        {"End Clip", clip_step, in_menu},
        {"Image", placed, in_menu | in_short_menu | shows_vtext_align | image_hint},
        {"PDF", placed, in_menu | shows_vtext_align | pdf_hint},
        {"PDF Function", placed, in_menu | shows_vtext_align | pdf_hint},
        {"Code 128", linear_code, code | in_short_menu},
        {"EAN 13", linear_code, code | in_short_menu | width_sets_digits},
        {"UPC A", linear_code, code | width_sets_digits},
        {"Code 39", linear_code, code},
        {"Code i25", linear_code, code},
        {"QR Code",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Wd./Ht.", "EC (1-4)", "Text", "Font", "S,B,G", "Color",
          "If"},
         code | y_presets_vtext},
        {"Data Matrix",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Height", "Text", "Font", "S,B,G", "Color",
          "If"},
         code | y_presets_vtext | square},
        {"PDF 417",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", s, "Text", "Font", "S,B,G", "Bar Code Color",
          "If"},
         code},
        {"Line",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "D G,S", "Text", "Font", "Size", "Outline",
          "If"},
         in_menu | shows_vtext_align},
        {"Rectangle", box, in_menu | shows_vtext_align | y_presets_vtext},
        {"Circle",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "X-Axis", "Y-Axis", "Text", "Font", "Size", "Outline",
          "If"},
         in_menu | shows_vtext_align | y_presets_vtext},
        {"Tick", box, in_menu | shows_vtext_align},
        {"VERTEX",
         {"Type", "Side", "Top", s, s, "Size", "White", "Grid HxV", "Font", "Type", "Outline", "If"},
         in_menu},
        {"OPA",
         {"Type", "Side", "Top", s, s, "Dia", "White", "Text", "Font", "Size", "Outline"},
         in_menu | hides_vtext_align},
        {"L MARK", {}, in_menu},
        {"TOYO", {}, in_menu},
        {"Next Page", page, in_menu | in_short_menu | page_row},
        {"Add Pages", page, in_menu | page_row},
        {"Q_Paper",
         {"Type", "X (u)", "Y (u)", "Align", "Angle", "Width", "Count", "Text", "Font", "S,Align", "Outline",
          "If"},
         shows_vtext_align},
    };
}

} // namespace

const std::vector<element_kind>& element_kinds() {
    static const std::vector<element_kind> kinds = make_kinds();
    return kinds;
}

const element_kind* find_element_kind(const QString& type) {
    static const QHash<QString, const element_kind*> index = [] {
        QHash<QString, const element_kind*> h;
        for (const element_kind& k : element_kinds()) {
            h.insert(k.name.toCaseFolded(), &k);
        }
        return h;
    }();
    return index.value(type.toCaseFolded(), nullptr);
}

QStringList element_catalogue(kind_flag menu) {
    QStringList names;
    for (const element_kind& k : element_kinds()) {
        if (k.has(menu)) {
            names << k.name;
        }
    }
    return names;
}

QString standard_hint(const QString& v_start, const QString& v_end) {
    return QStringLiteral("e.g. ABC ") + v_start + QStringLiteral("Var. Field") + v_end;
}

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
    if (!kind || kind->captions.isEmpty()) {
        return std::nullopt;
    }
    element_captions result;
    for (QString caption : kind->captions) {
        caption.replace(QStringLiteral("(u)"), "(" + unit + ")");
        result.captions << caption;
    }
    result.show_vtext_align = kind->has(shows_vtext_align);
    result.show_htext_align = kind->has(shows_htext_align);
    result.show_label40 = kind->has(shows_label40);
    result.hide_vtext_align = kind->has(hides_vtext_align);
    if (kind->has(image_hint)) {
        result.hint = "e.g. " + v_start + "filename" + v_end + ".jpg";
    } else if (kind->has(pdf_hint)) {
        result.hint = "e.g. " + v_start + "filename" + v_end + ".pdf(1)";
    }
    return result;
}

bool is_barcode_type(const QString& type) {
    const element_kind* kind = find_element_kind(type);
    return kind && kind->has(bar_code);
}

} // namespace mergix
