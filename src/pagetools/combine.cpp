/*
 * Builds and runs the jobs that merge PDFs: appending them all, interleaving their pages, pairing
 * each with the last, and splicing one into another; three further operations are handed to
 * join_job, attach_job and place_job. combine_job checks the number of files and settles the
 * output names when the job is made, while checks that depend on page counts wait until the job
 * runs and the inputs are open. The runners here work on the job's one document, which has a
 * single current import file at a time. Code that alternates between inputs must therefore reopen
 * the right one before it imports pages.
 */
#include "pagetools/combine.h"

#include "base/number_text.h"
#include "pagetools/attach.h"
#include "pagetools/combine_steps.h"
#include "pagetools/join.h"
#include "pagetools/place.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace mergix {

using namespace combine_steps;

namespace {

const QString reading = QStringLiteral("Reading PDF");
const QString combining = QStringLiteral("Combining PDFs");

// A job that only refuses, with `message`, before it opens anything.
job refusal(const QStringList& files, const QString& message) {
    // The inputs are listed but outputs stays empty, since this job fails without writing.
    job j;
    j.inputs = files;
    j.run = [message](job_context&) -> result<QString> { return failure(message); };
    return j;
}

// ---- combine ----------------------------------------------------------------------------------------------

result<QString> run_combine(job_context& ctx, const combine_settings& s, const QStringList& files,
                            const QString& out) {
    const QString fail = QStringLiteral("Unable to combine PDFs");
    // Stays 0 unless blanks are asked for, and 0 turns the padding off; the test before the %
    // below also keeps it from dividing by 0.
    int multiple = 0;
    if (s.add_blank) {
        multiple = whole_number(s.multiples);
        if (multiple < 0 || multiple > max_blank_multiple) {
            return unable(fail, QStringLiteral("the page count multiple should be a number from 0 to %1.")
                                    .arg(max_blank_multiple));
        }
    }
    pdf::Document& doc = ctx.document();
    prepare_import(doc);
    ctx.progress(0, 0, reading);
    if (auto st = ctx.outputs().start_pdf(doc, out); !st) {
        return unable(fail, st.message());
    }
    ctx.progress(0, files.size(), combining);
    for (int row = 0; row < files.size(); ++row) {
        const QString& path = files[row];
        ctx.set_item(QFileInfo(path).fileName());
        auto in = ctx.open_input(path);
        if (!in) {
            return unable(fail, in.message());
        }
        // page_count() + 1 is the place after the last page so far. It is read anew for each file
        // because both imported pages and blanks move it.
        if (auto st = doc.import_pdf_file(doc.page_count() + 1); !st) {
            return unable(fail, engine_text(ctx, st, path));
        }
        // With a multiple of 4, a 10-page file leaves a rest of 2, and the loop below runs for 2
        // and 3, adding two blanks to reach 12. An 8-page file leaves 0 and gets none.
        const int rest = multiple > 0 ? in->pages % multiple : 0;
        if (rest != 0) {
            // The blanks take the size of this file's last page, which must be read while the file
            // is still the open import file.
            const auto size = doc.displayed_page_size(in->pages);
            if (!size) {
                return unable(fail, engine_text(ctx, size.status, path));
            }
            for (int blank = rest; blank < multiple; ++blank) {
                if (auto st = doc.append_page(); !st) {
                    return unable(fail, engine_text(ctx, st, out));
                }
                if (auto st = doc.set_page_width(size.value.w); !st) {
                    return unable(fail, engine_text(ctx, st, path));
                }
                if (auto st = doc.set_page_height(size.value.h); !st) {
                    return unable(fail, engine_text(ctx, st, path));
                }
            }
        }
        if (auto st = doc.close_import_file(in->file); !st) {
            return unable(fail, engine_text(ctx, st, path));
        }
        ctx.mark_inputs(row + 1);
        if (ctx.cancelled()) {
            return job_stopped();
        }
        ctx.progress(row + 1, files.size(), combining);
    }
    if (auto st = ctx.outputs().finish_pdf(doc); !st) {
        return unable(fail, st.message());
    }
    return QString::number(files.size()) + QStringLiteral(" PDFs combined in ") + QFileInfo(out).fileName();
}

// ---- interleave -------------------------------------------------------------------------------------------

result<QString> run_interleave(job_context& ctx, const QStringList& files, const QString& out) {
    const QString fail = QStringLiteral("Unable to interleave PDFs");
    pdf::Document& doc = ctx.document();
    // All files are opened up front, because the number of passes and the question about uneven
    // counts need every page count before the output starts.
    auto all = open_all(ctx, files, fail);
    if (!all) {
        return failure(all.message());
    }
    // The longest file sets the number of passes, so none of its pages is left out.
    int passes = 0;
    for (const opened& o : all.value()) {
        passes = std::max(passes, o.pages);
    }
    for (const opened& o : all.value()) {
        // Comparing with the first file is enough to find any unevenness. The question comes
        // before start_pdf, so a "no" ends the job with no output begun.
        if (o.pages != all->front().pages &&
            !ctx.ask_yes_no(QStringLiteral("Uneven page count. Repeat pages ?"))) {
            return failure(fail);
        }
    }
    ctx.progress(0, 0, combining);
    if (auto st = ctx.outputs().start_pdf(doc, out); !st) {
        return unable(fail, st.message());
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (const opened& o : all.value()) {
            // import_pdf_page reads from the current import file, so each file is made current
            // again on its turn; otherwise the pages would not alternate.
            if (auto st = doc.reopen_import_file(o.file); !st) {
                return unable(fail, engine_text(ctx, st, o.path));
            }
            // The remainder wraps a shorter file round to its start. Files A with 4 pages and B
            // with 2 give A1 B1 A2 B2 A3 B1 A4 B2.
            if (auto st = doc.import_pdf_page(pass % o.pages + 1); !st) {
                return unable(fail, engine_text(ctx, st, o.path));
            }
        }
        if (ctx.cancelled()) {
            return job_stopped();
        }
        ctx.progress(pass + 1, passes, combining);
    }
    // The inputs can be closed only now, as every pass returns to each of them.
    for (const opened& o : all.value()) {
        if (auto st = doc.close_import_file(o.file); !st) {
            return unable(fail, engine_text(ctx, st, o.path));
        }
    }
    if (auto st = ctx.outputs().finish_pdf(doc); !st) {
        return unable(fail, st.message());
    }
    return QStringLiteral("Interleaved PDF named ") + QFileInfo(out).fileName() + QStringLiteral(" created.");
}

// ---- each with the last -----------------------------------------------------------------------------------

// Appends every page of `path` to the open document.
result<void> append_file(job_context& ctx, const QString& path, const QString& fail) {
    // Opens and closes the file within the call, so run_each_with_last can append the same last
    // file to one output after another.
    pdf::Document& doc = ctx.document();
    auto in = ctx.open_input(path);
    if (!in) {
        return unable(fail, in.message());
    }
    if (auto st = doc.import_pdf_file(doc.page_count() + 1); !st) {
        return unable(fail, engine_text(ctx, st, path));
    }
    if (auto st = doc.close_import_file(in->file); !st) {
        return unable(fail, engine_text(ctx, st, path));
    }
    return {};
}

// For files A, B and C this writes A followed by C, then B followed by C. The last file gets no
// output of its own, and a list of one file writes nothing and reports 0.
result<QString> run_each_with_last(job_context& ctx, const QStringList& files) {
    const QString fail = QStringLiteral("Unable to interleave last PDF");
    pdf::Document& doc = ctx.document();
    prepare_import(doc);
    ctx.progress(0, 0, reading);
    QStringList written;
    for (int row = 0; row + 1 < files.size(); ++row) {
        const QString out = combine_output(files[row], QStringLiteral("_Combined.pdf"));
        // Marked before the duplicate test, so a skipped row still counts as done.
        ctx.mark_inputs(row + 1);
        // A file listed again gives the same output, which holds the same pages: written once.
        if (written.contains(out)) {
            continue;
        }
        ctx.set_item(QFileInfo(files[row]).fileName());
        ctx.progress(row, files.size() - 1, combining);
        if (auto st = ctx.outputs().start_pdf(doc, out); !st) {
            return unable(fail, st.message());
        }
        if (auto r = append_file(ctx, files[row], fail); !r) {
            return failure(r.message());
        }
        if (auto r = append_file(ctx, files.back(), fail); !r) {
            return failure(r.message());
        }
        if (auto st = ctx.outputs().finish_pdf(doc); !st) {
            return unable(fail, st.message());
        }
        written << out;
        // Tested after finish_pdf, so a stop falls between outputs and not in the middle of one.
        if (ctx.cancelled()) {
            return job_stopped();
        }
    }
    // One output for every file but the last, counted as listed.
    return QString::number(std::max<qsizetype>(files.size() - 1, 0)) +
           QStringLiteral(" combined PDFs created.");
}

// ---- insert and replace -----------------------------------------------------------------------------------

// Target pages 1..before, the source, then target pages from..N.
struct splice {
    // Either part of the target may be empty: before is 0 when the source comes first, and from is
    // N + 1 when nothing follows it. Replacing page 4 of 10 gives before 3 and from 5.
    int before = 0;
    int from = 1;
};

// The splice of the field text for a target of `pages` pages, or the reason it is refused.
result<splice> read_splice(bool insert, const QString& text, int pages, const QString& target) {
    const QString name = QFileInfo(target).fileName();
    const auto outside = [&](const QString& what) {
        return failure(
            QStringLiteral("Page %1 is not in %2, which has %3 pages.").arg(what, name).arg(pages));
    };
    // The source goes after page p, so 0 puts it in front of the target and the page count puts it
    // at the end. No target page is dropped, as from is the page right after before.
    if (insert) {
        const int p = whole_number(text);
        if (p < 0 || p > pages) {
            return outside(QString::number(p));
        }
        return splice{p, p + 1};
    }
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash < 0) {
        const int p = whole_number(text);
        if (p < 1 || p > pages) {
            return outside(QString::number(p));
        }
        return splice{p - 1, p + 1};
    }
    // The pages before a, the source, then the pages after b, as typed: "5-3" repeats page 4, and "3-"
    // (b read as 0) is followed by the whole target again.
    const int a = whole_number(text.left(dash));
    // Only the text up to a further dash counts, so "2-5-9" is read as 2 to 5.
    const int b = whole_number(text.mid(dash + 1).section(QLatin1Char('-'), 0, 0));
    if (a < 1 || a > pages) {
        return outside(QString::number(a));
    }
    if (b < 0 || b > pages) {
        return outside(QString::number(b));
    }
    // "2-5" on a 10-page target gives before 1 and from 6: page 1, the source, then pages 6 to 10.
    return splice{a - 1, b + 1};
}

