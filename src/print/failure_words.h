// Failures in the user's words: why a file could not be written or read, and what went wrong in an engine
// call, without the engine's code names ("write_failed") or the paths of temporary files. Why a file
// operation failed is error_words (base/error_words.h), the same words.
#pragma once

#include "base/error_words.h"

#include <QString>

namespace pdf {
struct Status;
}

namespace mergix {

// What went wrong in the failed engine call `status`, in the user's words: for a write that failed the
// reason as error_words gives it ("the disk is full"), for a damaged file "the file is damaged", and so on.
QString status_words(const pdf::Status& status);

// For a `file_changed` or `read_failed` status, "Unable to read x.pdf: the file changed while it was being
// read." or "...: the disk could not be read." naming the input it names (for one whose folder went, that
// folder: vanished_folder_words), which is what a tool tells whatever it was making of it; empty for any
// other status.
QString input_read_message(const pdf::Status& status);

} // namespace mergix
