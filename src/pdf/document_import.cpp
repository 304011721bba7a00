// Import files, their page boxes, templates and whole-page imports of pdf::Document.
#include "pdf/internal/engine.h"
#include "pdf/internal/page_tree.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>

namespace pdf {

using internal::Engine;
using internal::ImportFileData;
using internal::pdf_number;
using internal::rect_text;

namespace {

namespace fs = std::filesystem;

constexpr Rect default_media{0, 0, 612, 792};

std::optional<Rect> to_rect(QPDFObjectHandle box) {
    if (!box.isArray() || box.getArrayNItems() != 4) {
        return std::nullopt;
    }
    double v[4];
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle item = box.getArrayItem(i);
        if (!item.isNumber()) {
            return std::nullopt;
        }
        v[i] = item.getNumericValue();
        if (!std::isfinite(v[i])) {
            return std::nullopt;
        }
    }
    return Rect{v[0], v[1], v[2], v[3]};
}

const char* box_key(Box box) {
    switch (box) {
    case Box::art:
        return "/ArtBox";
    case Box::bleed:
        return "/BleedBox";
    case Box::crop:
        return "/CropBox";
    case Box::trim:
        return "/TrimBox";
    case Box::media:
        break;
    }
    return "/MediaBox";
}

std::optional<Rect> page_box(QPDFObjectHandle page, Box box) {
    if (box == Box::media || box == Box::crop) {
        QPDFPageObjectHelper helper(page);
        return to_rect(helper.getAttribute(box_key(box), false));
    }
    return to_rect(page.getKey(box_key(box)));
}

int page_rotation(QPDFObjectHandle page) {
    QPDFPageObjectHelper helper(page);
    QPDFObjectHandle rotate = helper.getAttribute("/Rotate", false);
    // A value no int holds is no multiple of 90 a page could be turned by: it counts as 0.
    if (rotate.isInteger()) {
        const long long v = rotate.getIntValue();
        return v >= INT_MIN && v <= INT_MAX ? static_cast<int>(v) : 0;
    }
    if (rotate.isReal()) {
        const double v = rotate.getNumericValue();
        return std::isfinite(v) && std::abs(v) <= INT_MAX ? static_cast<int>(v) : 0;
    }
    return 0;
}

// The box of the page size rule, normalised.
Rect shown_box(QPDFObjectHandle page) {
    const Rect media = page_box(page, Box::media).value_or(default_media).normalized();
    if (auto crop = page_box(page, Box::crop); crop && std::abs(crop->width()) >= 1) {
        return crop->normalized();
    }
    return media;
}

Size shown_size(const internal::TemplateData& t) {
    const double w = t.box.width();
    const double h = t.box.height();
    return (t.shown_rotation == 90 || t.shown_rotation == 270) ? Size{h, w} : Size{w, h};
}

// Collects decoded stream data, refusing more than max_content_bytes: a few bytes whose filters claim
// gigabytes (a PNG predictor with two billion columns) must not take the memory or the time.
constexpr std::size_t max_content_bytes = std::size_t(512) << 20;

// Without `out` the data is only counted.
class BoundedSink final : public Pipeline {
public:
    explicit BoundedSink(std::string* out, std::size_t& total)
        : Pipeline("content", nullptr), out_(out), total_(total) {}
    void write(unsigned char const* data, size_t len) override {
        if (len > max_content_bytes - std::min(total_, max_content_bytes)) {
            throw std::length_error("content stream larger than " + std::to_string(max_content_bytes >> 20) +
                                    " MB");
        }
        total_ += len;
        if (out_) {
            out_->append(reinterpret_cast<const char*>(data), len);
        }
    }
    void finish() override {}

private:
    std::string* out_;
    std::size_t& total_;
};

// Reads decoded content as a content parser does, in one pass without making objects. Damage is what
// qpdf --check complains about in content: a string, array, dictionary or inline image left open at the
// end, a closer that closes nothing, braces, a hex string or name escape with other than hex digits,
// nesting beyond 500 levels, and anything but numbers, names, strings, booleans and null inside arrays and
// dictionaries.
bool content_syntax_ok(std::string_view d) {
    auto space = [](char c) {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
    };
    auto delimiter = [](char c) { return std::string_view("()<>[]{}/%").find(c) != std::string_view::npos; };
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    auto number = [](std::string_view w) {
        std::size_t i = (w[0] == '+' || w[0] == '-') ? 1 : 0;
        bool digit = false, dot = false;
        for (; i < w.size(); ++i) {
            if (w[i] == '.' && !dot) {
                dot = true;
            } else if (w[i] >= '0' && w[i] <= '9') {
                digit = true;
            } else {
                return false;
            }
        }
        return digit;
    };
    std::vector<char> open; // '[' or '<' for each array or dictionary not yet closed
    const std::size_t n = d.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = d[i];
        if (space(c)) {
            ++i;
        } else if (c == '%') {
            while (i < n && d[i] != '\n' && d[i] != '\r') {
                ++i;
            }
        } else if (c == '(') {
            int depth = 1;
            for (++i; i < n && depth > 0; ++i) {
                if (d[i] == '\\') {
                    ++i;
                } else if (d[i] == '(') {
                    ++depth;
                } else if (d[i] == ')') {
                    --depth;
                }
            }
            if (depth > 0) {
                return false;
            }
        } else if (c == '<' && i + 1 < n && d[i + 1] == '<') {
            open.push_back('<');
            i += 2;
        } else if (c == '<') {
            for (++i; i < n && d[i] != '>'; ++i) {
                if (!hex(d[i]) && !space(d[i])) {
                    return false;
                }
            }
            if (i++ >= n) {
                return false;
            }
        } else if (c == '>') {
            if (i + 1 >= n || d[i + 1] != '>' || open.empty() || open.back() != '<') {
                return false;
            }
            open.pop_back();
            i += 2;
        } else if (c == '[') {
            open.push_back('[');
            ++i;
        } else if (c == ']') {
            if (open.empty() || open.back() != '[') {
                return false;
            }
            open.pop_back();
            ++i;
        } else if (c == '/') {
            for (++i; i < n && !space(d[i]) && !delimiter(d[i]); ++i) {
                if (d[i] == '#') {
                    if (i + 2 >= n || !hex(d[i + 1]) || !hex(d[i + 2]) ||
                        (d[i + 1] == '0' && d[i + 2] == '0')) {
                        return false;
                    }
                    i += 2;
                }
            }
        } else if (delimiter(c)) {
            return false; // ')', '{', '}'
        } else {
            const std::size_t start = i;
            while (i < n && !space(d[i]) && !delimiter(d[i])) {
                ++i;
            }
            const std::string_view word = d.substr(start, i - start);
            if (!open.empty()) {
                if (!number(word) && word != "true" && word != "false" && word != "null") {
                    return false;
                }
            } else if (word == "ID") {
                // Inline image data runs to an EI between white space (or the end).
                std::size_t at = i + 1;
                for (;; ++at) {
                    at = d.find("EI", at);
                    if (at == std::string_view::npos) {
                        return false;
                    }
                    if (space(d[at - 1]) && (at + 2 == n || space(d[at + 2]) || delimiter(d[at + 2]))) {
                        break;
                    }
                }
                i = at + 2;
            }
        }
        if (open.size() > 500) {
            return false;
        }
    }
    return open.empty();
}