// Insert and replace share this path; they differ in the field that is read, the splice it yields
// and the wording. The order of the list matters: the first file is the target and the second the
// source.
result<QString> run_insert_replace(job_context& ctx, const combine_settings& s, const QStringList& files,
                                   const QString& out) {
    const bool insert = s.operation == combine_operation::insert;
    const QString fail = insert ? QStringLiteral("Unable to insert pages PDF")
                                : QStringLiteral("Unable to replace pages in PDF");
    pdf::Document& doc = ctx.document();
    auto all = open_all(ctx, files.mid(0, 2), fail);
    if (!all) {
        return failure(all.message());
    }
    const opened& target = all->at(0);
    const opened& source = all->at(1);
    // The page numbers can be checked only against the opened target. Doing it before start_pdf
    // means a refused field begins no output.
    auto cut = read_splice(insert, insert ? s.after : s.replace_page, target.pages, target.path);
    if (!cut) {
        return unable(fail, cut.message());
    }
    const QString phase = insert ? QStringLiteral("Inserting PDFs") : QStringLiteral("Replacing PDFs");
    ctx.progress(0, 0, phase);
    if (auto st = ctx.outputs().start_pdf(doc, out); !st) {
        return unable(fail, st.message());
    }
    const auto take_target = [&](int first, int last) -> result<void> {
        // An empty part is normal, as when inserting before page 1 or after the last page, and
        // then nothing is reopened or imported.
        if (first > last) {
            return {};
        }
        // The source is the current import file when the second part is taken, so the target has
        // to be made current again.
        if (auto st = doc.reopen_import_file(target.file); !st) {
            return unable(fail, engine_text(ctx, st, target.path));
        }
        for (int p = first; p <= last; ++p) {
            if (ctx.cancelled()) {
                return job_stopped();
            }
            if (auto st = doc.import_pdf_page(p); !st) {
                return unable(fail, engine_text(ctx, st, target.path));
            }
            ctx.progress(p, target.pages, phase);
        }
        return {};
    };
    // The target's bookmarks to the pages it keeps go with them; the source's come with its pages.
    if (auto st = doc.reopen_import_file(target.file); !st) {
        return unable(fail, engine_text(ctx, st, target.path));
    }
    // Takes the outline of the current import file, which is why the target is reopened just
    // above.
    if (auto st = doc.import_outline(); !st) {
        return unable(fail, engine_text(ctx, st, target.path));
    }
    if (auto r = take_target(1, cut->before); !r) {
        return failure(r.message());
    }
    if (auto st = doc.reopen_import_file(source.file); !st) {
        return unable(fail, engine_text(ctx, st, source.path));
    }
    // At this point the output holds just the first part of the target, so the source lands
    // directly after it.
    if (auto st = doc.import_pdf_file(doc.page_count() + 1); !st) {
        return unable(fail, engine_text(ctx, st, source.path));
    }
    if (auto r = take_target(cut->from, target.pages); !r) {
        return failure(r.message());
    }
    // Both files stay open until here because the target is read on either side of the source.
    for (const opened& o : all.value()) {
        if (auto st = doc.close_import_file(o.file); !st) {
            return unable(fail, engine_text(ctx, st, o.path));
        }
    }
    if (auto st = ctx.outputs().finish_pdf(doc); !st) {
        return unable(fail, st.message());
    }
    return (insert ? QStringLiteral("Inserted PDF named ") : QStringLiteral("Replaced PDF named ")) +
           QFileInfo(out).fileName() + QStringLiteral(" created.");
}

} // namespace

