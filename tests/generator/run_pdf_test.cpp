// Whole generation runs on templates made by the tests: the written files are read back with qpdf (pages,
// form XObject placements, marks, graphics-state pairing) and poppler (text), and error.txt line by line.
#include "base/text_helpers.h"
#include "data/data_file_reader.h"
#include "decode_barcode.h"
#include "generator/writers/writer_cells.h"
#include "job/element_kinds.h"
#include "job/variable_references.h"
#include "run_test_support.h"
#include "support/child_process.h"
#include "support/small_disk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace runtest;

namespace {

void expect_card(const page_facts& page, std::size_t index, double x, double y, double w, double h) {
    ASSERT_LT(index, page.forms.size());
    const pdf::Rect& b = page.forms[index].box;
    EXPECT_TRUE(near(b.left, x) && near(b.bottom, y) && near(b.width(), w) && near(b.height(), h))
        << "card " << index + 1 << ": " << b.left << " " << b.bottom << " " << b.width() << " x "
        << b.height() << ", expected " << x << " " << y << " " << w << " x " << h;
}

bool has_segment(const page_facts& page, double x1, double y1, double x2, double y2) {
    for (const painted_path& p : page.paths) {
        for (std::size_t i = 0; i + 1 < p.points.size(); ++i) {
            if (near(p.points[i].first, x1) && near(p.points[i].second, y1) &&
                near(p.points[i + 1].first, x2) && near(p.points[i + 1].second, y2)) {
                return true;
            }
        }
    }
    return false;
}

struct word {
    QString text;
    double x, y; // pdftotext's: from the top left
};

std::vector<word> words_of(const std::string& path, int page) {
    const std::string html = pdftest::run("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                          std::to_string(page) + " " + pdftest::quoted(path) + " -")
                                 .output;
    std::vector<word> out;
    const QRegularExpression re(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re");
    auto it = re.globalMatch(QString::fromStdString(html));
    while (it.hasNext()) {
        const auto m = it.next();
        out.push_back({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return out;
}

mergix::data_records names(const std::vector<QStringList>& rows) {
    mergix::data_records r;
    r.field_names = {"name", "qty"};
    r.rows = rows;
    return r;
}

} // namespace

TEST(RunPdf, PageModeMakesAPagePerCopyBesideTheDataFile) {
    const std::string tpl = template_pdf("card.pdf", {{200, 100}});
    QDir().mkpath(folder_of(tpl) + "/data");
    const QString data_file = folder_of(tpl) + "/data/list.txt";
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = "3";
    job.m_qty_field_name = "QTY";
    job.records = names({{"Ann", "1"}, {"Bob", "2"}, {"Cy", "1"}});
    add_row(job, text_row("20", "40", "[name]"));

    const run_outcome out = run_job(job, tpl, data_file);
    EXPECT_EQ(out.status.job_status, "END");
    EXPECT_EQ(out.message, "card_list_variable.pdf created.");
    const std::string pdf = (folder_of(tpl) + "/data/card_list_variable.pdf").toStdString();
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    const std::vector<page_facts> pages = read_pages(pdf);
    ASSERT_EQ(pages.size(), 4u);
    const char* expected[] = {"Ann", "Bob", "Bob", "Cy"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pages[i].width, 200);
        EXPECT_EQ(pages[i].height, 100);
        ASSERT_EQ(pages[i].forms.size(), 1u);
        expect_card(pages[i], 0, 0, 0, 200, 100);
        EXPECT_TRUE(pages[i].balanced);
        EXPECT_EQ(pdftest::page_text(pdf, i + 1), std::string(expected[i]) + " P1");
    }
    EXPECT_TRUE(lines_of(in_folder(tpl, "error.txt")).isEmpty()); // beside the template, not the data
}

// A template drawn in user units of 2 pt is a page twice the size its box numbers give, as a reader that
// counts the unit shows it; the cards are that size, and the template fills them at its real size.
TEST(RunPdf, ATemplateInUserUnitsIsUsedAtItsSizeInPoints) {
    pdftest::PageSpec page;
    page.media = "[0 0 200 100]";
    page.extra = " /UserUnit 2";
    page.content = "0 0 1 0 k 0 0 200 100 re f";
    const std::string tpl = pdftest::pages_pdf("units.pdf", {page});
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = "1";
    add_row(job, text_row("20", "40", "Ann"));

    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "units_variable.pdf created.");
    const std::string pdf = in_folder(tpl, "units_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    const std::vector<page_facts> pages = read_pages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].width, 400);
    EXPECT_EQ(pages[0].height, 200);
    expect_card(pages[0], 0, 0, 0, 400, 200);
    // The template's cyan covers the whole page, as the source shows it.
    const pdftest::Pixmap shown = pdftest::render_mupdf(pdf, 1);
    const pdftest::Pixmap source = pdftest::render_mupdf(tpl, 1);
    ASSERT_EQ(shown.width, 400);
    ASSERT_EQ(shown.height, 200);
    EXPECT_EQ(source.width, 400);
    for (const auto& [x, y] : {std::pair{395, 5}, std::pair{5, 195}, std::pair{200, 100}})
        EXPECT_EQ(shown.channel(x, y, 0), source.channel(x, y, 0)) << x << ", " << y; // no red: cyan
}

// A template whose crop box reaches past its media box makes cards of the part a reader shows, the crop box
// within the media box, and the template fills them unstretched, as pdftoppm shows the page.
TEST(RunPdf, ATemplateWhoseCropBoxReachesPastItsPaperIsUsedAsShown) {
    pdftest::PageSpec page;
    page.media = "[0 0 400 300]";
    page.extra = " /CropBox [-60 -30 300 500]";
    page.content = "0 0 1 0 k 0 0 400 300 re f 1 0 0 0 k 100 100 50 50 re f";
    const std::string tpl = pdftest::pages_pdf("wide_crop.pdf", {page});
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = "1";
    add_row(job, text_row("20", "40", "Ann"));

    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "wide_crop_variable.pdf created.");
    const std::string pdf = in_folder(tpl, "wide_crop_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    const std::vector<page_facts> pages = read_pages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].width, 300);
    EXPECT_EQ(pages[0].height, 300);
    // The cyan square stands 100 pt from the page's left and bottom edges, 50 pt a side, as in the source.
    const pdftest::Pixmap shown = pdftest::render(pdf, 1, 72);
    ASSERT_EQ(shown.width, 300);
    ASSERT_EQ(shown.height, 300);
    for (const auto& [x, y, cyan] :
         {std::tuple{125, 175, true}, std::tuple{95, 175, false}, std::tuple{155, 175, false},
          std::tuple{125, 145, false}, std::tuple{125, 205, false}}) {
        EXPECT_EQ(shown.channel(x, y, 0) < 100, cyan) << x << ", " << y; // cyan has little red, yellow much
    }
}

TEST(RunPdf, LayoutSheetWithOuterCutMarks) {
    const std::string tpl = template_pdf("card.pdf", {{255.12, 153.07}});
    mergix::job_snapshot job = plain_job();
    job.pref_unit = "mm";
    job.m_layout = true;
    job.m_pg_qty = "7";
    job.m_sheetx = "320";
    job.m_sheety = "450";
    job.m_cols = "2";
    job.m_rows = "3";
    job.m_cardx = "90";
    job.m_cardy = "54";
    job.m_gutterx = "5";
    job.m_guttery = "4";
    job.m_marginl = "10";
    job.m_marginb = "12";
    job.m_bleed = "3";
    job.m_rm_offset = "2";
    job.m_rm_width = "4";
    job.m_reg_mark = "Outer Cut";
    job.m_orient = std::vector<int>(6, 0);

    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "card_variable.pdf created.");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    const std::vector<page_facts> pages = read_pages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(near(pages[0].width, 907.09) && near(pages[0].height, 1275.59));
    const double corners[][2] = {{28.35, 34.02},   {297.64, 34.02}, {28.35, 198.43},
                                 {297.64, 198.43}, {28.35, 362.84}, {297.64, 362.84}};
    ASSERT_EQ(pages[0].forms.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        expect_card(pages[0], i, corners[i][0], corners[i][1], 255.12, 153.07);
    }
    ASSERT_EQ(pages[1].forms.size(), 1u);
    expect_card(pages[1], 0, 28.35, 34.02, 255.12, 153.07);
    // Cell (1, 1): left marks from x 22.68 to 11.34, bottom marks from y 28.35 down to 17.01.
    for (const page_facts& page : pages) {
        EXPECT_TRUE(has_segment(page, 22.68, 42.52, 11.34, 42.52));
        EXPECT_TRUE(has_segment(page, 22.68, 178.59, 11.34, 178.59));
        EXPECT_TRUE(has_segment(page, 36.85, 28.35, 36.85, 17.01));
        EXPECT_TRUE(has_segment(page, 274.97, 28.35, 274.97, 17.01));
        EXPECT_FALSE(has_segment(page, 297.64 - 5.67, 42.52, 297.64 - 17.01, 42.52)); // inner side: none
    }
}

TEST(RunPdf, CutAndStackNumbersReadBackInStackOrder) {
    const std::string tpl = template_pdf("card.pdf", {{100, 50}});
    mergix::job_snapshot job = plain_job();
    job.m_layout = true;
    job.m_cut_stack = true;
    job.m_pg_qty = "12";
    job.m_pg_set = "0";
    job.m_digits = "3";
    job.m_cols = "2";
    job.m_rows = "2";
    job.m_sheetx = "220";
    job.m_sheety = "120";
    job.m_gutterx = "10";
    job.m_guttery = "10";
    job.m_place_template = false;
    job.m_orient = std::vector<int>(4, 0);
    add_row(job, text_row("5", "5", "[$stack]"));

    const run_outcome out = run_job(job, tpl);
    ASSERT_EQ(out.status.job_status, "END") << out.message.toStdString();
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    EXPECT_EQ(read_pages(pdf).size(), 3u);
    const char* sheets[3][4] = {
        {"001", "004", "007", "010"}, {"002", "005", "008", "011"}, {"003", "006", "009", "012"}};
    for (int sheet = 0; sheet < 3; ++sheet) {
        std::map<std::pair<int, int>, QString> at; // (column, row from the bottom) -> number
        for (const word& w : words_of(pdf, sheet + 1)) {
            at[{w.x < 110 ? 1 : 2, w.y > 60 ? 1 : 2}] = w.text;
        }
        EXPECT_EQ(at[std::make_pair(1, 1)], sheets[sheet][0]);
        EXPECT_EQ(at[std::make_pair(2, 1)], sheets[sheet][1]);
        EXPECT_EQ(at[std::make_pair(1, 2)], sheets[sheet][2]);
        EXPECT_EQ(at[std::make_pair(2, 2)], sheets[sheet][3]);
    }
}

TEST(RunPdf, SplitFilesNameTheirOwnOutfile) {
    const std::string tpl = template_pdf("card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = "7";
    job.m_qty_per_file = "3";
    add_row(job, text_row("20", "40", "[$outfile]"));
    QFile::remove(QString::fromStdString(in_folder(tpl, "card_variable.pdf"))); // left by an earlier test run

    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "card_variable_1.pdf created.");
    const int counts[] = {3, 3, 1};
    for (int n = 1; n <= 3; ++n) {
        const QString name = QStringLiteral("card_variable_%1.pdf").arg(n);
        const std::string pdf = in_folder(tpl, name);
        ASSERT_TRUE(pdftest::qpdf_clean(pdf));
        EXPECT_EQ(read_pages(pdf).size(), static_cast<std::size_t>(counts[n - 1]));
        EXPECT_EQ(pdftest::page_text(pdf, 1), name.toStdString() + " P1");
    }
    EXPECT_FALSE(exists(in_folder(tpl, "card_variable_4.pdf")));

    // A later run split into fewer files tells the earlier run's files that follow its own, which it leaves.
    job.m_pg_qty = "4";
    EXPECT_EQ(run_job(job, tpl).message,
              "card_variable_1.pdf created. card_variable_3.pdf of an earlier run is still in its folder.");
    job.m_pg_qty = "2";
    EXPECT_EQ(run_job(job, tpl).message, "card_variable_1.pdf created. card_variable_2.pdf to "
                                         "card_variable_3.pdf of an earlier run are still in their folder.");
    EXPECT_EQ(read_pages(in_folder(tpl, "card_variable_3.pdf")).size(), 1u);
    // A run not split after split ones, and the other way round.
    job.m_qty_per_file = "0";
    EXPECT_EQ(run_job(job, tpl).message,
              "card_variable.pdf created. card_variable_1.pdf to card_variable_3.pdf "
              "of an earlier run are still in their folder.");
    job.m_qty_per_file = "1";
    EXPECT_EQ(run_job(job, tpl).message,
              "card_variable_1.pdf created. card_variable.pdf and card_variable_3.pdf of an earlier run are "
              "still in their folder.");
    QFile::remove(QString::fromStdString(in_folder(tpl, "card_variable.pdf")));
    job.m_qty_per_file = "3";
    job.m_pg_qty = "7";

    // A split after the last record starts no empty file.
    job.m_pg_qty = "6";
    const std::string tpl6 = template_pdf("six/card.pdf", {{200, 100}});
    EXPECT_EQ(run_job(job, tpl6).status.job_status, "END");
    EXPECT_TRUE(exists(in_folder(tpl6, "card_variable_2.pdf")));
    EXPECT_FALSE(exists(in_folder(tpl6, "card_variable_3.pdf")));
}

// A run split into files is refused before it writes any when the name of a later file may not be written
// over (read-only, a folder), so the earlier run's files stay together.
TEST(RunPdf, ASplitRunNeverEndsWithFilesOfTwoRuns) {
    namespace fs = std::filesystem;
    const std::string tpl = template_pdf("split_names/card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = "7";
    job.m_qty_per_file = "3";
    add_row(job, text_row("20", "40", "[$card]"));
    const auto file = [&](int n) { return in_folder(tpl, QStringLiteral("card_variable_%1.pdf").arg(n)); };
    fs::remove_all(file(2)); // what an earlier run of the test left
    ASSERT_EQ(run_job(job, tpl).status.job_status, "END");
    const std::string first = pdftest::read_file(file(1));

    const std::string third = file(3);
    fs::permissions(third, fs::perms::owner_read);
    job.m_var.clear();
    add_row(job, text_row("20", "40", "Run 2 [$card]"));
    run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.status.job_status, "ERROR");
    EXPECT_EQ(out.message, "Unable to create " + QString::fromStdString(third) + " : the file is read-only.");
    EXPECT_TRUE(pdftest::read_file(file(1)) == first) << "the earlier run's first file was replaced";
    fs::permissions(third, fs::perms::owner_read | fs::perms::owner_write);

    fs::remove(file(2));
    fs::create_directory(file(2));
    // A folder at a later file's name is met before the first file too.
    out = run_job(job, tpl);
    EXPECT_EQ(out.status.job_status, "ERROR");
    EXPECT_EQ(out.message,
              "Unable to create " + QString::fromStdString(file(2)) + " : a folder has that name.");
    EXPECT_TRUE(pdftest::read_file(file(1)) == first) << "the earlier run's first file was replaced";
    EXPECT_TRUE(fs::is_directory(file(2)));
}

TEST(RunPdf, SplitInsideASheetFinishesIt) {
    const std::string tpl = template_pdf("card.pdf", {{100, 50}});
    mergix::job_snapshot job = plain_job();
    job.m_layout = true;
    job.m_pg_qty = "6";
    job.m_qty_per_file = "3";
    job.m_cols = "2";
    job.m_rows = "2";
    job.m_sheetx = "200";
    job.m_sheety = "100";
    job.m_orient = std::vector<int>(4, 0);

    ASSERT_EQ(run_job(job, tpl).status.job_status, "END");
    for (const char* name : {"card_variable_1.pdf", "card_variable_2.pdf"}) {
        const std::string pdf = in_folder(tpl, name);
        ASSERT_TRUE(pdftest::qpdf_clean(pdf));
        const std::vector<page_facts> pages = read_pages(pdf);
        ASSERT_EQ(pages.size(), 1u) << name;
        ASSERT_EQ(pages[0].forms.size(), 3u) << name;
        expect_card(pages[0], 0, 0, 0, 100, 50);
        expect_card(pages[0], 1, 100, 0, 100, 50);
        expect_card(pages[0], 2, 0, 50, 100, 50);
    }
}

TEST(RunPdf, TurnedCardsAndRegistrationMarks) {
    const std::string tpl = template_pdf("card.pdf", {{240.94, 100}});
    mergix::job_snapshot job = plain_job();
    job.pref_unit = "mm";
    job.m_layout = true;
    job.m_pg_qty = "3";
    job.m_cols = "3";
    job.m_rows = "1";
    job.m_cardx = "85";
    job.m_cardy = "50";
    job.m_gutterx = "5";
    job.m_sheetx = "300";
    job.m_sheety = "100";
    job.m_reg_mark = "Rectangle";
    job.m_rm_align = "Design Bottom";
    job.m_rm_width = "4";
    job.m_rm_height = "4";
    job.m_rm_offset = "2";
    job.m_orient = {90, 0, 0};

    ASSERT_EQ(run_job(job, tpl).status.job_status, "END");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    const std::vector<page_facts> pages = read_pages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    // The first card is turned by 90 degrees within its place: its box is 100 wide and 240.94 high.
    expect_card(pages[0], 0, 0, 0, 100, 240.94);
    expect_card(pages[0], 1, 240.94 + 14.17, 0, 240.94, 100);
    // The row's marks lie beside the row, not turned with its first card: x -17.01 and 751.18 + 5.67.
    std::vector<double> left_edges;
    for (const painted_path& p : pages[0].paths) {
        if (p.op == "f" && p.points.size() == 4) {
            left_edges.push_back(std::min(p.points[0].first, p.points[2].first));
            EXPECT_TRUE(near(std::min(p.points[0].second, p.points[2].second), 0));
        }
    }
    ASSERT_EQ(left_edges.size(), 2u);
    EXPECT_TRUE(near(left_edges[0], -17.01));
    EXPECT_TRUE(near(left_edges[1], 756.85));
}

// Every row of cards on a sheet has its pair of marks, drawn where a full sheet has them, also when the run
// leaves the last sheet partly filled from a start corner on the right, where no card reaches the first
// column.
TEST(RunPdf, APartlyFilledRowKeepsItsRegistrationMarks) {
    const std::string tpl = template_pdf("row_marks/card.pdf", {{100, 50}});
    mergix::job_snapshot job = plain_job();
    job.m_layout = true;
    job.m_cols = "3";
    job.m_rows = "2";
    job.m_cardx = "100";
    job.m_cardy = "50";
    job.m_gutterx = "10";
    job.m_guttery = "10";
    job.m_marginl = "30";
    job.m_marginb = "10";
    job.m_sheetx = "400";
    job.m_sheety = "200";
    job.m_reg_mark = "Rectangle";
    job.m_rm_align = "Design Bottom";
    job.m_rm_width = "4";
    job.m_rm_height = "4";
    job.m_rm_offset = "2";
    job.m_orient = std::vector<int>(6, 0);
    // The left edge and foot of each mark on the first page.
    const auto marks = [&] {
        std::set<std::pair<double, double>> out;
        const std::vector<page_facts> pages = read_pages(in_folder(tpl, "card_variable.pdf"));
        for (const painted_path& p : pages.at(0).paths) {
            if (p.op == "f" && p.points.size() == 4) {
                out.insert({std::round(std::min(p.points[0].first, p.points[2].first) * 100) / 100,
                            std::round(std::min(p.points[0].second, p.points[2].second) * 100) / 100});
            }
        }
        return out;
    };
    job.m_pg_qty = "6";
    ASSERT_EQ(run_job(job, tpl).status.job_status, "END");
    const std::set<std::pair<double, double>> full = marks();
    ASSERT_EQ(full.size(), 4u);
    const auto row = [&](double foot) {
        std::set<std::pair<double, double>> out;
        std::copy_if(full.begin(), full.end(), std::inserter(out, out.end()),
                     [&](const auto& m) { return m.second == foot; });
        return out;
    };
    const struct {
        const char *start, *order, *qty;
        std::set<std::pair<double, double>> expected;
    } cases[] = {
        {"BR", "Row Wise", "2", row(10)},
        {"TR", "Row Wise", "1", row(70)},
        {"BR", "Column Wise", "4", full},
        {"TL", "Column Wise", "1", row(70)},
    };
    for (const auto& c : cases) {
        job.m_start = c.start;
        job.m_colrow = c.order;
        job.m_pg_qty = c.qty;
        ASSERT_EQ(run_job(job, tpl).status.job_status, "END") << c.start << c.order;
        EXPECT_EQ(marks(), c.expected) << c.start << " " << c.order << " " << c.qty;
    }
}

TEST(RunPdf, PageRowsStepThroughTheTemplate) {
    const std::string tpl = template_pdf("card.pdf", {{200, 100}, {150, 150}, {100, 200}});
    mergix::job_snapshot job = plain_job();
    job.m_pg_no = "All";
    add_row(job, text_row("10", "30", "A"));
    add_row(job, {"Next Page", "", "", "", "", "", "", ""});
    add_row(job, text_row("10", "30", "B"));
    add_row(job, {"Next Page", "", "", "", "", "", "", "3"});
    add_row(job, text_row("10", "30", "C"));
    add_row(job, {"Add Pages", "", "", "", "", "", "", "1-4"});

    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "card_variable.pdf created with 1 errors. Please check error.txt for details.");
    EXPECT_EQ(lines_of(in_folder(tpl, "error.txt")),
              QStringList{"Card 1 : Page : 4 of PDF card.pdf not found"});
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    const std::vector<page_facts> pages = read_pages(pdf);
    const std::vector<pdf::Size> sizes = {{200, 100}, {150, 150}, {100, 200},
                                          {200, 100}, {150, 150}, {100, 200}};
    ASSERT_EQ(pages.size(), sizes.size());
    const char* texts[] = {"A P1", "B P2", "C P3", "P1", "P2", "P3"};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(pages[i].width, sizes[i].w) << i;
        EXPECT_EQ(pages[i].height, sizes[i].h) << i;
        EXPECT_TRUE(pages[i].balanced) << i;
        ASSERT_EQ(pages[i].forms.size(), 1u) << i;
        expect_card(pages[i], 0, 0, 0, sizes[i].w, sizes[i].h);
        EXPECT_EQ(pdftest::page_text(pdf, static_cast<int>(i) + 1), texts[i]);
    }
}

// An "Add Pages" range that reaches past the template adds the pages it has and tells the rest in one line,
// however far the range reaches: a range to the largest number ends, and error.txt stays small. A page
// number past the range of int is held to its end.
TEST(RunPdf, AddPagesPastTheTemplateIsOneLine) {
    const std::string tpl = template_pdf("add_pages_past/card.pdf", {{200, 100}, {150, 150}});
    const struct {
        const char* cell;
        int pages; // output pages: the card's page and the pages added
        QStringList log;
    } cases[] = {
        {"2-3", 2, {"Card 1 : Page : 3 of PDF card.pdf not found"}},
        {"1-300000", 3, {"Card 1 : Pages : 3 to 300000 of PDF card.pdf not found"}},
        {"2-99999999999", 2, {"Card 1 : Pages : 3 to 2147483648 of PDF card.pdf not found"}},
        {"99999999999", 1, {"Card 1 : Page : 2147483648 of PDF card.pdf not found"}},
        {"0-1", 2, {"Card 1 : Page : 0 of PDF card.pdf not found"}},
        {"2-Last", 2, {}},
    };
    for (const auto& c : cases) {
        mergix::job_snapshot job = plain_job();
        add_row(job, text_row("10", "30", "A"));
        add_row(job, {"Add Pages", "", "", "", "", "", "", c.cell});
        const run_outcome out = run_job(job, tpl);
        EXPECT_EQ(out.status.job_status, "END") << c.cell;
        EXPECT_EQ(out.status.error_count, c.log.size()) << c.cell;
        EXPECT_EQ(lines_of(in_folder(tpl, "error.txt")), c.log) << c.cell;
        const std::string pdf = in_folder(tpl, "card_variable.pdf");
        ASSERT_TRUE(pdftest::qpdf_clean(pdf)) << c.cell;
        EXPECT_EQ(read_pages(pdf).size(), static_cast<std::size_t>(c.pages)) << c.cell;
    }
}

TEST(RunPdf, UnpairedClipRowsKeepTheCardsInPlace) {
    const std::string tpl = template_pdf("card.pdf", {{100, 50}});
    mergix::job_snapshot job = plain_job();
    job.m_layout = true;
    job.m_pg_qty = "3";
    job.m_cols = "3";
    job.m_sheetx = "300";
    job.m_sheety = "50";
    job.m_orient = std::vector<int>(3, 0);
    add_row(job, {"End Clip"});
    add_row(job, {"Start Clip"});
    add_row(job, {"Set Clip"});
    add_row(job, {"H_Start Clip"});
    add_row(job, text_row("5", "5", "x"));

    ASSERT_EQ(run_job(job, tpl).status.job_status, "END");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    const std::vector<page_facts> pages = read_pages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].balanced);
    for (std::size_t i = 0; i < 3; ++i) {
        expect_card(pages[0], i, 100.0 * i, 0, 100, 50);
    }
}