// The content streams of a source page that its copies hold: the stream of /Contents, or the streams of
// its array, without the objects that are no stream and the streams left out for their size. `junk` tells
// whether anything was left out.
std::vector<QPDFObjectHandle> content_streams(const ImportFileData& file, QPDFObjectHandle page, bool* junk) {
    QPDFObjectHandle contents = page.getKey("/Contents");
    std::vector<QPDFObjectHandle> items;
    if (contents.isArray()) {
        items = contents.getArrayAsVector();
    } else if (!contents.isNull()) {
        items.push_back(contents);
    }
    std::vector<QPDFObjectHandle> streams;
    for (auto& item : items) {
        if (item.isStream() && !file.dropped_streams.count(item.getObjGen())) {
            streams.push_back(item);
        } else if (junk) {
            *junk = true;
        }
    }
    return streams;
}

enum class Decoded { ok, undecodable, too_large };

// Appends the decoded data of a content stream and a line end to `out`, which stays within
// max_content_bytes. Filters qpdf cannot undo and data cut short are `undecodable`; predictors whose rows
// pass the row cap and data beyond max_content_bytes are `too_large`.
Decoded decode_content(QPDF& qpdf, QPDFObjectHandle stream, std::string& out) {
    if (!internal::predictors_sane(stream)) {
        return Decoded::too_large;
    }
    std::string data;
    std::size_t total = out.size();
    BoundedSink sink(&data, total);
    bool decoded = false;
    const std::size_t warnings = qpdf.numWarnings(); // a stream cut short only warns
    try {
        if (!stream.pipeStreamData(&sink, &decoded, 0, qpdf_dl_generalized) || !decoded ||
            qpdf.numWarnings() > warnings) {
            return Decoded::undecodable;
        }
    } catch (std::length_error&) {
        return Decoded::too_large;
    } catch (std::exception&) {
        return Decoded::undecodable;
    }
    out += data;
    out += '\n';
    return Decoded::ok;
}

