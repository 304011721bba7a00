/*
 * Draws pages of one PDF on request and works out which part of a page a canvas shows, at what
 * zoom, and what a point on it measures. Opening records a stamp of the file and its page count;
 * pages are imported one by one as they are rendered or searched for text, through a map that both
 * uses share. A render checks the stamp again, then picks the whole page or a part, and returns a
 * picture that knows its place on the page. The view keeps a centre and a zoom, from which the
 * shown part is derived, and the measuring functions read that part.
 */
#include "print/page_view.h"

#include "base/number_text.h"
#include "base/units.h"
#include "pdf/memory_watch.h"
#include "print/input_check.h"
#include "print/repair_note.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace mergix {

namespace {

// The whole pixels of `r`'s edges outwards, at least one, within 0...limit.
int edge_down(double v) {
    // The small tolerance absorbs floating-point error: 2.9999999999 counts as 3 here, where a
    // plain floor would take in one more pixel.
    return static_cast<int>(std::floor(v + 1e-9));
}
int edge_up(double v) {
    return static_cast<int>(std::ceil(v - 1e-9));
}

// The pixels a part of `size` page pixels is drawn in, for each page pixel: all of them, or as many as a
// part may have, less what its edges take when they are rounded out to whole pixels.
double part_scale(const QSizeF& size) {
    // The root is taken because the scale applies to both sides. A part of 8000 x 8000 is 64
    // million pixels, four times the limit: the root of 1/4 is 0.5, less the margin 0.499, so it
    // is drawn in about 3992 x 3992.
    return std::min(1.0, std::sqrt(max_part_pixels / (size.width() * size.height())) * 0.998);
}

// The engine's words after the page for a render refused for a stream the page draws that is too large to
// draw, with the colon that leads them (": its image /Im0 is stored in more bytes than can be drawn");
// nothing for any other failure, told by the words of every page that could not be rendered.
QString too_large_words(const pdf::Status& status) {
    const std::string& detail = status.detail;
    if (status.code != pdf::Code::damaged || !detail.ends_with(pdf::drawn_stream_too_large)) {
        return {};
    }
    // The last ": page " is looked for, then the next ": " after it. Starting two characters on
    // steps over the colon that leads "page" itself, so "...: page 3: its image" gives ": its
    // image".
    const std::size_t page = detail.rfind(": page ");
    const std::size_t told = page == std::string::npos ? page : detail.find(": ", page + 2);
    return told == std::string::npos ? QString() : QString::fromStdString(detail.substr(told));
}

} // namespace

// Scales the offset inside `covers` to the image, which may have fewer pixels: with covers
// starting at 100 and 200 wide, and an image 100 wide, page pixel 150 is image pixel 25.
std::optional<QPoint> page_picture::pixel_at(const QPointF& at) const {
    if (image.isNull() || covers.isEmpty() || !covers.contains(at)) {
        return std::nullopt;
    }
    const QPoint p(static_cast<int>((at.x() - covers.x()) * image.width() / covers.width()),
                   static_cast<int>((at.y() - covers.y()) * image.height() / covers.height()));
    // A rectangle of this kind contains its right and bottom edges too, and a point on them maps
    // to one past the last pixel.
    if (!image.valid(p)) {
        return std::nullopt;
    }
    return p;
}

bool page_takes_resolution(const pdf::Size& points, double res, double* highest) {
    const double side = std::max(points.w, points.h);
    if (side / 72 * res <= max_page_side_pixels) {
        return true;
    }
    // `highest` is written only on refusal, and rounded down so that it stays within the limit: a
    // side of 72,000,000 points is refused at 1200 dpi and gives 1000.
    if (highest) {
        *highest = std::floor(max_page_side_pixels * 72 / side);
    }
    return false;
}

QString length_text(double value) {
    return fixed_qtext(std::abs(value) < 0.005 ? 0.0 : value, 2);
}

double preview_resolution(const QString& text) {
    return std::clamp(read_number(text), preview_min_resolution, preview_max_resolution);
}

