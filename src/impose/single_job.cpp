/*
 * Builds the job that lays out files for single copies and writes them as PDFs. single_job() only
 * lists inputs and outputs and packs the work into a function, which later takes the files one by
 * one. For each, voroza_file() reads the page sizes, has a plan made, draws the plan's sides into
 * one PDF or one per stack, and then finishes the item. A file that fails is discarded and the
 * batch goes on, while a cancelled job ends at once. An empty failure message stands for a
 * question the user declined.
 */
#include "impose/single_job.h"

#include "base/text_helpers.h"
#include "impose/single_plan.h"
#include "impose/single_writer.h"
#include "pdf/document.h"
#include "print/failure_words.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mergix {

namespace {

const QString reading_caption = QStringLiteral("Reading page sizes.");
const QString laying_caption = QStringLiteral("Laying out pages.");
const QString writing_caption = QStringLiteral("Wrting Vorozad PDF");

struct item_result {
    QString output; // the file, or the last stack file, written
    int files = 0;  // stack files written
    QString folder; // the stack folder
};

// Begins the cut-and-stack folder. An existing one is replaced only after the user's Yes, and never when an
// input of the job lies in it; the new stack files go into a new folder that takes its place only once they
// are all written, so that a run that fails leaves it as it was.
result<void> prepare_stack_folder(const QString& folder, job_context& ctx) {
    // exists() follows a link to its target, so a link that points to nothing would pass as absent
    // without the second test.
    if (QFileInfo(folder).exists() || QFileInfo(folder).isSymLink()) {
        const QString path = QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath());
        if (!ctx.ask_yes_no(QStringLiteral("Over write ") + path + QStringLiteral(" ?"))) {
            // The empty message tells the callers that the user said no, and nothing more is shown
            // for it.
            return failure(QString());
        }
    }
    return ctx.outputs().replace_folder(folder);
}

// Returns early at the first failure without tidying up: a PDF may still be open and the input
// still imported. The caller has to discard the unfinished output and free the document before it
// starts the next file.
result<item_result> voroza_file(const single_settings& s, const QString& file, job_context& ctx) {
    pdf::Document& doc = ctx.document();
    ctx.progress(0, 0, reading_caption);
    const auto input = ctx.open_input(file);
    if (!input) {
        return failure(input.message());
    }
    const int count = input->pages;
    // The callback does two things before each page: it moves the progress on and, once the job is
    // cancelled, ends the reading.
    const auto pages = read_shown_pages(doc, count, QFileInfo(file).fileName(), [&ctx, count](int page) {
        ctx.progress(page, count);
        return !ctx.cancelled();
    });
    if (!pages) {
        return failure(pages.message());
    }
    // A stack folder that cannot be replaced (a link at its name, a file, a name too long) is refused
    // before any question about the job.
    if (s.stack_files) {
        if (auto free = ctx.outputs().check_folder(single_stack_folder(file)); !free) {
            return failure(free.message());
        }
    }
    const auto plan = make_single_plan(s, *pages, [&ctx](const QString& q) { return ctx.ask_yes_no(q); });
    if (!plan) {
        // A declined question says nothing more; a refusal names its file, one of a batch.
        return failure(plan.message().isEmpty()
                           ? QString()
                           : QFileInfo(file).fileName() + QStringLiteral(": ") + plan.message());
    }
    item_result done;
    const bool stacks = s.stack_files;
    if (stacks) {
        done.folder = single_stack_folder(file);
        // Comes after the plan, so that the user is not asked to overwrite a folder for a job that
        // is then refused.
        if (auto made = prepare_stack_folder(done.folder, ctx); !made) {
            return failure(made.message());
        }
    }
    // Without stack files the number is ignored and the one output name is returned.
    const auto output_of = [&](int stack) {
        return stacks ? single_stack_file(file, stack) : single_output(file);
    };

    ctx.progress(0, static_cast<int>(plan->sides.size()), laying_caption);
    // The date is taken once per file, so that its sides agree even if the run passes midnight.
    const single_texts texts{QFileInfo(file).fileName(), today_text()};
    single_inks inks;
    if (s.cut_spot) {
        inks.spots = {*s.cut_spot};
    }
    // Stacks count from 1 and their sides must come grouped and in order, since each change of
    // number closes the current PDF. Sides of stacks 1, 1, 2, 2, 3 give three files; a stack that
    // came back later would have its file started a second time.
    int open_stack = 1;
    done.output = output_of(open_stack);
    if (auto started = ctx.outputs().start_pdf(doc, done.output); !started) {
        return failure(started.message());
    }
    for (const single_side& side : plan->sides) {
        if (ctx.cancelled()) {
            return job_stopped();
        }
        if (side.stack != open_stack) {
            // The open PDF has to be finished before the next is started, as both go through the
            // same document.
            if (auto finished = ctx.outputs().finish_pdf(doc); !finished) {
                return failure(finished.message());
            }
            open_stack = side.stack;
            done.output = output_of(open_stack);
            if (auto started = ctx.outputs().start_pdf(doc, done.output); !started) {
                return failure(started.message());
            }
            // Called for the second and later PDFs only; the first begins with a newly made
            // registry.
            inks.registry.begin_document();
        }
        if (const pdf::Status drawn = draw_single_side(doc, s, *plan, side, texts, inks); !drawn) {
            return failure(QStringLiteral("Unable to write ") + QFileInfo(done.output).fileName() +
                           QStringLiteral(": ") + status_words(drawn) + QLatin1Char('.'));
        }
        ctx.progress(side.number, static_cast<int>(plan->sides.size()));
    }
    ctx.progress(0, 0, writing_caption);
    // The loop finishes a PDF only when a new stack begins, so the last one, or the only one, is
    // finished here.
    if (auto finished = ctx.outputs().finish_pdf(doc); !finished) {
        return failure(finished.message());
    }
    // The number of the last stack serves as the count, which holds as long as stacks are numbered
    // from 1 without gaps.
    done.files = open_stack;
    // A failure to close the input is ignored on purpose of the result: the pages are already
    // written.
    static_cast<void>(doc.close_import_file(input->file));
    // Comes last, when every PDF of the item is finished; until then a failure leaves the item to
    // be discarded by the caller.
    if (auto published = ctx.finish_item(); !published) {
        return failure(published.message());
    }
    return done;
}

} // namespace