// What is wrong with the content of source page `index`, naming the page; empty when it decodes and
// parses without a complaint. Pages are copied without decoding, as qpdf copies them: content that cannot
// be decoded or does not parse is copied as it stands (the copy is no worse than the source), objects in
// /Contents that are no stream are left out, and so are streams that would decode past the size caps.
std::string content_problem(ImportFileData& file, int index) {
    const std::string where = file.path + ": page " + std::to_string(index + 1);
    bool junk = false;
    std::vector<QPDFObjectHandle> streams = content_streams(file, file.pages[index], &junk);
    std::string data;
    bool undecodable = false, dropped = false;
    for (auto& stream : streams) {
        const Decoded d = decode_content(*file.qpdf, stream, data);
        if (d == Decoded::too_large) {
            file.dropped_streams.insert(stream.getObjGen());
            dropped = true;
        } else if (d == Decoded::undecodable) {
            undecodable = true;
        }
    }
    std::string problem;
    auto add = [&](const char* what) {
        problem += (problem.empty() ? where : std::string(";")) + ": " + what;
    };
    if (dropped) {
        add("a content stream that decodes past the size limits is left out");
    }
    if (junk) {
        add("objects in the page content that are no stream are left out");
    }
    if (undecodable) {
        add("a content stream cannot be decoded and is copied as it stands");
    } else if (!content_syntax_ok(data)) {
        add("the page content is damaged and is copied as it stands");
    }
    return problem;
}

// Reads the content of source page `index` once: ok, or `repaired` with what was found.
Status check_content(ImportFileData& file, int index) {
    auto it = file.checked_pages.find(index);
    if (it == file.checked_pages.end()) {
        it = file.checked_pages.emplace(index, content_problem(file, index)).first;
    }
    return it->second.empty() ? Status() : Status(Code::repaired, it->second);
}

template <typename F>
auto guarded(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (std::exception& e) {
        return Status(Code::damaged, e.what());
    }
}

} // namespace

