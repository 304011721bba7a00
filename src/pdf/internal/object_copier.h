// Copies objects of an import file into the output document.
//
// One copier serves one import file in one output document: each foreign object is written once, under a
// number of the output, however often it is referred to. Streams are copied as their raw (still encoded)
// bytes with their filters, never decoded. References to pages of the source are not followed: the page
// lookup decides what they become (an output page, or null).
#pragma once

#include "pdf/internal/writer.h"
#include "pdf/status.h"
#include "pdf/types.h"

#include <functional>
#include <map>
#include <optional>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

namespace pdf::internal {

// A name of qpdf's ("/Name", escapes undone) as PDF text.
std::string name_text(const std::string& name);
// The same, appended to `out`.
void append_name(std::string& out, const std::string& name);

// An optional content group (a layer): the copies of one file's objects share it, since a layer copied
// twice would be two layers to a reader.
bool is_layer(QPDFObjectHandle object);

class ObjectCopier {
public:
    // The output reference text ("12 0 R" or "null") for a page of the source; nothing for other objects.
    using PageLookup = std::function<std::optional<std::string>(QPDFObjGen)>;
    // Called once for every copied indirect object with its output number.
    using CopiedHook = std::function<void(QPDFObjectHandle, int)>;
    // Called for every dictionary as it is written, with the id of the source object it stands for; may
    // put a changed copy in its place.
    using MendHook = std::function<void(QPDFObjGen, QPDFObjectHandle&)>;

    ObjectCopier(Writer& out, PageLookup pages, CopiedHook copied = {}, MendHook mend = {});

    // A copier whose dictionaries and arrays are copied afresh while streams and layers are shared with
    // `base` (pages copied more than once keep their own annotations and fields), its references to pages
    // given by `pages`.
    ObjectCopier(ObjectCopier& base, PageLookup pages, MendHook mend = {});

    // The output number of indirect object `object`, copied when first asked.
    int reference(QPDFObjectHandle object);

    // Copies `replacement` (a direct value) as the output object standing for `original`.
    int reference_replaced(QPDFObjectHandle original, QPDFObjectHandle replacement);

    // True when `object` was copied already.
    bool copied(QPDFObjGen id) const { return map_.count(id) != 0; }
    std::optional<int> number(QPDFObjGen id) const;

    // The PDF text of a value, with references mapped to the output.
    std::string text(QPDFObjectHandle value);
    // The same, appended to `out`.
    void append_text(std::string& out, QPDFObjectHandle value);

    // Writes every object copied since the last flush. Streams that cannot be read are written empty and
    // reported as `repaired`, and each is told to the hook set by when_left_empty.
    Status flush();

    // The embedded files of the source are encrypted with a password it was read without: they are
    // written empty as streams that cannot be read are.
    void leave_out_embedded_files() { embedded_files_locked_ = true; }

    // Called for every stream a flush writes empty: `attachments_left_empty` for an embedded file left out
    // (leave_out_embedded_files), `data_left_empty` for any other.
    using LeftEmptyHook = std::function<void(RepairKind)>;
    void when_left_empty(LeftEmptyHook hook) { left_empty_ = std::move(hook); }

private:
    // `top`: write the value itself even when it is an indirect object.
    void append(std::string& out, QPDFObjectHandle& value, bool top = false);

    Writer& out_;
    ObjectCopier* base_ = nullptr;
    PageLookup pages_;
    CopiedHook copied_;
    MendHook mend_;
    LeftEmptyHook left_empty_;
    std::map<QPDFObjGen, int> map_;
    struct Queued {
        QPDFObjectHandle object;
        int number = 0;
        QPDFObjGen original; // the source object it stands for
    };
    std::vector<Queued> queue_;
    std::string raw_; // a stream's raw data on its way out
    bool embedded_files_locked_ = false;
};

} // namespace pdf::internal
