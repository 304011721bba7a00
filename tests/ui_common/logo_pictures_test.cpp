/*
 * Samples single pixels of the two built-in logos and compares addresses to show that repeated
 * calls share one image.
 */
#include "base/logo_pictures.h"
#include "ui_common_fixture.h"

using namespace mergix;

TEST(LogoPictures, TheProgramsOwnPicturesOpenedOnceAndShared) {
    const QImage* small = logo_picture();
    const QImage* aster = logo_aster_picture();
    ASSERT_NE(small, nullptr);
    ASSERT_NE(aster, nullptr);
    EXPECT_EQ(logo_picture(), small);
    EXPECT_EQ(logo_aster_picture(), aster);
    EXPECT_NE(small, aster);
    for (const QImage* picture : {small, aster}) {
        EXPECT_EQ(picture->size(), QSize(50, 50));
        EXPECT_TRUE(picture->hasAlphaChannel());
        EXPECT_EQ(picture->pixelColor(0, 0).alpha(), 0) << "a transparent ground";
    }
    // The small logo's three process-colour discs overprint nearly black at the centre.
    EXPECT_LT(small->pixelColor(25, 25).lightness(), 60);
    // This point lies above the centre, outside the dark overlap, so the cyan disc's own colour
    // shows.
    EXPECT_GT(small->pixelColor(25, 14).blue(), 200); // the cyan disc
}
