// The photo resizer's logic on small photos the tests make: crop, sizes, tonal maps, turning, the JFIF
// density, backups that bring back the original bytes, and saving.
#include "photos/photo_crop.h"
#include "photos/photo_file.h"
#include "photos/photo_jobs.h"
#include "photos/photo_picture.h"
#include "support/exfat_disk.h"
#include "support/faulty_disk.h"
#include "support/other_user.h"
#include "support/small_disk.h"
#include "support/test_paths.h"
#include "support/test_scopes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace mergix::photos;

namespace {

// A photo whose red level grows with x and green with y, so a pixel tells where it came from.
QImage coded_photo(int w, int h, int dpi = 300) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            img.setPixel(x, y, qRgb(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), 60));
        }
    }
    set_resolution(img, dpi);
    return img;
}

QString make_photo(const QString& path, const QImage& img) {
    const photo_format f = format_of(path);
    EXPECT_TRUE(write_photo(path, img, f, resolution_of(img)).ok()) << path.toStdString();
    return path;
}

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// `jpeg` with an Exif segment whose orientation tag is `orientation` (1 to 8) after its start marker.
QByteArray with_orientation(QByteArray jpeg, int orientation) {
    QByteArray app1("\xFF\xE1\x00\x22"
                    "Exif\0\0"
                    "MM\0*\0\0\0\x08"
                    "\0\x01"
                    "\x01\x12\0\x03\0\0\0\x01\0\0\0\0"
                    "\0\0\0\0",
                    36);
    app1[29] = char(orientation);
    jpeg.insert(2, app1);
    return jpeg;
}

// A CMYK JPEG as prepress programs write it: inverted, with its APP14 marker.
QByteArray cmyk_jpeg(int w, int h) {
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> line(size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            JSAMPLE* p = &line[size_t(x) * 4];
            p[0] = JSAMPLE(255 - x * 255 / w);
            p[1] = JSAMPLE(255 - y * 255 / h);
            p[2] = 200;
            p[3] = 215;
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// The largest difference of a colour component between two pictures of one size, and the mean one.
std::pair<int, double> difference(const QImage& a, const QImage& b) {
    int most = 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int d : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))}) {
                most = std::max(most, d);
                sum += d;
            }
        }
    }
    return {most, sum / (3.0 * a.width() * a.height())};
}

