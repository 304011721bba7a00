// The page tool on big files: every other page of a 2,000-page PDF selected, against qpdf --pages doing the
// same in the same run, and a 500-page PDF of grey and colour pages split into black-and-white and colour.
// Each run is a process of its own (this program again, or qpdf), so that its time and peak memory are its
// own.
#include "bench_util.h"
#include "pagetools/page_tool_job.h"
#include "pdf/document.h"

#include <QString>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// `pages` pages of boxes; with `coloured` every third page has a red box, the others only grey and black.
void make_source(const std::string& path, int pages, bool coloured) {
    pdf::Document doc;
    bench::need(doc.create_new_pdf(path), "create_new_pdf");
    for (int page = 0; page < pages; ++page) {
        bench::need(doc.append_page(), "append_page");
        for (int i = 0; i < 60; ++i) {
            const bool red = coloured && page % 3 == 0 && i == 0;
            const double c[] = {0, red ? 1.0 : 0, red ? 1.0 : 0, red ? 0 : 0.02 * (i % 50)};
            bench::need(doc.set_fill_color(c), "set_fill_color");
            bench::need(doc.rectangle(20 + (i % 10) * 55, 40 + (i / 10) * 120, 50, 100, pdf::fill_mode::fill),
                        "rectangle");
        }
    }
    bench::need(doc.close_file(), "close_file");
}

int run_page_tool(mergix::page_option option, const std::string& input) {
    mergix::page_tool_settings settings;
    settings.option = option;
    const mergix::job_result r =
        mergix::run_job(mergix::page_tool_job(settings, {QString::fromStdString(input)}));
    return r.ok && !r.outputs.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char**) {
    const std::string big = bench::scratch("page_tools_2000.pdf");
    const std::string mixed = bench::scratch("page_tools_mixed.pdf");
    if (argc == 2) {
        make_source(big, 2000, false);
        make_source(mixed, 500, true);
        return 0;
    }
    if (!bench::run_process({std::filesystem::canonical("/proc/self/exe").string(), "make"}).ok) {
        std::fprintf(stderr, "making the input files failed\n");
        return 1;
    }
    const std::string theirs = bench::scratch("page_tools_qpdf_odd.pdf");

    const bench::child_run select =
        bench::in_child([&] { return run_page_tool(mergix::page_option::odd, big); });
    const bench::child_run qpdf =
        bench::run_process({"qpdf", "--empty", "--pages", big, "1-z:odd", "--", theirs});
    const bench::child_run separate =
        bench::in_child([&] { return run_page_tool(mergix::page_option::black_white, mixed); });
    if (!select.ok || !qpdf.ok || !separate.ok) {
        std::fprintf(stderr, "a run failed: select %d, qpdf %d, separate %d\n", select.ok, qpdf.ok,
                     separate.ok);
        return 1;
    }

    std::printf("every other page of a 2,000-page PDF\n");
    std::printf("  ours : %.3f s, peak %ld kB\n", select.seconds, select.peak_kb);
    std::printf("  qpdf : %.3f s, peak %ld kB\n", qpdf.seconds, qpdf.peak_kb);
    std::printf("black-and-white and colour pages of a 500-page PDF\n");
    std::printf("  ours : %.3f s, peak %ld kB\n", separate.seconds, separate.peak_kb);
    std::printf("vs qpdf: time ratio %.3f, memory ratio %.3f\n", select.seconds / qpdf.seconds,
                static_cast<double>(select.peak_kb) / static_cast<double>(qpdf.peak_kb));
    return 0;
}
