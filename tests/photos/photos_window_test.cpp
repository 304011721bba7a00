// The photo resizer window driven through its own controls: a home folder picked, photos saved one by one
// and all at once with the index list, a photo turned and restored, and the photo put back on closing.
#include "base/program_settings.h"
#include "photos/photo_file.h"
#include "photos/photos_window.h"
#include "support/test_paths.h"
#include "support/test_scopes.h"
#include "support/window_click.h"
#include "ui/common/tool_run.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace mergix;

namespace {

QString make_photo(const QString& path, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(40, 120, 200));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            img.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    EXPECT_TRUE(photos::write_photo(path, img, photos::format_of(path), 150).ok());
    return path;
}

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Answers the "Index Name" prompt that the next action opens with `name` and Return.
void answer_index_name(const QString& name) {
    QTimer::singleShot(0, [name] {
        QWidget* prompt = QApplication::activeModalWidget();
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->windowTitle(), QString("Index Name"));
        auto* field = prompt->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        field->setText(name);
        EXPECT_EQ(prompt->size(), QSize(442, 88));
        EXPECT_EQ(field->geometry(), QRect(37, 33, 368, 22));
        EXPECT_TRUE(prompt->grab().save(QString::fromStdString(mergix_test::output_path("index_name.png"))));
        QTest::keyClick(field, Qt::Key_Return);
    });
}

// Drops `file` on `target` as a file manager would; true when the drop was taken.
bool drop_file(QWidget* target, const QString& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// True when every pixel of the card is paper white.
bool card_is_blank(QWidget* card) {
    const QImage shot = card->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) != qRgb(255, 255, 255)) {
                return false;
            }
        }
    }
    return true;
}

// The print `file` is 236 x 295 pixels (20 x 25 mm at 300 dpi) and red at `at`.
void expect_print_red_at(const QString& file, QPoint at) {
    QImage print;
    ASSERT_TRUE(print.load(file)) << file.toStdString();
    ASSERT_EQ(print.size(), QSize(236, 295));
    EXPECT_GT(qRed(print.pixel(at)), 200);
    EXPECT_LT(qBlue(print.pixel(at)), 60);
}

// Picks `folder` as the home folder with a click on its box.
void pick_home(photos_window& w, mergix_test::scripted_prompts& prompts, const QString& folder) {
    prompts.get()->folder_answers.push_back(folder);
    QTest::mouseClick(w.homebox, Qt::LeftButton, {}, QPoint(30, 5));
}

void save_picture(QWidget& w, const std::string& name) {
    EXPECT_TRUE(w.grab().save(QString::fromStdString(mergix_test::output_path(name))));
}

} // namespace

