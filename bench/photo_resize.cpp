// Saving camera photos to a 50 x 70 mm print at 300 dpi with "All": 50 photos of 12 megapixels, then 24 of
// 30 megapixels. Beside each set ImageMagick's convert does the same crop and size at the same JPEG quality,
// one photo after another, in the same run. Ours (this program again, with "--save") and each convert run
// as processes of their own started through bench_launch, so that their peaks are their own; the goals are a
// peak of at most 400 MB (12 MP) and 1 GB (30 MP) for ours. `--ours` runs ours alone; `--save FOLDER` runs
// ours on the photos made there before in this process, for a profiler.
#include "bench_util.h"
#include "photos/photo_crop.h"
#include "photos/photo_file.h"
#include "photos/photo_jobs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <string>

namespace {

struct photo_set {
    const char* name;
    int count;
    int width;
    int height;
    long goal_kb; // our peak at most
};

// A camera-like photo: smooth shading with fine noise, so the JPEG decoder has real work.
QImage camera_photo(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(rng.bounded(24));
            line[x] = qRgb((x * 255 / width + n) & 255, (y * 255 / height + n) & 255, (x + y + n) & 255);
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

// The set's photos in `folder`, one photo written once and copied.
QStringList make_photos(const QString& folder, const photo_set& set) {
    QStringList photos;
    const QString first = QDir(folder).filePath(QStringLiteral("IMG_0000.jpg"));
    {
        // As a camera writes it: colour at half resolution (4:2:0), which our prints do not use.
        QImageWriter writer(first, "jpeg");
        writer.setQuality(95);
        if (!writer.write(camera_photo(set.width, set.height))) {
            return {};
        }
    }
    photos << first;
    for (int i = 1; i < set.count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QChar('0')));
        if (!QFile::copy(first, path)) {
            return {};
        }
        photos << path;
    }
    return photos;
}

// Ours: 50 x 70 mm at 300 dpi, as JPEG, into "ours" in `folder`.
mergix::photos::save_settings ours_settings(const QString& folder) {
    using namespace mergix::photos;
    save_settings s;
    s.destination = QDir(folder).filePath("ours");
    s.width_mm = 50;
    s.height_mm = 70;
    s.resolution = 300;
    s.format = format_choice::jpeg;
    s.crop.card = card_size(50, 70).value();
    s.crop.print_width = 50;
    s.crop.print_height = 70;
    return s;
}

// Our save of the photos in `folder` with "All", as "bench_photo_resize --save FOLDER": 0 when it saved
// every one.
int save_all(const QString& folder) {
    const mergix::photos::save_settings s = ours_settings(folder);
    QStringList photos;
    for (const QString& name :
         QDir(folder).entryList({QStringLiteral("IMG_*.jpg")}, QDir::Files, QDir::Name)) {
        photos << QDir(folder).filePath(name);
    }
    const mergix::job_result r = mergix::run_job(mergix::photos::save_all_job(s, photos));
    return r.ok && !photos.isEmpty() && QDir(s.destination).entryList(QDir::Files).size() == photos.size()
               ? 0
               : 1;
}

// Runs one set; false when ours failed.
bool run_set(const photo_set& set, bool with_convert) {
    using namespace mergix::photos;
    const QString folder = QString::fromStdString(bench::scratch("photos_" + std::to_string(set.width)));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QStringList photos = make_photos(folder, set);
    if (photos.size() != set.count) {
        std::fprintf(stderr, "unable to write the photos\n");
        return false;
    }
    const save_settings s = ours_settings(folder);
    crop_settings c = s.crop;
    c.photo = QSize(set.width, set.height);
    const QRect crop = crop_rect(c);
    const QSize out = output_size(50, 70, 300).value();

    const bench::child_run ours =
        bench::run_process({bench::beside_self("bench_photo_resize"), "--save", folder.toStdString()});
    std::printf("photo_resize %s: %d photos of %d x %d to %d x %d px (50 x 70 mm at 300 dpi), crop %d x %d\n",
                set.name, set.count, set.width, set.height, out.width(), out.height(), crop.width(),
                crop.height());
    std::printf("  ours: %.3f s (CPU %.3f s), %.1f photos/s, peak %ld kB (goal at most %ld kB)%s\n",
                ours.seconds, ours.cpu_seconds, set.count / ours.seconds, ours.peak_kb, set.goal_kb,
                ours.ok ? "" : " (FAILED)");
    if (!ours.ok) {
        return false;
    }
    if (!with_convert) {
        std::printf("vs convert: time ratio n/a, memory ratio n/a (convert %s)\n",
                    convert_installed() ? "not run" : "is not installed");
        return true;
    }
    const QString theirs = QDir(folder).filePath("convert");
    QDir().mkpath(theirs);
    // One convert after another, each a process of its own started through bench_launch: the times add up,
    // the peak is the largest of theirs.
    bench::child_run peer;
    peer.ok = true;
    for (const QString& photo : photos) {
        const bench::child_run one = bench::run_process(
            {convert_program(), photo.toStdString(), "-crop",
             std::to_string(crop.width()) + "x" + std::to_string(crop.height()) + "+" +
                 std::to_string(crop.left()) + "+" + std::to_string(crop.top()),
             "+repage", "-resize", std::to_string(out.width()) + "x" + std::to_string(out.height()) + "!",
             "-units", "PixelsPerInch", "-density", "300", "-quality", "100",
             theirs.toStdString() + "/" + QFileInfo(photo).fileName().toStdString()});
        peer.seconds += one.seconds;
        peer.cpu_seconds += one.cpu_seconds;
        peer.peak_kb = std::max(peer.peak_kb, one.peak_kb);
        if (!one.ok) {
            peer.ok = false;
            break;
        }
    }
    std::printf("  convert: %.3f s (CPU %.3f s), %.1f photos/s, peak %ld kB%s\n", peer.seconds,
                peer.cpu_seconds, set.count / peer.seconds, peer.peak_kb, peer.ok ? "" : " (FAILED)");
    std::printf("vs convert: time ratio %.3f, memory ratio %.3f\n", ours.seconds / peer.seconds,
                double(ours.peak_kb) / double(std::max(1L, peer.peak_kb)));
    QDir(folder).removeRecursively();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--save") {
        return save_all(QString::fromLocal8Bit(argv[2]));
    }
    const bool ours_alone = argc > 1 && std::string(argv[1]) == "--ours";
    const bool with_convert = !ours_alone && convert_installed();
    const photo_set sets[] = {
        {"12 MP", 50, 4000, 3000, 400 * 1024},
        {"30 MP", 24, 6708, 4472, 1024 * 1024},
    };
    bool ok = true;
    for (const photo_set& set : sets) {
        ok = run_set(set, with_convert) && ok;
    }
    return ok ? 0 : 1;
}
