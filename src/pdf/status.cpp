/*
 * Turns a result code into fixed English text, and a whole status into one line for the user or
 * the log. The message starts from the code's name, so a name changed here changes the messages
 * too.
 */
#include "pdf/status.h"

namespace pdf {

// Returns a string literal: the pointer is never null, stays valid for the whole run and must not
// be freed.
const char* code_name(Code code) {
    // There is no default case, so a compiler that warns of unhandled enumerators can point out a
    // code added without its name.
    switch (code) {
    case Code::ok:
        return "ok";
    case Code::substituted:
        return "substituted";
    case Code::clamped:
        return "clamped";
    case Code::repaired:
        return "repaired";
    case Code::empty_document:
        return "empty_document";
    case Code::invalid_argument:
        return "invalid_argument";
    case Code::invalid_handle:
        return "invalid_handle";
    case Code::no_document:
        return "no_document";
    case Code::document_open:
        return "document_open";
    case Code::no_page:
        return "no_page";
    case Code::no_import_file:
        return "no_import_file";
    case Code::no_font:
        return "no_font";
    case Code::file_not_found:
        return "file_not_found";
    case Code::not_a_pdf:
        return "not_a_pdf";
    case Code::password_required:
        return "password_required";
    case Code::damaged:
        return "damaged";
    case Code::page_out_of_range:
        return "page_out_of_range";
    case Code::output_is_input:
        return "output_is_input";
    case Code::font_not_found:
        return "font_not_found";
    case Code::font_not_embeddable:
        return "font_not_embeddable";
    case Code::font_damaged:
        return "font_damaged";
    case Code::image_unreadable:
        return "image_unreadable";
    case Code::image_unsupported:
        return "image_unsupported";
    case Code::stack_empty:
        return "stack_empty";
    case Code::not_supported:
        return "not_supported";
    case Code::write_failed:
        return "write_failed";
    case Code::stopped:
        return "stopped";
    case Code::file_changed:
        return "file_changed";
    case Code::read_failed:
        return "read_failed";
    }
    // Reached only by a value that matches no enumerator, such as an integer cast to Code.
    return "unknown";
}

std::string Status::message() const {
    std::string text = code_name(code);
    // Without this test a bare code would end in a dangling ": ". Warnings and success show their
    // detail as errors do: clamped with "alpha" gives "clamped: alpha".
    if (!detail.empty()) {
        text += ": ";
        text += detail;
    }
    return text;
}

} // namespace pdf
