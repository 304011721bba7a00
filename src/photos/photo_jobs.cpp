/*
 * Builds the jobs that save one photo or a whole list as prints, and guards photos rewritten in
 * place with a verified backup copy. Digests tie the backup half together: a photo or its copy is
 * replaced or removed only while its bytes are the ones recorded for it. A save run first settles
 * size and names, then creates the folder, writes the prints through an output writer's
 * temporaries and closes with the index. In a run over a list, workers decode and draw in parallel
 * under a memory budget, while the thread of the run alone opens, commits and discards outputs, in
 * list order.
 */
#include "photos/photo_jobs.h"

#include "base/error_words.h"
#include "base/usable_cores.h"
#include "base/usable_memory.h"
#include "photos/photo_picture.h"
#include "print/name_folding.h"
#include "print/output_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

namespace mergix::photos {

namespace {

QString file_name(const QString& path) {
    return QFileInfo(path).fileName();
}

// An empty file gives an empty array; nullopt is kept for a file that cannot be opened or read to
// its end.
std::optional<QByteArray> read_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = f.readAll();
    // readAll returns whatever it got before an error, so only the error state tells a short read
    // from a complete one.
    if (f.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

QByteArray digest_of(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Callers must test for nullopt before comparing: an unreadable file has no digest, which they
// treat differently from one whose digest does not match.
std::optional<QByteArray> file_digest(const QString& path) {
    auto bytes = read_bytes(path);
    if (!bytes) {
        return std::nullopt;
    }
    return digest_of(*bytes);
}

// Goes through Qt's own file name encoding, so that the std::filesystem calls reach the same file
// as the QFile calls made with this text.
std::filesystem::path fs_path(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Takes one picture from temporary to committed output: begin_writing gives the descriptor,
// write_photo fills it, and it is closed here because write_photo leaves it open. A failed write
// or close discards the temporary, so that just a complete file is committed. Outside a job the
// caller still has to publish the writer, as rewrite_photo does.
result<void> write_through(output_writer& writer, const QString& path, const QImage& image,
                           photo_format format, int dpi, const QString& like = {}) {
    const auto fd = writer.begin_writing(path, like);
    if (!fd) {
        return failure(fd.message());
    }
    result<void> w = write_photo(fd.value(), image, format, dpi, path);
    // The close stands first in the condition so that it also runs after a failed write. Its own
    // error is taken up only when the write succeeded; otherwise the earlier message, nearer the
    // cause, is kept.
    if (::close(fd.value()) != 0 && w) {
        w = failure(QStringLiteral("Unable to write ") + file_name(path) + QStringLiteral(": ") +
                    error_words(errno) + QLatin1Char('.'));
    }
    if (!w) {
        writer.discard(path);
        return w;
    }
    return writer.commit(path);
}

result<void> make_destination(const QString& folder) {
    std::error_code error;
    std::filesystem::create_directories(fs_path(folder), error);
    // The folder is checked again after the call; where no error was given and the path is still
    // not a folder, ENOTDIR supplies the reason for the message.
    if (error || !QFileInfo(folder).isDir()) {
        return failure(QStringLiteral("Unable to create the folder ") + QDir::toNativeSeparators(folder) +
                       QStringLiteral(": ") + error_words(error ? error.value() : ENOTDIR) +
                       QLatin1Char('.'));
    }
    return {};
}

// Writes the index list with all its lines, CR LF after each.
result<void> write_index(job_context& ctx, const save_settings& s, const QStringList& lines) {
    // No index name means that no index is wanted, which counts as success.
    if (s.index_name.isEmpty()) {
        return {};
    }
    const auto path = child_path(s.destination, s.index_name);
    if (!path) {
        return failure(path.message());
    }
    QByteArray text;
    for (const QString& line : lines) {
        text += line.toUtf8() + "\r\n";
    }
    return ctx.outputs().write_file(path.value(), text);
}

} // namespace

// Attempt 1 for a.jpg gives "Copy of a.jpg", attempt 2 gives "Copy (2) of a.jpg". The number is
// filled in before the photo's name is appended, so a "%1" inside that name stays as it is.
QString backup_name(const QString& photo_name, int attempt) {
    if (attempt <= 1) {
        return QStringLiteral("Copy of ") + photo_name;
    }
    return QStringLiteral("Copy (%1) of ").arg(attempt) + photo_name;
}

// Reads the photo once and uses those bytes for both the copy and the digest, so that the record
// describes exactly what was saved. A record is returned only after the copy has been read back
// and matched and has taken the photo's time; if either step fails, the copy is removed again.
result<photo_backup> make_backup(const QString& photo) {
    const QFileInfo info(photo);
    if (!info.isFile()) {
        return failure(QStringLiteral("Unable to read the photo ") + info.fileName() + QStringLiteral("."));
    }
    const auto bytes = read_bytes(photo);
    if (!bytes) {
        return failure(QStringLiteral("Unable to read the photo ") + info.fileName() + QStringLiteral("."));
    }
    QString backup;
    // Tries attempts 1 to 999 and stops at the first free name; if none is free, `backup` stays
    // empty and the photo gets no backup.
    for (int attempt = 1; attempt < 1000 && backup.isEmpty(); ++attempt) {
        const QString candidate = info.dir().filePath(backup_name(info.fileName(), attempt));
        // exists() follows links and is false for a link whose target is gone, so links are asked
        // for separately; otherwise such a name would pass as free.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink()) {
            backup = candidate;
        }
    }
    const QString unable = QStringLiteral("Unable to make a backup copy of ") + info.fileName() +
                           QStringLiteral(": the photo will not be changed on disk.");
    if (backup.isEmpty()) {
        return failure(unable);
    }
    output_writer writer({photo});
    // The copy is as private as the photo, and stays its owner's: it may be put back in the photo's place.
    if (auto w = writer.write_file(backup, *bytes, photo); !w) {
        return failure(unable + QLatin1Char(' ') + w.message()); // "... Unable to write Copy of a.jpg: why."
    }
    if (auto p = writer.publish(); !p) {
        return failure(unable + QLatin1Char(' ') + p.message());
    }
    // Compares what the disk gives back with what was read from the photo; a copy that differs or
    // cannot be read is no use for putting the photo back.
    const auto check = file_digest(backup);
    const QByteArray digest = digest_of(*bytes);
    if (!check || *check != digest) {
        QFile::remove(backup);
        return failure(unable);
    }
    // The copy takes the photo's time too, so that the photo put back from it is the photo as it was.
    std::error_code error;
    const auto taken = std::filesystem::last_write_time(fs_path(photo), error);
    if (!error) {
        std::filesystem::last_write_time(fs_path(backup), taken, error);
    }
    // `error` holds the failure of reading the photo's time or, if that worked, of setting it on
    // the copy; either way the copy goes.
    if (error) {
        QFile::remove(backup);
        return failure(unable);
    }
    // The last field, `written`, starts empty: nothing has been written over the photo yet.
    return photo_backup{photo, backup, digest, {}};
}

// Restores the photo from its backup, but only over bytes this code wrote itself. With P the photo
// as taken up and W the last rewrite: a photo holding P just loses its backup, one holding W is
// replaced by it, and any other content, or an unreadable photo, is left alone with the backup
// kept. Without a backup there is nothing to do, which is success.
result<void> put_back(const photo_backup& b) {
    if (!b.exists() || !QFileInfo::exists(b.backup)) {
        return {};
    }
    // The copy is verified before the photo is looked at, since a changed copy must neither
    // replace the photo nor be deleted.
    const auto copy = file_digest(b.backup);
    if (!copy || *copy != b.digest) {
        return failure(QStringLiteral("The backup copy ") + file_name(b.backup) +
                       QStringLiteral(" was changed by another program; it and ") + file_name(b.photo) +
                       QStringLiteral(" are left as they are."));
    }
    const auto now = file_digest(b.photo);
    if (now && *now == b.digest) {
        QFile::remove(b.backup);
        return {};
    }
    if (!now || b.written.isEmpty() || *now != b.written) {
        return failure(file_name(b.photo) +
                       QStringLiteral(" was changed by another program while it was on show: it is left as "
                                      "that program left it, and ") +
                       file_name(b.backup) + QStringLiteral(" keeps the photo as it was taken up."));
    }
    std::error_code error;
    // The rename puts the backup in the photo's place and uses it up in one step, with the file
    // time that make_backup gave it.
    std::filesystem::rename(fs_path(b.backup), fs_path(b.photo), error);
    if (error) {
        return failure(QStringLiteral("Unable to put back ") + file_name(b.photo) + QStringLiteral(" from ") +
                       file_name(b.backup) + QStringLiteral("; both files are left as they are."));
    }
    return {};
}

// Deletes the backup only when both files can be read and both still hold the original bytes, so
// that it is a pure duplicate. In every other case it stays, and nothing is reported.
void drop_unneeded_backup(const photo_backup& b) {
    if (!b.exists()) {
        return;
    }
    const auto copy = file_digest(b.backup);
    const auto now = file_digest(b.photo);
    if (copy && now && *copy == b.digest && *now == b.digest) {
        QFile::remove(b.backup);
    }
}

// Writes `image` over the photo, provided that an intact backup exists and the photo holds either
// its original bytes or those of the last rewrite. For example, after original A is rewritten as
// B, the next rewrite accepts A or B and refuses a C from another program. On success `b.written`
// moves on to the new content.
result<void> rewrite_photo(photo_backup& b, const QImage& image, int dpi) {
    const auto copy = b.exists() ? file_digest(b.backup) : std::nullopt;
    if (!copy || *copy != b.digest) {
        return failure(QStringLiteral("There is no backup copy of ") + file_name(b.photo) +
                       QStringLiteral(": the photo is not changed."));
    }
    const auto now = file_digest(b.photo);
    // Before the first rewrite `written` is empty and cannot equal a SHA-256 digest, which has 32
    // bytes, so only the original content passes.
    if (!now || (*now != b.digest && *now != b.written)) {
        return failure(file_name(b.photo) +
                       QStringLiteral(" was changed by another program while it was on show: the photo is "
                                      "not changed."));
    }
    photo_format format = format_of(b.photo);
    // write_photo needs a real format, so a photo whose extension names none is written as JPEG
    // under its unchanged name.
    if (format == photo_format::none) {
        format = photo_format::jpeg;
    }
    output_writer writer;
    // The photo rewritten in its place stays as private as it was, and its owner's.
    if (auto w = write_through(writer, b.photo, image, format, dpi, b.photo); !w) {
        return w;
    }
    if (auto p = writer.publish(); !p) {
        return p;
    }
    // The digest is taken from the published file. put_back and the next rewrite recognise the
    // photo by it, and would take this rewrite for another program's change without it.
    const auto wrote = file_digest(b.photo);
    if (!wrote) {
        return failure(QStringLiteral("Unable to read the photo ") + file_name(b.photo) +
                       QStringLiteral("."));
    }
    b.written = *wrote;
    return {};
}

// The result is JPEG or PNG, never TIFF or none, and output_name relies on that. With the original
// format asked for, a TIFF becomes a JPEG, while a PNG or a file of unknown extension becomes a
// PNG.
photo_format output_format(format_choice choice, const QString& photo) {
    switch (choice) {
    case format_choice::jpeg:
        return photo_format::jpeg;
    case format_choice::original: {
        const photo_format f = format_of(photo);
        return f == photo_format::jpeg || f == photo_format::tiff ? photo_format::jpeg : photo_format::png;
    }
    default:
        return photo_format::png;
    }
}

// Only the last extension is replaced: scan.01.tif saved as JPEG becomes scan.01.jpg. Photos that
// differ just in extension can therefore share a name, which save_all_job checks for.
QString output_name(const QString& photo, photo_format format) {
    return QFileInfo(photo).completeBaseName() +
           (format == photo_format::jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png"));
}

// Checks the settings without touching the disk for output, and gives the print size on success.
// Both jobs call it first, so that a bad size or index name stops them before a folder or print is
// made.
result<QSize> check_save(const save_settings& s) {
    auto size = output_size(s.width_mm, s.height_mm, s.resolution);
    if (!size) {
        return size;
    }
    if (!s.index_name.isEmpty()) {
        if (auto p = child_path(s.destination, s.index_name); !p) {
            return failure(p.message());
        }
    }
    return size;
}

// The closure holds its own copies of the settings, photo path, picture and crop, so the job does
// not depend on the caller's variables when it runs. The print comes before the index, so a photo
// whose print fails is not listed.
job save_one_job(const save_settings& s, const QString& photo, const QImage& working, const QRectF& crop) {
    job j;
    j.inputs = s.keep;
    j.inputs << photo;
    j.run = [s, photo, working, crop](job_context& ctx) -> result<QString> {
        const auto size = check_save(s);
        if (!size) {
            return failure(size.message());
        }
        if (auto d = make_destination(s.destination); !d) {
            return failure(d.message());
        }
        const photo_format format = output_format(s.format, photo);
        const QString out = QDir(s.destination).filePath(output_name(photo, format));
        const QImage print = draw_print(working, crop, size.value());
        if (auto w = write_through(ctx.outputs(), out, print, format, s.resolution); !w) {
            return failure(w.message());
        }
        if (auto w = write_index(ctx, s, s.index_lines + QStringList{file_name(photo)}); !w) {
            return failure(w.message());
        }
        return QString();
    };
    return j;
}

// A quarter of the usable memory, at most 384 MiB: 1 GiB usable gives 256 MiB, and 4 GiB gives the
// full 384 MiB.
qint64 photo_memory_budget() {
    constexpr std::uint64_t most = std::uint64_t(384) << 20;
    return qint64(std::min(most, usable_memory() / 4));
}

// With nothing running a photo may start whatever its size; otherwise one larger than the whole
// budget would wait for ever. Beside others it needs a free core and room: with a budget of 100,
// 70 in flight and 40 to come it waits, as 110 is over.
bool may_start_photo(int running, qint64 in_flight, qint64 next, qint64 budget, int cores) {
    return running == 0 || (running < cores && in_flight + next <= budget);
}

namespace {

// One photo of an All run as its header gives it: the crop, the reduction it is decoded at and the bytes it
// takes meanwhile (the decoded picture twice, while it is turned upright or converted, and the print twice,
// scaled and drawn). An empty crop for a photo whose header cannot be read.
struct print_plan {
    QRect crop;
    int reduction = 1;
    qint64 bytes = 0;
};

// `crop` is a copy, completed here with the photo's own size before the rectangle is worked out. A
// JPEG of 6000 x 4000 cropped whole for a print of 1200 x 800 gets reduction 4: decoded 1500 x
// 1000 x 4 = 6,000,000 bytes, print 3,840,000, each counted twice, so 19,680,000.
print_plan plan_print(const QString& photo, crop_settings crop, QSize print) {
    print_plan plan;
    crop.photo = photo_size(photo);
    if (!crop.photo.isValid() || crop.photo.isEmpty()) {
        return plan;
    }
    plan.crop = crop_rect(crop);
    // Only JPEGs are planned with a reduction, because read_photo_reduced reads the other kinds at
    // full size.
    plan.reduction = format_of(photo) == photo_format::jpeg ? print_reduction(plan.crop.size(), print) : 1;
    // Divides rounding up, so a width of 6001 at reduction 4 counts as 1501. The whole photo is
    // counted even where only the blocks of the crop get decoded, which keeps the estimate on the
    // high side.
    const qint64 decoded = qint64((crop.photo.width() + plan.reduction - 1) / plan.reduction) *
                           ((crop.photo.height() + plan.reduction - 1) / plan.reduction) * 4;
    plan.bytes = 2 * decoded + 2 * qint64(print.width()) * print.height() * 4;
    return plan;
}

// The plan of the photo on show: its picture is decoded already, only the print is made.
print_plan plan_shown(QSize print) {
    // The crop stays empty here, which print_photo would read as an unreadable header; it
    // therefore tests for the shown photo first.
    print_plan plan;
    plan.bytes = 2 * qint64(print.width()) * print.height() * 4;
    return plan;
}

// The print of `photo` by `plan` (of `shown`'s picture where it is that photo), written into `target`, the
// temporary of `output` open for writing.
result<void> print_photo(const QString& photo, const print_plan& plan, const shown_photo* shown, QSize print,
                         photo_format format, int dpi, int target, const QString& output) {
    if (shown) {
        return write_photo(target, draw_print(shown->image, shown->crop, print), format, dpi, output);
    }
    if (plan.crop.isEmpty()) {
        // Its header gives no size: the reader says why (a kind that is not read, a damaged file).
        const auto refused = read_photo_reduced(photo, 1, {});
        // Without a size there is no crop to print, so this path fails even if the read succeeds;
        // only the wording differs.
        return failure(refused
                           ? QStringLiteral("Unable to read the photo ") + file_name(photo) + QLatin1Char('.')
                           : refused.message());
    }
    const auto picture = read_photo_reduced(photo, plan.reduction, plan.crop);
    if (!picture) {
        return failure(picture.message());
    }
    // The crop is in full-size pixels and must be mapped onto the decoded part. With reduction 4
    // and origin x 800, a crop starting at x 1000 starts at (1000 - 800) / 4 = 50 in the picture.
    return write_photo(target, draw_print(picture->image, picture->on_image(plan.crop), print), format, dpi,
                       output);
}

// "Job completed." with the photos that were not saved, each with its reason, when there are any; a run
// that saved none failed, and says so.
result<QString> completed_text(int saved, const QStringList& not_saved) {
    // With 9 saved and 3 refused the text opens "9 of 12 photos saved, 3 not saved." and gives the
    // three reasons below. Of 14 refused, ten are given and the last line reads "... and 4 more."
    if (not_saved.isEmpty()) {
        return QStringLiteral("Job completed.");
    }
    constexpr int named = 10;
    QString text;
    if (saved > 0) {
        text = QStringLiteral("Job completed: %1 of %2 photos saved, %3 not saved.\n")
                   .arg(saved)
                   .arg(saved + not_saved.size())
                   .arg(not_saved.size());
    } else if (not_saved.size() == 1) {
        text = QStringLiteral("No photo was saved.\n");
    } else {
        text = QStringLiteral("None of the %1 photos was saved.\n").arg(not_saved.size());
    }
    text += QStringList(not_saved.mid(0, named)).join(QLatin1Char('\n'));
    if (not_saved.size() > named) {
        text += QStringLiteral("\n... and %1 more.").arg(not_saved.size() - named);
    }
    if (saved == 0) {
        return failure(text);
    }
    return text;
}

} // namespace

// The run plans each photo from its header, waits until the budget admits it, opens its temporary
// and starts a worker on it; finished prints are committed from the front of a queue. A photo that
// cannot be read or written is noted and the run goes on, while a failure to open or commit an
// output ends it.
job save_all_job(const save_settings& s, const QStringList& photos, const shown_photo& shown) {
    job j;
    j.inputs = s.keep + photos;
    j.run = [s, photos, shown](job_context& ctx) -> result<QString> {
        const auto size = check_save(s);
        if (!size) {
            return failure(size.message());
        }
        // Each print is written as its photo is done: two photos whose prints take the same name (a.jpg and
        // a.tif, both a.jpg; a.jpg and A.jpg on a disk that takes both spellings for one) would have the
        // second stop the run or replace the first's, so the run is refused before anything is written,
        // naming both.
        const bool folds =
            folds_names(QFile::encodeName(QFileInfo(s.destination).absoluteFilePath()).toStdString());
        // Maps each print name, folded where the disk folds names, to the photo that claimed it,
        // so that the message can name both photos.
        QHash<QString, QString> print_of;
        for (const QString& photo : photos) {
            const QString out = output_name(photo, output_format(s.format, photo));
            if (const auto taken = print_of.constFind(folds ? folded_name(out) : out);
                taken != print_of.constEnd()) {
                return failure(QStringLiteral("The photos ") + file_name(taken.value()) +
                               QStringLiteral(" and ") + file_name(photo) +
                               QStringLiteral(" would both be saved as ") + out +
                               QStringLiteral(": rename one of them."));
            }
            print_of.insert(folds ? folded_name(out) : out, photo);
        }
        if (auto d = make_destination(s.destination); !d) {
            return failure(d.message());
        }
        QStringList lines = s.index_lines;
        QStringList not_saved;
        // Exits from here on go through this, so the index is written for stopped and failed runs
        // too, listing the photos committed so far. A failure of the index is reported only when
        // the run itself succeeded, so that it does not hide the first cause.
        const auto end = [&](result<QString> outcome) -> result<QString> {
            result<void> closed = write_index(ctx, s, lines);
            if (closed) {
                closed = ctx.finish_item();
            }
            if (outcome && !closed) {
                outcome = failure(closed.message());
            }
            if (!outcome) {
                // A run that a full disk stops keeps the prints it saved before, and says which.
                return failure(outcome.message() + kept_files_text(ctx.outputs().completed()));
            }
            return outcome;
        };
        // The photos at work and the bytes they take; a worker takes itself off when its print is written,
        // so that the next photo starts then, whichever photo ends first. Prints are committed in the
        // list's order.
        std::mutex lock;
        // `lock` guards `busy` and `busy_bytes`, which the workers change too. `running` needs no
        // lock, since only the thread of the run touches it. It can be longer than `busy`: a
        // finished print stays queued until the ones before it are done.
        std::condition_variable ended;
        int busy = 0;
        qint64 busy_bytes = 0;
        struct pending {
            QString photo;
            QString output;
            std::future<result<void>> done;
        };
        std::deque<pending> running;
        const int cores = usable_cores();
        // A positive budget in the settings takes the place of the computed one.
        const qint64 budget = s.memory_budget > 0 ? s.memory_budget : photo_memory_budget();
        const QSize print_size = size.value();
        int done = 0;
        // Waits for the oldest photo and settles it. Progress counts refused photos as well. A
        // refused one loses its temporary and adds its reason to `not_saved`, yet the result is
        // success; a failure returned from here means that the commit or finish_item failed and
        // the run must end.
        const auto finish_front = [&]() -> result<void> {
            pending p = std::move(running.front());
            running.pop_front();
            const result<void> r = p.done.get();
            ctx.progress(++done, int(photos.size()), QStringLiteral("Saving photos."));
            if (!r) {
                ctx.outputs().discard(p.output);
                not_saved << r.message();
                return {};
            }
            if (auto c = ctx.outputs().commit(p.output); !c) {
                return c;
            }
            if (auto f = ctx.finish_item(); !f) {
                return f;
            }
            // Added only after the commit, so the index names saved photos alone, in the list's
            // order.
            lines << file_name(p.photo);
            return {};
        };
        // Settles finished photos from the front without blocking, as a wait of zero seconds only
        // asks. If the second photo is done while the first still runs, it stops at once and the
        // second waits its turn.
        const auto finish_ended = [&]() -> result<void> {
            while (!running.empty() &&
                   running.front().done.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                if (auto r = finish_front(); !r) {
                    return r;
                }
            }
            return {};
        };
        // Gives up all queued photos. Each worker is waited for before its temporary is discarded,
        // because it may still be writing into it. The workers also use locals of this run by
        // reference, so the queue has to be empty before the run returns.
        const auto drain = [&] {
            while (!running.empty()) {
                running.front().done.wait();
                ctx.outputs().discard(running.front().output);
                running.pop_front();
            }
        };
        for (qsizetype i = 0; i < photos.size(); ++i) {
            const QString& photo = photos[i];
            if (ctx.cancelled()) {
                break;
            }
            // Only the first photo of the list can be the one on show, and its decoded picture is
            // then used instead of reading the file again. The pointer leads into the closure's
            // own copy, which outlasts the workers.
            const shown_photo* as_shown =
                i == 0 && !shown.image.isNull() && shown.photo == photo ? &shown : nullptr;
            const print_plan plan = as_shown ? plan_shown(print_size) : plan_print(photo, s.crop, print_size);
            {
                std::unique_lock<std::mutex> hold(lock);
                // The room is tested and taken under the same lock, so the sums always include
                // each photo already admitted. The wait lets go of the lock, which the workers
                // need to take themselves off.
                ended.wait(hold,
                           [&] { return may_start_photo(busy, busy_bytes, plan.bytes, budget, cores); });
                ++busy;
                busy_bytes += plan.bytes;
            }
            if (auto r = finish_ended(); !r) {
                drain();
                return end(failure(r.message()));
            }
            const photo_format format = output_format(s.format, photo);
            const QString out = QDir(s.destination).filePath(output_name(photo, format));
            // Opened here and not in the worker, which gets just the descriptor, so that the
            // writer is used from one thread only.
            const auto temp = ctx.outputs().begin_writing(out);
            if (!temp) {
                // Unlike drain, this lets the photos at work finish and commits them, so that
                // their prints are kept. Their own results are passed over, since the failure to
                // open this output is the one reported.
                while (!running.empty()) {
                    static_cast<void>(finish_front());
                }
                return end(failure(temp.message()));
            }
            // Whatever differs from photo to photo is captured by value, because the loop moves on
            // while the worker runs; the lock, the counters and the settings are shared by
            // reference.
            running.push_back(
                {photo, out,
                 std::async(std::launch::async,
                            [&, photo, plan, as_shown, format, out, target = temp.value()]() -> result<void> {
                                result<void> r = print_photo(photo, plan, as_shown, print_size, format,
                                                             s.resolution, target, out);
                                // Closed by the worker itself, so that the file is complete when
                                // the future becomes ready and the print can be committed.
                                if (::close(target) != 0 && r) {
                                    r = failure(QStringLiteral("Unable to write ") + file_name(out) +
                                                QStringLiteral(": ") + error_words(errno) + QLatin1Char('.'));
                                }
                                {
                                    // The bytes are given back only now that print_photo has
                                    // returned and its pictures are freed; earlier, the next photo
                                    // could start while they still took memory.
                                    const std::lock_guard<std::mutex> hold(lock);
                                    --busy;
                                    busy_bytes -= plan.bytes;
                                }
                                // One wake-up is enough, as only the thread of the run waits on
                                // this.
                                ended.notify_one();
                                return r;
                            })});
        }
        // Also reached after a cancel: photos already started are finished and committed, and no
        // new ones begin.
        while (!running.empty()) {
            if (auto r = finish_front(); !r) {
                drain();
                return end(failure(r.message()));
            }
        }
        // Asked after the queue is empty, so a stopped run keeps and lists the prints it had
        // started.
        if (ctx.cancelled()) {
            return end(job_stopped());
        }
        // By now each photo has been settled, so those not refused were saved: 12 photos with 3
        // refusals give 9.
        return end(completed_text(int(photos.size()) - int(not_saved.size()), not_saved));
    };
    return j;
}

} // namespace mergix::photos
