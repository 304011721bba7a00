// Results of PDF engine operations.
//
// Every engine operation that can fail returns a Status or a Result<T>; nothing throws across the engine's
// API. A Status is "ok" for success and for the warnings (substituted, clamped, repaired, empty_document);
// callers that must treat a warning specially look at `code`. `detail` carries a text for the user or the
// log: the file name, the family that was substituted, what was damaged.
#pragma once

#include <string>
#include <utility>

namespace pdf {

enum class Code {
    ok,
    // Warnings: the operation did its work, with the noted difference.
    substituted,
    clamped,
    repaired,
    empty_document,
    // Errors: the operation changed nothing.
    invalid_argument,
    invalid_handle,
    no_document,
    document_open,
    no_page,
    no_import_file,
    no_font,
    file_not_found,
    not_a_pdf,
    password_required,
    damaged,
    page_out_of_range,
    output_is_input,
    font_not_found,
    font_not_embeddable,
    font_damaged, // a font file cut short, or a face whose outlines do not load
    image_unreadable,
    image_unsupported,
    stack_empty,
    not_supported,
    write_failed,
    stopped,
    // A file read from disk as its pages are used changed (or went) after it was opened.
    file_changed,
    // A read of the file failed (the disk, not the bytes it holds): nothing made of it is used.
    read_failed,
};

// The code's name as written in this header ("file_not_found").
const char* code_name(Code code);

struct [[nodiscard]] Status {
    Code code = Code::ok;
    std::string detail;

    Status() = default;
    Status(Code c, std::string d = {}) : code(c), detail(std::move(d)) {}

    // True for success and for every warning.
    bool ok() const { return code <= Code::empty_document; }
    explicit operator bool() const { return ok(); }

    // "file_not_found: /tmp/a.pdf", or the code name alone when there is no detail.
    std::string message() const;
};

// A value with the status of the operation that made it. `value` is meaningful only when status.ok().
template <typename T>
struct [[nodiscard]] Result {
    Status status;
    T value{};

    Result() = default;
    Result(T v) : value(std::move(v)) {}
    Result(Status s) : status(std::move(s)) {}
    Result(Status s, T v) : status(std::move(s)), value(std::move(v)) {}

    bool ok() const { return status.ok(); }
    explicit operator bool() const { return ok(); }
};

} // namespace pdf
