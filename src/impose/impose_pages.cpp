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
    reach = std::max(reach, 0.0);
    for (const pdf::Rect& r : grids) {
        if (!on_sheet(0, r.width() + 2 * reach, osx) || !on_sheet(0, r.height() + 2 * reach, osy)) {
            return failure(sheet_too_small());
        }
    }
    for (const pdf::Rect& r : grids) {
        if (!on_sheet(r.left, r.width(), osx) || !on_sheet(r.bottom, r.height(), osy)) {
            return failure(copies_off_sheet());
        }
    }
    for (const pdf::Rect& r : grids) {
        if (!on_sheet(r.left - reach, r.width() + 2 * reach, osx) ||
            !on_sheet(r.bottom - reach, r.height() + 2 * reach, osy)) {
            return failure(cut_marks_off_sheet());
        }
    }
    return {};
}

result<std::vector<shown_page>> read_shown_pages(pdf::Document& doc, int pages, const QString& name,
                                                 const std::function<bool(int)>& next) {
    std::vector<shown_page> shown;
    shown.reserve(static_cast<std::size_t>(std::max(pages, 0)));
    for (int k = 1; k <= pages; ++k) {
        if (next && !next(k)) {
            return job_stopped();
        }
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
        if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) {
            return unreadable(name, k, QStringLiteral("its media box has no size"));
        }
        shown.push_back({w, h, pdf::normalize_rotation(rotation.value)});
    }
    return shown;
}

} // namespace mergix
