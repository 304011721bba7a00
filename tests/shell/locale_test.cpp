// Every tool's job on a desktop in German (a decimal comma) and in Turkish (a dotless "ı" for "I") gives the
// pages, placements and reports it gives under C.UTF-8: each locale's jobs run in a child that starts as the
// program starts (the C library's locale taken from the environment, as the Qt application takes it, then
// the program's own first step), and the outputs are read back with qpdf and pdfinfo.
#include "base/process_start.h"
#include "generator/run_test_support.h"
#include "impose/single_job.h"
#include "impose/single_settings.h"
#include "impose/ups_job.h"
#include "impose/ups_settings.h"
#include "pagetools/combine.h"
#include "pagetools/page_tool_job.h"
#include "pdf/pdf_tools.h"
#include "pdfinfo/pdf_analysis.h"
#include "print/job_runner.h"
#include "print/page_view.h"
#include "support/child_process.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace mergix;

// An A4 page (595.276 x 841.89 pt) with a bleed, trim and art box, a tint and a word placed at fractions of
// a point; and a business card of 90 x 54 mm (255.12 x 153.07 pt).
void write_inputs(const std::string& folder) {
    pdftest::PageSpec a4;
    a4.media = "[0 0 595.276 841.89]";
    a4.extra = " /BleedBox [5.67 5.67 589.606 836.22] /TrimBox [8.504 8.504 586.772 833.386]"
               " /ArtBox [28.35 34.02 566.926 807.87]";
    a4.content = "0.15 0 0 0.05 k 28.35 34.02 255.12 153.07 re f BT /F1 12 Tf 56.693 700.157 Td (A4) Tj ET";
    fs::copy_file(pdftest::pages_pdf("a4.pdf", {a4, a4}), folder + "/a4.pdf");
    pdftest::PageSpec card;
    card.media = "[0 0 255.12 153.07]";
    card.content = "0.1 0 0 0 k 0 0 255.12 153.07 re f";
    fs::copy_file(pdftest::pages_pdf("card.pdf", {card}), folder + "/card.pdf");
}

// The designer's run of ten cards on an A4 sheet, two columns of five, at lengths of fractions of a
// millimetre; one text in a family named in capitals, whose "I" Turkish folds to no "i".
job_snapshot card_sheet_job() {
    job_snapshot m = runtest::plain_job();
    m.pref_unit = QStringLiteral("mm");
    m.m_pg_qty = QStringLiteral("10");
    runtest::add_row(
        m, runtest::text_row(QStringLiteral("5.5"), QStringLiteral("40.25"), QStringLiteral("[name]")));
    runtest::add_row(
        m, {"Text", "5.5", "30.5", "L", "0", "", "", "[name]", "LIBERATION SERIF", "8.5", "0 0 0 1"});
    m.records.field_names = {QStringLiteral("name")};
    for (int i = 1; i <= 10; ++i) {
        m.records.rows.push_back({QStringLiteral("Card %1").arg(i)});
    }
    m.m_layout = true;
    m.m_sheetx = QStringLiteral("210");
    m.m_sheety = QStringLiteral("297");
    m.m_cardx = QStringLiteral("90");
    m.m_cardy = QStringLiteral("54");
    m.m_cols = QStringLiteral("2");
    m.m_rows = QStringLiteral("5");
    m.m_gutterx = QStringLiteral("5");
    m.m_guttery = QStringLiteral("2");
    m.m_marginl = QStringLiteral("12.5");
    m.m_marginb = QStringLiteral("8.5");
    m.m_bleed = QStringLiteral("0");
    return m;
}

// Two A4 copies side by side with cut marks on a sheet a little larger than A3 turned landscape, in
// millimetres.
template <typename Form>
Form a3_sheet(Form form) {
    form.unit = QStringLiteral("mm");
    form.default_font = QStringLiteral("DejaVu Sans");
    form.sh_wd = QStringLiteral("460");
    form.sh_ht = QStringLiteral("340");
    form.prt_wd = QStringLiteral("440");
    form.prt_ht = QStringLiteral("320");
    form.auto_rotate = false;
    form.cut_marks = true;
    return form;
}

