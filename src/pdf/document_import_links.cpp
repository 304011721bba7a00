// Annotations, links, form fields and outlines of imported pages, their destinations mapped to the pages
// copied.
#include "pdf/internal/document_import.h"
#include "pdf/internal/page_tree.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace pdf::internal {

namespace {

// The names of the name tree `root` with their values, each name as the bytes of its string (two names
// that decode to the same text are two names). The whole tree is walked, so that a name is found however
// the tree is sorted and whatever its /Limits say; a node met twice (a tree whose kids lead back) is read
// once. The first of a name given twice counts. False in `ordered` when the names are out of order or
// outside a node's /Limits: an ordered lookup, as most readers make, would miss some.
std::map<std::string, QPDFObjectHandle> name_tree(QPDFObjectHandle root, bool& ordered) {
    std::map<std::string, QPDFObjectHandle> names;
    struct Frame {
        QPDFObjectHandle node;
        std::vector<QPDFObjectHandle> kids;
        std::size_t next = 0;
        std::optional<std::string> low, high; // the least and greatest name below the node
    };
    std::vector<Frame> stack;
    std::set<QPDFObjGen> seen;
    std::optional<std::string> last;
    ordered = true;
    auto enter = [&](QPDFObjectHandle node) {
        if (!node.isDictionary() || (node.isIndirect() && !seen.insert(node.getObjGen()).second)) {
            return;
        }
        Frame f{node, {}, 0, {}, {}};
        if (QPDFObjectHandle pairs = node.getKey("/Names"); pairs.isArray()) {
            std::vector<QPDFObjectHandle> items = pairs.getArrayAsVector();
            for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
                if (!items[i].isString()) {
                    continue;
                }
                std::string key = items[i].getStringValue();
                ordered = ordered && (!last || *last <= key);
                f.low = f.low ? std::min(*f.low, key) : key;
                f.high = f.high ? std::max(*f.high, key) : key;
                last = key;
                names.emplace(std::move(key), items[i + 1]);
            }
        }
        if (QPDFObjectHandle kids = node.getKey("/Kids"); kids.isArray()) {
            f.kids = kids.getArrayAsVector();
        }
        stack.push_back(std::move(f));
    };
    enter(root);
    while (!stack.empty()) {
        if (Frame& f = stack.back(); f.next < f.kids.size()) {
            QPDFObjectHandle kid = f.kids[f.next++];
            enter(kid);
            continue;
        }
        Frame done = std::move(stack.back());
        stack.pop_back();
        QPDFObjectHandle limits = stack.empty() ? QPDFObjectHandle() : done.node.getKey("/Limits");
        if (done.low && !stack.empty()) {
            const bool within = limits.isArray() && limits.getArrayNItems() == 2 &&
                                limits.getArrayItem(0).isString() && limits.getArrayItem(1).isString() &&
                                limits.getArrayItem(0).getStringValue() <= *done.low &&
                                *done.high <= limits.getArrayItem(1).getStringValue();
            ordered = ordered && within;
            Frame& parent = stack.back();
            parent.low = parent.low ? std::min(*parent.low, *done.low) : *done.low;
            parent.high = parent.high ? std::max(*parent.high, *done.high) : *done.high;
        }
    }
    return names;
}

} // namespace

QPDFObjectHandle explicit_destination(ImportFileData& file, QPDFObjectHandle dest) {
    QPDFObjectHandle found;
    try {
        if (dest.isName()) {
            QPDFObjectHandle dests = file.qpdf->getRoot().getKey("/Dests");
            if (dests.isDictionary()) {
                found = dests.getKey(dest.getName());
            }
        } else if (dest.isString()) {
            if (!file.named_destinations) {
                bool ordered = true;
                file.named_destinations =
                    name_tree(file.qpdf->getRoot().getKey("/Names").getKey("/Dests"), ordered);
                file.named_destinations_mended = !ordered;
            }
            if (const auto it = file.named_destinations->find(dest.getStringValue());
                it != file.named_destinations->end()) {
                found = it->second;
            }
        } else {
            found = dest;
        }
        // A destination named in either place may be a dictionary that holds it in /D.
        if (found.isDictionary()) {
            found = found.getKey("/D");
        }
    } catch (std::exception&) {
        // A damaged name tree: the destination cannot be found, and the link goes nowhere.
        return QPDFObjectHandle::newNull();
    }
    return found.isArray() ? found : QPDFObjectHandle::newNull();
}