// Every type of the catalogue has its writer or is a step of the run: none is "not available"; a type the
// catalogue does not know is passed over.
TEST(RunPdf, EveryCatalogueTypeIsDrawnOrHandled) {
    const std::string tpl = template_pdf("card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = "2";
    for (const QString& type : mergix::element_catalogue()) {
        if (type != "Next Page" && type != "Add Pages") {
            const bool placed = type.startsWith("PDF") && type != "PDF 417";
            add_row(job, {type, "10", "10", "", "", "20", "20", placed ? "card.pdf(1)" : "12"});
        }
    }
    add_row(job, {"Text ", "0", "0", "", "", "", "", "ignored"});
    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.status.job_status, "END") << out.message.toStdString();
    for (const QString& line : lines_of(in_folder(tpl, "error.txt"))) {
        EXPECT_FALSE(line.contains("not available")) << line.toStdString();
    }
    EXPECT_TRUE(pdftest::qpdf_clean(in_folder(tpl, "card_variable.pdf")));
}

// A "Q_Paper" row of a stored job, which no writer draws, is one problem line of the run, on a card row
// and on a sheet-level row alike.
TEST(RunPdf, AQPaperRowIsOneProblemLinePerRun) {
    const std::string tpl = template_pdf("qpaper/card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = "3";
    job.m_sheetx = "200";
    job.m_sheety = "100";
    add_row(job, {"Q_Paper", "10", "10", "LT", "0", "30", "4", "a", "DejaVu Sans", "10,L", "0 0 0 1"});
    add_row(job, {"H_Q_Paper", "10", "10", "LT", "0", "30", "4", "a", "DejaVu Sans", "10,L", "0 0 0 1"});
    add_row(job, text_row("10", "50", "b"));
    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "card_variable.pdf created with 1 errors. Please check error.txt for details.");
    EXPECT_EQ(lines_of(in_folder(tpl, "error.txt")), QStringList{"Card 1 : Q_Paper not available"});
}

// A Text Fill or Text Repeat that would ask for more glyphs than a row can show, more rows than a page can
// hold or more glyphs in all than a page can show is a problem line; the run stays quick and the file
// readable.
TEST(RunPdf, TextFillAndRepeatBeyondTheirBoundsAreProblemLines) {
    const std::string tpl = template_pdf("fill_bound/card.pdf", {{600, 800}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    add_row(job, {"Text Fill", "0", "0", "LB", "0", "600", "800", "ab", "DejaVu Sans", "0.01", "0 0 0 1"});
    add_row(job, {"Text Repeat", "0", "0", "LB", "0", "600", "10", "ab", "DejaVu Sans", "0.01", "0 0 0 1"});
    add_row(job, {"Text Repeat", "0", "0", "LB", "0", "1", "1e", "ab", "DejaVu Sans", "10,0.001", "0 0 0 1"});
    add_row(job, {"Text Fill", "0", "700", "LB", "0", "100", "20", "fill", "DejaVu Sans", "12", "0 0 0 1"});
    add_row(job,
            {"Text Repeat", "0", "600", "LB", "0", "1", "200000", "r", "DejaVu Sans", "10,0.001", "0 0 0 1"});
    // Rows of some 4,800 characters each, 50,000 of them: each row is short enough, the whole is not.
    add_row(job, {"Text Fill", "0", "0", "LB", "0", "600", "10000", "ab", "DejaVu Sans", "0.2", "0 0 0 1"});
    add_row(job, {"Text Repeat", "0", "0", "LB", "0", "600", "50000", "ab", "DejaVu Sans", "0.2", "0 0 0 1"});

    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "card_variable.pdf created with 5 errors. Please check error.txt for details.");
    EXPECT_EQ(lines_of(in_folder(tpl, "error.txt")),
              QStringList({"Card 1 Line 1 : Not drawn as set: a row of more than 10000 characters",
                           "Card 1 Line 2 : Not drawn as set: a row of more than 10000 characters",
                           "Card 1 Line 5 : Rows cut to 100000",
                           "Card 1 Line 6 : Not drawn as set: more than 1000000 characters in all",
                           "Card 1 Line 7 : Not drawn as set: more than 1000000 characters in all"}));
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    EXPECT_NE(pdftest::page_text(pdf, 1).find("fill"), std::string::npos);
}

// A template whose header is damaged, which qpdf reads all the same, is run like any other.
TEST(RunPdf, ATemplateWithoutItsHeaderRuns) {
    const std::string tpl = template_pdf("no_header/card.pdf", {{200, 100}});
    QFile file(QString::fromStdString(tpl));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("%PDF-"));
    bytes.replace(0, 5, "%XYZ-");
    file.seek(0);
    file.write(bytes);
    file.close();
    mergix::job_snapshot job = plain_job();
    add_row(job, text_row("10", "20", "x"));
    EXPECT_EQ(run_job(job, tpl).message,
              "card_variable.pdf created. The file card.pdf was damaged and has been repaired.");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    EXPECT_TRUE(pdftest::qpdf_clean(pdf));
    EXPECT_EQ(pdftest::page_text(pdf, 1), "x P1");
}

