// "Image" rows through a whole run: a phone photo prints upright in its box on every card, and its file is
// read for the run, not again on every card, unless another file is put at its name during the run.
#include "pdf/folder_file.h"
#include "pdf/media_test_support.h"
#include "run_test_support.h"
#include "support/faulty_disk.h"
#include "support/other_user.h"

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace runtest;

namespace {

// The times `file` was opened while `action` ran. Its closes are watched too: the kernel merges an event
// into the one before it when they are the same and that one is still unread, so that opens one after the
// other would count as one.
int opens_during(const std::string& file, const std::function<void()>& action) {
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    EXPECT_GE(inotify_add_watch(watch, file.c_str(), IN_OPEN | IN_CLOSE), 0);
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
    // Opened once: the run's look at its header and the document's read of its samples, size and stamp are
    // of the one descriptor, and the cards after use it again while the name names that file.
    EXPECT_EQ(opens[0], 1);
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

// A JPEG whose reads past its first half fail (the disk, not the file) is never placed as far as it was read:
// the card's line in error.txt says the disk could not be read, as it names a picture cut short, and no
// picture goes onto the card.
TEST(ImageRun, APictureTheDiskCannotReadIsToldAndNotPlaced) {
    const std::string tpl = template_pdf("image_unread/card.pdf", {{64, 128}});
    const std::string disk = folder_of(tpl).toStdString() + "/disk";
    for (const std::string& left : {disk, disk + ".backing"}) {
        std::filesystem::remove_all(left);
    }
    std::filesystem::create_directories(disk);
    const int code = mergix_test::checked_on_faulty_disk(disk, [&](mergix_test::faulty_disk& d) {
        std::filesystem::copy_file(tpl, d.backing() + "/card.pdf");
        const std::string photo = d.backing() + "/phone.jpg";
        media_test::write_jpeg(photo, 640, 480, 3, media_test::quarter_colour);
        d.fail("read", "phone.jpg",
               "from=" + std::to_string(std::filesystem::file_size(photo) / 2) +
                   " to=" + std::to_string(1LL << 40));
        mergix::job_snapshot job = plain_job();
        add_row(job, {"Image", "0", "0", "LB", "0", "", "64", "phone.jpg"});
        const std::string card = d.folder() + "/card.pdf";
        run_job(job, card);
        const QStringList problems = lines_of(in_folder(card, "error.txt"));
        ASSERT_EQ(problems.size(), 1) << problems.join('\n').toStdString();
        EXPECT_TRUE(problems[0].startsWith("Card 1 Line 1 : ")) << problems[0].toStdString();
        EXPECT_TRUE(problems[0].endsWith("the disk could not be read)") ||
                    problems[0].endsWith("the disk could not be read"))
            << problems[0].toStdString();
        const std::string pdf = in_folder(card, "card_variable.pdf");
        EXPECT_EQ(pdftest::count_of(pdftest::run("pdfimages -list " + pdftest::quoted(pdf)).output, " jpeg "),
                  0);
    });
    if (code == mergix_test::no_faulty_disk) {
        GTEST_SKIP() << mergix_test::no_faulty_disk_words;
    }
    EXPECT_EQ(code, 0);
}

// A picture put at the picture's name while the run is under way, with its size and its time of change (a
// copy that keeps its times, moved over it): the cards drawn after it show the new picture at its own size,
// in every output file of the series that follows.
TEST(ImageRun, APictureReplacedDuringTheRunIsPlacedAsTheNewOneOnTheCardsAfter) {
    const std::string tpl = template_pdf("image_replaced/card.pdf", {{64, 64}});
    const std::string folder = folder_of(tpl).toStdString();
    const std::string logo = folder + "/logo.tif";
    const std::string replacement = folder + "/.logo.tif.new";
    // Red at 72 dpi, 40 x 20 points, and blue at 144 dpi, 20 x 10 points, stored as they stand: the same
    // number of bytes.
    const auto colour = [](unsigned r, unsigned b) {
        return [r, b](int, int) { return std::vector<unsigned>{r, 0, b}; };
    };
    media_test::TiffOptions at_72;
    at_72.compression = COMPRESSION_NONE;
    at_72.dpi = 72;
    media_test::TiffOptions at_144 = at_72;
    at_144.dpi = 144;
    media_test::write_tiff(logo, 40, 20, colour(255, 0), at_72);
    media_test::write_tiff(replacement, 40, 20, colour(0, 255), at_144);
    struct stat old {};
    struct stat fresh {};
    ASSERT_EQ(::stat(logo.c_str(), &old), 0);
    ASSERT_EQ(::stat(replacement.c_str(), &fresh), 0);
    ASSERT_EQ(old.st_size, fresh.st_size);
    const timespec times[2] = {old.st_atim, old.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, replacement.c_str(), times, 0), 0);

    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    job.m_pg_qty = "12000";
    job.m_qty_per_file = "1500";
    add_row(job, {"Image", "0", "0", "LB", "0", "", "", "logo.tif"});
    mergix::run_status status;
    status.start();
    std::thread run([&] {
        mergix::generator::create_variable_run({job, QString::fromStdString(tpl), {}, 1, std::nullopt},
                                               status);
    });
    // Moved over it once the run has drawn a few cards.
    const auto under_way = [&] {
        const mergix::run_status::values v = status.read();
        return v.job_status == "START" && v.cv < 20;
    };
    while (under_way()) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const mergix::run_status::values when = status.read();
    const bool moved = std::rename(replacement.c_str(), logo.c_str()) == 0;
    run.join();
    ASSERT_TRUE(moved);
    ASSERT_EQ(when.job_status, "START") << "the run ended before the picture was replaced";
    ASSERT_EQ(status.read().job_status, "END") << status.read().m_message.toStdString();

    // The picture's box on a page: its colour, and its size in pixels at 72 dpi (within one, as the pixels
    // fall), from the lower left corner.
    struct shown {
        bool blue = false;
        int width = 0;
        int height = 0;
    };
    const auto picture_on = [](const std::string& pdf, int page) {
        const pdftest::Pixmap p = pdftest::render(pdf, page);
        shown s;
        s.blue = p.channel(0, p.height - 1, 2) > 200 && p.channel(0, p.height - 1, 0) < 50;
        while (s.width < p.width && p.gray(s.width, p.height - 1) < 200) {
            ++s.width;
        }
        while (s.height < p.height && p.gray(0, p.height - 1 - s.height) < 200) {
            ++s.height;
        }
        return s;
    };
    const shown first = picture_on(in_folder(tpl, "card_variable_1.pdf"), 1);
    EXPECT_FALSE(first.blue);
    EXPECT_NEAR(first.width, 40, 1);
    EXPECT_NEAR(first.height, 20, 1);
    // The last card of the file under way when it was replaced, and of the files after.
    for (const char* file : {"card_variable_1.pdf", "card_variable_2.pdf", "card_variable_8.pdf"}) {
        SCOPED_TRACE(file);
        const shown now = picture_on(in_folder(tpl, file), 1500);
        EXPECT_TRUE(now.blue);
        EXPECT_NEAR(now.width, 20, 1);
        EXPECT_NEAR(now.height, 10, 1);
    }
}

// In a folder shared with another user (0777, not sticky), the other user puts a link to the user's private
// picture at the picture's name once the run has checked it and before it reads it: the card shows the
// picture that was checked, the cards after show none and error.txt tells why, and the private picture is
// in no page.
TEST(ImageRun, APictureSwappedForALinkAfterItsCheckIsNeverThePrivateOne) {
    if (!mergix_test::can_act_as_other_user()) {
        GTEST_SKIP() << "another user can be taken only by the administrator";
    }
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const std::string root = scratch.path().toStdString();
    const std::string shared = root + "/shared";
    const std::string vault = root + "/private";
    std::filesystem::create_directories(shared);
    std::filesystem::create_directories(vault);
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(vault.c_str(), 0700), 0);
    const std::string tpl = shared + "/card.pdf";
    std::filesystem::copy_file(template_pdf("image_swapped/card.pdf", {{64, 64}}), tpl);
    const std::string logo = shared + "/logo.tif";
    const std::string secret = vault + "/secret.tif";
    const auto colour = [](unsigned r, unsigned b) {
        return [r, b](int, int) { return std::vector<unsigned>{r, 0, b}; };
    };
    media_test::TiffOptions at_72;
    at_72.dpi = 72;
    media_test::write_tiff(logo, 40, 20, colour(255, 0), at_72);   // red, 40 x 20 points
    media_test::write_tiff(secret, 20, 10, colour(0, 255), at_72); // blue, 20 x 10 points
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);

    bool swapped = false;
    swap_for_link_once_checked(logo, secret, swapped);
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    job.m_pg_qty = "3";
    add_row(job, {"Image", "0", "0", "LB", "0", "", "", "logo.tif"});
    const run_outcome outcome = run_job(job, tpl);
    pdf::on_folder_file_checked({});
    ASSERT_TRUE(swapped);

    EXPECT_EQ(outcome.message,
              "card_variable.pdf created with 2 errors. Please check error.txt for details.");
    const QString why = " : Image logo.tif not found (it is a link, which is not followed)";
    EXPECT_EQ(lines_of(in_folder(tpl, "error.txt")),
              (QStringList{"Card 2 Line 1" + why, "Card 3 Line 1" + why}));
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    // The one picture embedded is the checked one, at its own size.
    const std::string list = pdftest::run("pdfimages -list " + pdftest::quoted(pdf)).output;
    EXPECT_EQ(pdftest::count_of(list, "   40    20 "), 1) << list;
    EXPECT_EQ(pdftest::count_of(list, "   20    10 "), 0) << list;
    struct shown {
        bool red = false;
        bool blue = false;
    };
    const auto corner_of = [&](int page) {
        const pdftest::Pixmap p = pdftest::render(pdf, page);
        const int r = p.channel(1, p.height - 2, 0), b = p.channel(1, p.height - 2, 2);
        return shown{r > 200 && b<50, b> 200 && r < 50};
    };
    EXPECT_TRUE(corner_of(1).red);
    for (const int page : {2, 3}) {
        SCOPED_TRACE(page);
        const shown corner = corner_of(page);
        EXPECT_FALSE(corner.red);
        EXPECT_FALSE(corner.blue);
    }
}