namespace {

double transformed_x(const Matrix& m, double x, double y) {
    return m.a * x + m.c * y + m.e;
}

double transformed_y(const Matrix& m, double x, double y) {
    return m.b * x + m.d * y + m.f;
}

// An explicit destination [page /Kind ...] whose coordinates are those of a page now laid out by `m`,
// with the coordinates of where that place landed. A page turned a quarter turns a fit to its width into a
// fit to its height.
QPDFObjectHandle moved_destination(QPDFObjectHandle dest, const Matrix& m) {
    const int n = dest.getArrayNItems();
    if (n < 2 || !dest.getArrayItem(1).isName()) {
        return dest;
    }
    const std::string kind = dest.getArrayItem(1).getName();
    auto number = [&](int i) -> std::optional<double> {
        if (i < n && dest.getArrayItem(i).isNumber()) {
            return number_value(dest.getArrayItem(i));
        }
        return std::nullopt;
    };
    auto value = [](std::optional<double> v) {
        return v ? QPDFObjectHandle::newReal(pdf_number(*v)) : QPDFObjectHandle::newNull();
    };
    const bool straight = m.b == 0 && m.c == 0;
    const bool turned = m.a == 0 && m.d == 0;
    std::vector<QPDFObjectHandle> items{dest.getArrayItem(0)};
    if (kind == "/XYZ") {
        const auto l = number(2);
        const auto t = number(3);
        std::optional<double> x, y;
        if (l && t) {
            x = transformed_x(m, *l, *t);
            y = transformed_y(m, *l, *t);
        } else if (straight) {
            x = l ? std::optional(m.a * *l + m.e) : std::nullopt;
            y = t ? std::optional(m.d * *t + m.f) : std::nullopt;
        } else if (turned) {
            x = t ? std::optional(m.c * *t + m.e) : std::nullopt;
            y = l ? std::optional(m.b * *l + m.f) : std::nullopt;
        }
        items.push_back(dest.getArrayItem(1));
        items.push_back(value(x));
        items.push_back(value(y));
        items.push_back(n > 4 ? dest.getArrayItem(4) : QPDFObjectHandle::newNull());
    } else if (kind == "/FitH" || kind == "/FitBH" || kind == "/FitV" || kind == "/FitBV") {
        const bool across = kind == "/FitH" || kind == "/FitBH"; // the coordinate is a top
        const bool bounded = kind == "/FitBH" || kind == "/FitBV";
        const auto v = number(2);
        std::optional<double> moved;
        bool now_across = across;
        if (straight) {
            moved = v ? std::optional(across ? m.d * *v + m.f : m.a * *v + m.e) : std::nullopt;
        } else if (turned) {
            now_across = !across;
            moved = v ? std::optional(across ? m.c * *v + m.e : m.b * *v + m.f) : std::nullopt;
        }
        items.push_back(QPDFObjectHandle::newName(now_across ? (bounded ? "/FitBH" : "/FitH")
                                                             : (bounded ? "/FitBV" : "/FitV")));
        items.push_back(value(moved));
    } else if (kind == "/FitR" && n >= 6) {
        double x[4], y[4];
        const double l = number(2).value_or(0), b = number(3).value_or(0);
        const double r = number(4).value_or(0), t = number(5).value_or(0);
        const double px[4] = {l, r, r, l}, py[4] = {b, b, t, t};
        for (int i = 0; i < 4; ++i) {
            x[i] = transformed_x(m, px[i], py[i]);
            y[i] = transformed_y(m, px[i], py[i]);
        }
        items.push_back(dest.getArrayItem(1));
        items.push_back(value(*std::min_element(x, x + 4)));
        items.push_back(value(*std::min_element(y, y + 4)));
        items.push_back(value(*std::max_element(x, x + 4)));
        items.push_back(value(*std::max_element(y, y + 4)));
    } else {
        return dest; // /Fit and /FitB need no place
    }
    return QPDFObjectHandle::newArray(items);
}

} // namespace

int Engine::file_index(const ImportFileData& file) const {
    const auto it = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.get() == &file; });
    return static_cast<int>(it - files.begin());
}

void Engine::note_named_destinations(const ImportFileData& file) {
    if (file.named_destinations_mended) {
        note_repair(file_index(file), 0, RepairKind::file_rebuilt);
    }
}

