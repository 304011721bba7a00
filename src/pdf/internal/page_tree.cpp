#include "pdf/internal/page_tree.h"

#include "pdf/internal/document_import.h"
#include "pdf/internal/object_index.h"

#include <map>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QPDFXRefEntry.hh>
#include <set>
#include <utility>
#include <vector>

namespace pdf::internal {

std::optional<QPDFXRefEntry> CrossReference::find(QPDFObjGen id) const {
    if (index_) {
        const ObjectIndex::Entry* e = index_->find(id);
        if (!e) {
            return std::nullopt;
        }
        return QPDFXRefEntry(e->type, e->offset, static_cast<int>(e->generation));
    }
    const auto entry = table_->find(id);
    if (entry == table_->end()) {
        return std::nullopt;
    }
    return entry->second;
}

std::size_t CrossReference::size() const {
    return index_ ? index_->size() : table_->size();
}

int CrossReference::highest() const {
    if (index_) {
        return index_->highest().getObj();
    }
    return table_->empty() ? 0 : table_->rbegin()->first.getObj();
}

std::set<int> CrossReference::object_streams() const {
    std::set<int> streams;
    // The objects of one stream mostly follow each other: each stream is looked up once for each run.
    int last = 0;
    const auto add = [&](int type, int number) {
        if (type == 2 && number != last) {
            last = number;
            streams.insert(number);
        }
    };
    if (index_) {
        if (!index_->in_streams()) {
            return streams;
        }
        index_->each([&](const ObjectIndex::Entry& e) { add(e.type, static_cast<int>(e.offset)); });
    } else {
        for (const auto& [id, entry] : *table_) {
            add(entry.getType(), entry.getType() == 2 ? entry.getObjStreamNumber() : 0);
        }
    }
    return streams;
}

void ObjectStreamLimit::inflated(int number, bool within) {
    noted_.insert(number);
    past_ = past_ || !within;
}

bool ObjectStreamLimit::within() {
    if (past_ || counted_) {
        return !past_;
    }
    counted_ = true;
    std::set<int> streams = xref_.object_streams();
    for (const int number : noted_) {
        streams.erase(number);
    }
    for (const int number : streams) {
        // An object stream held in another is no object stream qpdf reads: reading it would inflate that one.
        const auto own = xref_.find(QPDFObjGen(number, 0));
        if (!own || own->getType() != 1) {
            continue;
        }
        QPDFObjectHandle stream = qpdf_.getObjectByID(number, 0);
        if (stream.isStream() && !decodes_within_limit(stream)) {
            past_ = true;
            return false;
        }
    }
    return true;
}

bool page_tree_depth_ok(QPDF& qpdf) {
    std::vector<std::pair<QPDFObjectHandle, int>> pending = {{qpdf.getRoot().getKey("/Pages"), 0}};
    std::set<QPDFObjGen> seen;
    while (!pending.empty()) {
        auto [node, depth] = std::move(pending.back());
        pending.pop_back();
        if (!node.isDictionary() || (node.isIndirect() && !seen.insert(node.getObjGen()).second)) {
            continue;
        }
        if (depth > max_page_tree_depth) {
            return false;
        }
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (kids.isArray()) {
            for (auto& kid : kids.aitems()) {
                pending.emplace_back(kid, depth + 1);
            }
        }
    }
    return true;
}

namespace {

bool page_like(QPDFObjectHandle node) {
    return node.getKey("/Type").isNameAndEquals("/Page") || node.hasKey("/Contents");
}

// The pages under `node` of a tree without loops; a page whose /Kids hold no page once the loops are cut
// (they led only back up the tree, through nodes of their own) is that page again, and sets `cut`.
int pages_under(QPDFObjectHandle node, bool is_root, bool& cut) {
    QPDFObjectHandle kids = node.getKey("/Kids");
    int pages = 0;
    for (auto& kid : kids.aitems()) {
        if (!kid.isDictionary()) {
            continue;
        }
        pages += kid.getKey("/Kids").isArray() ? pages_under(kid, false, cut) : 1;
    }
    if (pages == 0 && !is_root && page_like(node)) {
        node.removeKey("/Kids");
        cut = true;
        return 1;
    }
    return pages;
}

// Walks the page tree from `root` and counts the pages it lists, leaving out every kid that is a node met
// before, or with `repeat` only one above the kid entry (a loop), so that a node listed again elsewhere is
// walked again (up to a bound on the kid entries walked: a tree whose nodes each list the next twice would
// list more pages than any file holds). With `apply` the tree is changed so (`cut` set): the nodes left
// out are taken out of their /Kids, and a node listed again is listed there as a copy of its own, since
// qpdf reads a node once. A page whose /Kids hold no page once its loops are cut counts as that page.
std::size_t walk_tree(QPDF& qpdf, QPDFObjectHandle root, bool repeat, bool apply, bool& cut) {
    constexpr std::size_t max_walked = std::size_t(1) << 16;
    std::size_t walked = 0;
    std::set<QPDFObjGen> met, on_path; // nodes met anywhere; those from the root down to the one walked
    struct Level {
        QPDFObjectHandle node;
        std::vector<QPDFObjectHandle> kids;
        std::size_t next = 0;
        std::vector<QPDFObjectHandle> kept;
        bool changed = false;
        std::size_t pages = 0;
    };
    std::vector<Level> levels;
    const auto enter = [&](QPDFObjectHandle node) {
        if (node.isIndirect()) {
            met.insert(node.getObjGen());
            on_path.insert(node.getObjGen());
        }
        levels.push_back({node, node.getKey("/Kids").getArrayAsVector(), 0, {}, false, 0});
    };
    enter(root);
    std::size_t pages = 0;
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.kids.size()) {
            const bool is_root = level.node.isSameObjectAs(root);
            std::size_t under = level.pages;
            if (level.changed && under == 0 && page_like(level.node) && !is_root) {
                under = 1;
            }
            if (level.changed && apply) {
                // A page whose /Kids only led back up the tree is that page, as other readers take it; a
                // node that holds nothing but the loop is an empty node.
                if (level.kept.empty() && page_like(level.node) && !is_root) {
                    level.node.removeKey("/Kids");
                } else {
                    level.node.replaceKey("/Kids", QPDFObjectHandle::newArray(level.kept));
                }
                cut = true;
            }
            if (level.node.isIndirect()) {
                on_path.erase(level.node.getObjGen());
            }
            levels.pop_back();
            (levels.empty() ? pages : levels.back().pages) += under;
            continue;
        }
        QPDFObjectHandle kid = level.kids[level.next++];
        ++walked;
        // A page listed twice is two pages; only a node with kids of its own can close a loop.
        if (!kid.isDictionary() || !kid.getKey("/Kids").isArray()) {
            level.kept.push_back(kid);
            level.pages += kid.isDictionary() ? 1 : 0;
            continue;
        }
        if (kid.isIndirect()) {
            const QPDFObjGen id = kid.getObjGen();
            const bool again = met.count(id) > 0;
            if (on_path.count(id) || (again && (!repeat || walked > max_walked))) {
                level.changed = true;
                continue;
            }
            if (again) {
                level.changed = true;
                if (apply) {
                    kid = qpdf.makeIndirectObject(kid.shallowCopy());
                    kid.replaceKey("/Parent", level.node);
                }
            }
        }
        level.kept.push_back(kid);
        enter(kid);
    }
    return pages;
}

} // namespace

