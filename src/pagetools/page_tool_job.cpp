/*
 * Runs the chosen page option over a batch of PDFs, one after the other on a single engine
 * document. page_tool_job sends splitting and the black and white separation to their own
 * functions and the other options to select_file, which copies the pages that page_sequence lists
 * into one output. Each outcome is told to the user at once, so the job itself returns an empty
 * text. A failure is cleaned up and the batch goes on with the next file; only cancelling ends it
 * early.
 */
#include "pagetools/page_tool_job.h"

#include "pagetools/bw_split.h"
#include "pagetools/split.h"
#include "pdf/document.h"
#include "print/failure_words.h"
#include "print/repair_note.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

namespace mergix {

QString page_output(const QString& input, const QString& suffix) {
    const QFileInfo info(input);
    // completeBaseName cuts at the last dot only, so "plan.v2.pdf" with "_Even.pdf" becomes
    // "plan.v2_Even.pdf".
    return info.dir().filePath(info.completeBaseName() + suffix);
}

QString engine_message(const pdf::Status& status, const QString& file) {
    if (const QString changed = input_read_message(status); !changed.isEmpty()) {
        return changed;
    }
    // Both values go in through one arg call, which replaces the markers together: a file name
    // that itself contains "%2" is left as it is.
    return QStringLiteral("Unable to write %1: %2")
        .arg(QFileInfo(file).fileName(), status_words(status) + QLatin1Char('.'));
}

namespace {

select_mode mode_of(page_option option) {
    switch (option) {
    case page_option::even:
        return select_mode::even;
    case page_option::odd:
        return select_mode::odd;
    case page_option::reverse:
        return select_mode::reverse;
    case page_option::interleave:
        return select_mode::interleave;
    case page_option::remove:
        return select_mode::remove;
    case page_option::calendar:
        return select_mode::calendar;
    // Covers select. Split and black_white are handled by the batch before this function is
    // called.
    default:
        return select_mode::select;
    }
}

// The driver's two messages of an option for the input `name`.
struct option_texts {
    QString failed;
    QString done;
};

// Builds both texts before the outcome is used, from the input's file name without its folder. The
// failure text is told after the more exact reason, not in place of it.
option_texts texts_of(page_option option, const QString& name) {
    switch (option) {
    case page_option::select:
        return {QStringLiteral("Unable to select pages in ") + name,
                name + QStringLiteral(" created with selected pages.")};
    case page_option::even:
        return {QStringLiteral("Unable to extract Even pages in ") + name,
                name + QStringLiteral(" created with even pages.")};
    case page_option::odd:
        return {QStringLiteral("Unable to extract Odd pages in ") + name,
                name + QStringLiteral(" created with odd pages.")};
    case page_option::reverse:
        return {QStringLiteral("Unable to reverse pages in ") + name,
                name + QStringLiteral(" created with pages in reverse order.")};
    case page_option::interleave:
        return {QStringLiteral("Unable to interleave pages in ") + name,
                name + QStringLiteral(" created with interleaved pages.")};
    case page_option::remove:
        return {QStringLiteral("Unable to delete pages in ") + name,
                name + QStringLiteral(" created with pages deleted.")};
    case page_option::calendar:
        return {QStringLiteral("Unable to re-order pages in calendar format in ") + name,
                name + QStringLiteral(" created with re-ordered pages.")};
    case page_option::split:
        return {QStringLiteral("Unable to split pages in ") + name,
                name + QStringLiteral(" split and saved as separated PDFs in a folder named 'Pages from ") +
                    QFileInfo(name).completeBaseName() + QLatin1Char('\'')};
    case page_option::black_white:
        return {QStringLiteral("Unable to  separate B&W and Color pages in ") + name,
                name + QStringLiteral(" separated into B&W and Color pages.")};
    }
    return {};
}

// One output of the listed input pages. Fails with an empty message when it has told the user why.
result<void> select_file(job_context& ctx, const QString& input, select_mode mode,
                         const select_options& options) {
    // Reasons found before an output is started are told here directly. The empty message then
    // keeps the batch from telling them a second time, and it adds only the option's general text.
    const auto in = ctx.open_input(input);
    if (!in) {
        ctx.tell(in.message());
        return failure(QString());
    }
    const auto pages = page_sequence(mode, options, in->pages);
    if (!pages) {
        ctx.tell(pages.message());
        return failure(QString());
    }
    const QString out = page_output(input, select_suffix(mode));
    pdf::Document& doc = ctx.document();
    if (auto s = ctx.outputs().start_pdf(doc, out); !s) {
        return s;
    }
    const int total = static_cast<int>(pages->size());
    for (int j = 0; j < total; ++j) {
        // Stopping leaves the started output as it is; the batch removes it through
        // discard_unfinished, as it does when finish_pdf fails.
        if (ctx.cancelled()) {
            return job_stopped();
        }
        ctx.progress(j, total, select_caption(mode));
        const int page = pages.value()[j];
        pdf::Status status = doc.reopen_import_file(in->file);
        // Fires at j = 0, 256, 512 and so on. For 600 pages the last block holds the remaining 88,
        // because mid stops at the end of the list. The blocks follow output order, not page order
        // in the input.
        if (status.ok() && j % pages_read_ahead == 0) {
            // The pages to come are read together, on the engine's reading threads.
            const auto next = pages->mid(j, pages_read_ahead);
            status = doc.read_pages_ahead(std::vector<int>(next.begin(), next.end()));
        }
        // A page beyond the input's count arises only from select with the other sides added: page
        // 5 of a 5-page file brings page 6, which cannot be imported. Each step in this chain runs
        // only while status is ok, so the first failure is the one reported.
        if (status.ok() && page > in->pages) {
            // The blank back of an odd last page, of that page's size.
            const auto size = doc.displayed_page_size(in->pages);
            status = size.status;
            if (status.ok())
                status = doc.append_page();
            if (status.ok())
                status = doc.set_page_width(size.value.w);
            if (status.ok())
                status = doc.set_page_height(size.value.h);
        } else if (status.ok()) {
            status = doc.import_pdf_page(page);
        }
        if (!status.ok()) {
            ctx.outputs().abandon_pdf(doc);
            return failure(engine_message(status, out));
        }
    }
    // Deleting pages leaves the rest of the file as it was: its bookmarks go with it, those to the pages
    // deleted left out.
    if (mode == select_mode::remove) {
        pdf::Status status = doc.reopen_import_file(in->file);
        if (status.ok())
            status = doc.import_outline();
        if (!status.ok()) {
            ctx.outputs().abandon_pdf(doc);
            return failure(engine_message(status, out));
        }
    }
    if (auto s = ctx.outputs().finish_pdf(doc); !s) {
        return s;
    }
    // The output is complete by now, so the result of closing the input does not change the
    // outcome.
    static_cast<void>(doc.close_import_file(in->file));
    return {};
}

} // namespace

job page_tool_job(const page_tool_settings& settings, const QStringList& files) {
    job j;
    j.inputs = files;
    // Settings and files are copied into the closure because it runs after this function has
    // returned.
    j.run = [settings, files](job_context& ctx) -> result<QString> {
        pdf::Document& doc = ctx.document();
        doc.set_import_flags(pdf::import_everything | pdf::import_as_page);
        // Filled by position, so the order must follow the fields of select_options. The two
        // neighbouring bools could be swapped without a compile error.
        const select_options options{settings.pages, settings.back, settings.last_page, settings.sections};
        for (const QString& file : files) {
            const QString name = QFileInfo(file).fileName();
            ctx.set_item(name);
            ctx.progress(0, 0, QStringLiteral("Reading PDF"));
            // Starts as success; the branches below overwrite it only on failure, apart from
            // select_file, whose result is taken over whole.
            result<void> done;
            QString note; // what the closing message adds
            // The same fields serve different options: pages is a page list for select and remove
            // but the split text here, and back is also passed to the black and white separation.
            switch (settings.option) {
            case page_option::split:
                if (auto split = split_file(ctx, file, settings.pages); split) {
                    note = split.value();
                } else {
                    done = failure(split.message());
                }
                break;
            case page_option::black_white:
                if (auto bw = bw_split_file(ctx, file, settings.back); bw) {
                    note = bw.value();
                } else {
                    done = failure(bw.message());
                }
                break;
            default:
                done = select_file(ctx, file, mode_of(settings.option), options);
                break;
            }
            if (done) {
                // Can still turn a success into a failure, so the texts are told only after it.
                done = ctx.finish_item();
            }
            const option_texts texts = texts_of(settings.option, name);
            if (done) {
                ctx.tell(followed_by(texts.done, note.trimmed()));
            } else {
                // What the item left is gone before the user reads why: a full disk has its room back.
                ctx.discard_unfinished();
                // Empty when select_file has already told the reason.
                if (!done.message().isEmpty()) {
                    ctx.tell(done.message());
                }
                ctx.tell(texts.failed);
            }
            // Each file starts on an engine that holds nothing of the one before.
            static_cast<void>(doc.free_pdf());
            // Checked after the cleanup, so a stopped file has been discarded and its failure told
            // before the batch ends. It also applies after the last file, where the job then
            // reports the stop instead of an empty success.
            if (ctx.cancelled()) {
                return job_stopped();
            }
        }
        return QString();
    };
    return j;
}

} // namespace mergix
