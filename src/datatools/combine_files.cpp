/*
 * Combines several text files into one output, on one of two paths. Row-wise and interleave go
 * through merge, which reads all files in step and differs only in the join text, while append
 * copies the files whole, one after another. combine_job just describes the work, and nothing is
 * opened until its run function is called with a job_context.
 */
#include "datatools/combine_files.h"

#include "datatools/data_text.h"
#include "datatools/number_generator.h"

#include <QFile>
#include <memory>
#include <vector>

namespace mergix {

QString row_wise_separator(const QString& csv) {
    const QString sep = csv.trimmed();
    return sep.isEmpty() ? QStringLiteral("\t") : sep;
}

namespace {

// Each pass takes one line from each file and ends when no file gave one. A file that has run out
// still gets its join text, so later columns keep their place: with Tab, files of 1 and 2 lines
// give "a1 Tab b1", then "Tab b2".
result<void> merge(const QStringList& files, const QString& join, text_output& out, job_context& ctx) {
    std::vector<std::unique_ptr<line_reader>> readers;
    for (const QString& file : files) {
        readers.push_back(std::make_unique<line_reader>());
        if (auto r = readers.back()->open(file); !r) {
            return r;
        }
    }
    long long pass = 0;
    for (;;) {
        QString line;
        bool read = false;
        for (std::size_t i = 0; i < readers.size(); ++i) {
            if (i > 0) {
                line += join;
            }
            if (!readers[i]->at_end()) {
                line += readers[i]->next();
                read = true;
            }
        }
        if (!read) {
            break;
        }
        if (!is_blank(line)) {
            out.record(line);
        }
        if (ctx.cancelled()) {
            return job_stopped();
        }
        if (++pass % 4096 == 0) {
            ctx.progress(pass, 0, QStringLiteral("Combining."));
        }
    }
    // Read failures are collected only here, so a failed reader turns the whole merge into a
    // failure before out.finish() is reached.
    for (const auto& reader : readers) {
        if (reader->failed()) {
            return failure(reader->failure_message());
        }
    }
    return {};
}

} // namespace

job combine_job(combine_mode mode, const QStringList& files, const QString& csv, const QString& output) {
    job j;
    j.inputs = files;
    j.outputs = {output};
    j.run = [mode, files, csv, output](job_context& ctx) -> result<QString> {
        text_output out;
        if (auto r = out.start(ctx.outputs(), output); !r) {
            return failure(r.message());
        }
        if (mode == combine_mode::append) {
            for (qsizetype i = 0; i < files.size(); ++i) {
                if (i > 0) {
                    out.line_end();
                }
                if (auto r = copy_text_file(
                        files[i], out, [&ctx] { return ctx.cancelled(); }, i == 0);
                    !r) {
                    return failure(r.message());
                }
            }
        } else {
            // With a CR as join text, each interleaved pass is written as one record holding one
            // line per file.
            const QString join =
                mode == combine_mode::row_wise ? row_wise_separator(csv) : QStringLiteral("\r");
            if (auto r = merge(files, join, out, ctx); !r) {
                return failure(r.message());
            }
        }
        if (auto r = out.finish(); !r) {
            return failure(r.message());
        }
        return data_file_created(output);
    };
    return j;
}

} // namespace mergix