namespace internal {

ImportFileData* Engine::current() const {
    if (current_file < 0 || !files[current_file]->open) {
        return nullptr;
    }
    return files[current_file].get();
}

ObjectCopier& Engine::copier(int file) {
    auto& slot = doc->copiers[file];
    if (!slot) {
        auto lookup = [this, file](QPDFObjGen id) -> std::optional<std::string> {
            if (!files[file]->page_ids.count(id)) {
                return std::nullopt;
            }
            if (page_override && page_override->first == id) {
                return std::to_string(page_override->second) + " 0 R";
            }
            if (batch_targets) {
                if (const auto it = batch_targets->find(id); it != batch_targets->end()) {
                    return std::to_string(it->second) + " 0 R";
                }
            }
            if (const auto it = page_targets.find(id); it != page_targets.end()) {
                return std::to_string(it->second) + " 0 R";
            }
            return std::string("null");
        };
        auto copied = [this, file](QPDFObjectHandle object, int number) {
            if (!object.isDictionary() || !object.getKey("/Type").isNameAndEquals("/OCG")) {
                return;
            }
            doc->ocgs.push_back(number);
            QPDFObjectHandle off =
                files[file]->qpdf->getRoot().getKey("/OCProperties").getKey("/D").getKey("/OFF");
            if (off.isArray()) {
                for (auto& item : off.aitems()) {
                    if (item.getObjGen() == object.getObjGen()) {
                        doc->ocgs_off.push_back(number);
                    }
                }
            }
        };
        slot = std::make_unique<ObjectCopier>(*doc->writer, lookup, copied);
    }
    return *slot;
}

Status Engine::write_template(TemplateData& t) {
    return guarded([&]() -> Status {
        ImportFileData& file = *files[t.file];
        QPDFObjectHandle page = file.pages[t.page];
        QPDFPageObjectHelper helper(page);
        ObjectCopier& c = copier(t.file);
        const Rect& b = t.box;
        Matrix m;
        switch (t.shown_rotation) {
        case 90:
            m = {0, -1, 1, 0, -b.bottom, b.right};
            break;
        case 180:
            m = {-1, 0, 0, -1, b.right, b.top};
            break;
        case 270:
            m = {0, 1, -1, 0, b.top, -b.left};
            break;
        default:
            m = {1, 0, 0, 1, -b.left, -b.bottom};
        }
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
        return {};
    });
}

std::string Engine::copy_annotation(ObjectCopier& c, ImportFileData& file, QPDFObjectHandle annot) {
    if (!annot.isIndirect()) {
        return c.text(annot);
    }
    if (!c.copied(annot.getObjGen()) && annot.getKey("/Subtype").isNameAndEquals("/Link")) {
        QPDFObjectHandle dest = annot.getKey("/Dest");
        QPDFObjectHandle action = annot.getKey("/A");
        const bool go_to = action.isDictionary() && action.getKey("/S").isNameAndEquals("/GoTo");
        if (go_to) {
            dest = action.getKey("/D");
        }
        if (!dest.isNull()) {
            const QPDFObjGen target =
                dest.isArray() && dest.getArrayNItems() > 0 ? dest.getArrayItem(0).getObjGen() : QPDFObjGen();
            const bool kept = page_targets.count(target) || (batch_targets && batch_targets->count(target));
            if (!kept) {
                QPDFObjectHandle copy = annot.shallowCopy();
                copy.removeKey("/Dest");
                if (go_to) {
                    copy.removeKey("/A");
                }
                c.reference_replaced(annot, copy);
            }
        }
    }
    const bool field = annot.getKey("/Subtype").isNameAndEquals("/Widget") || annot.hasKey("/FT");
    if (field) {
        QPDFObjectHandle top = annot;
        for (int depth = 0; depth < 32 && top.getKey("/Parent").isDictionary(); ++depth) {
            top = top.getKey("/Parent");
        }
        if (top.isIndirect() && !c.copied(top.getObjGen())) {
            const std::string name = top.getKey("/T").isString() ? top.getKey("/T").getUTF8Value() : "";
            if (!name.empty()) {
                std::string unique = name;
                for (int n = 2; doc->field_names.count(unique); ++n) {
                    unique = name + "_" + std::to_string(n);
                }
                if (unique != name) {
                    QPDFObjectHandle copy = top.shallowCopy();
                    copy.replaceKey("/T", QPDFObjectHandle::newUnicodeString(unique));
                    c.reference_replaced(top, copy);
                }
                doc->field_names.insert(unique);
            }
        }
        const int number = top.isIndirect() ? c.reference(top) : 0;
        if (number && doc->field_objects.insert(number).second) {
            doc->fields.push_back(number);
        }
        if (doc->acroform_entries.empty()) {
            QPDFObjectHandle form = file.qpdf->getRoot().getKey("/AcroForm");
            if (form.isDictionary()) {
                for (const char* key : {"/DR", "/DA", "/NeedAppearances", "/Q"}) {
                    if (QPDFObjectHandle v = form.getKey(key); !v.isNull()) {
                        doc->acroform_entries += std::string(" ") + key + " " + c.text(v);
                    }
                }
            }
        }
    }
    return c.text(annot);
}

Status Engine::write_imported_page(ImportedPage& out) {
    return guarded([&]() -> Status {
        ImportFileData& file = *files[out.file];
        QPDFObjectHandle page = file.pages[out.source_page];
        QPDFPageObjectHelper helper(page);
        ObjectCopier& shared = copier(out.file);
        static const std::set<std::string> skipped = {"/Type",          "/Parent",    "/Annots",   "/B",
                                                      "/StructParents", "/Thumb",     "/MediaBox", "/CropBox",
                                                      "/Rotate",        "/Resources", "/Contents"};
        std::string dict = "<< /Type /Page /Parent " + std::to_string(doc->pages_object) + " 0 R";
        for (auto& [key, value] : page.ditems()) {
            if (!skipped.count(key) && !value.isNull()) {
                dict += " " + internal::name_text(key) + " " + shared.text(value);
            }
        }
        if (auto streams = content_streams(file, page, nullptr); streams.size() == 1) {
            dict += " /Contents " + shared.text(streams[0]);
        } else if (!streams.empty()) {
            dict += " /Contents [";
            for (auto& stream : streams) {
                dict += shared.text(stream) + " ";
            }
            dict += "]";
        }
        const Rect media = page_box(page, Box::media).value_or(default_media);
        dict += " /MediaBox " + rect_text(media);
        for (const char* key : {"/CropBox", "/Rotate", "/Resources"}) {
            if (QPDFObjectHandle v = helper.getAttribute(key, false); !v.isNull()) {
                dict += std::string(" ") + key + " " + shared.text(v);
            }
        }
        std::unique_ptr<ObjectCopier> fresh;
        QPDFObjectHandle annots = page.getKey("/Annots");
        if ((import_flags & import_everything) && annots.isArray() && annots.getArrayNItems() > 0) {
            int& copies = doc->copies[{out.file, out.source_page}];
            ObjectCopier* c = &shared;
            if (copies > 0) {
                fresh = std::make_unique<ObjectCopier>(shared);
                c = fresh.get();
            }
            ++copies;
            page_override = std::make_pair(page.getObjGen(), out.object);
            dict += " /Annots [";
            for (auto& annot : annots.aitems()) {
                if (annot.isDictionary()) {
                    dict += copy_annotation(*c, file, annot) + " ";
                }
            }
            dict += "]";
        }
        dict += " >>";
        Status s = doc->writer->write_object(out.object, dict);
        if (s && fresh) {
            s = fresh->flush();
        }
        page_override.reset();
        if (!s) {
            return s;
        }
        out.written = true;
        return shared.flush();
    });
}

Status Engine::write_outline(int file, FileImport& import) {
    return guarded([&]() -> Status {
        if (!internal::outline_is_tree(*files[file]->qpdf)) {
            return {}; // an outline that loops is left out; the pages are what counts
        }
        QPDFOutlineDocumentHelper outlines(*files[file]->qpdf);
        if (!outlines.hasOutlines()) {
            return {};
        }
        ObjectCopier& c = copier(file);
        Writer& w = *doc->writer;
        if (!doc->outline_object) {
            doc->outline_object = w.reserve_object();
        }
        Status status;
        // Entries of one item: title, destination mapped to the copied page, children written now.
        std::function<std::string(QPDFOutlineObjectHelper&, int, int)> entries;
        entries = [&](QPDFOutlineObjectHelper& item, int self, int depth) {
            std::string text = " /Title " + QPDFObjectHandle::newUnicodeString(item.getTitle()).unparse();
            QPDFObjectHandle dest = item.getDest();
            if (dest.isArray() && dest.getArrayNItems() > 0) {
                const auto target = import.pages.find(dest.getArrayItem(0).getObjGen());
                if (target != import.pages.end()) {
                    text += " /Dest [" + std::to_string(target->second) + " 0 R";
                    for (int i = 1; i < dest.getArrayNItems(); ++i) {
                        text += " " + c.text(dest.getArrayItem(i));
                    }
                    text += "]";
                }
            }
            std::vector<QPDFOutlineObjectHelper> kids = item.getKids();
            if (!kids.empty() && depth < 50) {
                std::vector<int> numbers;
                for (std::size_t i = 0; i < kids.size(); ++i) {
                    numbers.push_back(w.reserve_object());
                }
                for (std::size_t i = 0; i < kids.size(); ++i) {
                    std::string body = "<< /Parent " + std::to_string(self) + " 0 R" +
                                       entries(kids[i], numbers[i], depth + 1);
                    if (i > 0) {
                        body += " /Prev " + std::to_string(numbers[i - 1]) + " 0 R";
                    }
                    if (i + 1 < kids.size()) {
                        body += " /Next " + std::to_string(numbers[i + 1]) + " 0 R";
                    }
                    body += " >>";
                    if (Status s = w.write_object(numbers[i], body); !s) {
                        status = s;
                    }
                }
                const int count = static_cast<int>(kids.size());
                text += " /First " + std::to_string(numbers.front()) + " 0 R /Last " +
                        std::to_string(numbers.back()) + " 0 R /Count " +
                        std::to_string(item.getCount() < 0 ? -count : count);
            }
            return text;
        };
        for (auto& top : outlines.getTopLevelOutlines()) {
            OutlineTop entry;
            entry.object = w.reserve_object();
            entry.entries = entries(top, entry.object, 0);
            doc->outline.push_back(std::move(entry));
        }
        if (!status) {
            return status;
        }
        return c.flush();
    });
}

Status Engine::flush_file(int file) {
    if (!doc) {
        return {};
    }
    page_targets.clear();
    for (const auto& page : doc->pages) {
        if (page.imported >= 0 && doc->imported_pages[page.imported].file == file) {
            const ImportedPage& entry = doc->imported_pages[page.imported];
            page_targets.emplace(files[file]->pages[entry.source_page].getObjGen(), entry.object);
        }
    }
    Status result;
    for (const auto& page : doc->pages) {
        if (page.imported < 0) {
            continue;
        }
        ImportedPage& entry = doc->imported_pages[page.imported];
        if (entry.file == file && !entry.written) {
            batch_targets = entry.batch >= 0 ? &doc->file_imports[entry.batch].pages : nullptr;
            const Status s = write_imported_page(entry);
            batch_targets = nullptr;
            if (!s) {
                result = s;
                break;
            }
        }
    }
    if (result) {
        for (auto& import : doc->file_imports) {
            if (import.file == file && !import.done) {
                import.done = true;
                if (Status s = write_outline(file, import); !s) {
                    result = s;
                    break;
                }
            }
        }
    }
    page_targets.clear();
    return result;
}

} // namespace internal