TEST(PhotosWindow, PickAFolderSaveTurnRestoreAndSaveAll) {
    mergix_test::scripted_prompts prompts;
    QTemporaryDir dir;
    const QString a = make_photo(dir.filePath("a.jpg"), 400, 300);
    const QString b = make_photo(dir.filePath("b.png"), 300, 400);
    const QDateTime taken(QDate(2021, 5, 4), QTime(10, 30), Qt::UTC);
    {
        QFile f(b);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(taken, QFileDevice::FileModificationTime));
    }
    const QString c = make_photo(dir.filePath("c.tif"), 200, 200);
    QFile(dir.filePath("notes.txt")).open(QIODevice::WriteOnly);
    const QByteArray a_bytes = bytes_of(a);
    const QByteArray b_bytes = bytes_of(b);

    program_settings settings;
    photos_window w(settings);
    w.show();
    EXPECT_EQ(w.windowTitle(), QString("RESIZE PHOTOS"));
    EXPECT_EQ(w.size(), QSize(900, 600));
    EXPECT_EQ(w.card->size(), QSize(200, 250));
    EXPECT_TRUE(w.pict_type[0]->isChecked());
    EXPECT_TRUE(w.anchors[1][1]->isChecked() && w.rauto->isChecked());
    EXPECT_FALSE(w.PushButton6->isEnabled()); // nothing to save yet
    EXPECT_FALSE(w.PushButton3->isEnabled());
    EXPECT_EQ(w.zoom->minimum(), -99);

    pick_home(w, prompts, dir.path());
    ASSERT_EQ(prompts.get()->messages, QStringList{"3 pictures available."});
    EXPECT_EQ(w.photo, a);
    EXPECT_EQ(w.hor->minimum(), -200);
    EXPECT_EQ(w.ver->maximum(), 150);
    EXPECT_EQ(w.o_res->text(), QString("150"));
    EXPECT_EQ(bytes_of(dir.filePath("Copy of a.jpg")), a_bytes);
    EXPECT_EQ(w.crop, QRect(80, 0, 240, 300));

    // A print size typed in centimetres becomes millimetres; Change shapes the card.
    w.doh->setText("2cm");
    EXPECT_EQ(w.doh->text(), QString("20.00"));
    w.dow->setText("30");
    w.PushButton1->click();
    EXPECT_EQ(w.card->size(), QSize(200, 133));
    EXPECT_EQ(w.rect->size(), QSize(204, 137));

    // One by one: the print is written, the photo and its folder are as they were, b.png comes up.
    w.PushButton6->click();
    const QString out = dir.filePath("Edited Pictures/a.jpg");
    QImage print;
    ASSERT_TRUE(print.load(out));
    EXPECT_EQ(print.size(), QSize(354, 236));
    EXPECT_EQ(photos::jfif_density(bytes_of(out)), 300);
    EXPECT_EQ(bytes_of(a), a_bytes);
    EXPECT_FALSE(QFile::exists(dir.filePath("Copy of a.jpg")));
    EXPECT_EQ(w.photo, b);

    // A turn rewrites b.png in place, as a PNG, and Restore brings back its bytes and its time.
    w.PushButton3->click();
    EXPECT_EQ(photos::read_photo(b)->size(), QSize(400, 300));
    EXPECT_EQ(photos::read_photo(b)->pixel(399, 0), qRgb(255, 0, 0));
    EXPECT_EQ(bytes_of(dir.filePath("Copy of b.png")), b_bytes);
    EXPECT_EQ(w.hor->maximum(), 200);
    w.PushButton2->click();
    EXPECT_EQ(bytes_of(b), b_bytes);
    EXPECT_EQ(QFileInfo(b).lastModified().toUTC(), taken);
    EXPECT_EQ(photos::read_photo(b)->size(), QSize(300, 400));

    // All at once from b.png on, with the index list named at the prompt.
    answer_index_name("list.txt");
    w.indexlist->click();
    EXPECT_EQ(w.index_name_text, QString("list.txt"));
    w.all->setChecked(true);
    QSignalSpy done(w.runner(), &tool_run::finished);
    w.PushButton6->click();
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(prompts.get()->messages.last(), QString("Job completed."));
    EXPECT_EQ(bytes_of(dir.filePath("Edited Pictures/list.txt")), QByteArray("b.png\r\nc.tif\r\n"));
    ASSERT_TRUE(print.load(dir.filePath("Edited Pictures/c.jpg")));
    EXPECT_EQ(print.size(), QSize(354, 236));
    EXPECT_TRUE(QFile::exists(dir.filePath("Edited Pictures/b.png")));
    EXPECT_EQ(bytes_of(b), b_bytes);
    EXPECT_EQ(w.photo, c);
    save_picture(w, "photos_window.png");
    w.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4); // a, b, c and notes.txt: no backup left
}

