#include "pdf/internal/page_tree.h"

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
    constexpr long long max_row_bytes = 64ll << 20;
    for (auto& p : list) {
        if (!p.isDictionary() || number(p, "/Predictor", 1) <= 1) {
            continue;
        }
        const long long columns = number(p, "/Columns", 1);
        const long long colors = number(p, "/Colors", 1);
        const long long bits = number(p, "/BitsPerComponent", 8);
        const bool bits_ok = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
        if (!bits_ok || columns < 1 || colors < 1 || colors > 32 ||
            columns > max_row_bytes * 8 / (colors * bits)) {
            return false;
        }
    }
    return true;
}

} // namespace pdf::internal
