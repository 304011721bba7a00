// The outline of the output: the imports whose outlines it takes, and the order of their top-level entries.
#include "pdf/internal/document_import.h"

#include <climits>
#include <queue>
#include <unordered_map>

namespace pdf {

namespace internal {

std::vector<OutlineTop> ordered_outline(const OutputDocument& d) {
    std::unordered_map<int, int> place; // page object -> place in the output
    for (std::size_t i = 0; i < d.pages.size(); ++i) {
        place.emplace(d.pages[i].object, static_cast<int>(i));
    }
    const auto place_of = [&](int object) {
        const auto it = place.find(object);
        return it == place.end() ? -1 : it->second;
    };
    // Each import's entries in their order, each with the place of the page it leads to; one that leads
    // nowhere goes with the entry before it, or, first, with the import's first page.
    std::map<int, std::vector<std::pair<int, const OutlineTop*>>> groups;
    for (const OutlineTop& top : d.outline) {
        auto& group = groups[top.group];
        int key = place_of(top.page);
        if (key < 0) {
            if (!group.empty()) {
                key = group.back().first;
            } else {
                key = INT_MAX;
                for (const auto& [source, object] : d.file_imports[top.group].pages) {
                    if (const int p = place_of(object); p >= 0) {
                        key = std::min(key, p);
                    }
                }
            }
        }
        group.emplace_back(key, &top);
    }
    // Merged: the entry that leads to the earliest page next, of the earlier import where two lead there.
    using head = std::tuple<int, int, std::size_t>; // key, group, index in the group
    std::priority_queue<head, std::vector<head>, std::greater<>> heads;
    for (const auto& [group, entries] : groups) {
        heads.emplace(entries.front().first, group, 0);
    }
    std::vector<OutlineTop> ordered;
    ordered.reserve(d.outline.size());
    while (!heads.empty()) {
        const auto [key, group, index] = heads.top();
        heads.pop();
        const auto& entries = groups[group];
        ordered.push_back(*entries[index].second);
        if (index + 1 < entries.size()) {
            heads.emplace(entries[index + 1].first, group, index + 1);
        }
    }
    return ordered;
}

} // namespace internal

Status Document::import_outline() {
    internal::Engine& e = *engine_;
    if (!e.doc) {
        return Status(Code::no_document);
    }
    if (!e.current()) {
        return Status(Code::no_import_file);
    }
    auto& imports = e.doc->parts[e.current_file].imports;
    for (const int index : imports) {
        const auto& import = e.doc->file_imports[index];
        if (import.selective && !import.done) {
            return {};
        }
    }
    imports.push_back(static_cast<int>(e.doc->file_imports.size()));
    e.doc->file_imports.push_back({e.current_file, {}, false, true});
    e.current()->referenced = true;
    return {};
}

} // namespace pdf
