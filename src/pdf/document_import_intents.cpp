// The output intents of the import files: a PDF/X file's intent (its printing condition and profile) is
// carried into an output whose pages all come from files that share it.
#include "pdf/internal/document_import.h"
#include "pdf/internal/string_sink.h"

#include <algorithm>

namespace pdf::internal {

namespace {

// What an /OutputIntents array says, as bytes that two files share only when their intents are the same:
// each intent's entries and its profile's data. Empty for a file without intents.
std::string intent_key(QPDFObjectHandle intents) {
    std::string key;
    if (!intents.isArray()) {
        return key;
    }
    for (auto& intent : intents.aitems()) {
        if (!intent.isDictionary()) {
            continue;
        }
        for (const char* entry :
             {"/S", "/OutputCondition", "/OutputConditionIdentifier", "/RegistryName", "/Info"}) {
            key += entry;
            key += ' ';
            key += intent.getKey(entry).unparseResolved();
            key += '\n';
        }
        if (QPDFObjectHandle profile = intent.getKey("/DestOutputProfile"); profile.isStream()) {
            key += profile.getDict().getKey("/Filter").unparseResolved() + '\n';
            StringSink sink(key);
            profile.pipeStreamData(&sink, nullptr, 0, qpdf_dl_none);
        }
    }
    return key;
}

} // namespace

Status Engine::note_output_intent(int file) {
    const ImportFileData& f = *files[file];
    if (f.pages_document != doc->serial && f.forms_document != doc->serial) {
        return {};
    }
    QPDFObjectHandle intents = files[file]->qpdf->getRoot().getKey("/OutputIntents");
    std::string key = intent_key(intents);
    if (!key.empty()) {
        doc->intent_files.push_back(file);
    }
    if (doc->intent_key) {
        doc->intents_differ = doc->intents_differ || *doc->intent_key != key;
        return {};
    }
    doc->intent_key = std::move(key);
    if (doc->intent_key->empty()) {
        return {};
    }
    ObjectCopier& c = copier(file);
    doc->intent_text = c.text(intents);
    return c.flush();
}

std::string Engine::output_intents() {
    if (!doc->intents_differ) {
        return doc->intent_key && !doc->intent_key->empty() ? " /OutputIntents " + doc->intent_text : "";
    }
    if (!doc->in_memory) {
        for (const int file : doc->intent_files) {
            note_repair(file, 0, RepairKind::intent_left_out);
        }
    }
    return {};
}

} // namespace pdf::internal
