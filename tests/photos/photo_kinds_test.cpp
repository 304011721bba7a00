// The photo resizer reads the kinds of picture the designer places, the same way: the orientation a viewer
// shows (Exif and TIFF, all eight), the image of a TIFF and not its thumbnail, a PNG's gAMA as ImageMagick
// takes it; a kind that is not read is refused saying which. Prints are compared with ImageMagick's.
#include "pdf/media_test_support.h"
#include "photos/photo_file.h"
#include "photos/photo_jobs.h"
#include "print/job_runner.h"
#include "support/test_paths.h"

#include <QDir>
#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>

using namespace mergix::photos;
using namespace media_test;

namespace {

// Creating a folder that already exists is no error, so the tests may ask for the same one on each
// pass of a loop.
std::string folder(const std::string& name) {
    const std::string path = mergix_test::output_path("photo_kinds/" + name);
    std::filesystem::create_directories(path);
    return path;
}

// Prints and previews are sampled through the same helper as the reference pictures, by position
// within the picture, so pictures of different pixel sizes can be compared.
Quarters quarters_of(const QImage& image) {
    return quarter_middles(image.width(), image.height(), [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return std::array<int, 3>{qRed(p), qGreen(p), qBlue(p)};
    });
}

// The print an All run saves of `photo` as PNG, `width_mm` x `height_mm` at 300 dpi: the whole photo when
// the sides are in its proportions.
QImage saved_print(const std::string& photo, int width_mm, int height_mm, const QString& destination) {
    save_settings s;
    s.destination = destination;
    s.width_mm = width_mm;
    s.height_mm = height_mm;
    // PNG loses nothing, so the pixels compared are those the run drew. The name looked up below
    // has to be built with this same format: scan.tif is saved as scan.png.
    s.format = format_choice::png;
    s.crop.print_width = width_mm;
    s.crop.print_height = height_mm;
    // Ten units a millimetre keep the card in the print's exact proportions without rounding: 20 x
    // 10 mm gives 200 x 100.
    s.crop.card = QSize(width_mm * 10, height_mm * 10);
    const auto r = mergix::run_job(save_all_job(s, {QString::fromStdString(photo)}));
    // ASSERT_TRUE cannot stand in a function that returns a value, so a failed run is only
    // recorded here; with no print to load, the caller gets a null image.
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    const QString print =
        QDir(destination).filePath(output_name(QString::fromStdString(photo), photo_format::png));
    return QImage(print);
}

} // namespace

TEST(PhotoKinds, PrintsShowEveryOrientationAsImageMagickDoesAsTheDesignerPlacesThem) {
    const std::string dir = folder("oriented");
    for (const OrientedPicture& p : oriented_pictures(dir)) {
        // Orientations 5 to 8 exchange width and height, so their prints are 10 x 20 mm and the
        // others 20 x 10 mm.
        const bool sides = p.orientation >= 5;
        const QString photo = QString::fromStdString(p.file);
        EXPECT_EQ(photo_size(photo), QSize(p.shown.width, p.shown.height)) << p.file;
        const auto preview = read_photo(photo, QSize(400, 400));
        // The value is used next, so a refused photo has to end the test here.
        ASSERT_TRUE(preview.ok()) << preview.message().toStdString();
        EXPECT_TRUE(same_quarters(quarters_of(preview.value()), quarter_middles(p.shown))) << p.file;
        const QImage print = saved_print(p.file, sides ? 10 : 20, sides ? 20 : 10,
                                         QString::fromStdString(folder("oriented_prints")));
        ASSERT_FALSE(print.isNull()) << p.file;
        // The quarters say nothing of the print's shape, so it is checked apart: 10 x 20 mm at 300
        // dpi is 118 x 236 pixels, upright.
        EXPECT_EQ(print.width() > print.height(), !sides) << p.file;
        EXPECT_TRUE(same_quarters(quarters_of(print), quarter_middles(p.shown))) << p.file;
    }
}

