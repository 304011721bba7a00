// What the text, image and render parts of the engine use of the document.
//
// These parts implement members of pdf::Document (document_text.cpp, document_image.cpp,
// document_render.cpp) and reach the document's writer and page through `internals()`, which gives this
// interface. Everything else about pages, resources and the file layout stays with the document.
#pragma once

#include "pdf/file_stamp.h"
#include "pdf/geometry.h"
#include "pdf/internal/object_sink.h"
#include "pdf/status.h"

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <qpdf/QPDFObjGen.hh>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {
class Document;
}

namespace pdf::internal {

class ObjectIndex;
struct InheritedAttributes;

// Told about the life of output documents. Listeners are registered once for the engine object's life.
class DocumentListener {
public:
    virtual ~DocumentListener() = default;

    // A new output document was started (state of an earlier document must be forgotten).
    virtual void document_started() {}

    // The document is about to be written: the open page has ended, the page tree and trailer are not yet
    // written. Objects whose numbers were reserved (font subsets) are written through `sink` now. A failure
    // makes `close_file` fail with that status.
    virtual Status before_close(ObjectSink& /*sink*/) { return {}; }

    // The document was written or discarded.
    virtual void document_ended() {}
};

// What the import read of an import file: the whole file (nothing for a file read as needed), its size
// and its time of change when it was read, and the objects of its pages in order when it listed a plainly
// sound page tree without reading the pages (nothing otherwise), with whether they may inherit attributes
// (PlainPages::inherit) and what, where the list tells it, and where its objects lie (object_index.h).
struct FileBytes {
    std::shared_ptr<const char[]> data;
    std::size_t size = 0;
    FileStamp stamp; // the file as it was opened
    std::shared_ptr<const std::vector<QPDFObjGen>> plain_pages;
    bool pages_inherit = true;
    std::shared_ptr<const InheritedAttributes> inherited;
    std::shared_ptr<const ObjectIndex> objects;
};

// Where output page k came from when it was imported whole.
struct PageSource {
    std::string path; // the import file's path as opened
    int page = 0;     // page number in that file, from 1
    FileBytes bytes;  // while the import file is open
};

class DocumentInternals {
public:
    virtual ~DocumentInternals() = default;

    // An output document is open.
    virtual bool has_document() const = 0;

    // Changes whenever a new output document starts; handles made in one document carry it to be refused in
    // a later one.
    virtual int document_serial() const = 0;

    // The open document's object writer; null without a document. In-memory documents give a sink that
    // numbers objects and throws them away.
    virtual ObjectSink* sink() = 0;

    // Appends operators (complete lines, ending in "\n") to the current page's content.
    // in_text_object false: an open text object is closed first (ET, then the deferred transformation as
    // one cm). in_text_object true: a text object is opened (BT) when none is; call `text_object_open()`
    // before to learn whether the operators must begin with the font selection (Tf).
    // `no_page` without a drawable current page; nothing is written then.
    virtual Status append_content(std::string_view operators, bool in_text_object) = 0;

    // True while a text object is open on the current page.
    virtual bool text_object_open() const = 0;

    // Translations, rotations and matrices given since the open text object began: not yet written as cm.
    // Glyphs drawn now are placed with text matrix (position) * text_transform(). Identity when no text
    // object is open.
    virtual Matrix text_transform() const = 0;

    // Registers object `object_number` under `category` ("Font", "XObject", "ExtGState", ...) in the current
    // page's resources and gives the name to use in content ("F1"; without the slash). The same object again
    // gives the same name. `no_page` without a drawable current page.
    virtual Result<std::string> add_resource(std::string_view category, int object_number) = 0;

    // Registers a listener for the rest of the engine object's life. Not owned.
    virtual void add_listener(DocumentListener* listener) = 0;

    // For output page `page` (from 1): its source when it was imported whole, nothing for a drawn page.
    // `page_out_of_range` outside the document.
    virtual Result<std::optional<PageSource>> page_source(int page) const = 0;

    // Paths of the open import files, in opening order.
    virtual std::vector<std::string> import_file_paths() const = 0;

    // Notes that a read of the file at `path` failed as a page of it was read for the document (the
    // renderer reads the file on its own): Document::take_failed_read gives it, as it gives the import's.
    virtual void note_failed_read(const std::string& path) = 0;
};

// The interface of `document` for code that is not a member of pdf::Document (helpers of the text and
// media parts, tests of the content the engine writes).
DocumentInternals& internals_of(Document& document);

// PDF syntax shared by every writer part. Numbers: fixed-point, at most 6 fraction digits, trailing zeros
// dropped, never "-0" and never an exponent (callers refuse non-finite values before).
std::string pdf_number(double value);
// The same appended to `out`, for content built in place; a list is written with blanks between.
void append_number(std::string& out, double value);
void append_numbers(std::string& out, std::initializer_list<double> values);
void append_matrix(std::string& out, const Matrix& m); // "a b c d e f"
// The same written at `out`, for numbers below put_number_limit in size (every millionth exact there),
// with room for put_number_room characters; where the text ends.
inline constexpr double put_number_limit = 9.0e9;
inline constexpr int put_number_room = 24;
char* put_number(char* out, double value);

// A rectangle as a PDF array "[left bottom right top]".
std::string rect_text(const Rect& r);

// The largest size of a number that any reader takes: integers beyond 32 bits make a file unreadable.
constexpr double max_writable = 2147483647.0;

// True when every value is a finite number within max_writable: the check of every call that takes
// numbers, so that no number the engine writes can make its file unreadable.
bool all_writable(std::initializer_list<double> values);

// "/Name" with #xx escapes for blanks, delimiters, "#" and bytes outside 33...126.
std::string pdf_name(std::string_view name);

// A literal string "(...)" with (, ) and \ escaped and bytes outside 32...126 as octal escapes.
std::string pdf_string(std::string_view bytes);

} // namespace pdf::internal
