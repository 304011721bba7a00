#include "pagetools/bw_split.h"

#include "pagetools/page_tool_job.h"
#include "pdf/document.h"
#include "print/failure_words.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace mergix {

namespace {

// Low enough to be quick: a hairline or a dot of a fifth of a point still paints a pixel.
constexpr double test_dpi = 36;

} // namespace

result<QList<bool>> gray_pages(pdf::Document& doc, const pdf_input& in,
                               const std::function<bool(int)>& step) {
    QList<bool> gray;
    bool rendering = false; // the in-memory document of the renders is open
    const auto fail = [&](int p, const pdf::Status& status) -> result<QList<bool>> {
        if (rendering) {
            static_cast<void>(doc.close_file());
        }
        return failure(
            QStringLiteral("Unable to read page %1: %2").arg(p).arg(status_words(status) + QLatin1Char('.')));
    };
    for (int p = 1; p <= in.pages; ++p) {
        if (step && !step(p)) {
            if (rendering) {
                static_cast<void>(doc.close_file());
            }
            return job_stopped();
        }
        if (auto s = doc.reopen_import_file(in.file); !s.ok()) {
            return fail(p, s);
        }
        // Content that paints no colour settles the page; colour painted is confirmed by what the page
        // prints, as it may be clipped away, covered, off the shown box or in a layer that is off.
        const auto ink = doc.import_page_ink(p);
        if (ink.ok() && ink.value == pdf::PageInk::neutral) {
            gray << true;
            continue;
        }
        if (!rendering) {
            if (auto s = doc.create_new_pdf(); !s.ok()) {
                return fail(p, s);
            }
            rendering = true;
        }
        const auto shown = doc.displayed_page_size(p);
        pdf::Status status = shown.status;
        if (status.ok())
            status = doc.import_pdf_page(p);
        if (status.ok()) {
            const int w = std::max(1, static_cast<int>(std::lround(shown.value.w * test_dpi / 72)));
            const int h = std::max(1, static_cast<int>(std::lround(shown.value.h * test_dpi / 72)));
            const auto picture = doc.render_page_inks(doc.page_count(), w, h);
            status = picture.status;
            if (status.ok()) {
                gray << pdf::is_gray(picture.value, 0);
            }
        }
        if (!status.ok()) {
            return fail(p, status);
        }
    }
    if (rendering) {
        static_cast<void>(doc.close_file());
    }
    return gray;
}

QList<bool> black_white_sides(const QList<bool>& gray, bool back) {
    if (!back) {
        return gray;
    }
    QList<bool> sides = gray;
    for (qsizetype j = 0; j + 1 < sides.size(); j += 2) {
        const bool sheet = gray[j] && gray[j + 1];
        sides[j] = sides[j + 1] = sheet;
    }
    return sides;
}

namespace {

result<void> write_pages(job_context& ctx, const pdf_input& in, const QString& out, const QList<bool>& black,
                         bool want_black, const QString& caption) {
    pdf::Document& doc = ctx.document();
    if (auto s = ctx.outputs().start_pdf(doc, out); !s) {
        return s;
    }
    for (qsizetype i = 0; i < black.size(); ++i) {
        if (ctx.cancelled()) {
            return job_stopped();
        }
        ctx.progress(i, black.size(), caption);
        if (black[i] != want_black) {
            continue;
        }
        pdf::Status status = doc.reopen_import_file(in.file);
        if (status.ok())
            status = doc.import_pdf_page(static_cast<int>(i) + 1);
        if (!status.ok()) {
            ctx.outputs().abandon_pdf(doc);
            return failure(engine_message(status, out));
        }
    }
    return ctx.outputs().finish_pdf(doc);
}

} // namespace

result<QString> bw_split_file(job_context& ctx, const QString& input, bool back) {
    const QString name = QFileInfo(input).fileName();
    ctx.progress(0, 0, QStringLiteral("Reading ") + name);
    const auto in = ctx.open_input(input);
    if (!in) {
        ctx.tell(in.message());
        return failure(QString());
    }
    const QString black_caption = QStringLiteral("Separating Black pages in ") + name;
    const auto gray = gray_pages(ctx.document(), in.value(), [&](int p) {
        ctx.progress(p - 1, in->pages, black_caption);
        return !ctx.cancelled();
    });
    if (!gray) {
        return failure(gray.message());
    }
    const QList<bool> black = black_white_sides(gray.value(), back);
    // A side without pages is not written: a PDF of no pages opens in no viewer.
    const struct {
        bool black;
        const char* suffix;
        const char* kind;
        QString caption;
    } sides[] = {{true, "_Black.pdf", "B&W", black_caption},
                 {false, "_Color.pdf", "Color", QStringLiteral("Separating Color pages in ") + name}};
    QString note;
    for (const auto& side : sides) {
        const QString out = page_output(input, QLatin1String(side.suffix));
        if (!black.contains(side.black)) {
            // A file of that name from an earlier run is left as it is, and told, so that it is not taken
            // for this run's.
            const QFileInfo earlier(out);
            note += QStringLiteral(" %1 has no %2 pages: %3 was not written")
                        .arg(name, QLatin1String(side.kind), earlier.fileName()) +
                    (earlier.exists() || earlier.isSymLink()
                         ? QStringLiteral("; the %1 beside it is from an earlier run and does not match %2.")
                               .arg(earlier.fileName(), name)
                         : QStringLiteral("."));
            continue;
        }
        if (auto s = write_pages(ctx, in.value(), out, black, side.black, side.caption); !s) {
            return failure(s.message());
        }
    }
    static_cast<void>(ctx.document().close_import_file(in->file));
    return note;
}

} // namespace mergix
