// Why a file operation failed, in the user's words: "the disk is full", "permission denied", ... The one
// table of these words; print/failure_words.h says an engine status with them.
#pragma once

#include <QString>

namespace mergix {

// Why a file operation failed with `error` (an errno value); the system's text, in lower case, for an
// error the table does not know.
QString error_words(int error);

// The words of the error whose system text is `text` (strerror's, which is also Qt's errorString for a
// failed file call: "No space left on device"); `text` itself when the table does not know it, and empty
// for an empty text.
QString error_words_of_text(const QString& text);

} // namespace mergix