bool cut_page_tree_loops(QPDF& qpdf) {
    QPDFObjectHandle root = qpdf.getRoot().getKey("/Pages");
    if (!root.isDictionary() || !root.getKey("/Kids").isArray()) {
        return false;
    }
    // Other readers find a file's pages by the root's /Count: a node listed again is listed again where
    // the count holds its pages too, and left out where the count holds them once.
    bool cut = false;
    const std::size_t once = walk_tree(qpdf, root, false, false, cut);
    const std::size_t again = walk_tree(qpdf, root, true, false, cut);
    QPDFObjectHandle count = root.getKey("/Count");
    const bool repeat =
        again != once && count.isInteger() && count.getIntValue() == static_cast<long long>(again);
    walk_tree(qpdf, root, repeat, true, cut);
    if (cut) {
        pages_under(root, true, cut);
    }
    return cut;
}

void read_rewritten(QPDF& source, QPDF& into, std::shared_ptr<Buffer>& copy, const std::string& name,
                    const std::string& password) {
    QPDFWriter writer(source);
    writer.setOutputMemory();
    writer.write();
    copy = writer.getBufferSharedPointer();
    into.setSuppressWarnings(true);
    into.processMemoryFile(name.c_str(), reinterpret_cast<const char*>(copy->getBuffer()), copy->getSize(),
                           password.c_str());
}

