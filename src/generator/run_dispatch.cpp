/*
 * Builds the table that tells the run what to do with a row of each element type, and the index
 * that finds an entry by name. The catalogue decides which types exist and in what order;
 * handled_types supplies the step and writer for those the run can deal with. Both table and index
 * are built on first use and never changed afterwards.
 */
#include "generator/run_dispatch.h"

#include "generator/writers/barcode_writer.h"
#include "generator/writers/image_writer.h"
#include "generator/writers/text_writer.h"
#include "job/element_captions.h"
#include "pdf/document.h"

#include <QHash>

namespace mergix::generator {

namespace {

element_writer barcode(int symbology) {
    // The symbology number is captured by value, because the writer lives on in the table long
    // after this call has returned.
    return [symbology](draw_target& t, const writer_context& c) { write_var_barcode(t, c, symbology); };
}

// What the run does with each type that it can draw or handle itself; every other type of the catalogue
// is unavailable.
QHash<QString, element_type> handled_types() {
    QHash<QString, element_type> handled;
    const auto add = [&handled](const char* name, row_step step, element_writer w = {}) {
        handled.insert(QString::fromLatin1(name),
                       element_type{QString::fromLatin1(name), step, std::move(w)});
    };
    // One writer serves all three text types; it is copied into each entry.
    const element_writer text = [](draw_target& t, const writer_context& c) { write_var_text(t, c); };
    add("Variable", row_step::variable);
    add("Text", row_step::write, text);
    add("Text Kern", row_step::write, text);
    add("Text Fit", row_step::write, text);
    add("Start Clip", row_step::start_clip);
    add("Set Clip", row_step::set_clip);
    add("End Clip", row_step::end_clip);
    add("Image", row_step::write, [](draw_target& t, const writer_context& c) {
        write_var_image(t, c, [](const std::string& path) { return pdf::image_info(path); });
    });
    add("Code 128", row_step::write, barcode(20));
    add("EAN 13", row_step::write, barcode(13));
    add("UPC A", row_step::write, barcode(34));
    add("Code 39", row_step::write, barcode(8));
    add("Code i25", row_step::write, barcode(3));
    add("QR Code", row_step::write, barcode(58));
    add("Data Matrix", row_step::write, barcode(71));
    add("PDF 417", row_step::write, barcode(55));
    return handled;
}

std::vector<element_type> make_types() {
    const QHash<QString, element_type> handled = handled_types();
    std::vector<element_type> types;
    for (const QString& name : element_catalogue()) {
        // The page rows are the card row pass's own, before any dispatch.
        if (name == QStringLiteral("Next Page") || name == QStringLiteral("Add Pages")) {
            continue;
        }
        // A name not handled gives a default entry, whose step is unavailable and whose writer is
        // empty. This lookup minds letter case, so the names above must match the catalogue's
        // spelling exactly.
        element_type entry = handled.value(name);
        // Needed for the default entries, which come without a name.
        entry.name = name;
        types.push_back(std::move(entry));
    }
    return types;
}

} // namespace

const std::vector<element_type>& element_types() {
    static const std::vector<element_type> types = make_types();
    return types;
}

const element_type* find_element_type(const QString& type) {
    static const QHash<QString, const element_type*> index = [] {
        QHash<QString, const element_type*> h;
        for (const element_type& t : element_types()) {
            // The pointers stay valid because the static table is complete before the index is
            // built and never grows. Names are case-folded on both sides, so "qr code" finds "QR
            // Code".
            h.insert(t.name.toCaseFolded(), &t);
        }
        return h;
    }();
    return index.value(type.toCaseFolded(), nullptr);
}

} // namespace mergix::generator
