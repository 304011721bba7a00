#include "ui/common/logo_pictures.h"
#include "ui_common_fixture.h"

#include <QCoreApplication>
#include <QDir>

using namespace mergix;

TEST(LogoPictures, OpenedOnceFoundAndThenShared) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
    const QString file = folder + QStringLiteral("/OrvaneMergixSmall.png");
    QFile::remove(file);
    EXPECT_EQ(logo_picture(), nullptr);
    EXPECT_EQ(logo_picture(), nullptr); // nothing cached: asked again

    ASSERT_TRUE(QDir().mkpath(folder));
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(file));
    const QImage* first = logo_picture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), QSize(4, 3));
    QFile::remove(file);
    EXPECT_EQ(logo_picture(), first); // the cached picture, although the file has gone
    EXPECT_EQ(logo_aster_picture(), nullptr);
}
