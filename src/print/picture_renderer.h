// Page pictures rendered behind the window: a large page at a high resolution takes seconds, and the window
// must go on answering meanwhile.
//
// The renderer lives on the window's thread and renders on a thread of its own, with a document of its own
// opened there from the file (an engine document is used by one thread at a time, so the window's viewing
// document is never handed over). Requests do not queue up: only the newest one counts. One that arrives
// while a render runs replaces any request still waiting, and the answer to an older request, arriving
// late, is dropped. An answer comes as a signal on the window's thread: picture_ready with the picture in
// picture(), or render_failed with the message to show.
#pragma once

#include "print/page_view.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <cstdint>
#include <memory>

namespace mergix {

class picture_renderer : public QObject {
    Q_OBJECT
public:
    explicit picture_renderer(QObject* parent = nullptr);
    // Waits for a render that is running; its answer is not given.
    ~picture_renderer() override;

    // The file whose pages the next requests render; it is opened anew on the render thread, also when it is
    // the file already open there, so that a file changed on disk is read again.
    void set_document(const QString& path);
    // Lets the file go; a request not yet answered is not answered.
    void close_document();
    // Asks for page `page` (limited to the file's pages) at `res` dpi (limited to the accepted range).
    void request(int page, double res);
    // True from a request until its answer, or until a newer request's answer.
    bool busy() const { return busy_; }
    // The picture of the newest answered request.
    const page_picture& picture() const { return picture_; }

signals:
    void picture_ready();
    void render_failed(const QString& message);

private:
    struct shared;
    class worker;

    // Hands the newest request to the render thread, in place of any request still waiting there.
    void post_request(int page, double res);
    // On the window's thread: the answer to request `id`, a picture or a message.
    void answer(std::uint64_t id, const result<page_picture>& picture);

    std::shared_ptr<shared> shared_;
    QThread thread_;
    worker* worker_ = nullptr;
    QString path_;
    std::uint64_t document_ = 0; // changes with each set_document and close_document
    std::uint64_t newest_ = 0;   // the request whose answer counts
    bool busy_ = false;
    page_picture picture_;
};

} // namespace mergix
