// What the combine tool's operations share: the failure texts, engine results turned into messages, the
// import settings every operation makes, and the run-time file-count rules.
#pragma once

#include "base/result.h"
#include "pagetools/combine.h"
#include "pdf/document.h"
#include "print/failure_words.h"
#include "print/job_runner.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <vector>

namespace mergix::combine_steps {

// A failed engine step as the user's message: the file it concerns and what went wrong. A write that
// failed (a full disk) concerns the output being written, whichever input was being copied into it.
inline QString engine_text(job_context& ctx, const pdf::Status& s, const QString& file) {
    const QString output = ctx.outputs().pdf_output(ctx.document());
    // An input that changed while it was read, or whose read failed, is named, not the file it was read for.
    const QString concerned = s.code == pdf::Code::write_failed && !output.isEmpty() ? output
                              : s.code == pdf::Code::file_changed || s.code == pdf::Code::read_failed
                                  ? QString::fromStdString(s.detail)
                                  : file;
    return QFileInfo(concerned).fileName() + QStringLiteral(": ") + status_words(s) + QLatin1Char('.');
}

// `fail` ("Unable to combine PDFs") with the reason after it. A reason that is a message of its own
// ("Unable to write x.pdf: the disk is full.") gives its file and cause, so that "Unable to" is said once.
inline failure unable(const QString& fail, const QString& reason) {
    QString why = reason;
    for (const QLatin1String own : {QLatin1String("Unable to write "), QLatin1String("Unable to read ")}) {
        if (why.startsWith(own)) {
            why.remove(0, own.size());
            break;
        }
    }
    return failure(why.isEmpty() ? fail : fail + QStringLiteral(": ") + why);
}

// Every operation sets its own import options: whole pages with annotations, links and fields.
inline void prepare_import(pdf::Document& doc) {
    doc.set_import_flags(pdf::import_everything | pdf::import_as_page);
    doc.set_import_flags2(4);
    doc.set_use_global_import_files(true);
}

// The listed files opened through the input check, in order; a file listed twice is opened twice.
struct opened {
    QString path;
    pdf::ImportFile file;
    int pages = 0;
};

// Sets the import options and opens the listed files through the input check, in order, under the busy
// caption "Reading PDF"; a refused file fails with `fail` and the check's reason.
inline result<std::vector<opened>> open_all(job_context& ctx, const QStringList& files, const QString& fail) {
    prepare_import(ctx.document());
    ctx.progress(0, 0, QStringLiteral("Reading PDF"));
    std::vector<opened> all;
    for (const QString& path : files) {
        if (ctx.cancelled()) {
            return job_stopped();
        }
        auto in = ctx.open_input(path);
        if (!in) {
            return unable(fail, in.message());
        }
        all.push_back({path, in->file, in->pages});
    }
    return all;
}

// Outputs named once each: a file listed twice gives the same output, written once.
inline QStringList distinct(const QStringList& outputs) {
    QStringList out;
    for (const QString& o : outputs) {
        if (!out.contains(o)) {
            out << o;
        }
    }
    return out;
}

} // namespace mergix::combine_steps