result<double> typed_resolution(const QString& text) {
    const double res = read_number_with_exponent(text);
    // Written as a negated range test so that a NaN, which fails every comparison, is refused as
    // well.
    if (!(res >= preview_min_resolution && res <= preview_max_resolution)) {
        return failure(QStringLiteral("Resolution must be between %1 and %2 dpi.")
                           .arg(plain_qtext(preview_min_resolution), plain_qtext(preview_max_resolution)));
    }
    return res;
}

QSize preview_picture_size(const pdf::Size& shown, double res) {
    const double scale = res / 72;
    // A page of 595 x 842 points at 150 dpi gives 1239 x 1754, from 1239.58 and 1754.17. A side
    // under one pixel gives 0 here; rendering raises it to 1.
    return {static_cast<int>(std::trunc(scale * shown.w)), static_cast<int>(std::trunc(scale * shown.h))};
}

preview_document::preview_document() = default;
preview_document::~preview_document() = default;
preview_document::preview_document(preview_document&&) noexcept = default;
preview_document& preview_document::operator=(preview_document&&) noexcept = default;

result<int> preview_document::open(const QString& path) {
    try {
        return open_file(path);
    } catch (const std::bad_alloc&) {
        // Memory may run out after some members have been set, so they are all cleared again
        // before the message is given.
        close();
        return failure(input_texts().no_memory.arg(QFileInfo(path).fileName()));
    }
}

result<int> preview_document::open_file(const QString& path) {
    // The old document goes first, so each failure below leaves nothing open. The new one is held
    // in a local until everything has succeeded.
    close();
    // Taken before the file is read: a change made during the reading then shows up as a different
    // stamp at the first render.
    const pdf::FileStamp stamp = pdf::file_stamp(QFile::encodeName(path).toStdString());
    const QString cannot = QStringLiteral("Unable to open %1 as a PDF file.").arg(QFileInfo(path).fileName());
    auto doc = std::make_unique<pdf::Document>();
    if (!doc->create_new_pdf()) {
        return failure(cannot);
    }
    doc->set_import_flags(0x80000000u);
    // A long file shows its first page without the rest being read.
    doc->set_pages_as_asked(true);
    // Why a file does not open is told as every tool tells it: missing, not a PDF, protected by a password,
    // damaged, or without pages.
    const input_texts texts;
    const auto in = open_pdf_input(*doc, path, texts);
    if (!in) {
        return failure(in.message());
    }
    const auto count = doc->import_page_count();
    if (!count || count.value < 1) {
        return failure(texts.unreadable.arg(QFileInfo(path).fileName()));
    }
    // A file read as repaired is told; the notes on page content speak of copying, which the viewer does not.
    std::vector<pdf::Repair> rebuilt = doc->take_repairs();
    std::erase_if(rebuilt, [](const pdf::Repair& r) { return r.kind != pdf::RepairKind::file_rebuilt; });
    repairs_ = repair_sentence(rebuilt);
    name_ = QFileInfo(path).fileName();
    path_ = path;
    stamp_ = stamp;
    doc_ = std::move(doc);
    // Set last, since is_open() goes by this count alone: it turns true only when the document,
    // path and stamp are in place.
    pages_ = count.value;
    return pages_;
}

// Relies on an import adding its page at the end, so the page count just after it is the new
// page's number. In a document that starts empty, showing page 7 and then page 2 maps 7 to 1 and 2
// to 2; going back to 7 finds 1 without importing again. A failed import is not remembered, so the
// next call tries again.
std::optional<int> preview_document::shown_page(int page) {
    if (const auto it = shown_.find(page); it != shown_.end()) {
        return it->second;
    }
    if (!doc_->import_pdf_page(page)) {
        return std::nullopt;
    }
    shown_.emplace(page, doc_->page_count());
    return doc_->page_count();
}

void preview_document::close() {
    doc_.reset();
    // The map holds page numbers of the document just released and would point at wrong pages in
    // the next one.
    shown_.clear();
    pages_ = 0;
    name_.clear();
    repairs_.clear();
    path_.clear();
    stamp_ = {};
}