// ---- Import files -----------------------------------------------------------------------------------------

namespace {

// Reads the file's page tree into `data`; throws what qpdf throws.
void read_pages(internal::ImportFileData& data) {
    data.pages = data.qpdf->getAllPages();
    data.page_ids.clear();
    for (auto& page : data.pages) {
        data.page_ids.insert(page.getObjGen());
    }
}

// A file whose pages qpdf cannot read as it stands (a page tree with a loop, object numbers that leave no
// room for the pages qpdf must make) but that qpdf can write: written anew in memory, as qpdf copies it,
// and read from there.
void read_rebuilt(internal::ImportFileData& data, const std::string& path, const std::string& password) {
    QPDF source;
    source.setSuppressWarnings(true);
    source.processFile(path.c_str(), password.c_str());
    QPDFWriter writer(source);
    writer.setOutputMemory();
    writer.write();
    data.rebuilt = writer.getBufferSharedPointer();
    data.qpdf = std::make_unique<QPDF>();
    data.qpdf->setSuppressWarnings(true);
    data.qpdf->processMemoryFile(path.c_str(), reinterpret_cast<const char*>(data.rebuilt->getBuffer()),
                                 data.rebuilt->getSize(), password.c_str());
    read_pages(data);
}

} // namespace

Result<ImportFile> Document::open_import_file(const std::string& path, PasswordType type,
                                              const std::string& password) {
    if (type != PasswordType::open) {
        return Status(Code::invalid_argument, "password type");
    }
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return Status(Code::file_not_found, path);
    }
    bool header = false;
    {
        std::ifstream in(path, std::ios::binary);
        std::string head(1024, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(in.gcount()));
        header = head.find("%PDF-") != std::string::npos;
    }
    auto data = std::make_unique<ImportFileData>();
    data->path = path;
    data->canonical = fs::weakly_canonical(fs::absolute(path, error), error).string();
    data->qpdf = std::make_unique<QPDF>();
    data->qpdf->setSuppressWarnings(true);
    // A file without a header that qpdf can read is a damaged PDF, not another kind of file; one that it
    // cannot read is no PDF. Either kind of damage qpdf mends is a `repaired` document.
    bool warnings = !header;
    try {
        data->qpdf->processFile(path.c_str(), password.c_str());
        warnings = warnings || data->qpdf->anyWarnings();
        // Checked before anything walks the tree: qpdf's readers and writer walk it recursively.
        if (!internal::page_tree_depth_ok(*data->qpdf)) {
            return Status(Code::damaged, path + ": the page tree is nested too deeply");
        }
        if (internal::cut_page_tree_loops(*data->qpdf)) {
            warnings = true;
        }
        try {
            read_pages(*data);
        } catch (std::exception&) {
            read_rebuilt(*data, path, password);
            warnings = true;
        }
        if (!header && data->pages.empty()) {
            return Status(Code::not_a_pdf, path);
        }
    } catch (QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password) {
            return Status(Code::password_required, path);
        }
        return header ? Status(Code::damaged, path + ": " + e.what()) : Status(Code::not_a_pdf, path);
    } catch (std::exception& e) {
        return header ? Status(Code::damaged, path + ": " + e.what()) : Status(Code::not_a_pdf, path);
    }
    Engine& e = *engine_;
    e.files.push_back(std::move(data));
    e.current_file = static_cast<int>(e.files.size() - 1);
    Result<ImportFile> result(ImportFile{e.current_file});
    if (warnings) {
        result.status = Status(Code::repaired, path);
    }
    return result;
}

