// Page labels of imported pages: each output page shows the label its source page has ("iii", "X-2"), and
// a page the output makes itself a number no other page shows (its place in the output where that is
// free), written as one /PageLabels number tree.
#include "pdf/internal/document_import.h"

#include <algorithm>
#include <limits>
#include <qpdf/QPDFNumberTreeObjectHelper.hh>
#include <unordered_set>

namespace pdf {

namespace internal {

namespace {

// The numbers the output gives pages of its own stay below what every reader takes as a whole number.
constexpr long long max_own_label = (1LL << 31) - 1;

// The ranges of the file's /PageLabels tree, sorted by first page; empty for none or a tree that cannot be
// read. The source is not mended in place.
std::vector<LabelRange> read_labels(ImportFileData& file) {
    std::vector<LabelRange> ranges;
    try {
        QPDFObjectHandle tree = file.qpdf->getRoot().getKey("/PageLabels");
        if (!tree.isDictionary()) {
            return ranges;
        }
        const long long pages = static_cast<long long>(file.pages.size());
        QPDFNumberTreeObjectHelper labels(tree, *file.qpdf, false);
        for (auto [key, value] : labels) {
            if (key < 0 || key >= pages || !value.isDictionary()) {
                continue;
            }
            LabelRange r;
            r.first = static_cast<int>(key);
            if (QPDFObjectHandle s = value.getKey("/S"); s.isName()) {
                const std::string name = s.getName();
                if (name == "/D" || name == "/R" || name == "/r" || name == "/A" || name == "/a") {
                    r.style = name.substr(1);
                }
            }
            if (QPDFObjectHandle p = value.getKey("/P"); p.isString()) {
                r.prefix = p.getStringValue();
            }
            // A file's /St goes on as it stands, however large: its pages keep the labels they show. Only
            // a start whose range would count past the largest whole number is held below it.
            if (QPDFObjectHandle st = value.getKey("/St"); st.isInteger()) {
                r.start = std::clamp(st.getIntValue(), 1LL, std::numeric_limits<long long>::max() - pages);
            }
            ranges.push_back(std::move(r));
        }
    } catch (std::exception&) {
        return {}; // a damaged tree: the pages show their numbers, as a viewer shows them
    }
    // A damaged tree may list keys out of order or twice: the first of a key counts.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const LabelRange& a, const LabelRange& b) { return a.first < b.first; });
    ranges.erase(std::unique(ranges.begin(), ranges.end(),
                             [](const LabelRange& a, const LabelRange& b) { return a.first == b.first; }),
                 ranges.end());
    return ranges;
}

// A page's label: the prefix and the number in the style; no style is the prefix alone.
struct Label {
    const std::string* style;
    const std::string* prefix;
    long long number;
};

const std::string decimal = "D";
const std::string none;

// Page `index` (from 0) of a file with `ranges`: its label, or, before the first range and in a file
// without labels, its page number, which is what a viewer shows for it.
Label label_in(const std::vector<LabelRange>& ranges, int index) {
    auto after = std::upper_bound(ranges.begin(), ranges.end(), index,
                                  [](int i, const LabelRange& r) { return i < r.first; });
    if (after == ranges.begin()) {
        return {&decimal, &none, index + 1LL};
    }
    const LabelRange& r = *(after - 1);
    return {&r.style, &r.prefix, r.start + (index - r.first)};
}

// The number a label reads as when it is nothing but digits ("12", a prefix "1" before the decimal 2), as
// a page the output makes itself would be numbered; none for any other label.
std::optional<long long> number_shown(const Label& label) {
    std::string text;
    if (*label.style == "D") {
        text = *label.prefix + std::to_string(label.number);
    } else if (label.style->empty()) {
        text = *label.prefix;
    }
    if (text.empty() || text.size() > 18 || text[0] == '0' ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoll(text);
}

} // namespace

const std::vector<LabelRange>& Engine::labels_of(int file) {
    ImportFileData& f = *files[file];
    if (f.partly && !f.labels && !read_whole(file)) {
        f.labels.emplace(); // its catalog is not all read: no labels rather than wrong ones
    }
    if (!f.labels) {
        f.labels = f.qpdf ? read_labels(f) : std::vector<LabelRange>();
    }
    if (doc && !f.labels->empty()) {
        doc->labelled = true;
    }
    return *f.labels;
}

Result<int> Engine::write_page_labels() {
    if (!doc->labelled) {
        return 0;
    }
    static const std::vector<LabelRange> unread;
    // The label a page takes from its file; none for a page the output made itself.
    const auto source_label = [&](const OutputPage& page) -> std::optional<Label> {
        int file = -1, index = 0;
        if (page.imported >= 0) {
            const ImportedPage& entry = doc->imported_pages[page.imported];
            file = entry.file;
            index = entry.source_page;
        } else if (auto it = doc->label_sources.find(page.object); it != doc->label_sources.end()) {
            file = it->second.first;
            index = it->second.second;
        } else {
            return std::nullopt;
        }
        const auto& labels = files[file]->labels;
        return label_in(labels ? *labels : unread, index);
    };
    // A page of its own is numbered by its place; where such a number is the label of a page taken from a
    // file, the pages of its own are numbered on from the highest number among those labels instead, so
    // that no label stands for two pages.
    std::unordered_set<long long> taken;
    long long highest = 0;
    std::vector<long long> own;
    for (std::size_t i = 0; i < doc->pages.size(); ++i) {
        if (const auto label = source_label(doc->pages[i])) {
            if (const auto n = number_shown(*label)) {
                taken.insert(*n);
                highest = std::max(highest, *n);
            }
        } else {
            own.push_back(static_cast<long long>(i) + 1);
        }
    }
    const bool on_from_highest =
        std::any_of(own.begin(), own.end(), [&](long long place) { return taken.count(place) > 0; }) &&
        highest + static_cast<long long>(own.size()) <= max_own_label;
    Writer& w = *doc->writer;
    const int object = w.reserve_object();
    if (Status s = w.begin_object(object); !s) {
        return s;
    }
    w.append("<< /Nums [");
    std::string part;
    std::optional<Label> last;
    long long own_count = 0;
    for (std::size_t i = 0; i < doc->pages.size(); ++i) {
        Label label{&decimal, &none, static_cast<long long>(i) + 1};
        if (const auto from_file = source_label(doc->pages[i])) {
            label = *from_file;
        } else if (on_from_highest) {
            label.number = highest + ++own_count;
        }
        // A range goes on while the style and prefix stay and the numbers follow each other.
        const bool goes_on = last && *last->style == *label.style && *last->prefix == *label.prefix &&
                             (label.style->empty() || label.number == last->number + 1);
        last = label;
        if (goes_on) {
            continue;
        }
        part += std::to_string(i) + " <<";
        if (!label.style->empty()) {
            part += " /S /" + *label.style;
        }
        if (!label.prefix->empty()) {
            part += " /P " + pdf_string(*label.prefix);
        }
        if (!label.style->empty() && label.number != 1) {
            part += " /St " + std::to_string(label.number);
        }
        part += " >> ";
        if (part.size() > 65536) {
            w.append(part);
            part.clear();
        }
    }
    w.append(part + "] >>");
    if (Status s = w.end_object(); !s) {
        return s;
    }
    return object;
}

} // namespace internal

Status Document::label_as_import_page(int page) {
    internal::Engine& e = *engine_;
    if (!e.doc) {
        return Status(Code::no_document);
    }
    if (!e.doc->page || e.doc->editing) {
        return Status(Code::no_page);
    }
    auto src = internal::source_page(e, page);
    if (!src) {
        return src.status;
    }
    return internal::guarded([&]() -> Status {
        if (e.import_flags & import_everything) {
            static_cast<void>(e.labels_of(e.current_file));
            e.doc->label_sources[e.doc->page->object] = {e.current_file, page - 1};
            e.current()->referenced = true;
        }
        return {};
    });
}

} // namespace pdf