result<page_picture> preview_document::render(int page, double res, const QRectF& part) {
    resolution_refused_ = false;
    // Must exist before the drawing starts. It reports memory that ran out without an exception
    // reaching this function; a picture returned in that case is dropped and the memory message
    // given instead.
    const pdf::MemoryWatch memory;
    try {
        result<page_picture> picture = render_page(page, res, part);
        if (!memory.ran_out()) {
            return picture;
        }
    } catch (const std::bad_alloc&) {
    }
    // The inner max keeps the upper bound at 1 or more when no pages are counted, as a clamp needs
    // bounds in order.
    return failure(QStringLiteral("Page %1 of %2 could not be rendered: there is not enough memory.")
                       .arg(QString::number(std::clamp(page, 1, std::max(pages_, 1))), name_));
}

result<page_picture> preview_document::render_page(int page, double res, const QRectF& part) {
    if (!is_open()) {
        return failure(QStringLiteral("No PDF is loaded."));
    }
    page = std::clamp(page, 1, pages_);
    res = std::clamp(res, preview_min_resolution, preview_max_resolution);
    // Compared at each render because pages are read from disk as they are shown, long after the
    // file was opened.
    if (const pdf::FileStamp now = pdf::file_stamp(QFile::encodeName(path_).toStdString());
        !now.regular() || now != stamp_) {
        return failure(
            QStringLiteral("%1 has changed since it was opened: open it again to see it as it is now.")
                .arg(name_));
    }
    auto shown = doc_->displayed_page_size(page);
    // A long file read only as far as its first pages counts what its tree's root gives until a page past
    // them has it read whole: counted anew, a page past its end shows its last page.
    if (const auto count = doc_->import_page_count();
        count.ok() && count.value >= 1 && count.value != pages_) {
        // Say 500 pages were counted at first and 480 now: a request for page 490 becomes page
        // 480, and its size is asked for again. The size is checked for failure only after this,
        // since the first answer may be for a page that does not exist.
        pages_ = count.value;
        if (page > pages_) {
            page = pages_;
            shown = doc_->displayed_page_size(page);
        }
    }
    if (!shown.ok()) {
        return failure(
            QStringLiteral("Page %1 of %2 could not be rendered.").arg(QString::number(page), name_));
    }
    if (!(shown.value.w > 0 && shown.value.h > 0)) {
        return failure(QStringLiteral("Page %1 has no size.").arg(page));
    }
    // Settled before sizes are turned into int below: a side of up to 1e9 pixels fits one.
    if (double highest = 0; !page_takes_resolution(shown.value, res, &highest)) {
        resolution_refused_ = true;
        return failure(QStringLiteral("Page %1 cannot be shown at %2 dpi: the highest resolution it can take "
                                      "is %3 dpi.")
                           .arg(QString::number(page), plain_qtext(res), plain_qtext(highest)));
    }
    // The page at exactly res / 72 pixels a point; a page narrower than a pixel still shows as one.
    const QSizeF full(shown.value.w / 72 * res, shown.value.h / 72 * res);
    const QSize whole = preview_picture_size(shown.value, res).expandedTo(QSize(1, 1));
    // Multiplied as double, since two int sides could overflow. A page of 595 x 842 points is
    // drawn whole at 600 dpi (4958 x 7016, about 35 million pixels) but in parts at 1200 dpi
    // (about 139 million).
    const bool drawn_whole = static_cast<double>(whole.width()) * whole.height() <= max_picture_pixels;
    // The part asked for, in page pixels, in fewer pixels where it would take more than a part may.
    QRectF wanted = drawn_whole ? QRectF(QPointF(0, 0), QSizeF(whole))
                                : QRectF(part.x() * full.width(), part.y() * full.height(),
                                         part.width() * full.width(), part.height() * full.height())
                                      .intersected(QRectF(QPointF(0, 0), full));
    // An empty part, or one wholly off the page, falls back to the entire page, which part_scale
    // then shrinks to the pixel limit.
    if (wanted.isEmpty()) {
        wanted = QRectF(QPointF(0, 0), full);
    }
    const double scale = drawn_whole ? 1 : part_scale(wanted.size());
    const double scaled_w = std::max(1.0, full.width() * scale),
                 scaled_h = std::max(1.0, full.height() * scale);
    // From here on, positions are in pixels of the scaled page. Edges are rounded outwards, so a
    // part from 10.4 to 20.2 starts at 10 and is 11 wide; the clamps keep it on the page and at
    // least one pixel in size.
    const int limit_x = edge_up(scaled_w), limit_y = edge_up(scaled_h);
    pdf::PixelPart pixels;
    pixels.x = std::clamp(edge_down(wanted.left() * scale), 0, limit_x - 1);
    pixels.y = std::clamp(edge_down(wanted.top() * scale), 0, limit_y - 1);
    pixels.width = std::clamp(edge_up(wanted.right() * scale), pixels.x + 1, limit_x) - pixels.x;
    pixels.height = std::clamp(edge_up(wanted.bottom() * scale), pixels.y + 1, limit_y) - pixels.y;
    // A page drawn whole takes its truncated size instead of the rounded-out one: 1239 pixels for
    // a width of 1239.58, not 1240.
    if (drawn_whole) {
        pixels = {0, 0, whole.width(), whole.height()};
    }
    // Imported only now, so that a page refused above costs no import. If the import fails, a bare
    // damaged status stands in for the raster and both failures share one message.
    const std::optional<int> shown_as = shown_page(page);
    auto raster = shown_as ? doc_->render_page_part(*shown_as, scaled_w, scaled_h, pixels)
                           : pdf::Result<pdf::Raster>(pdf::Status{pdf::Code::damaged});
    if (!raster.ok()) {
        return failure(QStringLiteral("Page %1 of %2 could not be rendered%3.")
                           .arg(QString::number(page), name_, too_large_words(raster.status)));
    }
    // The picture is the buffer the page was rendered into: a page at a high resolution is many megabytes.
    auto* shared = new std::shared_ptr<const std::uint8_t>(std::move(raster.value.pixels));
    // The image does not copy the pixels. The heap-held shared pointer keeps the buffer alive, and
    // the image's cleanup function deletes it when the last copy of the image lets go.
    const QImage image(
        shared->get(), raster.value.width, raster.value.height, raster.value.stride, QImage::Format_RGB888,
        [](void* owned) { delete static_cast<std::shared_ptr<const std::uint8_t>*>(owned); }, shared);
    page_picture picture{image, page, res, shown.value, full, {}, drawn_whole, pages_};
    // Turns drawn pixels back into page pixels at `res`: in a part drawn at half scale the factor
    // is 2, so drawn pixel 10 lies at page pixel 20. Measuring thus does not depend on how
    // coarsely the part was drawn.
    const double back_x = full.width() / scaled_w, back_y = full.height() / scaled_h;
    picture.covers =
        QRectF(pixels.x * back_x, pixels.y * back_y, pixels.width * back_x, pixels.height * back_y);
    return picture;
}