TEST(PhotosWindow, ClosingPutsBackATurnedDroppedPhoto) {
    mergix_test::scripted_prompts prompts;
    QTemporaryDir dir;
    const QString photo = make_photo(dir.filePath("drop.jpg"), 120, 80);
    const QByteArray original = bytes_of(photo);
    program_settings settings;
    auto* w = new photos_window(settings);
    w->show();
    // A photo left untouched for another keeps no backup beside it.
    const QString first = make_photo(dir.filePath("first.png"), 50, 50);
    QFile(dir.filePath("notes.txt")).open(QIODevice::WriteOnly);
    EXPECT_FALSE(drop_file(w->card, dir.filePath("notes.txt")));
    EXPECT_TRUE(drop_file(w->card, first));
    EXPECT_EQ(w->photo, first);
    EXPECT_TRUE(QFile::exists(dir.filePath("Copy of first.png")));
    EXPECT_TRUE(drop_file(w->card, photo));
    EXPECT_FALSE(QFile::exists(dir.filePath("Copy of first.png")));
    EXPECT_TRUE(w->PushButton3->isEnabled());
    w->rang->setText("180");
    w->PushButton4->click();
    EXPECT_NE(bytes_of(photo), original);
    EXPECT_EQ(photos::read_photo(photo)->size(), QSize(120, 80));
    // A click with Touch Up paints into the working picture only.
    w->touch->setChecked(true);
    QTest::mouseClick(w->card, Qt::LeftButton, {}, QPoint(100, 125));
    w->close();
    delete w;
    EXPECT_EQ(bytes_of(photo), original);
    EXPECT_FALSE(QFile::exists(dir.filePath("Copy of drop.jpg")));
    EXPECT_TRUE(prompts.get()->messages.isEmpty());
}

