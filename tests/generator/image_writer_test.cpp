/*
 * Draws "Image" rows through write_var_image onto a recording target and compares the calls it
 * recorded, as text, with the expected ones. The fixture makes real pictures in a temporary
 * folder, row() builds a context pointing at them, and draw() runs the writer with read_info as
 * its picture reader. What the writer reports goes to a list kept by the fixture, so a test that
 * expects several reports empties it in between. Sizes, anchors, copies, clips, refused names and
 * failures are covered this way without making a PDF.
 */
#include "generator/writers/image_writer.h"
#include "recording_target.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace mergix::generator;
using mergix_test::recording_target;

namespace {

// Pixel size and resolution as the picture reader gives them.
pdf::Result<pdf::ImageInfo> read_info(const pdf::FolderFile& file) {
    // The descriptor belongs to `file`: without DontCloseHandle the QFile would close it on
    // return, under its owner.
    QFile device;
    if (!device.open(file.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return pdf::Status(pdf::Code::read_failed, file.path());
    }
    QImageReader reader(&device);
    const QImage image = reader.read();
    if (image.isNull()) {
        return pdf::Status(pdf::Code::image_unreadable, file.path());
    }
    pdf::ImageInfo info;
    info.width = image.width();
    info.height = image.height();
    // Dots per metre to dots per inch: 300 dpi is stored as 11811 per metre, which comes back as
    // 299.9994, near enough for the sizes expected below.
    info.x_resolution = image.dotsPerMeterX() * 0.0254;
    info.y_resolution = image.dotsPerMeterY() * 0.0254;
    return info;
}

class ImageWriter : public ::testing::Test {
protected:
    // The pictures differ in shape so that a swapped width and height shows: 2:1, 1:2, and a
    // larger 2:1. "inner" serves as the image folder of the name tests, with "outside" beside it
    // as a place its names must not reach.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        picture("wide.png", 400, 200, 300);
        picture("tall.png", 200, 400, 300);
        picture("photo.png", 600, 300, 300);
        QDir(folder.path()).mkdir("inner");
        QDir outside(folder.path());
        outside.mkdir("outside");
        images = folder.path() + "/inner";
        picture("inner/logo.png", 400, 200, 300);
        picture("outside/secret.png", 10, 10, 72);
        QFile::link(folder.path() + "/outside/secret.png", images + "/link.png");
        // This link's target lies in the image folder itself, so its refusal shows that links are
        // refused for being links, not for where they lead.
        QFile::link(images + "/logo.png", images + "/inner_link.png");
        ASSERT_EQ(::mkfifo(QFile::encodeName(images + "/pipe.png").constData(), 0600), 0);
    }

    // The resolution is written into the file because the natural size depends on it. An ASSERT
    // here leaves this helper alone; SetUp carries on after a failed save.
    void picture(const QString& name, int w, int h, int dpi) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
        ASSERT_TRUE(image.save(folder.path() + "/" + name));
    }

    writer_context row(const QString& text, const QString& width, const QString& height,
                       const QString& pro = "", const QString& radius = "", const QString& align = "LB",
                       const QString& x = "100", const QString& colour = "None,None,0,100,100,0",
                       const QString& unit = "pt") {
        writer_context c;
        c.row = {"Image", x, "200", align, "0", width, height, text, pro, radius, colour, {}};
        c.page_width = 600;
        c.page_height = 800;
        c.unit = unit;
        c.image_folder = folder.path();
        c.card = 3;
        c.row_index = 4;
        c.report = [this](const QString& line) { problems.append(line); };
        return c;
    }

    // Every call gets a fresh target, so the calls returned are of this row alone, while
    // `problems` keeps growing. A depth of 0 at the end means that saves and restores balance,
    // also when importing the picture fails.
    QStringList draw(const writer_context& c, bool fail = false) {
        recording_target t;
        t.fail_images = fail;
        write_var_image(t, c, read_info);
        EXPECT_EQ(t.depth, 0);
        return t.calls;
    }

    QTemporaryDir folder;
    QString images;
    QStringList problems;
};

} // namespace