Status Document::reopen_import_file(ImportFile file) {
    Engine& e = *engine_;
    if (file.id < 0 || file.id >= static_cast<int>(e.files.size()) || !e.files[file.id]->open) {
        return Status(Code::invalid_handle, "import file");
    }
    e.current_file = file.id;
    return {};
}

Status Document::close_import_file() {
    Engine& e = *engine_;
    if (!e.current()) {
        return {};
    }
    return close_import_file(ImportFile{e.current_file});
}

Status Document::close_import_file(ImportFile file) {
    Engine& e = *engine_;
    if (file.id < 0 || file.id >= static_cast<int>(e.files.size()) || !e.files[file.id]->open) {
        return Status(Code::invalid_handle, "import file");
    }
    if (e.doc) {
        if (Status s = e.flush_file(file.id); !s) {
            return s;
        }
        e.doc->copiers.erase(file.id);
    }
    ImportFileData& data = *e.files[file.id];
    data.open = false;
    data.pages.clear();
    data.page_ids.clear();
    data.qpdf.reset();
    if (e.current_file == file.id) {
        e.current_file = -1;
    }
    return {};
}

Result<int> Document::import_page_count() const {
    const ImportFileData* file = engine_->current();
    if (!file) {
        return Status(Code::no_import_file);
    }
    return static_cast<int>(file->pages.size());
}

