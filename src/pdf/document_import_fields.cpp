// Form fields of imported pages: each file's fields with the widgets of its pages that go, their names made
// unique, and the AcroForm entries of every file merged so that each field draws as it did in its own file.
#include "pdf/internal/byte_classes.h"
#include "pdf/internal/document_import.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace pdf::internal {

namespace {

// The PDF text of `value` when it holds no reference nor stream: two of them are the same resource when
// their texts are.
std::optional<std::string> plain_text(QPDFObjectHandle value) {
    if (value.isStream()) {
        return std::nullopt;
    }
    std::function<bool(QPDFObjectHandle, int)> plain = [&](QPDFObjectHandle v, int depth) {
        if (depth > 8 || v.isStream()) {
            return false;
        }
        if (v.isArray()) {
            for (QPDFObjectHandle item : v.aitems()) {
                if (item.isIndirect() || !plain(item, depth + 1)) {
                    return false;
                }
            }
        } else if (v.isDictionary()) {
            for (auto& [key, item] : v.ditems()) {
                if (item.isIndirect() || !plain(item, depth + 1)) {
                    return false;
                }
            }
        }
        return true;
    };
    if (!plain(value, 0)) {
        return std::nullopt;
    }
    return value.unparseResolved();
}

// The resource category of the name operands of a content operator, as a /DA string uses them.
std::string_view operand_category(std::string_view op) {
    if (op == "Tf") {
        return "/Font";
    }
    if (op == "cs" || op == "CS") {
        return "/ColorSpace";
    }
    if (op == "gs") {
        return "/ExtGState";
    }
    if (op == "scn" || op == "SCN") {
        return "/Pattern";
    }
    if (op == "sh") {
        return "/Shading";
    }
    if (op == "Do") {
        return "/XObject";
    }
    return {};
}

bool white(char c) {
    return is_class(c, byte_class::blank | byte_class::nul);
}

bool delimiter(char c) {
    return is_class(c, byte_class::delimiter);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Content text `da` (a /DA string) with the resource names of `renamed` (category -> name -> new name)
// written anew where the operator that takes them uses that category; the rest stays byte for byte.
std::string renamed_resources(const std::string& da,
                              const std::map<std::string, std::map<std::string, std::string>>& renamed) {
    struct Name {
        std::size_t at = 0, length = 0;
        std::string name; // escapes undone, with its slash
    };
    std::vector<Name> operands;
    std::vector<std::pair<Name, std::string>> changes;
    const std::size_t n = da.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = da[i];
        if (white(c)) {
            ++i;
        } else if (c == '%') {
            while (i < n && da[i] != '\n' && da[i] != '\r') {
                ++i;
            }
        } else if (c == '/') {
            Name name{i, 0, "/"};
            ++i;
            while (i < n && !white(da[i]) && !delimiter(da[i])) {
                if (da[i] == '#' && i + 2 < n && hex_digit(da[i + 1]) >= 0 && hex_digit(da[i + 2]) >= 0) {
                    name.name += static_cast<char>(hex_digit(da[i + 1]) * 16 + hex_digit(da[i + 2]));
                    i += 3;
                } else {
                    name.name += da[i++];
                }
            }
            name.length = i - name.at;
            operands.push_back(std::move(name));
        } else if (c == '(') {
            int depth = 0;
            for (; i < n; ++i) {
                if (da[i] == '\\') {
                    ++i;
                } else if (da[i] == '(') {
                    ++depth;
                } else if (da[i] == ')' && --depth == 0) {
                    ++i;
                    break;
                }
            }
        } else if (c == '<' && i + 1 < n && da[i + 1] != '<') {
            i = std::min(n, da.find('>', i) == std::string::npos ? n : da.find('>', i) + 1);
        } else if (delimiter(c)) {
            ++i;
        } else {
            const std::size_t start = i;
            while (i < n && !white(da[i]) && !delimiter(da[i])) {
                ++i;
            }
            const std::string_view word(da.data() + start, i - start);
            const bool operand =
                word == "true" || word == "false" || word == "null" ||
                std::string_view("0123456789+-.").find(word.front()) != std::string_view::npos;
            if (operand) {
                continue;
            }
            if (const std::string_view category = operand_category(word); !category.empty()) {
                if (const auto names = renamed.find(std::string(category)); names != renamed.end()) {
                    for (const Name& name : operands) {
                        if (const auto to = names->second.find(name.name); to != names->second.end()) {
                            changes.emplace_back(name, to->second);
                        }
                    }
                }
            }
            operands.clear();
        }
    }
    if (changes.empty()) {
        return da;
    }
    std::string out;
    std::size_t from = 0;
    for (const auto& [name, to] : changes) {
        out.append(da, from, name.at - from);
        append_name(out, to);
        from = name.at + name.length;
    }
    out.append(da, from, std::string::npos);
    return out;
}

// The categories of /DR whose names content operators take: a name that another file gave another
// resource is renamed in them. Others (/Encoding) keep the first file's.
bool renamable(const std::string& category) {
    static const std::set<std::string> categories = {"/Font",    "/ColorSpace", "/ExtGState",
                                                     "/Pattern", "/Shading",    "/XObject"};
    return categories.count(category) != 0;
}

} // namespace

