#include "photos/photo_jobs.h"

#include "photos/photo_picture.h"
#include "print/output_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <future>
#include <thread>

namespace mergix::photos {

namespace {

QString file_name(const QString& path) {
    return QFileInfo(path).fileName();
}

std::optional<QByteArray> read_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

QByteArray digest_of(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

std::optional<QByteArray> file_digest(const QString& path) {
    auto bytes = read_bytes(path);
    if (!bytes) {
        return std::nullopt;
    }
    return digest_of(*bytes);
}

std::filesystem::path fs_path(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

result<void> write_through(output_writer& writer, const QString& path, const QImage& image,
                           photo_format format, int dpi) {
    const auto temp = writer.begin(path);
    if (!temp) {
        return failure(temp.message());
    }
    if (auto w = write_photo(temp.value(), image, format, dpi); !w) {
        writer.discard(path);
        return failure(QStringLiteral("Unable to write ") + file_name(path) + QStringLiteral("."));
    }
    return writer.commit(path);
}

result<void> make_destination(const QString& folder) {
    if (!QDir().mkpath(folder)) {
        return failure(QStringLiteral("Unable to create the folder ") + QDir::toNativeSeparators(folder) +
                       QStringLiteral("."));
    }
    return {};
}

// Writes the index list with all its lines, CR LF after each.
result<void> write_index(job_context& ctx, const save_settings& s, const QStringList& lines) {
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

QString backup_name(const QString& photo_name, int attempt) {
    if (attempt <= 1) {
        return QStringLiteral("Copy of ") + photo_name;
    }
    return QStringLiteral("Copy (%1) of ").arg(attempt) + photo_name;
}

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
    for (int attempt = 1; attempt < 1000 && backup.isEmpty(); ++attempt) {
        const QString candidate = info.dir().filePath(backup_name(info.fileName(), attempt));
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
    if (!writer.write_file(backup, *bytes) || !writer.publish()) {
        return failure(unable);
    }
    const auto check = file_digest(backup);
    const QByteArray digest = digest_of(*bytes);
    if (!check || *check != digest) {
        QFile::remove(backup);
        return failure(unable);
    }
    return photo_backup{photo, backup, digest};
}

result<void> put_back(const photo_backup& b) {
    if (!b.exists() || !QFileInfo::exists(b.backup)) {
        return {};
    }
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
    std::error_code error;
    std::filesystem::rename(fs_path(b.backup), fs_path(b.photo), error);
    if (error) {
        return failure(QStringLiteral("Unable to put back ") + file_name(b.photo) + QStringLiteral(" from ") +
                       file_name(b.backup) + QStringLiteral("; both files are left as they are."));
    }
    return {};
}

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

result<void> rewrite_photo(const photo_backup& b, const QImage& image, int dpi) {
    const auto copy = b.exists() ? file_digest(b.backup) : std::nullopt;
    if (!copy || *copy != b.digest) {
        return failure(QStringLiteral("There is no backup copy of ") + file_name(b.photo) +
                       QStringLiteral(": the photo is not changed."));
    }
    photo_format format = format_of(b.photo);
    if (format == photo_format::none) {
        format = photo_format::jpeg;
    }
    output_writer writer;
    if (auto w = write_through(writer, b.photo, image, format, dpi); !w) {
        return w;
    }
    return writer.publish();
}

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

QString output_name(const QString& photo, photo_format format) {
    return QFileInfo(photo).completeBaseName() +
           (format == photo_format::jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png"));
}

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

job save_one_job(const save_settings& s, const QString& photo, const QImage& working, const QRect& crop) {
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

job save_all_job(const save_settings& s, const QStringList& photos) {
    job j;
    j.inputs = s.keep + photos;
    j.run = [s, photos](job_context& ctx) -> result<QString> {
        const auto size = check_save(s);
        if (!size) {
            return failure(size.message());
        }
        if (auto d = make_destination(s.destination); !d) {
            return failure(d.message());
        }
        QStringList lines = s.index_lines;
        const auto end = [&](result<QString> outcome) -> result<QString> {
            if (auto w = write_index(ctx, s, lines); !w) {
                return failure(w.message());
            }
            if (auto f = ctx.finish_item(); !f) {
                return failure(f.message());
            }
            return outcome;
        };
        struct pending {
            QString photo;
            QString output;
            std::future<result<void>> done;
        };
        std::deque<pending> running;
        const int workers = int(std::max(1u, std::thread::hardware_concurrency()));
        const QSize print_size = size.value();
        const auto finish_front = [&]() -> result<void> {
            pending p = std::move(running.front());
            running.pop_front();
            const result<void> r = p.done.get();
            if (!r) {
                ctx.outputs().discard(p.output);
                ctx.tell(r.message());
                return {};
            }
            if (auto c = ctx.outputs().commit(p.output); !c) {
                return c;
            }
            if (auto f = ctx.finish_item(); !f) {
                return f;
            }
            lines << file_name(p.photo);
            return {};
        };
        int done = 0;
        for (const QString& photo : photos) {
            if (ctx.cancelled()) {
                break;
            }
            const photo_format format = output_format(s.format, photo);
            const QString out = QDir(s.destination).filePath(output_name(photo, format));
            const auto temp = ctx.outputs().begin(out);
            if (!temp) {
                while (!running.empty()) {
                    static_cast<void>(finish_front());
                }
                return end(failure(temp.message()));
            }
            crop_settings crop = s.crop;
            const int dpi = s.resolution;
            running.push_back({photo, out,
                               std::async(std::launch::async,
                                          [photo, crop, print_size, format, dpi,
                                           target = temp.value()]() mutable -> result<void> {
                                              const auto picture = read_photo(photo);
                                              if (!picture) {
                                                  return failure(picture.message());
                                              }
                                              crop.photo = picture->size();
                                              const QImage print =
                                                  draw_print(picture.value(), crop_rect(crop), print_size);
                                              return write_photo(target, print, format, dpi);
                                          })});
            if (int(running.size()) >= workers) {
                if (auto r = finish_front(); !r) {
                    return end(failure(r.message()));
                }
                ctx.progress(++done, int(photos.size()), QStringLiteral("Saving photos."));
            }
        }
        while (!running.empty()) {
            if (auto r = finish_front(); !r) {
                while (!running.empty()) {
                    running.front().done.wait();
                    ctx.outputs().discard(running.front().output);
                    running.pop_front();
                }
                return end(failure(r.message()));
            }
            ctx.progress(++done, int(photos.size()), QStringLiteral("Saving photos."));
        }
        if (ctx.cancelled()) {
            return end(failure(QStringLiteral("Saving stopped.")));
        }
        return end(QStringLiteral("Job completed."));
    };
    return j;
}

} // namespace mergix::photos
