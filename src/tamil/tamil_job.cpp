/*
 * Runs one conversion for the window and hands its result over from the worker thread. convert_job
 * wraps convert_text in a job and links the job context to the converter's progress function, so
 * that cancelling reaches the character walk. conversion_report turns the counts of a finished
 * conversion into the user's message.
 */
#include "tamil/tamil_job.h"

#include "tamil/tamil_text_file.h"

namespace mergix {

namespace {

bool is(const QString& name, const char* wanted) {
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

} // namespace

result<converted_text> convert_text(const convert_request& request, const convert_progress& progress) {
    if (!is(request.source, "UNICODE") || !(is(request.target, "TAM") || is(request.target, "TACE"))) {
        return failure(QStringLiteral("Converting ") + request.source + QStringLiteral(" to ") +
                       request.target + QStringLiteral(" is not offered."));
    }
    const bool skip_bom = is(request.in_file_encoding, "UTF16");
    converted_text out;
    if (is(request.target, "TAM")) {
        tam_conversion tam =
            tau_tam(request.input, skip_bom, punctuation_for(request.out_file_encoding), progress);
        // The screen text is made first, because the next statement moves the bytes away.
        out.screen_text = tam_view(tam.bytes);
        out.tam = std::move(tam.bytes);
        out.unknown = tam.unknown;
        out.first_unknown = tam.first_unknown;
    } else {
        out.screen_text = tau_tac(request.input, skip_bom, progress);
    }
    return out;
}

QString conversion_report(const converted_text& converted) {
    if (converted.unknown == 0) {
        return {};
    }
    return QStringLiteral("Characters without a TAM code: %1, written as \"?\" (the first at character %2).")
        .arg(converted.unknown)
        .arg(converted.first_unknown);
}

job convert_job(convert_request request, std::shared_ptr<converted_text> out) {
    job j;
    // The job owns the request and a share of the result, so both last as long as the job does.
    j.run = [request = std::move(request), out = std::move(out)](job_context& ctx) -> result<QString> {
        const convert_progress progress = [&ctx, shown = request.show_progress](qsizetype done,
                                                                                qsizetype total) {
            if (shown) {
                ctx.progress(done, total);
            }
            // Asked even when progress is hidden, so a conversion without a progress bar can still
            // be stopped.
            return !ctx.cancelled();
        };
        auto converted = convert_text(request, progress);
        if (!converted) {
            return failure(converted.message());
        }
        // A stopped conversion still returns a value, cut off part-way; leaving here keeps it out
        // of the shared result.
        if (ctx.cancelled()) {
            return job_stopped();
        }
        *out = std::move(converted).value();
        return QString(); // the window reports once the text is on screen
    };
    return j;
}

} // namespace mergix