const FormFile& Engine::form_of(ImportFileData& file) {
    const auto found = doc->form_files.find(&file);
    if (found != doc->form_files.end()) {
        return found->second;
    }
    FormFile& entry = doc->form_files[&file];
    QPDFObjectHandle form = file.qpdf->getRoot().getKey("/AcroForm");
    if (!form.isDictionary()) {
        return entry;
    }
    // One copy of the resources serves every group of copies of the file's pages.
    const auto index =
        std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.get() == &file; });
    ObjectCopier& c = copier(static_cast<int>(index - files.begin()));
    const bool first = !doc->form_read;
    doc->form_read = true;
    if (QPDFObjectHandle v = form.getKey("/NeedAppearances"); v.isBool() && v.getBoolValue()) {
        doc->need_appearances = true;
    }
    // The resources of every file, so that each field's text finds the font it is set in: a name that
    // another file gave another resource is taken under a new name, which the file's /DA strings then use.
    if (QPDFObjectHandle resources = form.getKey("/DR"); resources.isDictionary()) {
        for (auto& [category, entries] : resources.ditems()) {
            if (!entries.isDictionary()) {
                continue;
            }
            auto& named = doc->form_resources[category];
            auto& plain = doc->plain_form_resources[category];
            for (auto& [name, value] : entries.ditems()) {
                if (value.isNull()) {
                    continue;
                }
                const std::optional<std::string> text = plain_text(value);
                const auto held = named.find(name);
                if (held == named.end()) {
                    named.emplace(name, c.text(value));
                    if (text) {
                        plain.emplace(name, *text);
                    }
                    continue;
                }
                const auto same = plain.find(name);
                if (!renamable(category) || (text && same != plain.end() && same->second == *text)) {
                    continue;
                }
                std::string unique;
                for (int n = 2;; ++n) {
                    unique = name + "_" + std::to_string(n);
                    if (!named.count(unique) && !entries.hasKey(unique)) {
                        break;
                    }
                }
                named.emplace(unique, c.text(value));
                if (text) {
                    plain.emplace(unique, *text);
                }
                entry.renamed[category][name] = unique;
            }
        }
    }
    QPDFObjectHandle da = form.getKey("/DA");
    QPDFObjectHandle q = form.getKey("/Q");
    if (first) {
        // The output's form entries are the first file's.
        if (da.isString()) {
            doc->form_da = da.getStringValue();
            doc->acroform_entries += " /DA " + c.text(da);
        }
        if (q.isInteger()) {
            doc->form_q = q.getIntValue();
            doc->acroform_entries += " /Q " + c.text(q);
        }
        return entry;
    }
    if (da.isString()) {
        const std::string own = renamed_resources(da.getStringValue(), entry.renamed);
        if (own != doc->form_da) {
            entry.da = da.getStringValue(); // named as in the file: written into fields, it is renamed there
        }
    }
    if (const long long own = q.isInteger() ? q.getIntValue() : 0; own != doc->form_q) {
        entry.q = own;
    }
    return entry;
}

std::optional<std::string> Engine::claim_field_name(QPDFObjectHandle top) {
    const std::string name = top.getKey("/T").isString() ? top.getKey("/T").getUTF8Value() : "";
    if (name.empty()) {
        return std::nullopt;
    }
    std::string unique = name;
    for (int n = 2; doc->field_names.count(unique); ++n) {
        unique = name + "_" + std::to_string(n);
    }
    doc->field_names.insert(unique);
    if (unique == name) {
        return std::nullopt;
    }
    return unique;
}

void Engine::give_form_entries(ImportFileData& file, QPDFObjectHandle top, QPDFObjectHandle& copy) {
    const FormFile& form = form_of(file);
    if (form.da && !top.getKey("/DA").isString()) {
        if (!copy.isInitialized()) {
            copy = top.shallowCopy();
        }
        copy.replaceKey("/DA", QPDFObjectHandle::newString(*form.da));
    }
    if (form.q && !top.getKey("/Q").isInteger()) {
        if (!copy.isInitialized()) {
            copy = top.shallowCopy();
        }
        copy.replaceKey("/Q", QPDFObjectHandle::newInteger(*form.q));
    }
}

const std::map<QPDFObjGen, std::vector<QPDFObjGen>>& Engine::annotation_pages_of(ImportFileData& file) {
    if (!file.annotation_pages) {
        file.annotation_pages.emplace();
        for (std::size_t index = 0; index < file.pages.size(); ++index) {
            QPDFObjectHandle page = file.pages[index];
            if (QPDFObjectHandle annots = page.getKey("/Annots"); annots.isArray()) {
                for (QPDFObjectHandle annot : annots.aitems()) {
                    if (annot.isIndirect()) {
                        (*file.annotation_pages)[annot.getObjGen()].push_back(page.getObjGen());
                    }
                }
            }
        }
    }
    return *file.annotation_pages;
}

