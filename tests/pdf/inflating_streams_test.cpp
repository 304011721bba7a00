// Pages whose fonts or colour profile inflate to gigabytes, and a file whose object stream does: the engine
// refuses them within seconds and a few megabytes, and whatever poppler throws while it draws a page comes
// back as a page that cannot be rendered.
#include "pdf/document.h"
#include "pdf/hostile_pdfs.h"
#include "support/child_process.h"
#include "support/test_paths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

std::string written(const hostile_pdfs::hostile_file& h) {
    const std::string path = mergix_test::output_path(h.file_name);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << h.bytes;
    return path;
}

// Opens the file, imports its page and renders it (at 72 dpi and at a size) and reads its text; what came
// back other than `damaged`, or "opened" when the file was expected refused as it opens.
std::string read_page(const std::string& path, bool refused_as_it_opens) {
    pdf::Document doc;
    const auto opened = doc.open_import_file(path);
    if (refused_as_it_opens)
        return opened.status.code == pdf::Code::damaged ? std::string()
                                                        : "opened: " + opened.status.message();
    if (!opened || !doc.create_new_pdf() || !doc.import_pdf_page(1))
        return "import failed";
    std::string found;
    const auto note = [&found](const char* what, const pdf::Status& s) {
        if (s.code != pdf::Code::damaged)
            found += std::string(what) + ": " + (s.ok() ? "ok" : s.message()) + "\n";
    };
    note("render", doc.render_page(1).status);
    note("render at a size", doc.render_page(1, 300, 400).status);
    note("text", doc.extract_text(1, {0, 0, 612, 792}).status);
    return found;
}

} // namespace

TEST(PdfInflatingStreams, PagesAndFilesThatInflateToGigabytesAreRefusedInSeconds) {
    for (const hostile_pdfs::hostile_file& h : hostile_pdfs::inflating_files(2048)) {
        SCOPED_TRACE(h.name);
        const std::string path = written(h);
        const auto o =
            mergix_test::run_in_child([&] { return read_page(path, h.name == "object_stream_bomb"); }, 30);
        std::cout << h.name << ": " << o.seconds << " s, " << o.peak_mib << " MiB" << std::endl;
        EXPECT_EQ(o.how, mergix_test::child_outcome::ended) << "signal " << o.signal;
        EXPECT_EQ(o.output, "");
        EXPECT_LT(o.seconds, 10);
        EXPECT_LT(o.peak_mib, 1500);
    }
}

// Fonts and a profile of 300 MiB are within the caps, and poppler takes them into memory whole; with less
// memory than that its allocation throws, and the page is refused as one that cannot be rendered.
TEST(PdfInflatingStreams, WhatTheRendererThrowsIsAPageThatCannotBeRendered) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const std::uint64_t in_use =
        static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    for (const hostile_pdfs::hostile_file& h : hostile_pdfs::inflating_files(300)) {
        if (h.name == "object_stream_bomb")
            continue;
        SCOPED_TRACE(h.name);
        const std::string path = written(h);
        const auto o = mergix_test::run_in_child([&] { return read_page(path, false); }, 30,
                                                 in_use + (std::uint64_t{200} << 20));
        EXPECT_EQ(o.how, mergix_test::child_outcome::ended) << "signal " << o.signal;
        EXPECT_EQ(o.output, "");
    }
}
