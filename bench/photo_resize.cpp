// Saving 50 photos of 12 megapixels to a 50 x 70 mm print at 300 dpi, all at once (every core), in photos
// per second; beside it ImageMagick's convert doing the same crop and size at the same JPEG quality, one
// photo after another, in the same run. Each side runs as a child process so that its peak memory is its own.
#include "bench_util.h"
#include "photos/photo_crop.h"
#include "photos/photo_file.h"
#include "photos/photo_jobs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int photo_count = 50;
constexpr int photo_width = 4000;
constexpr int photo_height = 3000;

// A camera-like photo: smooth shading with fine noise, so the JPEG decoder has real work.
QImage camera_photo() {
    QImage img(photo_width, photo_height, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < photo_height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < photo_width; ++x) {
            const int n = int(rng.bounded(24));
            line[x] = qRgb((x * 255 / photo_width + n) & 255, (y * 255 / photo_height + n) & 255,
                           (x + y + n) & 255);
        }
    }
    return img;
}

// Debian's own convert, so that no wrapper earlier on the PATH is timed with it.
std::string convert_program() {
    return QFile::exists(QStringLiteral("/usr/bin/convert")) ? "/usr/bin/convert" : "convert";
}

bool convert_installed() {
    FILE* p = popen((convert_program() + " -version 2>/dev/null").c_str(), "r");
    if (!p) {
        return false;
    }
    char line[256] = {};
    const bool found =
        fgets(line, sizeof line, p) && std::string(line).find("ImageMagick") != std::string::npos;
    pclose(p);
    return found;
}

} // namespace

int main() {
    using namespace mergix::photos;
    const QString folder = QString::fromStdString(bench::scratch("photos"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QStringList photos;
    {
        const QImage img = camera_photo();
        for (int i = 0; i < photo_count; ++i) {
            const QString path =
                QDir(folder).filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QChar('0')));
            if (i == 0) {
                if (!write_photo(path, img, photo_format::jpeg, 72).ok()) {
                    std::fprintf(stderr, "unable to write the photos\n");
                    return 1;
                }
            } else if (!QFile::copy(photos.first(), path)) {
                return 1;
            }
            photos << path;
        }
    }
    save_settings s;
    s.destination = QDir(folder).filePath("ours");
    s.width_mm = 50;
    s.height_mm = 70;
    s.resolution = 300;
    s.format = format_choice::jpeg;
    s.crop.card = card_size(50, 70).value();
    s.crop.print_width = 50;
    s.crop.print_height = 70;
    crop_settings c = s.crop;
    c.photo = QSize(photo_width, photo_height);
    const QRect crop = crop_rect(c);
    const QSize out = output_size(50, 70, 300).value();

    const bench::child_run ours = bench::in_child([&] {
        const mergix::job_result r = mergix::run_job(save_all_job(s, photos));
        return r.ok && QDir(s.destination).entryList(QDir::Files).size() == photo_count ? 0 : 1;
    });
    std::printf("photo_resize: %d photos of %d x %d to %d x %d px (50 x 70 mm at 300 dpi), crop %d x %d\n",
                photo_count, photo_width, photo_height, out.width(), out.height(), crop.width(),
                crop.height());
    std::printf("  ours: %.3f s, %.1f photos/s, peak %ld kB%s\n", ours.seconds, photo_count / ours.seconds,
                ours.peak_kb, ours.ok ? "" : " (FAILED)");
    if (!ours.ok) {
        return 1;
    }
    if (!convert_installed()) {
        std::printf(
            "vs convert: time ratio n/a, memory ratio n/a (ImageMagick's convert is not installed)\n");
        return 0;
    }
    const QString theirs = QDir(folder).filePath("convert");
    QDir().mkpath(theirs);
    const bench::child_run peer = bench::in_child([&] {
        for (const QString& photo : photos) {
            const std::string command =
                convert_program() + " '" + photo.toStdString() + "' -crop " + std::to_string(crop.width()) +
                "x" + std::to_string(crop.height()) + "+" + std::to_string(crop.left()) + "+" +
                std::to_string(crop.top()) + " +repage -resize " + std::to_string(out.width()) + "x" +
                std::to_string(out.height()) + "! -units PixelsPerInch -density 300 -quality 100 '" +
                theirs.toStdString() + "/" + QFileInfo(photo).fileName().toStdString() + "'";
            if (std::system(command.c_str()) != 0) {
                return 1;
            }
        }
        return 0;
    });
    std::printf("  convert: %.3f s, %.1f photos/s, peak %ld kB%s\n", peer.seconds, photo_count / peer.seconds,
                peer.peak_kb, peer.ok ? "" : " (FAILED)");
    std::printf("vs convert: time ratio %.3f, memory ratio %.3f\n", ours.seconds / peer.seconds,
                double(ours.peak_kb) / double(std::max(1L, peer.peak_kb)));
    return 0;
}
