/*
 * Walks the page tree and the outline with a stack of pending nodes instead of recursion, so deep
 * nesting in a file cannot exhaust the call stack. The object numbers already seen end both walks
 * on a loop: a page tree node met again is skipped, an outline item met again fails the check.
 */
#include "pdf/page_tree.h"

#include <set>
#include <utility>
#include <vector>

namespace pdf::internal {

bool page_tree_depth_ok(QPDF& qpdf) {
    std::vector<std::pair<QPDFObjectHandle, int>> pending = {{qpdf.getRoot().getKey("/Pages"), 0}};
    std::set<QPDFObjGen> seen;
    while (!pending.empty()) {
        auto [node, depth] = std::move(pending.back());
        pending.pop_back();
        if (!node.isDictionary() || (node.isIndirect() && !seen.insert(node.getObjGen()).second)) {
            continue;
        }
        // The /Pages root has depth 0, so a node exactly max_page_tree_depth levels below it still
        // passes.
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

bool outline_is_tree(QPDF& qpdf) {
    std::vector<QPDFObjectHandle> pending = {qpdf.getRoot().getKey("/Outlines").getKey("/First")};
    std::set<QPDFObjGen> seen;
    while (!pending.empty()) {
        QPDFObjectHandle item = std::move(pending.back());
        pending.pop_back();
        // A missing /Next or /First arrives here as null and ends its branch.
        if (!item.isDictionary()) {
            continue;
        }
        if (item.isIndirect() && !seen.insert(item.getObjGen()).second) {
            return false;
        }
        pending.push_back(item.getKey("/Next"));
        pending.push_back(item.getKey("/First"));
    }
    return true;
}

} // namespace pdf::internal