void Engine::mend_copied(int file, int group, QPDFObjGen original, QPDFObjectHandle& object) {
    static const std::string da_key = "/DA", p_key = "/P", subtype_key = "/Subtype";
    ImportFileData& source = *files[file];
    QPDFObjectHandle copy;
    if (QPDFObjectHandle da = object.getKey(da_key); da.isString()) {
        const FormFile& form = form_of(source);
        if (!form.renamed.empty()) {
            const std::string before = da.getStringValue();
            if (std::string now = renamed_resources(before, form.renamed); now != before) {
                copy = object.shallowCopy();
                copy.replaceKey(da_key, QPDFObjectHandle::newString(now));
            }
        }
    }
    // A widget (or an annotation that names its page) goes with a page of this group: its /P is that page.
    QPDFObjectHandle subtype = object.getKey(subtype_key);
    if (subtype.isName() && (subtype.getName() == "/Widget" || object.hasKey(p_key))) {
        const auto& held = annotation_pages_of(source);
        if (const auto listed = held.find(original); listed != held.end()) {
            for (const QPDFObjGen& page : listed->second) {
                if (!group_target(group, page)) {
                    continue;
                }
                if (object.getKey(p_key).getObjGen() != page) {
                    if (!copy.isInitialized()) {
                        copy = object.shallowCopy();
                    }
                    copy.replaceKey(p_key, source.qpdf->getObject(page));
                }
                break;
            }
        }
    }
    if (copy.isInitialized()) {
        object = copy;
    }
}

bool Engine::widgets_stay(ImportFileData& file, QPDFObjectHandle field, std::set<QPDFObjGen>& seen) {
    if (!field.isDictionary()) {
        return false;
    }
    if (QPDFObjectHandle kids = field.getKey("/Kids"); kids.isArray()) {
        // A field met before (a damaged form whose kids lead back to it) is looked into once.
        if (field.isIndirect() && !seen.insert(field.getObjGen()).second) {
            return false;
        }
        for (QPDFObjectHandle kid : kids.aitems()) {
            if (widgets_stay(file, kid, seen)) {
                return true;
            }
        }
        return false;
    }
    const auto& held = annotation_pages_of(file);
    const auto listed = held.find(field.getObjGen());
    if (listed == held.end()) {
        return false;
    }
    // A widget stays with the copies of its group: on a page of the group, and not left off the page there
    // (wholly outside the box a page laid out shows).
    if (const auto left = group_left_out.find(copy_group);
        left != group_left_out.end() && left->second.count(field.getObjGen())) {
        return false;
    }
    return std::any_of(listed->second.begin(), listed->second.end(),
                       [&](const QPDFObjGen& page) { return group_target(copy_group, page) != nullptr; });
}

void Engine::note_field(ObjectCopier& c, ImportFileData& file, QPDFObjectHandle annot) {
    // The form's entries and resources first: the copies of its fields and widgets are written by them.
    static_cast<void>(form_of(file));
    QPDFObjectHandle top = annot;
    std::vector<QPDFObjectHandle> above; // the fields above the widget, nearest first
    for (int depth = 0; depth < 32 && top.getKey("/Parent").isDictionary(); ++depth) {
        top = top.getKey("/Parent");
        above.push_back(top);
    }
    const bool top_new = top.isIndirect() && !c.copied(top.getObjGen());
    const std::optional<std::string> renamed = top_new ? claim_field_name(top) : std::nullopt;
    // A field keeps the widgets of the pages that go with it: one on a page left out (or on a page whose
    // other copy holds it) would be a widget on no page.
    for (QPDFObjectHandle& field : above) {
        if (!field.isIndirect() || c.copied(field.getObjGen())) {
            continue;
        }
        QPDFObjectHandle copy;
        if (QPDFObjectHandle kids = field.getKey("/Kids"); kids.isArray()) {
            std::vector<QPDFObjectHandle> kept;
            for (QPDFObjectHandle kid : kids.aitems()) {
                std::set<QPDFObjGen> seen{field.getObjGen()};
                if (widgets_stay(file, kid, seen)) {
                    kept.push_back(kid);
                }
            }
            if (kept.size() != static_cast<std::size_t>(kids.getArrayNItems())) {
                copy = field.shallowCopy();
                copy.replaceKey("/Kids", QPDFObjectHandle::newArray(kept));
            }
        }
        if (field.getObjGen() == top.getObjGen()) {
            if (renamed) {
                if (!copy.isInitialized()) {
                    copy = field.shallowCopy();
                }
                copy.replaceKey("/T", QPDFObjectHandle::newUnicodeString(*renamed));
            }
            give_form_entries(file, field, copy);
        }
        if (copy.isInitialized()) {
            c.reference_replaced(field, copy);
        }
    }
    if (top_new && above.empty()) {
        QPDFObjectHandle copy;
        if (renamed) {
            copy = top.shallowCopy();
            copy.replaceKey("/T", QPDFObjectHandle::newUnicodeString(*renamed));
        }
        give_form_entries(file, top, copy);
        if (copy.isInitialized()) {
            c.reference_replaced(top, copy);
        }
    }
    const int number = top.isIndirect() ? c.reference(top) : 0;
    if (number && doc->field_objects.insert(number).second) {
        doc->fields.push_back(number);
    }
}

} // namespace pdf::internal
