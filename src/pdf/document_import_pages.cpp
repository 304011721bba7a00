// Whole-page imports of pdf::Document: the pages of import files copied into the output as they stand.
#include "pdf/internal/document_import.h"

#include <climits>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace pdf {

namespace internal {

// Looks a page up among the copies planned for one group, and gives null both when the group has
// no plan and when the page is not in it. The pointer reaches into `group_targets`, so it must not
// be kept past the clearing in `flush_file`.
const Engine::CopyTarget* Engine::group_target(int group, QPDFObjGen page) const {
    const auto in_group = group_targets.find(group);
    if (in_group == group_targets.end()) {
        return nullptr;
    }
    const auto it = in_group->second.find(page);
    return it == in_group->second.end() ? nullptr : &it->second;
}

// Tells three cases apart: no value means `id` is no page of the file, the text "null" means a
// page that has no copy in the output, and "12 0 R" names the copy. The lookups go from the
// narrowest scope to the widest, so their order decides which of several copies a reference
// reaches.
std::optional<std::string> Engine::page_reference(int file, QPDFObjGen id, int group) const {
    if (!files[file]->pages.contains(id)) {
        return std::nullopt;
    }
    const auto ref = [](int object) { return std::to_string(object) + " 0 R"; };
    // A page imported twice, as objects 10 and 20, has 10 in `page_targets`. While 20 is being
    // written, the override makes references from its annotations back to their own page give 20.
    if (page_override && page_override->first == id) {
        return ref(page_override->second);
    }
    if (const CopyTarget* t = group_target(group, id)) {
        return ref(t->object);
    }
    // Keeps references within one import of a whole file: if a page was also imported alone
    // before, its first copy would otherwise win over the batch's own.
    if (batch_targets) {
        if (const auto it = batch_targets->find(id); it != batch_targets->end()) {
            return ref(it->second);
        }
    }
    if (const auto it = page_targets.find(id); it != page_targets.end()) {
        return ref(it->second);
    }
    return std::string("null");
}

// Made at first use and then kept for the document, so objects shared by pages written at
// different times go through one copier. The callbacks hold `this` and the file's index, so
// neither may change while the copier lives.
ObjectCopier& Engine::copier(int file) {
    auto& slot = doc->copiers[file];
    if (!slot) {
        // The tables behind `page_reference` are read when a reference is met, not when the copier
        // is made. They must therefore be filled before anything is copied, as `write_pages` does.
        auto lookup = [this, file](QPDFObjGen id) { return page_reference(file, id, shared_group); };
        auto copied = [this, file](QPDFObjectHandle object, int number) {
            if (is_layer(object)) {
                note_layer(file, object, number);
            }
        };
        auto mend = [this, file](QPDFObjGen original, QPDFObjectHandle& object) {
            mend_copied(file, shared_group, original, object);
        };
        slot = std::make_unique<ObjectCopier>(*doc->writer, lookup, copied, mend);
        if (files[file]->attachments_locked) {
            slot->leave_out_embedded_files();
        }
        // The group copiers write no streams: this one writes every stream of the file.
        slot->when_left_empty([this, file](RepairKind kind) { note_repair(file, 0, kind); });
    }
    return *slot;
}

// Each group other than the shared one has a copier of its own on top of the file's copier,
// because the same annotation copied for two groups may have to point to two different pages. Only
// the page lookup and the mending are given the group's number.
ObjectCopier& Engine::group_copier(int file, int group) {
    ObjectCopier& shared = copier(file);
    if (group == shared_group) {
        return shared;
    }
    auto& slot = doc->group_copiers[{file, group}];
    if (!slot) {
        slot = std::make_unique<ObjectCopier>(
            shared, [this, file, group](QPDFObjGen id) { return page_reference(file, id, group); },
            [this, file, group](QPDFObjGen original, QPDFObjectHandle& object) {
                mend_copied(file, group, original, object);
            });
    }
    return *slot;
}

// Builds the page dictionary as text and writes it under the object number reserved at import.
// Inherited attributes are put on the page itself, since its new /Parent is the output's page tree
// and not the nodes it inherited from.
Status Engine::write_imported_page(ImportedPage& out) {
    return guarded([&]() -> Status {
        ImportFileData& file = *files[out.file];
        QPDFObjectHandle page = file.pages[out.source_page];
        ObjectCopier& shared = copier(out.file);
        // Entries not copied as they stand. Most are written separately in this method; /B,
        // /StructParents and /Thumb are not written again.
        static const std::set<std::string> skipped = {"/Type",          "/Parent",    "/Annots",   "/B",
                                                      "/StructParents", "/Thumb",     "/MediaBox", "/CropBox",
                                                      "/Rotate",        "/Resources", "/Contents"};
        // The page's entries copied once, for the entries kept and the attributes it holds itself.
        std::map<std::string, QPDFObjectHandle> entries = page.getDictAsMap();
        std::string dict = "<< /Type /Page /Parent " + std::to_string(doc->pages_object) + " 0 R";
        for (auto& [key, value] : entries) {
            if (!skipped.count(key) && !value.isNull()) {
                dict += ' ';
                internal::append_name(dict, key);
                dict += ' ';
                shared.append_text(dict, value);
            }
        }
        // One stream is referred to directly and several become an array in their old order, which
        // matters because a page's streams run on as one content. With none, /Contents is left
        // out, which makes a blank page.
        if (auto streams = content_streams(file, page, nullptr); streams.size() == 1) {
            dict += " /Contents ";
            shared.append_text(dict, streams[0]);
        } else if (!streams.empty()) {
            dict += " /Contents [";
            for (auto& stream : streams) {
                shared.append_text(dict, stream);
                dict += ' ';
            }
            dict += "]";
        }
        static const std::string parent_key = "/Parent";
        const bool stream = page.isStream();
        const auto parent = entries.find(parent_key);
        // A page without the attribute inherits what its parent's walk up the tree finds, the same for every
        // page of that node (a loop back to the page ends that walk where it would end the page's own).
        const bool shared_parent = !stream && page.isIndirect() && parent != entries.end() &&
                                   parent->second.isIndirect() &&
                                   parent->second.getObjGen() != page.getObjGen();
        // The page's own value comes first, and a null counts as absent. Otherwise the answer is
        // kept by parent and key: 500 pages under one node that all lack /Resources walk up the
        // tree once for it.
        auto attribute = [&](const std::string& key) {
            if (const auto it = entries.find(key); it != entries.end() && !it->second.isNull() && !stream) {
                return it->second;
            }
            // A direct parent has no object number of its own, so two such parents would fall on
            // the same key. These pages make the walk themselves.
            if (!shared_parent) {
                return inherited_attribute(page, key);
            }
            auto [slot, fresh] = file.inherited.try_emplace({parent->second.getObjGen(), key});
            // Tests whether the slot is new, not what it holds, so an attribute found nowhere is
            // remembered as well.
            if (fresh) {
                slot->second = inherited_attribute(page, key);
            }
            return slot->second;
        };
        // Taken from the import entry, where a page without a usable box was given the default, so
        // the page has a /MediaBox even if the source had none.
        dict += " /MediaBox " + rect_text(out.media);
        static const std::array<std::string, 3> attributes = {"/CropBox", "/Rotate", "/Resources"};
        for (const std::string& key : attributes) {
            if (QPDFObjectHandle v = attribute(key); !v.isNull()) {
                dict += ' ';
                dict += key;
                dict += ' ';
                shared.append_text(dict, v);
            }
        }
        QPDFObjectHandle annots = page.getKey("/Annots");
        std::vector<QPDFObjectHandle> copied;
        if ((import_flags & import_everything) && annots.isArray() && annots.getArrayNItems() > 0) {
            ObjectCopier* c = &group_copier(out.file, out.group);
            // Both must be set before the first annotation is copied: `map_link` reads
            // `copy_group` to choose a link's target, and `page_reference` reads `page_override`.
            copy_group = out.group;
            page_override = std::make_pair(page.getObjGen(), out.object);
            dict += " /Annots [";
            for (auto& annot : annots.aitems()) {
                if (annot.isDictionary()) {
                    dict += copy_annotation(*c, file, annot) + " ";
                    copied.push_back(annot);
                }
            }
            dict += "]";
        }
        const auto page_actions = entries.find("/AA");
        note_actions(out.file,
                     page_actions == entries.end() ? QPDFObjectHandle::newNull() : page_actions->second,
                     copied);
        dict += " >>";
        const Status s = doc->writer->write_object(out.object, dict);
        // Put back before the status is looked at, so that a failed write does not leave this
        // page's override to the next one.
        page_override.reset();
        copy_group = -1;
        if (!s) {
            return s;
        }
        // Set only after the write succeeded; `write_pages` passes over written pages when the
        // file is flushed again. Group copiers are not flushed here but in `flush_file`.
        out.written = true;
        return shared.flush();
    });
}

// Enters all pages of the file in the tables before writing the first, so a link on page 1 to page
// 5 finds the number of page 5 though that page is not written yet.
Status Engine::write_pages(int file) {
    const OutputDocument::FilePart& part = doc->parts[file];
    for (const int imported : part.imported) {
        const ImportedPage& entry = doc->imported_pages[imported];
        // `emplace` keeps what is there: of a page imported as 10 and later as 20, links from
        // elsewhere go to 10.
        page_targets.emplace(files[file]->pages.id(entry.source_page), entry.object);
    }
    // A page that is in the output only laid out: links go to the first page it was laid out on.
    for (const int laid_out : part.laid_out) {
        const LaidOutPage& out = doc->laid_out[laid_out];
        const QPDFObjGen id = files[file]->pages.id(out.source_page);
        // Comes after the whole pages, so a whole copy wins over a laid-out one. The matrix is
        // kept only if this page became the target, as `map_link` uses it to move the link's
        // coordinates.
        if (page_targets.emplace(id, out.page_object).second) {
            laid_out_targets.emplace(id, out.matrix);
        }
    }
    Status result = guarded([&]() -> Status {
        plan_copies(file);
        return {};
    });
    for (const int imported : part.imported) {
        if (!result) {
            break;
        }
        ImportedPage& entry = doc->imported_pages[imported];
        if (!entry.written) {
            // Points to the batch's page map only while one of its pages is written. A page
            // imported alone has batch -1 and sees no batch.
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
        result = write_laid_out(file);
    }
    return result;
}

// Writes what the document uses of one file, in a fixed order: pages, group copiers, the file's
// copier, layers and output intent, then outlines. A failure skips the later steps, but the tables
// are still cleared.
Status Engine::flush_file(int file) {
    if (!doc) {
        return {};
    }
    // What is written of a file read in part is copied from the whole of it.
    if (const ImportFileData& f = *files[file];
        f.partly && (f.pages_document == doc->serial || f.forms_document == doc->serial)) {
        if (Status s = read_whole(file); !s) {
            return s;
        }
    }
    if (doc->page) {
        laid_out_in_units(doc->page->object, page_unit(doc->page->media));
    }
    // The tables are keyed by object number, and two files may both have a page 5 0, so nothing
    // may stay from one file to the next.
    page_targets.clear();
    laid_out_targets.clear();
    Status result;
    // Only a file whose pages are in the document, whole or laid out, has pages to write: a file of which
    // only forms were placed is not looked for among every page of the document.
    if (files[file]->pages_document == doc->serial) {
        result = write_pages(file);
    }
    // The groups' own copiers go last: what they copied of the file's streams is written by its copier.
    for (auto it = doc->group_copiers.lower_bound({file, INT_MIN});
         result && it != doc->group_copiers.end() && it->first.first == file; ++it) {
        result = guarded([&]() { return it->second->flush(); });
    }
    if (result) {
        result = guarded([&]() { return copier(file).flush(); });
    }
    if (result) {
        result = guarded([&]() { return read_layers(file); });
    }
    if (result) {
        result = guarded([&]() { return note_output_intent(file); });
    }
    // The outlines belong to no group. With these tables empty, page references copied for them
    // fall through to `page_targets`, which is therefore cleared only after the outlines.
    group_targets.clear();
    group_left_out.clear();
    shared_group = 0;
    if (result) {
        for (const int index : doc->parts[file].imports) {
            FileImport& import = doc->file_imports[index];
            if (!import.done) {
                import.done = true;
                // For pages imported one by one, the outline may lead to any page of the file that
                // has a copy, laid-out ones included. A whole-file import keeps the map
                // `add_imported` filled, so its outline leads to its own copies.
                if (import.selective) {
                    import.pages = page_targets;
                }
                if (Status s = write_outline(file, import); !s) {
                    result = s;
                    break;
                }
            }
        }
    }
    page_targets.clear();
    laid_out_targets.clear();
    // What was written of the file's pages was read from it now.
    return unless_misread(*files[file], result);
}

} // namespace internal

using internal::check_content;
using internal::check_pages;
using internal::default_media;
using internal::Engine;
using internal::guarded;
using internal::ImportFileData;
using internal::page_box;
using internal::unless_misread;

namespace {

// Checks in order and reports the first failure. The scale is compared exactly, so any factor but
// 1.0 is refused.
Status import_checks(Engine& e, double sx, double sy) {
    if (!e.doc) {
        return Status(Code::no_document);
    }
    if (!e.current_as_read()) {
        return Status(Code::no_import_file);
    }
    if (sx != 1.0 || sy != 1.0) {
        return Status(Code::not_supported, "scaled page import");
    }
    return {};
}

// Only records the page, given from 0, and reserves its object number; `write_pages` writes it
// later. Other lists refer to the entry by its index in `imported_pages`, so entries must not be
// removed or reordered.
void add_imported(Engine& e, int page, int batch) {
    ImportFileData& file = *e.files[e.current_file];
    internal::ImportedPage entry;
    entry.file = e.current_file;
    entry.source_page = page;
    entry.object = e.doc->writer->reserve_object();
    entry.batch = batch;
    entry.media = page_box(file.pages[page], Box::media).value_or(default_media);
    e.doc->imported_pages.push_back(entry);
    e.doc->parts[e.current_file].imported.push_back(static_cast<int>(e.doc->imported_pages.size() - 1));
    file.gives_pages_to(e.doc->serial);
    e.doc->last_size = {entry.media.width(), entry.media.height()};
    e.doc->pages.push_back({entry.object, static_cast<int>(e.doc->imported_pages.size() - 1)});
    if (batch >= 0) {
        // If the file lists the same page object twice, the first copy stays the batch's target.
        e.doc->file_imports[batch].pages.emplace(file.pages.id(page), entry.object);
    }
    e.note_restrictions(e.current_file);
    if (e.import_flags & import_everything) {
        static_cast<void>(e.labels_of(e.current_file));
    }
}

} // namespace

Status Document::import_pdf_page(int page, double scale_x, double scale_y) {
    Engine& e = *engine_;
    if (Status s = import_checks(e, scale_x, scale_y); !s) {
        return s;
    }
    const auto file = e.current_with_page(page);
    if (!file) {
        return file.status;
    }
    if (page < 1 || page > static_cast<int>(file.value->pages.size())) {
        return Status(Code::page_out_of_range, std::to_string(page));
    }
    ImportFileData& source = *file.value;
    // Checked before the open page is ended, so a page that is refused leaves the document as it
    // was. The status may also carry a warning that does not stop the import, and it is returned
    // at the end.
    const Status content = unless_misread(source, guarded([&]() { return check_content(source, page - 1); }));
    if (!content) {
        return content;
    }
    if (Status s = e.end_page(); !s) {
        return s;
    }
    return guarded([&]() -> Status {
        add_imported(e, page - 1, -1);
        e.note_content(e.current_file, page - 1);
        return content;
    });
}

// Reads ahead for speed only, and the sole error it reports is a missing import file. Of pages 0,
// 3 and 9 of a five-page file, only index 2 is passed on, and not even that if it was checked
// before.
Status Document::read_pages_ahead(const std::vector<int>& pages) {
    Engine& e = *engine_;
    ImportFileData* file = e.current();
    if (!file) {
        return Status(Code::no_import_file);
    }
    std::vector<int> indices;
    indices.reserve(pages.size());
    for (const int page : pages) {
        if (page >= 1 && page <= static_cast<int>(file->pages.size()) &&
            !file->checked_pages.count(page - 1)) {
            indices.push_back(page - 1);
        }
    }
    // What cannot be read now is read, and told, by the import of its page.
    static_cast<void>(guarded([&]() -> Status {
        check_pages(*file, indices);
        return {};
    }));
    return {};
}

Status Document::import_pdf_file(int dest, double scale_x, double scale_y) {
    Engine& e = *engine_;
    if (Status s = import_checks(e, scale_x, scale_y); !s) {
        return s;
    }
    // Pages can only be appended: when `page_count()` is 4, 5 is the one place accepted.
    if (dest != page_count() + 1) {
        return Status(Code::not_supported, "pages go after the last page");
    }
    Status content; // the first page's warning, with the count of pages that have one
    int warned = 0;
    if (Status s = unless_misread(*e.current(), guarded([&]() -> Status {
            check_pages(*e.current(), 0, static_cast<int>(e.current()->pages.size()));
            return {};
        }));
        !s) {
        return s;
    }
    // Every page is checked before any is added, so one unreadable page means that none of the
    // file is imported.
    for (int p = 0; p < static_cast<int>(e.current()->pages.size()); ++p) {
        const Status s = guarded([&]() { return check_content(*e.current(), p); });
        if (!s) {
            return s;
        }
        // The count rises only for pages with a warning, and the first warning is kept. With four
        // such pages the detail ends in "(and 3 more pages)".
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
            // The import must exist before the loop, since `add_imported` enters each page in its
            // map. Without `import_everything` the batch stays -1, and no outline is written for
            // this import.
            e.doc->file_imports.push_back({e.current_file, {}, false});
            e.current()->referenced = true;
            batch = static_cast<int>(e.doc->file_imports.size() - 1);
            e.doc->parts[e.current_file].imports.push_back(batch);
        }
        const int count = static_cast<int>(e.current()->pages.size());
        for (int p = 0; p < count; ++p) {
            add_imported(e, p, batch);
            e.note_content(e.current_file, p);
        }
        return content;
    });
}

} // namespace pdf
