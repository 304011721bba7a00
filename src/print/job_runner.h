// The tool frame's job runner: a tool's work as one function, run on a worker thread (job_runner) or on the
// calling thread (run_job).
//
// A job is the tool's logic: a function that gets a job_context and returns the message for the user, or
// fails with the message that says why. The context gives it its own pdf::Document (made fresh for the job
// and used by nothing else), the output writer (output_writer.h) through which it writes every file, the
// input check (input_check.h), a way to report progress, to ask the user a Yes/No question and to tell the
// user something before it goes on, and the cancel flag it looks at in every loop: at each page, record
// or file, so that a stop takes effect within a moment however large the job.
//
// The result tells the truth: `ok` is the job's own verdict, `message` its own text, and `outputs` lists the
// files it actually completed. Outputs the job planned (job::outputs) are checked before the job function
// runs: one that is an input, the same file twice, a link or a read-only file (output_target.h) refuses the
// whole job before anything is written; none of them may lie in a folder the job replaces.
// The outputs of a batch item appear under their names together when the job ends the item (finish_item)
// and, for the last item, when the job succeeds. Whatever is not published then (a document still open, a
// file begun or committed in the item) is removed, so a failed job leaves no output and no temporary file
// of the batch item it failed on; items it finished before stay and are listed. A job that stops on the
// cancel flag ends like a failed one, and its message is the frame's: it was stopped, and the files it
// finished before stay (named).
//
// A tool builds its job from the settings its window read, for example the n-up tool:
//
//     mergix::job ups_job(const ups_settings& settings, const QStringList& files) {
//         mergix::job j = mergix::per_file_job(files, ups_output); // "<name>_ups.pdf" beside each input
//         j.run = [settings, files](mergix::job_context& ctx) -> mergix::result<QString> {
//             pdf::Document& doc = ctx.document();
//             for (const QString& file : files) {
//                 ctx.set_item(QFileInfo(file).fileName());
//                 ctx.progress(0, 0, QStringLiteral("Reading page sizes."));
//                 const auto input = ctx.open_input(file);       // "PDF report.pdf not found", ...
//                 if (!input) {
//                     return mergix::failure(input.message());
//                 }
//                 if (auto s = ctx.outputs().start_pdf(doc, ups_output(file)); !s) {
//                     return mergix::failure(s.message());
//                 }
//                 for (int page = 1; page <= input->pages; ++page) {
//                     if (ctx.cancelled()) {
//                         return mergix::job_stopped();
//                     }
//                     ctx.progress(page, input->pages, QStringLiteral("Laying out pages."));
//                     ... one sheet; a failed engine call returns a failure that names it ...
//                 }
//                 ctx.progress(0, 0, QStringLiteral("Writing PDF."));
//                 if (auto s = ctx.outputs().finish_pdf(doc); !s) {
//                     return mergix::failure(s.message());
//                 }
//                 static_cast<void>(doc.close_import_file(input->file));
//                 if (auto s = ctx.finish_item(); !s) {             // report_ups.pdf is there now
//                     return mergix::failure(s.message());
//                 }
//             }
//             return QString::number(files.size()) + QStringLiteral(" files vorozad.");
//         };
//         return j;
//     }
//
// and its window hands it to its tool_run (ui/common/tool_run.h), while its tests run it at once:
//
//     const mergix::job_result r = mergix::run_job(ups_job(settings, {a, b}));
//     EXPECT_EQ(r.message, "2 files vorozad.");
//
// A batch whose items fail one by one without ending the batch tells each item's message (tell), drops
// what the failed item left (discard_unfinished) and goes on.
//
// What reading the inputs mended (an input opened as repaired, a page's content copied as it stands or in
// part left out; pdf::Document::take_repairs) is told in one sentence after the job's own words: in the
// next message the job tells, or in its closing message; the owner restrictions of inputs whose pages went
// into an output, which is not encrypted, in one more.
#pragma once

#include "base/result.h"
#include "pdf/memory_watch.h"
#include "pdf/types.h"
#include "print/input_check.h"
#include "print/output_writer.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace pdf {
class Document;
}

namespace mergix {

// Where a job is: `done` of `total` steps (total 0: the count of steps done so far, without an end), the
// busy caption and the batch item (a file name) it works on.
struct job_progress {
    long long done = 0;
    long long total = 0;
    QString caption;
    QString item;
    // How many of the job's listed inputs, from the first, it has taken up (a window's file list shows
    // their rows in bold); only ever grows within a job.
    int marked_inputs = 0;
};

// What a job's reports and questions reach. Each may be empty: progress is then not shown, a question is
// answered No and a message is not shown.
struct job_handlers {
    std::function<void(const job_progress&)> progress;
    std::function<bool(const QString& question)> ask_yes_no;
    std::function<void(const QString& message)> tell;
};

class job_context {
public:
    job_context(pdf::Document& doc, output_writer& outputs, const job_handlers& handlers,
                const std::atomic<bool>& cancel);

    // The job's own engine object. Whatever it still holds when the job ends is discarded.
    pdf::Document& document() { return doc_; }

    // The writer of every file the job writes.
    output_writer& outputs() { return outputs_; }

    // Counts `path` as an input of the job and opens it in document() through the input check
    // (open_pdf_input): on success it is the current import file. Fails with the check's message, or when
    // the file is an output of this job.
    result<pdf_input> open_input(const QString& path, const input_texts& texts = {});

