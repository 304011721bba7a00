#include "print/job_runner.h"

#include "base/message_text.h"
#include "base/output_target.h"
#include "pdf/document.h"
#include "print/font_note.h"
#include "print/repair_note.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <algorithm>
#include <exception>
#include <future>
#include <mimalloc.h>
#include <mutex>
#include <new>

namespace mergix {

job_context::job_context(pdf::Document& doc, output_writer& outputs, const job_handlers& handlers,
                         const std::atomic<bool>& cancel)
    : doc_(doc), outputs_(outputs), handlers_(handlers), cancel_(cancel) {
    // A stop ends an open under way too: a damaged file's repair can take minutes, and is told.
    doc_.set_stop_flag(&cancel_);
    doc_.when_repair_takes_long([this](const std::string& path) {
        progress(0, 0,
                 QStringLiteral("Repairing ") +
                     QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName() +
                     QStringLiteral("."));
    });
}

result<pdf_input> job_context::open_input(const QString& path, const input_texts& texts) {
    if (auto added = outputs_.add_input(path); !added) {
        return failure(added.message());
    }
    result<pdf_input> in = open_pdf_input(doc_, path, texts);
    if (!in) {
        // A refused input is told as refused; what reading it mended does not matter.
        const std::string refused = QFile::encodeName(path).toStdString();
        std::vector<pdf::Repair> kept = take_repairs();
        std::erase_if(kept, [&](const pdf::Repair& r) { return r.file == refused; });
        repairs_ = std::move(kept);
    }
    return in;
}

void job_context::progress(long long done, long long total, const QString& caption) {
    state_.done = done;
    state_.total = total;
    if (!caption.isEmpty()) {
        state_.caption = caption;
    }
    if (handlers_.progress) {
        handlers_.progress(state_);
    }
}

void job_context::set_item(const QString& name) {
    state_.item = name;
    state_.done = 0;
    state_.total = 0;
    if (handlers_.progress) {
        handlers_.progress(state_);
    }
}

void job_context::mark_inputs(int count) {
    state_.marked_inputs = count;
    if (handlers_.progress) {
        handlers_.progress(state_);
    }
}

bool job_context::ask_yes_no(const QString& question) {
    return !cancelled() && handlers_.ask_yes_no && handlers_.ask_yes_no(question);
}

void job_context::tell(const QString& message) {
    if (!cancelled() && handlers_.tell) {
        // A batch item's message names what reading it mended.
        handlers_.tell(with_font_notes(with_repairs(message, take_repairs()), doc_.take_font_notes()));
    }
}

result<void> job_context::finish_item() {
    return outputs_.publish();
}

void job_context::discard_unfinished() {
    outputs_.abandon_pdf(doc_);
    outputs_.discard_unfinished();
    static_cast<void>(take_repairs());
    static_cast<void>(doc_.take_font_notes());
}

std::vector<pdf::Repair> job_context::take_repairs() {
    std::vector<pdf::Repair> taken = std::move(repairs_);
    repairs_.clear();
    for (pdf::Repair& r : doc_.take_repairs()) {
        taken.push_back(std::move(r));
    }
    return taken;
}

namespace {

job_result execute(const job& j, const job_handlers& handlers, const std::atomic<bool>& cancel) {
    output_writer writer(j.inputs);
    job_result r;
    {
        pdf::Document doc;
        job_context ctx(doc, writer, handlers, cancel);
        result<QString> outcome = failure(QString());
        // A planned output that is a link or a read-only file refuses the batch before its first file is
        // written, as one that is an input does (the writer would refuse it when its turn came).
        QString kept;
        for (const QString& output : j.outputs) {
            if (const QString why = output_refusal(output); !why.isEmpty()) {
                kept = QStringLiteral("Unable to write ") + QFileInfo(output).fileName() +
                       QStringLiteral(": ") + why + QLatin1Char('.');
                break;
            }
        }
        if (auto planned = writer.plan(j.outputs); !planned) {
            outcome = failure(planned.message());
        } else if (!kept.isEmpty()) {
            outcome = failure(kept);
        } else if (j.run) {
            try {
                outcome = j.run(ctx);
            } catch (const std::bad_alloc&) {
                // Unwound, the job has given back what it took; what it had not finished goes below.
                outcome = failure(not_enough_memory_message(j.outputs, j.inputs));
            } catch (const std::exception& e) {
                outcome = failure(QStringLiteral("The job stopped: ") + QString::fromLocal8Bit(e.what()));
            } catch (...) {
                outcome = failure(QStringLiteral("The job stopped."));
            }
            // The PDF reader takes memory that ran out for damage in the file, or a page it could not hold
            // for an empty one: whatever the job made of that, it is memory, and nothing of it is kept.
            if (ctx.ran_out_of_memory()) {
                outcome = failure(not_enough_memory_message(j.outputs, j.inputs));
            }
        }
        // A job that succeeds has finished its last item; one that does not leaves it unfinished.
        writer.abandon_pdf(doc);
        if (outcome.ok()) {
            if (auto unchanged = writer.check_inputs(); !unchanged) {
                outcome = failure(unchanged.message());
            } else if (auto published = writer.publish(); !published) {
                outcome = failure(published.message());
            }
        }
        // A failed job made nothing whose inputs were mended.
        const std::vector<pdf::Repair> mended =
            outcome.ok() ? ctx.take_repairs() : std::vector<pdf::Repair>();
        // What its text printed otherwise than asked follows, as what reading its inputs mended does.
        const std::vector<pdf::FontNote> fonts = doc.take_font_notes();
        ctx.discard_unfinished();
        static_cast<void>(doc.free_pdf());
        r.ok = outcome.ok();
        r.message =
            outcome.ok() ? with_font_notes(with_repairs(outcome.value(), mended), fonts) : outcome.message();
    }
    r.cancelled = cancel.load();
    r.outputs = writer.completed();
    if (r.cancelled && !r.ok) {
        r.message = stopped_message(r.outputs);
    }
    // A hidden folder that stays because a piece of it could not be removed is told, never left unsaid.
    for (const QString& left : writer.left_behind()) {
        r.message += (r.message.isEmpty() ? QString() : QStringLiteral(" ")) + left;
    }
    return r;
}

} // namespace

QString not_enough_memory_message(const QStringList& outputs, const QStringList& inputs) {
    const QStringList& files = outputs.isEmpty() ? inputs : outputs;
    QStringList names;
    for (const QString& file : files) {
        names << QFileInfo(file).fileName();
    }
    const QString doing = outputs.isEmpty() ? QStringLiteral("read ") : QStringLiteral("write ");
    return (names.isEmpty() ? QStringLiteral("The job stopped: there is not enough memory to finish it.")
                            : QStringLiteral("The job stopped: there is not enough memory to ") + doing +
                                  names_and_more(names, 10) + QLatin1Char('.')) +
           QStringLiteral(" Nothing of what it had not finished was kept.");
}

failure job_stopped() {
    return failure(QStringLiteral("Stopped."));
}

QString stopped_message(const file_list& finished) {
    return QStringLiteral("The job was stopped and what it had not finished was discarded.") +
           kept_files_text(finished);
}

QString kept_files_text(const file_list& finished) {
    if (finished.isEmpty()) {
        return {};
    }
    // A batch of many small files names the first few and counts the rest.
    QStringList names;
    for (const QString& file : finished.first(10)) {
        names << QFileInfo(file).fileName();
    }
    return QStringLiteral(" The files it finished stay: ") + names_and_more(names, 10, finished.size()) +
           QLatin1Char('.');
}

job per_file_job(const QStringList& files, const std::function<QString(const QString& file)>& output_of) {
    job j;
    j.inputs = files;
    for (const QString& file : files) {
        j.outputs << output_of(file);
    }
    return j;
}

job_result run_job(const job& j, const job_handlers& handlers) {
    const std::atomic<bool> cancel{false};
    return execute(j, handlers, cancel);
}

// What the runner and its worker share. Every call the worker posts to the runner is made under the mutex
// and only while the runner is not being destroyed, so none reaches a runner that is gone.
struct job_runner::bridge {
    std::mutex mutex;
    bool abandoned = false;
    job_progress latest;
    bool progress_posted = false;
    std::shared_ptr<std::promise<bool>> waiting; // the answer the worker waits for