TEST_F(ImageWriter, BoxSizeFromThePictureOrTheCells) {
    struct size_case {
        const char* name;
        const char* width;
        const char* height;
        const char* pro;
        const char* unit;
        const char* image;
    };
    // One given side sets the other by the picture's shape: 50 mm is 50 * 72 / 25.4 = 141.73
    // points, and half of it is 70.865. With both given, "Y" or "y" fits the picture inside the
    // box, 400 x 200 in 100 x 100 giving 100 x 50, and "N" stretches it.
    const size_case cases[] = {
        {"photo.png", "", "", "", "pt", "image 100 200 144 72 photo.png"}, // natural: 600 px at 300 ppi
        {"wide.png", "50", "", "", "mm", "image 100 200 141.73 70.865 wide.png"},
        {"wide.png", "", "50", "", "pt", "image 100 200 100 50 wide.png"},
        {"wide.png", "100", "100", "Y", "pt", "image 100 200 100 50 wide.png"},
        {"tall.png", "100", "100", "y", "pt", "image 100 200 50 100 tall.png"},
        {"tall.png", "100", "100", "N", "pt", "image 100 200 100 100 tall.png"},
    };
    for (const size_case& c : cases) {
        writer_context r = row(c.name, c.width, c.height, c.pro);
        r.unit = c.unit;
        // 35.28 mm and 70.56 mm are about 100 and 200 points, so the row stands at the same place
        // in either unit.
        r.row[col_x] = c.unit == QStringLiteral("mm") ? "35.28" : "100";
        r.row[col_y] = c.unit == QStringLiteral("mm") ? "70.56" : "200";
        const QStringList calls = draw(r);
        const QStringList placed = calls.filter("image ");
        ASSERT_EQ(placed.size(), 1) << c.name;
        // Section 3 onwards is width, height and name; the position is left out of the comparison.
        EXPECT_EQ(placed[0].section(' ', 3), QString(c.image).section(' ', 3)) << c.name << " " << c.width;
    }
    EXPECT_TRUE(problems.isEmpty());
}

TEST_F(ImageWriter, AnchorsCopiesAndRotation) {
    QStringList calls = draw(row("wide.png", "100", "50", "", "", "CC", "10+3,20,0"));
    // The origin is moved once to x = 10 and the copies are offsets from it: CC puts the box half
    // its size back, at -50 -25, and each further copy adds 20.
    EXPECT_EQ(calls.filter("image "),
              (QStringList{"image -50 -25 100 50 wide.png", "image -30 -25 100 50 wide.png",
                           "image -10 -25 100 50 wide.png"}));
    EXPECT_TRUE(calls.contains("translate 10 200"));
    calls = draw(row("wide.png", "100", "50", "", "", "RT", "-10+2.9,-5,5"));
    // A negative x counts from the right edge: 600 - 10 = 590. The count 2.9 gives two copies, and
    // the step written -5 lands the second one at +5 in x.
    EXPECT_TRUE(calls.contains("translate 590 200"));
    EXPECT_EQ(calls.filter("image "),
              (QStringList{"image -100 -50 100 50 wide.png", "image -95 -45 100 50 wide.png"}));
    EXPECT_TRUE(draw(row("wide.png", "100", "50", "", "", "LB", "10+0,5,5")).filter("image").isEmpty());
}