result<QString> preview_document::text_in(int page, const pdf::Rect& rect) {
    if (!is_open()) {
        return failure(QStringLiteral("No PDF is loaded."));
    }
    // Uses the same map as rendering, so a page already shown is not imported a second time.
    const std::optional<int> shown_as = shown_page(std::clamp(page, 1, pages_));
    if (!shown_as) {
        return failure(QStringLiteral("ERROR"));
    }
    const auto text = doc_->extract_text(*shown_as, rect.normalized());
    if (!text.ok()) {
        return failure(QStringLiteral("ERROR"));
    }
    return QString::fromStdString(text.value);
}

QString loaded_caption(int pages) {
    return pages == 1 ? QStringLiteral("PDF Loaded - 1 page")
                      : QStringLiteral("PDF Loaded - %1 pages").arg(pages);
}

// ---------------------------------------------------------------- view

void preview_view::fit(double w, double h) {
    pdf_width = w;
    pdf_height = h;
    // The sizes are stored before this test, so that has_picture() turns false for an empty
    // picture.
    if (w <= 0 || h <= 0) {
        img_width = img_height = 0;
        return;
    }
    // The height the picture needs at full canvas width. For 1239 x 1754 on 320 x 460 it is about
    // 453, which fits, giving 320 x 453; for 1000 x 2000 it would be 640, so the height is held at
    // 460 and the width becomes 230.
    const double t = static_cast<double>(h) / w * cmax_w;
    if (cmax_h > t) {
        img_width = cmax_w;
        img_height = t;
    } else {
        img_height = cmax_h;
        img_width = static_cast<double>(w) / h * cmax_h;
    }
    pc_x = pic_x = w / 2.0;
    pc_y = pic_y = h / 2.0;
    p_x = p_y = 0;
    // The zoom is kept from before: at zoom 2, a picture 1000 wide is shown from 250 to 750.
    update_shown();
}

