/*
 * Runs one job at a time for a window and switches the window's controls between idle and busy
 * around it. A started job reports through signals: progress goes to show_progress(), and the end
 * goes to end(), which restores the controls before it tells the result. may_close() is the
 * window's close guard. It and end() share asking_, question_withdrawn_ and close_when_done_,
 * because a job can end while the stop question is still open inside may_close().
 */
#include "ui/common/tool_run.h"

#include "base/prompter.h"
#include "ui/common/tool_window.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <utility>

namespace mergix {

namespace {

// Built on first use and returned by reference, so install_output_viewer() can swap it in place.
// An empty function turns viewing off, since end() tests it before the call.
output_viewer& viewer() {
    static output_viewer v = [](const QString& file) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    };
    return v;
}

// A null field, or a widget of another type, fails both casts and is left alone.
void set_text(QWidget* field, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(field)) {
        label->setText(text);
    }
}

} // namespace

output_viewer install_output_viewer(output_viewer v) {
    return std::exchange(viewer(), std::move(v));
}

tool_run::tool_run(tool_window& window, tool_run_controls controls)
    : QObject(&window), window_(window), controls_(std::move(controls)) {
    runner_.ask_yes_no = [](const QString& question) { return current_prompter().ask_yes_no(question); };
    // A message the job tells while the stop question is on screen waits until the question has gone (the
    // job goes on meanwhile): a box opened on top of the question would hide what it asks.
    runner_.tell = [this](const QString& message) {
        if (asking_) {
            held_ << message;
        } else {
            current_prompter().message(message);
        }
    };
    connect(&runner_, &job_runner::progressed, this, &tool_run::show_progress);
    // Connected after show_progress(), so a tool's own slot runs when the controls already show
    // the new state.
    connect(&runner_, &job_runner::progressed, this, &tool_run::progressed);
    connect(&runner_, &job_runner::finished, this, &tool_run::end);
    // The window keeps the guard for good, so it holds a QPointer: once the run is gone, it no
    // longer blocks closing.
    window.add_close_guard([run = QPointer<tool_run>(this)] { return !run || run->may_close(); });
}

QString tool_run::stop_question() {
    return QStringLiteral("The job is still running. Stop it and close the window? What it has not finished "
                          "is discarded.");
}

bool tool_run::may_close() {
    if (!running()) {
        return true;
    }
    // Asked once: a second close while the job stops waits for it quietly.
    if (close_when_done_ || asking_) {
        return false;
    }
    asking_ = true;
    question_withdrawn_ = false;
    const bool stop = current_prompter().ask_yes_no(stop_question());
    // Cleared before the held messages are shown; otherwise new messages would still be held, and
    // end() would withdraw a question that has already gone.
    asking_ = false;
    show_held();
    // A job that ended while the question was shown took the question away, answered or not.
    if (std::exchange(question_withdrawn_, false) || !stop) {
        return false;
    }
    // The job may have ended as Yes was given: nothing is left to wait for.
    if (!running()) {
        return true;
    }
    // Set before cancel(), so that end() finds it however soon the job stops. This close is
    // refused; end() makes the next one.
    close_when_done_ = true;
    cancel();
    return false;
}

void tool_run::show_held() {
    // The list is emptied before the first box opens, so a message arriving meanwhile cannot
    // change the list being walked or be shown twice.
    for (const QString& message : std::exchange(held_, {})) {
        current_prompter().message(message);
    }
}

bool tool_run::start(job j) {
    if (running() || !runner_.start(std::move(j))) {
        return false;
    }
    // Only after the runner has accepted the job: a refused start must not touch the controls, and
    // a second busy call would save the busy caption as the idle one.
    set_busy(true);
    return true;
}

void tool_run::set_busy(bool busy) {
    if (busy) {
        if (controls_.action) {
            action_text_ = controls_.action->text();
        }
        if (controls_.caption) {
            caption_text_ = controls_.caption->text();
        }
        QList<QWidget*> refusing = controls_.inputs;
        if (controls_.action) {
            refusing.prepend(controls_.action);
        }
        for (QWidget* w : refusing) {
            // A control that was already disabled is not recorded, so it stays disabled after the
            // job.
            if (w && w->isEnabled()) {
                w->setEnabled(false); // Qt hands no drag or drop to a disabled widget
                disabled_ << w;
            }
        }
        return;
    }
    if (controls_.action) {
        controls_.action->setText(action_text_);
    }
    if (controls_.caption) {
        controls_.caption->setText(caption_text_);
    }
    if (controls_.progress) {
        controls_.progress->setValue(0);
        controls_.progress->hide();
    }
    set_text(controls_.item, QString());
    for (const QPointer<QWidget>& w : std::as_const(disabled_)) {
        // Null when the widget was destroyed during the job.
        if (w) {
            w->setEnabled(true);
        }
    }
    disabled_.clear();
}

void tool_run::show_progress(const job_progress& progress) {
    const bool bar = controls_.progress && progress.total > 0;
    if (!progress.caption.isEmpty()) {
        QString caption = progress.caption;
        // Without a bar, caption "Writing" with done 3 gives "Writing 3 of 10" for total 10, and
        // "Writing 3" for total 0.
        if (!bar && progress.done > 0) {
            caption += QLatin1Char(' ') + QString::number(progress.done);
            if (progress.total > 0) {
                caption += QStringLiteral(" of ") + QString::number(progress.total);
            }
        }
        if (controls_.caption) {
            controls_.caption->setText(caption);
        } else if (controls_.action) {
            controls_.action->setText(caption);
        }
    }
    if (controls_.progress) {
        if (bar) {
            // A bar counts in int: a count beyond it is shown in thousandths.
            const bool scaled = progress.total > std::numeric_limits<int>::max();
            const long long done = std::clamp(progress.done, 0LL, progress.total);
            controls_.progress->setMaximum(scaled ? 1000 : static_cast<int>(progress.total));
            // With total 4000000000 and done 1000000000 the bar stands at 250 of 1000. The product
            // is taken in floating point, so it cannot overflow.
            controls_.progress->setValue(scaled ? static_cast<int>(done * 1000.0 / progress.total)
                                                : static_cast<int>(done));
            controls_.progress->show();
        } else {
            controls_.progress->hide();
        }
    }
    set_text(controls_.item, progress.item);
}

void tool_run::end(const job_result& result) {
    if (asking_) {
        // Set before the question is withdrawn, because may_close() reads it as soon as the
        // question returns.
        question_withdrawn_ = true;
        current_prompter().withdraw_question();
    }
    set_busy(false);
    show_held();
    if (!result.message.isEmpty()) {
        current_prompter().message(result.message);
    }
    emit finished(result);
    // Cleared before close(), so a window that still refuses does not close itself after its next
    // job. Returning here also skips the viewer.
    if (std::exchange(close_when_done_, false)) {
        window_.close();
        return;
    }
    if (!result.ok || !window_.settings().view_vorozad) {
        return;
    }
    // Walks back from the last output and stops at the first PDF: a.pdf, b.pdf, c.txt opens b.pdf.
    // If b.pdf is not on disk, a.pdf is not tried.
    for (qsizetype i = result.outputs.size() - 1; i >= 0; --i) {
        const QFileInfo file(result.outputs[i]);
        if (file.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
            if (file.isFile() && viewer()) {
                viewer()(file.absoluteFilePath());
            }
            return;
        }
    }
}

} // namespace mergix
