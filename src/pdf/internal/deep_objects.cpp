/*
 * Walks the objects below a page depth first, on a stack of its own in place of recursion, and
 * measures from the bottom up how long a chain a copy would follow. Where that length reaches
 * `step`, the object is copied ahead and counting starts again above it. The lengths are kept
 * between calls, so objects shared by several pages are walked once.
 */
#include "pdf/internal/deep_objects.h"

#include <algorithm>
#include <set>
#include <vector>

namespace pdf::internal {

namespace {

const std::string type_key = "/Type", parent_key = "/Parent";

// Objects qpdf's page copy does not enter: the page tree and other pages.
bool left_alone(QPDFObjectHandle object, bool top) {
    if (!object.isDictionary()) {
        return false;
    }
    QPDFObjectHandle type = object.getKey(type_key);
    return type.isNameAndEquals("/Pages") || (!top && type.isNameAndEquals("/Page"));
}

// The indirect objects that `object` refers to, through the arrays and dictionaries it holds directly.
std::vector<QPDFObjectHandle> references(QPDFObjectHandle object) {
    std::vector<QPDFObjectHandle> out;
    // Of a stream only the dictionary can hold references. Direct containers wait in `pending`, so
    // their nesting costs no recursion here either.
    std::vector<QPDFObjectHandle> pending{object.isStream() ? object.getDict() : object};
    const bool page = object.isDictionary() && object.getKey(type_key).isNameAndEquals("/Page");
    while (!pending.empty()) {
        QPDFObjectHandle value = pending.back();
        pending.pop_back();
        if (value.isArray()) {
            for (auto& item : value.aitems()) {
                (item.isIndirect() ? out : pending).push_back(item);
            }
        } else if (value.isDictionary()) {
            for (auto& [key, item] : value.ditems()) {
                // A page's parent leads into the page tree, not to its content.
                if (page && key == parent_key) {
                    continue;
                }
                (item.isIndirect() ? out : pending).push_back(item);
            }
        }
    }
    return out;
}

} // namespace

void ChainedObjects::prepare(QPDFObjectHandle page) {
    struct Frame {
        QPDFObjectHandle object;
        std::vector<QPDFObjectHandle> below;
        std::size_t next = 0;
        int levels = 0;
    };
    std::vector<Frame> stack;
    // The objects now on the stack: a reference back to one of them is a cycle and is not entered
    // again.
    std::set<QPDFObjGen> walking;
    const auto enter = [&](QPDFObjectHandle object) {
        walking.insert(object.getObjGen());
        stack.push_back({object, references(object), 0, 0});
    };
    enter(page);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next < f.below.size()) {
            QPDFObjectHandle next = f.below[f.next++];
            const QPDFObjGen id = next.getObjGen();
            if (const auto done = levels_.find(id); done != levels_.end()) {
                f.levels = std::max(f.levels, done->second + 1);
            } else if (!walking.count(id) && !next.isNull() && !left_alone(next, false)) {
                // This may move the frames in memory, so `f` must not be used after it.
                enter(next);
            }
            continue;
        }
        Frame done = std::move(stack.back());
        stack.pop_back();
        walking.erase(done.object.getObjGen());
        int levels = done.levels;
        // With 2500 objects in one chain under the page, the 1001st and the 2001st from the bottom
        // are copied, and the page ends with 500 levels. The page itself, last on the stack, is
        // left to the caller's addPage.
        if (levels >= step && !stack.empty()) {
            out_.copyForeignObject(done.object); // its copy now ends a later copy's walk at once
            levels = 0;
        }
        levels_[done.object.getObjGen()] = levels;
        if (!stack.empty()) {
            stack.back().levels = std::max(stack.back().levels, levels + 1);
        }
    }
}

} // namespace pdf::internal