// Given as fractions, the form render() takes its part in, so the result holds at another
// resolution too. Anything scrolled past the picture is cut off.
QRectF preview_view::shown_part() const {
    if (!has_picture()) {
        return {};
    }
    return QRectF(p_x / pdf_width, p_y / pdf_height, pw_width / pdf_width, pw_height / pdf_height)
        .intersected(QRectF(0, 0, 1, 1));
}

QRectF centred_part(double zoom) {
    // At zoom 4 the side is 0.25, starting at 0.375; at 1 or less the whole page is shown.
    const double side = zoom > 1 ? 1 / zoom : 1;
    return {(1 - side) / 2, (1 - side) / 2, side, side};
}

bool picture_shows_view(const page_picture& picture, const preview_view& view) {
    // True here means that no new part is needed, which also holds where there is nothing to
    // compare.
    if (picture.whole || picture.image.isNull() || !view.has_picture()) {
        return true;
    }
    const QRectF page(QPointF(0, 0), picture.full);
    // The view's values are compared directly with page pixels, so the view has to be fitted to
    // `picture.full`, not to the size of the image.
    const QRectF shown = QRectF(view.p_x, view.p_y, view.pw_width, view.pw_height).intersected(page);
    if (shown.isEmpty()) {
        return true;
    }
    // Within a pixel of the part drawn, and in at least the pixels that part would be drawn in now.
    const QRectF covered = picture.covers.adjusted(-1, -1, 1, 1);
    // Being covered is not enough. After zooming from a part of 8000 x 8000, drawn at about 0.499,
    // to one of 2000 x 2000 inside it, the wanted scale is 1 and the part is drawn anew. The 1%
    // slack allows for edges rounded to whole pixels.
    const double wanted = part_scale(shown.size());
    const double drawn = picture.image.width() / picture.covers.width();
    return covered.contains(shown) && drawn >= wanted * 0.99;
}

QSize preview_view::canvas_size() const {
    return {static_cast<int>(std::trunc(img_width)), static_cast<int>(std::trunc(img_height))};
}

// The centre and zoom are the source, and the size and corner follow from them; whatever changes
// either must call this afterwards.
void preview_view::update_shown() {
    pw_width = pdf_width / z_value;
    pw_height = pdf_height / z_value;
    p_x = pc_x - pw_width / 2;
    p_y = pc_y - pw_height / 2;
}

QSize preview_view::set_zoom(int slider) {
    if (!has_picture()) {
        return {};
    }
    // Set before scroll(), which works out the shown part with it. Slider 250 is a zoom of 2.5.
    z_value = slider / 100.0;
    scroll(0, 0);
    return scroll_range();
}

QSize preview_view::scroll_range() const {
    // With a picture 1000 wide at zoom 2.5, 400 are shown and the range is 300: moving the centre
    // from 500 to 200 brings the left edge to 0.
    return {static_cast<int>(std::trunc((pdf_width - pdf_width / z_value) / 2)),
            static_cast<int>(std::trunc((pdf_height - pdf_height / z_value) / 2))};
}

// Offsets count from the picture's centre, not from the last position, so repeated calls do not
// add up. They are not limited here.
void preview_view::scroll(int hor, int ver) {
    pc_x = pic_x + hor;
    pc_y = pic_y + ver;
    update_shown();
}

