// The output intents of the import files: a PDF/X file's intent (its printing condition and profile) is
// carried into an output whose pages all come from files that share it, and with it the file's PDF/X
// identity (its version, trapping and XMP metadata) where they share that too.
#include "pdf/internal/document_import.h"
#include "pdf/internal/string_sink.h"

#include <algorithm>
#include <qpdf/QPDFCryptoProvider.hh>
#include <qpdf/QUtil.hh>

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

// The PDF/X version the XMP packet `xmp` gives (pdfxid:GTS_PDFXVersion, as an attribute or an element);
// empty for none.
std::string xmp_pdfx_version(const std::string& xmp) {
    const std::string name = "GTS_PDFXVersion";
    const std::size_t at = xmp.find(name);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t open = xmp.find_first_of("\"'>", at + name.size());
    if (open == std::string::npos) {
        return {};
    }
    const char close = xmp[open] == '>' ? '<' : xmp[open];
    const std::size_t end = xmp.find(close, open + 1);
    return end == std::string::npos ? std::string() : xmp.substr(open + 1, end - open - 1);
}

// What makes `pdf` a PDF/X file, as bytes that two files share only when they claim the same: the /Info
// entries of the version, the conformance and the trapping, and the version of its XMP metadata. Empty for
// a file that claims no PDF/X version.
std::string pdfx_key(QPDF& pdf) {
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    const auto entry = [&](const char* name) {
        return info.isDictionary() ? info.getKey(name) : QPDFObjectHandle::newNull();
    };
    const bool claimed = !entry("/GTS_PDFXVersion").isNull();
    std::string key;
    for (const char* name : {"/GTS_PDFXVersion", "/GTS_PDFXConformance", "/Trapped"}) {
        key += name;
        key += ' ' + entry(name).unparseResolved() + '\n';
    }
    std::string xmp;
    if (QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata"); metadata.isStream()) {
        static_cast<void>(decode_content(pdf, metadata, xmp));
    }
    const std::string version = xmp_pdfx_version(xmp);
    key += "XMP " + version;
    return claimed || !version.empty() ? key : std::string();
}

} // namespace

Status Engine::note_output_intent(int file) {
    const ImportFileData& f = *files[file];
    if (f.pages_document != doc->serial && f.forms_document != doc->serial) {
        return {};
    }
    QPDF& pdf = *files[file]->qpdf;
    QPDFObjectHandle intents = pdf.getRoot().getKey("/OutputIntents");
    std::string key = intent_key(intents);
    std::string pdfx = pdfx_key(pdf);
    if (!key.empty()) {
        doc->intent_files.push_back(file);
    }
    if (!pdfx.empty()) {
        doc->pdfx_files.push_back(file);
    }
    if (doc->intent_key) {
        doc->intents_differ = doc->intents_differ || *doc->intent_key != key;
        doc->pdfx_differ = doc->pdfx_differ || *doc->pdfx_key != pdfx;
        return {};
    }
    doc->intent_key = std::move(key);
    doc->pdfx_key = std::move(pdfx);
    if (doc->intent_key->empty()) {
        return {};
    }
    ObjectCopier& c = copier(file);
    doc->intent_text = c.text(intents);
    if (!doc->pdfx_key->empty()) {
        // The /Info goes as a dictionary of its own: it is written only where the identity is kept.
        if (QPDFObjectHandle info = pdf.getTrailer().getKey("/Info"); info.isDictionary()) {
            doc->pdfx_info = c.text(info.isIndirect() ? info.shallowCopy() : info);
        }
        if (QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
            metadata.isStream() && metadata.isIndirect()) {
            doc->pdfx_metadata = c.reference(metadata);
        }
    }
    return c.flush();
}

Status Engine::output_intents(std::string& catalog, std::string& trailer) {
    if (doc->intents_differ) {
        if (!doc->in_memory) {
            for (const int file : doc->intent_files) {
                note_repair(file, 0, RepairKind::intent_left_out);
            }
        }
        return {};
    }
    if (!doc->intent_key || doc->intent_key->empty()) {
        return {};
    }
    catalog += " /OutputIntents " + doc->intent_text;
    if (doc->pdfx_differ) {
        if (!doc->in_memory) {
            for (const int file : doc->pdfx_files) {
                note_repair(file, 0, RepairKind::pdfx_left_out);
            }
        }
        return {};
    }
    if (doc->pdfx_key->empty()) {
        return {};
    }
    if (doc->pdfx_metadata) {
        catalog += " /Metadata " + std::to_string(doc->pdfx_metadata) + " 0 R";
    }
    if (!doc->pdfx_info.empty()) {
        const int info = doc->writer->reserve_object();
        if (Status s = doc->writer->write_object(info, doc->pdfx_info); !s) {
            return s;
        }
        trailer += " /Info " + std::to_string(info) + " 0 R";
    }
    // A PDF/X file has a file identifier; this one is the output's own, made from what it is.
    const std::string made =
        doc->target + '\n' + std::to_string(doc->pages.size()) + '\n' + catalog + trailer;
    const std::shared_ptr<QPDFCryptoImpl> md5 = QPDFCryptoProvider::getImpl();
    md5->MD5_init();
    md5->MD5_update(reinterpret_cast<const unsigned char*>(made.data()), made.size());
    md5->MD5_finalize();
    QPDFCryptoImpl::MD5_Digest digest;
    md5->MD5_digest(digest);
    const std::string hex =
        QUtil::hex_encode(std::string(reinterpret_cast<const char*>(digest), sizeof digest));
    trailer += " /ID [<" + hex + "> <" + hex + ">]";
    return {};
}

} // namespace pdf::internal
