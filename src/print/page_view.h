// Viewing one PDF page on a canvas, as the designer's template preview and the PDF viewer do: the viewing
// document, the picture of one page, the part of the picture the canvas shows (fit, zoom, scrolling), page
// navigation, and the measuring of points on the picture.
//
// A viewing document is its viewer's alone: a generation run, the card-size reading and a render on another
// thread use documents of their own. No widget is involved; a window shows the state and hands clicks and
// button presses to it.
#pragma once

#include "base/result.h"
#include "pdf/document.h"
#include "pdf/file_stamp.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace mergix {

// Resolutions a page picture is rendered at, dots per inch.
constexpr double preview_min_resolution = 18;
constexpr double preview_max_resolution = 1200;

// The resolution from the text of its field: its leading number, limited to the accepted range.
double preview_resolution(const QString& text);

// The resolution typed in its field, its leading number, which may carry an exponent ("1e3" is 1000); one
// outside the accepted range (no number included) is refused with "Resolution must be between 18 and
// 1200 dpi.".
result<double> typed_resolution(const QString& text);

// The picture size of a page shown at `res` dpi: trunc(res / 72 x side) for each side of the page's shown
// size (crop box or media box, turned by /Rotate).
QSize preview_picture_size(const pdf::Size& shown, double res);

// The largest picture of a whole page, in pixels: a page that takes more at the resolution asked is drawn
// a part at a time, the part the canvas shows.
constexpr double max_picture_pixels = 64.0 * 1000 * 1000;
// The largest picture of a part of a page, in pixels: a part that takes more at the resolution asked is
// drawn at fewer pixels, still far more than the canvas shows.
constexpr double max_part_pixels = 16.0 * 1000 * 1000;
// The largest side of a page at the resolution asked, in pixels, that its parts can be placed on.
constexpr double max_page_side_pixels = 1.0e9;

// A rendered page and what it was rendered from: measuring converts its pixels with the resolution the
// picture has, whatever the resolution field says meanwhile. The page is measured at that resolution in
// `full` (res / 72 pixels a point, not rounded to whole pixels), and the picture shows the part `covers`
// of it: the whole page (its whole pixels) or, on a page too large to be drawn whole, the part the canvas
// showed, at the resolution asked or fewer pixels.
struct page_picture {
    QImage image;
    int page = 0;      // 1...count; 0 for no picture
    double res = 0;    // dots per inch
    pdf::Size points;  // the page's shown size
    QSizeF full;       // the page at res, in pixels
    QRectF covers;     // the part of `full` that `image` shows
    bool whole = true; // the image shows every whole pixel of the page
    // The file's pages as counted when the picture was made: a long file read only as far as its first
    // pages counts them as its tree's root does until it is read whole.
    int pages = 0;

    // The picture's pixel at the page pixel `at`; none outside the part it shows.
    std::optional<QPoint> pixel_at(const QPointF& at) const;
};

// The resolution the page of `points` is shown at when `res` is asked: `res`, or none when the page at
// `res` would be larger than its parts can be placed on; then `highest` is the highest resolution it takes.
bool page_takes_resolution(const pdf::Size& points, double res, double* highest = nullptr);

// One PDF opened for viewing: all its pages imported into an in-memory document of its own.
class preview_document {
public:
    preview_document();
    ~preview_document();
    preview_document(preview_document&&) noexcept;
    preview_document& operator=(preview_document&&) noexcept;

    // Opens `path`, closing the document held before. A file that cannot be read leaves nothing open and
    // gives the message to show, the input check's (input_check.h): the file is missing, is not a PDF, is
    // protected by a password, is damaged or has no pages. A file read as repaired opens, and repairs() says
    // so: "The file report.pdf was damaged and has been repaired." Memory that runs out while the file is
    // read is told as that: "Unable to read report.pdf: there is not enough memory."
    result<int> open(const QString& path);
    void close();
    bool is_open() const { return pages_ > 0; }
    int page_count() const { return pages_; }
    // Whether the open file was read as repaired, in the words every tool closes with; empty for a sound
    // file.
    const QString& repairs() const { return repairs_; }
    // Page `page` (limited to the document's pages) rendered at `res` dpi (limited to the accepted range).
    // A page of no width or height is refused with "Page <n> has no size.", one whose picture would be too
    // large with "Page <n> cannot be shown at <res> dpi.", one the engine cannot read or draw with "Page <n>
    // of report.pdf could not be rendered." (one that draws a stream too large to draw with the engine's
    // words: "Page <n> of report.pdf could not be rendered: its image /Im0 is stored in more bytes than can
    // be drawn."). Pages are drawn from the file on disk: once it has changed
    // since it was opened (written over or replaced, even by a file of its size whose time of change was
    // set back, or removed), no page is shown of a file other than the one opened, and "report.pdf has
    // changed since it was opened: open it again to see it as it is now." says so.
    // A page too large to be drawn whole at `res` (more than max_picture_pixels) is drawn in the part
    // `part` (fractions of the page's width and height from its top-left corner) alone; one that cannot be
    // shown at `res` at all says so and the highest resolution it takes: "Page 1 cannot be shown at 1200
    // dpi: the highest resolution it can take is 66 dpi.", and resolution_refused() is true until the next
    // render. Memory that runs out while the page is drawn: "Page <n> of report.pdf could not be rendered:
    // there is not enough memory."
    result<page_picture> render(int page, double res, const QRectF& part = QRectF(0, 0, 1, 1));
    bool resolution_refused() const { return resolution_refused_; }
    // The text of page `page` inside `rect` (points from the shown page's bottom-left corner).
    result<QString> text_in(int page, const pdf::Rect& rect);

private:
    result<int> open_file(const QString& path);
    result<page_picture> render_page(int page, double res, const QRectF& part);

