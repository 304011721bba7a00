/*
 * Builds one table of element types on first use and looks types up in it. handled_types maps the
 * names the run can act on to a step, a writer and an optional cell reader; make_registry then
 * walks element_kinds and takes the matching entry for each kind that is not a page row.
 * find_writer indexes the finished table by case-folded name. Table and index are function-local
 * statics, built once and only read afterwards, so the pointers handed out stay valid.
 */
#include "generator/writer_registry.h"

#include "generator/writers/barcode_writer.h"
#include "generator/writers/clip_writer.h"
#include "generator/writers/image_writer.h"
#include "generator/writers/mark_writer.h"
#include "generator/writers/pdf_writer.h"
#include "generator/writers/shape_writer.h"
#include "generator/writers/text_circle.h"
#include "generator/writers/text_clip.h"
#include "generator/writers/text_grid.h"
#include "generator/writers/text_para.h"
#include "generator/writers/text_transform.h"
#include "generator/writers/text_writer.h"
#include "job/element_kinds.h"

#include <QHash>

namespace mergix::generator {

namespace {

// The types the run can draw or handle itself; every other kind of the menu is unavailable.
QHash<QString, registry_entry> handled_types() {
    QHash<QString, registry_entry> handled;
    // An entry added without a writer holds an empty function, which throws when called, so the
    // step has to be checked first.
    const auto add = [&handled](const char* name, row_step step, element_writer w = {},
                                bool repeats_itself = false, row_reader prepare = {}) {
        handled.insert(QString::fromLatin1(name),
                       registry_entry{QString::fromLatin1(name), step, std::move(w), repeats_itself,
                                      std::move(prepare)});
    };
    const auto write = [&add](const char* name, element_writer w, bool repeats_itself = false,
                              row_reader prepare = {}) {
        add(name, row_step::write, std::move(w), repeats_itself, std::move(prepare));
    };
    add("Variable", row_step::variable);
    add("Start Clip", row_step::start_clip);
    add("Set Clip", row_step::set_clip);
    add("End Clip", row_step::end_clip);
    for (const char* name : {"Text", "Text Kern", "Text Fit"}) {
        write(name, write_var_text, false, prepare_text);
    }
    write("Clip", write_var_clip);
    write("Text Circle", write_var_ctext);
    write("Text Swing", write_var_stext);
    write("Text Split", write_var_sptext);
    write("Text Random", write_var_rtext);
    write("Text Vertical", write_var_vtext);
    write("Text Para", write_var_ptext);
    write("Text Clip", write_var_textclip);
    write("Text Fill", write_var_textfill);
    write("Text Repeat", write_var_textrepeat);
    write("Text Transform", write_var_text_transform);
    write(
        "Image", [](draw_target& t, const writer_context& c) { write_var_image(t, c); }, true);
    write("PDF", write_var_pdf, true);           // draws its own step-and-repeat copies
    write("PDF Function", write_var_fpdf, true); // draws its own step-and-repeat copies
    // The shapes draw their own step-and-repeat copies.
    write("Rectangle", write_var_rect, true, prepare_shape);
    write("Circle", write_var_circle, true, prepare_shape);
    write("Line", write_var_line, true, prepare_shape);
    write("Tick", write_var_tick, true, prepare_shape);
    write("OPA", draw_opa);
    write("L MARK", draw_lmark);
    write("TOYO", draw_toyo);
    write("VERTEX", draw_vertex);
    for (const char* name :
         {"Code 128", "EAN 13", "UPC A", "Code 39", "Code i25", "QR Code", "Data Matrix", "PDF 417"}) {
        // Both lambdas below keep this number by value, since they outlive the loop; preparing and
        // drawing a row thus use the same symbology.
        const int symbology = barcode_symbology(QString::fromLatin1(name));
        write(
            name,
            [symbology](draw_target& t, const writer_context& c) { write_var_barcode(t, c, symbology); },
            true, [symbology](const writer_context& c) { return prepare_barcode(c, symbology); });
    }
    return handled;
}

std::vector<registry_entry> make_registry() {
    const QHash<QString, registry_entry> handled = handled_types();
    std::vector<registry_entry> entries;
    for (const element_kind& kind : element_kinds()) {
        if (kind.has(page_row)) {
            continue;
        }
        // The match is exact, letter case included: a kind without an entry here gets a default
        // one, whose step is unavailable, and a handled name that is no kind never reaches the
        // registry.
        registry_entry entry = handled.value(kind.name);
        // A default entry comes with an empty name, under which find_writer would index it instead
        // of the kind's own.
        entry.name = kind.name;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

const std::vector<registry_entry>& writer_registry() {
    static const std::vector<registry_entry> entries = make_registry();
    return entries;
}

const registry_entry* find_writer(const QString& type) {
    // Points into the registry's vector, which does not grow once built. Names that differ only in
    // letter case would share a key, and the later one would win.
    static const QHash<QString, const registry_entry*> index = [] {
        QHash<QString, const registry_entry*> h;
        for (const registry_entry& e : writer_registry()) {
            h.insert(e.name.toCaseFolded(), &e);
        }
        return h;
    }();
    // Folded the same way as the keys, so "QR CODE" is looked up as "qr code"; a type without a
    // key gives null.
    return index.value(type.toCaseFolded(), nullptr);
}

} // namespace mergix::generator
