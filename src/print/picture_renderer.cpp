#include "print/picture_renderer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace mergix {

namespace {

struct render_request {
    std::uint64_t id = 0;
    QString path; // a file to open; empty with no page: let the file go
    int page = 0; // a page to render, from 1; 0 with a path: open only
    double res = 0;
    QRectF part{0, 0, 1, 1}; // of a page too large to be drawn whole, the part to draw
    bool refresh = false;    // another part of the page shown
};

// Render threads whose window has closed, still reading a file, rendering a page or letting a document go.
// The program waits for them as its application object goes: the libraries a document uses are let go at
// exit, and a document let go after them would crash the program on its way out. Used on the window's thread.
std::vector<QPointer<QThread>>& threads_ending() {
    static std::vector<QPointer<QThread>> threads;
    return threads;
}

void wait_for_threads_ending() {
    for (const QPointer<QThread>& thread : threads_ending()) {
        if (thread) {
            thread->wait();
        }
    }
    threads_ending().clear();
}

void leave_to_end(QThread* thread) {
    static const bool waits_at_exit = [] {
        qAddPostRoutine(wait_for_threads_ending);
        return true;
    }();
    (void)waits_at_exit;
    std::erase_if(threads_ending(), [](const QPointer<QThread>& t) { return t.isNull(); });
    threads_ending().emplace_back(thread);
}

} // namespace

// The one request waiting for the render thread, a newer one in its place, and the renderer that the
// answers go to, none once it is gone.
struct picture_renderer::shared {
    std::mutex mutex;
    std::optional<render_request> waiting;
    picture_renderer* owner = nullptr;
};

// Lives on the render thread with the document it renders from.
class picture_renderer::worker : public QObject {
public:
    explicit worker(std::shared_ptr<shared> state) : state_(std::move(state)) {}

    // Answers the waiting request, unless an earlier wake-up took it already.
    void take() {
        render_request r;
        {
            const std::lock_guard lock(state_->mutex);
            if (!state_->waiting) {
                return;
            }
            r = std::move(*state_->waiting);
            state_->waiting.reset();
        }
        if (r.page > 0) {
            result<page_picture> picture = doc_.render(r.page, r.res, r.part);
            const bool refused = doc_.resolution_refused();
            to_owner([id = r.id, picture = std::move(picture), refresh = r.refresh,
                      refused](picture_renderer* owner) { owner->answer(id, picture, refresh, refused); });
        } else if (r.path.isEmpty()) {
            doc_.close();
        } else {
            // Read whole before the file open until now is let go.
            preview_document next;
            const auto opened = next.open(r.path);
            const QString repairs = next.repairs();
            if (opened) {
                doc_ = std::move(next);
            }
            to_owner([id = r.id, opened, repairs](picture_renderer* owner) {
                owner->answer_open(id, opened, repairs);
            });
        }
    }

private:
    // Posts `answer` to the renderer while it is there; the lock keeps it there until the answer is posted,
    // and an answer posted to it and not yet taken goes with it.
    template <typename F>
    void to_owner(F answer) {
        const std::lock_guard lock(state_->mutex);
        if (picture_renderer* owner = state_->owner) {
            QMetaObject::invokeMethod(
                owner, [owner, answer = std::move(answer)] { answer(owner); }, Qt::QueuedConnection);
        }
    }

    std::shared_ptr<shared> state_;
    preview_document doc_;
};

picture_renderer::picture_renderer(QObject* parent)
    : QObject(parent), shared_(std::make_shared<shared>()), thread_(new QThread),
      worker_(new worker(shared_)) {
    shared_->owner = this;
    thread_->setObjectName(QStringLiteral("page render"));
    worker_->moveToThread(thread_);
    // The thread and its worker go when the thread has ended, which may be after the renderer.
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
    thread_->start();
}

picture_renderer::~picture_renderer() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->waiting.reset();
        shared_->owner = nullptr;
    }
    // A file being read or a page being rendered is left to end on its own thread: the window that closes
    // does not wait for it, the program does before it ends.
    thread_->quit();
    leave_to_end(thread_);
}

void picture_renderer::open_document(const QString& path) {
    ++newest_;
    post_request(path, 0, 0, {}, false);
    busy_ = true;
}

void picture_renderer::close_document() {
    ++newest_;
    post_request({}, 0, 0, {}, false);
    busy_ = false;
}

void picture_renderer::request(int page, double res, const QRectF& part) {
    ++newest_;
    post_request({}, page, res, part, false);
    busy_ = true;
}

void picture_renderer::request_part(const QRectF& part) {
    if (picture_.page < 1) {
        return;
    }
    ++newest_;
    post_request({}, picture_.page, picture_.res, part, true);
    busy_ = true;
}

void picture_renderer::post_request(const QString& path, int page, double res, const QRectF& part,
                                    bool refresh) {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->waiting = render_request{newest_, path, page, res, part, refresh};
    }
    QMetaObject::invokeMethod(
        worker_, [w = worker_] { w->take(); }, Qt::QueuedConnection);
}

void picture_renderer::answer_open(std::uint64_t id, const result<int>& pages, const QString& repairs) {
    if (id != newest_) {
        return;
    }
    busy_ = false;
    if (!pages) {
        emit open_failed(pages.message());
        return;
    }
    emit document_opened(*pages, repairs);
}

void picture_renderer::answer(std::uint64_t id, const result<page_picture>& picture, bool refresh,
                              bool refused) {
    if (id != newest_) {
        return;
    }
    busy_ = false;
    if (!picture) {
        if (refresh || refused) {
            emit render_refused(picture.message());
        } else {
            emit render_failed(picture.message());
        }
        return;
    }
    picture_ = *picture;
    if (refresh) {
        emit part_ready();
    } else {
        emit picture_ready();
    }
}

} // namespace mergix
