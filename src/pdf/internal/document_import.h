// What the import files' parts share: a source page's boxes and turn, and the reading of its content.
// Only the engine's own .cpp files include this header.
#pragma once

#include "pdf/internal/engine.h"

#include <exception>
#include <memory>
#include <optional>
#include <qpdf/QPDFObjectHandle.hh>
#include <set>
#include <string>
#include <vector>

namespace pdf::internal {

inline constexpr Rect default_media{0, 0, 612, 792};

std::optional<Rect> page_box(QPDFObjectHandle page, Box box);

// The value of a number object (an integer or a real), read with no locale: qpdf reads a real through atof,
// which stops at the point where the C library's locale writes a decimal comma.
double number_value(QPDFObjectHandle value);

// Attribute `key` of a page (/MediaBox, /CropBox, /Resources or /Rotate) as qpdf's page helper reads it:
// the page's own, or the nearest one up its /Parent chain; null when there is none.
QPDFObjectHandle inherited_attribute(QPDFObjectHandle page, const std::string& key);

// The rectangle of an array of four finite numbers, as written (not normalised); none for anything else.
std::optional<Rect> array_rect(QPDFObjectHandle value);

// The matrix of an array of six finite numbers; the identity for null (no /Matrix), none for anything else.
std::optional<Matrix> matrix_of(QPDFObjectHandle value);

int page_rotation(QPDFObjectHandle page);

// The box of the page size rule, normalised.
Rect shown_box(QPDFObjectHandle page);

// Points per unit of the page's own space: its /UserUnit where that is a positive number (a page drawn in
// units of 2 pt is twice the size its boxes give in numbers), else 1.
double user_unit(QPDFObjectHandle page);

Size shown_size(const TemplateData& t);

// The form matrix of template `t`: its source page space to the shown page, lower-left corner at (0, 0).
Matrix form_matrix(const TemplateData& t);

// Source page `page` (from 1) of the current import file.
Result<QPDFObjectHandle> source_page(const Engine& e, int page);

// The content streams of a source page that its copies hold: the stream of /Contents, or the streams of
// its array, without the objects that are no stream and the streams left out for their size. `junk` tells
// whether anything was left out.
std::vector<QPDFObjectHandle> content_streams(const ImportFileData& file, QPDFObjectHandle page, bool* junk);

// The most bytes a stream decodes to that the engine takes.
inline constexpr std::size_t max_content_bytes = std::size_t(512) << 20;

enum class Decoded { ok, undecodable, too_large };

// Appends the decoded data of a content stream and a line end to `out`, which stays within
// max_content_bytes. Filters qpdf cannot undo and data cut short are `undecodable`; predictors whose rows
// pass the row cap and data beyond max_content_bytes are `too_large`.
Decoded decode_content(QPDF& qpdf, QPDFObjectHandle stream, std::string& out);
// Whether `stream` decodes within the size limit of content (only counted, nothing kept): a form of a few
// kilobytes may inflate to gigabytes.
bool decodes_within_limit(QPDFObjectHandle stream);
// The bytes `stream` decodes to (only counted, nothing kept), or none when they pass the size limit of
// content or its predictors pass the row cap. Data that does not decode counts as far as it does.
std::optional<std::size_t> decoded_size(QPDFObjectHandle stream);

// The explicit destination that `dest`, the /Dest of a link or outline item of `file` or the /D of its
// GoTo action, stands for: the array as it stands, or the one that a name stands for in the catalogue's
// /Dests or a string in the name tree /Names /Dests. Null when there is none or it cannot be found.
QPDFObjectHandle explicit_destination(ImportFileData& file, QPDFObjectHandle dest);

// What of a page laid out with its annotations stays on the drawn page: each of `items` (the page's
// annotations with a rectangle, their rectangles in `rects`) that meets the shown box, a popup with the
// annotation it belongs to. The indirect ones that do not stay are returned.
std::set<QPDFObjGen> annotations_kept(const LaidOutPage& out, std::vector<QPDFObjectHandle>& items,
                                      const std::vector<Rect>& rects, std::vector<bool>& keep);

// The annotations of `annots` that have a rectangle, with their rectangles.
void annotations_with_rects(QPDFObjectHandle annots, std::vector<QPDFObjectHandle>& items,
                            std::vector<Rect>& rects);

// A widget or a field that is its own widget.
bool is_field(QPDFObjectHandle annot);

// Reads the content of source pages `first` to `last` (from 0, not included) that were not read yet: the
// quick way where it passes, the careful way for the rest.
void check_pages(ImportFileData& file, int first, int last);

// The same for the source pages `indices` (from 0, in range), in that order.
void check_pages(ImportFileData& file, const std::vector<int>& indices);

// Reads the content of source page `index` once: ok, or `repaired` with what was found.
Status check_content(ImportFileData& file, int index);

// What `f` gives, or `damaged` with what qpdf threw.
template <typename F>
auto guarded(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (std::exception& e) {
        return Status(Code::damaged, e.what());
    }
}

// Whether `file`, read from disk as its pages are used (a file too large to be held in memory), is no
// longer the file that was opened: its size or time of change differ, or it is gone. qpdf takes an object
// it can no longer read for null without a word, so what was read of such a file is not to be used. One
// stat; none for a file held in memory, which reads as it was opened whatever becomes of the disk's copy.
bool changed_on_disk(const ImportFileData& file);

// Why what was read of `file` is not to be used: `read_failed` when a read of it failed (qpdf takes the
// object it could not read for null, or a page without content, as it takes damage), `file_changed` when
// it changed on disk (changed_on_disk); ok otherwise. Each with the file's path.
Status misread(const ImportFileData& file);

// `r`, or what makes what was read of `file` unfit for use (misread): what read it tells the failed read
// or the change instead of what it made of the bytes it found, or of none.
template <typename R>
R unless_misread(const ImportFileData& file, R r) {
    if (Status s = misread(file); !s) {
        return R(std::move(s));
    }
    return r;
}

} // namespace pdf::internal