TEST_F(ImageWriter, ClipShapesAndOutlines) {
    struct clip_case {
        const char* radius;
        QStringList expected;
    };
    // In the 200 x 100 box "C" gives a circle as wide as the shorter side, "O" an ellipse filling
    // the box, and a number rounded corners of that radius; an empty cell clips nothing and
    // outlines the plain box.
    const clip_case cases[] = {
        // The outline of "C" is the same circle as the clip.
        {"C",
         {"ellipse 100 50 100 100 10", "clip 1 10", "gstate 1 0.5 0", "image 0 0 200 100 photo.png",
          "stroke 1 0 0 0", "width 2", "ellipse 100 50 100 100 4"}},
        {"O",
         {"ellipse 100 50 200 100 10", "clip 1 10", "gstate 1 0.5 0", "image 0 0 200 100 photo.png",
          "stroke 1 0 0 0", "width 2", "ellipse 100 50 200 100 4"}},
        {"8",
         {"roundrect 0 0 200 100 8 10", "clip 1 10", "gstate 1 0.5 0", "image 0 0 200 100 photo.png",
          "stroke 1 0 0 0", "width 2", "roundrect 0 0 200 100 8 4"}},
        {"",
         {"gstate 1 0.5 0", "image 0 0 200 100 photo.png", "stroke 1 0 0 0", "width 2",
          "rect 0 0 200 100 4"}},
    };
    for (const clip_case& c : cases) {
        const QStringList calls =
            draw(row("photo.png", "200", "100", "", c.radius, "LB", "100", "None,1 0 0 0,2,,50"));
        // Searching from index 1 passes over a save at the very start and finds the one that opens
        // the copy; the expected calls must follow it directly, in this order.
        const qsizetype from = calls.indexOf("save", 1);
        EXPECT_EQ(calls.mid(from + 1, c.expected.size()), c.expected) << c.radius;
    }
}

TEST_F(ImageWriter, NamesAreLookedUpOnlyInsideTheFolder) {
    writer_context r = row("logo.png", "100", "", "");
    r.image_folder = images;
    EXPECT_EQ(draw(r).filter("image ").size(), 1);
    struct refused {
        QString name;
        QString why; // after "not found"
    };
    const refused cases[] = {
        {"../photo.png", ""},
        {"../outside/secret.png", ""},
        {"missing.png", ""},
        {"inner/logo.png", ""},
        {"link.png", " (it is a link, which is not followed)"},
        {"inner_link.png", " (it is a link, which is not followed)"},
        {"pipe.png", " (it is not a regular file)"},
    };
    for (const refused& c : cases) {
        writer_context bad = row(c.name, "100", "");
        // For this name the folder is the parent, where inner/logo.png does exist, so it is
        // refused for naming a subfolder and not for being absent.
        bad.image_folder = c.name == "inner/logo.png" ? folder.path() : images;
        problems.clear();
        const QStringList calls = draw(bad);
        // Nothing at all is recorded, not even a save: the name is refused before drawing begins.
        EXPECT_TRUE(calls.isEmpty()) << c.name.toStdString();
        EXPECT_EQ(problems, QStringList{"Card 3 Line 5 : Image " + c.name + " not found" + c.why})
            << c.name.toStdString();
    }
}

TEST_F(ImageWriter, EmptyNamesAreSilentAndFailuresAreCounted) {
    writer_context r = row(".jpg", "100", "");
    EXPECT_TRUE(draw(r).isEmpty());
    EXPECT_TRUE(problems.isEmpty());

    r = row("wide.png", "100", "", "", "", "LB", "10+3,20,0");
    const QStringList calls = draw(r, true);
    // Three copies are asked for but one line is reported, as the first failure ends the row.
    EXPECT_EQ(problems, QStringList{"Card 3 Line 5 : Failed to import image : wide.png"});
    EXPECT_EQ(calls.filter("save").size(), 2); // element and first copy, both restored; no later copy
    problems.clear();

    QFile broken(folder.path() + "/broken.png");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    // Here the failure comes from read_info, before any call to the target, unlike the failed
    // import above, which had already saved twice.
    EXPECT_TRUE(draw(row("broken.png", "100", "")).isEmpty());
    EXPECT_EQ(problems, QStringList{"Card 3 Line 5 : Failed to import image : broken.png"});
}

TEST_F(ImageWriter, NameComesFromTheRecord) {
    writer_context r = row("[Photo].png", "100", "");
    r.resolve_variables = [](const QString& text) { return QString(text).replace("[Photo]", "wide"); };
    EXPECT_EQ(draw(r).filter("image ").size(), 1);
    // The name becomes ".png", an extension with nothing before it, and is passed over silently
    // like ".jpg" above.
    r.resolve_variables = [](const QString& text) { return QString(text).replace("[Photo]", ""); };
    EXPECT_TRUE(draw(r).isEmpty());
    EXPECT_TRUE(problems.isEmpty());
}
