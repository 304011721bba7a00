/*
 * Reads the sizes of the pages to be laid out and refuses copies or marks that do not fit the
 * sheet. read_shown_pages() gives a complete list or a failure, so a caller never sees the sizes
 * of part of a file. The two checks take rectangles already placed on the sheet, change nothing
 * and return the first failure they meet. They allow the slack of sheet_tolerance, so rounding
 * alone refuses nothing.
 */
#include "impose/impose_pages.h"

#include "impose/impose_fields.h"
#include "pdf/document.h"
#include "print/failure_words.h"
#include "print/job_runner.h"

#include <cmath>

namespace mergix {

namespace {

failure unreadable(const QString& name, int page, const QString& why) {
    return failure(
        QStringLiteral("%1: the size of page %2 cannot be read (%3).").arg(name).arg(page).arg(why));
}

} // namespace

result<void> check_on_sheet(const std::vector<pdf::Rect>& grids, double reach, double osx, double osy) {
    // A negative reach counts as none, so the last pass never tests a box smaller than the grid
    // itself.
    reach = std::max(reach, 0.0);
    // Copies that fit the sheet whose cut marks alone do not are told by the marks' words below.
    for (const pdf::Rect& r : grids) {
        // Standing each grid at 0 tests its size alone: 600 wide on a sheet of 595 fails wherever
        // it is put, while 595.005 passes within the tolerance.
        if (!on_sheet(0, r.width(), osx) || !on_sheet(0, r.height(), osy)) {
            return failure(sheet_too_small());
        }
    }
    // Each grid is known to fit by size here, so a failure is one of position: 500 wide at 150
    // ends at 650, off a sheet of 600.
    for (const pdf::Rect& r : grids) {
        if (!on_sheet(r.left, r.width(), osx) || !on_sheet(r.bottom, r.height(), osy)) {
            return failure(copies_off_sheet());
        }
    }
    for (const pdf::Rect& r : grids) {
        // The marks stick out on both sides, hence twice the reach: a grid at 50 with a reach of
        // 60 starts at -10 and is refused.
        if (!on_sheet(r.left - reach, r.width() + 2 * reach, osx) ||
            !on_sheet(r.bottom - reach, r.height() + 2 * reach, osy)) {
            return failure(cut_marks_off_sheet());
        }
    }
    return {};
}

result<void> check_corner_marks(const corner_marks& marks, const std::vector<pdf::Rect>& grids, double osx,
                                double osy) {
    if (!marks.opa && !marks.lmark) {
        return {};
    }
    const double size = 2 * marks.opa_radius;
    const double ring = marks.opa ? marks.white_margin : 0;
    // The far marks mirror the near ones: on a sheet 600 wide, with margin 20 and radius 5, the
    // boxes span 20 to 30 and 570 to 580.
    const double left = marks.side_margin, right = osx - marks.side_margin - size;
    const double bottom = marks.top_margin, top = osy - marks.top_margin - size;
    for (const double x : {left, right}) {
        for (const double y : {bottom, top}) {
            const pdf::Rect mark{x - ring, y - ring, x + size + ring, y + size + ring};
            for (const pdf::Rect& g : grids) {
                // Boxes collide only if they overlap on both axes by more than the tolerance; a
                // grid that ends at 30 may touch a mark that begins there.
                if (mark.left < g.right - sheet_tolerance && g.left < mark.right - sheet_tolerance &&
                    mark.bottom < g.top - sheet_tolerance && g.bottom < mark.top - sheet_tolerance) {
                    return failure(
                        QStringLiteral("The %1 would lie over the pages: please check the sheet "
                                       "size and the marks' margins.")
                            .arg(marks.opa ? QStringLiteral("OPA marks") : QStringLiteral("L marks")));
                }
            }
        }
    }
    return {};
}

result<std::vector<shown_page>> read_shown_pages(pdf::Document& doc, int pages, const QString& name,
                                                 const std::function<bool(int)>& next) {
    std::vector<shown_page> shown;
    // Without the clamp a negative count would turn into a huge unsigned one and reserve() would
    // throw.
    shown.reserve(static_cast<std::size_t>(std::max(pages, 0)));
    for (int k = 1; k <= pages; ++k) {
        if (next && !next(k)) {
            return job_stopped();
        }
        // The media box is read for its status alone; the lengths come from the displayed size.
        const pdf::Result<std::optional<pdf::Rect>> media = doc.import_page_box(k, pdf::Box::media);
        const pdf::Result<pdf::Size> size = doc.displayed_page_size(k);
        const pdf::Result<int> rotation = doc.import_page_rotation(k);
        if (!media || !size || !rotation) {
            return unreadable(name, k,
                              status_words(!media  ? media.status
                                           : !size ? size.status
                                                   : rotation.status));
        }
        // The engine takes a letter-sized page where a page has no media box; a layout must not.
        if (media.status.code == pdf::Code::repaired) {
            return unreadable(name, k,
                              media.status.detail == pdf::media_box_unreadable
                                  ? QStringLiteral("its media box cannot be read")
                                  : QStringLiteral("it has no media box"));
        }
        const double w = size.value.w, h = size.value.h;
        // Written as a negated "greater than zero" so that NaN, which fails every comparison, is
        // refused too.
        if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) {
            return unreadable(name, k, QStringLiteral("its media box has no size"));
        }
        shown.push_back({w, h, pdf::normalize_rotation(rotation.value)});
    }
    return shown;
}

} // namespace mergix