void Engine::map_link(ImportFileData& file, QPDFObjectHandle annot, QPDFObjectHandle& copy) {
    QPDFObjectHandle dest = annot.getKey("/Dest");
    QPDFObjectHandle action = annot.getKey("/A");
    const bool go_to = action.isDictionary() && action.getKey("/S").isNameAndEquals("/GoTo");
    if (go_to) {
        dest = action.getKey("/D");
    }
    if (dest.isNull()) {
        return;
    }
    // A named destination is written as the page it names: the output has no name tree for it.
    QPDFObjectHandle page_dest = explicit_destination(file, dest);
    note_named_destinations(file);
    const QPDFObjGen target = page_dest.isArray() && page_dest.getArrayNItems() > 0
                                  ? page_dest.getArrayItem(0).getObjGen()
                                  : QPDFObjGen();
    // A page of the group of copies the link is copied with is its target there; any other goes to the
    // page's first copy.
    const CopyTarget* in_group = group_target(copy_group, target);
    const bool kept =
        in_group || page_targets.count(target) || (batch_targets && batch_targets->count(target));
    auto changed = [&]() -> QPDFObjectHandle& {
        if (!copy.isInitialized()) {
            copy = annot.shallowCopy();
        }
        return copy;
    };
    if (!kept) {
        // It goes nowhere now: no border shows where nothing leads.
        changed().removeKey("/Dest");
        if (go_to) {
            copy.removeKey("/A");
        }
        copy.removeKey("/BS");
        copy.replaceKey("/Border", QPDFObjectHandle::parse("[0 0 0]"));
        if (file.pages.contains(target) && !doc->in_memory) {
            note_repair(file_index(file), 0, RepairKind::link_target_left_out);
        }
        return;
    }
    const bool in_batch = batch_targets && batch_targets->count(target);
    const auto moved = laid_out_targets.find(target);
    if (in_group && in_group->matrix) {
        page_dest = moved_destination(page_dest, *in_group->matrix);
    } else if (!in_group && !in_batch && moved != laid_out_targets.end()) {
        page_dest = moved_destination(page_dest, moved->second);
    } else if (dest.isArray()) {
        return;
    }
    if (go_to) {
        QPDFObjectHandle go = action.shallowCopy();
        go.replaceKey("/D", page_dest);
        changed().replaceKey("/A", go);
    } else {
        changed().replaceKey("/Dest", page_dest);
    }
}

bool is_field(QPDFObjectHandle annot) {
    return annot.getKey("/Subtype").isNameAndEquals("/Widget") || annot.hasKey("/FT");
}

std::string Engine::copy_annotation(ObjectCopier& c, ImportFileData& file, QPDFObjectHandle annot) {
    if (!annot.isIndirect()) {
        return c.text(annot);
    }
    if (!c.copied(annot.getObjGen()) && annot.getKey("/Subtype").isNameAndEquals("/Link")) {
        QPDFObjectHandle copy;
        map_link(file, annot, copy);
        if (copy.isInitialized()) {
            c.reference_replaced(annot, copy);
        }
    }
    if (is_field(annot)) {
        note_field(c, file, annot);
    }
    return c.text(annot);
}

namespace {

// An outline item as the output holds it: its entries but the links to others, the page it (or the first
// item below it) leads to, and the items below it that stay.
struct OutlineNode {
    std::string entries; // /Title, /Dest
    int count_sign = 1;  // -1: shown closed
    int shown = 0;       // the items below it that show when it is open: its kids and theirs that are open
    int page = 0;        // output page object; 0: none
    std::vector<OutlineNode> kids;
};

// The outline items from `first` on through /Next, each item of the outline once: one seen before (an
// outline whose /Next or /First leads back) ends the run, as other readers end it, and sets `looped`.
std::vector<QPDFObjectHandle> outline_run(QPDFObjectHandle first, std::set<QPDFObjGen>& seen, bool& looped) {
    std::vector<QPDFObjectHandle> run;
    for (QPDFObjectHandle item = first; item.isDictionary(); item = item.getKey("/Next")) {
        if (item.isIndirect() && !seen.insert(item.getObjGen()).second) {
            looped = true;
            break;
        }
        run.push_back(item);
    }
    return run;
}

} // namespace