// ---- Boxes and orientation
// ---------------------------------------------------------------------------------

namespace {

Result<QPDFObjectHandle> source_page(const Engine& e, int page) {
    const ImportFileData* file = e.current();
    if (!file) {
        return Status(Code::no_import_file);
    }
    if (page < 1 || page > static_cast<int>(file->pages.size())) {
        return Status(Code::page_out_of_range, std::to_string(page));
    }
    return file->pages[page - 1];
}

} // namespace

Result<std::optional<Rect>> Document::import_page_box(int page, Box box) const {
    auto src = source_page(*engine_, page);
    if (!src) {
        return src.status;
    }
    return guarded([&]() -> Result<std::optional<Rect>> {
        std::optional<Rect> rect = page_box(src.value, box);
        if (box == Box::media && !rect) {
            return Result<std::optional<Rect>>(Status(Code::repaired, "page without a media box"),
                                               default_media);
        }
        return rect;
    });
}

Result<int> Document::import_page_rotation(int page) const {
    auto src = source_page(*engine_, page);
    if (!src) {
        return src.status;
    }
    return guarded([&]() -> Result<int> { return page_rotation(src.value); });
}

Result<Size> Document::displayed_page_size(int page) const {
    auto src = source_page(*engine_, page);
    if (!src) {
        return src.status;
    }
    return guarded([&]() -> Result<Size> {
        const Rect box = shown_box(src.value);
        const int r = normalize_rotation(page_rotation(src.value));
        if (r == 90 || r == 270) {
            return Size{box.height(), box.width()};
        }
        return Size{box.width(), box.height()};
    });
}

// ---- Templates
// ------------------------------------------------------------------------------------------------