    // Reports `done` of `total` steps with the busy caption `caption`; an empty caption keeps the last one.
    // A total of 0 counts the steps done without an end (0 done: the caption alone). Cheap enough to call
    // for every page; a loop over records reports every few thousand.
    void progress(long long done, long long total, const QString& caption = {});

    // Names the batch item the job works on now (an input's file name; empty when none). The count of the
    // item before ends: the progress bar is hidden until the next report with a total.
    void set_item(const QString& name);

    // Marks the listed inputs up to `count` (from the first) as taken up; see job_progress::marked_inputs.
    void mark_inputs(int count);

    // True once the user or the window asked the job to stop. The job stops at its next step and returns
    // job_stopped(); what it left unfinished is removed. One load of a flag: cheap in any loop.
    // The flag also ends the opening of an input under way: a damaged file's repair can take minutes, and
    // the busy caption says "Repairing report.pdf." meanwhile.
    // A job during which memory ran out stops the same way: what it read may be missing or taken for
    // damage, so nothing more of it is made or told.
    bool cancelled() const { return cancel_.load(std::memory_order_relaxed) || memory_.ran_out(); }

    // True once memory ran out while the job ran (pdf::MemoryWatch).
    bool ran_out_of_memory() const { return memory_.ran_out(); }

    // Asks the user; the job waits for the answer. True only for Yes; No, without asking, once the job is
    // being stopped.
    bool ask_yes_no(const QString& question);

    // Shows `message` to the user now (a refusal, one batch item's result); the job waits until the user
    // has closed it. Nothing once the job is being stopped: the frame's message says what became of it.
    void tell(const QString& message);

    // Ends the current batch item: its committed outputs appear under their names (output_writer::publish).
    // Call it before telling the user that the item's files were created. Fails when a rename fails.
    result<void> finish_item();

    // Drops what the current batch item left: the open output document of document() and every file begun
    // or committed since the last finish_item. Outputs of finished items stay.
    void discard_unfinished();

    // What reading the inputs mended since the last message the job told, for the next one to tell; an
    // input the check refused and a batch item dropped unfinished leave nothing to tell.
    std::vector<pdf::Repair> take_repairs();

private:
    pdf::Document& doc_;
    output_writer& outputs_;
    const job_handlers& handlers_;
    const std::atomic<bool>& cancel_;
    job_progress state_;
    std::vector<pdf::Repair> repairs_; // what reading the inputs mended, not told yet
    const pdf::MemoryWatch memory_;
};

// What a job returns when it stops on the cancel flag.
failure job_stopped();

// The message of a job that ran out of memory, naming the outputs it planned: "The job stopped: there is
// not enough memory to write codes.txt. Nothing of what it had not finished was kept."; a job that writes
// nothing names what it read ("... to read a6.pdf.").
QString not_enough_memory_message(const QStringList& outputs, const QStringList& inputs = {});

// The message of a job that was stopped: nothing unfinished was kept, and the files it finished before
// (`finished`, as the job named them) stay.
QString stopped_message(const file_list& finished);

// The sentence, after a job's own words, that names the files `finished` that stay of a job that failed
// part way: " The files it finished stay: a.jpg, b.jpg." (the first ten, and how many more); empty for
// none.
QString kept_files_text(const file_list& finished);

// A tool's job: the files it reads, the files it will write when it knows them before it starts, and its
// function (its success message, or a failure with the message that says why; an empty text shows
// nothing, for a job that has told the user already).
struct job {
    QStringList inputs;
    QStringList outputs;
    std::function<result<QString>(job_context&)> run;
};

// A job over `files` that plans one output for each, `output_of(file)`; the caller sets its run.
job per_file_job(const QStringList& files, const std::function<QString(const QString& file)>& output_of);

// How a job ended.
struct job_result {
    bool ok = false;        // the job's own verdict
    bool cancelled = false; // a stop was asked for while it ran
    QString message;        // the job's text for the user (stopped_message when it stopped); may be empty
    file_list outputs;      // the files it completed, in order, as the job named them
};

// Runs `j` on the calling thread; its reports and questions go to `handlers` there. For tests, benches and
// a tool's logic tests: the same job function and the same checks as on the worker thread.
job_result run_job(const job& j, const job_handlers& handlers = {});

// Runs jobs on a worker thread, one at a time. The runner lives on a thread with an event loop (the GUI
// thread); its signals and the question handlers below are called there, through queued calls.
class job_runner : public QObject {
    Q_OBJECT
public:
    explicit job_runner(QObject* parent = nullptr);
    // Asks a running job to stop, answers a question it waits on with No and waits for its thread.
    ~job_runner() override;

    // Called on the runner's thread while the job waits; empty: answered No, and not shown.
    std::function<bool(const QString& question)> ask_yes_no;
    std::function<void(const QString& message)> tell;

    // Starts `j` on a new worker thread. False, and nothing started, while a job runs.
    bool start(job j);

    // True from start until `finished` has been emitted.
    bool running() const { return running_; }

    // Raises the running job's cancel flag; nothing when none runs.
    void cancel();

    // Stops the running job at once and waits for its thread, as the destructor does: a question it waits
    // on is answered No, and its end is not reported (`finished` is not emitted for it). What it had not
    // finished is gone when this returns. Nothing when none runs.
    void stop_and_wait();

signals:
    // The job's latest progress; reports that follow each other quickly arrive as the last of them.
    void progressed(const mergix::job_progress& progress);
    // The job has ended; its thread is gone and a new job may start.
    void finished(const mergix::job_result& result);

private:
    struct bridge;
    void done(const job_result& result);

    std::shared_ptr<bridge> bridge_;
    std::thread thread_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
};

} // namespace mergix