    // The page of the document that shows page `page` of the file: pages are read as they are shown, not
    // as the file opens.
    std::optional<int> shown_page(int page);

    std::unique_ptr<pdf::Document> doc_;
    int pages_ = 0;
    std::map<int, int> shown_; // the file's pages shown so far, by the document's page showing each
    QString name_;             // the open file's name
    QString repairs_;
    QString path_;
    // The open file on disk as it was before it was opened (pdf::FileStamp): a page is drawn only while
    // the disk still holds that file.
    pdf::FileStamp stamp_;
    bool resolution_refused_ = false;
};

// The caption of the open button after loading: "PDF Loaded - 1 page", "PDF Loaded - 12 pages".
QString loaded_caption(int pages);

// The part of the picture the canvas shows. Picture values in pixels, canvas values in screen points.
struct preview_view {
    double cmax_w = 320, cmax_h = 460;    // the largest canvas
    double img_width = 0, img_height = 0; // the canvas that fits the picture
    double pdf_width = 0, pdf_height = 0; // the picture
    double pic_x = 0, pic_y = 0;          // the picture's centre
    double pc_x = 0, pc_y = 0;            // the picture point at the centre of the canvas
    double z_value = 1;                   // 1 shows the whole picture
    double pw_width = 0, pw_height = 0;   // the shown part's size
    double p_x = 0, p_y = 0;              // the shown part's top-left corner

    bool has_picture() const { return pdf_width > 0 && pdf_height > 0; }
    // Fits the canvas to a picture of w x h pixels and centres the view on it.
    void fit(double w, double h);
    // The part shown, in fractions of the picture's width and height (within it).
    QRectF shown_part() const;
    // The canvas size in whole screen points.
    QSize canvas_size() const;
    // Works out the shown part from the centre and the zoom, as each paint does.
    void update_shown();
    // Sets the zoom from the slider (100...1000), centres the view and gives the scroll range either side
    // of 0 (x, y).
    QSize set_zoom(int slider);
    // The scroll range either side of 0 (x, y) at the zoom shown: as far as the shown part stays on the
    // picture.
    QSize scroll_range() const;
    void scroll(int hor, int ver);
};

// The part of a page shown at `zoom` with the view centred, in fractions of the page.
QRectF centred_part(double zoom);

// Whether `picture`, of a page too large to be drawn whole, shows the part of the page that `view` shows,
// and in as many pixels as that part is drawn in: false asks for that part anew.
bool picture_shows_view(const page_picture& picture, const preview_view& view);

// What a page button does with the page field, and the page it shows.
enum class page_step { first, previous, next, last, go };
struct page_move {
    QString field; // the page field's new text
    int page = 0;  // the page to render, 1...count; 0 for none
};
// Page numbers outside the document are limited to it (a field without a number shows page 1).
page_move move_page(page_step step, const QString& field, int count);

// --- measuring ------------------------------------------------------------------------------------------

// Two decimals, "0.00", with no "-0.00" for a value that rounds to zero.
QString length_text(double value);

// A distance of `pixels` picture pixels as shown in the point fields: the pixels converted as if they were
// points and rounded, then scaled by 72 / res, "0.00".
QString preview_length_text(double pixels, double res, const QString& unit);

// The angle from point 1 to point 2, counter-clockwise from the rightward direction, "000.0"; "000.0" for
// coinciding points.
QString point_angle_text(double x1, double y1, double x2, double y2);

// The picture point under canvas point (x, y) of a canvas of cw x ch. Empty without a picture.
std::optional<QPointF> picture_point(const preview_view& view, double x, double y, double cw, double ch);

// A distance of `pixels` picture pixels at `res` dpi in the unit, converted exactly and rounded once, "0.00".
QString exact_length_text(double pixels, double res, const QString& unit);

// The distances of the picture point under canvas point (x, y) from the four edges of the page, in the unit
// ("0.00" texts, exact_length_text), for a picture rendered at `res` dpi. Empty without a picture.
struct page_edges {
    QString left, top, right, bottom;
};
std::optional<page_edges> measure_edges(const preview_view& view, double x, double y, double cw, double ch,
                                        double res, const QString& unit);

// A click at canvas point (x, y) on a canvas of cw x ch as the distances from the page's bottom-left
// corner, in the unit ("0.00" texts), for a picture rendered at `res` dpi. Empty without a picture.
struct measured_point {
    QString x, y;
};
std::optional<measured_point> measure_click(const preview_view& view, double x, double y, double cw,
                                            double ch, double res, const QString& unit);

} // namespace mergix
