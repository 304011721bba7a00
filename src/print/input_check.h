// The one check of a tool's input PDF: it opens the file for import and refuses, with the user's message,
// a file that is missing (and one that is there but cannot be named: a folder of its name, a path past
// the system's limit, a name whose bytes are not UTF-8, each told as such), is a pipe or a device, is not a
// PDF, is protected by a password (a file encrypted with an empty user password opens like any other), is
// damaged past reading, cannot be read from the disk, or has no pages; and one that memory ran out while
// reading, which is told as that.
#pragma once

#include "base/result.h"
#include "pdf/handles.h"

#include <QString>

namespace pdf {
class Document;
}

namespace mergix {

// The messages of the check; "%1" stands for the file's name with its extension, without its folder. A
// tool whose texts differ passes its own.
struct input_texts {
    QString missing = QStringLiteral("PDF %1 not found");
    QString not_a_file = QStringLiteral("%1 is a pipe or a device, not a file.");
    QString not_pdf = QStringLiteral("%1 is not a PDF file.");
    QString encrypted = QStringLiteral("%1 is protected by a password.");
    QString unreadable = QStringLiteral("Unable to read %1: the file is damaged.");
    // A read of the file failed: the disk, not the file, is at fault.
    QString read_failed = QStringLiteral("Unable to read %1: the disk could not be read.");
    // The repair of a damaged file was given up: it read the file over and over, far past what a file of
    // its size needs (a stop asked for ends the open the same way, and the job says it was stopped).
    QString repair_too_long = QStringLiteral(
        "Unable to read %1: the file is damaged, and its repair was given up as it took far longer than a "
        "file of its size needs.");
    QString no_pages = QStringLiteral("%1 has no pages.");
    // Memory ran out while the file was read: whatever the reader made of it, the file may be good.
    QString no_memory = QStringLiteral("Unable to read %1: there is not enough memory.");
};

// An input that passed the check: its import file, which is the document's current import file, and its
// page count (at least 1).
struct pdf_input {
    pdf::ImportFile file;
    int pages = 0;
};

// Opens `path` as an import file of `doc` and checks it. On failure the message of `texts` that fits, and
// nothing stays open (a file without pages is closed again).
result<pdf_input> open_pdf_input(pdf::Document& doc, const QString& path, const input_texts& texts = {});

} // namespace mergix
