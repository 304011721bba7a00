#include "print/picture_renderer.h"

#include <QMetaObject>
#include <mutex>
#include <optional>
#include <utility>

namespace mergix {

namespace {

struct render_request {
    std::uint64_t id = 0;
    std::uint64_t document = 0;
    QString path; // empty: no file
    int page = 0; // 0: only let the file go
    double res = 0;
};

} // namespace

// The one request waiting for the render thread; a newer one takes its place.
struct picture_renderer::shared {
    std::mutex mutex;
    std::optional<render_request> waiting;
};

// Lives on the render thread with the document it renders from.
class picture_renderer::worker : public QObject {
public:
    worker(std::shared_ptr<shared> state, picture_renderer* owner)
        : state_(std::move(state)), owner_(owner) {}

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
        if (r.document != open_) {
            doc_.close();
            open_ = 0;
            if (!r.path.isEmpty()) {
                const auto opened = doc_.open(r.path);
                if (!opened) {
                    reply(r.id, failure(opened.message()));
                    return;
                }
                open_ = r.document;
            }
        }
        if (r.page > 0) {
            reply(r.id, doc_.render(r.page, r.res));
        }
    }

private:
    void reply(std::uint64_t id, result<page_picture> picture) {
        QMetaObject::invokeMethod(
            owner_, [owner = owner_, id, picture = std::move(picture)] { owner->answer(id, picture); },
            Qt::QueuedConnection);
    }

    std::shared_ptr<shared> state_;
    picture_renderer* owner_;
    preview_document doc_;
    std::uint64_t open_ = 0; // the document open in doc_; 0 for none
};

picture_renderer::picture_renderer(QObject* parent)
    : QObject(parent), shared_(std::make_shared<shared>()), worker_(new worker(shared_, this)) {
    thread_.setObjectName(QStringLiteral("page render"));
    worker_->moveToThread(&thread_);
    thread_.start();
}

picture_renderer::~picture_renderer() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->waiting.reset();
    }
    thread_.quit();
    thread_.wait();
    // The thread has ended: nothing else reaches the worker now.
    delete worker_;
}

void picture_renderer::set_document(const QString& path) {
    path_ = path;
    ++document_;
    ++newest_;
    busy_ = false;
}

void picture_renderer::close_document() {
    set_document({});
    post_request(0, 0);
    busy_ = false;
}

void picture_renderer::request(int page, double res) {
    ++newest_;
    post_request(page, res);
    busy_ = true;
}

void picture_renderer::post_request(int page, double res) {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->waiting = render_request{newest_, document_, path_, page, res};
    }
    QMetaObject::invokeMethod(
        worker_, [w = worker_] { w->take(); }, Qt::QueuedConnection);
}

void picture_renderer::answer(std::uint64_t id, const result<page_picture>& picture) {
    if (id != newest_) {
        return;
    }
    busy_ = false;
    if (!picture) {
        emit render_failed(picture.message());
        return;
    }
    picture_ = *picture;
    emit picture_ready();
}

} // namespace mergix