// A JPEG written by libjpeg itself: `progressive` or not, with the JFIF density `unit` (0: none, 1: per inch,
// 2: per cm) and `x`:`y`, or no JFIF segment at all.
QByteArray libjpeg_file(const QImage& img, bool progressive, bool jfif = true, int unit = 1, int x = 300,
                        int y = 300) {
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(img.width());
    c.image_height = JDIMENSION(img.height());
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    c.write_JFIF_header = jfif ? TRUE : FALSE;
    c.density_unit = UINT8(unit);
    c.X_density = UINT16(x);
    c.Y_density = UINT16(y);
    if (progressive) {
        jpeg_simple_progression(&c);
    }
    jpeg_start_compress(&c, TRUE);
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    for (int row = 0; row < rgb.height(); ++row) {
        JSAMPROW line = const_cast<JSAMPROW>(rgb.constScanLine(row));
        jpeg_write_scanlines(&c, &line, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// What libjpeg itself makes of a file, decoded to its end: no fatal error, its warnings, size and density.
struct libjpeg_reading {
    bool ok = false;
    long warnings = 0;
    QSize size;
    int density_unit = -1;
    int x_density = 0;
};

struct libjpeg_errors {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

void libjpeg_no_output(j_common_ptr) {}

[[noreturn]] void libjpeg_fatal(j_common_ptr info) {
    std::longjmp(reinterpret_cast<libjpeg_errors*>(info->err)->back, 1);
}

bool libjpeg_decode(const QByteArray& bytes, libjpeg_reading& r, std::vector<JSAMPLE>& line) {
    jpeg_decompress_struct d;
    libjpeg_errors e;
    d.err = jpeg_std_error(&e.manager);
    e.manager.error_exit = libjpeg_fatal;
    e.manager.output_message = libjpeg_no_output;
    jpeg_create_decompress(&d);
    if (setjmp(e.back)) {
        r.warnings = e.manager.num_warnings;
        jpeg_destroy_decompress(&d);
        return false;
    }
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    line.resize(size_t(d.output_width) * size_t(d.output_components));
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = line.data();
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    r.size = QSize(int(d.image_width), int(d.image_height));
    r.density_unit = d.density_unit;
    r.x_density = d.X_density;
    r.warnings = e.manager.num_warnings;
    jpeg_destroy_decompress(&d);
    return true;
}

libjpeg_reading libjpeg_read(const QByteArray& bytes) {
    libjpeg_reading r;
    std::vector<JSAMPLE> line;
    r.ok = libjpeg_decode(bytes, r, line);
    return r;
}

// A photo with detail everywhere, so that its compressed data is spread over the whole file.
QImage busy_photo(int w, int h) {
    QImage img = coded_photo(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if ((x / 3 + y / 5) % 2 == 0) {
                img.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
            }
        }
    }
    return img;
}

} // namespace

TEST(PhotoCrop, WorkedExamples) {
    struct row {
        QSize photo;
        QSize card;
        int ow, oh;
        fit_mode mode;
        int zoom, hor, ver, row, column;
        QRect expected;
    };
    const QSize p(4000, 3000);
    const QSize card(200, 250);
    const auto A = fit_mode::automatic;
    const row rows[] = {
        {p, card, 20, 25, A, 0, 0, 0, 2, 2, {800, 0, 2400, 3000}},
        {p, card, 20, 25, fit_mode::width, 0, 0, 0, 2, 2, {0, -2000, 4000, 5000}},
        {p, card, 20, 25, A, 100, 0, 0, 2, 2, {1400, 750, 1200, 1500}},
        {p, card, 20, 25, A, 300, 0, 0, 2, 2, {1700, 1125, 600, 750}},
        {p, card, 20, 25, A, -50, 0, 0, 2, 2, {0, -3000, 4800, 6000}},
        {p, card, 20, 25, A, 0, 0, 0, 3, 3, {1600, 0, 2400, 3000}},
        {p, card, 20, 25, A, 0, 100, 0, 1, 3, {1500, 0, 2400, 3000}},
        {p, card, 20, 25, A, 0, 300, 0, 2, 1, {0, 0, 2400, 3000}},
        {p, card, 20, 25, A, 0, -300, 0, 2, 1, {300, 0, 2400, 3000}},
        {p, {200, 160}, 25, 20, A, 0, 0, 0, 2, 2, {125, 0, 3750, 3000}},
        {{3000, 4000}, card, 20, 25, A, 0, 0, 0, 2, 2, {0, 125, 3000, 3750}},
        {{3000, 4000}, card, 20, 25, fit_mode::height, 0, 0, 0, 2, 2, {0, 0, 3200, 4000}},
        {{4001, 3001}, card, 20, 25, A, 0, 0, 0, 2, 2, {800, 0, 2400, 3001}},
        {p, card, 20, 25, A, 0, 0, 0, 1, 1, {0, 0, 2400, 3000}},
        {p, card, 20, 25, fit_mode::width, 0, 0, 0, 2, 1, {0, -2000, 4000, 5000}},
        // The slider's lowest zoom still gives a finite crop.
        {p, card, 20, 25, A, -100, 0, 0, 2, 2, {0, -296999, 239999, 299999}},
    };
    for (const row& r : rows) {
        crop_settings s;
        s.photo = r.photo;
        s.card = r.card;
        s.print_width = r.ow;
        s.print_height = r.oh;
        s.mode = r.mode;
        s.zoom = r.zoom;
        s.hor = r.hor;
        s.ver = r.ver;
        s.row = r.row;
        s.column = r.column;
        EXPECT_EQ(crop_rect(s), r.expected)
            << r.photo.width() << " zoom " << r.zoom << " anchor " << r.row << r.column << " hor " << r.hor;
    }
    EXPECT_EQ(position_limit(4001), 2000);
    EXPECT_EQ(position_limit(1001), 500);
    EXPECT_EQ(position_limit(999), 499);
    EXPECT_TRUE(crop_rect(crop_settings{}).isEmpty());
}

TEST(PhotoCrop, CardAndOutputSizes) {
    EXPECT_EQ(card_size(20, 25).value(), QSize(200, 250));
    EXPECT_EQ(card_size(30, 20).value(), QSize(200, 133));
    EXPECT_EQ(card_size(20, 30).value(), QSize(166, 250));
    EXPECT_EQ(card_size(1000, 1).value(), QSize(200, 1));
    EXPECT_FALSE(card_size(0, 25).ok());
    EXPECT_FALSE(card_size(20, -1).ok());

    EXPECT_EQ(output_size(20, 25, 300).value(), QSize(236, 295));
    EXPECT_EQ(output_size(35, 45, 300).value(), QSize(413, 531));
    EXPECT_EQ(output_size(20.5, 25, 300).value().width(), 242);
    EXPECT_EQ(output_size(50, 70, 300).value(), QSize(590, 826));
    for (const auto& bad : {std::tuple{20.0, 25.0, 0},
                            {20.0, 25.0, 70000},
                            {0.0, 25.0, 300},
                            {-5.0, 25.0, 300},
                            {0.05, 25.0, 300},
                            {5000.0, 25.0, 300}}) {
        const auto r = output_size(std::get<0>(bad), std::get<1>(bad), std::get<2>(bad));
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.message().isEmpty());
    }
}

TEST(PhotoCrop, PrintSizeFieldsBecomeMillimetres) {
    const std::pair<const char*, const char*> rows[] = {
        {"2cm", "20.00"}, {".8in", "20.32"}, {"2 in", "50.80"}, {"20MM", "20.00"},
        {"cm", ""},       {"12pt", "12pt"},  {"25", "25"},      {"  in", ""},
    };
    for (const auto& [typed, shown] : rows) {
        EXPECT_EQ(print_size_text(QString::fromLatin1(typed)), QString::fromLatin1(shown)) << typed;
    }
}

TEST(PhotoPicture, LevelMaps) {
    struct row {
        int c;
        int at0, at64, at127, at128, at129, at192, at255;
    };
    const row rows[] = {
        {-255, 128, 128, 128, 128, 128, 128, 128}, {-128, 85, 106, 127, 128, 128, 149, 170},
        {-50, 41, 84, 127, 128, 128, 171, 213},    {0, 0, 64, 127, 128, 129, 192, 255},
        {50, 0, 33, 126, 128, 129, 222, 255},      {128, 0, 0, 125, 128, 130, 255, 255},
        {255, 0, 0, 0, 128, 255, 255, 255},
    };
    for (const row& r : rows) {
        const level_map m = contrast_map(r.c);
        EXPECT_EQ((std::array{m[0], m[64], m[127], m[128], m[129], m[192], m[255]}),
                  (std::array{r.at0, r.at64, r.at127, r.at128, r.at129, r.at192, r.at255}))
            << "contrast " << r.c;
    }
    EXPECT_EQ(brightness_map(100)[155], 255);
    EXPECT_EQ(brightness_map(100)[0], 100);
    EXPECT_EQ(brightness_map(-100)[100], 0);
    EXPECT_EQ(brightness_map(-100)[255], 155);
    EXPECT_EQ(invert_map()[0], 255);

    QImage img(2, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(10, 128, 250));
    img.setPixel(1, 0, qRgb(0, 0, 0));
    apply_maps(img, offset_map(20), offset_map(-200), invert_map());
    EXPECT_EQ(img.pixel(0, 0), qRgb(30, 0, 5));
    EXPECT_EQ(img.pixel(1, 0), qRgb(20, 0, 255));
}

TEST(PhotoPicture, TouchUpDabs) {
    for (const auto& [radius, count] : {std::pair{1, 5}, {2, 13}, {3, 29}, {5, 81}, {0, 1}, {-3, 1}}) {
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        EXPECT_EQ(paint_dab(img, {20, 20}, radius, Qt::red), count) << radius;
        EXPECT_EQ(img.pixel(20, 20), qRgb(255, 0, 0));
    }
    QImage edge(40, 40, QImage::Format_RGB32);
    edge.fill(Qt::white);
    EXPECT_EQ(paint_dab(edge, {0, 0}, 1, Qt::red), 3);
}

TEST(PhotoPicture, QuarterTurnsMoveEveryPixelExactly) {
    QImage img = coded_photo(7, 4, 200);
    img.setPixel(0, 0, qRgb(255, 0, 0)); // the marker, top left
    const QImage cw = turned(img, 90);
    ASSERT_EQ(cw.size(), QSize(4, 7));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 7; ++x) {
            ASSERT_EQ(cw.pixel(3 - y, x), img.pixel(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(cw.pixel(3, 0), qRgb(255, 0, 0)); // top right after a clockwise turn
    EXPECT_EQ(turned(img, -90).pixel(0, 6), qRgb(255, 0, 0));
    const QImage half = turned(img, 180);
    ASSERT_EQ(half.size(), img.size());
    EXPECT_EQ(half.pixel(6, 3), qRgb(255, 0, 0));
    EXPECT_EQ(turned(turned(img, -90), 90), img);
    EXPECT_EQ(resolution_of(cw), 200);
    // Another angle keeps the whole photo on its bounding box.
    const QImage tilted = turned(coded_photo(100, 50), 45);
    EXPECT_GE(tilted.width(), 106);
    EXPECT_GE(tilted.height(), 106);
    EXPECT_EQ(tilted.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(PhotoPicture, PrintShowsTheCropAndPaperBeyondThePhoto) {
    const QImage photo = coded_photo(400, 300);
    const QImage print = draw_print(photo, QRect(100, 0, 200, 300), QSize(100, 150));
    ASSERT_EQ(print.size(), QSize(100, 150));
    EXPECT_NEAR(qRed(print.pixel(0, 75)), 100 * 255 / 399, 3);
    EXPECT_NEAR(qRed(print.pixel(99, 75)), 299 * 255 / 399, 3);
    // A crop reaching above the photo leaves white paper there.
    const QImage tall = draw_print(photo, QRect(0, -300, 400, 600), QSize(100, 150));
    EXPECT_EQ(tall.pixel(50, 10), qRgb(255, 255, 255));
    EXPECT_NEAR(qGreen(tall.pixel(50, 140)), 255 * 260 / 299, 4);
}

TEST(PhotoFile, DensityGoesIntoTheRealJfifSegment) {
    QTemporaryDir dir;
    const QString plain = make_photo(dir.filePath("a.jpg"), coded_photo(30, 20, 72));
    QByteArray jpeg = bytes_of(plain);
    ASSERT_TRUE(set_jfif_density(jpeg, 300));
    EXPECT_EQ(jpeg.mid(14, 4), QByteArray("\x01\x2C\x01\x2C", 4));
    EXPECT_EQ(jpeg[13], '\x01');

    // A JPEG with an Exif segment before its JFIF segment: only the JFIF segment changes.
    QByteArray exif_first = bytes_of(plain);
    QByteArray app1("\xFF\xE1\x00\x16"
                    "Exif\0\0"
                    "MM\0*\0\0\0\x08\0\0\0\0",
                    24);
    exif_first.insert(2, app1);
    QByteArray patched = exif_first;
    ASSERT_TRUE(set_jfif_density(patched, 600));
    EXPECT_EQ(patched.mid(2, 24), app1);
    EXPECT_EQ(jfif_density(patched), 600);
    EXPECT_EQ(patched.size(), exif_first.size());
    QImage back;
    EXPECT_TRUE(back.loadFromData(patched, "JPEG"));
    EXPECT_EQ(back.size(), QSize(30, 20));

    QByteArray junk("not a jpeg");
    EXPECT_FALSE(set_jfif_density(junk, 300));
    EXPECT_EQ(junk, QByteArray("not a jpeg"));
}

// A JPEG print keeps every colour sample (4:4:4): thin coloured lines stay their colour, where halving the
// colour channels (4:2:0) smears them into their neighbours.
TEST(PhotoFile, JpegPrintsKeepFullColourResolution) {
    QTemporaryDir dir;
    QImage img(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            img.setPixel(x, y, x % 2 == 0 ? qRgb(230, 20, 20) : qRgb(20, 20, 230));
        }
    }
    set_resolution(img, 300);
    const QString path = make_photo(dir.filePath("lines.jpg"), img);
    const QByteArray jpeg = bytes_of(path);
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    ASSERT_EQ(int(jpeg[sof + 9]), 3); // three components, each sampled 1 x 1
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(int(static_cast<unsigned char>(jpeg[sof + 11 + 3 * c])), 0x11) << c;
    }
    EXPECT_EQ(jfif_density(jpeg), 300);
    QImage back;
    ASSERT_TRUE(back.load(path));
    double error = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const QRgb a = img.pixel(x, y);
            const QRgb b = back.pixel(x, y);
            error += std::pow(qRed(a) - qRed(b), 2) + std::pow(qGreen(a) - qGreen(b), 2) +
                     std::pow(qBlue(a) - qBlue(b), 2);
        }
    }
    const double psnr = 10 * std::log10(255.0 * 255.0 / (error / (64 * 64 * 3)));
    EXPECT_GT(psnr, 45) << psnr;

    // A grey picture stays one channel.
    const QString grey = make_photo(dir.filePath("grey.jpg"), img.convertToFormat(QImage::Format_Grayscale8));
    const QByteArray grey_bytes = bytes_of(grey);
    EXPECT_EQ(int(grey_bytes[grey_bytes.indexOf("\xFF\xC0") + 9]), 1);
}

TEST(PhotoFile, ReadsJpegPngAndTiffWithTheirResolution) {
    QTemporaryDir dir;
    for (const char* name : {"p.jpg", "p.png", "p.tif", "p.TIFF"}) {
        const QString path = make_photo(dir.filePath(name), coded_photo(64, 48, 240));
        const auto r = read_photo(path);
        ASSERT_TRUE(r.ok()) << name;
        EXPECT_EQ(r->size(), QSize(64, 48)) << name;
        EXPECT_EQ(resolution_of(r.value()), 240) << name;
        const auto small = read_photo(path, QSize(16, 16));
        ASSERT_TRUE(small.ok());
        EXPECT_EQ(small->size(), QSize(16, 12)) << name;
    }
    QFile broken(dir.filePath("broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("nothing here");
    broken.close();
    EXPECT_EQ(read_photo(broken.fileName()).message(), QString("Unable to read the photo broken.jpg."));
    for (const auto& [name, format] : {std::pair{"IMG_0001.JPG", photo_format::jpeg},
                                       {"scan.tiff", photo_format::jpeg},
                                       {"scan.tif", photo_format::jpeg},
                                       {"my.photo.jpg", photo_format::jpeg},
                                       {"b.png", photo_format::png},
                                       {"noext", photo_format::png}}) {
        EXPECT_EQ(output_format(format_choice::original, name), format) << name;
    }
    EXPECT_EQ(output_format(format_choice::png, "a.jpg"), photo_format::png);
    EXPECT_EQ(output_format(format_choice::none, "a.jpg"), photo_format::png);
    EXPECT_EQ(output_format(format_choice::jpeg, "a.png"), photo_format::jpeg);
    EXPECT_EQ(output_name("/x/my.photo.jpg", photo_format::jpeg), QString("my.photo.jpg"));
    EXPECT_EQ(output_name("/x/scan.tif", photo_format::png), QString("scan.png"));
}

// A JPEG cut short or with corrupt data is never taken for the photo: libjpeg itself warns on each of them,
// and every way the window and the prints read a photo refuses it with its name, also where only a part
// above the damage is wanted.
TEST(PhotoFile, AJpegCutShortOrCorruptIsRefusedByName) {
    QTemporaryDir dir;
    const QImage picture = busy_photo(320, 240);
    for (const bool progressive : {false, true}) {
        const QByteArray whole = libjpeg_file(picture, progressive);
        ASSERT_EQ(libjpeg_read(whole).warnings, 0);
        const QString intact = dir.filePath("intact.jpg");
        write_bytes(intact, whole);
        EXPECT_TRUE(read_photo(intact).ok());
        EXPECT_TRUE(read_photo(intact, QSize(100, 100)).ok());
        EXPECT_TRUE(read_photo_reduced(intact, 4, {}).ok());
        EXPECT_TRUE(read_photo_reduced(intact, 1, QRect(0, 0, 32, 32)).ok());

        std::vector<std::pair<std::string, QByteArray>> damaged;
        for (const int percent : {30, 70, 95}) {
            damaged.emplace_back("cut at " + std::to_string(percent) + " %",
                                 whole.left(whole.size() * percent / 100));
        }
        damaged.emplace_back("end marker missing", whole.chopped(2));
        QByteArray marker = whole;
        marker.insert(whole.size() * 2 / 3, "\xFF\xD3", 2);
        damaged.emplace_back("a marker inside the data", marker);
        for (const auto& [what, bytes] : damaged) {
            SCOPED_TRACE(what + (progressive ? ", progressive" : ", baseline"));
            const libjpeg_reading truth = libjpeg_read(bytes);
            EXPECT_TRUE(!truth.ok || truth.warnings > 0);
            const QString path = dir.filePath("IMG 7.jpg");
            write_bytes(path, bytes);
            const QString told =
                "Unable to read the photo IMG 7.jpg to its end: the file is cut short or damaged.";
            EXPECT_EQ(read_photo(path).message(), told);
            EXPECT_EQ(read_photo(path, QSize(100, 100)).message(), told);
            EXPECT_EQ(read_photo_reduced(path, 4, {}).message(), told);
            EXPECT_EQ(read_photo_reduced(path, 1, QRect(0, 0, 32, 32)).message(), told);
        }
    }
}

// PNG and TIFF photos cut short are refused likewise.
TEST(PhotoFile, APngOrTiffCutShortIsRefused) {
    QTemporaryDir dir;
    for (const char* name : {"p.png", "p.tif"}) {
        SCOPED_TRACE(name);
        const QString path = make_photo(dir.filePath(name), busy_photo(320, 240));
        ASSERT_TRUE(read_photo(path).ok());
        const QByteArray whole = bytes_of(path);
        write_bytes(path, whole.left(whole.size() * 6 / 10));
        const auto r = read_photo(path);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.message().contains(QFileInfo(path).fileName())) << r.message().toStdString();
        EXPECT_FALSE(read_photo(path, QSize(100, 100)).ok());
        EXPECT_FALSE(read_photo_reduced(path, 1, {}).ok());
    }
}

// A little-endian TIFF of one directory: `tags` as (tag, type 3 SHORT or 4 LONG, values), values that do
// not fit in their entry after the directory, then `data` where the strip offset (tag 273) points.
QByteArray tiff_of(std::vector<std::tuple<quint16, quint16, std::vector<quint32>>> tags,
                   const QByteArray& data) {
    std::sort(tags.begin(), tags.end(),
              [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    QByteArray out("II*\0\x08\0\0\0", 8);
    const auto put = [](QByteArray& b, quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            b.append(char((v >> (8 * i)) & 0xFF));
        }
    };
    const qsizetype after = 8 + 2 + qsizetype(tags.size()) * 12 + 4;
    QByteArray extra;
    put(out, quint32(tags.size()), 2);
    for (const auto& [tag, type, values] : tags) {
        const int size = type == 3 ? 2 : 4;
        put(out, tag, 2);
        put(out, type, 2);
        put(out, quint32(values.size()), 4);
        QByteArray v;
        for (quint32 x : values) {
            put(v, tag == 273 ? x + quint32(after) : x, size);
        }
        if (v.size() <= 4) {
            out.append(v.leftJustified(4, '\0'));
        } else {
            put(out, quint32(after + extra.size()), 4);
            extra.append(v);
        }
    }
    put(out, 0, 4);
    // The strip offset counts from the end of the directory; the extra values come first there.
    QByteArray tail = extra + data;
    return out + tail;
}

// A TIFF whose header claims more pixels than memory holds, and a kind the reader does not take, are
// refused with what they are, never a crash or a "damaged file"; 16-bit CMYK in one plane is read.
TEST(PhotoFile, ATiffTooLargeOrOfAKindNotReadIsToldAndSixteenBitCmykIsRead) {
    QTemporaryDir dir;
    const QString huge = dir.filePath("huge.tif");
    write_bytes(huge, tiff_of({{256, 4, {60000}},
                               {257, 4, {60000}},
                               {258, 3, {8, 8, 8}},
                               {259, 3, {1}},
                               {262, 3, {2}},
                               {273, 4, {6}},
                               {277, 3, {3}},
                               {278, 4, {60000}},
                               {279, 4, {60000u * 60000u * 3u}}},
                              QByteArray(3000, '\0')));
    const QString told =
        "Unable to read the photo huge.tif: its 60000 x 60000 pixels need more memory than is free.";
    EXPECT_EQ(read_photo(huge).message(), told);
    EXPECT_EQ(read_photo(huge, QSize(200, 200)).message(), told);
    EXPECT_EQ(read_photo_reduced(huge, 8, {}).message(), told);

    // 16 bits a sample in CMYK, which libtiff's RGBA reader does not take: read ink by ink. Cyan, black,
    // white and red.
    QByteArray inks;
    for (const quint16 v : {0xFFFF, 0, 0, 0, 0, 0, 0, 0xFFFF, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0}) {
        inks.append(char(v & 0xFF)).append(char(v >> 8));
    }
    const auto deep_tiff = [&inks](unsigned planar) {
        return tiff_of({{256, 4, {2}},
                        {257, 4, {2}},
                        {258, 3, {16, 16, 16, 16}},
                        {259, 3, {1}},
                        {262, 3, {5}},
                        {273, 4, {8}},
                        {277, 3, {4}},
                        {278, 4, {2}},
                        {279, 4, {32}},
                        {284, 3, {planar}}},
                       inks);
    };
    const QString deep = dir.filePath("deep.tif");
    write_bytes(deep, deep_tiff(1));
    const auto read = read_photo(deep);
    ASSERT_TRUE(read.ok()) << read.message().toStdString();
    EXPECT_EQ(read->pixel(0, 0), qRgb(0, 255, 255));
    EXPECT_EQ(read->pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(read->pixel(0, 1), qRgb(255, 255, 255));
    EXPECT_EQ(read->pixel(1, 1), qRgb(255, 0, 0));
    // The same inks plane by plane are a kind that is not read, and said so.
    write_bytes(deep, deep_tiff(2));
    EXPECT_EQ(read_photo(deep).message(), "Unable to read the photo deep.tif: it is a kind of TIFF (CMYK, 16 "
                                          "bits a sample) that cannot be read.");
}

// `bytes` of a JPEG or PNG with the size its header gives changed to `w` x `h` (the PNG's IHDR checksum
// made again), so that a small file claims a huge photo.
QByteArray claiming_size(QByteArray bytes, int w, int h) {
    const auto put16 = [&bytes](qsizetype at, int v) {
        bytes[at] = char(v >> 8);
        bytes[at + 1] = char(v & 0xFF);
    };
    if (bytes.startsWith("\x89PNG")) {
        for (int i = 0; i < 2; ++i) {
            put16(16 + 4 * i, 0);
            put16(18 + 4 * i, i == 0 ? w : h);
        }
        quint32 crc = 0xFFFFFFFF;
        for (qsizetype i = 12; i < 12 + 4 + 13; ++i) {
            crc ^= uchar(bytes[i]);
            for (int k = 0; k < 8; ++k) {
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
            }
        }
        crc ^= 0xFFFFFFFF;
        put16(29, int(crc >> 16));
        put16(31, int(crc & 0xFFFF));
        return bytes;
    }
    const qsizetype sof = bytes.indexOf("\xFF\xC0");
    EXPECT_GT(sof, 0);
    put16(sof + 5, h);
    put16(sof + 7, w);
    return bytes;
}

// A photo whose picture the memory cannot hold is refused by name, whichever reader meets it: a header
// past the limit of any photo, and one that only the process's memory limit (ulimit -v) refuses.
TEST(PhotoFile, APhotoTooLargeForTheMemoryIsToldNotACrash) {
    QTemporaryDir dir;
    for (const char* name : {"big.jpg", "big.png"}) {
        SCOPED_TRACE(name);
        const QString path = make_photo(dir.filePath(name), busy_photo(64, 48));
        write_bytes(path, claiming_size(bytes_of(path), 60000, 60000));
        const QString told = "Unable to read the photo " + QString::fromLatin1(name) +
                             ": its 60000 x 60000 pixels need more memory than is free.";
        EXPECT_EQ(read_photo(path).message(), told);
        EXPECT_EQ(read_photo_reduced(path, 1, {}).message(), told);
    }
    // 12000 x 12000 pixels take 576 MB: more than the address space left under this limit.
    const QString path = make_photo(dir.filePath("limited.jpg"), busy_photo(64, 48));
    write_bytes(path, claiming_size(bytes_of(path), 12000, 12000));
    const auto r = [&] {
        const mergix_test::address_space_limit limit(256LL << 20);
        EXPECT_TRUE(limit.set());
        return read_photo_reduced(path, 1, {});
    }();
    EXPECT_EQ(
        r.message(),
        "Unable to read the photo limited.jpg: its 12000 x 12000 pixels need more memory than is free.");
}

// A TIFF's density as its resolution tags give it, in inches or centimetres; a resolution without a unit
// (an aspect ratio only) or none at all counts as 72 dpi.
TEST(PhotoFile, ATiffWithoutAUnitCountsAs72Dpi) {
    QTemporaryDir dir;
    const QString path = make_photo(dir.filePath("t.tif"), coded_photo(64, 48, 300));
    const QByteArray inch("\x28\x01\x03\x00\x01\x00\x00\x00\x02\x00", 10); // ResolutionUnit 2, little-endian
    const QByteArray whole = bytes_of(path);
    ASSERT_TRUE(whole.startsWith("II"));
    ASSERT_EQ(whole.count(inch), 1);
    EXPECT_EQ(resolution_of(read_photo(path).value()), 300);
    const struct {
        char unit;
        int dpi;
    } rows[] = {{'\x01', 72}, {'\x03', 762}};
    for (const auto& r : rows) {
        SCOPED_TRACE(int(r.unit));
        QByteArray bytes = whole;
        bytes[bytes.indexOf(inch) + 8] = r.unit;
        write_bytes(path, bytes);
        EXPECT_EQ(resolution_of(read_photo(path).value()), r.dpi);
        EXPECT_EQ(resolution_of(read_photo(path, QSize(16, 16)).value()), r.dpi);
    }
}

// `jpeg` with an Exif segment after its start marker whose XResolution is `num`/`den` in ResolutionUnit
// `unit` (2 inches, 3 centimetres), written little-endian as most cameras write it.
QByteArray with_exif_resolution(QByteArray jpeg, quint32 num, quint32 den, int unit) {
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const auto u16 = [&tiff](unsigned v) { tiff.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto u32 = [&](quint32 v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    u16(2);
    u16(0x011A), u16(5), u32(1), u32(8 + 2 + 2 * 12 + 4); // XResolution: a rational after the directory
    u16(0x0128), u16(3), u32(1), u16(unsigned(unit)), u16(0);
    u32(0);
    u32(num), u32(den);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    app1.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xFF)).append(body);
    jpeg.insert(2, app1);
    return jpeg;
}

// A JPEG's density as its JFIF segment gives it; without one, or with units 0 (an aspect ratio only), as its
// Exif segment gives it (a camera's photo); with neither, the photo counts as 72 dpi, in the preview as in
// the print.
TEST(PhotoFile, AJpegWithoutADensityCountsAs72Dpi) {
    QTemporaryDir dir;
    struct row {
        const char* what;
        bool jfif;
        int unit, x, y;
        int dpi;
        int exif_unit = 0; // 0: no Exif resolution
        quint32 exif_num = 0, exif_den = 1;
    } rows[] = {
        {"300 per inch", true, 1, 300, 300, 300},
        {"118 per cm", true, 2, 118, 118, 300},
        {"units 0, 1:1", true, 0, 1, 1, 72},
        {"units 0, 2:1", true, 0, 2, 1, 72},
        {"no JFIF segment", false, 0, 1, 1, 72},
        {"no JFIF, Exif 300 per inch", false, 0, 1, 1, 300, 2, 300, 1},
        {"no JFIF, Exif 11811/100 per cm", false, 0, 1, 1, 300, 3, 11811, 100},
        {"units 0, Exif 240 per inch", true, 0, 1, 1, 240, 2, 240, 1},
        {"JFIF 150 per inch beside Exif 300", true, 1, 150, 150, 150, 2, 300, 1},
        {"no JFIF, Exif with no unit", false, 0, 1, 1, 72, 1, 300, 1},
        {"no JFIF, Exif 300/0", false, 0, 1, 1, 72, 2, 300, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        QByteArray bytes = libjpeg_file(coded_photo(64, 48), false, r.jfif, r.unit, r.x, r.y);
        if (r.exif_unit != 0) {
            bytes = with_exif_resolution(bytes, r.exif_num, r.exif_den, r.exif_unit);
        }
        EXPECT_EQ(libjpeg_read(bytes).density_unit, r.unit);
        const QString path = dir.filePath("d.jpg");
        write_bytes(path, bytes);
        EXPECT_EQ(resolution_of(read_photo(path).value()), r.dpi);
        EXPECT_EQ(resolution_of(read_photo(path, QSize(16, 16)).value()), r.dpi);
        EXPECT_EQ(resolution_of(read_photo_reduced(path, 2, {})->image), r.dpi);
    }
    // A PNG without its pHYs chunk likewise.
    const QString png = make_photo(dir.filePath("p.png"), coded_photo(64, 48, 240));
    QByteArray bytes = bytes_of(png);
    const qsizetype phys = bytes.indexOf("pHYs");
    ASSERT_GT(phys, 4);
    bytes.remove(phys - 4, 4 + 4 + 9 + 4);
    write_bytes(png, bytes);
    EXPECT_EQ(resolution_of(read_photo(png).value()), 72);
    EXPECT_EQ(resolution_of(read_photo(png, QSize(16, 16)).value()), 72);

    const QString plain_png = make_photo(dir.filePath("plain.png"), coded_photo(64, 48, 240));
    EXPECT_EQ(resolution_of(read_photo(plain_png, QSize(16, 16)).value()), 240); // the window's preview
    // A PNG whose density follows a long chunk (a colour profile, text) keeps its 240 dpi, also in a preview
    // read scaled down.
    const QString long_head = make_photo(dir.filePath("long.png"), coded_photo(64, 48, 240));
    QByteArray with_text = bytes_of(long_head);
    ASSERT_EQ(with_text.mid(12, 4), "IHDR");
    const auto crc32 = [](const QByteArray& data) {
        quint32 c = 0xFFFFFFFFu;
        for (const char ch : data) {
            c ^= quint8(ch);
            for (int k = 0; k < 8; ++k) {
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            }
        }
        return ~c;
    };
    const QByteArray body = QByteArray("tEXt") + QByteArray("Comment") + '\0' + QByteArray(100000, 'x');
    QByteArray chunk;
    for (const quint32 v : {quint32(body.size() - 4)}) {
        chunk.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    }
    const quint32 sum = crc32(body);
    chunk.append(body)
        .append(char(sum >> 24))
        .append(char(sum >> 16))
        .append(char(sum >> 8))
        .append(char(sum));
    with_text.insert(8 + 25, chunk);
    write_bytes(long_head, with_text);
    EXPECT_EQ(QImageReader(long_head).read().dotsPerMeterX(), 9449); // Qt reads it whole
    EXPECT_EQ(resolution_of(read_photo(long_head).value()), 240);
    EXPECT_EQ(resolution_of(read_photo(long_head, QSize(16, 16)).value()), 240);
}

TEST(PhotoFile, JpegsAreDecodedUprightPixelForPixelAsQtReadsThem) {
    QTemporaryDir dir;
    QImage marked = coded_photo(200, 120);
    marked.setPixel(0, 0, qRgb(255, 0, 0));
    const QString plain = make_photo(dir.filePath("plain.jpg"), marked);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QString path = dir.filePath(QString("o%1.jpg").arg(orientation));
        write_bytes(path, with_orientation(bytes_of(plain), orientation));
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage qt = reader.read().convertToFormat(QImage::Format_RGB32);
        const auto ours = read_photo_reduced(path, 1, {});
        ASSERT_TRUE(ours.ok()) << orientation;
        EXPECT_EQ(ours->reduction, 1);
        EXPECT_EQ(ours->image, qt) << "orientation " << orientation;
        EXPECT_EQ(photo_size(path), qt.size()) << orientation;
        EXPECT_EQ(resolution_of(ours->image), 300);
        // Reduced, the picture keeps the same way up.
        const auto half = read_photo_reduced(path, 2, {});
        ASSERT_TRUE(half.ok());
        EXPECT_EQ(half->image.size(), qt.size() / 2) << orientation;
        // Of a part, only the blocks that hold it are decoded, with the same pixels.
        const QRect part(qt.width() - 70, 40, 50, 30);
        const auto some = read_photo_reduced(path, 1, part);
        ASSERT_TRUE(some.ok());
        EXPECT_LT(some->image.width() * some->image.height(), qt.width() * qt.height()) << orientation;
        EXPECT_EQ(some->image.copy(some->on_image(part).toRect()), qt.copy(part))
            << "orientation " << orientation;
    }
    // CMYK takes Qt's conversion.
    const QString cmyk = dir.filePath("cmyk.jpg");
    write_bytes(cmyk, cmyk_jpeg(64, 48));
    const QImage qt_cmyk = QImage(cmyk).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(qt_cmyk.isNull());
    const auto ours_cmyk = read_photo_reduced(cmyk, 1, {});
    ASSERT_TRUE(ours_cmyk.ok());
    EXPECT_EQ(ours_cmyk->image, qt_cmyk);
    // A PNG named .jpg is read all the same, at full size.
    const QString misnamed = dir.filePath("misnamed.jpg");
    ASSERT_TRUE(coded_photo(40, 30).save(misnamed, "PNG"));
    const auto png = read_photo_reduced(misnamed, 4, {});
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png->reduction, 1);
    EXPECT_EQ(png->image.size(), QSize(40, 30));
}

TEST(PhotoFile, PhotosAboveQtsDefaultImageLimitAreRead) {
    QTemporaryDir dir;
    // 7000 x 5000 pixels are 140 MB as a picture, past the 128 MB that Qt's reader allows by default.
    QImage big(7000, 5000, QImage::Format_RGB32);
    big.fill(qRgb(20, 140, 60));
    big.setPixel(6999, 4999, qRgb(255, 0, 0));
    const QString png = dir.filePath("big.png");
    QImageWriter writer(png, "png");
    writer.setQuality(80); // deflate at its fastest level, to keep the test quick
    ASSERT_TRUE(writer.write(big));
    big = QImage();
    const auto full = read_photo(png);
    ASSERT_TRUE(full.ok()) << full.message().toStdString();
    EXPECT_EQ(full->size(), QSize(7000, 5000));
    EXPECT_EQ(full->pixel(6999, 4999), qRgb(255, 0, 0));
    const auto preview = read_photo(png, QSize(1000, 1000));
    ASSERT_TRUE(preview.ok()) << preview.message().toStdString();
    EXPECT_EQ(preview->size(), QSize(1000, 714));
}

TEST(PhotoFile, AJpegIsDecodedNoLargerThanItsPrintNeeds) {
    struct row {
        QSize crop, print;
        int reduction;
    };
    const row rows[] = {
        {{2136, 3000}, {590, 826}, 2}, // 12 MP to 50 x 70 mm at 300 dpi
        {{3184, 4472}, {590, 826}, 4}, // 30 MP
        {{1440, 1800}, {236, 295}, 4}, {{2400, 3000}, {236, 295}, 8}, {{9600, 12000}, {236, 295}, 8},
        {{1180, 1000}, {590, 500}, 2}, {{1179, 1000}, {590, 500}, 1}, {{500, 400}, {590, 826}, 1},
        {{0, 0}, {590, 826}, 1},
    };
    for (const row& r : rows) {
        EXPECT_EQ(print_reduction(r.crop, r.print), r.reduction) << r.crop.width() << "x" << r.crop.height();
    }

    // A photo with sharp edges: the print from the photo decoded at a quarter matches the print from the
    // whole photo.
    QTemporaryDir dir;
    QImage img = coded_photo(2400, 1800, 200);
    for (int y = 0; y < 1800; ++y) {
        for (int x = 1000; x < 1100; ++x) {
            img.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    for (int y = 600; y < 700; ++y) {
        for (int x = 0; x < 2400; ++x) {
            img.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    const QString photo = make_photo(dir.filePath("edges.jpg"), img);
    const QRect crop(480, 0, 1440, 1800);
    const QSize print(236, 295);
    const int reduction = print_reduction(crop.size(), print);
    ASSERT_EQ(reduction, 4);
    const auto quarter = read_photo_reduced(photo, reduction, crop);
    ASSERT_TRUE(quarter.ok());
    EXPECT_LE(quarter->image.width(), (1440 + 2 * 32 + 2 * 16) / 4);
    EXPECT_EQ(quarter->image.height(), 450);
    EXPECT_EQ(resolution_of(quarter->image), 200);
    const QImage reduced = draw_print(quarter->image, quarter->on_image(crop), print);
    const QImage whole = draw_print(read_photo(photo).value(), crop, print);
    ASSERT_EQ(reduced.size(), whole.size());
    const auto [most, mean] = difference(reduced, whole);
    EXPECT_LE(most, 48);
    EXPECT_LE(mean, 1.5);
    // The bar's edges fall on the same columns and rows.
    const int bar_left = (1000 - 480) * 236 / 1440;
    EXPECT_LT(qRed(reduced.pixel(bar_left + 3, 50)), 40);
    EXPECT_GT(qRed(reduced.pixel(bar_left - 2, 50)), 60);
    EXPECT_GT(qBlue(reduced.pixel(50, 600 * 295 / 1800 + 3)), 215);
}

TEST(PhotoBackup, TurnInPlaceAndPutBackTheOriginalBytes) {
    QTemporaryDir dir;
    QImage marked = coded_photo(60, 40);
    marked.setPixel(0, 0, qRgb(255, 0, 0));
    for (const char* name : {"a.png", "a.jpg", "a.tif"}) {
        const QString photo = make_photo(dir.filePath(name), marked);
        const QByteArray original = bytes_of(photo);
        auto backup = make_backup(photo);
        ASSERT_TRUE(backup.ok()) << backup.message().toStdString();
        EXPECT_EQ(backup->backup, dir.filePath(QString("Copy of ") + name));
        EXPECT_EQ(bytes_of(backup->backup), original);

        ASSERT_TRUE(rewrite_photo(backup.value(), turned(read_photo(photo).value(), 90), 300).ok());
        const QImage now = read_photo(photo).value();
        EXPECT_EQ(now.size(), QSize(40, 60)) << name;
        EXPECT_EQ(format_of(photo),
                  QImageReader(photo).format() == "jpeg" ? photo_format::jpeg : format_of(photo));
        if (QString(name).endsWith("png") || QString(name).endsWith("tif")) {
            EXPECT_EQ(now.pixel(39, 0), qRgb(255, 0, 0)) << name;
        }
        ASSERT_TRUE(put_back(backup.value()).ok());
        EXPECT_EQ(bytes_of(photo), original) << name;
        EXPECT_FALSE(QFile::exists(backup->backup));
    }
}

// The backup of a private photo is as private as the photo, and the photo put back from it keeps its mode,
// and, as far as the user may give them, its owner and group (the administrator turning a user's photo
// leaves it the user's).
TEST(PhotoBackup, ThePhotoAndItsBackupKeepThePhotosModeAndOwner) {
    QTemporaryDir dir;
    const QString photo = make_photo(dir.filePath("private.jpg"), coded_photo(30, 20));
    const QByteArray name = QFile::encodeName(photo);
    ASSERT_EQ(::chmod(name.constData(), 0600), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(name.constData(), 1234, 5678), 0);
    }
    const auto expect_kept = [&](const QString& path, const char* what) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << what;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << what;
        if (root) {
            EXPECT_EQ(st.st_uid, 1234u) << what;
            EXPECT_EQ(st.st_gid, 5678u) << what;
        }
    };
    auto backup = make_backup(photo);
    ASSERT_TRUE(backup.ok()) << backup.message().toStdString();
    expect_kept(backup->backup, "the backup");
    ASSERT_TRUE(rewrite_photo(backup.value(), coded_photo(20, 30), 300).ok());
    expect_kept(photo, "the turned photo");
    ASSERT_TRUE(put_back(backup.value()).ok());
    expect_kept(photo, "the photo put back");
    EXPECT_EQ(read_photo(photo)->size(), QSize(30, 20));
}

TEST(PhotoBackup, AFileNamedLikeABackupIsNeverTakenForOne) {
    QTemporaryDir dir;
    const QString photo = make_photo(dir.filePath("x.jpg"), coded_photo(30, 20));
    const QString unrelated = dir.filePath("Copy of x.jpg");
    {
        QFile f(unrelated);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own file");
    }
    auto backup = make_backup(photo);
    ASSERT_TRUE(backup.ok());
    EXPECT_EQ(backup->backup, dir.filePath("Copy (2) of x.jpg"));
    ASSERT_TRUE(rewrite_photo(backup.value(), coded_photo(20, 30), 300).ok());
    ASSERT_TRUE(put_back(backup.value()).ok());
    EXPECT_EQ(bytes_of(unrelated), QByteArray("the user's own file"));
    EXPECT_EQ(read_photo(photo)->size(), QSize(30, 20));

    // A copy changed behind the window's back is not put back, and nothing is lost.
    auto second = make_backup(photo);
    ASSERT_TRUE(second.ok());
    ASSERT_TRUE(rewrite_photo(second.value(), coded_photo(20, 30), 300).ok());
    {
        QFile f(second->backup);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("replaced");
    }
    const auto r = put_back(second.value());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(read_photo(photo)->size(), QSize(20, 30));
    EXPECT_EQ(bytes_of(second->backup), QByteArray("replaced"));
    EXPECT_FALSE(rewrite_photo(second.value(), coded_photo(5, 5), 300).ok());
}

TEST(PhotoBackup, APhotoChangedByAnotherProgramStaysAsThatProgramLeftIt) {
    QTemporaryDir dir;
    const QString photo = make_photo(dir.filePath("p.jpg"), coded_photo(40, 30));
    const QByteArray original = bytes_of(photo);
    const QByteArray edited = bytes_of(make_photo(dir.filePath("edit.jpg"), coded_photo(30, 40)));
    // Untouched by anyone, then turned by the window, then edited elsewhere, then turned and edited.
    for (const auto& [turn, edit] : {std::pair{false, true}, {true, true}, {true, false}, {false, false}}) {
        auto b = make_backup(photo);
        ASSERT_TRUE(b.ok());
        if (turn) {
            ASSERT_TRUE(rewrite_photo(b.value(), turned(read_photo(photo).value(), 90), 300).ok());
        }
        if (edit) {
            write_bytes(photo, edited);
            // A turn now would turn the other program's photo and lose it on putting back: refused.
            EXPECT_FALSE(rewrite_photo(b.value(), coded_photo(5, 5), 300).ok());
            EXPECT_EQ(bytes_of(photo), edited);
        }
        const auto r = put_back(b.value());
        if (edit) {
            EXPECT_EQ(r.message(),
                      QString("p.jpg was changed by another program while it was on show: it is "
                              "left as that program left it, and Copy of p.jpg keeps the photo as "
                              "it was taken up."));
            EXPECT_EQ(bytes_of(photo), edited);
            EXPECT_EQ(bytes_of(b->backup), original);
            QFile::remove(b->backup);
            write_bytes(photo, original);
        } else {
            EXPECT_TRUE(r.ok()) << r.message().toStdString();
            EXPECT_EQ(bytes_of(photo), original);
            EXPECT_FALSE(QFile::exists(b->backup));
        }
    }
    // A photo removed meanwhile is not brought back behind the user's back either; its copy stays.
    auto b = make_backup(photo);
    ASSERT_TRUE(b.ok());
    ASSERT_TRUE(rewrite_photo(b.value(), coded_photo(30, 40), 300).ok());
    QFile::remove(photo);
    EXPECT_FALSE(put_back(b.value()).ok());
    EXPECT_FALSE(QFile::exists(photo));
    EXPECT_EQ(bytes_of(b->backup), original);
}

TEST(PhotoSave, OnePrintAtTheSetSizeAndDensity) {
    QTemporaryDir dir;
    const QString photo = make_photo(dir.filePath("IMG_0001.JPG"), coded_photo(400, 300, 72));
    save_settings s;
    s.destination = dir.filePath("Edited Pictures");
    s.index_name = "list.txt";
    s.index_lines = {"earlier.jpg"};
    const QImage working = read_photo(photo).value();
    const auto r = mergix::run_job(save_one_job(s, photo, working, QRect(80, 0, 240, 300)));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const QString out = dir.filePath("Edited Pictures/IMG_0001.jpg");
    const QByteArray bytes = bytes_of(out);
    EXPECT_EQ(bytes.mid(14, 4), QByteArray("\x01\x2C\x01\x2C", 4));
    QImage print;
    ASSERT_TRUE(print.load(out));
    EXPECT_EQ(print.size(), QSize(236, 295));
    EXPECT_NEAR(qRed(print.pixel(0, 150)), 80 * 255 / 399, 4);
    EXPECT_EQ(bytes_of(dir.filePath("Edited Pictures/list.txt")),
              QByteArray("earlier.jpg\r\nIMG_0001.JPG\r\n"));
    EXPECT_EQ(QDir(dir.filePath("Edited Pictures")).entryList(QDir::Files).size(), 2);

    // The photo's own folder as destination: its own file is never replaced.
    const QByteArray before = bytes_of(photo);
    save_settings same = s;
    same.destination = dir.path();
    same.format = format_choice::original;
    const QString upper = dir.filePath("x.jpg");
    make_photo(upper, coded_photo(40, 30));
    const QByteArray upper_bytes = bytes_of(upper);
    const auto refused = mergix::run_job(save_one_job(same, upper, working, QRect(0, 0, 40, 30)));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(bytes_of(upper), upper_bytes);
    EXPECT_EQ(bytes_of(photo), before);
}

TEST(PhotoSave, AReadOnlyDestinationLeavesEveryOriginalAndSaysSo) {
    QTemporaryDir dir;
    const QString a = make_photo(dir.filePath("a.jpg"), coded_photo(80, 60));
    const QString b = make_photo(dir.filePath("b.png"), coded_photo(60, 80));
    const QByteArray a_bytes = bytes_of(a);
    const QByteArray b_bytes = bytes_of(b);
    // A folder nobody may write into; for root, which writes past permissions, one of the kernel's.
    QString locked = dir.filePath("locked");
    QDir().mkpath(locked);
    ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0555), 0);
    if (geteuid() == 0) {
        locked = "/proc/self/fdinfo";
    }
    save_settings s;
    s.destination = locked;
    const auto r = mergix::run_job(save_all_job(s, {a, b}));
    chmod(QFile::encodeName(dir.filePath("locked")).constData(), 0755);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith("Unable to write a.jpg")) << r.message.toStdString();
    EXPECT_EQ(bytes_of(a), a_bytes);
    EXPECT_EQ(bytes_of(b), b_bytes);
    EXPECT_TRUE(QDir(dir.filePath("locked")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A destination that cannot be made says why: here a file stands where its parent folder should be.
TEST(PhotoSave, ADestinationThatCannotBeMadeSaysWhy) {
    QTemporaryDir dir;
    const QString photo = make_photo(dir.filePath("a.jpg"), coded_photo(80, 60));
    QFile blocker(dir.filePath("prints"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    save_settings s;
    s.destination = dir.filePath("prints/May");
    const auto r = mergix::run_job(save_one_job(s, photo, read_photo(photo).value(), QRectF(0, 0, 80, 60)));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Unable to create the folder " + QDir::toNativeSeparators(s.destination) +
                             ": the folder does not exist.");
}

TEST(PhotoSave, AllAtOnceWithTheIndexList) {
    QTemporaryDir dir;
    QStringList photos;
    photos << make_photo(dir.filePath("a.jpg"), coded_photo(400, 300))
           << make_photo(dir.filePath("b.png"), coded_photo(300, 400))
           << make_photo(dir.filePath("c.tif"), coded_photo(200, 200));
    QFile broken(dir.filePath("d.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("broken");
    broken.close();
    photos << broken.fileName();
    save_settings s;
    s.destination = dir.filePath("out");
    s.index_name = "list.txt";
    s.width_mm = 35;
    s.height_mm = 45;
    s.crop.card = card_size(35, 45).value();
    s.crop.print_width = 35;
    s.crop.print_height = 45;
    QStringList told;
    mergix::job_handlers h;
    h.tell = [&](const QString& m) { told << m; };
    const auto r = mergix::run_job(save_all_job(s, photos), h);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, QString("Job completed: 3 of 4 photos saved, 1 not saved.\n"
                                 "Unable to read the photo d.jpg."));
    EXPECT_TRUE(told.isEmpty());
    for (const char* name : {"a.jpg", "b.png", "c.jpg"}) {
        QImage print;
        ASSERT_TRUE(print.load(dir.filePath(QString("out/") + name))) << name;
        EXPECT_EQ(print.size(), QSize(413, 531)) << name;
    }
    EXPECT_EQ(jfif_density(bytes_of(dir.filePath("out/c.jpg"))), 300);
    EXPECT_EQ(bytes_of(dir.filePath("out/list.txt")), QByteArray("a.jpg\r\nb.png\r\nc.tif\r\n"));
    EXPECT_FALSE(QFile::exists(dir.filePath("out/d.jpg")));
}

// In a folder shared with others (0777, not sticky), another user swaps each print's temporary for a link to
// a private file of the user's while "All" runs: the private file keeps its bytes and its mode, no print is
// published as that link, and the run says so instead of "Job completed.".
TEST(PhotoSave, AllWritesNothingThroughALinkAnotherUserSwapsForAPrint) {
    if (!mergix_test::can_act_as_other_user()) {
        GTEST_SKIP() << "another user can be taken only by the administrator";
    }
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString shared = dir.filePath("shared");
    const QString vault = dir.filePath("private");
    ASSERT_TRUE(QDir().mkdir(shared) && QDir().mkdir(vault));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(vault).constData(), 0700), 0);
    const QString notes = vault + "/notes.txt";
    write_bytes(notes, "the user's own notes");
    ASSERT_EQ(::chmod(QFile::encodeName(notes).constData(), 0600), 0);
    const QStringList photos{make_photo(dir.filePath("a.jpg"), coded_photo(400, 300)),
                             make_photo(dir.filePath("b.png"), coded_photo(300, 400))};
    save_settings s;
    s.destination = shared;
    s.width_mm = 35;
    s.height_mm = 45;
    s.crop.card = card_size(35, 45).value();
    s.crop.print_width = 35;
    s.crop.print_height = 45;
    int swaps = 0;
    mergix::job_handlers h;
    // Each print is written by then and not yet in place: its temporary is renamed away and a link to the
    // notes put at its name.
    h.progress = [&](const mergix::job_progress&) {
        for (const QString& name : QDir(shared).entryList(QDir::Hidden | QDir::Files | QDir::System)) {
            if (name.contains(".mergix-tmp-") && !name.endsWith(".taken")) {
                const QByteArray at = QFile::encodeName(shared + "/" + name);
                swaps += mergix_test::as_other_user([&] {
                    return ::rename(at.constData(), (at + ".taken").constData()) == 0 &&
                           ::symlink(QFile::encodeName(notes).constData(), at.constData()) == 0;
                });
            }
        }
    };
    const auto r = mergix::run_job(save_all_job(s, photos), h);
    ASSERT_GE(swaps, 1);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains("Unable to write a.jpg: its temporary file was replaced by something else "
                                   "meanwhile."))
        << r.message.toStdString();
    EXPECT_EQ(bytes_of(notes), QByteArray("the user's own notes"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(notes).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_FALSE(QFileInfo(shared + "/a.jpg").isSymLink());
    EXPECT_FALSE(QFileInfo::exists(shared + "/a.jpg"));
}

// A batch goes on past a JPEG cut short: the photo is named and not counted, and the prints saved are whole
// JPEGs that libjpeg decodes to their end without a warning, at the density asked for.
TEST(PhotoSave, AllLeavesOutAJpegCutShortAndSavesTheRest) {
    QTemporaryDir dir;
    QStringList photos;
    photos << make_photo(dir.filePath("a.jpg"), busy_photo(400, 300));
    const QByteArray whole = libjpeg_file(busy_photo(400, 300), false);
    write_bytes(dir.filePath("cut.jpg"), whole.left(whole.size() / 2));
    photos << dir.filePath("cut.jpg");
    photos << make_photo(dir.filePath("c.jpg"), busy_photo(300, 400));
    save_settings s;
    s.destination = dir.filePath("out");
    s.width_mm = 35;
    s.height_mm = 45;
    s.crop.card = card_size(35, 45).value();
    s.crop.print_width = 35;
    s.crop.print_height = 45;
    const auto r = mergix::run_job(save_all_job(s, photos), {});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message,
              QString("Job completed: 2 of 3 photos saved, 1 not saved.\n"
                      "Unable to read the photo cut.jpg to its end: the file is cut short or damaged."));
    EXPECT_FALSE(QFile::exists(dir.filePath("out/cut.jpg")));
    for (const char* name : {"a.jpg", "c.jpg"}) {
        SCOPED_TRACE(name);
        const libjpeg_reading print = libjpeg_read(bytes_of(dir.filePath(QString("out/") + name)));
        EXPECT_TRUE(print.ok);
        EXPECT_EQ(print.warnings, 0);
        EXPECT_EQ(print.size, QSize(413, 531));
        EXPECT_EQ(print.density_unit, 1);
        EXPECT_EQ(print.x_density, 300);
    }
}

// A photo whose reads past its first half fail (the disk, not the file) is refused as one cut short is, told
// as the disk's failure and never as damage, in each format; the rest of the batch is saved and the earlier
// print of the photo stays as it was.
TEST(PhotoSave, AllLeavesOutAPhotoTheDiskCannotReadAndSaysWhy) {
    const std::string disk = mergix_test::output_path("photo_disk");
    for (const std::string& left : {disk, disk + ".backing"}) {
        std::filesystem::remove_all(left);
    }
    std::filesystem::create_directories(disk);
    const QString out = QString::fromStdString(mergix_test::output_path("photo_prints"));
    std::filesystem::remove_all(out.toStdString());
    const int code = mergix_test::checked_on_faulty_disk(disk, [&](mergix_test::faulty_disk& d) {
        const QString backing = QString::fromStdString(d.backing());
        const QString seen = QString::fromStdString(d.folder());
        QStringList photos;
        make_photo(backing + "/a.jpg", busy_photo(400, 300));
        photos << seen + "/a.jpg";
        QStringList refusals;
        for (const QString name : {"big.jpg", "wide.png", "tall.tif"}) {
            const QString made = make_photo(backing + "/" + name, busy_photo(1200, 900));
            d.fail("read", name.toStdString(),
                   "from=" + std::to_string(QFileInfo(made).size() / 2) + " to=" + std::to_string(1LL << 40));
            photos << seen + "/" + name;
            refusals << "Unable to read the photo " + name + ": the disk could not be read.";
        }
        save_settings s;
        s.destination = out;
        s.width_mm = 35;
        s.height_mm = 45;
        s.crop.card = card_size(35, 45).value();
        s.crop.print_width = 35;
        s.crop.print_height = 45;
        QDir().mkpath(out);
        write_bytes(out + "/big.jpg", "the earlier print");
        const auto r = mergix::run_job(save_all_job(s, photos), {});
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(r.message.toStdString(),
                  ("Job completed: 1 of 4 photos saved, 3 not saved.\n" + refusals.join('\n')).toStdString());
        EXPECT_EQ(bytes_of(out + "/big.jpg").toStdString(), "the earlier print");
        EXPECT_FALSE(QFile::exists(out + "/wide.png"));
        EXPECT_FALSE(QFile::exists(out + "/tall.jpg"));
        EXPECT_TRUE(QImage(out + "/a.jpg").size() == QSize(413, 531));
    });
    if (code == mergix_test::no_faulty_disk) {
        GTEST_SKIP() << mergix_test::no_faulty_disk_words;
    }
    EXPECT_EQ(code, 0);
}

TEST(PhotoSave, AllDecodesAsManyPhotosAtOnceAsTheMemoryBudgetHolds) {
    struct row {
        int running;
        qint64 in_flight, next, budget;
        int cores;
        bool starts;
    };
    const qint64 mb = 1 << 20;
    const row rows[] = {
        {0, 0, 900 * mb, 100 * mb, 15, true}, // one photo larger than the budget still runs, alone
        {1, 900 * mb, 1 * mb, 100 * mb, 15, false},
        {14, 14 * mb, 1 * mb, 100 * mb, 15, true}, // small photos: every core
        {15, 15 * mb, 1 * mb, 100 * mb, 15, false},
        {3, 90 * mb, 10 * mb, 100 * mb, 15, true},
        {3, 90 * mb, 11 * mb, 100 * mb, 15, false},
    };
    for (const row& r : rows) {
        EXPECT_EQ(may_start_photo(r.running, r.in_flight, r.next, r.budget, r.cores), r.starts)
            << r.running << " " << r.in_flight / mb << " " << r.next / mb;
    }
    // Bounded whatever the machine's memory: many cores never decode more than a desktop holds.
    EXPECT_GT(photo_memory_budget(), 64 * mb);
    EXPECT_LE(photo_memory_budget(), 384 * mb);

    // A budget that holds one photo at a time saves the same prints, in order, with the same index list.
    QTemporaryDir dir;
    QStringList photos;
    for (int i = 0; i < 5; ++i) {
        photos << make_photo(dir.filePath(QString("p%1.jpg").arg(i)), coded_photo(600 + 40 * i, 450));
    }
    save_settings s;
    s.index_name = "list.txt";
    s.destination = dir.filePath("wide");
    ASSERT_TRUE(mergix::run_job(save_all_job(s, photos)).ok);
    s.destination = dir.filePath("narrow");
    s.memory_budget = 1;
    const auto r = mergix::run_job(save_all_job(s, photos));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, QString("Job completed."));
    const QStringList files = QDir(dir.filePath("wide")).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 6);
    for (const QString& f : files) {
        EXPECT_EQ(bytes_of(dir.filePath("narrow/" + f)), bytes_of(dir.filePath("wide/" + f)))
            << f.toStdString();
    }
}

// Two photos whose prints take one name: the run is refused before any print is written, naming both, and the
// prints of an earlier run stay as they were.
TEST(PhotoSave, AllWithTwoPhotosOfOnePrintNameIsRefusedBeforeAnyPrint) {
    struct clash_case {
        format_choice format;
        const char* second; // the photo after a.jpg and b.png whose print is named like a.jpg's
        const char* print;
    };
    for (const clash_case& c : {clash_case{format_choice::original, "a.tif", "a.jpg"},
                                clash_case{format_choice::jpeg, "b.jpg", "b.jpg"}}) {
        QTemporaryDir dir;
        const QStringList photos{make_photo(dir.filePath("a.jpg"), coded_photo(80, 60)),
                                 make_photo(dir.filePath("b.png"), coded_photo(60, 80)),
                                 make_photo(dir.filePath(c.second), coded_photo(70, 70))};
        QDir().mkpath(dir.filePath("out"));
        QFile earlier(dir.filePath(QString("out/") + c.print));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the print of an earlier run");
        earlier.close();
        save_settings s;
        s.destination = dir.filePath("out");
        s.format = c.format;
        s.index_name = "list.txt";
        const auto r = mergix::run_job(save_all_job(s, photos));
        EXPECT_FALSE(r.ok) << c.second;
        const QString first = QString(c.print) == "a.jpg" ? "a.jpg" : "b.png";
        EXPECT_EQ(r.message, "The photos " + first + " and " + c.second + " would both be saved as " +
                                 c.print + ": rename one of them.");
        EXPECT_EQ(QDir(s.destination).entryList(QDir::Files | QDir::Hidden), QStringList{c.print})
            << c.second;
        EXPECT_EQ(bytes_of(earlier.fileName()), "the print of an earlier run") << c.second;
    }
}

// On a disk that takes a.jpg and A.jpg for one name (exFAT, as on a USB stick), their two prints would be
// saved over each other: the run is refused before any print, naming both. A name the disk cannot take
// stops the run with the reason.
TEST(PhotoSave, AllToADiskOfOneNameForBothSpellingsIsRefusedBeforeAnyPrint) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("x"));
    QDir().mkpath(dir.filePath("y"));
    const QStringList photos{make_photo(dir.filePath("x/a.jpg"), coded_photo(80, 60)),
                             make_photo(dir.filePath("y/A.jpg"), coded_photo(60, 80))};
    const QString colon_photo = make_photo(dir.filePath("a:b.jpg"), coded_photo(60, 80));
    const std::string disk = QDir(dir.path()).filePath("stick").toStdString();
    QDir().mkpath(QString::fromStdString(disk));
    const int code = mergix_test::checked_on_exfat(disk, [&] {
        save_settings s;
        s.destination = QString::fromStdString(disk);
        const auto r = mergix::run_job(save_all_job(s, photos));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message.toStdString(),
                  "The photos a.jpg and A.jpg would both be saved as A.jpg: rename one of them.");
        EXPECT_TRUE(QDir(s.destination).entryList(QDir::Files | QDir::Hidden).isEmpty());

        // A character the disk refuses in a name is told as such, not as a folder that does not exist.
        const auto colon = mergix::run_job(save_all_job(s, {photos[0], colon_photo}));
        EXPECT_FALSE(colon.ok);
        EXPECT_EQ(colon.message.toStdString(),
                  "Unable to write a:b.jpg: the disk does not take \":\" in a file name. "
                  "The files it finished stay: a.jpg.");
    });
    if (code == mergix_test::no_exfat_disk) {
        GTEST_SKIP() << mergix_test::no_exfat_words;
    }
    EXPECT_EQ(code, 0);
}

