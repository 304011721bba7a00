// A good file of 100,000 pages laid out while memory runs short: the n-up and single-copy jobs say that
// memory ran out, never that the file is damaged or has no pages, and leave no output behind.
#include "impose/single_job.h"
#include "impose/ups_job.h"
#include "print/job_runner.h"
#include "single_fixtures.h"
#include "support/test_scopes.h"
#include "ups_fixtures.h"

#include <gtest/gtest.h>

using namespace mergix;

namespace {

TEST(ImposeMemory, AGoodFileUnderAMemoryLimitIsToldAsMemory) {
    const std::string folder = single_test::fresh_folder("impose_memory");
    const std::string in = folder + "/a6.pdf";
    std::filesystem::rename(
        pdftest::pages_pdf("impose_memory_a6.pdf",
                           std::vector<pdftest::PageSpec>(100000, ups_test::marked_page(298, 420))),
        in);
    single_form single;
    single.unit = QStringLiteral("pt");
    single.default_font = QStringLiteral("DejaVu Sans");
    single.sh_wd = single.prt_wd = QStringLiteral("1190");
    single.sh_ht = single.prt_ht = QStringLiteral("842");
    single.rows = single.columns = QStringLiteral("2");
    single.cut_marks = single.duplex = single.cut_stack = single.auto_rotate = false;
    const struct {
        const char* tool;
        job j;
        const char* output;
    } tools[] = {
        {"n-up",
         ups_job(ups_test::typed(ups_test::pt_settings("1190", "842", "1170", "822")),
                 {QString::fromStdString(in)}),
         "a6_ups.pdf"},
        {"single copy", single_job(single_test::typed(single), {QString::fromStdString(in)}),
         "a6_single.pdf"},
    };
    for (const auto& tool : tools) {
        // Short of memory at the start, while reading the page tree and while reading the pages' sizes.
        for (const int megabytes : {16, 40, 160}) {
            SCOPED_TRACE(std::string(tool.tool) + " within " + std::to_string(megabytes) + " MB");
            const int code = mergix_test::in_child_with_memory_limit(std::uint64_t(megabytes) << 20, [&] {
                QStringList told;
                job_handlers handlers;
                handlers.tell = [&told](const QString& m) { told << m; };
                const job_result r = run_job(tool.j, handlers);
                const QString expected =
                    QStringLiteral("The job stopped: there is not enough memory to write ") + tool.output +
                    ". Nothing of what it had not finished was kept.";
                if (r.ok || r.message != expected || !told.isEmpty()) {
                    std::fprintf(stderr, "%s | %s\n", qPrintable(r.message), qPrintable(told.join(" | ")));
                    return 1;
                }
                return 0;
            });
            EXPECT_EQ(code, 0);
            EXPECT_EQ(single_test::listing(folder), std::vector<std::string>{"a6.pdf"});
        }
    }
}

} // namespace
