#include "pagetools/split.h"

#include "base/number_text.h"
#include "pagetools/page_select.h"
#include "pagetools/page_tool_job.h"
#include "pdf/document.h"
#include "print/failure_words.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <utility>
#include <vector>

namespace mergix {

namespace {

QList<int> page_run(int first, int last) {
    QList<int> pages;
    for (int p = first; p <= last; ++p) {
        pages << p;
    }
    return pages;
}

result<split_plan> by_ranges(const QString& text, int n) {
    split_plan plan;
    for (const QString& element : text.split(QLatin1Char(','))) {
        const QStringList sides = element.split(QLatin1Char('-'));
        const double first = read_number(sides[0]);
        const double last = sides.size() > 1 ? read_number(sides[1]) : 0;
        // A first page below 1 (an empty element, "-5", a word) names no page.
        if (first < 1 || last < first || first > n || last > n) {
            return failure(invalid_pages_text);
        }
        // The file is named after the element as typed, blanks included ("report_ 8-9.pdf").
        plan.pieces.push_back({element, page_run(whole_int(first), whole_int(last)),
                               QStringLiteral("Splitting pages ") + element});
    }
    return plan;
}

} // namespace

result<split_plan> plan_split(const QString& text, int n) {
    split_plan plan;
    if (text.startsWith(QLatin1Char('P'), Qt::CaseInsensitive)) {
        plan.by_orientation = true;
        return plan;
    }
    if (text.startsWith(QLatin1Char('s'), Qt::CaseInsensitive)) {
        const int sections = whole_int(read_number(text.mid(1)));
        if (sections < 1 || n % sections != 0) {
            return failure(insufficient_pages_text);
        }
        for (int k = 1; k <= sections; ++k) {
            split_piece piece{QString::number(k), {}};
            for (int p = k; p <= n; p += sections) {
                piece.pages << p;
            }
            plan.pieces.push_back(piece);
        }
        return plan;
    }
    if (text.contains(QLatin1Char(','))) {
        return by_ranges(text, n);
    }
    const int per_file = whole_int(read_number(text));
    if (per_file < 1) {
        return failure(split_count_text);
    }
    for (long long s = 1; s <= n; s += per_file) {
        const int first = static_cast<int>(s);
        const int last = static_cast<int>(std::min<long long>(s + per_file - 1, n));
        const QString name = QStringLiteral("%1-%2").arg(first).arg(last);
        plan.pieces.push_back({name, page_run(first, last), QStringLiteral("Splitting pages ") + name});
    }
    return plan;
}

QString split_folder(const QString& input) {
    const QFileInfo info(input);
    return info.dir().filePath(QStringLiteral("Pages from ") + info.completeBaseName());
}

namespace {

// The split folder, to replace the one there after the user agreed, or new: the pieces go into a new folder
// that takes the place of the earlier one only once all of them are written. Fails with an empty message
// when the user said No or the refusal has been told.
result<void> prepare_folder(job_context& ctx, const QString& folder) {
    const QString native = QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath());
    const bool exists = QFileInfo::exists(folder) || QFileInfo(folder).isSymLink();
    // A folder that cannot be replaced (a link at its name, a file, an entry that cannot go) is refused
    // before the question.
    auto ready = ctx.outputs().check_folder(folder);
    if (ready) {
        if (exists && !ctx.ask_yes_no(QStringLiteral("Over write ") + native + QStringLiteral(" ?"))) {
            return failure(QString());
        }
        ready = ctx.outputs().replace_folder(folder);
    }
    if (!ready) {
        ctx.tell(ready.message());
        // What could not be deleted is named first, then the folder.
        if (exists && !ready.message().startsWith(QStringLiteral("Unable to "))) {
            ctx.tell(QStringLiteral("Unable to delete ") + native);
        }
        return failure(QString());
    }
    return {};
}

result<void> write_piece(job_context& ctx, const pdf_input& in, const QString& out,
                         const split_piece& piece) {
    pdf::Document& doc = ctx.document();
    if (auto s = ctx.outputs().start_pdf(doc, out); !s) {
        return s;
    }
    int done = 0;
    for (int p : piece.pages) {
        if (ctx.cancelled()) {
            return job_stopped();
        }
        ctx.progress(done++, static_cast<int>(piece.pages.size()), piece.caption);
        if (auto r = doc.reopen_import_file(in.file); !r.ok()) {
            ctx.outputs().abandon_pdf(doc);
            return failure(engine_message(r, out));
        }
        if (auto s = doc.import_pdf_page(p); !s.ok()) {
            ctx.outputs().abandon_pdf(doc);
            return failure(engine_message(s, out));
        }
    }
    return ctx.outputs().finish_pdf(doc);
}

// True when page `p` of the current import file, copied as it stands, shows in a viewer as it shows laid out
// upright at its shown size: it is not turned, and the page size rule takes its crop box (or it has none).
bool shows_as_it_stands(pdf::Document& doc, int p) {
    const auto rotation = doc.import_page_rotation(p);
    const auto media = doc.import_page_box(p, pdf::Box::media);
    const auto crop = doc.import_page_box(p, pdf::Box::crop);
    if (!rotation.ok() || pdf::normalize_rotation(rotation.value) != 0 || !media.ok() || !crop.ok() ||
        !media.value) {
        return false;
    }
    if (!crop.value) {
        return true;
    }
    const pdf::Rect c = crop.value->normalized();
    const pdf::Rect m = media.value->normalized();
    return std::abs(crop.value->width()) >= 1 && std::min(c.right, m.right) - std::max(c.left, m.left) >= 1 &&
           std::min(c.top, m.top) - std::max(c.bottom, m.bottom) > 0;
}

// The pages of one orientation. A page shown as it stands is copied as the other forms copy it; a turned page
// (or one whose crop box is too narrow to show) is drawn upright at its shown size on a page of that size,
// its annotations turned with it.
result<void> write_orientation(job_context& ctx, const pdf_input& in, const QString& out, bool portrait) {
    pdf::Document& doc = ctx.document();
    if (auto s = ctx.outputs().start_pdf(doc, out); !s) {
        return s;
    }
    for (int p = 1; p <= in.pages; ++p) {
        if (ctx.cancelled()) {
            return job_stopped();
        }
        ctx.progress(p - 1, in.pages, QStringLiteral("Splitting pages"));
        pdf::Status status = doc.reopen_import_file(in.file);
        if (status.ok()) {
            const auto shown = doc.displayed_page_size(p);
            if (!shown.ok()) {
                status = shown.status;
            } else if ((shown.value.h >= shown.value.w) == portrait) {
                if (shows_as_it_stands(doc, p)) {
                    status = doc.import_pdf_page(p);
                } else {
                    // The template shows the page turned by its /Rotate, as a viewer shows it.
                    const auto tmpl = doc.import_page(p);
                    status = tmpl.status;
                    if (status.ok())
                        status = doc.append_page();
                    if (status.ok())
                        status = doc.set_page_width(shown.value.w);
                    if (status.ok())
                        status = doc.set_page_height(shown.value.h);
                    if (status.ok())
                        status = doc.place_template(tmpl.value, 0, 0, shown.value.w, shown.value.h,
                                                    pdf::Carry::annotations);
                    if (status.ok())
                        status = doc.label_as_import_page(p);
                }
            }
        }
        if (!status.ok()) {
            ctx.outputs().abandon_pdf(doc);
            return failure(engine_message(status, out));
        }
    }
    return ctx.outputs().finish_pdf(doc);
}

} // namespace