TEST(PhotoKinds, ATiffPrintsItsImageNotTheThumbnailBeforeIt) {
    const std::string file = folder("thumbnail") + "/scan.tif";
    write_thumbnail_first_tiff(file);
    EXPECT_EQ(photo_size(QString::fromStdString(file)), QSize(64, 32));
    const QImage print = saved_print(file, 20, 10, QString::fromStdString(folder("thumbnail_prints")));
    // ImageMagick counts the images of a file from 0, so [1] is the one after the thumbnail.
    run("convert '" + file + "[1]' '" + file + ".ppm'");
    EXPECT_TRUE(same_quarters(quarters_of(print), quarter_middles(pdftest::read_ppm(file + ".ppm"))));
}

TEST(PhotoKinds, ALinearLightPngPrintsAsImageMagickShowsIt) {
    const std::string file = folder("gamma") + "/linear.png";
    PngOptions o;
    // Gamma 1.0 marks the samples as linear light. On the sRGB curve a linear 128 is shown as
    // about 188, so a reader that passed over the gamma would miss by far more than the 2 levels
    // allowed below.
    o.gamma = 1.0;
    write_png(
        file, 64, 32,
        [](int x, int) {
            // The halves differ in every channel, and so do the channels within each half, so
            // exchanged sides or channels would show.
            return x < 32 ? std::vector<unsigned>{128, 64, 200} : std::vector<unsigned>{30, 200, 90};
        },
        o);
    run("convert '" + file + "' '" + file + ".ppm'");
    const Quarters shown = quarter_middles(pdftest::read_ppm(file + ".ppm"));
    const Quarters printed =
        quarters_of(saved_print(file, 20, 10, QString::fromStdString(folder("gamma_prints"))));
    for (std::size_t q = 0; q < 4; ++q)
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(printed[q][c], shown[q][c], 2) << "quarter " << q;
}

TEST(PhotoKinds, AKindThatIsNotReadIsRefusedSayingWhich) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Each name's extension belies the content, so the reason can only come from the bytes. A
    // length is given where zero bytes must be kept: without it the WebP header would end after 5
    // bytes. The HEIC literal is split because the f of ftyp would otherwise be read as part of
    // the hex escape.
    const Case cases[] = {
        {"phone.jpg", std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), "WebP is not read"},
        {"scan.tif", "%PDF-1.7\n", "the file is a PDF"},
        {"logo.png", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "SVG is not read"},
        {"camera.jpg",
         std::string("\0\0\0\x18"
                     "ftypheic",
                     12),
         "HEIC is not read"},
        {"old.jpg", "BM\x3A\0\0\0", "BMP is not read"},
        {"twelve.jpg",
         std::string("\xFF\xD8\xFF\xC1\x00\x0B\x0C\x00\x10\x00\x10\x01\x01\x11\x00\xFF\xD9", 17),
         "12-bit JPEG is not read"}};
    const std::string dir = folder("refused");
    for (const Case& c : cases) {
        const std::string file = dir + "/" + c.name;
        write_file(file, c.bytes);
        // The message names the file without its folder.
        const QString expected = QStringLiteral("Unable to read the photo ") + c.name + ": " + c.reason + ".";
        const auto read = read_photo(QString::fromStdString(file), QSize(200, 200));
        EXPECT_FALSE(read.ok()) << c.name;
        EXPECT_EQ(read.message(), expected) << c.name;
        save_settings s;
        s.destination = QString::fromStdString(folder("refused_prints"));
        // A run whose only photo is refused fails as a whole, while a batch that saves some of its
        // photos still succeeds and lists the rest.
        const auto r = mergix::run_job(save_all_job(s, {QString::fromStdString(file)}));
        EXPECT_FALSE(r.ok) << c.name;
        // The run may put words of its own around the reader's sentence, so it is searched for
        // here, where the direct read has to match exactly.
        EXPECT_TRUE(r.message.contains(expected)) << r.message.toStdString();
    }
}