Status Engine::write_outline(int file, FileImport& import) {
    return guarded([&]() -> Status {
        QPDFObjectHandle root = files[file]->qpdf->getRoot().getKey("/Outlines");
        std::set<QPDFObjGen> seen;
        bool looped = false;
        const std::vector<QPDFObjectHandle> tops =
            outline_run(root.isDictionary() ? root.getKey("/First") : QPDFObjectHandle(), seen, looped);
        if (tops.empty()) {
            return {};
        }
        ObjectCopier& c = copier(file);
        Writer& w = *doc->writer;
        if (!doc->outline_object) {
            doc->outline_object = w.reserve_object();
        }
        // An item with its destination mapped to the copied page; of the outline of pages imported one by
        // one, none for an item that leads to no page there and has none below it that does.
        std::function<std::optional<OutlineNode>(QPDFObjectHandle, int)> build;
        build = [&](QPDFObjectHandle item, int depth) -> std::optional<OutlineNode> {
            OutlineNode node;
            QPDFObjectHandle title = item.getKey("/Title");
            node.entries =
                " /Title " +
                QPDFObjectHandle::newUnicodeString(title.isString() ? title.getUTF8Value() : "").unparse();
            QPDFObjectHandle dest = item.getKey("/Dest");
            if (QPDFObjectHandle action = item.getKey("/A");
                dest.isNull() && action.isDictionary() && action.getKey("/S").isNameAndEquals("/GoTo")) {
                dest = action.getKey("/D");
            }
            dest = explicit_destination(*files[file], dest);
            note_named_destinations(*files[file]);
            if (dest.isArray() && dest.getArrayNItems() > 0) {
                const auto target = import.pages.find(dest.getArrayItem(0).getObjGen());
                if (target != import.pages.end()) {
                    node.page = target->second;
                    node.entries += " /Dest [" + std::to_string(target->second) + " 0 R";
                    for (int i = 1; i < dest.getArrayNItems(); ++i) {
                        node.entries += " " + c.text(dest.getArrayItem(i));
                    }
                    node.entries += "]";
                }
            }
            if (depth < 50) {
                for (QPDFObjectHandle kid : outline_run(item.getKey("/First"), seen, looped)) {
                    if (auto k = build(kid, depth + 1)) {
                        node.kids.push_back(std::move(*k));
                    }
                }
            }
            if (!node.page && !node.kids.empty()) {
                node.page = node.kids.front().page;
            }
            if (import.selective && !node.page && node.kids.empty()) {
                return std::nullopt;
            }
            QPDFObjectHandle count = item.getKey("/Count");
            node.count_sign = count.isInteger() && count.getIntValue() < 0 ? -1 : 1;
            for (const OutlineNode& kid : node.kids) {
                node.shown += 1 + (kid.count_sign > 0 ? kid.shown : 0);
            }
            return node;
        };
        Status status;
        // The links of a node to the nodes below it, which are written now.
        std::function<std::string(const OutlineNode&, int)> below;
        below = [&](const OutlineNode& node, int self) -> std::string {
            if (node.kids.empty()) {
                return {};
            }
            std::vector<int> numbers;
            for (std::size_t i = 0; i < node.kids.size(); ++i) {
                numbers.push_back(w.reserve_object());
            }
            for (std::size_t i = 0; i < node.kids.size(); ++i) {
                std::string body = "<< /Parent " + std::to_string(self) + " 0 R" + node.kids[i].entries +
                                   below(node.kids[i], numbers[i]);
                if (i > 0) {
                    body += " /Prev " + std::to_string(numbers[i - 1]) + " 0 R";
                }
                if (i + 1 < node.kids.size()) {
                    body += " /Next " + std::to_string(numbers[i + 1]) + " 0 R";
                }
                body += " >>";
                if (Status s = w.write_object(numbers[i], body); !s) {
                    status = s;
                }
            }
            return " /First " + std::to_string(numbers.front()) + " 0 R /Last " +
                   std::to_string(numbers.back()) + " 0 R /Count " +
                   std::to_string(node.count_sign * node.shown);
        };
        const int group = static_cast<int>(&import - doc->file_imports.data());
        for (const QPDFObjectHandle& top : tops) {
            if (auto node = build(top, 0)) {
                OutlineTop entry;
                entry.object = w.reserve_object();
                entry.entries = node->entries + below(*node, entry.object);
                entry.group = group;
                entry.page = node->page;
                entry.shown = 1 + (node->count_sign > 0 ? node->shown : 0);
                doc->outline.push_back(std::move(entry));
            }
        }
        if (looped) {
            note_repair(file, 0, RepairKind::file_rebuilt);
        }
        if (!status) {
            return status;
        }
        return c.flush();
    });
}

} // namespace pdf::internal
