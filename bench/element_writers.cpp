// Cost of the element writers per record on the real engine, and whether it stays flat as records grow.
//
// Each record is one A4 page with three text rows (a centred marked-up line, a wrapped paragraph, kerned
// text), a Code 128, a QR Code, an image, a rectangle, a circle with a radial gradient, a dashed line and a
// placed PDF page. Prints the time per 1,000 records for the first and the second
// half of the run, the whole run including the close, and the file size.
#include "bench_util.h"
#include "generator/pdf_draw_target.h"
#include "generator/writers/barcode_writer.h"
#include "generator/writers/image_writer.h"
#include "generator/writers/pdf_writer.h"
#include "generator/writers/shape_writer.h"
#include "generator/writers/text_writer.h"
#include "pdf/document.h"

#include <QDir>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

using namespace mergix::generator;

// Builds a PDF page by page in a temporary folder, running the same set of element writers on
// every page, and prints how long that takes. It first makes its own inputs there, a PNG and a
// one-page PDF, then opens the output document and imports that page once as a template. Each
// writer call gets the shared draw target and a fresh context made by a lambda from a row of cells
// and the record number. Errors are picked up from the target once per record. The clock starts
// after all the setup, and its readings at the halfway record, after the last record and after the
// close give the printed figures.
int main(int argc, char** argv) {
    const long records = argc > 1 ? std::stol(argv[1]) : 10000;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_element_writers";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "out.pdf").string();
    QImage logo(300, 150, QImage::Format_RGB32);
    logo.fill(Qt::darkCyan);
    logo.save(QString::fromStdString((folder / "logo.png").string()));

    const std::string logo_pdf = (folder / "logo.pdf").string();
    {
        // The inner block destroys this document before the output is created, and the file is
        // closed by then, so the later import opens a finished logo.pdf.
        pdf::Document maker;
        bench::need(maker.create_new_pdf(logo_pdf), "create logo.pdf");
        bench::need(maker.append_page(), "append_page");
        bench::need(maker.rectangle(100, 100, 300, 300, 3), "rectangle");
        bench::need(maker.close_file(), "close logo.pdf");
    }
    pdf::Document doc;
    // The target draws into doc, so doc is declared first and, as locals go in reverse order,
    // outlives it.
    pdf_draw_target target(doc);
    // Declared ahead of the context lambda, which captures it by reference; it must be filled
    // before the first writer runs.
    pdf::Template logo_page;
    if (pdf::Status s = doc.create_new_pdf(path); !s) {
        std::printf("create_new_pdf: %s\n", s.message().c_str());
        return 1;
    }
    const QString black = "0 0 0 1,None,0,100,100,0";
    const QString font = "Liberation Sans*Normal";
    auto context = [&](const QStringList& cells, long record) {
        writer_context c;
        // Cells are positional and each row has twelve, so the empty strings hold places: the
        // text, barcode data or file name is the eighth cell, the colour or gradient the eleventh.
        c.row = cells;
        // A4 in points: 210 mm / 25.4 * 72 = 595.28.
        c.page_width = 595.28;
        c.page_height = 841.89;
        c.unit = "mm";
        c.card = static_cast<int>(record);
        c.image_folder = QString::fromStdString(folder.string());
        c.report = [](const QString& line) { std::printf("%s\n", line.toUtf8().constData()); };
        // Ignores the file and page asked for and hands back the one imported template, so no
        // record pays for another import.
        c.placed_pdf_page = [&](const pdf::FolderFile&, int) {
            return std::optional<placed_page>({logo_page, 595.28, 841.89});
        };
        // Captures record by value because the returned context outlives the lambda's parameter.
        // The text is copied first, since replace changes a string in place; for record 7,
        // "[Name]" becomes "Customer 7".
        c.resolve_variables = [record](const QString& text) {
            return QString(text).replace("[Name]", QStringLiteral("Customer %1").arg(record));
        };
        return c;
    };
    {
        const pdf::Result<pdf::ImportFile> f = doc.open_import_file(logo_pdf);
        bench::need(f.status, "open logo.pdf");
        const pdf::Result<pdf::Template> t = doc.import_page(1);
        bench::need(t.status, "import logo.pdf");
        logo_page = t.value;
    }
    const QString gradient = "linear@0%radial@1%ang_menu@0%ang_rad@1.02%gradient_box@0 0 0 1*0$1 0 0 0*1"
                             "%text_col@Gradient%stroke_col@None%stroke_width@0%fill_opacity@100"
                             "%stroke_opacity@100%over_print@0";
    const auto start = std::chrono::steady_clock::now();
    double half = 0;
    for (long r = 0; r < records; ++r) {
        // With 10000 records this reads the clock at r = 5000, before that page is added, so
        // exactly 5000 pages lie in the first half.
        if (r == records / 2) {
            half = bench::seconds_since(start);
        }
        bench::need(doc.append_page(), "append_page");
        write_var_text(target, context({"Text", "105", "270", "CT", "0", "", "",
                                        "Dear ~$ftBold~[Name]~$df~, welcome", font, "14", black, ""},
                                       r));
        write_var_text(target,
                       context({"Text", "20", "250", "L", "0", "120", "6",
                                "A longer paragraph for [Name] that wraps to the maximum width of its row "
                                "and goes on for a few lines more.",
                                font, "10", black, ""},
                               r));
        write_var_text(
            target,
            context({"Text Kern", "20", "200", "LL", "0", "5", "", "00042", font, "12", black, ""}, r));
        // The symbology is looked up from the same name as the row's first cell; change both
        // together.
        write_var_barcode(target,
                          context({"Code 128", "20", "150", "LB", "0", "60", "15", "[Name]",
                                   "Liberation Sans", "8,0,1", "None,0 0 0 1,0,100,100,0", ""},
                                  r),
                          barcode_symbology("Code 128"));
        write_var_barcode(target,
                          context({"QR Code", "120", "150", "LB", "0", "30", "2", "[Name]", "Liberation Sans",
                                   "0,0,0", "None,0 0 0 1,0,100,100,0", ""},
                                  r),
                          barcode_symbology("QR Code"));
        write_var_image(target, context({"Image", "20", "60", "LB", "0", "50", "", "logo.png", "Y", "C",
                                         "None,0 0 0 1,.5,100,100,0", ""},
                                        r));
        write_var_rect(target, context({"Rectangle", "150", "60", "LB", "10", "40", "20", "", "", "0,2",
                                        "0 1 0 0,0 0 0 1,1,100,100,0", ""},
                                       r));
        write_var_circle(
            target, context({"Circle", "170", "120", "CC", "0", "30", "30", "", "", "", gradient, ""}, r));
        write_var_line(target, context({"Line", "20", "20", "L", "0", "170", "2 1", "", "", "",
                                        "None,0 0 0 1,.5,100,100,0", ""},
                                       r));
        write_var_pdf(target,
                      context({"PDF", "150", "200", "LB", "0", "40", "", "logo.pdf", "Y", "", "", ""}, r));
        // One check covers all the writers of a record, so a failure here doesn't tell which of
        // them caused it.
        bench::need(target.take_status(), "writers");
    }
    // Taken before the close, so the second half, drawn - half, holds page drawing only and
    // compares fairly with the first.
    const double drawn = bench::seconds_since(start);
    if (pdf::Status s = doc.close_file(); !s) {
        std::printf("close_file: %s\n", s.message().c_str());
        return 1;
    }
    const double total = bench::seconds_since(start);
    // Thousands of records in each half: 10000 gives 5, so a half that took 10 s prints as 2.000.
    const double per_half = static_cast<double>(records) / 2 / 1000;
    std::printf("records:                      %ld\n", records);
    std::printf("first half, s per 1,000:      %.3f\n", half / per_half);
    std::printf("second half, s per 1,000:     %.3f\n", (drawn - half) / per_half);
    std::printf("whole run with close:         %.2f s\n", total);
    // Read after the close, when the output is complete; megabytes are decimal, so 2,500,000 bytes
    // print as 2.5.
    std::printf("file size:                    %.1f MB\n",
                static_cast<double>(std::filesystem::file_size(path)) / 1e6);
    return 0;
}