    void answer(const std::shared_ptr<std::promise<bool>>& promise, bool value) {
        const std::lock_guard lock(mutex);
        if (waiting == promise) {
            waiting.reset();
            promise->set_value(value);
        }
    }
};

job_runner::job_runner(QObject* parent) : QObject(parent) {}

job_runner::~job_runner() {
    stop_and_wait();
}

void job_runner::stop_and_wait() {
    cancel_ = true;
    if (bridge_) {
        const std::lock_guard lock(bridge_->mutex);
        bridge_->abandoned = true;
        if (bridge_->waiting) {
            bridge_->waiting->set_value(false);
            bridge_->waiting.reset();
        }
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    bridge_.reset();
    running_ = false;
}

bool job_runner::start(job j) {
    if (running_) {
        return false;
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    running_ = true;
    cancel_ = false;
    auto b = std::make_shared<bridge>();
    bridge_ = b;
    // Asks on the runner's thread and waits there for the answer, which is No once the runner is gone.
    auto wait_for = [this, b](std::function<bool()> ask) {
        auto promise = std::make_shared<std::promise<bool>>();
        std::future<bool> answer = promise->get_future();
        {
            const std::lock_guard lock(b->mutex);
            if (b->abandoned) {
                return false;
            }
            b->waiting = promise;
            QMetaObject::invokeMethod(
                this, [b, promise, ask] { b->answer(promise, ask()); }, Qt::QueuedConnection);
        }
        return answer.get();
    };
    job_handlers handlers;
    handlers.progress = [this, b](const job_progress& p) {
        const std::lock_guard lock(b->mutex);
        if (b->abandoned) {
            return;
        }
        b->latest = p;
        if (!b->progress_posted) {
            b->progress_posted = true;
            QMetaObject::invokeMethod(
                this,
                [this, b] {
                    job_progress latest;
                    {
                        const std::lock_guard lock(b->mutex);
                        latest = b->latest;
                        b->progress_posted = false;
                    }
                    emit progressed(latest);
                },
                Qt::QueuedConnection);
        }
    };
    handlers.ask_yes_no = [this, wait_for](const QString& question) {
        return wait_for([this, question] { return ask_yes_no && ask_yes_no(question); });
    };
    handlers.tell = [this, wait_for](const QString& message) {
        wait_for([this, message] {
            if (tell) {
                tell(message);
            }
            return true;
        });
    };
    thread_ = std::thread([this, b, j = std::move(j), handlers = std::move(handlers)] {
        const job_result r = execute(j, handlers, cancel_);
        // What the job freed goes back to the system, from this thread's heap too: an idle program does
        // not keep the memory of the largest job it ran.
        mi_collect(true);
        const std::lock_guard lock(b->mutex);
        if (!b->abandoned) {
            // A job stopped by stop_and_wait after it posted this has no end to report.
            QMetaObject::invokeMethod(
                this,
                [this, b, r] {
                    if (bridge_ == b) {
                        done(r);
                    }
                },
                Qt::QueuedConnection);
        }
    });
    return true;
}

void job_runner::cancel() {
    if (running_) {
        cancel_ = true;
    }
}

void job_runner::done(const job_result& result) {
    if (thread_.joinable()) {
        thread_.join();
    }
    bridge_.reset();
    running_ = false;
    emit finished(result);
}

} // namespace mergix