namespace {

Result<Template> find_or_add(Engine& e, int file, int page, std::optional<int> rotation) {
    for (std::size_t i = 0; i < e.templates.size(); ++i) {
        const auto& t = e.templates[i];
        if (t.file == file && t.page == page && t.rotation == rotation) {
            return Template{e.template_base + static_cast<int>(i)};
        }
    }
    internal::TemplateData t;
    t.file = file;
    t.page = page;
    t.rotation = rotation;
    QPDFObjectHandle src = e.files[file]->pages[page];
    t.box = shown_box(src);
    t.shown_rotation = normalize_rotation(rotation ? *rotation : page_rotation(src));
    e.templates.push_back(t);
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
    return guarded([&]() -> Result<Template> {
        const Status content = check_content(*e.current(), page - 1);
        auto t = find_or_add(e, e.current_file, page - 1, std::nullopt);
        if (t && content.code != Code::ok) {
            t.status = content;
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

Status Document::place_template(Template tmpl, double x, double y, double width, double height) {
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
    if (t->document != e.doc->serial) {
        if (!e.files[t->file]->open) {
            return Status(Code::invalid_handle, "template of a closed import file");
        }
        if (Status s = e.write_template(*t); !s) {
            return s;
        }
    }
    const Size shown = shown_size(*t);
    if (shown.w <= 0 || shown.h <= 0) {
        return Status(Code::invalid_argument, "template of size 0");
    }
    if (width == 0 && height == 0) {
        width = shown.w;
        height = shown.h;
    } else if (width == 0) {
        width = height * shown.w / shown.h;
    } else if (height == 0) {
        height = width * shown.h / shown.w;
    }
    const double sx = width / shown.w, sy = height / shown.h;
    if (!internal::all_writable({sx, sy})) {
        return Status(Code::invalid_argument, "template too small to be scaled to that size");
    }
    const std::string name = e.resource("XObject", t->object);
    e.put("q\n" + pdf_number(sx) + " 0 0 " + pdf_number(sy) + " " + pdf_number(x) + " " + pdf_number(y) +
          " cm\n/" + name + " Do\nQ\n");
    return {};
}

Size Document::template_size(Template tmpl) const {
    internal::TemplateData* t = template_of(*engine_, tmpl);
    if (!t) {
        return {};
    }
    return {t->box.width(), t->box.height()};
}

// ---- Whole-page import
// ----------------------------------------------------------------------------------------

namespace {

Status import_checks(Engine& e, double sx, double sy) {
    if (!e.doc) {
        return Status(Code::no_document);
    }
    if (!e.current()) {
        return Status(Code::no_import_file);
    }
    if (sx != 1.0 || sy != 1.0) {
        return Status(Code::not_supported, "scaled page import");
    }
    return {};
}

void add_imported(Engine& e, int page, int batch) {
    ImportFileData& file = *e.files[e.current_file];
    internal::ImportedPage entry;
    entry.file = e.current_file;
    entry.source_page = page;
    entry.object = e.doc->writer->reserve_object();
    entry.batch = batch;
    e.doc->imported_pages.push_back(entry);
    const Rect media = page_box(file.pages[page], Box::media).value_or(default_media);
    e.doc->last_size = {media.width(), media.height()};
    e.doc->pages.push_back({entry.object, static_cast<int>(e.doc->imported_pages.size() - 1)});
    if (batch >= 0) {
        e.doc->file_imports[batch].pages.emplace(file.pages[page].getObjGen(), entry.object);
    }
}

} // namespace

Status Document::import_pdf_page(int page, double scale_x, double scale_y) {
    Engine& e = *engine_;
    if (Status s = import_checks(e, scale_x, scale_y); !s) {
        return s;
    }
    if (page < 1 || page > static_cast<int>(e.current()->pages.size())) {
        return Status(Code::page_out_of_range, std::to_string(page));
    }
    const Status content = guarded([&]() { return check_content(*e.current(), page - 1); });
    if (!content) {
        return content;
    }
    if (Status s = e.end_page(); !s) {
        return s;
    }
    return guarded([&]() -> Status {
        add_imported(e, page - 1, -1);
        return content;
    });
}

Status Document::import_pdf_file(int dest, double scale_x, double scale_y) {
    Engine& e = *engine_;
    if (Status s = import_checks(e, scale_x, scale_y); !s) {
        return s;
    }
    if (dest != page_count() + 1) {
        return Status(Code::not_supported, "pages go after the last page");
    }
    Status content; // the first page's warning, with the count of pages that have one
    int warned = 0;
    for (int p = 0; p < static_cast<int>(e.current()->pages.size()); ++p) {
        const Status s = guarded([&]() { return check_content(*e.current(), p); });
        if (!s) {
            return s;
        }
        if (s.code != Code::ok && warned++ == 0) {
            content = s;
        }
    }
    if (warned > 1) {
        content.detail += " (and " + std::to_string(warned - 1) + " more pages)";
    }
    if (Status s = e.end_page(); !s) {
        return s;
    }
    return guarded([&]() -> Status {
        int batch = -1;
        if (e.import_flags & import_everything) {
            e.doc->file_imports.push_back({e.current_file, {}, false});
            batch = static_cast<int>(e.doc->file_imports.size() - 1);
        }
        const int count = static_cast<int>(e.current()->pages.size());
        for (int p = 0; p < count; ++p) {
            add_imported(e, p, batch);
        }
        return content;
    });
}

} // namespace pdf
