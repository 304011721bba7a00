// Annotations, links, form fields and outlines of imported pages, their destinations mapped to the pages
// copied.
#include "pdf/internal/document_import.h"
#include "pdf/internal/page_tree.h"

#include <functional>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>

namespace pdf::internal {

QPDFObjectHandle explicit_destination(ImportFileData& file, QPDFObjectHandle dest) {
    QPDFObjectHandle found;
    try {
        if (dest.isName()) {
            QPDFObjectHandle dests = file.qpdf->getRoot().getKey("/Dests");
            if (dests.isDictionary()) {
                found = dests.getKey(dest.getName());
            }
        } else if (dest.isString()) {
            if (!file.named_destinations_read) {
                file.named_destinations_read = true;
                QPDFObjectHandle tree = file.qpdf->getRoot().getKey("/Names").getKey("/Dests");
                if (tree.isDictionary()) {
                    // Not mended in place: the source stays as it was read.
                    file.named_destinations =
                        std::make_shared<QPDFNameTreeObjectHelper>(tree, *file.qpdf, false);
                }
            }
            if (file.named_destinations) {
                file.named_destinations->findObject(dest.getUTF8Value(), found);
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
            // A named destination is written as the page it names: the output has no name tree for it.
            QPDFObjectHandle page_dest = explicit_destination(file, dest);
            const QPDFObjGen target = page_dest.isArray() && page_dest.getArrayNItems() > 0
                                          ? page_dest.getArrayItem(0).getObjGen()
                                          : QPDFObjGen();
            const bool kept = page_targets.count(target) || (batch_targets && batch_targets->count(target));
            if (!kept) {
                QPDFObjectHandle copy = annot.shallowCopy();
                copy.removeKey("/Dest");
                if (go_to) {
                    copy.removeKey("/A");
                }
                c.reference_replaced(annot, copy);
            } else if (!dest.isArray()) {
                QPDFObjectHandle copy = annot.shallowCopy();
                if (go_to) {
                    QPDFObjectHandle go = action.shallowCopy();
                    go.replaceKey("/D", page_dest);
                    copy.replaceKey("/A", go);
                } else {
                    copy.replaceKey("/Dest", page_dest);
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
            QPDFObjectHandle dest = item.getObjectHandle().getKey("/Dest");
            if (QPDFObjectHandle action = item.getObjectHandle().getKey("/A");
                dest.isNull() && action.isDictionary() && action.getKey("/S").isNameAndEquals("/GoTo")) {
                dest = action.getKey("/D");
            }
            dest = explicit_destination(*files[file], dest);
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

} // namespace pdf::internal