namespace {

// How many pages of the input are portrait (shown at least as high as wide) and how many landscape.
result<std::pair<int, int>> count_orientations(pdf::Document& doc, const pdf_input& in) {
    std::pair<int, int> counts{0, 0};
    for (int p = 1; p <= in.pages; ++p) {
        pdf::Status status = doc.reopen_import_file(in.file);
        if (status.ok()) {
            const auto shown = doc.displayed_page_size(p);
            status = shown.status;
            if (status.ok()) {
                ++(shown.value.h >= shown.value.w ? counts.first : counts.second);
            }
        }
        if (!status.ok()) {
            return failure(QStringLiteral("Unable to read page %1: %2")
                               .arg(p)
                               .arg(status_words(status) + QLatin1Char('.')));
        }
    }
    return counts;
}

} // namespace

result<QString> split_file(job_context& ctx, const QString& input, const QString& text) {
    const auto in = ctx.open_input(input);
    if (!in) {
        ctx.tell(in.message());
        return failure(QString());
    }
    const auto plan = plan_split(text, in->pages);
    if (!plan) {
        ctx.tell(plan.message());
        return failure(QString());
    }
    const QString folder = split_folder(input);
    const QString base = QFileInfo(input).completeBaseName();
    QList<split_piece> pieces = plan->pieces;
    QString note;
    if (plan->by_orientation) {
        // An orientation without pages gets no file: a PDF of no pages opens in no viewer.
        const auto counts = count_orientations(ctx.document(), in.value());
        if (!counts) {
            return failure(counts.message());
        }
        pieces.clear();
        for (const auto& [side, count] : {std::pair{QStringLiteral("Portrait"), counts->first},
                                          std::pair{QStringLiteral("Landscape"), counts->second}}) {
            if (count > 0) {
                pieces.push_back({side, {}});
            } else {
                note += QStringLiteral(" %1 has no %2 pages: %3_%2.pdf was not written.")
                            .arg(QFileInfo(input).fileName(), side, base);
            }
        }
    }
    QStringList outputs;
    for (const split_piece& piece : pieces) {
        // A range typed with a "/" must not reach outside the folder.
        const auto out = child_path(folder, base + QLatin1Char('_') + piece.name + QStringLiteral(".pdf"));
        if (!out) {
            ctx.tell(out.message());
            return failure(QString());
        }
        outputs << out.value();
    }
    // Two pieces of one name would leave only the second.
    if (auto planned = ctx.outputs().plan(outputs); !planned) {
        ctx.tell(planned.message());
        return failure(QString());
    }
    if (auto ready = prepare_folder(ctx, folder); !ready) {
        return failure(ready.message());
    }
    for (qsizetype i = 0, read_up_to = 0; i < pieces.size(); ++i) {
        if (!plan->by_orientation && i == read_up_to) {
            // The pages of the pieces to come are read together, on the engine's reading threads.
            std::vector<int> next;
            for (; read_up_to < pieces.size() && next.size() < pages_read_ahead; ++read_up_to) {
                next.insert(next.end(), pieces[read_up_to].pages.begin(), pieces[read_up_to].pages.end());
            }
            static_cast<void>(ctx.document().reopen_import_file(in->file));
            static_cast<void>(ctx.document().read_pages_ahead(next));
        }
        const auto written =
            plan->by_orientation
                ? write_orientation(ctx, in.value(), outputs[i], pieces[i].name == QStringLiteral("Portrait"))
                : write_piece(ctx, in.value(), outputs[i], pieces[i]);
        if (!written) {
            return failure(written.message());
        }
    }
    static_cast<void>(ctx.document().close_import_file(in->file));
    return note;
}

} // namespace mergix