// A run killed midway leaves its unfinished output hidden beside the template; the next run there removes
// it, but never the file another run is still writing.
TEST(RunPdf, TheNextRunRemovesWhatAKilledRunLeft) {
    const std::string tpl = template_pdf("killed/card.pdf", {{200, 100}});
    const QString folder = folder_of(tpl);
    const auto left_over = [&] {
        return QDir(folder).entryList({".card_variable.pdf.mergix-tmp-??????"}, QDir::Files | QDir::Hidden);
    };
    for (const QString& earlier : left_over()) {
        QFile::remove(folder + "/" + earlier);
    }
    mergix::job_snapshot big = plain_job();
    big.m_place_template = false;
    big.m_pg_qty = "10000000";
    add_row(big, text_row("10", "20", "killed midway"));
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        static_cast<void>(run_job(big, tpl));
        _exit(0);
    }
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000 &&
           (left_over().isEmpty() || QFileInfo(folder + "/" + left_over().first()).size() < 100000)) {
        QThread::msleep(20);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(left_over().size(), 1);

    // Another run's file, held as a run holds the one it writes.
    const QString held = folder + "/.card_variable.pdf.mergix-tmp-Held01";
    const int fd = ::open(QFile::encodeName(held).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    mergix::job_snapshot small = plain_job();
    small.m_place_template = false;
    add_row(small, text_row("10", "20", "again"));
    EXPECT_EQ(run_job(small, tpl).message, "card_variable.pdf created.");
    EXPECT_EQ(left_over(), QStringList{".card_variable.pdf.mergix-tmp-Held01"});
    EXPECT_EQ(pdftest::page_text(in_folder(tpl, "card_variable.pdf"), 1), "again");
    ::close(fd);
    QFile::remove(held);
}

TEST(RunPdf, RefusalsLeaveNoFiles) {
    const std::string tpl = template_pdf("card.pdf", {{200, 100}});
    struct row {
        std::function<void(mergix::job_snapshot&)> change;
        const char* message;
    };
    const std::vector<row> table = {
        {[](mergix::job_snapshot& j) {
             j.m_layout = true;
             j.m_sheetx = j.m_sheety = "100";
             add_row(j, {"next page"});
         },
         "Next Page type not allowed in Layout Generation"},
        {[](mergix::job_snapshot& j) { j.m_pg_qty = "0.5"; }, "Quantity not specified."},
        {[](mergix::job_snapshot& j) { j.m_pg_qty = ""; }, "Quantity not specified."},
        // Counts past the range of numbers are named as such, not as missing or below 1.
        {[](mergix::job_snapshot& j) { j.m_pg_qty = QString(400, '9'); },
         "Qty is beyond the range of numbers."},
        {[](mergix::job_snapshot& j) { j.m_multiples = QString(400, '9'); },
         "Multiples of is beyond the range of numbers."},
        {[](mergix::job_snapshot& j) { j.m_qty_per_file = "-" + QString(400, '9'); },
         "Qty / File is beyond the range of numbers."},
        // Outer cut marks of a grid far past any sheet would be drawn until the memory ran out.
        {[](mergix::job_snapshot& j) {
             j.m_layout = true;
             j.m_sheetx = j.m_sheety = j.m_cardx = j.m_cardy = "100";
             j.m_cols = j.m_rows = "30000";
             j.m_reg_mark = "Outer Cut";
         },
         "Columns 30000 and Rows 30000 make 900000000 card places on a sheet; Outer Cut marks are drawn for "
         "at most 100000."},
        // Cut and stack rounds the quantity up to whole sheets: a page of blanks for every place.
        {[](mergix::job_snapshot& j) {
             j.m_cut_stack = true;
             j.m_pg_qty = "10";
             j.m_cols = "30000";
             j.m_rows = "4";
         },
         "Columns 30000 and Rows 4 make 120000 card places on a sheet; Cut and Stack numbers at most "
         "100000."},
        // A running number past the largest the numbering holds would print that one on every card after.
        {[](mergix::job_snapshot& j) { j.m_num_start = "12345678901234567"; },
         "Start 12345678901234567 is past the largest number the numbering holds, 9000000000000000."},
        {[](mergix::job_snapshot& j) {
             j.m_num_start = "8999999999999999";
             j.m_pg_qty = "3";
         },
         "The numbers from Start 8999999999999999 by Skip 1 reach 9000000000000001, past the largest number "
         "the numbering holds, 9000000000000000."},
        {[](mergix::job_snapshot& j) {
             j.m_num_start = "-8999999999999990";
             j.m_skip = "-5";
             j.m_pg_qty = "4";
         },
         "The numbers from Start -8999999999999990 by Skip -5 reach -9000000000000005, past the largest "
         "number "
         "the numbering holds, 9000000000000000."},
    };
    for (const row& r : table) {
        mergix::job_snapshot job = plain_job();
        r.change(job);
        const run_outcome out = run_job(job, tpl);
        EXPECT_EQ(out.status.job_status, "ERROR");
        EXPECT_EQ(out.message, r.message);
        EXPECT_FALSE(exists(in_folder(tpl, "error.txt")));
        EXPECT_FALSE(exists(in_folder(tpl, "card_variable.pdf")));
    }
}

TEST(RunPdf, FailuresEndWithErrorAndDiscardTheOutput) {
    // The output's name is taken by a folder: the file cannot be written.
    const std::string tpl = template_pdf("card.pdf", {{200, 100}});
    QDir().mkpath(folder_of(tpl) + "/card_variable.pdf");
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = "2";
    add_row(job, {"Text", "10", "50", "L", "0", "", "", "negative", "DejaVu Sans", "-5", "0 0 0 1"});
    run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.status.job_status, "ERROR");
    EXPECT_TRUE(out.message.contains("card_variable.pdf")) << out.message.toStdString();
    EXPECT_EQ(lines_of(in_folder(tpl, "error.txt")).size(), 2); // closed, with its lines
    EXPECT_EQ(QDir(folder_of(tpl)).entryList({"*.pdf*"}, QDir::Files), QStringList{"card.pdf"});

    // A missing "PDF Function" file: its line in error.txt, no output.
    const std::string tpl2 = template_pdf("second/card.pdf", {{200, 100}});
    job = plain_job();
    add_row(job, {"PDF Function", "0", "0", "", "", "", "", "form.pdf(2)"});
    out = run_job(job, tpl2);
    EXPECT_EQ(out.status.job_status, "ERROR");
    EXPECT_EQ(out.message, "PDF form.pdf not found");
    EXPECT_EQ(lines_of(in_folder(tpl2, "error.txt")), QStringList{"Card 0 : PDF form.pdf not found"});
    EXPECT_FALSE(exists(in_folder(tpl2, "card_variable.pdf")));
    // One that is a link, and a template that is one: neither is followed.
    const std::string form = in_folder(tpl2, "form.pdf"), linked = in_folder(tpl2, "linked.pdf");
    std::filesystem::remove(form);
    std::filesystem::remove(linked);
    std::filesystem::create_symlink("card.pdf", form);
    std::filesystem::create_symlink("card.pdf", linked);
    out = run_job(job, tpl2);
    const QString link = " not found (it is a link, which is not followed)";
    EXPECT_EQ(out.message, "PDF form.pdf" + link);
    EXPECT_EQ(lines_of(in_folder(tpl2, "error.txt")), QStringList{"Card 0 : PDF form.pdf" + link});
    out = run_job(plain_job(), linked);
    EXPECT_EQ(out.message, "Template linked.pdf" + link + ".");
    EXPECT_FALSE(exists(in_folder(tpl2, "card_variable.pdf")));
    EXPECT_FALSE(exists(in_folder(tpl2, "linked_variable.pdf")));
    std::filesystem::remove(form);
    std::filesystem::remove(linked);

    // A template page the template does not have.
    job = plain_job();
    job.m_pg_no = "5";
    out = run_job(job, tpl2);
    EXPECT_EQ(out.message, "Page 5 of card.pdf not found");
    EXPECT_FALSE(exists(in_folder(tpl2, "card_variable.pdf")));
}