page_move move_page(page_step step, const QString& field, int count) {
    page_move move{field, 0};
    const double v = read_number(field);
    switch (step) {
    case page_step::first:
        move.field = QStringLiteral("1");
        break;
    case page_step::previous:
        if (v > 1) {
            move.field = plain_qtext(v - 1);
        }
        break;
    case page_step::next:
        if (v < count) {
            move.field = plain_qtext(v + 1);
        }
        break;
    case page_step::last:
        move.field = QString::number(count);
        break;
    case page_step::go:
        break;
    }
    // Without pages the field may still change but the page stays 0; the clamp below also needs a
    // count of at least 1.
    if (count < 1) {
        return move;
    }
    const double wanted = std::trunc(read_number(move.field));
    move.page = static_cast<int>(std::clamp(wanted, 1.0, static_cast<double>(count)));
    // The field is rewritten only if the number was limited: with 12 pages, "40" becomes "12",
    // while a fraction such as 4.5 shows page 4 and stays as typed.
    if (move.page != wanted) {
        move.field = QString::number(move.page);
    }
    return move;
}

// ---------------------------------------------------------------- measuring

QString preview_length_text(double pixels, double res, const QString& unit) {
    return length_text(points_to_unit(pixels, unit) / res * 72);
}

QString point_angle_text(double x1, double y1, double x2, double y2) {
    const double dx = std::abs(x1 - x2);
    const double dy = std::abs(y1 - y2);
    if (dx == 0 && dy == 0) {
        return QStringLiteral("000.0");
    }
    // Infinity stands for a vertical line, avoiding a division by zero, and gives 90 degrees.
    const double a = std::atan(dx == 0 ? INFINITY : dy / dx) * 180 / 3.14159;
    double angle = 0;
    // `a` lies between 0 and 90, and the branches place it in its quadrant with y growing upwards.
    // From (0, 0), the point (1, 1) gives 45, (-1, 1) gives 135, (-1, -1) gives 225 and (1, -1)
    // gives 315.
    if (x1 <= x2) {
        angle = y2 < y1 ? 360 - a : a;
    } else {
        angle = y1 < y2 ? 180 - a : 180 + a;
    }
    return QString::asprintf("%05.1f", angle);
}

std::optional<QPointF> picture_point(const preview_view& view, double x, double y, double cw, double ch) {
    if (!view.has_picture() || cw <= 0 || ch <= 0) {
        return std::nullopt;
    }
    // With 500 picture pixels shown from 250 on a canvas 320 wide, x = 160 is picture pixel 500.
    // Points off the canvas are not limited and extend the same line.
    return QPointF(view.p_x + (x / cw) * view.pw_width, view.p_y + (y / ch) * view.pw_height);
}

QString exact_length_text(double pixels, double res, const QString& unit) {
    const double per_unit = unit_to_points(1, unit);
    if (res <= 0 || per_unit <= 0) {
        return {};
    }
    // At 150 dpi, 300 pixels are 144 points, or 2.00 in a unit of 72 points.
    return length_text(pixels * 72 / res / per_unit);
}

std::optional<page_edges> measure_edges(const preview_view& view, double x, double y, double cw, double ch,
                                        double res, const QString& unit) {
    const auto at = picture_point(view, x, y, cw, ch);
    if (!at || res <= 0) {
        return std::nullopt;
    }
    return page_edges{exact_length_text(at->x(), res, unit), exact_length_text(at->y(), res, unit),
                      exact_length_text(view.pdf_width - at->x(), res, unit),
                      exact_length_text(view.pdf_height - at->y(), res, unit)};
}

std::optional<measured_point> measure_click(const preview_view& view, double x, double y, double cw,
                                            double ch, double res, const QString& unit) {
    const auto at = picture_point(view, x, y, cw, ch);
    if (!at || res <= 0) {
        return std::nullopt;
    }
    // Picture y runs down from the top, so it is taken from the height: 1654 on a picture 1754
    // high is 100 pixels above the bottom.
    return measured_point{preview_length_text(at->x(), res, unit),
                          preview_length_text(view.pdf_height - at->y(), res, unit)};
}

} // namespace mergix