QString combine_output(const QString& file, const QString& suffix) {
    // Only the last extension is removed and the folder is the input's own: "a.b.pdf" with
    // "_Combined.pdf" becomes "a.b_Combined.pdf" beside it.
    const QFileInfo info(file);
    return QDir(info.absolutePath()).filePath(info.completeBaseName() + suffix);
}

job combine_job(const combine_settings& settings, const QStringList& files) {
    const qsizetype count = files.size();
    const QString at_least_two = QStringLiteral("Atleast two files should be selected.");
    switch (settings.operation) {
    case combine_operation::combine: {
        // One file is enough here, unlike for insert and replace; it is copied through the same
        // loop and can still be padded with blanks.
        if (count == 0) {
            return refusal(files, QStringLiteral("Unable to combine PDFs"));
        }
        const QString out = combine_output(files.front(), QStringLiteral("_Combined.pdf"));
        // The lambda holds copies of the settings, the list and the output name, so the job does
        // not depend on the caller's objects and writes to the very name it declares in its
        // outputs.
        return {files, {out}, [settings, files, out](job_context& ctx) {
                    return run_combine(ctx, settings, files, out);
                }};
    }
    case combine_operation::interleave: {
        if (count == 0) {
            return refusal(files, QStringLiteral("Unable to interleave PDFs"));
        }
        const QString out = combine_output(files.front(), QStringLiteral("_Combined.pdf"));
        return {files, {out}, [files, out](job_context& ctx) { return run_interleave(ctx, files, out); }};
    }
    case combine_operation::each_with_last: {
        QStringList outs;
        for (qsizetype row = 0; row + 1 < count; ++row) {
            outs << combine_output(files[row], QStringLiteral("_Combined.pdf"));
        }
        // Repeated names are removed from the declared outputs, in step with the run, which writes
        // a repeated output once. With fewer than two files the outputs are empty and the job
        // still runs.
        return {files, distinct(outs), [files](job_context& ctx) { return run_each_with_last(ctx, files); }};
    }
    case combine_operation::insert:
    case combine_operation::replace: {
        if (count != 2) {
            return refusal(files, QStringLiteral("Two files should be selected."));
        }
        const bool insert = settings.operation == combine_operation::insert;
        const QString out = combine_output(files.front(), insert ? QStringLiteral("_Inserted.pdf")
                                                                 : QStringLiteral("_Replaced.pdf"));
        return {files, {out}, [settings, files, out](job_context& ctx) {
                    return run_insert_replace(ctx, settings, files, out);
                }};
    }
    case combine_operation::join:
        if (count < 2) {
            return refusal(files, at_least_two);
        }
        return join_job(settings, files);
    case combine_operation::attach:
        if (count < 1) {
            return refusal(files, at_least_two);
        }
        return attach_job(settings, files);
    case combine_operation::place:
        if (count < 2) {
            return refusal(files, QStringLiteral("At least two files should be selected."));
        }
        return place_job(settings, files);
    }
    // Reached only for a value that matches no case above; every case returns by itself.
    return refusal(files, QStringLiteral("Unable to combine PDFs"));
}

} // namespace mergix