// A dropped photo whose header claims 60000 x 60000 pixels that its data does not hold is previewed at an
// eighth of its size and told as damaged, and the photo on show stays, with no backup left beside it.
TEST(PhotosWindow, ADroppedPhotoClaimingAHugeSizeIsTold) {
    mergix_test::scripted_prompts prompts;
    QTemporaryDir dir;
    const QString first = make_photo(dir.filePath("first.png"), 50, 50);
    QByteArray big = bytes_of(make_photo(dir.filePath("big.jpg"), 64, 48));
    const qsizetype sof = big.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    for (const qsizetype at : {sof + 5, sof + 7}) { // height and width: 60000
        big[at] = char(0xEA);
        big[at + 1] = char(0x60);
    }
    QFile f(dir.filePath("big.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(big);
    f.close();
    program_settings settings;
    photos_window w(settings);
    w.show();
    ASSERT_TRUE(drop_file(w.card, first));
    drop_file(w.card, dir.filePath("big.jpg"));
    // Told from its header, in the words Save and All use too, before any of it is decoded.
    const QString told =
        "Unable to read the photo big.jpg: its 60000 x 60000 pixels need more memory than is free.";
    EXPECT_EQ(prompts.get()->messages.join("|"), told);
    EXPECT_EQ(w.photo, first);
    EXPECT_FALSE(QFile::exists(dir.filePath("Copy of big.jpg")));

    prompts.get()->folder_answers.push_back(dir.filePath("out"));
    QTest::mouseClick(w.destbox, Qt::LeftButton, {}, QPoint(30, 5));
    pick_home(w, prompts, dir.path());
    w.all->setChecked(true);
    QSignalSpy done(w.runner(), &tool_run::finished);
    w.PushButton6->click();
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(prompts.get()->messages.last(), "Job completed: 1 of 2 photos saved, 1 not saved.\n" + told);
    w.close();
}

// With All ticked the photo on show prints as its card shows it (its adjustment, touch-ups and zoom), the
// photos after it as read from their files; a name given anew at the Index prompt starts a new list.
TEST(PhotosWindow, AllPrintsThePhotoOnShowAsShownAndANewIndexNameStartsANewList) {
    mergix_test::scripted_prompts prompts;
    QTemporaryDir dir;
    make_photo(dir.filePath("a.png"), 400, 500);
    make_photo(dir.filePath("b.png"), 400, 500);
    make_photo(dir.filePath("c.png"), 400, 500);
    program_settings settings;
    photos_window w(settings);
    w.show();
    pick_home(w, prompts, dir.path());
    prompts.get()->folder_answers.push_back(dir.filePath("out"));
    QTest::mouseClick(w.destbox, Qt::LeftButton, {}, QPoint(30, 5));

    // One by one into one.txt, then a new name: two.txt holds only what was saved under it.
    answer_index_name("one.txt");
    w.indexlist->click();
    w.PushButton6->click();
    w.indexlist->click();
    answer_index_name("two.txt");
    w.indexlist->click();
    w.PushButton6->click();
    EXPECT_EQ(bytes_of(dir.filePath("out/one.txt")), QByteArray("a.png\r\n"));
    EXPECT_EQ(bytes_of(dir.filePath("out/two.txt")), QByteArray("b.png\r\n"));
    w.indexlist->click();
    ASSERT_EQ(w.photo, dir.filePath("c.png"));

    // c.png inverted and zoomed in, then All: its print is the one a plain Save makes of it.
    w.invert_iamge->click();
    w.zoom->setValue(100);
    const QRect shown_crop = w.crop;
    w.all->setChecked(true);
    QSignalSpy done(w.runner(), &tool_run::finished);
    w.PushButton6->click();
    ASSERT_TRUE(done.wait(30000));
    QImage all_print;
    ASSERT_TRUE(all_print.load(dir.filePath("out/c.png")));
    QFile::remove(dir.filePath("out/c.png"));

    w.all->setChecked(false);
    w.take_dropped(dir.filePath("c.png"));
    w.invert_iamge->click();
    if (!w.invert_iamge->isChecked()) {
        w.invert_iamge->click();
    }
    w.zoom->setValue(100);
    ASSERT_EQ(w.crop, shown_crop);
    w.PushButton6->click();
    QImage plain_print;
    ASSERT_TRUE(plain_print.load(dir.filePath("out/c.png")));
    EXPECT_EQ(all_print.convertToFormat(QImage::Format_RGB32),
              plain_print.convertToFormat(QImage::Format_RGB32));
    // Inverted: the blue of the photo prints as its opposite.
    EXPECT_EQ(all_print.pixel(all_print.width() - 1, all_print.height() - 1),
              qRgb(255 - 40, 255 - 120, 255 - 200));
    save_picture(w, "photos_window_all_as_shown.png");
    w.close();
}

TEST(PhotosWindow, BadSizesAreRefusedWithAMessage) {
    mergix_test::scripted_prompts prompts;
    QTemporaryDir dir;
    const QString photo = make_photo(dir.filePath("p.png"), 100, 100);
    program_settings settings;
    photos_window w(settings);
    prompts.get()->folder_answers.push_back(dir.filePath("out"));
    QTest::mouseClick(w.destbox, Qt::LeftButton, {}, QPoint(30, 5));
    w.take_dropped(photo);
    w.dow->setText("0");
    w.PushButton1->click();
    EXPECT_EQ(w.card->size(), QSize(200, 250));
    w.dow->setText("20");
    w.res->setText("0");
    w.PushButton6->click();
    EXPECT_EQ(prompts.get()->messages, (QStringList{"Width and height must be at least 1 mm.",
                                                    "Resolution must be between 1 and 65535 dpi."}));
    EXPECT_FALSE(QFile::exists(dir.filePath("out")));
    w.close();
}

TEST(PhotosWindow, TouchUpsOnALargePhotoReachTheSavedPrint) {
    mergix_test::scripted_prompts prompts;
    QTemporaryDir dir;
    QImage img(2400, 1800, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 1800; ++y) {
        for (int x = 500; x < 700; ++x) {
            img.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    const QString photo = dir.filePath("big.png");
    ASSERT_TRUE(photos::write_photo(photo, img, photos::photo_format::png, 300).ok());
    program_settings settings;
    photos_window w(settings);
    w.show();
    prompts.get()->folder_answers.push_back(dir.filePath("out"));
    QTest::mouseClick(w.destbox, Qt::LeftButton, {}, QPoint(30, 5));
    w.take_dropped(photo);
    EXPECT_EQ(w.photo_size, QSize(2400, 1800));
    EXPECT_EQ(w.crop, QRect(480, 0, 1440, 1800));
    QTest::mouseClick(w.card, Qt::LeftButton, {}, QPoint(17, 100)); // picks the red of the band
    EXPECT_EQ(w.touch_colour(), QColor(255, 0, 0));
    w.touch->setChecked(true);
    w.bs->setText("20");
    QTest::mouseClick(w.card, Qt::LeftButton, {}, QPoint(150, 125)); // photo pixel (1560, 900)
    w.PushButton6->click();
    expect_print_red_at(dir.filePath("out/big.png"), QPoint(177, 147));
    QImage print;
    ASSERT_TRUE(print.load(dir.filePath("out/big.png")));
    EXPECT_EQ(print.pixel(177, 20), qRgb(0, 0, 255));
    EXPECT_EQ(prompts.get()->messages, QStringList{"Job completed."});
    w.close();
}

TEST(PhotosWindow, AFailedSaveSaysSoAndKeepsThePhotoOnShow) {
    mergix_test::scripted_prompts prompts;
    QTemporaryDir dir;
    const QString photo = make_photo(dir.filePath("keep.jpg"), 120, 90);
    const QByteArray original = bytes_of(photo);
    program_settings settings;
    photos_window w(settings);
    // A folder nobody may write into, root included.
    prompts.get()->folder_answers.push_back("/proc/self/fdinfo");
    QTest::mouseClick(w.destbox, Qt::LeftButton, {}, QPoint(30, 5));
    w.take_dropped(photo);
    w.PushButton6->click();
    ASSERT_EQ(prompts.get()->messages.size(), 1);
    EXPECT_TRUE(prompts.get()->messages.first().startsWith("Unable to write keep.jpg"))
        << prompts.get()->messages.first().toStdString();
    EXPECT_EQ(w.photo, photo);
    EXPECT_TRUE(QFile::exists(dir.filePath("Copy of keep.jpg")));
    w.close();
    EXPECT_EQ(bytes_of(photo), original);
    EXPECT_FALSE(QFile::exists(dir.filePath("Copy of keep.jpg")));
}

TEST(PhotosWindow, APhotoThatCannotBeReadShowsNothingAndIsNeverSavedAsAnother) {
    mergix_test::scripted_prompts prompts;
    QTemporaryDir dir;
    const QString a = make_photo(dir.filePath("a.jpg"), 120, 90);
    write_bytes(dir.filePath("b.jpg"), "not a photo");
    const QString c = make_photo(dir.filePath("c.jpg"), 90, 120);
    program_settings settings;
    photos_window w(settings);
    w.show();
    pick_home(w, prompts, dir.path());
    ASSERT_EQ(w.photo, a);
    EXPECT_FALSE(card_is_blank(w.card));
    w.PushButton6->click();
    EXPECT_EQ(prompts.get()->messages.last(), QString("Unable to read the photo b.jpg."));
    EXPECT_TRUE(w.photo.isEmpty());
    EXPECT_EQ(w.photonumber, 1);
    EXPECT_TRUE(card_is_blank(w.card));
    save_picture(w, "photos_window_unreadable.png");
    EXPECT_FALSE(w.PushButton3->isEnabled());
    // Save has nothing to write here; Skip goes on to the next photo.
    ASSERT_TRUE(w.PushButton6->isEnabled());
    w.PushButton6->click();
    EXPECT_EQ(prompts.get()->messages.last(), QString("Unable to read the photo b.jpg."));
    EXPECT_EQ(QDir(dir.filePath("Edited Pictures")).entryList(QDir::Files), QStringList{"a.jpg"});
    EXPECT_FALSE(QFile::exists(dir.filePath("Copy of b.jpg")));
    w.PushButton5->click();
    EXPECT_EQ(w.photo, c);
    EXPECT_FALSE(card_is_blank(w.card));

    // All from the start: the photo left out is named at the end.
    pick_home(w, prompts, dir.path());
    w.all->setChecked(true);
    QSignalSpy done(w.runner(), &tool_run::finished);
    w.PushButton6->click();
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(prompts.get()->messages.last(),
              QString("Job completed: 2 of 3 photos saved, 1 not saved.\nUnable to read the photo b.jpg."));
    EXPECT_EQ(QDir(dir.filePath("Edited Pictures")).entryList(QDir::Files), (QStringList{"a.jpg", "c.jpg"}));
    EXPECT_EQ(w.photo, c);
    w.close();
}

// An All run that can save none of its photos is a failure, told with each photo's reason.
TEST(PhotosWindow, AnAllRunThatSavesNoPhotoSaysSo) {
    mergix_test::scripted_prompts prompts;
    QTemporaryDir dir;
    write_bytes(dir.filePath("a.jpg"), "not a photo");
    program_settings settings;
    photos_window w(settings);
    w.show();
    pick_home(w, prompts, dir.path());
    w.all->setChecked(true);
    QSignalSpy done(w.runner(), &tool_run::finished);
    EXPECT_EQ(mergix_test::click_in_window(w.PushButton6), w.PushButton6);
    ASSERT_TRUE(done.wait(30000));
    EXPECT_FALSE(done.last().at(0).value<mergix::job_result>().ok);
    EXPECT_EQ(prompts.get()->messages.last(),
              QString("No photo was saved.\nUnable to read the photo a.jpg."));

    write_bytes(dir.filePath("b.jpg"), "no photo either");
    pick_home(w, prompts, dir.path());
    w.all->setChecked(true);
    w.PushButton6->click();
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(prompts.get()->messages.last(),
              QString("None of the 2 photos was saved.\nUnable to read the photo a.jpg.\n"
                      "Unable to read the photo b.jpg."));
    EXPECT_TRUE(QDir(dir.filePath("Edited Pictures")).entryList(QDir::Files).isEmpty());
    w.close();
}

// "Original" shows 72 for a JPEG that gives no density (JFIF units 0, 1:1); a JPEG cut short is named when it
// comes up and never saved.
TEST(PhotosWindow, AJpegWithoutADensityIs72DpiAndOneCutShortIsNamed) {
    mergix_test::scripted_prompts prompts;
    QTemporaryDir dir;
    QByteArray plain = bytes_of(make_photo(dir.filePath("a.jpg"), 120, 90));
    ASSERT_EQ(plain.mid(6, 5), QByteArray("JFIF\0", 5));
    plain[13] = 0; // units: none, aspect 1:1
    plain[14] = 0;
    plain[15] = 1;
    plain[16] = 0;
    plain[17] = 1;
    write_bytes(dir.filePath("a.jpg"), plain);
    const QByteArray whole = bytes_of(make_photo(dir.filePath("b.jpg"), 400, 300));
    write_bytes(dir.filePath("b.jpg"), whole.left(whole.size() * 6 / 10));
    program_settings settings;
    photos_window w(settings);
    w.show();
    pick_home(w, prompts, dir.path());
    ASSERT_EQ(w.photo, dir.filePath("a.jpg"));
    EXPECT_EQ(w.o_res->text(), QString("72"));
    save_picture(w, "photos_window_no_density.png");
    w.PushButton5->click();
    EXPECT_EQ(prompts.get()->messages.last(),
              QString("Unable to read the photo b.jpg to its end: the file is cut short or damaged."));
    EXPECT_TRUE(w.photo.isEmpty());
    EXPECT_TRUE(card_is_blank(w.card));

    pick_home(w, prompts, dir.path());
    w.all->setChecked(true);
    QSignalSpy done(w.runner(), &tool_run::finished);
    w.PushButton6->click();
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(prompts.get()->messages.last(),
              QString("Job completed: 1 of 2 photos saved, 1 not saved.\n"
                      "Unable to read the photo b.jpg to its end: the file is cut short or damaged."));
    EXPECT_EQ(QDir(dir.filePath("Edited Pictures")).entryList(QDir::Files), QStringList{"a.jpg"});
    w.close();
}

TEST(PhotosWindow, APhotoEditedElsewhereWhileOnShowIsLeftAsEdited) {
    mergix_test::scripted_prompts prompts;
    QTemporaryDir dir;
    const QString a = make_photo(dir.filePath("a.jpg"), 120, 90);
    const QString b = make_photo(dir.filePath("b.jpg"), 90, 120);
    const QByteArray a_bytes = bytes_of(a);
    const QByteArray b_bytes = bytes_of(b);
    QDir().mkpath(dir.filePath("other"));
    const QByteArray edit = bytes_of(make_photo(dir.filePath("other/edit.jpg"), 60, 60));
    program_settings settings;
    photos_window w(settings);
    w.show();
    pick_home(w, prompts, dir.path());
    ASSERT_EQ(w.photo, a);
    write_bytes(a, edit);
    w.PushButton5->click();
    EXPECT_EQ(prompts.get()->messages.last(),
              QString("a.jpg was changed by another program while it was on show: it is left as that program "
                      "left it, and Copy of a.jpg keeps the photo as it was taken up."));
    EXPECT_EQ(bytes_of(a), edit);
    EXPECT_EQ(bytes_of(dir.filePath("Copy of a.jpg")), a_bytes);
    // What the window turned itself is put back when the photo is saved.
    ASSERT_EQ(w.photo, b);
    w.PushButton3->click();
    EXPECT_NE(bytes_of(b), b_bytes);
    w.PushButton6->click();
    EXPECT_EQ(bytes_of(b), b_bytes);
    EXPECT_FALSE(QFile::exists(dir.filePath("Copy of b.jpg")));
    QImage print;
    ASSERT_TRUE(print.load(dir.filePath("Edited Pictures/b.jpg")));

    // Closing leaves a dropped photo edited elsewhere as it is.
    const QString dropped = make_photo(dir.filePath("d.png"), 80, 80);
    w.take_dropped(dropped);
    ASSERT_EQ(w.photo, dropped);
    write_bytes(dropped, "edited elsewhere");
    w.close();
    EXPECT_EQ(bytes_of(dropped), QByteArray("edited elsewhere"));
    EXPECT_TRUE(prompts.get()->messages.last().startsWith("d.png was changed by another program"));
}

TEST(PhotosWindow, ACameraPhotoAboveQtsImageLimitOpensSavesAndTurns) {
    mergix_test::scripted_prompts prompts;
    QTemporaryDir dir;
    // 7000 x 5000 pixels are 140 MB as a picture, past the 128 MB that Qt's reader allows by default.
    const QString photo = dir.filePath("camera.jpg");
    {
        QImage img(7000, 5000, QImage::Format_RGB32);
        img.fill(qRgb(0, 0, 255));
        for (int y = 2000; y < 3000; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            std::fill(line + 3000, line + 4000, qRgb(255, 0, 0));
        }
        ASSERT_TRUE(photos::write_photo(photo, img, photos::photo_format::jpeg, 300).ok());
    }
    const QByteArray original = bytes_of(photo);
    program_settings settings;
    photos_window w(settings);
    w.show();
    prompts.get()->folder_answers.push_back(dir.filePath("out"));
    QTest::mouseClick(w.destbox, Qt::LeftButton, {}, QPoint(30, 5));
    ASSERT_TRUE(drop_file(w.card, photo));
    ASSERT_EQ(w.photo, photo);
    EXPECT_EQ(w.photo_size, QSize(7000, 5000));
    EXPECT_EQ(w.crop, QRect(1500, 0, 4000, 5000));
    w.PushButton3->click();
    EXPECT_EQ(photos::photo_size(photo), QSize(5000, 7000));
    EXPECT_EQ(w.photo_size, QSize(5000, 7000));
    // Blue taken from the corner and dabbed over the middle of the red square: the print, made from the
    // part of the photo decoded reduced, has the dab where the card showed it.
    QTest::mouseClick(w.card, Qt::LeftButton, {}, QPoint(10, 10));
    w.touch->setChecked(true);
    w.bs->setText("200");
    QTest::mouseClick(w.card, Qt::LeftButton, {}, QPoint(100, 125)); // photo pixel (2500, 3500)
    w.PushButton6->click();
    expect_print_red_at(dir.filePath("out/camera.jpg"), QPoint(100, 160));
    QImage print;
    ASSERT_TRUE(print.load(dir.filePath("out/camera.jpg")));
    EXPECT_GT(qBlue(print.pixel(118, 147)), 200);
    EXPECT_LT(qRed(print.pixel(118, 147)), 60);
    EXPECT_EQ(prompts.get()->messages, QStringList{"Job completed."});
    EXPECT_EQ(bytes_of(photo), original);
    w.close();
}

// A photo whose file name is not valid UTF-8 (a Latin-1 "é" from an old camera card or archive) cannot be
// opened under any name the window can give it: the folder's listing tells it by name and how to take it up,
// and an All run goes through the others; it is never passed over in silence.
TEST(PhotosWindow, APhotoWhoseNameIsNotUtf8IsToldNotSkipped) {
    mergix_test::scripted_prompts prompts;
    QTemporaryDir dir;
    const QString a = make_photo(dir.filePath("a.jpg"), 120, 90);
    const QByteArray latin1 = QFile::encodeName(dir.path()) + "/caf\xe9.jpg";
    ASSERT_TRUE(QFile::copy(a, dir.filePath("b.jpg")));
    ASSERT_EQ(::rename(QFile::encodeName(dir.filePath("b.jpg")).constData(), latin1.constData()), 0);
    const QByteArray bytes = bytes_of(a);
    program_settings settings;
    photos_window w(settings);
    w.show();
    pick_home(w, prompts, dir.path());
    EXPECT_EQ(
        prompts.get()->messages,
        QStringList{QString::fromUtf8("1 pictures available.\n1 picture was left out: its name is not valid "
                                      "UTF-8 text, so it cannot be opened (caf\xef\xbf\xbd.jpg). Rename it "
                                      "to take it up.")});
    EXPECT_EQ(w.photos, QStringList{a});

    w.all->setChecked(true);
    QSignalSpy done(w.runner(), &tool_run::finished);
    w.PushButton6->click();
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(QDir(dir.filePath("Edited Pictures")).entryList(QDir::Files), QStringList{"a.jpg"});
    // The photo itself is left as it was.
    QFile raw;
    ASSERT_TRUE(raw.open(::fopen(latin1.constData(), "rb"), QIODevice::ReadOnly, QFile::AutoCloseHandle));
    EXPECT_EQ(raw.readAll(), bytes);
    w.close();
}

// A turn that the memory cannot hold (here under a limit of the process's memory that the decoded photo
// fits in, but not its turned copy) says so and leaves the photo as it is.
TEST(PhotosWindow, ATurnTheMemoryCannotHoldSaysSo) {
    mergix_test::scripted_prompts prompts;
    QTemporaryDir dir;
    const QString photo = dir.filePath("wide.jpg");
    {
        QImage img(6000, 4000, QImage::Format_RGB32);
        img.fill(qRgb(0, 90, 200));
        ASSERT_TRUE(photos::write_photo(photo, img, photos::photo_format::jpeg, 300).ok());
    }
    const QByteArray original = bytes_of(photo);
    program_settings settings;
    photos_window w(settings);
    w.show();
    ASSERT_TRUE(drop_file(w.card, photo));
    // 96 MB for the decoded photo and as much again for its turned copy: room for the first only.
    {
        const mergix_test::address_space_limit limit(150LL << 20);
        ASSERT_TRUE(limit.set());
        w.PushButton3->click();
    }
    ASSERT_FALSE(prompts.get()->messages.isEmpty());
    EXPECT_EQ(prompts.get()->messages.last(),
              QStringLiteral("Unable to turn the photo wide.jpg: not enough memory."));
    EXPECT_EQ(bytes_of(photo), original);
    w.close();
}