// Every tool's job over the inputs in `folder`; the texts they report, one a line, in report.txt.
void run_every_job(const std::string& folder) {
    const QString dir = QString::fromStdString(folder);
    const QString a4 = dir + QStringLiteral("/a4.pdf");
    QString report;
    // A question is told in the report and answered yes.
    job_handlers handlers;
    handlers.ask_yes_no = [&](const QString& question) {
        report += QStringLiteral("asked: ") + question + QLatin1Char('\n');
        return true;
    };
    handlers.tell = [&](const QString& message) {
        report += QStringLiteral("told: ") + message + QLatin1Char('\n');
    };
    const auto told = [&](const char* tool, const job& j) {
        report += QString::fromLatin1(tool) + QStringLiteral(": ") + run_job(j, handlers).message +
                  QLatin1Char('\n');
    };
    told("combine", combine_job(combine_settings{}, {a4, a4}));
    told("select", page_tool_job({.option = page_option::select, .pages = QStringLiteral("2,1")}, {a4}));

    ups_form ups = a3_sheet(ups_form{});
    ups.duplex = false;
    if (const result<ups_settings> s = read_ups_settings(ups)) {
        told("n-up", ups_job(*s, {a4}));
    } else {
        report += QStringLiteral("n-up refused: ") + s.message() + QLatin1Char('\n');
    }
    single_form single = a3_sheet(single_form{});
    single.rows = QStringLiteral("1");
    single.columns = QStringLiteral("2");
    if (const result<single_settings> s = read_single_settings(single)) {
        told("single copy", single_job(*s, {a4}));
    } else {
        report += QStringLiteral("single copy refused: ") + s.message() + QLatin1Char('\n');
    }

    auto analysis = std::make_shared<pdf_analysis>();
    told("information", analysis_job(a4, analysis));
    report += pages_report(*analysis, QStringLiteral("mm")).replace(QChar(13), QChar(10)) + QLatin1Char('\n');
    if (const auto rows = box_rows(*analysis, QString(), QStringLiteral("mm"))) {
        for (const QStringList& row : *rows) {
            report += row.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }

    const runtest::run_outcome run = runtest::run_job(card_sheet_job(), folder + "/card.pdf");
    report += QStringLiteral("designer: ") + run.message + QLatin1Char('\n');

    preview_document viewer;
    if (viewer.open(a4).ok()) {
        if (const result<page_picture> picture = viewer.render(1, 72)) {
            report += QStringLiteral("viewer: %1 x %2 pt, %3 x %4 mm\n")
                          .arg(picture->points.w)
                          .arg(picture->points.h)
                          .arg(exact_length_text(picture->full.width(), 72, QStringLiteral("mm")),
                               exact_length_text(picture->full.height(), 72, QStringLiteral("mm")));
        }
    }
    QFile out(dir + QStringLiteral("/report.txt"));
    if (out.open(QIODevice::WriteOnly)) {
        out.write(report.toUtf8());
    }
}

// Runs every job in `folder` in a child started as the program starts under `locale`: the C library's
// locale from the environment, then, when `prepared`, the program's first step. Empty when the child ran
// through; else why not.
std::string run_under(const std::string& locale, const std::string& folder, bool prepared) {
    const mergix_test::child_outcome o = mergix_test::run_in_child(
        [&] {
            setenv("LC_ALL", locale.c_str(), 1);
            if (std::setlocale(LC_ALL, "") == nullptr) {
                return locale + " is not installed (./test makes it)";
            }
            if (prepared) {
                keep_numbers_locale_free();
            }
            run_every_job(folder);
            return std::string();
        },
        600);
    if (o.how == mergix_test::child_outcome::hung) {
        return "the jobs did not end within 600 s";
    }
    if (o.how == mergix_test::child_outcome::crashed) {
        return "the jobs ended with signal " + std::to_string(o.signal);
    }
    return o.output;
}

// What a print shop checks of a PDF: each page's boxes as pdfinfo reads them, and every object with its
// content streams uncompressed (qpdf --qdf), where the placements are; the dates of writing left out.
std::string facts_of(const std::string& path) {
    std::string facts = pdftest::output_of("pdfinfo -box -f 1 -l 9999 " + pdftest::quoted(path) +
                                           " | grep -E 'Page|Box|Pages'");
    const QString qdf = QString::fromStdString(pdftest::output_of(
        "qpdf --qdf --object-streams=disable --static-id " + pdftest::quoted(path) + " -"));
    static const QRegularExpression dates(QStringLiteral("/(CreationDate|ModDate) \\([^)]*\\)"));
    return facts + QString(qdf).remove(dates).toStdString();
}

// The outputs of `folder` (its PDFs and report.txt) by name.
std::vector<std::pair<std::string, std::string>> outputs_of(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".pdf") {
            out.emplace_back(name, facts_of(entry.path().string()));
        } else if (name == "report.txt" || name == "error.txt") {
            out.emplace_back(name, pdftest::read_file(entry.path().string()));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The first line where `a` and `b` differ, both ways.
std::string first_difference(const std::string& a, const std::string& b) {
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        ++at;
    }
    const auto line = [&](const std::string& s) {
        const std::size_t from = s.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t begin = from == std::string::npos ? 0 : from + 1;
        return s.substr(begin, s.find('\n', at) - begin);
    };
    return "\"" + line(a) + "\" for \"" + line(b) + "\"";
}

std::string fresh(const std::string& name) {
    const std::string folder = mergix_test::output_path(name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    write_inputs(folder);
    return folder;
}

} // namespace

TEST(Locale, EveryToolsJobIsTheSameInGermanAndTurkishAsInCUtf8) {
    const std::string c_folder = fresh("C.UTF-8");
    ASSERT_EQ(run_under("C.UTF-8", c_folder, true), "");
    const auto expected = outputs_of(c_folder);
    // What the C.UTF-8 run must itself show, so that every run going wrong the same way is not missed.
    const std::string report = pdftest::read_file(c_folder + "/report.txt");
    for (const char* line : {"Page Size : 210.000 x 297.000 mm", "Trim Box|1|3.00|3.00|204.00|291.00",
                             "viewer: 595.276 x 841.89 pt, 210.00 x 297.00 mm"}) {
        EXPECT_NE(report.find(line), std::string::npos) << line << " in\n" << report;
    }
    std::vector<std::string> names;
    for (const auto& [name, facts] : expected) {
        names.push_back(name);
    }
    const std::vector<std::string> all = {
        "a4.pdf",   "a4_Combined.pdf",   "a4_Selected.pdf", "a4_single.pdf", "a4_ups.pdf",
        "card.pdf", "card_variable.pdf", "error.txt",       "report.txt"};
    EXPECT_EQ(names, all);
    EXPECT_EQ(pdftest::read_file(c_folder + "/error.txt"), "")
        << "every font found, whatever its letter case";
    EXPECT_NE(pdftest::output_of("pdffonts " + pdftest::quoted(c_folder + "/card_variable.pdf"))
                  .find("LiberationSerif"),
              std::string::npos);
    EXPECT_NE(expected.front().second.find("Page    1 MediaBox:      0.00     0.00   595.28   841.89"),
              std::string::npos);

    // As the program starts, and with the C library's numbers left in the desktop's locale (as when no
    // first step of ours runs before a library converts numbers): our own code reads and writes numbers with
    // no locale.
    for (const char* locale : {"de_DE.UTF-8", "tr_TR.UTF-8"}) {
        for (const bool prepared : {true, false}) {
            SCOPED_TRACE(std::string(locale) + (prepared ? "" : ", numbers in the locale's form"));
            const std::string folder = fresh(std::string(locale) + (prepared ? "" : " unprepared"));
            ASSERT_EQ(run_under(locale, folder, prepared), "");
            const auto got = outputs_of(folder);
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].first, expected[i].first);
                EXPECT_TRUE(got[i].second == expected[i].second)
                    << got[i].first << ": " << first_difference(got[i].second, expected[i].second);
            }
        }
    }
}

// The suite runs in the locale its environment names, not in "C" for want of it (Qt's start falls back to
// "C" without a word), so that a run under LC_ALL=de_DE.UTF-8 proves what it says; only the C library's
// numbers are "C", as the program keeps them.
TEST(Locale, TheLocaleTheEnvironmentNamesIsInForce) {
    const std::string in_force = std::setlocale(LC_ALL, nullptr);
    const char* named = std::setlocale(LC_ALL, "");
    const std::string from_environment = named == nullptr ? std::string() : named;
    keep_numbers_locale_free();
    const std::string as_the_program_keeps_it = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, in_force.c_str());
    ASSERT_FALSE(from_environment.empty()) << "the locale the environment names is not installed";
    EXPECT_EQ(in_force, as_the_program_keeps_it);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
            EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), value) << variable;
            break;
        }
    }
}