TEST(RunPdf, OldErrorLogIsReplacedAndTheCacheServesEveryFile) {
    const std::string tpl = template_pdf("card.pdf", {{200, 100}});
    template_pdf("logo.pdf", {{100, 200}, {50, 50}, {300, 100}});
    {
        QFile old(QString::fromStdString(in_folder(tpl, "error.txt")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("Card 9 : from an earlier run\n");
    }
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = "2";
    job.m_qty_per_file = "1";
    add_row(job, {"PDF Function", "0", "0", "", "", "", "", "logo.pdf(3)"});
    const run_outcome out = run_job(job, tpl);
    // The cache is built for each of the two files, and each places page 3 at its own size.
    EXPECT_EQ(out.message, "card_variable_1.pdf created.");
    EXPECT_TRUE(lines_of(in_folder(tpl, "error.txt")).isEmpty());
    for (const char* file : {"card_variable_1.pdf", "card_variable_2.pdf"}) {
        EXPECT_TRUE(pdftest::qpdf_clean(in_folder(tpl, file)));
        const std::vector<page_facts> pages = read_pages(in_folder(tpl, file));
        ASSERT_EQ(pages.size(), 1u);
        ASSERT_EQ(pages[0].forms.size(), 2u);
        expect_card(pages[0], 1, 0, 0, 300, 100);
    }
}

TEST(RunPdf, SpotColoursAreRegisteredInEveryOutputFile) {
    const std::string tpl = template_pdf("card.pdf", {{200, 100}});
    const QString spot_file = folder_of(tpl) + "/spot.txt";
    {
        QFile spot(spot_file);
        ASSERT_TRUE(spot.open(QIODevice::WriteOnly));
        spot.write("Gold|1-0 .2 .8 .1\r\n");
    }
    mergix::job_snapshot job = plain_job();
    job.spot_file = spot_file;
    job.m_pg_qty = "2";
    job.m_qty_per_file = "1";
    add_row(job,
            {"Text", "20", "40", "L", "0", "", "", "GOLD", "DejaVu Sans", "20", "S-Gold,None,0,100,100,0"});

    ASSERT_EQ(run_job(job, tpl).status.job_status, "END");
    for (const char* name : {"card_variable_1.pdf", "card_variable_2.pdf"}) {
        const std::string pdf = in_folder(tpl, name);
        ASSERT_TRUE(pdftest::qpdf_clean(pdf));
        const std::string qdf = pdftest::qdf_text(pdf);
        EXPECT_NE(qdf.find("/DeviceN"), std::string::npos) << name;
        EXPECT_NE(qdf.find("/Gold"), std::string::npos) << name;
    }
}

TEST(RunPdf, CardCutMarksAndCrossHairs) {
    const std::string tpl = template_pdf("card.pdf", {{100, 50}});
    mergix::job_snapshot job = plain_job();
    job.m_cardx = "100";
    job.m_cardy = "50";
    job.m_bleed = "5";
    job.m_rm_offset = "2";
    job.m_rm_width = "10";
    job.m_rm_height = "6";
    job.m_reg_mark = "Cut Marks";
    ASSERT_EQ(run_job(job, tpl).status.job_status, "END");
    std::vector<page_facts> pages = read_pages(in_folder(tpl, "card_variable.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(has_segment(pages[0], -2, 5, -12, 5));    // left, lower trim line
    EXPECT_TRUE(has_segment(pages[0], 102, 45, 112, 45)); // right, upper trim line
    EXPECT_TRUE(has_segment(pages[0], 5, 52, 5, 62));     // top
    EXPECT_TRUE(has_segment(pages[0], 95, -2, 95, -12));  // bottom

    const std::string tpl2 = template_pdf("cross/card.pdf", {{100, 50}});
    job.m_layout = true;
    job.m_sheetx = "200";
    job.m_sheety = "100";
    job.m_marginl = "20";
    job.m_marginb = "10";
    job.m_orient = {0};
    job.m_reg_mark = "Cross Hair";
    job.m_rm_align = "Design Top";
    ASSERT_EQ(run_job(job, tpl2).status.job_status, "END");
    pages = read_pages(in_folder(tpl2, "card_variable.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(has_segment(pages[0], 20 - 12, 60, 20 - 2, 60));
    EXPECT_TRUE(has_segment(pages[0], 20 - 7, 57, 20 - 7, 63));
    EXPECT_TRUE(has_segment(pages[0], 20 + 102, 60, 20 + 112, 60));
}

TEST(RunPdf, FilterNumbersAndSheetLevelRows) {
    const std::string tpl = template_pdf("card.pdf", {{100, 50}});
    mergix::job_snapshot job = plain_job();
    job.m_layout = true;
    job.m_cols = "2";
    job.m_sheetx = "200";
    job.m_sheety = "80";
    job.m_orient = {0, 0};
    job.m_num_start = "100";
    job.m_pg_qty = "5";
    job.m_filter = "[name]<>C";
    job.m_place_template = false;
    job.records = names({{"A", "1"}, {"B", "1"}, {"C", "1"}, {"D", "1"}, {"E", "1"}});
    add_row(job, {"H_Text", "10", "65", "L", "0", "", "", "S[$page]", "DejaVu Sans", "10", "0 0 0 1"});
    add_row(job, text_row("10", "20", "[name][$number]c[$col]"));

    ASSERT_EQ(run_job(job, tpl).status.job_status, "END");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    ASSERT_EQ(read_pages(pdf).size(), 2u);
    // C is filtered out but has used its number.
    EXPECT_EQ(pdftest::page_text(pdf, 1), "S1 A100c1 B101c2");
    EXPECT_EQ(pdftest::page_text(pdf, 2), "S2 D103c1 E104c2");
}

// What stands at error.txt and cannot be the log, or cannot be deleted, refuses the run in the words of
// what it is, and stays: a folder, a named pipe (whose open would wait for a reader for ever), another
// user's pipe, and another user's log in a shared folder with the sticky bit, for a user who is not root.
// Each run is a child's, so that one that waits is told as hung.
TEST(RunPdf, AnErrorLogThatCannotBeDeletedRefusesTheRunInTheWordsOfWhatStandsThere) {
    namespace fs = std::filesystem;
    // Under /tmp, which any user may pass through: the test's own folder may be closed to others.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    chmod(QFile::encodeName(root.path()).constData(), 0755);
    const std::string tpl = template_pdf("log_kept/card.pdf", {{200, 100}});
    struct kept {
        const char* what;
        std::function<void(const std::string& log)> plant;
        bool as_another_user;
        const char* why;
    };
    const kept cases[] = {
        {"a folder", [](const std::string& log) { fs::create_directories(log + "/kept"); }, false,
         "a folder has that name"},
        {"a named pipe", [](const std::string& log) { ASSERT_EQ(mkfifo(log.c_str(), 0644), 0); }, false,
         "it is a pipe or a device, not a file"},
        {"another user's named pipe",
         [](const std::string& log) {
             ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
             ASSERT_EQ(chown(log.c_str(), 65534, 65534), 0);
         },
         false, "it is a pipe or a device, not a file"},
        {"another user's log in a sticky folder",
         [](const std::string& log) {
             std::ofstream(log, std::ios::binary) << "the other user's problems";
             ASSERT_EQ(chown(log.c_str(), 65534, 65534), 0);
         },
         true, "permission denied"},
    };
    int n = 0;
    for (const kept& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = root.path().toStdString() + "/" + std::to_string(++n);
        fs::create_directories(folder);
        ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
        fs::copy_file(tpl, folder + "/card.pdf");
        const std::string log = folder + "/error.txt";
        c.plant(log);
        const fs::file_status before = fs::symlink_status(log);
        const mergix_test::child_outcome run = mergix_test::run_in_child(
            [&] {
                if (c.as_another_user && geteuid() == 0 &&
                    (setgroups(0, nullptr) != 0 || setgid(65533) != 0 || setuid(65533) != 0)) {
                    return std::string("no other user");
                }
                const run_outcome out = run_job(plain_job(), folder + "/card.pdf");
                return out.status.job_status.toStdString() + ": " + out.message.toStdString();
            },
            30);
        ASSERT_EQ(run.how, mergix_test::child_outcome::ended);
        EXPECT_EQ(run.output, std::string("ERROR: Unable to delete existing error.txt : ") + c.why + ".");
        EXPECT_EQ(fs::symlink_status(log).type(), before.type());
        EXPECT_FALSE(exists(folder + "/card_variable.pdf"));
        if (c.as_another_user) {
            EXPECT_EQ(pdftest::read_file(log), "the other user's problems");
        }
    }
}

// Two copies of the program on one template folder: the log that copy A's message points to stays while
// copy B's clean run ends, however their runs follow each other; once A is gone, a clean run of B's removes
// it as the last run's log. Each copy is a process of its own, run as the designer's window runs it.
TEST(RunPdf, AnotherCopysCleanRunLeavesTheLogThisCopysMessagePointsTo) {
    namespace fs = std::filesystem;
    const std::string tpl = template_pdf("two_copies/card.pdf", {{200, 100}});
    const std::string log = in_folder(tpl, "error.txt");
    mergix::job_snapshot failing = plain_job();
    add_row(failing,
            {"Add Pages", "", "", "", "", "", "", "1-4"}); // the template has one page: a problem line
    const QStringList problems{"Card 1 : Pages : 2 to 4 of PDF card.pdf not found"};

    int told[2];
    int release[2];
    ASSERT_EQ(pipe(told), 0);
    ASSERT_EQ(pipe(release), 0);
    std::fflush(nullptr);
    const pid_t a = fork();
    if (a == 0) {
        close(told[0]);
        close(release[1]);
        const std::string message = run_as_the_window(failing, tpl).message.toStdString();
        static_cast<void>(write(told[1], message.data(), message.size()));
        close(told[1]);
        char end = 0;
        static_cast<void>(read(release[0], &end, 1)); // copy A stays open with its message
        _exit(0);
    }
    close(told[1]);
    close(release[0]);
    std::string message(200, '\0');
    const ssize_t got = read(told[0], message.data(), message.size());
    close(told[0]);
    message.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    EXPECT_EQ(message, "card_variable.pdf created with 1 errors. Please check error.txt for details.");
    EXPECT_EQ(lines_of(log), problems);

    const auto copy_b = [&] {
        return mergix_test::run_in_child(
            [&] { return run_as_the_window(plain_job(), tpl).message.toStdString(); }, 60);
    };
    const mergix_test::child_outcome b = copy_b();
    EXPECT_EQ(b.output, "card_variable.pdf created.");
    EXPECT_EQ(lines_of(log), problems);
    for (const auto& entry : fs::directory_iterator(fs::path(tpl).parent_path())) {
        EXPECT_EQ(entry.path().filename().string().find(".mergix-tmp-"), std::string::npos)
            << entry.path().filename();
    }

    ASSERT_EQ(write(release[1], "x", 1), 1);
    close(release[1]);
    int status = 0;
    ASSERT_EQ(waitpid(a, &status, 0), a);
    EXPECT_EQ(copy_b().output, "card_variable.pdf created.");
    EXPECT_FALSE(fs::exists(log));
}

// An output name that is a link (to a proof kept elsewhere) or a read-only file is not written over: the run
// ends with the reason and the file it names is as it was.
TEST(RunPdf, AnOutputNameThatIsALinkOrAReadOnlyFileIsNotWrittenOver) {
    namespace fs = std::filesystem;
    const std::string tpl = template_pdf("kept/card.pdf", {{200, 100}});
    const std::string out = in_folder(tpl, "card_variable.pdf");
    const std::string proof = mergix_test::output_path("elsewhere/proof.pdf");
    fs::create_directories(fs::path(proof).parent_path());
    struct kept {
        const char* what;
        std::function<void()> make;
        std::string why;
    };
    const kept cases[] = {
        {"a link to a file elsewhere", [&] { fs::create_symlink(proof, out); }, "it is a link to " + proof},
        {"a read-only file",
         [&] {
             fs::copy_file(proof, out);
             fs::permissions(out, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         "the file is read-only"},
    };
    for (const kept& c : cases) {
        fs::remove_all(out); // the link, not what it leads to
        std::ofstream(proof, std::ios::binary) << "approved proof";
        c.make();
        const run_outcome r = run_job(plain_job(), tpl);
        EXPECT_EQ(r.status.job_status, "ERROR") << c.what;
        EXPECT_EQ(r.message.toStdString(), "Unable to create " + out + " : " + c.why + ".") << c.what;
        EXPECT_EQ(pdftest::read_file(out), "approved proof") << c.what;
        EXPECT_EQ(pdftest::read_file(proof), "approved proof") << c.what;
        for (const auto& entry : fs::directory_iterator(fs::path(out).parent_path())) {
            EXPECT_EQ(entry.path().filename().string().find(".mergix-tmp-"), std::string::npos) << c.what;
        }
    }
}

// A template's and a data file's names that together with "_variable.pdf" pass the file system's limit of
// 255 bytes end the run at its start with the reason, not after every record is drawn; so does the name of
// a later file of a run split into files.
TEST(RunPdf, AnOutputNamePastTheFileSystemsLimitEndsTheRunAtItsStart) {
    const std::string tpl = template_pdf("long/card.pdf", {{200, 100}});
    const std::string data = in_folder(tpl, QString(240, 'd') + ".txt");
    std::ofstream(data, std::ios::binary) << "Name\r\nAna\r\nBo\r\n";
    mergix::job_snapshot job = plain_job();
    job.records.field_names = {"Name"};
    job.records.rows = {{"Ana"}, {"Bo"}};
    add_row(job, text_row("10", "10", "[Name]"));
    const run_outcome r = run_job(job, tpl, QString::fromStdString(data));
    const std::string out = folder_of(tpl).toStdString() + "/card_" + std::string(240, 'd') + "_variable.pdf";
    EXPECT_EQ(r.status.job_status, "ERROR");
    EXPECT_EQ(r.message.toStdString(), "Unable to create " + out + " : the name is too long.");
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(tpl).parent_path())) {
        EXPECT_EQ(entry.path().filename().string().find(".mergix-tmp-"), std::string::npos);
    }

    // Split into files, the tenth name is one byte longer than the ninth: the run writes none of them.
    const std::string stem = std::string(240, 't');
    std::filesystem::remove_all(mergix_test::output_path("long_split")); // what an earlier run left
    const std::string split_tpl = template_pdf("long_split/" + stem + ".pdf", {{200, 100}});
    job = plain_job();
    job.m_pg_qty = "10";
    job.m_qty_per_file = "1";
    add_row(job, text_row("20", "40", "[$card]"));
    const run_outcome split = run_job(job, split_tpl);
    EXPECT_EQ(split.status.job_status, "ERROR");
    EXPECT_EQ(split.message.toStdString(),
              "Unable to create " + in_folder(split_tpl, QString::fromStdString(stem + "_variable_10.pdf")) +
                  " : the name is too long.");
    EXPECT_FALSE(exists(in_folder(split_tpl, QString::fromStdString(stem + "_variable_1.pdf"))));
}

// A template whose page runs JavaScript as it opens and holds a link that launches /bin/sh, a button that
// submits the form and an attached program: the run draws the page's content alone, so none of them goes
// into the output, and there is nothing to tell.
TEST(RunPdf, ATemplatesActionsAndEmbeddedFilesStayOutOfTheOutput) {
    const std::string tpl = mergix_test::output_path("template_actions/card.pdf");
    std::filesystem::create_directories(std::filesystem::path(tpl).parent_path());
    pdftest::write_raw_pdf(
        tpl, {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R] >> "
              "/OpenAction << /S /JavaScript /JS (app.alert\\(1\\)) >> >>",
              "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R "
              "/AA << /O << /S /JavaScript /JS (app.alert\\(2\\)) >> >> /Annots [5 0 R 6 0 R 7 0 R] >>",
              pdftest::stream("0 0 1 rg 10 10 50 50 re f"),
              "<< /Type /Annot /Subtype /Link /Rect [20 60 120 80] /A << /S /Launch /F (/bin/sh) >> >>",
              "<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (send) /Rect [20 20 60 40] /P 3 0 R "
              "/A << /S /SubmitForm /F << /FS /URL /F (https://example.org/collect) >> >> >>",
              "<< /Type /Annot /Subtype /FileAttachment /Rect [150 20 170 40] "
              "/FS << /Type /Filespec /F (run.exe) /EF << /F 8 0 R >> >> >>",
              pdftest::stream("MZ a program")});
    mergix::job_snapshot job = plain_job();
    add_row(job, text_row("10", "20", "a card"));
    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "card_variable.pdf created.");
    const std::string made = in_folder(tpl, "card_variable.pdf");
    ASSERT_EQ(pdftest::page_text(made, 1), "a card");
    const std::string text =
        pdftest::output_of("qpdf --qdf --object-streams=disable " + pdftest::quoted(made) + " -");
    for (const char* left : {"/JavaScript", "/Launch", "/SubmitForm", "/FileAttachment", "MZ a program"}) {
        EXPECT_EQ(text.find(left), std::string::npos) << left;
    }
}

// An error.txt that is a link is replaced by the run's own log: the file it leads to stays as it was, and a
// link to nothing makes no file where it points.
TEST(RunPdf, AnErrorLogThatIsALinkIsReplacedNotWrittenThrough) {
    namespace fs = std::filesystem;
    const std::string tpl = template_pdf("linked_log/card.pdf", {{200, 100}});
    const std::string log = in_folder(tpl, "error.txt");
    const std::string elsewhere = mergix_test::output_path("elsewhere");
    fs::create_directories(elsewhere);
    mergix::job_snapshot j = plain_job();
    add_row(j, {"Add Pages", "", "", "", "", "", "", "1-4"}); // the template has one page: a problem line
    for (const bool dangling : {false, true}) {
        const std::string kept = elsewhere + "/notes.txt";
        fs::remove(kept);
        fs::remove(log);
        if (!dangling) {
            std::ofstream(kept, std::ios::binary) << "the user's notes";
        }
        fs::create_symlink(kept, log);
        const run_outcome out = run_job(j, tpl);
        EXPECT_EQ(out.status.job_status, "END") << dangling;
        EXPECT_FALSE(fs::is_symlink(log)) << dangling;
        EXPECT_EQ(lines_of(log), QStringList{"Card 1 : Pages : 2 to 4 of PDF card.pdf not found"})
            << dangling;
        EXPECT_EQ(fs::exists(kept), !dangling);
        if (!dangling) {
            EXPECT_EQ(pdftest::read_file(kept), "the user's notes");
        }
    }
}

// A run in a folder it cannot write in says why in the words of every other failed write: on a read-only
// disk, and in a folder the user may not write in (as a user other than root, who may write anywhere). The
// output is begun before error.txt, so that a run refused at its start leaves the last error.txt.
TEST(RunPdf, AnErrorLogThatCannotBeMadeSaysWhy) {
    const std::string tpl = template_pdf("log_refused/card.pdf", {{200, 100}});
    const std::string disk = folder_of(tpl).toStdString() + "/disk";
    std::filesystem::create_directories(disk);
    const auto refusal = [&](const std::string& folder, const std::function<bool()>& fault) {
        std::filesystem::copy_file(tpl, folder + "/card.pdf",
                                   std::filesystem::copy_options::overwrite_existing);
        if (!fault()) {
            return 78;
        }
        const run_outcome out = run_job(plain_job(), folder + "/card.pdf");
        const QString expected =
            QString::fromStdString("Unable to create " + folder + "/card_variable.pdf : ");
        if (out.status.job_status != "ERROR" || !out.message.startsWith(expected) ||
            exists(folder + "/card_variable.pdf")) {
            return 1;
        }
        const QString why = out.message.mid(expected.size());
        return why == "the disk is read-only." ? 10 : why == "permission denied." ? 11 : 2;
    };
    const int read_only = mergix_test::in_small_file_system(disk, "1m", [&] {
        return refusal(disk, [&] {
            return mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        });
    });
    std::fflush(nullptr);
    // Under /tmp, which any user may pass through: the test's own folder may be closed to others.
    QTemporaryDir other_users;
    ASSERT_TRUE(other_users.isValid());
    chmod(QFile::encodeName(other_users.path()).constData(), 0755);
    const std::string closed = other_users.path().toStdString() + "/closed";
    std::filesystem::create_directories(closed);
    const pid_t child = fork();
    if (child == 0) {
        _exit(refusal(closed, [&] {
            return chmod(closed.c_str(), 0555) == 0 &&
                   (geteuid() != 0 ||
                    (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0));
        }));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(closed.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) != 78) {
        EXPECT_EQ(WEXITSTATUS(status), 11);
    }
    if (read_only == mergix_test::no_small_disk) {
        GTEST_SKIP() << "no small file system can be mounted here (no mount namespace)";
    }
    EXPECT_EQ(read_only, 10);
    if (WEXITSTATUS(status) == 78) {
        GTEST_SKIP() << "no user other than root can be taken here";
    }
}

TEST(RunPdf, AFractionalGridStillGetsPages) {
    const std::string tpl = template_pdf("card.pdf", {{100, 50}});
    mergix::job_snapshot job = plain_job();
    job.m_start = "TR";
    job.m_cols = "2.5";
    job.m_pg_qty = "2";
    ASSERT_EQ(run_job(job, tpl).status.job_status, "END");
    EXPECT_EQ(read_pages(in_folder(tpl, "card_variable.pdf")).size(), 2u);
}

// A drawing call of a writer that the engine refuses ends the run like any engine failure: "ERROR" with the
// output's name, the unfinished output discarded.
TEST(RunPdf, ARowTheEngineRefusesIsAProblemLineAndTheRunGoesOn) {
    const std::string tpl = template_pdf("writer_failure/card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = "2";
    add_row(job, text_row("10", "10", "before"));
    add_row(job, {"Text", "10", "50", "L", "0", "", "", "negative", "DejaVu Sans", "-5", "0 0 0 1"});
    add_row(job, text_row("10", "80", "after"));
    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "card_variable.pdf created with 2 errors. Please check error.txt for details.");
    const QStringList log = lines_of(in_folder(tpl, "error.txt"));
    ASSERT_EQ(log.size(), 2);
    for (int card = 1; card <= 2; ++card) {
        EXPECT_TRUE(log.at(card - 1).startsWith(
            QStringLiteral("Card %1 Line 2 : Not drawn as set: a value is out of range").arg(card)))
            << log.at(card - 1).toStdString();
        EXPECT_FALSE(log.at(card - 1).contains("invalid_argument")) << log.at(card - 1).toStdString();
    }
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_EQ(read_pages(pdf).size(), 2u);
    const std::string text = pdftest::page_text(pdf, 2);
    EXPECT_NE(text.find("before"), std::string::npos) << text;
    EXPECT_NE(text.find("after"), std::string::npos) << text;
}

// Names of accented letters with i and j on every card, one with a combining mark after its i (the face
// then draws a dotless i), and the first name again once its letters are in the file: each card's text reads
// back as its record's, and its QR code holds the name.
TEST(RunPdf, AccentedNamesWithDottedLettersReadBackAndTheirCodesDecode) {
    const std::string tpl = template_pdf("dotted_letters/card.pdf", {{200, 100}});
    const QStringList people = {
        QString::fromUtf8("Françoise Ðorđević"), QString::fromUtf8("Ijsbrand Świętokrzyski"),
        QString::fromUtf8("Jiří Nuñez de Cáceres"), QString::fromUtf8("Li\u0301dia Ólafsdóttir"),
        QString::fromUtf8("Françoise Ðorđević")};
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = QString::number(people.size());
    job.records.field_names = {"name"};
    for (const QString& name : people)
        job.records.rows.push_back({name});
    add_row(job, text_row("10", "60", "[name]"));
    add_row(job,
            {"QR Code", "120", "10", "L", "0", "70", "2", "[name]", "DejaVu Sans", "0,0,0", "None,0 0 0 1"});
    const run_outcome out = run_job(job, tpl);
    ASSERT_EQ(out.status.job_status, "END") << out.message.toStdString();
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    for (int i = 0; i < people.size(); ++i) {
        EXPECT_EQ(pdftest::page_text(pdf, i + 1), people[i].toStdString() + " P1") << i;
#ifdef MERGIX_HAVE_ZXING
        // The code alone: 120 to 190 pt from the left, 20 to 90 pt from the top, at 300 dpi.
        const pdftest::Pixmap page = pdftest::render(pdf, i + 1, 300);
        const std::vector<std::uint8_t> gray = mergix_test::gray_levels(page);
        EXPECT_EQ(mergix_test::decode_barcode(gray.data() + 70 * static_cast<std::size_t>(page.width) + 490,
                                              310, 320, page.width),
                  people[i])
            << i;
#endif
    }
}

TEST(RunPdf, TextFunctionsInTextsVariablesAndConditions) {
    const std::string tpl = template_pdf("card.pdf", {{300, 120}});
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = "3";
    job.records = names({{"Ann", "1"}, {"Bob", "2"}, {"Cy", "3"}});
    add_row(job, {"Variable", "share", "", "", "", "", "", "@@format{@@div{[qty]~@@total{qty}}~1~2~r}"});
    add_row(job, text_row("10", "100", "[name] [share] of @@total{qty} @@count_val{qty~>~1}"));
    add_row(job, text_row("10", "85", "@@date{}"));
    add_row(job, text_row("10", "70", "@@in_words{@@sum{[qty]~100}}"));
    QStringList second = text_row("10", "55", "second");
    second.append("@@upper{[name]}=BOB");
    add_row(job, second);
    add_row(job, text_row("10", "40", "@@randomr{1~1~u}@@randomr{1~1~u}"));

    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "card_variable.pdf created with 3 errors. Please check error.txt for details.");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    const std::string today = mergix::today_text().toStdString();
    EXPECT_EQ(pdftest::page_text(pdf, 1), "Ann 0.17 of 6 2 " + today + " One Hundred One 1 P1");
    EXPECT_EQ(pdftest::page_text(pdf, 2), "Bob 0.33 of 6 2 " + today + " One Hundred Two second 1 P1");
    EXPECT_EQ(pdftest::page_text(pdf, 3), "Cy 0.50 of 6 2 " + today + " One Hundred Three 1 P1");
    // The second unique draw of a one-value range finds nothing left on each card.
    QStringList expected;
    for (int card = 1; card <= 3; ++card) {
        expected << QStringLiteral("Card %1 Line 6 : no unique value left for @@randomr{1~1~u}").arg(card);
    }
    EXPECT_EQ(lines_of(in_folder(tpl, "error.txt")), expected);
}

// A "PDF" row on a thousand cards leaves one form of the page in the file; names that are missing or point
// outside the template's folder are problem lines and the run goes on.
TEST(RunPdf, PlacedPdfIsOneFormForEveryCard) {
    const std::string tpl = template_pdf("card.pdf", {{200, 100}});
    template_pdf("logo.pdf", {{100, 200}, {50, 50}});
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = "1000";
    add_row(job, {"PDF", "10", "10", "LB", "0", "40", "", "logo.pdf(2)"});
    add_row(job,
            {"Rectangle", "100", "50", "CC", "30", "40", "20", "", "", "", "0 1 0 0,0 0 0 1,1,100,100,0"});
    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "card_variable.pdf created.");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    const std::string qdf = pdftest::qdf_text(pdf);
    std::size_t forms = 0;
    for (std::size_t at = qdf.find("/Subtype /Form"); at != std::string::npos;
         at = qdf.find("/Subtype /Form", at + 1)) {
        ++forms;
    }
    EXPECT_EQ(forms, 2u); // the template page and the placed page
    const std::vector<page_facts> pages = read_pages(pdf);
    ASSERT_EQ(pages.size(), 1000u);
    expect_card(pages[999], 1, 10, 10, 40, 40);

    // A link is not followed, even to a file of the folder, and a named pipe is not waited on.
    const std::string link = in_folder(tpl, "linked.pdf"), pipe = in_folder(tpl, "pipe.pdf");
    std::filesystem::remove(link);
    std::filesystem::remove(pipe);
    std::filesystem::create_symlink("logo.pdf", link);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    job = plain_job();
    job.m_pg_qty = "2";
    add_row(job, {"PDF", "10", "10", "LB", "0", "40", "", "nope.pdf"});
    add_row(job, {"PDF", "10", "10", "LB", "0", "40", "", "sub/../card.pdf"});
    add_row(job, {"PDF", "10", "10", "LB", "0", "40", "", "logo.pdf(7)"});
    add_row(job, {"PDF", "10", "10", "LB", "0", "40", "", "linked.pdf"});
    add_row(job, {"PDF", "10", "10", "LB", "0", "40", "", "pipe.pdf"});
    const run_outcome bad = run_job(job, tpl);
    EXPECT_EQ(bad.status.job_status, "END");
    QStringList expected;
    for (const int card : {1, 2}) {
        const QString at = QStringLiteral("Card %1 : PDF ").arg(card);
        expected << at + "nope.pdf not found" << at + "sub/../card.pdf not found"
                 << at + "logo.pdf page 7 cannot be placed"
                 << at + "linked.pdf not found (it is a link, which is not followed)"
                 << at + "pipe.pdf not found (it is not a regular file)";
    }
    EXPECT_EQ(lines_of(in_folder(tpl, "error.txt")), expected);
    std::filesystem::remove(pipe);
}

// A different file placed on every record, beside one placed on all: only the file placed last stays open,
// and each output file of a split run still holds one form of each page it shows, each where its row
// puts it, with nothing told.
TEST(RunPdf, ADifferentPlacedFileOnEveryRecordKeepsEachPlacedPage) {
    const std::string tpl = template_pdf("card.pdf", {{200, 100}});
    template_pdf("both.pdf", {{100, 100}, {60, 30}});
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = "5";
    job.m_qty_per_file = "2";
    job.records.field_names = {"file"};
    for (int i = 1; i <= 5; ++i) {
        template_pdf("own" + std::to_string(i) + ".pdf", {{100, 10.0 * i}});
        job.records.rows.push_back({QStringLiteral("own%1.pdf").arg(i)});
    }
    add_row(job, {"PDF", "10", "10", "LB", "0", "50", "", "[file]"});
    add_row(job, {"PDF", "100", "10", "LB", "0", "60", "", "both.pdf(2)"});
    for (int n = 1; n <= 3; ++n) { // left by an earlier test run
        QFile::remove(QString::fromStdString(in_folder(tpl, QStringLiteral("card_variable_%1.pdf").arg(n))));
    }
    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "card_variable_1.pdf created.");
    EXPECT_EQ(lines_of(in_folder(tpl, "error.txt")), QStringList());
    int record = 1;
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const std::string pdf = in_folder(tpl, QStringLiteral("card_variable_%1.pdf").arg(n));
        ASSERT_TRUE(pdftest::qpdf_clean(pdf));
        const std::vector<page_facts> pages = read_pages(pdf);
        const std::string qdf = pdftest::qdf_text(pdf);
        std::size_t forms = 0;
        for (std::size_t at = qdf.find("/Subtype /Form"); at != std::string::npos;
             at = qdf.find("/Subtype /Form", at + 1)) {
            ++forms;
        }
        EXPECT_EQ(forms, 2 + pages.size()); // the template, both.pdf's page and each record's own file
        for (const page_facts& page : pages) {
            expect_card(page, 1, 10, 10, 50, 5.0 * record++);
            expect_card(page, 2, 100, 10, 60, 30);
        }
    }
    EXPECT_EQ(record, 6);
}

