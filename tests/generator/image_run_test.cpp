// "Image" rows through a whole run: a phone photo prints upright in its box on every card, and its file is
// read for the run, not again on every card.
#include "pdf/media_test_support.h"
#include "run_test_support.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace runtest;

namespace {

// The times `file` was opened while `action` ran.
int opens_during(const std::string& file, const std::function<void()>& action) {
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    EXPECT_GE(inotify_add_watch(watch, file.c_str(), IN_OPEN), 0);
    action();
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            opens += (event->mask & IN_OPEN) ? 1 : 0;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    return opens;
}

} // namespace

TEST(ImageRun, APhonePhotoPrintsUprightOnEveryCardFromOneReadOfItsFile) {
    const std::string tpl = template_pdf("image_run/card.pdf", {{64, 128}});
    const std::string photo = folder_of(tpl).toStdString() + "/phone.jpg";
    media_test::JpegOptions o;
    o.exif = media_test::exif_orientation(6); // stored sideways, shown upright (32 x 64)
    media_test::write_jpeg(photo, 64, 32, 3, media_test::quarter_colour, o);
    media_test::run("convert '" + photo + "' -auto-orient '" + photo + ".ppm'");
    const media_test::Quarters shown = media_test::quarter_middles(pdftest::read_ppm(photo + ".ppm"));

    int opens[2] = {};
    for (const int cards : {2, 20}) {
        mergix::job_snapshot job = plain_job();
        job.m_place_template = false;
        job.m_pg_qty = QString::number(cards);
        // The natural size of the upright photo at 72 dpi, its height given: 32 x 64 points.
        add_row(job, {"Image", "0", "0", "LB", "0", "", "64", "phone.jpg"});
        opens[cards == 20] =
            opens_during(photo, [&] { ASSERT_EQ(run_job(job, tpl).message, "card_variable.pdf created."); });
        const std::string pdf = in_folder(tpl, "card_variable.pdf");
        for (const int page : {1, cards}) {
            const pdftest::Pixmap picture = pdftest::render(pdf, page);
            // The photo's box: the left half of the card, the upright photo's size.
            const media_test::Quarters placed = media_test::quarter_middles(32, 64, [&](int x, int y) {
                const int row = picture.height - 64 + y;
                return std::array<int, 3>{picture.channel(x, row, 0), picture.channel(x, row, 1),
                                          picture.channel(x, row, 2)};
            });
            EXPECT_TRUE(media_test::same_quarters(placed, shown)) << "page " << page;
        }
        // The JPEG's own data, embedded once and turned by its placement.
        EXPECT_EQ(pdftest::count_of(pdftest::run("pdfimages -list " + pdftest::quoted(pdf)).output, " jpeg "),
                  cards);
    }
    EXPECT_GT(opens[0], 0);
    EXPECT_EQ(opens[1], opens[0]);
}

// A picture of a kind that is not read is named in error.txt with the kind.
TEST(ImageRun, APictureOfAKindNotReadIsToldWhichKind) {
    const std::string tpl = template_pdf("image_kind/card.pdf", {{64, 128}});
    media_test::write_file(folder_of(tpl).toStdString() + "/phone.jpg",
                           std::string("RIFF\x24\0\0\0WEBPVP8 ", 16));
    mergix::job_snapshot job = plain_job();
    add_row(job, {"Image", "0", "0", "LB", "0", "", "64", "phone.jpg"});
    run_job(job, tpl);
    EXPECT_EQ(lines_of(in_folder(tpl, "error.txt")),
              QStringList{"Card 1 Line 1 : Failed to import image : phone.jpg (WebP is not read)"});
}
