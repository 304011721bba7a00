#include "generator/run_dispatch.h"

#include "generator/barcode_writer.h"
#include "generator/image_writer.h"
#include "generator/text_writer.h"
#include "pdf/document.h"

#include <QHash>

namespace mergix::generator {

namespace {

element_type writer(const char* name, element_writer w) {
    return {QString::fromLatin1(name), row_step::write, std::move(w)};
}

element_type step(const char* name, row_step s) {
    return {QString::fromLatin1(name), s, {}};
}

element_writer barcode(int symbology) {
    return [symbology](draw_target& t, const writer_context& c) { write_var_barcode(t, c, symbology); };
}

std::vector<element_type> make_types() {
    const element_writer text = [](draw_target& t, const writer_context& c) { write_var_text(t, c); };
    const element_writer image = [](draw_target& t, const writer_context& c) {
        write_var_image(t, c, [](const std::string& path) { return pdf::image_info(path); });
    };
    const auto none = row_step::unavailable;
    return {
        step("Variable", row_step::variable),
        writer("Text", text),
        writer("Text Kern", text),
        writer("Text Fit", text),
        step("Text Circle", none),
        step("Text Vertical", none),
        step("Text Split", none),
        step("Text Swing", none),
        step("Text Random", none),
        step("Text Para", none),
        step("Text Transform", none),
        step("Text Fill", none),
        step("Text Repeat", none),
        step("Text Clip", none),
        step("Start Clip", row_step::start_clip),
        step("Clip", none),
        step("Set Clip", row_step::set_clip),
        step("End Clip", row_step::end_clip),
        writer("Image", image),
        step("PDF", none),
        step("PDF Function", none),
        writer("Code 128", barcode(20)),
        writer("EAN 13", barcode(13)),
        writer("UPC A", barcode(34)),
        writer("Code 39", barcode(8)),
        writer("Code i25", barcode(3)),
        writer("QR Code", barcode(58)),
        writer("Data Matrix", barcode(71)),
        writer("PDF 417", barcode(55)),
        step("Line", none),
        step("Rectangle", none),
        step("Circle", none),
        step("Tick", none),
        step("VERTEX", none),
        step("OPA", none),
        step("L MARK", none),
        step("TOYO", none),
    };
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
            h.insert(t.name.toCaseFolded(), &t);
        }
        return h;
    }();
    return index.value(type.toCaseFolded(), nullptr);
}

} // namespace mergix::generator
