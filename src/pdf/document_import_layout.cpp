// Annotations of source pages laid out on drawn pages: moved, scaled and turned with the page, their links
// sent to where the target pages are in the output, their fields merged into the output's AcroForm.
#include "pdf/internal/document_import.h"

#include <algorithm>
#include <cmath>

namespace pdf::internal {

namespace {

struct Point {
    double x = 0;
    double y = 0;
};

Point apply(const Matrix& m, double x, double y) {
    return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

// The smallest upright rectangle that holds `r` transformed by `m`.
Rect bounds(const Rect& r, const Matrix& m) {
    const Point p[4] = {apply(m, r.left, r.bottom), apply(m, r.right, r.bottom), apply(m, r.right, r.top),
                        apply(m, r.left, r.top)};
    Rect out{p[0].x, p[0].y, p[0].x, p[0].y};
    for (const Point& q : p) {
        out.left = std::min(out.left, q.x);
        out.right = std::max(out.right, q.x);
        out.bottom = std::min(out.bottom, q.y);
        out.top = std::max(out.top, q.y);
    }
    return out;
}

QPDFObjectHandle number(double v) {
    return QPDFObjectHandle::newReal(pdf_number(v));
}

QPDFObjectHandle rect_object(const Rect& r) {
    return QPDFObjectHandle::newArray({number(r.left), number(r.bottom), number(r.right), number(r.top)});
}

std::optional<Rect> rect_of(QPDFObjectHandle value) {
    if (std::optional<Rect> r = array_rect(value)) {
        return r->normalized();
    }
    return std::nullopt;
}

// An array of x y pairs (quad points, a line, vertices, an ink stroke) with every pair transformed; null
// when it holds anything but numbers in pairs.
QPDFObjectHandle moved_points(QPDFObjectHandle points, const Matrix& m) {
    const int n = points.getArrayNItems();
    if (n % 2 != 0) {
        return QPDFObjectHandle::newNull();
    }
    std::vector<QPDFObjectHandle> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i += 2) {
        QPDFObjectHandle x = points.getArrayItem(i);
        QPDFObjectHandle y = points.getArrayItem(i + 1);
        if (!x.isNumber() || !y.isNumber()) {
            return QPDFObjectHandle::newNull();
        }
        const Point p = apply(m, number_value(x), number_value(y));
        out.push_back(number(p.x));
        out.push_back(number(p.y));
    }
    return QPDFObjectHandle::newArray(out);
}

// True when `r` (an annotation's place on the output page) meets the shown box `clip`: overlaps it, or for a
// rectangle of no width or height, touches it.
bool meets(const Rect& r, const Rect& clip) {
    const bool across = r.width() > 0 ? r.left < clip.right && r.right > clip.left
                                      : r.left >= clip.left && r.left <= clip.right;
    const bool up = r.height() > 0 ? r.bottom < clip.top && r.top > clip.bottom
                                   : r.bottom >= clip.bottom && r.bottom <= clip.top;
    return across && up;
}

// A shallow copy of `annot` at its place on the output page: its rectangle and every other place a viewer
// reads moved by `m`; a link's rectangle cut to `clip`.
QPDFObjectHandle moved_annotation(QPDFObjectHandle annot, const Rect& rect, const Matrix& m,
                                  const Rect& clip) {
    QPDFObjectHandle copy = annot.shallowCopy();
    Rect moved = bounds(rect, m);
    // The rectangle differences (the inner rectangle of a square, circle, free text or caret) turn with it.
    if (std::optional<Rect> rd = rect_of(annot.getKey("/RD"))) {
        const Rect inner = bounds(
            Rect{rect.left + rd->left, rect.bottom + rd->bottom, rect.right - rd->right, rect.top - rd->top},
            m);
        copy.replaceKey(
            "/RD",
            rect_object({std::max(0.0, inner.left - moved.left), std::max(0.0, inner.bottom - moved.bottom),
                         std::max(0.0, moved.right - inner.right), std::max(0.0, moved.top - inner.top)}));
    }
    if (annot.getKey("/Subtype").isNameAndEquals("/Link")) {
        moved = {std::max(moved.left, clip.left), std::max(moved.bottom, clip.bottom),
                 std::min(moved.right, clip.right), std::min(moved.top, clip.top)};
        moved.right = std::max(moved.right, moved.left);
        moved.top = std::max(moved.top, moved.bottom);
    }
    copy.replaceKey("/Rect", rect_object(moved));
    for (const char* key : {"/QuadPoints", "/L", "/Vertices", "/CL"}) {
        if (QPDFObjectHandle points = annot.getKey(key); points.isArray()) {
            copy.replaceKey(key, moved_points(points, m));
        }
    }
    if (QPDFObjectHandle ink = annot.getKey("/InkList"); ink.isArray()) {
        std::vector<QPDFObjectHandle> strokes;
        for (auto& stroke : ink.aitems()) {
            if (stroke.isArray()) {
                strokes.push_back(moved_points(stroke, m));
            }
        }
        copy.replaceKey("/InkList", QPDFObjectHandle::newArray(strokes));
    }
    return copy;
}

// True when a viewer, fitting an appearance into the moved rectangle, would show it as the page shows it:
// the page is only moved and scaled.
bool upright(const Matrix& m) {
    return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
}

// The appearance dictionary of `annot` seen turned by the linear part of `m`: each form appearance is drawn
// inside a form that turns it, made once per appearance and turn in the source, so that the copy refers to it
// as to any other object of the file while an annotation of an upright page that shares the appearance
// keeps the appearance itself. Null when `annot` has no appearances.
QPDFObjectHandle turned_appearances(ImportFileData& file, QPDFObjectHandle annot, const Matrix& m) {
    QPDFObjectHandle ap = annot.getKey("/AP");
    if (!ap.isDictionary()) {
        return QPDFObjectHandle::newNull();
    }
    auto turned = [&](QPDFObjectHandle stream) {
        if (!stream.isStream() || !stream.isIndirect()) {
            return stream;
        }
        QPDFObjectHandle dict = stream.getDict();
        const std::optional<Rect> box = rect_of(dict.getKey("/BBox"));
        const std::optional<Matrix> own = matrix_of(dict.getKey("/Matrix"));
        // Only a form can be drawn inside another; any other appearance is left to the viewer as it is.
        if (!box || !own || !dict.getKey("/Subtype").isNameAndEquals("/Form")) {
            return stream;
        }
        QPDFObjectHandle& wrapper = file.turned_appearances[{stream.getObjGen(), {m.a, m.b, m.c, m.d}}];
        if (!wrapper.isInitialized()) {
            wrapper = QPDFObjectHandle::newStream(file.qpdf.get(), "/A0 Do");
            QPDFObjectHandle entries = wrapper.getDict();
            entries.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
            entries.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
            entries.replaceKey("/BBox", rect_object(bounds(*box, *own)));
            entries.replaceKey("/Matrix", QPDFObjectHandle::newArray({number(m.a), number(m.b), number(m.c),
                                                                      number(m.d), number(0), number(0)}));
            QPDFObjectHandle forms = QPDFObjectHandle::newDictionary();
            forms.replaceKey("/A0", stream);
            QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
            resources.replaceKey("/XObject", forms);
            entries.replaceKey("/Resources", resources);
        }
        return wrapper;
    };
    QPDFObjectHandle out = ap.shallowCopy();
    for (const char* key : {"/N", "/R", "/D"}) {
        QPDFObjectHandle v = ap.getKey(key);
        if (v.isStream()) {
            out.replaceKey(key, turned(v));
        } else if (v.isDictionary()) {
            QPDFObjectHandle states = v.shallowCopy();
            for (auto& [state, stream] : v.ditems()) {
                states.replaceKey(state, turned(stream));
            }
            out.replaceKey(key, states);
        }
    }
    return out;
}

} // namespace

std::optional<Matrix> matrix_of(QPDFObjectHandle value) {
    if (value.isNull()) {
        return Matrix{};
    }
    if (!value.isArray() || value.getArrayNItems() != 6) {
        return std::nullopt;
    }
    double v[6];
    for (int i = 0; i < 6; ++i) {
        QPDFObjectHandle item = value.getArrayItem(i);
        if (!item.isNumber() || !std::isfinite(number_value(item))) {
            return std::nullopt;
        }
        v[i] = number_value(item);
    }
    return Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
}

Status Engine::lay_out(const TemplateData& t, const Matrix& placement) {
    QPDFObjectHandle page = files[t.file]->pages[t.page];
    PageState& p = *doc->page;
    LaidOutPage out;
    out.file = t.file;
    out.source_page = t.page;
    out.page_object = p.object;
    out.matrix = form_matrix(t) * placement * p.gs.ctm;
    out.clip = bounds(t.box, out.matrix);
    out.order = static_cast<int>(doc->laid_out.size());
    if (QPDFObjectHandle annots = page.getKey("/Annots"); annots.isArray() && annots.getArrayNItems() > 0) {
        if (!p.annots_object) {
            p.annots_object = doc->writer->reserve_object();
        }
        out.annots_object = p.annots_object;
    }
    doc->laid_out.push_back(out);
    doc->parts[t.file].laid_out.push_back(static_cast<int>(doc->laid_out.size() - 1));
    files[t.file]->gives_pages_to(doc->serial);
    return {};
}

void annotations_with_rects(QPDFObjectHandle annots, std::vector<QPDFObjectHandle>& items,
                            std::vector<Rect>& rects) {
    for (auto& annot : annots.aitems()) {
        if (std::optional<Rect> r = annot.isDictionary() ? rect_of(annot.getKey("/Rect")) : std::nullopt) {
            items.push_back(annot);
            rects.push_back(*r);
        }
    }
}

std::set<QPDFObjGen> annotations_kept(const LaidOutPage& out, std::vector<QPDFObjectHandle>& items,
                                      const std::vector<Rect>& rects, std::vector<bool>& keep) {
    keep.assign(items.size(), false);
    std::set<QPDFObjGen> left_out;
    auto is_popup = [](QPDFObjectHandle a) {
        return a.getKey("/Subtype").isNameAndEquals("/Popup") && a.getKey("/Parent").isDictionary();
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        keep[i] = is_popup(items[i]) || meets(bounds(rects[i], out.matrix), out.clip);
        if (!keep[i] && items[i].isIndirect()) {
            left_out.insert(items[i].getObjGen());
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (is_popup(items[i]) && left_out.count(items[i].getKey("/Parent").getObjGen())) {
            keep[i] = false;
            left_out.insert(items[i].getObjGen());
        }
    }
    return left_out;
}

void Engine::plan_copies(int file) {
    group_targets.clear();
    group_left_out.clear();
    shared_group = -1;
    ImportFileData& source = *files[file];
    std::map<QPDFObjGen, int> copies; // source page -> its copies outside whole-file imports so far
    auto add = [&](int page, int batch, CopyTarget target) {
        const QPDFObjGen id = source.pages.id(page);
        const int group = batch >= 0 ? 2 * batch + 1 : 2 * copies[id]++;
        group_targets[group][id] = target;
        if (shared_group < 0) {
            shared_group = group;
        }
        return group;
    };
    // In the order they are written: whole pages in the output's order, then the pages laid out.
    const OutputDocument::FilePart& part = doc->parts[file];
    for (const int imported : part.imported) {
        ImportedPage& entry = doc->imported_pages[imported];
        if (import_flags & import_everything) {
            entry.group = add(entry.source_page, entry.batch, {entry.object, std::nullopt});
        }
    }
    for (const int laid_out : part.laid_out) {
        LaidOutPage& out = doc->laid_out[laid_out];
        out.group = add(out.source_page, -1, {out.page_object, out.matrix});
        QPDFObjectHandle annots = source.pages[out.source_page].getKey("/Annots");
        if (!out.annots_object || !annots.isArray()) {
            continue;
        }
        std::vector<QPDFObjectHandle> items;
        std::vector<Rect> rects;
        annotations_with_rects(annots, items, rects);
        std::vector<bool> keep;
        for (const QPDFObjGen& id : annotations_kept(out, items, rects, keep)) {
            group_left_out[out.group].insert(id);
        }
    }
    if (shared_group < 0) {
        shared_group = 0;
    }
}

Status Engine::write_laid_out(int file) {
    return guarded([&]() -> Status {
        ImportFileData& source = *files[file];
        ObjectCopier& shared = copier(file);
        // A page that qpdf cannot read ends the copy with an exception: the next copy must not take its page.
        struct override_reset {
            std::optional<std::pair<QPDFObjGen, int>>& target;
            int& group;
            ~override_reset() {
                target.reset();
                group = -1;
            }
        } reset{page_override, copy_group};
        for (const int laid_out : doc->parts[file].laid_out) {
            LaidOutPage& out = doc->laid_out[laid_out];
            if (out.written) {
                continue;
            }
            out.written = true;
            QPDFObjectHandle page = source.pages[out.source_page];
            QPDFObjectHandle annots = page.getKey("/Annots");
            if (!out.annots_object || !annots.isArray()) {
                continue;
            }
            ObjectCopier* c = &group_copier(file, out.group);
            copy_group = out.group;
            page_override = std::make_pair(page.getObjGen(), out.page_object);

            // What stays: what meets the shown box; a popup goes with the annotation it belongs to.
            std::vector<QPDFObjectHandle> items;
            std::vector<Rect> rects;
            annotations_with_rects(annots, items, rects);
            std::vector<bool> keep;
            const std::set<QPDFObjGen> left_out = annotations_kept(out, items, rects, keep);
            auto& listed = doc->page_annots[out.annots_object];
            std::vector<std::pair<int, QPDFObjectHandle>> direct;
            std::vector<QPDFObjectHandle> fields;
            std::set<QPDFObjGen> in_list;
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (keep[i] && items[i].isIndirect()) {
                    in_list.insert(items[i].getObjGen());
                }
            }
            auto place = [&](QPDFObjectHandle annot, const Rect& rect) {
                QPDFObjectHandle copy = moved_annotation(annot, rect, out.matrix, out.clip);
                if (annot.getKey("/Subtype").isNameAndEquals("/Link")) {
                    map_link(source, annot, copy);
                }
                for (const char* key : {"/IRT", "/Popup", "/Parent"}) {
                    if (QPDFObjectHandle other = annot.getKey(key);
                        other.isIndirect() && left_out.count(other.getObjGen())) {
                        copy.removeKey(key);
                    }
                }
                // A field that is its own widget is renamed here: its copy stands in for it.
                const bool own_field = is_field(annot) && !annot.getKey("/Parent").isDictionary();
                if (own_field && annot.isIndirect() && !c->copied(annot.getObjGen())) {
                    if (const auto renamed = claim_field_name(annot)) {
                        copy.replaceKey("/T", QPDFObjectHandle::newUnicodeString(*renamed));
                    }
                    give_form_entries(source, annot, copy);
                }
                if (is_field(annot)) {
                    fields.push_back(annot);
                }
                // A page turned or mirrored: the appearances are seen through a form that turns them too,
                // and a widget's own rotation turns with the page for a viewer that draws it anew.
                if (!upright(out.matrix)) {
                    if (QPDFObjectHandle ap = turned_appearances(source, annot, out.matrix); !ap.isNull()) {
                        copy.replaceKey("/AP", ap);
                    }
                    // A widget without characteristics of its own was drawn upright on its page: it is
                    // given the page's turn all the same.
                    QPDFObjectHandle mk = annot.getKey("/MK");
                    const bool widget = annot.getKey("/Subtype").isNameAndEquals("/Widget");
                    if ((mk.isDictionary() || widget) &&
                        out.matrix.a * out.matrix.d - out.matrix.b * out.matrix.c > 0) {
                        const double turn = std::atan2(out.matrix.b, out.matrix.a) * 180 / std::acos(-1.0);
                        const int own = mk.getKey("/R").isInteger() ? mk.getKey("/R").getIntValueAsInt() : 0;
                        const int r = normalize_rotation(own + 90 * static_cast<int>(std::lround(turn / 90)));
                        if (mk.isDictionary() || r != 0) {
                            QPDFObjectHandle moved =
                                mk.isDictionary() ? mk.shallowCopy() : QPDFObjectHandle::newDictionary();
                            moved.replaceKey("/R", QPDFObjectHandle::newInteger(r));
                            copy.replaceKey("/MK", moved);
                        }
                    }
                }
                if (annot.isIndirect()) {
                    return c->reference_replaced(annot, copy);
                }
                const int number = doc->writer->reserve_object();
                direct.emplace_back(number, copy);
                return number;
            };
            std::vector<QPDFObjectHandle> kept;
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (keep[i]) {
                    listed.emplace_back(out.order, place(items[i], rects[i]));
                    kept.push_back(items[i]);
                }
                // A popup that only the annotation names moves with it all the same.
                QPDFObjectHandle popup = items[i].getKey("/Popup");
                if (keep[i] && popup.isIndirect() && popup.isDictionary() &&
                    !in_list.count(popup.getObjGen()) && !c->copied(popup.getObjGen())) {
                    if (std::optional<Rect> r = rect_of(popup.getKey("/Rect"))) {
                        place(popup, *r);
                    }
                }
            }
            for (auto& field : fields) {
                note_field(*c, source, field);
            }
            note_actions(file, QPDFObjectHandle::newNull(), kept);
            Status s;
            for (auto& [number, copy] : direct) {
                if (s) {
                    s = doc->writer->write_object(number, c->text(copy));
                }
            }
            page_override.reset();
            copy_group = -1;
            if (!s) {
                return s;
            }
        }
        return shared.flush();
    });
}

Status Engine::write_page_annots() {
    for (const LaidOutPage& out : doc->laid_out) {
        if (out.annots_object) {
            doc->page_annots[out.annots_object]; // an array for every page that was given one
        }
    }
    for (auto& [object, annots] : doc->page_annots) {
        std::stable_sort(annots.begin(), annots.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string body = "[";
        for (const auto& [order, number] : annots) {
            body += std::to_string(number) + " 0 R ";
        }
        body += "]";
        if (Status s = doc->writer->write_object(object, body); !s) {
            return s;
        }
    }
    return {};
}

} // namespace pdf::internal
