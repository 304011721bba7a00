// Templates of pdf::Document: source pages written as form XObjects and placed on output pages.
#include "pdf/internal/document_import.h"

#include <cmath>
#include <limits>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace pdf {

namespace internal {

Matrix form_matrix(const TemplateData& t) {
    const Rect& b = t.box;
    switch (t.shown_rotation) {
    case 90:
        return {0, -1, 1, 0, -b.bottom, b.right};
    case 180:
        return {-1, 0, 0, -1, b.right, b.top};
    case 270:
        return {0, 1, -1, 0, b.top, -b.left};
    default:
        return {1, 0, 0, 1, -b.left, -b.bottom};
    }
}

Status Engine::write_template(TemplateData& t) {
    note_restrictions(t.file);
    return guarded([&]() -> Status {
        ImportFileData& file = *files[t.file];
        QPDFObjectHandle page = file.pages[t.page];
        QPDFPageObjectHelper helper(page);
        ObjectCopier& c = copier(t.file);
        const Rect& b = t.box;
        const Matrix m = form_matrix(t);
        std::string dict = " /Type /XObject /Subtype /Form /FormType 1 /BBox " + rect_text(b) + " /Matrix [" +
                           pdf_number(m.a) + " " + pdf_number(m.b) + " " + pdf_number(m.c) + " " +
                           pdf_number(m.d) + " " + pdf_number(m.e) + " " + pdf_number(m.f) + "]";
        QPDFObjectHandle resources = helper.getAttribute("/Resources", false);
        dict += " /Resources " + (resources.isDictionary() ? c.text(resources) : std::string("<< >>"));
        if (QPDFObjectHandle group = page.getKey("/Group"); group.isDictionary()) {
            dict += " /Group " + c.text(group);
        }
        std::vector<QPDFObjectHandle> streams = content_streams(file, page, nullptr);
        const int object = doc->writer->reserve_object();
        Status written;
        if (streams.size() == 1) {
            QPDFObjectHandle sd = streams[0].getDict();
            for (const char* key : {"/Filter", "/DecodeParms"}) {
                if (QPDFObjectHandle v = sd.getKey(key); !v.isNull()) {
                    dict += std::string(" ") + key + " " + c.text(v);
                }
            }
            std::shared_ptr<Buffer> data = streams[0].getRawStreamData();
            written = doc->writer->write_encoded_stream(
                object, dict,
                std::string_view(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
        } else {
            // One form holds one stream: the streams are joined decoded, and one that cannot be decoded is
            // left out (import_page named the page).
            std::string joined;
            for (auto& stream : streams) {
                (void)decode_content(*file.qpdf, stream, joined);
            }
            written = doc->writer->write_stream(object, dict, joined, true);
        }
        if (!written) {
            return written;
        }
        if (Status s = c.flush(); !s) {
            return s;
        }
        t.document = doc->serial;
        t.object = object;
        file.forms_document = doc->serial;
        return {};
    });
}

namespace {

// Whether an annotation without an appearance to print leaves something out: a link, a popup and a field
// with no value (an empty text field, a box not ticked) print nothing of their own anyway.
bool prints_without_appearance(QPDFObjectHandle annot) {
    static const std::string subtype_key = "/Subtype", value_key = "/V";
    QPDFObjectHandle subtype = annot.getKey(subtype_key);
    if (subtype.isNameAndEquals("/Link") || subtype.isNameAndEquals("/Popup")) {
        return false;
    }
    if (is_field(annot)) {
        QPDFObjectHandle value = inherited_attribute(annot, value_key);
        return !(value.isNull() || (value.isString() && value.getStringValue().empty()) ||
                 value.isNameAndEquals("/Off"));
    }
    return true;
}

// The normal appearance of an annotation that prints (its Print flag set, Hidden not), and the matrix that
// shows it on its page: its box, turned by its own /Matrix, fitted to its /Rect. None for an annotation that
// does not print or has no appearance to print, and for one whose appearance does not decode (or would
// decode past the size caps of page content); `missing` is then set where it would have printed something
// (prints_without_appearance) and the state it is in has an appearance that cannot be drawn, or none at
// all. A state without an appearance of its own (a box not ticked) prints nothing and is not missing.
std::optional<std::pair<QPDFObjectHandle, Matrix>> printed_appearance(QPDF& qpdf, QPDFObjectHandle annot,
                                                                      bool& missing) {
    static const std::string flags_key = "/F", ap_key = "/AP", n_key = "/N", as_key = "/AS",
                             rect_key = "/Rect", bbox_key = "/BBox", matrix_key = "/Matrix";
    missing = false;
    if (!annot.isDictionary()) {
        return std::nullopt;
    }
    QPDFObjectHandle flags = annot.getKey(flags_key);
    const long long f = flags.isInteger() ? flags.getIntValue() : 0;
    if ((f & 4) == 0 || (f & 2) != 0) {
        return std::nullopt;
    }
    missing = prints_without_appearance(annot);
    QPDFObjectHandle ap = annot.getKey(ap_key);
    QPDFObjectHandle normal = ap.isDictionary() ? ap.getKey(n_key) : QPDFObjectHandle::newNull();
    if (normal.isDictionary() && !normal.isStream()) {
        QPDFObjectHandle state = annot.getKey(as_key);
        if (state.isName() && !normal.hasKey(state.getName())) {
            missing = false;
        }
        normal = state.isName() ? normal.getKey(state.getName()) : QPDFObjectHandle::newNull();
    }
    if (!normal.isStream() || !normal.isIndirect()) {
        return std::nullopt;
    }
    if (std::string decoded; decode_content(qpdf, normal, decoded) != Decoded::ok) {
        return std::nullopt;
    }
    const std::optional<Rect> rect = array_rect(annot.getKey(rect_key));
    const std::optional<Rect> bbox = array_rect(normal.getDict().getKey(bbox_key));
    if (!rect || !bbox) {
        return std::nullopt;
    }
    // A /Matrix that is no array of six numbers counts as none; one of six that are not all finite numbers
    // leaves the appearance off.
    QPDFObjectHandle m = normal.getDict().getKey(matrix_key);
    const std::optional<Matrix> read = m.isArray() && m.getArrayNItems() == 6 ? matrix_of(m) : Matrix{};
    if (!read) {
        return std::nullopt;
    }
    const Matrix own = *read;
    // The box as the appearance's matrix turns it, and the fit of that box to the rectangle.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (const double x : {bbox->left, bbox->right}) {
        for (const double y : {bbox->bottom, bbox->top}) {
            const double px = own.a * x + own.c * y + own.e, py = own.b * x + own.d * y + own.f;
            x0 = first ? px : std::min(x0, px);
            y0 = first ? py : std::min(y0, py);
            x1 = first ? px : std::max(x1, px);
            y1 = first ? py : std::max(y1, py);
            first = false;
        }
    }
    const Rect r = rect->normalized();
    if (!(x1 - x0 > 0 && y1 - y0 > 0 && r.width() > 0 && r.height() > 0)) {
        return std::nullopt;
    }
    const double sx = r.width() / (x1 - x0), sy = r.height() / (y1 - y0);
    missing = false;
    return std::make_pair(normal, Matrix{sx, 0, 0, sy, r.left - x0 * sx, r.bottom - y0 * sy});
}

} // namespace

Status Engine::write_printed_form(TemplateData& t) {
    return guarded([&]() -> Status {
        t.printed_document = doc->serial;
        t.printed_object = 0;
        ImportFileData& file = *files[t.file];
        QPDFObjectHandle annots = file.pages[t.page].getKey("/Annots");
        if (!annots.isArray()) {
            return {};
        }
        ObjectCopier& c = copier(t.file);
        const auto cm = [](const Matrix& m) {
            return pdf_number(m.a) + ' ' + pdf_number(m.b) + ' ' + pdf_number(m.c) + ' ' + pdf_number(m.d) +
                   ' ' + pdf_number(m.e) + ' ' + pdf_number(m.f) + " cm ";
        };
        // The form has the page form's box and matrix, so it stands wherever that would; in page space, the
        // page form is drawn with its own matrix undone (a quarter turn and a move: exact), then the
        // appearances over it.
        const Matrix to_shown = form_matrix(t);
        const double det = to_shown.determinant();
        const Matrix back{to_shown.d / det,
                          -to_shown.b / det,
                          -to_shown.c / det,
                          to_shown.a / det,
                          (to_shown.c * to_shown.f - to_shown.d * to_shown.e) / det,
                          (to_shown.b * to_shown.e - to_shown.a * to_shown.f) / det};
        std::string resources, properties, content = "q " + cm(back) + "/P Do Q\n";
        int count = 0;
        for (QPDFObjectHandle annot : annots.aitems()) {
            bool missing = false;
            const auto appearance = printed_appearance(*file.qpdf, annot, missing);
            if (missing) {
                note_repair(t.file, t.page + 1, RepairKind::appearance_left_out);
            }
            if (!appearance) {
                continue;
            }
            const Matrix& m = appearance->second;
            if (!all_writable({m.a, m.b, m.c, m.d, m.e, m.f})) {
                note_repair(t.file, t.page + 1, RepairKind::appearance_left_out);
                continue;
            }
            const std::string name = "/A" + std::to_string(++count);
            resources += ' ' + name + ' ' + std::to_string(c.reference(appearance->first)) + " 0 R";
            // An annotation in a layer is drawn in that layer: it shows and prints as the layer does.
            if (QPDFObjectHandle oc = annot.getKey("/OC"); oc.isDictionary()) {
                const std::string layer = "/L" + std::to_string(count);
                properties += ' ' + layer + ' ' + c.text(oc);
                content += "/OC " + layer + " BDC q " + cm(m) + name + " Do Q EMC\n";
            } else {
                content += "q " + cm(m) + name + " Do Q\n";
            }
        }
        if (count == 0) {
            return {};
        }
        if (Status s = c.flush(); !s) {
            return s;
        }
        const int object = doc->writer->reserve_object();
        const std::string dict =
            " /Type /XObject /Subtype /Form /FormType 1 /BBox " + rect_text(t.box) + " /Matrix [" +
            pdf_number(to_shown.a) + " " + pdf_number(to_shown.b) + " " + pdf_number(to_shown.c) + " " +
            pdf_number(to_shown.d) + " " + pdf_number(to_shown.e) + " " + pdf_number(to_shown.f) +
            "] /Resources << /XObject << /P " + std::to_string(t.object) + " 0 R" + resources + " >>" +
            (properties.empty() ? "" : " /Properties <<" + properties + " >>") + " >>";
        if (Status s = doc->writer->write_stream(object, dict, content, true); !s) {
            return s;
        }
        t.printed_object = object;
        return {};
    });
}

} // namespace internal

using internal::check_content;
using internal::Engine;
using internal::guarded;
using internal::page_rotation;
using internal::pdf_number;
using internal::shown_box;
using internal::shown_size;
using internal::source_page;
using internal::unless_changed;

namespace {

Result<Template> find_or_add(Engine& e, int file, int page, std::optional<int> rotation) {
    const std::tuple<int, int, int> key{file, page, rotation.value_or(std::numeric_limits<int>::min())};
    if (const auto found = e.template_index.find(key); found != e.template_index.end()) {
        return Template{e.template_base + found->second};
    }
    internal::TemplateData t;
    t.file = file;
    t.page = page;
    t.rotation = rotation;
    QPDFObjectHandle src = e.files[file]->pages[page];
    t.box = shown_box(src);
    t.unit = internal::user_unit(src);
    t.shown_rotation = normalize_rotation(rotation ? *rotation : page_rotation(src));
    e.templates.push_back(t);
    e.template_index.emplace(key, static_cast<int>(e.templates.size() - 1));
    return Template{e.template_base + static_cast<int>(e.templates.size() - 1)};
}

internal::TemplateData* template_of(Engine& e, Template t) {
    const int index = t.id - e.template_base;
    if (t.id < 0 || index < 0 || index >= static_cast<int>(e.templates.size())) {
        return nullptr;
    }
    return &e.templates[index];
}

} // namespace

Result<Template> Document::import_page(int page) {
    Engine& e = *engine_;
    auto src = source_page(e, page);
    if (!src) {
        return src.status;
    }
    const Status content =
        unless_changed(*e.current(), guarded([&]() { return check_content(*e.current(), page - 1); }));
    if (!content) {
        return content;
    }
    return guarded([&]() -> Result<Template> {
        auto t = find_or_add(e, e.current_file, page - 1, std::nullopt);
        if (t && content.code != Code::ok) {
            t.status = content;
            e.note_content(e.current_file, page - 1);
        }
        return t;
    });
}

Result<Template> Document::rotate_template(Template tmpl, int rotation, bool as_copy) {
    Engine& e = *engine_;
    if (as_copy) {
        return Status(Code::not_supported, "rotated copy");
    }
    if (rotation % 90 != 0) {
        return Status(Code::invalid_argument, "rotation " + std::to_string(rotation));
    }
    const internal::TemplateData* t = template_of(e, tmpl);
    if (!t || !e.files[t->file]->open) {
        return Status(Code::invalid_handle, "template");
    }
    const int file = t->file;
    const int page = t->page;
    return guarded([&]() { return find_or_add(e, file, page, normalize_rotation(rotation)); });
}

Status Document::place_template(Template tmpl, double x, double y, double width, double height, Carry carry) {
    Engine& e = *engine_;
    if (!internal::all_writable({x, y, width, height})) {
        return Status(Code::invalid_argument, "number out of range");
    }
    if (Status s = e.drawable(); !s) {
        return s;
    }
    internal::TemplateData* t = template_of(e, tmpl);
    if (!t) {
        return Status(Code::invalid_handle, "template");
    }
    // A form not yet in this document is written from its file, and a page's annotations are copied from it
    // when it closes: a closed file, whose page list is gone, gives neither.
    const bool with_annotations = carry == Carry::annotations && (e.import_flags & import_everything);
    const bool write_form = t->document != e.doc->serial;
    const bool write_printed = carry == Carry::printed && t->printed_document != e.doc->serial;
    if ((with_annotations || write_form || write_printed) && !e.files[t->file]->open) {
        return Status(Code::invalid_handle, "template of a closed import file");
    }
    if (write_form) {
        if (Status s = e.write_template(*t); !s) {
            return s;
        }
    }
    if (write_printed) {
        if (Status s = e.write_printed_form(*t); !s) {
            return s;
        }
    }
    const Size shown = shown_size(*t);
    if (shown.w <= 0 || shown.h <= 0) {
        return Status(Code::invalid_argument, "template of size 0");
    }
    if (width == 0 && height == 0) {
        width = shown.w * t->unit;
        height = shown.h * t->unit;
    } else if (width == 0) {
        width = height * shown.w / shown.h;
    } else if (height == 0) {
        height = width * shown.h / shown.w;
    }
    const double sx = width / shown.w, sy = height / shown.h;
    if (!internal::all_writable({sx, sy})) {
        return Status(Code::invalid_argument, "template too small to be scaled to that size");
    }
    if (with_annotations) {
        if (Status s = guarded([&]() { return e.lay_out(*t, Matrix{sx, 0, 0, sy, x, y}); }); !s) {
            return s;
        }
    }
    const std::string name =
        e.resource("XObject", carry == Carry::printed && t->printed_object ? t->printed_object : t->object);
    e.close_text();
    std::string& ops = e.doc->page->content;
    ops += "q\n";
    internal::append_numbers(ops, {sx, 0, 0, sy, x, y});
    ops += " cm\n/";
    ops += name;
    ops += " Do\nQ\n";
    return {};
}

Size Document::template_size(Template tmpl) const {
    internal::TemplateData* t = template_of(*engine_, tmpl);
    if (!t) {
        return {};
    }
    return {t->box.width() * t->unit, t->box.height() * t->unit};
}

} // namespace pdf