// A disk that can hold no more files stops the run, told as such (room is left on it): the prints saved
// before stay and are named, and no half-written print is left.
TEST(PhotoSave, AllStoppedByAFullDiskSaysWhichPrintsStay) {
    QTemporaryDir dir;
    QStringList photos;
    for (int i = 0; i < 8; ++i) {
        photos << make_photo(dir.filePath(QString("p%1.png").arg(i)), busy_photo(400, 300));
    }
    const std::string disk = QDir(dir.path()).filePath("disk").toStdString();
    QDir().mkpath(QString::fromStdString(disk));
    // Room for four files beside the folder itself.
    const int code = mergix_test::in_small_file_system(disk, "4m,nr_inodes=5", [&] {
        save_settings s;
        s.destination = QString::fromStdString(disk);
        s.format = format_choice::original;
        s.memory_budget = 1; // one photo at a time, so that the prints stay in the list's order
        s.index_name = "list.txt";
        const auto r = mergix::run_job(save_all_job(s, photos));
        const QStringList kept = QDir(s.destination).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(kept, (QStringList{"p0.png", "p1.png", "p2.png", "p3.png"}));
        EXPECT_EQ(r.message,
                  "Unable to write p4.png: the disk can hold no more files (all its file entries are "
                  "used), though room is left on it. The files it finished stay: p0.png, p1.png, "
                  "p2.png, p3.png.");
        for (const QString& print : kept) {
            EXPECT_FALSE(QImage(QDir(s.destination).filePath(print)).isNull()) << print.toStdString();
        }
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    if (code == mergix_test::no_small_disk) {
        GTEST_SKIP() << "no small file system can be mounted here (no mount namespace)";
    }
    EXPECT_EQ(code, 0);
}
