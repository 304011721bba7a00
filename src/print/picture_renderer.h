// Page pictures rendered behind the window: a large page at a high resolution takes seconds, and the window
// must go on answering meanwhile.
//
// The renderer lives on the window's thread and opens and renders on a thread of its own, with a document
// of its own opened there from the file (an engine document is used by one thread at a time): opening a PDF
// of many pages, or a damaged one that takes long to read, leaves the window answering too. Requests do not
// queue up: only the newest one counts. One that arrives while the thread works replaces any request still
// waiting, and the answer to an older request, arriving late, is dropped. An answer comes as a signal on the
// window's thread: document_opened with the page count and what reading the file mended (the repair
// sentence, empty for a sound file) or open_failed with the message to show, and
// picture_ready with the picture in picture() or render_failed with the message to show. A page too large
// to be drawn whole is drawn in the part shown; another part of it, asked for as the view zooms or
// scrolls, comes with part_ready. A page that cannot be shown at the resolution asked, or a part that
// cannot be drawn, comes with render_refused: the picture shown stays.
#pragma once

#include "print/page_view.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QThread>
#include <cstdint>
#include <memory>

namespace mergix {

class picture_renderer : public QObject {
    Q_OBJECT
public:
    explicit picture_renderer(QObject* parent = nullptr);
    // A file being read or a page being rendered ends on the render thread, later; its answer is not given.
    ~picture_renderer() override;

    // Opens `path` on the render thread, also when it is the file already open there (a file changed on disk
    // is read again). The file open before stays open until the new one is: one that cannot be read leaves
    // it, and its pages go on rendering.
    void open_document(const QString& path);
    // Lets the file go; a request not yet answered is not answered.
    void close_document();
    // Asks for page `page` (limited to the open file's pages) at `res` dpi (limited to the accepted range).
    void request(int page, double res, const QRectF& part = QRectF(0, 0, 1, 1));
    // Asks for the part `part` (fractions of the page) of the page of the picture shown, at its resolution.
    void request_part(const QRectF& part);
    // True from a request until its answer, or until a newer request's answer.
    bool busy() const { return busy_; }
    // The picture of the newest answered request.
    const page_picture& picture() const { return picture_; }

signals:
    void document_opened(int pages, const QString& repairs);
    void open_failed(const QString& message);
    void picture_ready();
    void render_failed(const QString& message);
    void part_ready();
    void render_refused(const QString& message);

private:
    struct shared;
    class worker;

    // Hands the newest request to the render thread, in place of any request still waiting there: a file to
    // open (`path`), the file to let go (an empty `path` and no page), or a page to render.
    void post_request(const QString& path, int page, double res, const QRectF& part, bool refresh);
    // On the window's thread: the answers to request `id`, `refresh` when it asked for another part of the
    // page shown, `refused` when the page cannot be shown at the resolution asked.
    void answer(std::uint64_t id, const result<page_picture>& picture, bool refresh, bool refused);
    void answer_open(std::uint64_t id, const result<int>& pages, const QString& repairs);

    std::shared_ptr<shared> shared_;
    QThread* thread_ = nullptr; // goes on its own once it has ended
    worker* worker_ = nullptr;
    std::uint64_t newest_ = 0; // the request whose answer counts
    bool busy_ = false;
    page_picture picture_;
};

} // namespace mergix