job single_job(const single_settings& settings, const QStringList& files) {
    job j;
    for (const QString& file : files) {
        if (!file.isEmpty()) {
            j.inputs << file;
            // A stack folder is not listed as an output; voroza_file() checks it and asks about it
            // instead.
            if (!settings.stack_files) {
                j.outputs << single_output(file);
            }
        }
    }
    // The function runs after single_job() has returned, so it holds copies; references to the
    // parameters or to j would dangle.
    j.run = [settings, files, inputs = j.inputs](job_context& ctx) -> result<QString> {
        int successes = 0;
        int skipped = 0;
        int failed = 0;
        bool last_ok = false;
        // Empty entries are not in the inputs, so one real file dropped together with two empty
        // items is still a job of one file.
        item_result last;
        // A job of one file ends with that file's message; a batch tells each failed file's as it goes.
        const bool one_file = inputs.size() == 1;
        QString one_file_refusal;
        for (const QString& file : files) {
            last_ok = false;
            if (file.isEmpty()) {
                ++skipped;
                continue;
            }
            ctx.set_item(QFileInfo(file).fileName());
            const auto done = voroza_file(settings, file, ctx);
            if (!done) {
                // Done before the test for cancelling, so that a stopped job is tidied up in the
                // same way as a failed file.
                ctx.discard_unfinished();
                static_cast<void>(ctx.document().free_pdf());
                if (ctx.cancelled()) {
                    return failure(done.message());
                }
                ++failed;
                if (one_file) {
                    one_file_refusal = done.message();
                } else if (!done.message().isEmpty()) {
                    // A declined question has no message and is passed over in silence, yet it
                    // counts as failed in the summary.
                    ctx.tell(done.message());
                }
                continue;
            }
            ++successes;
            last_ok = true;
            last = *done;
        }
        ctx.set_item(QString());
        QString message;
        if (last_ok) {
            if (settings.stack_files) {
                message = QStringLiteral("Folder ") + QFileInfo(last.folder).completeBaseName() +
                          QStringLiteral(" created with ") + QString::number(last.files) +
                          QStringLiteral(" PDFs.");
            } else if (inputs.size() == 1 || successes == 1) {
                // Also reached in a batch: if the first of two files fails and the second
                // succeeds, the message names the second.
                message = QStringLiteral("Vorozad PDF ") + QFileInfo(last.output).fileName() +
                          QStringLiteral(" created.");
            } else {
                message = QString::number(successes) + QStringLiteral(" files vorozad for single copy.");
            }
        }
        if (successes == 0 && failed > 1) {
            message = QStringLiteral("None of the %1 files was vorozad.").arg(failed);
        } else if (successes == 0 && failed == 1) {
            // Every input has either succeeded or failed by now, so no success and one failure
            // mean a single input, whose refusal was kept above.
            message = one_file_refusal;
        }
        if (skipped > 0) {
            const QString note =
                QString::number(skipped) + QStringLiteral(" dropped item(s) without a file skipped.");
            // The note goes on a line of its own below the message, or stands alone if there is
            // none.
            message = message.isEmpty() ? note : message + QLatin1Char('\n') + note;
        }
        // Also true if every entry was empty: the job then fails with the note as its message.
        if (successes == 0) {
            return failure(message);
        }
        return message;
    };
    return j;
}

} // namespace mergix
