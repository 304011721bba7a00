// A generation run's records on the whole engine: each record is one card page with a template page, one
// image, three text rows and a spot-colour bar. Runs of 1,000 and of 100,000 records: time per 1,000 records
// and peak memory must stay flat, and the large output must hold one form, one image, one font and one spot
// colour space however many records it has.
#include "bench_util.h"
#include "pdf/document.h"

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <qpdf/QPDF.hh>

namespace {

// Writes the one-page template file that run() imports. The outline keeps 5 units from each edge
// of the 243 x 153 page: 5 + 233 = 238 across and 5 + 143 = 148 up. The file is closed before its
// path is handed back, so run() opens a finished PDF.
std::string make_card() {
    const std::string path = bench::scratch("run_card.pdf");
    pdf::Document doc;
    bench::need(doc.create_new_pdf(path), "create_new_pdf");
    bench::need(doc.append_page(), "append_page");
    bench::need(doc.set_page_width(243), "set_page_width");
    bench::need(doc.set_page_height(153), "set_page_height");
    const double blue[] = {1, 0.4, 0, 0};
    bench::need(doc.set_fill_color(blue), "set_fill_color");
    bench::need(doc.round_rect(5, 5, 233, 143, 10, pdf::fill_mode::stroke), "round_rect");
    bench::need(doc.close_file(), "close_file");
    return path;
}

// The 64 x 32 pixels have the same 2:1 shape as the 48 x 24 box that run() draws them in.
std::string make_logo() {
    const std::string path = bench::scratch("run_logo.png");
    QImage image(64, 32, QImage::Format_RGB888);
    image.fill(Qt::darkGreen);
    image.save(QString::fromStdString(path));
    return path;
}

// Filled by run() only when the whole run succeeds. The peak is the process's high-water mark, not
// the run's own share.
struct Figures {
    double seconds = 0;
    long peak_kb = 0;
};

// Stops with false at the first failed check and leaves f untouched. The clock covers opening the
// card up to closing the output, so whatever the engine writes at the close is counted too.
bool run(int records, const std::string& card, const std::string& logo, const std::string& out, Figures& f) {
    const auto start = std::chrono::steady_clock::now();
    pdf::Document doc;
    const auto file = doc.open_import_file(card);
    if (!bench::check(file.status, "open card") || !bench::check(doc.create_new_pdf(out), "create")) {
        return false;
    }
    // Imported once, ahead of the loop; the records place the same handle, which lets the output
    // keep a single form.
    const auto tmpl = doc.import_page(1);
    const std::uint8_t full[] = {255};
    for (int r = 0; r < records; ++r) {
        if (!bench::check(doc.append_page(), "append") || !bench::check(doc.set_page_width(243), "width") ||
            !bench::check(doc.set_page_height(153), "height") ||
            !bench::check(doc.set_color_space(1), "colour space") ||
            !bench::check(doc.place_template(tmpl.value, 0, 0, 0, 0), "template")) {
            return false;
        }
        // The tint program turns one amount t into four CMYK values: 5 4 roll brings t to the top
        // and pop drops it, leaving 0, 0.2t, t, 0. Full tint gives 0, 0.2, 1, 0. The call is
        // repeated for every record with equal arguments, and main() counts how many colour spaces
        // come of it.
        const auto gold = doc.create_devicen_color_space(
            {"Gold"}, "{0 1 index 0.2 mul 2 index 0 5 4 roll pop}", pdf::Alternate::cmyk);
        if (!bench::check(gold.status, "spot") ||
            !bench::check(doc.set_ext_color_space(gold.value), "select spot") ||
            !bench::check(doc.set_fill_color_ex(full), "spot fill") ||
            !bench::check(doc.rectangle(0, 0, 243, 12, pdf::fill_mode::fill), "bar")) {
            return false;
        }
        if (!bench::check(doc.insert_image(180, 110, 48, 24, logo).status, "image")) {
            return false;
        }
        const double black[] = {0, 0, 0, 1};
        bench::need(doc.set_fill_color(black), "set_fill_color");
        if (!bench::check(doc.set_font("DejaVu Sans", 0, 9).status, "font")) {
            return false;
        }
        // For r = 999 the rows end in 1000, 22 (999 - 977) and start with 10999 respectively. The
        // last row's number runs from 10000 to 99998, so it stays five digits long and starts
        // again after 89,999 records.
        const std::string rows[] = {"Record " + std::to_string(r + 1), "Jane Doe-" + std::to_string(r % 977),
                                    std::to_string(10000 + r % 89999) + " Springfield"};
        for (int i = 0; i < 3; ++i) {
            if (!bench::check(doc.write_text(15, 120 - i * 14, rows[i]), "text")) {
                return false;
            }
        }
    }
    if (!bench::check(doc.close_file(), "close")) {
        return false;
    }
    f.seconds = bench::seconds_since(start);
    f.peak_kb = bench::peak_kb();
    return true;
}

// Counts the indirect objects whose dictionary has `key` set to the name `value`. Forms and images
// are streams, so their own dictionary is looked at; a Type0 font is a plain dictionary. Other
// objects are skipped.
int count(QPDF& q, const char* key, const char* value) {
    int n = 0;
    for (auto& object : q.getAllObjects()) {
        QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
        if (dict.isDictionary() && dict.getKey(key).isNameAndEquals(value)) {
            ++n;
        }
    }
    return n;
}

} // namespace

int main() {
    const std::string card = make_card();
    const std::string logo = make_logo();
    const std::string small = bench::scratch("run_1000.pdf");
    const std::string large = bench::scratch("run_100000.pdf");
    Figures a, b;
    // The small run has to come first: a peak never falls within a process, so after the large run
    // the small one would report the large one's memory.
    if (!run(1000, card, logo, small, a) || !run(100000, card, logo, large, b)) {
        return 1;
    }
    std::printf("generation run (template, image, three text rows, spot colour per record)\n");
    std::printf("  1,000 records   : %.3f s per 1,000, peak %ld kB\n", a.seconds, a.peak_kb);
    std::printf("  100,000 records : %.3f s per 1,000, peak %ld kB, %llu bytes\n", b.seconds / 100, b.peak_kb,
                static_cast<unsigned long long>(std::filesystem::file_size(large)));
    // 100,000 records are 100 blocks of 1,000, hence the division by 100; a.seconds is already the
    // time of one block. Flat cost shows as a ratio near 1 and a difference near 0. The figures
    // are printed and do not change the exit code.
    std::printf("  time ratio %.3f, memory difference %ld kB\n", (b.seconds / 100) / a.seconds,
                b.peak_kb - a.peak_kb);
    QPDF q;
    q.processFile(large.c_str());
    int spots = 0;
    // A DeviceN colour space is an array that starts with its name, which count() would pass over.
    // The length is tested before the first item is asked for, as an array may be empty.
    for (auto& object : q.getAllObjects()) {
        if (object.isArray() && object.getArrayNItems() > 0 &&
            object.getArrayItem(0).isNameAndEquals("/DeviceN")) {
            ++spots;
        }
    }
    std::printf("  in the large output: %d form, %d image, %d font, %d spot colour space\n",
                count(q, "/Subtype", "/Form"), count(q, "/Subtype", "/Image"), count(q, "/Subtype", "/Type0"),
                spots);
    std::filesystem::remove(large);
    return 0;
}