// The rows between "Set Clip" and "End Clip" are clipped to the outlines; a "Clip" row without a "Set
// Clip" paints nothing of its own.
TEST(RunPdf, ClipRowsClipTheRowsBetweenThem) {
    const std::string tpl = template_pdf("card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    const QString black = "0 0 0 1,None,0,100,100,0";
    add_row(job, {"Start Clip"});
    add_row(job, {"Clip", "0", "0", "LB", "", "50", "100", "", "", "R"});
    add_row(job, {"Set Clip"});
    add_row(job, {"Rectangle", "0", "0", "LB", "0", "200", "100", "", "", "", black});
    add_row(job, {"End Clip"});
    add_row(job, {"Clip", "150", "50", "CC", "", "30", "30", "360", "", "C"});
    add_row(job, {"Rectangle", "100", "0", "LB", "0", "20", "20", "", "", "", black});
    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "card_variable.pdf created.");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    const pdftest::Pixmap p = pdftest::render(pdf, 1, 72);
    EXPECT_LT(p.gray(25, 50), 60);   // inside the clip
    EXPECT_GT(p.gray(75, 50), 200);  // the same rectangle outside it
    EXPECT_LT(p.gray(110, 90), 60);  // the small rectangle after End Clip
    EXPECT_GT(p.gray(150, 50), 200); // the stray outline is not painted with it
}

// ---------------------------------------------------------------- rows as a run repeats, resolves and paints

namespace {

// The left edges of the words of a page, by their text.
std::map<QString, std::vector<double>> lefts_of(const std::string& pdf, int page) {
    std::map<QString, std::vector<double>> out;
    for (const word& w : words_of(pdf, page)) {
        out[w.text].push_back(w.x);
    }
    for (auto& entry : out) {
        std::sort(entry.second.begin(), entry.second.end());
    }
    return out;
}

bool near_all(const std::vector<double>& got, const std::vector<double>& expected, double tolerance = 0.6) {
    if (got.size() != expected.size()) {
        return false;
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (!near(got[i], expected[i], tolerance)) {
            return false;
        }
    }
    return true;
}

std::string text_of(const std::vector<double>& v) {
    std::string s;
    for (const double x : v) {
        s += std::to_string(x) + " ";
    }
    return s;
}

} // namespace

