// One conversion as the converter window starts it: the input text and the window's encoding choices in,
// the text for the output area out, on the tool frame's worker thread.
#pragma once

#include "print/job_runner.h"
#include "tamil/tamil_convert.h"

#include <QString>
#include <memory>

namespace mergix {

struct convert_request {
    QString input;
    QString source = QStringLiteral("UNICODE");
    QString target = QStringLiteral("TAM"); // "TAM" or "TACE"
    QString in_file_encoding = QStringLiteral("UTF16");
    QString out_file_encoding = QStringLiteral("MacRoman");
    bool show_progress = false;
};

struct converted_text {
    QString screen_text; // TACE16 text, or the TAM bytes as tam_view shows them
    QByteArray tam;      // the TAM bytes; empty for TACE16
    qsizetype unknown = 0;
    qsizetype first_unknown = 0;
};

// Converts `request` at once. Fails for a pair of encodings the converter does not offer.
result<converted_text> convert_text(const convert_request& request, const convert_progress& progress = {});

// What the user is told after a conversion: the characters written as "?", or nothing.
QString conversion_report(const converted_text& converted);

// The conversion as a job; on success `out` holds the result and the job's message is empty (the report
// follows the text on screen).
job convert_job(convert_request request, std::shared_ptr<converted_text> out);

} // namespace mergix