bool predictors_sane(QPDFObjectHandle stream) {
    if (!stream.isStream()) {
        return true;
    }
    QPDFObjectHandle parms = stream.getDict().getKey("/DecodeParms");
    std::vector<QPDFObjectHandle> list;
    if (parms.isArray()) {
        list = parms.getArrayAsVector();
    } else {
        list.push_back(parms);
    }
    auto number = [](QPDFObjectHandle dict, const char* key, long long fallback) {
        QPDFObjectHandle v = dict.getKey(key);
        return v.isInteger() ? v.getIntValue() : fallback;
    };
    // Any number of colours PDF allows: only the row qpdf holds twice in memory is bounded.
    constexpr double max_row_bytes = 64ll << 20;
    for (auto& p : list) {
        const long long predictor = p.isDictionary() ? number(p, "/Predictor", 1) : 1;
        if (predictor != 2 && (predictor < 10 || predictor > 15)) {
            continue; // no predictor qpdf applies
        }
        const long long columns = number(p, "/Columns", 1);
        const long long colors = number(p, "/Colors", 1);
        const long long bits = number(p, "/BitsPerComponent", 8);
        if (columns < 1 || colors < 1 || bits < 1 || bits > 64 ||
            double(columns) * double(colors) * double(bits) / 8 > max_row_bytes) {
            return false;
        }
    }
    return true;
}

namespace {

// The node's entry as a dictionary, or null.
QPDFObjectHandle dictionary_at(QPDFObjectHandle node, const char* key) {
    QPDFObjectHandle v = node.getKey(key);
    return v.isDictionary() ? v : QPDFObjectHandle::newNull();
}

} // namespace

int cut_field_tree(QPDF& qpdf, const std::vector<QPDFObjectHandle>& pages) {
    int cuts = 0;
    std::vector<QPDFObjectHandle> roots;
    QPDFObjectHandle fields = qpdf.getRoot().getKey("/AcroForm").getKey("/Fields");
    if (fields.isArray()) {
        roots = fields.getArrayAsVector();
    }
    for (QPDFObjectHandle page : pages) {
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray()) {
            continue;
        }
        for (auto& annot : annots.aitems()) {
            if (!annot.isDictionary()) {
                continue;
            }
            // Up: a /Parent chain that loops or runs deeper than the limit is cut where it does.
            std::set<QPDFObjGen> chain;
            QPDFObjectHandle node = annot;
            for (int depth = 0;; ++depth) {
                QPDFObjectHandle parent = dictionary_at(node, "/Parent");
                if (parent.isNull()) {
                    break;
                }
                if (node.isIndirect()) {
                    chain.insert(node.getObjGen());
                }
                if (depth >= max_field_depth || (parent.isIndirect() && chain.count(parent.getObjGen()))) {
                    node.removeKey("/Parent");
                    ++cuts;
                    break;
                }
                node = parent;
            }
            roots.push_back(node);
        }
    }
    // Down: a kid reached a second time or deeper than the limit is taken out of its /Kids.
    std::set<QPDFObjGen> seen;
    std::vector<std::pair<QPDFObjectHandle, int>> pending;
    for (auto& root : roots) {
        if (root.isDictionary() && (!root.isIndirect() || seen.insert(root.getObjGen()).second)) {
            pending.emplace_back(root, 0);
        }
    }
    while (!pending.empty()) {
        auto [node, depth] = std::move(pending.back());
        pending.pop_back();
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (!kids.isArray()) {
            continue;
        }
        for (int i = kids.getArrayNItems() - 1; i >= 0; --i) {
            QPDFObjectHandle kid = kids.getArrayItem(i);
            const bool again = kid.isIndirect() && !seen.insert(kid.getObjGen()).second;
            if (again || depth >= max_field_depth) {
                kids.eraseItem(i);
                ++cuts;
            } else if (kid.isDictionary()) {
                pending.emplace_back(kid, depth + 1);
            }
        }
    }
    return cuts;
}

int cut_field_tree(QPDF& qpdf) {
    return cut_field_tree(qpdf, qpdf.getAllPages());
}

} // namespace pdf::internal