// A card row's step-and-repeat is the run's: n + 1 repetitions (none below 0), the steps with their sign,
// for every element type. A sheet-level row reaches its writer as written: a text is drawn once, the
// shapes repeat n times with signed steps, the bar codes n times with the sign dropped.
TEST(RunPdf, StepAndRepeatOfCardAndSheetRows) {
    const std::string tpl = template_pdf("repeat/card.pdf", {{400, 200}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    job.m_sheetx = "400";
    job.m_sheety = "200";
    add_row(job, text_row("100+2,-40,0", "20", "a"));
    add_row(job, {"H_Text", "10+3,40,0", "40", "L", "0", "", "", "b", "DejaVu Sans", "10", "0 0 0 1"});
    add_row(job, text_row("10+1.5,40,0", "60", "c"));
    add_row(job, text_row("10+0,5,5", "80", "d"));
    add_row(job, text_row("10+-1,5,5", "100", "e"));
    const QString colour = "None,0 0 0 1,0,100,100,0";
    add_row(job,
            {"Code 39", "20+2,90,0", "150", "LB", "0", "60", "20", "AB", "DejaVu Sans", "8,0,1", colour});
    add_row(job,
            {"H_Code 39", "20+2,-90,0", "120", "LB", "0", "60", "20", "CD", "DejaVu Sans", "8,0,1", colour});
    const QString filled = "0 0 0 1,None,0,100,100,0";
    add_row(job, {"H_Rectangle", "380+3,-30,0", "170", "LB", "0", "10", "10", "", "", "", filled});
    add_row(job, {"Rectangle", "200+1,-30,5", "180", "LB", "0", "5", "5", "", "", "", filled});

    const run_outcome out = run_job(job, tpl);
    ASSERT_EQ(out.message, "card_variable.pdf created.") << out.message.toStdString();
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    std::map<QString, std::vector<double>> at = lefts_of(pdf, 1);
    EXPECT_TRUE(near_all(at["a"], {20, 60, 100})) << text_of(at["a"]);
    EXPECT_TRUE(near_all(at["b"], {10})) << text_of(at["b"]);
    EXPECT_TRUE(near_all(at["c"], {10, 50})) << text_of(at["c"]);
    EXPECT_TRUE(near_all(at["d"], {10})) << text_of(at["d"]);
    EXPECT_EQ(at.count("e"), 0u);
    ASSERT_EQ(at["AB"].size(), 3u);
    ASSERT_EQ(at["CD"].size(), 2u);
    EXPECT_TRUE(near(at["AB"][1] - at["AB"][0], 90, 0.1) && near(at["AB"][2] - at["AB"][1], 90, 0.1));
    EXPECT_TRUE(near(at["CD"][1] - at["CD"][0], 90, 0.1));

    std::vector<std::pair<double, double>> corners;
    const std::vector<page_facts> pages = read_pages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    for (const painted_path& p : pages[0].paths) {
        if (p.op == "f" && !p.points.empty()) {
            double left = p.points[0].first, bottom = p.points[0].second, right = left, top = bottom;
            for (const auto& [x, y] : p.points) {
                left = std::min(left, x);
                bottom = std::min(bottom, y);
                right = std::max(right, x);
                top = std::max(top, y);
            }
            if (near(right - left, top - bottom)) { // the square boxes, not the bars
                corners.emplace_back(left, bottom);
            }
        }
    }
    std::sort(corners.begin(), corners.end());
    const std::vector<std::pair<double, double>> expected = {
        {170, 185}, {200, 180}, {320, 170}, {350, 170}, {380, 170}};
    ASSERT_EQ(corners.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(near(corners[i].first, expected[i].first) && near(corners[i].second, expected[i].second))
            << corners[i].first << " " << corners[i].second;
    }
}

// Copies past the run's bound are cut, on a card row and on a sheet-level row, and each cut is a problem
// line.
TEST(RunPdf, StepAndRepeatCountsAreBoundedWithAProblemLine) {
    const struct {
        const char* x;
        bool sheet_level;
        int copies;
        bool cut;
    } table[] = {
        {"10+999999999999,0,0", false, mergix::generator::max_copies, true},
        {"1+99999999999999999999999999999999999999999,1,1", false, mergix::generator::max_copies, true},
        {"10+9999,0,0", false, mergix::generator::max_copies, false},
        {"1+-5,1,1", false, 0, false},
        {"1+3,2,0", false, 4, false},
        {"10+999999999999,0,0", true, mergix::generator::max_copies, true},
        {"10+3,0,0", true, 3, false},
    };
    int n = 0;
    for (const auto& r : table) {
        const std::string tpl = template_pdf("bound" + std::to_string(++n) + "/card.pdf", {{200, 100}});
        mergix::job_snapshot job = plain_job();
        job.m_place_template = false;
        job.m_sheetx = "200";
        job.m_sheety = "100";
        if (r.sheet_level) {
            add_row(job,
                    {"H_Rectangle", r.x, "20", "LB", "0", "5", "5", "", "", "", "0 0 0 1,None,0,100,100,0"});
        } else {
            add_row(job, text_row(r.x, "20", "x"));
        }
        ASSERT_EQ(run_job(job, tpl).status.job_status, "END") << r.x;
        const page_facts page = read_pages(in_folder(tpl, "card_variable.pdf")).at(0);
        const auto filled = std::count_if(page.paths.begin(), page.paths.end(),
                                          [](const painted_path& p) { return p.op == "f"; });
        EXPECT_EQ(r.sheet_level ? filled : page.text_shows, r.copies) << r.x;
        const QStringList problems = lines_of(in_folder(tpl, "error.txt"));
        EXPECT_EQ(problems, r.cut ? QStringList{"Card 1 Line 1 : Copies cut to 10000"} : QStringList{})
            << r.x;
    }
}

// Serial numbers of ten and more digits, as the start field takes up to thirteen, count on card by card:
// no two cards share a number, and "$number", "$enumber", "$save"/"$restore" and the counter keep every
// digit.
TEST(RunPdf, SerialNumbersPastTheRangeOfIntCountOn) {
    const std::string tpl = template_pdf("serials/card.pdf", {{300, 100}});
    struct serials {
        const char *start, *skip;
        std::vector<std::string> numbers; // "$number $enumber" of each card
    };
    const serials table[] = {
        {"2147483647", "1", {"2147483647 2147483647", "2147483648 2147483648", "2147483649 2147483649"}},
        {"5000000000", "10", {"5000000000 5000000009", "5000000010 5000000019", "5000000020 5000000029"}},
        {"9999999999998",
         "1",
         {"9999999999998 9999999999998", "9999999999999 9999999999999", "10000000000000 10000000000000"}},
    };
    for (const serials& r : table) {
        mergix::job_snapshot job = plain_job();
        job.m_pg_qty = "3";
        job.m_num_start = r.start;
        job.m_skip = r.skip;
        job.m_save_number = true;
        add_row(job, text_row("10", "60", "[$number] [$enumber]"));
        add_row(job, text_row("10", "30", "[$+1][$restore][$number] [$counter=6000000000] [$counter+1]"));
        const run_outcome out = run_job(job, tpl);
        ASSERT_EQ(out.status.job_status, "END") << out.message.toStdString();
        const std::string pdf = in_folder(tpl, "card_variable.pdf");
        for (int card = 1; card <= 3; ++card) {
            const std::string number = r.numbers[card - 1].substr(0, r.numbers[card - 1].find(' '));
            EXPECT_EQ(pdftest::page_text(pdf, card),
                      r.numbers[card - 1] + " " + number + " 6000000000 6000000001 P1")
                << r.start << " card " << card;
        }
    }
}

// A "Digits" width past any number's pads "$number" and the cut-and-stack numbers alike to the widest
// padding, instead of making each card's number a text of that many zeros (some 4 GB each at 2000000000,
// which ended the run with "std::bad_alloc").
TEST(RunPdf, AHugeDigitsWidthPadsToTheWidestPadding) {
    // A page wide enough for a thousand digits at 10 pt.
    const std::string tpl = template_pdf("wide_digits/card.pdf", {{7000, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = "2";
    job.m_digits = "100000";
    job.m_cut_stack = true;
    add_row(job, text_row("10", "60", "[$number]"));
    add_row(job, text_row("10", "30", "[$stack]"));
    const run_outcome out = run_job(job, tpl);
    ASSERT_EQ(out.status.job_status, "END") << out.message.toStdString();
    const std::string padded = std::string(mergix::widest_padding - 1, '0');
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    for (int card = 1; card <= 2; ++card) {
        const std::string n = std::to_string(card);
        EXPECT_EQ(pdftest::page_text(pdf, card), padded + n + " " + padded + n + " P1") << card;
    }
}

// A number no reader takes, typed or beyond the range of double, fails the row's drawing call: a problem
// line names it, and the file stays readable.
TEST(RunPdf, NumbersOutOfRangeAreProblemLinesNotUnreadableFiles) {
    const std::string tpl = template_pdf("huge/card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    const QString beyond = QString(400, QLatin1Char('9'));
    // A position out of range refuses the run before it starts (the refusals below); a width or line
    // width past the range is a problem line of its row.
    add_row(job, {"Line", "10", "10", "", "0", "5e", "", "", "", "", "None,0 0 0 1," + beyond});
    add_row(job, {"Rectangle", "10", "10", "LB", "0", beyond, "5", "", "", "", "0 0 0 1,None,0,100,100,0"});
    add_row(job, {"Rectangle", "10", "10", "LB", "0", "5", "1e400", "", "", "", "0 0 0 1,None,0,100,100,0"});
    add_row(job, text_row("10", "50", "b"));

    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "card_variable.pdf created with 3 errors. Please check error.txt for details.");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    EXPECT_TRUE(pdftest::page_text(pdf, 1).ends_with("b"));
    const QStringList problems = lines_of(in_folder(tpl, "error.txt"));
    ASSERT_EQ(problems.size(), 3);
    for (int line = 1; line <= 3; ++line) {
        EXPECT_TRUE(
            problems[line - 1].startsWith(QStringLiteral("Card 1 Line %1 : Not drawn as set: ").arg(line)))
            << problems[line - 1].toStdString();
    }
}

// A cell's number is read with its exponent, as the measurement fields read it: a job whose widths,
// heights, line widths, font sizes, angles, positions and steps are typed as "1e1", "2.5e1", "0.3e1" prints
// exactly what the same job typed as "10", "25", "3" prints, never the digits before the "e".
TEST(RunPdf, CellsReadTheirNumbersWithTheirExponent) {
    const auto job_of = [](bool exponent) {
        const auto n = [&](const char* plain, const char* with_exponent) {
            return QString::fromLatin1(exponent ? with_exponent : plain);
        };
        mergix::job_snapshot job = plain_job();
        job.m_place_template = false;
        add_row(job, {"Rectangle", n("10+2,30,0", "1e1+2,3e1,0"), n("20", "2e1"), "LB", n("0", "0e5"),
                      n("25", "2.5e1"), n("40", "4E1"), "", "", "",
                      "None,0 0 0 1," + n("3", "0.3e1") + ",100,100,0"});
        add_row(job, {"Text", n("100", "1e2"), n("50", "5e1"), "L", n("30", "3e1"), "", "", "Ab",
                      "DejaVu Sans", n("12", "1.2e1"), "0 0 0 1"});
        add_row(job, {"Circle", n("150", "15e1"), n("70", "700e-1"), "CC", "0", n("30", "3e+1"),
                      n("20", "2e1pt"), "", "", "", "0 1 0 0,None,0,100,100,0"});
        return job;
    };
    const std::string plain = template_pdf("exponent/plain/card.pdf", {{200, 100}});
    const std::string typed = template_pdf("exponent/typed/card.pdf", {{200, 100}});
    const run_outcome plain_out = run_job(job_of(false), plain);
    const run_outcome typed_out = run_job(job_of(true), typed);
    EXPECT_EQ(plain_out.message, "card_variable.pdf created.");
    EXPECT_EQ(typed_out.message, plain_out.message);
    const std::string plain_pdf = in_folder(plain, "card_variable.pdf");
    const std::string typed_pdf = in_folder(typed, "card_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(typed_pdf));
    const std::vector<page_facts> plain_pages = read_pages(plain_pdf), typed_pages = read_pages(typed_pdf);
    ASSERT_EQ(plain_pages.size(), 1u);
    ASSERT_EQ(typed_pages.size(), 1u);
    const page_facts &p = plain_pages[0], &t = typed_pages[0];
    ASSERT_EQ(t.paths.size(), p.paths.size());
    for (std::size_t i = 0; i < p.paths.size(); ++i) {
        EXPECT_EQ(t.paths[i].op, p.paths[i].op) << "path " << i;
        EXPECT_EQ(t.paths[i].points, p.paths[i].points) << "path " << i;
    }
    EXPECT_EQ(pdftest::page_text(typed_pdf, 1), pdftest::page_text(plain_pdf, 1));
    EXPECT_EQ(pdftest::mismatch(pdftest::render(typed_pdf, 1, 144), pdftest::render(plain_pdf, 1, 144)), 0.0);
}

// Three 85 mm cards across an A4 sheet: the third is cut off by the sheet's edge, which the run says once
// for that place however many sheets it prints.
TEST(RunPdf, ACardPartlyOffTheSheetIsAProblemLine) {
    const std::string tpl = template_pdf("partly_off/card.pdf", {{241, 156}});
    mergix::job_snapshot job = plain_job();
    add_row(job, text_row("10", "20", "x"));
    job.m_layout = true;
    job.m_sheetx = "595";
    job.m_sheety = "842";
    job.m_cardx = "241";
    job.m_cardy = "156";
    job.m_cols = "3";
    job.m_rows = "1";
    job.m_orient = {0, 0, 0};
    job.m_pg_qty = "6";

    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "card_variable.pdf created with 1 errors. Please check error.txt for details.");
    EXPECT_EQ(
        lines_of(in_folder(tpl, "error.txt")),
        QStringList{"Card 3 : The card in column 3, row 1 reaches past the edge of the sheet: check Columns, "
                    "Rows, the margins and gutters, and the sheet and card sizes."});
    EXPECT_EQ(read_pages(in_folder(tpl, "card_variable.pdf")).size(), 2u);
}

// A run that would end with no page, or with cards off the sheet, or with a layout field that is no
// number, says why and writes no output.
TEST(RunPdf, ARunWithoutAPageOrWithCardsOffTheSheetWritesNothing) {
    const auto layout = [](mergix::job_snapshot& job) {
        job.m_layout = true;
        job.m_sheetx = "595";
        job.m_sheety = "842";
        job.m_cardx = "241";
        job.m_cardy = "156";
        job.m_cols = "4";
        job.m_rows = "1";
        job.m_orient = {0, 0, 0, 0};
        job.m_pg_qty = "4";
    };
    const struct {
        const char* name;
        std::function<void(mergix::job_snapshot&)> change;
        const char* message;
    } table[] = {
        {"multiples", [](mergix::job_snapshot& job) { job.m_multiples = "0.5"; },
         "Multiples is below 1: no copies to make. No output was written."},
        {"filter",
         [](mergix::job_snapshot& job) {
             job.records = names({{"Ann", "1"}, {"Bob", "1"}});
             job.m_pg_qty = "2";
             job.m_filter = "[name]=Zed";
         },
         "No card passes the filter: no output was written."},
        {"off the sheet", layout,
         "The card in column 4, row 1 lies outside the sheet: check Columns, Rows, the margins and gutters, "
         "and "
         "the sheet and card sizes. No output was written."},
        {"far off the sheet",
         [&](mergix::job_snapshot& job) {
             layout(job);
             job.m_cols = "100000";
             job.m_rows = "100000";
             job.m_start = "TL";
             job.m_orient.clear();
         },
         "The card in column 1, row 100000 lies outside the sheet: check Columns, Rows, the margins and "
         "gutters, and the sheet and card sizes. No output was written."},
        {"columns",
         [&](mergix::job_snapshot& job) {
             layout(job);
             job.m_cols = "ab";
         },
         "Columns \"ab\" is not a number."},
        {"card width",
         [&](mergix::job_snapshot& job) {
             layout(job);
             job.m_cardx = "wide";
         },
         "Card width \"wide\" is not a number."},
        {"margin out of range",
         [&](mergix::job_snapshot& job) {
             layout(job);
             job.m_marginl = "1e400";
         },
         "Margin L \"1e400\" is out of range: a length is at most 2834645.67 pt."},
        {"mark past a kilometre",
         [&](mergix::job_snapshot& job) {
             layout(job);
             job.m_reg_mark = "Cut Marks";
             job.m_rm_offset = "-1e300";
         },
         "Mark offset \"-1e300\" is out of range: a length is at most 2834645.67 pt."},
        {"position out of range",
         [&](mergix::job_snapshot& job) {
             add_row(job, {"H_Rectangle", "5", "1e400+3", "CC", "0", "10", "10", "", "", "", "0 0 0 1"});
         },
         "Line 2 Y \"1e400+3\" is out of range: a length is at most 2834645.67 pt."},
    };
    int n = 0;
    for (const auto& r : table) {
        const std::string tpl = template_pdf("nopage" + std::to_string(++n) + "/card.pdf", {{241, 156}});
        mergix::job_snapshot job = plain_job();
        add_row(job, text_row("10", "20", "x"));
        r.change(job);
        const run_outcome out = run_job(job, tpl);
        EXPECT_EQ(out.status.job_status, "ERROR") << r.name;
        EXPECT_EQ(out.status.m_message, r.message) << r.name;
        EXPECT_FALSE(out.message.contains("created")) << r.name;
        EXPECT_FALSE(exists(in_folder(tpl, "card_variable.pdf"))) << r.name;
    }
}

// Without the card layout a sheet-level row lays out on the page itself: the sheet fields are not read.
TEST(RunPdf, SheetLevelRowsInPageModeUseThePage) {
    const std::string tpl = template_pdf("page_area/card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    add_row(job, {"H_Rectangle", "", "", "CC", "0", "10", "10", "", "", "", "0 0 0 1,None,0,100,100,0"});
    add_row(job, {"H_L MARK", "5", "5", "", "", "20", "1", "", "", "", "0 0 0 1"});

    ASSERT_EQ(run_job(job, tpl).message, "card_variable.pdf created.");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    const std::vector<page_facts> pages = read_pages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    bool centred = false, far_corner = false;
    for (const painted_path& p : pages[0].paths) {
        for (const auto& [x, y] : p.points) {
            EXPECT_TRUE(x >= -0.01 && x <= 200.01 && y >= -0.01 && y <= 100.01)
                << p.op << " " << x << " " << y;
            centred = centred || (p.op == "f" && near(x, 95) && near(y, 45));
            far_corner = far_corner || (p.op != "f" && x > 150 && y > 50);
        }
    }
    EXPECT_TRUE(centred);
    EXPECT_TRUE(far_corner);
}

TEST(RunPdf, TheSheetLevelPrefixIgnoresLetterCase) {
    const std::string tpl = template_pdf("prefix/card.pdf", {{100, 50}});
    mergix::job_snapshot job = plain_job();
    job.m_layout = true;
    job.m_cols = "2";
    job.m_sheetx = "200";
    job.m_sheety = "80";
    job.m_orient = {0, 0};
    job.m_pg_qty = "4";
    job.m_place_template = false;
    add_row(job, {"h_Text", "10", "65", "L", "0", "", "", "S[$page]", "DejaVu Sans", "10", "0 0 0 1"});
    add_row(job, text_row("10", "20", "[$card]"));

    ASSERT_EQ(run_job(job, tpl).message, "card_variable.pdf created.");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_EQ(read_pages(pdf).size(), 2u);
    EXPECT_EQ(pdftest::page_text(pdf, 1), "S1 1 2");
    EXPECT_EQ(pdftest::page_text(pdf, 2), "S2 3 4");
}

// A job made where its font is installed, run where it is not: the first text in that font says once for
// the run which family stands in, where the cards came out in another face without a word. Helvetica,
// which its metric-compatible alias sets, and installed families say nothing.
TEST(RunPdf, AFontThatIsNotInstalledIsToldOnce) {
    const std::string tpl = template_pdf("no_font/card.pdf", {{300, 200}});
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = "3";
    add_row(job, {"Text", "10", "20", "L", "0", "", "", "Ann", "DejaVu Sans", "10", "0 0 0 1"});
    add_row(job, {"Text", "10", "50", "L", "0", "", "", "Bob", "Frutiger Nowhere*Bold", "10", "0 0 0 1"});
    add_row(job, {"Code 128", "10", "80", "LB", "0", "100", "30", "C-1", "Frutiger Nowhere", "8,0,2",
                  "0 0 0 0,0 0 0 1,0,100,100,0"});
    add_row(job, {"Text", "10", "150", "L", "0", "", "", "Cy", "Helvetica", "10", "0 0 0 1"});

    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "card_variable.pdf created with 1 errors. Please check error.txt for details.");
    const QStringList problems = lines_of(in_folder(tpl, "error.txt"));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(
        problems[0].startsWith("Card 1 Line 2 : Font Frutiger Nowhere is not installed; its text is set in "))
        << problems[0].toStdString();
    EXPECT_GT(
        problems[0].size(),
        QStringLiteral("Card 1 Line 2 : Font Frutiger Nowhere is not installed; its text is set in ").size());
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    EXPECT_TRUE(pdftest::qpdf_clean(pdf));
    EXPECT_EQ(pdftest::page_text(pdf, 3), "Cy C-1 Bob Ann P1");
}

// A text row with characters its font lacks draws .notdef boxes in their place: each such character is one
// problem line of the card with its count, worded as the paragraph's, for plain and per-character text
// alike; a row whose font has all its characters (Tamil in a Tamil face) says nothing.
TEST(RunPdf, ATextRowTellsTheCharactersItsFontLacks) {
    const std::string tpl = template_pdf("no_glyph/card.pdf", {{300, 200}});
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = "2";
    const QString tamil = QString::fromUtf8("\u0B85\u0BAE\u0BCD\u0BAE\u0BBE"); // அம்மா
    add_row(job, {"Text", "10", "20", "L", "0", "", "", "Ann", "DejaVu Sans", "10", "0 0 0 1"});
    add_row(job, {"Text", "10", "50", "L", "0", "", "", "Ann " + tamil, "DejaVu Sans", "10", "0 0 0 1"});
    add_row(job, {"Text", "10", "80", "L", "0", "", "", tamil, "Lohit Tamil", "10", "0 0 0 1"});
    add_row(job, {"Text Kern", "10", "110", "L", "0", "", "", QString::fromUtf8("B\u6F22"), "DejaVu Sans",
                  "10", "0 0 0 1"});

    const run_outcome out = run_job(job, tpl);
    QStringList expected;
    for (const QString card : {"1", "2"}) {
        for (const char* what : {"U+0B85 Glyph missing in DejaVu Sans: \"\u0B85\"",
                                 "U+0BAE Glyph missing in DejaVu Sans: \"\u0BAE\", 2 times",
                                 "U+0BCD Glyph missing in DejaVu Sans: \"\u0BCD\"",
                                 "U+0BBE Glyph missing in DejaVu Sans: \"\u0BBE\""}) {
            expected << "Card " + card + " Line 2 : " + QString::fromUtf8(what);
        }
        expected << "Card " + card + " Line 4 : U+6F22 Glyph missing in DejaVu Sans: \"\u6F22\"";
    }
    EXPECT_EQ(lines_of(in_folder(tpl, "error.txt")), expected);
    EXPECT_EQ(out.message,
              QStringLiteral("card_variable.pdf created with %1 errors. Please check error.txt for "
                             "details.")
                  .arg(expected.size()));
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    EXPECT_TRUE(pdftest::qpdf_clean(pdf));
}

// A text or bar code row whose reference names nothing draws nothing and says so; other rows resolve such a
// name to the empty text without a word.
TEST(RunPdf, AnUnknownNameInATextRowIsAProblemLine) {
    const std::string tpl = template_pdf("unknown/card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    job.m_pg_qty = "2";
    job.records = names({{"Ann", "1"}, {"Bob", "1"}});
    add_row(job, text_row("10", "80", "[name] [nosuch]"));
    add_row(job, {"Variable", "v", "", "", "", "", "", "[nosuch]"});
    add_row(job, text_row("10", "50", "[name] [v]x"));
    add_row(job, text_row("10", "20", "[NAME]"));
    add_row(job, {"QR Code", "150", "10", "LB", "0", "30", "30", "[nme] x", "DejaVu Sans", "0,10,0",
                  "None,0 0 0 1,0,100,100,0"});

    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "card_variable.pdf created with 4 errors. Please check error.txt for details.");
    EXPECT_EQ(
        lines_of(in_folder(tpl, "error.txt")),
        QStringList({"Card 1 Line 1 : Variable data not found", "Card 1 Line 5 : Variable data not found",
                     "Card 2 Line 1 : Variable data not found", "Card 2 Line 5 : Variable data not found"}));
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    EXPECT_EQ(pdftest::page_text(pdf, 1), "Ann x Ann");
    EXPECT_EQ(pdftest::page_text(pdf, 2), "Bob x Bob");
}

// The glyphs of a gradient line clip its shading: a line without glyphs paints nothing at all.
TEST(RunPdf, AGradientLineWithoutGlyphsPaintsNoShading) {
    const std::string tpl = template_pdf("gradient/card.pdf", {{300, 300}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    for (const char* angle : {"90", "270", "0"}) {
        const QString gradient =
            QStringLiteral("linear@1%radial@0%ang_menu@") + angle +
            "%ang_rad@0%gradient_box@0 0 0 1*0$1 0 0 0*1%text_col@Gradient%stroke_col@None"
            "%stroke_width@0%fill_opacity@100%stroke_opacity@100%over_print@0";
        job.m_var.clear();
        add_row(job, {"Text", "20", "200", "L", "0", "", "", "M|| |", "DejaVu Sans", "40", gradient});
        ASSERT_EQ(run_job(job, tpl).status.job_status, "END");
        const pdftest::Pixmap page = pdftest::render(in_folder(tpl, "card_variable.pdf"), 1, 72);
        int inside = 0, outside = 0;
        for (int y = 0; y < page.height; ++y) {
            for (int x = 0; x < page.width; ++x) {
                if (page.gray(x, y) < 200) {
                    const bool in_m = x >= 15 && x <= 65 && 300 - y >= 195 && 300 - y <= 235;
                    ++(in_m ? inside : outside);
                }
            }
        }
        EXPECT_GT(inside, 100) << angle;
        EXPECT_EQ(outside, 0) << angle;
    }
}

// A tick's gradient with fewer items than it reads is a problem line and draws nothing; a whole one draws.
TEST(RunPdf, ATickGradientWithMissingItemsIsAProblemLine) {
    const std::string tpl = template_pdf("tick_gradient/card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    const QString whole =
        "linear@1%radial@0%ang_menu@0%ang_rad@0%gradient_box@0 0 0 1*0$1 0 0 0*1%text_col@Gradient"
        "%stroke_col@None%stroke_width@0%fill_opacity@100%stroke_opacity@100%over_print@0";
    const QString cut = whole.section('%', 0, 7);
    add_row(job, {"Tick", "20", "20", "LB", "0", "40", "40", "R", "", "0,0", cut});
    add_row(job, {"Tick", "120", "20", "LB", "0", "40", "40", "R", "", "0,0", whole});

    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "card_variable.pdf created with 1 errors. Please check error.txt for details.");
    EXPECT_EQ(
        lines_of(in_folder(tpl, "error.txt")),
        QStringList{"Card 1 Line 1 : Not drawn as set: a gradient needs 11 items, the colour cell has 8"});
    const pdftest::Pixmap page = pdftest::render(in_folder(tpl, "card_variable.pdf"), 1, 72);
    EXPECT_EQ(page.gray(40, 60), 255);  // the first box is empty
    EXPECT_LT(page.gray(125, 60), 200); // the second holds its shading
}

// A gradient without colour stops paints nothing: the text and the box say so instead of leaving a gap.
TEST(RunPdf, AGradientWithoutStopsIsAProblemLine) {
    const std::string tpl = template_pdf("no_stops/card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    add_row(job, {"Text", "20", "60", "L", "0", "", "", "Name", "DejaVu Sans", "20", "linear@1"});
    add_row(job, {"Rectangle", "100", "20", "LB", "0", "40", "40", "", "", "0,0", "linear@1"});

    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "card_variable.pdf created with 2 errors. Please check error.txt for details.");
    EXPECT_EQ(
        lines_of(in_folder(tpl, "error.txt")),
        QStringList(
            {"Card 1 Line 1 : Not drawn as set: a gradient needs colour stops, the colour cell has none",
             "Card 1 Line 2 : Not drawn as set: a gradient needs colour stops, the colour cell has none"}));
    EXPECT_EQ(pdftest::page_text(in_folder(tpl, "card_variable.pdf"), 1), "");
}

// The prefix and suffix texts of the numbers are the job's own texts: their references resolve. Data values
// are never scanned.
TEST(RunPdf, PrefixAndSuffixReferencesResolve) {
    const std::string tpl = template_pdf("numbers/card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    job.m_num_start = "7";
    job.m_digits = "3";
    job.m_prefix_text = "[City]-";
    job.m_suffix_text = "/[$card]";
    job.records.field_names = {"City", "Note"};
    job.records.rows = {{"Paris", "[City]"}};
    add_row(job, text_row("10", "80", "[$number]"));
    add_row(job, text_row("10", "60", "[$prefix]x[$suffix]"));
    add_row(job, text_row("10", "40", "[Note]"));

    ASSERT_EQ(run_job(job, tpl).message, "card_variable.pdf created.");
    EXPECT_EQ(pdftest::page_text(in_folder(tpl, "card_variable.pdf"), 1), "Paris-007/1 Paris-x/1 [City]");
}

namespace {

// spot.txt beside the template: the spot colour Gold.
QString gold_spot_file(const std::string& tpl) {
    const QString spot_file = folder_of(tpl) + "/spot.txt";
    QFile spot(spot_file);
    EXPECT_TRUE(spot.open(QIODevice::WriteOnly));
    spot.write("Gold|1-0 .2 .8 .1\r\n");
    return spot_file;
}

int most_ink(const pdftest::Plate& plate) {
    int most = 0;
    for (const unsigned char v : plate.ink) {
        most = std::max<int>(most, v);
    }
    return most;
}

} // namespace

// The background box takes process colours only: a spot name there is 0 0 0 0, an opaque white box.
TEST(RunPdf, ABarCodeBoxInASpotColourIsWhite) {
    const std::string tpl = template_pdf("box/card.pdf", {{300, 200}});
    mergix::job_snapshot job = plain_job();
    job.spot_file = gold_spot_file(tpl);
    add_row(job, {"Code 128", "50", "50", "LB", "0", "100", "40", "A1", "DejaVu Sans", "0,10,0",
                  "S-Gold,0 0 0 1,0,100,100,0"});

    ASSERT_EQ(run_job(job, tpl).message, "card_variable.pdf created.");
    const std::string base = pdftest::separate(in_folder(tpl, "card_variable.pdf"));
    EXPECT_EQ(most_ink(pdftest::plate(base, "Gold")), 0);
    const pdftest::Plate yellow = pdftest::plate(base, "Yellow");
    ASSERT_EQ(yellow.height, 200);
    EXPECT_EQ(yellow.at(45, 200 - 70), 0);   // in the box's margin: white over the template
    EXPECT_EQ(yellow.at(20, 200 - 70), 255); // beside the box: the template
    EXPECT_GT(most_ink(pdftest::plate(base, "Black")), 200);
}

TEST(RunPdf, AddPagesPlacesTheTemplatePagesWithoutPlaceTemplate) {
    const std::string tpl = template_pdf("add/card.pdf", {{200, 100}, {150, 150}, {100, 200}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    job.m_pg_no = "All";
    add_row(job, text_row("10", "30", "A"));
    add_row(job, {"Add Pages", "", "", "", "", "", "", "2-Last"});

    ASSERT_EQ(run_job(job, tpl).message, "card_variable.pdf created.");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    const std::vector<page_facts> pages = read_pages(pdf);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(pages[0].forms.empty());
    EXPECT_EQ(pdftest::page_text(pdf, 1), "A");
    for (int i = 1; i < 3; ++i) {
        ASSERT_EQ(pages[i].forms.size(), 1u) << i;
        expect_card(pages[i], 0, 0, 0, pages[i].width, pages[i].height);
        EXPECT_EQ(pdftest::page_text(pdf, i + 1), "P" + std::to_string(i + 1));
    }
    EXPECT_EQ(pages[2].width, 100);
}

#ifdef MERGIX_HAVE_ZXING
// Every bar code type of the menu, as a run draws it, reads back as its own symbology.
TEST(RunPdf, EveryBarCodeTypeDrawsItsSymbology) {
    const struct {
        const char* type;
        const char* data;
        const char* height;
        const char* read;
    } table[] = {
        {"Code 128", "MX-0042", "40", "Code128 MX-0042"},
        {"ean 13", "400638133393", "50", "EAN-13 4006381333931"},
        {"UPC A", "03600029145", "50", "UPC-A 036000291452"},
        {"Code 39", "ABC123", "40", "Code39 ABC123"},
        {"Code i25", "00123456", "40", "ITF 00123456"},
        {"QR CODE", "Name|Street 1", "2", "QRCode Name\nStreet 1"},
        {"Data Matrix", "Card 7", "0", "DataMatrix Card 7"},
        {"PDF 417", "mergix 417", "", "PDF417 mergix 417"},
    };
    const std::string tpl = template_pdf("symbologies/card.pdf", {{300, 300}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    for (const auto& r : table) {
        if (!job.m_var.empty()) {
            add_row(job, {"Next Page"});
        }
        add_row(job, {r.type, "50", "60", "LB", "0", "200", r.height, r.data, "DejaVu Sans", "10,0,2",
                      "0 0 0 0,0 0 0 1,0,100,100,0"});
    }
    ASSERT_EQ(run_job(job, tpl).message, "card_variable.pdf created.");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_EQ(read_pages(pdf).size(), std::size(table));
    for (std::size_t i = 0; i < std::size(table); ++i) {
        const pdftest::Pixmap page = pdftest::render(pdf, static_cast<int>(i + 1), 300);
        const std::vector<std::uint8_t> gray = mergix_test::gray_levels(page);
        EXPECT_EQ(mergix_test::decode_barcode_format(gray.data(), page.width, page.height, page.width),
                  QString::fromUtf8(table[i].read))
            << table[i].type;
    }
}
#endif

// Code 128 data beyond ASCII: the bars carry the characters as the symbology's character set (Latin-1)
// says, so that a reader that follows the standard alone reads what was written, and the line under the
// bars shows the data as written.
TEST(RunPdf, Code128DataBeyondAsciiReadsAndPrintsAsWritten) {
    const std::string tpl = template_pdf("code128_latin1/card.pdf", {{300, 150}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    job.records.field_names = {"code"};
    const QStringList codes = {QString::fromUtf8("C00259-\u00d6"), QString::fromUtf8("Caf\u00e9 12"),
                               QString::fromUtf8("Stra\u00dfe 5\u00c4")};
    for (const QString& code : codes) {
        job.records.rows.push_back({code});
    }
    job.m_pg_qty = QString::number(codes.size());
    add_row(job, {"Code 128", "20", "60", "LB", "0", "260", "60", "[code]", "DejaVu Sans", "12,0,3",
                  "0 0 0 0,0 0 0 1,0,100,100,0"});

    ASSERT_EQ(run_job(job, tpl).message, "card_variable.pdf created.");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_EQ(read_pages(pdf).size(), static_cast<std::size_t>(codes.size()));
    for (int i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(QString::fromStdString(pdftest::page_text(pdf, i + 1)), codes[i]);
#ifdef MERGIX_HAVE_ZXING
        const pdftest::Pixmap page = pdftest::render(pdf, i + 1, 300);
        const std::vector<std::uint8_t> gray = mergix_test::gray_levels(page);
        for (const auto how : {mergix_test::reading::strictly, mergix_test::reading::with_format}) {
            const QString expected = how == mergix_test::reading::strictly ? codes[i] : "Code128 " + codes[i];
            EXPECT_EQ(mergix_test::read_barcode(gray.data(), page.width, page.height, page.width, how),
                      expected);
        }
#endif
    }

    // Beyond Latin-1 Code 128 has no characters of its own: "\u20ac" would go into the bars as its UTF-8
    // bytes, which a strict reader reads as three other characters. The card says so and has no symbol.
    job.records.rows = {{QString::fromUtf8("\u20ac12")}, {QStringLiteral("A12")}};
    job.m_pg_qty = "2";
    ASSERT_EQ(run_job(job, tpl).message,
              "card_variable.pdf created with 1 errors. Please check error.txt for details.");
    EXPECT_EQ(lines_of(in_folder(tpl, "error.txt")),
              QStringList{QString::fromUtf8("Card 1 Line 1 : Code 128 cannot carry \"\u20ac\": it holds the "
                                            "characters of ISO 8859-1 alone. No bar code drawn")});
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    EXPECT_EQ(pdftest::page_text(pdf, 1), "");
    EXPECT_EQ(pdftest::page_text(pdf, 2), "A12");
#ifdef MERGIX_HAVE_ZXING
    for (const int n : {1, 2}) {
        const pdftest::Pixmap page = pdftest::render(pdf, n, 300);
        const std::vector<std::uint8_t> gray = mergix_test::gray_levels(page);
        EXPECT_EQ(mergix_test::decode_barcode(gray.data(), page.width, page.height, page.width),
                  n == 1 ? QStringLiteral("<none>") : QStringLiteral("A12"));
    }
#endif
}

// Square brackets in a record's values reach the bars and the files as written: a Data Matrix of a
// shipping label's "[)>" header and a Code 128 of "[B-7]" read back with their brackets and print them
// under the bars, and a picture and a placed PDF whose names hold brackets are found.
TEST(RunPdf, BracketsInTheDataReachBarCodesAndFileNamesAsWritten) {
    const std::string tpl = template_pdf("brackets/card.pdf", {{300, 300}});
    template_pdf("brackets/logo[2].pdf", {{50, 50}});
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder_of(tpl) + "/photo[1].png"));
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    job.records.field_names = {"label", "code", "photo", "logo"};
    job.records.rows = {{"[)>06 1P42", "[B-7]", "photo[1].png", "logo[2].pdf"}};
    job.m_pg_qty = "1";
    add_row(job, {"Code 128", "20", "290", "LT", "0", "260", "60", "[code]", "DejaVu Sans", "12,0,3",
                  "0 0 0 0,0 0 0 1,0,100,100,0"});
    add_row(job, {"Data Matrix", "20", "20", "LB", "0", "120", "0", "[label]", "DejaVu Sans", "",
                  "0 0 0 0,0 0 0 1,0,100,100,0"});
    add_row(job, {"Image", "200", "20", "LB", "0", "20", "20", "[photo]"});
    add_row(job, {"PDF", "200", "60", "LB", "0", "20", "20", "[logo]"});

    ASSERT_EQ(run_job(job, tpl).message, "card_variable.pdf created.");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    EXPECT_NE(pdftest::page_text(pdf, 1).find("[B-7]"), std::string::npos) << pdftest::page_text(pdf, 1);
    const std::vector<page_facts> pages = read_pages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].forms.size(), 1u); // the placed PDF
    EXPECT_EQ(pdftest::count_of(pdftest::run("pdfimages -list " + pdftest::quoted(pdf)).output, " rgb "), 1);
#ifdef MERGIX_HAVE_ZXING
    const pdftest::Pixmap page = pdftest::render(pdf, 1, 300);
    const std::vector<std::uint8_t> gray = mergix_test::gray_levels(page);
    const int top = 140 * 300 / 72; // the Data Matrix in the lower half, the Code 128 above it
    EXPECT_EQ(mergix_test::decode_barcode_format(gray.data(), page.width, top, page.width), "Code128 [B-7]");
    EXPECT_EQ(mergix_test::decode_barcode_format(gray.data() + top * page.width, page.width,
                                                 page.height - top, page.width),
              "DataMatrix [)>06 1P42");
#endif
}

// A quoted CSV field over several lines (an address) prints its lines one under the other, whatever line
// ends the file uses, as the row's own separator does; its words are never run together.
TEST(RunPdf, LineBreaksInADataFieldBreakTheText) {
    const std::string tpl = template_pdf("data_lines/card.pdf", {{300, 200}});
    const QString data = folder_of(tpl) + "/addresses.csv";
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("name,address\r\nAnn,\"1 High St\r\nLeeds\"\r\nBob,\"2 Low Rd\nYork|UK\"\n");
    }
    const mergix::data_read_result read =
        mergix::read_data_file(data, {}, [](const QString&) { return true; });
    ASSERT_TRUE(read.ok) << read.message.toStdString();
    mergix::job_snapshot job = plain_job();
    job.records = read.records;
    job.m_pg_qty = "2";
    add_row(job, {"Text", "20", "150", "L", "0", "", "14", "[address]", "DejaVu Sans", "10", "0 0 0 1"});
    ASSERT_EQ(run_job(job, tpl, data).message, "card_addresses_variable.pdf created.");
    const std::string pdf = in_folder(data.toStdString(), "card_addresses_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    const std::vector<QStringList> lines = {{"1 High St", "Leeds"}, {"2 Low Rd", "York", "UK"}};
    for (int page = 1; page <= 2; ++page) {
        // Each line starts at the left of the text, 14 pt under the one before.
        std::map<double, QString> by_line;
        for (const word& w : words_of(pdf, page)) {
            if (w.text != "P1") {
                QString& line = by_line[std::round(w.y)];
                line += (line.isEmpty() ? "" : " ") + w.text;
            }
        }
        QStringList got;
        double previous = -1;
        for (const auto& [y, text] : by_line) {
            got << text;
            if (previous >= 0) {
                EXPECT_NEAR(y - previous, 14, 1) << page;
            }
            previous = y;
        }
        EXPECT_EQ(got, lines[page - 1]) << page;
    }
}

// A text whose resolution runs away is left out, never drawn as the cell was written or cut short: a value
// that would make the text pass its limit, and a constant that refers to itself. The bar code of the same
// value is left out too, with its own line, and the other records are drawn as usual.
TEST(RunPdf, TextsPastTheirLimitAreNotDrawn) {
    const std::string tpl = template_pdf("runaway/card.pdf", {{300, 200}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    job.records.field_names = {"Name", "City"};
    job.records.rows = {{QString(2000000, QLatin1Char('x')), "Paris"}, {"Ann", "Leeds"}};
    job.m_pg_qty = "2";
    job.konstant[QStringLiteral("loop")] = {QStringLiteral("loop"), QStringLiteral("a[loop]")};
    add_row(job, text_row("10", "150", "Hello [Name] [City]"));
    add_row(job, {"Code 128", "10", "60", "LB", "0", "200", "40", "[Name]", "DejaVu Sans", "10,0,2",
                  "0 0 0 0,0 0 0 1,0,100,100,0"});
    add_row(job, text_row("10", "20", "Loop [loop]"));

    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(out.message, "card_variable.pdf created with 4 errors. Please check error.txt for details.");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_EQ(read_pages(pdf).size(), 2u);
    EXPECT_EQ(pdftest::page_text(pdf, 1), "");
    EXPECT_EQ(pdftest::page_text(pdf, 2), "Hello Ann Leeds Ann");
    EXPECT_EQ(lines_of(in_folder(tpl, "error.txt")),
              (QStringList{"Card 1 Line 1 : Not drawn as set: the text would pass 1,048,576 characters",
                           "Card 1 Line 2 : Not drawn as set: the text would pass 1,048,576 characters",
                           "Card 1 Line 3 : Variable references refer to themselves in Loop [loop]",
                           "Card 2 Line 3 : Variable references refer to themselves in Loop [loop]"}));
}

// The run's own spot colours: text in a registered spot lands on that plate alone, with overprint set.
TEST(RunPdf, SpotTextSeparatesAndOverprintIsSet) {
    const std::string tpl = template_pdf("spot_text/card.pdf", {{300, 200}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    job.spot_file = gold_spot_file(tpl);
    add_row(job, {"Text", "20", "100", "L", "0", "", "", "GOLD", "DejaVu Sans*Bold", "60",
                  "S-Gold,None,0,100,100,1"});

    ASSERT_EQ(run_job(job, tpl).message, "card_variable.pdf created.");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    const std::string qdf = pdftest::qdf_text(pdf);
    EXPECT_NE(qdf.find("/OP true"), std::string::npos);
    EXPECT_NE(qdf.find("/op true"), std::string::npos);
    EXPECT_NE(qdf.find("/OPM 1"), std::string::npos);
    const std::string base = pdftest::separate(pdf);
    EXPECT_GT(most_ink(pdftest::plate(base, "Gold")), 225); // the spot plate carries the text
    EXPECT_EQ(most_ink(pdftest::plate(base, "Cyan")), 0);
    EXPECT_EQ(most_ink(pdftest::plate(base, "Black")), 0);
}

// A template that opened repaired, with a page whose content is copied as it stands: the run's message
// says so after its usual words; a clean template's message is unchanged.
TEST(RunPdf, ARepairedTemplateIsToldInTheRunMessage) {
    const mergix::job_snapshot job = plain_job();
    EXPECT_EQ(run_job(job, pdftest::damaged_labels_pdf("clean/card.pdf", 1, 0, false)).message,
              "card_variable.pdf created.");
    EXPECT_EQ(
        run_job(job, pdftest::damaged_labels_pdf("damaged/card.pdf", 1, 1, true)).message,
        "card_variable.pdf created. The file card.pdf was damaged and has been repaired; the content of "
        "page 1 of card.pdf cannot be decoded and was copied as it stands.");
}

// What a run cannot print is refused before anything is written, and the last run's error.txt stays as it
// was: a data file of its heading alone, a name the data file does not have in a row, in the filter or as
// the Qty Field, and an output name past the file system's limit.
TEST(RunPdf, ARunRefusedAtItsStartKeepsTheLastErrorLog) {
    const std::string tpl = template_pdf("refused/card.pdf", {{200, 100}});
    const QString data = folder_of(tpl) + "/list.txt";
    const std::string log = in_folder(tpl, "error.txt");
    std::filesystem::remove(in_folder(tpl, "card_list_variable.pdf")); // what an earlier run of the test left
    mergix::job_snapshot last = plain_job();
    add_row(last, {"Add Pages", "", "", "", "", "", "", "3"}); // the template has one page
    ASSERT_EQ(run_job(last, tpl).status.job_status, "END");
    const QStringList kept = lines_of(log);
    ASSERT_EQ(kept, QStringList{"Card 1 : Page : 3 of PDF card.pdf not found"});

    const auto with_records = [](mergix::job_snapshot& job) {
        job.records = names({{"Ann", "1"}, {"Bob", "2"}});
        job.m_pg_qty = "2";
    };
    const QString fields =
        " nor a constant or Variable row. Its fields are: name, qty. A file read without a "
        "heading line names its fields 1, 2, 3 ...";
    const struct {
        const char* what;
        std::function<void(mergix::job_snapshot&)> change;
        QString data_file;
        QString message;
    } table[] = {
        {"heading alone",
         [](mergix::job_snapshot& job) {
             job.records.field_names = {"name", "qty"};
             add_row(job, text_row("10", "10", "[name]"));
         },
         data, "list.txt holds no records."},
        {"a field by its place in a file with a heading",
         [&](mergix::job_snapshot& job) {
             with_records(job);
             add_row(job, text_row("10", "10", "[name]"));
             add_row(job, {"Code 128", "10", "50", "LB", "0", "100", "20", "X[2]", "DejaVu Sans", "10,0,2",
                           "0 0 0 0,0 0 0 1,0,100,100,0"});
         },
         data, "Line 2 refers to [2], which is no field of list.txt" + fields},
        {"a condition",
         [&](mergix::job_snapshot& job) {
             with_records(job);
             add_row(job, {"Variable", "total", "", "", "", "", "", "[qty]"});
             add_row(job, {"Text", "10", "10", "L", "0", "", "", "[total]", "DejaVu Sans", "10", "0 0 0 1",
                           "[Qty ]>1"});
         },
         data, "Line 2 refers to [Qty ], which is no field of list.txt" + fields},
        {"the filter",
         [&](mergix::job_snapshot& job) {
             with_records(job);
             job.m_filter = "[city]=Paris";
             add_row(job, text_row("10", "10", "[NAME] [$card] [$number+2]"));
         },
         data, "The Data Filter refers to [city], which is no field of list.txt" + fields},
        {"the Qty Field",
         [&](mergix::job_snapshot& job) {
             with_records(job);
             job.m_qty_field_name = "copies";
             add_row(job, text_row("10", "10", "[name]"));
         },
         data,
         "The Qty Field names copies, which is no field of list.txt. Its fields are: name, qty. A file read "
         "without a heading line names its fields 1, 2, 3 ..."},
        {"a name too long",
         [&](mergix::job_snapshot& job) {
             with_records(job);
             add_row(job, text_row("10", "10", "[name]"));
         },
         folder_of(tpl) + "/" + QString(240, 'd') + ".txt",
         "Unable to create " + folder_of(tpl) + "/card_" + QString(240, 'd') +
             "_variable.pdf : the name is too long."},
    };
    for (const auto& c : table) {
        mergix::job_snapshot job = plain_job();
        c.change(job);
        const run_outcome out = run_job(job, tpl, c.data_file);
        EXPECT_EQ(out.status.job_status, "ERROR") << c.what;
        EXPECT_EQ(out.message, c.message) << c.what;
        EXPECT_EQ(lines_of(log), kept) << c.what;
        EXPECT_FALSE(exists(in_folder(tpl, "card_list_variable.pdf"))) << c.what;
    }
    // A template that is no PDF, and a run split into files whose tenth name is too long, end at the start.
    const std::string broken = in_folder(tpl, "broken.pdf");
    std::ofstream(broken, std::ios::binary) << "no PDF at all";
    EXPECT_EQ(run_job(plain_job(), broken).status.job_status, "ERROR");
    EXPECT_EQ(lines_of(log), kept);
    mergix::job_snapshot split = plain_job();
    split.m_pg_qty = "10";
    split.m_qty_per_file = "1";
    const std::string long_tpl = in_folder(tpl, QString(240, 't') + ".pdf");
    std::filesystem::copy_file(tpl, long_tpl, std::filesystem::copy_options::overwrite_existing);
    const run_outcome split_out = run_job(split, long_tpl);
    EXPECT_TRUE(split_out.message.endsWith("_variable_10.pdf : the name is too long."))
        << split_out.message.toStdString();
    EXPECT_EQ(lines_of(log), kept);

    // The same names known: the run goes ahead (without a heading the fields are named by their places).
    mergix::job_snapshot known = plain_job();
    known.records.field_names = {"1", "2"};
    known.records.rows = {{"Ann", "1"}};
    known.konstant[QStringLiteral("city")] = {QStringLiteral("City"), QStringLiteral("Paris")};
    known.m_filter = "[city]=Paris";
    add_row(known, text_row("10", "10", "[1] [2] [CITY]"));
    ASSERT_EQ(run_job(known, tpl, data).message, "card_list_variable.pdf created.");
    EXPECT_EQ(pdftest::page_text(in_folder(tpl, "card_list_variable.pdf"), 1), "Ann 1 Paris P1");
}

// Length cells follow a unit suffix as the length fields do: in an inch job "25.4mm" is one inch, "72pt"
// and "2.54cm" too, while a font size in points keeps its number and a text its letters.
TEST(RunPdf, LengthCellsFollowTheirUnitSuffix) {
    const std::string tpl = template_pdf("suffix/card.pdf", {{300, 200}});
    mergix::job_snapshot job = plain_job();
    job.pref_unit = "in";
    job.m_place_template = false;
    add_row(job, {"Rectangle", "25.4mm", "72pt", "LB", "0", "2.54cm", ".5", "", "", "",
                  "None,0 0 0 1,1,100,100,0"});
    add_row(job, {"Rectangle", "2in+1,12.7 mm,0", "10mm", "LB", "0", ".25", ".25", "", "", "",
                  "None,0 0 0 1,1,100,100,0"});
    add_row(job, {"Text", "1in", "2.5", "L", "0", "", "", "25.4mm", "DejaVu Sans", "12", "0 0 0 1"});
    const run_outcome out = run_job(job, tpl);
    ASSERT_EQ(out.message, "card_variable.pdf created.");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    const std::vector<page_facts> pages = read_pages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_GE(pages[0].paths.size(), 3u);
    const auto& rect = pages[0].paths[0].points;
    ASSERT_FALSE(rect.empty());
    double left = 1e9, bottom = 1e9, right = -1e9, top = -1e9;
    for (const auto& [x, y] : rect) {
        left = std::min(left, x), bottom = std::min(bottom, y), right = std::max(right, x),
        top = std::max(top, y);
    }
    EXPECT_NEAR(left, 72, 0.01);
    EXPECT_NEAR(bottom, 72, 0.01);
    EXPECT_NEAR(right - left, 72, 0.01);
    EXPECT_NEAR(top - bottom, 36, 0.01);
    // The two copies of the step: from 2 in and half an inch on, 10 mm up.
    EXPECT_NEAR(pages[0].paths[1].points.front().first, 144, 0.01);
    EXPECT_NEAR(pages[0].paths[1].points.front().second, 28.35, 0.01);
    EXPECT_NEAR(pages[0].paths[2].points.front().first, 180, 0.01);
    const std::vector<word> words = words_of(pdf, 1);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].text, "25.4mm");
    EXPECT_NEAR(words[0].x, 72, 0.5);
}

// A copy made with "++" and a step of a row without X (or Y) stands the step from the page's centre, on
// cards of two sizes and for each writer that reads the cell: texts, shapes with their own copies, and bar
// codes; the number of the sheet is "$page" on sheets of cards without sheet-level rows.
TEST(RunPdf, StepCopiesOfCentredRowsStayCentredAndPageIsTheSheet) {
    const std::string tpl = template_pdf("centred/card.pdf", {{200, 100}, {300, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    job.m_use_as_template = false;
    job.m_pg_no = "All";
    add_row(job, {"Text", "", "", "C", "0", "", "", "A", "DejaVu Sans", "10", "0 0 0 1"});
    add_row(job, {"Text", "C30", "C-20", "C", "0", "", "", "B", "DejaVu Sans", "10", "0 0 0 1"});
    add_row(job,
            {"Rectangle", "C-60+1,10,0", "C", "CC", "0", "4", "4", "", "", "", "None,0 0 0 1,1,100,100,0"});
    add_row(job, {"Code 128", "C-40", "5", "LB", "0", "80", "30", "AB12", "DejaVu Sans", "8,0,2",
                  "None,0 0 0 1,0,100,100,0"});
    const run_outcome out = run_job(job, tpl);
    ASSERT_EQ(out.message, "card_variable.pdf created.");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    const std::vector<page_facts> pages = read_pages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    for (int p = 0; p < 2; ++p) {
        const double centre = p == 0 ? 100 : 150;
        std::map<QString, word> by_text;
        for (const word& w : words_of(pdf, p + 1)) {
            by_text.emplace(w.text, w);
        }
        ASSERT_TRUE(by_text.count("A") && by_text.count("B")) << p;
        EXPECT_NEAR(by_text.at("B").x - by_text.at("A").x, 30, 0.5) << p;
        EXPECT_NEAR(by_text.at("B").y - by_text.at("A").y, 20, 0.5) << p; // from the top: 20 lower
        EXPECT_NEAR(by_text.at("A").x, centre - 3.5, 1.5) << p;
        // The two squares, centred on the centre less 60 and less 50.
        std::vector<double> squares;
        for (const painted_path& path : pages[p].paths) {
            if (path.points.size() >= 4) {
                double l = 1e9, r = -1e9;
                for (const auto& pt : path.points) {
                    l = std::min(l, pt.first), r = std::max(r, pt.first);
                }
                if (std::abs(r - l - 4) < 0.01) {
                    squares.push_back((l + r) / 2);
                }
            }
        }
        ASSERT_EQ(squares.size(), 2u) << p;
        EXPECT_NEAR(squares[0], centre - 60, 0.01) << p;
        EXPECT_NEAR(squares[1], centre - 50, 0.01) << p;
    }
#ifdef MERGIX_HAVE_ZXING
    const pdftest::Pixmap page = pdftest::render(pdf, 2, 300);
    const std::vector<std::uint8_t> gray = mergix_test::gray_levels(page);
    EXPECT_EQ(mergix_test::decode_barcode(gray.data(), page.width, page.height, page.width), "AB12");
#endif

    // Sheets of two cards: "$page" numbers the sheets.
    const std::string small = template_pdf("sheets/card.pdf", {{100, 50}});
    mergix::job_snapshot sheets = plain_job();
    sheets.m_layout = true;
    sheets.m_place_template = false;
    sheets.m_pg_qty = "5";
    sheets.m_cols = "2";
    sheets.m_sheetx = "200";
    sheets.m_sheety = "50";
    sheets.m_cardx = "100";
    sheets.m_cardy = "50";
    sheets.m_orient = std::vector<int>(2, 0);
    add_row(sheets, text_row("10", "10", "[$card]/[$page]"));
    ASSERT_EQ(run_job(sheets, small).message, "card_variable.pdf created.");
    const std::string sheet_pdf = in_folder(small, "card_variable.pdf");
    EXPECT_EQ(pdftest::page_text(sheet_pdf, 1), "1/1 2/1");
    EXPECT_EQ(pdftest::page_text(sheet_pdf, 2), "3/2 4/2");
    EXPECT_EQ(pdftest::page_text(sheet_pdf, 3), "5/3");
}

// The length limit holds for the text printed, and while references are filled in for twice it: a text
// function may take a long value back to a short one. A NUL character of the data is told.
TEST(RunPdf, TheLengthLimitIsOnWhatIsPrintedAndNulsAreTold) {
    const std::string tpl = template_pdf("printed/card.pdf", {{300, 200}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    job.records.field_names = {"Name", "Note"};
    job.records.rows = {{QString(524288, QLatin1Char('a')), QString::fromUtf8("x\0y", 3)}};
    add_row(job, text_row("10", "150", "@@right{[Name][Name]~3}"));
    add_row(job, text_row("10", "100", "@@left{[Name][Name][Name][Name][Name]~2}")); // past twice it
    add_row(job, text_row("10", "50", "@@upper{[Name][Name][Name]}"));               // printed past it
    const run_outcome out = run_job(job, tpl);
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    EXPECT_EQ(pdftest::page_text(pdf, 1), "aaa");
    EXPECT_EQ(lines_of(in_folder(tpl, "error.txt")),
              (QStringList{"Card 1 : the record holds NUL characters, which are not printed",
                           "Card 1 Line 2 : Not drawn as set: the text would pass 1,048,576 characters",
                           "Card 1 Line 3 : Not drawn as set: the text would pass 1,048,576 characters"}));
    EXPECT_EQ(out.message, "card_variable.pdf created with 3 errors. Please check error.txt for details.");
}

// Numbers up to the largest the numbering holds print as they are, one by one.
TEST(RunPdf, NumbersUpToTheLimitPrintExactly) {
    const std::string tpl = template_pdf("limit/card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    job.m_num_start = "8999999999999998";
    job.m_pg_qty = "3";
    add_row(job, text_row("10", "20", "[$number]"));
    ASSERT_EQ(run_job(job, tpl).message, "card_variable.pdf created.");
    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    EXPECT_EQ(pdftest::page_text(pdf, 1), "8999999999999998");
    EXPECT_EQ(pdftest::page_text(pdf, 2), "8999999999999999");
    EXPECT_EQ(pdftest::page_text(pdf, 3), "9000000000000000");
}

// A spot colour in the inline colour code prints in that spot; one spot.txt does not hold, and a line of
// spot.txt not as written, are told in error.txt.
TEST(RunPdf, InlineSpotColoursPrintInTheirSpotOrAreTold) {
    const std::string tpl = template_pdf("inline_spot/card.pdf", {{300, 200}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    job.spot_file = gold_spot_file(tpl);
    {
        QFile spot(job.spot_file);
        ASSERT_TRUE(spot.open(QIODevice::Append));
        spot.write("Copper|1-0,5 .5 .5 0");
    }
    add_row(job, {"Text", "20", "100", "L", "0", "", "", "~$ccS-Gold~GOLD~$ccS-Silver~S", "DejaVu Sans*Bold",
                  "60", "0 0 0 1,None,0,100,100,0"});

    const run_outcome out = run_job(job, tpl);
    EXPECT_EQ(
        lines_of(in_folder(tpl, "error.txt")),
        (QStringList{"Line 2 of spot.txt holds no color value (a flag 0 or 1, \"-\", four fractions from 0 "
                     "to 1) (\"1-0,5 .5 .5 0\"): that color was left out.",
                     "Card 1 Line 1 : spot colour Silver not registered"}));
    EXPECT_TRUE(out.message.startsWith("card_variable.pdf created with 2 errors"))
        << out.message.toStdString();
    const std::string base = pdftest::separate(in_folder(tpl, "card_variable.pdf"));
    EXPECT_GT(most_ink(pdftest::plate(base, "Gold")), 225);
    EXPECT_EQ(most_ink(pdftest::plate(base, "Cyan")), 0);
}
