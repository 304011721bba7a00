// A good file of 100,000 pages read by the viewer and the information tool while memory runs short: each
// says that memory ran out, never that the file is damaged, has no pages or cannot be read. The
// information tool holds no more than a few hundred bytes a page: with 160 MB it reads the whole file.
#include "pdf/pdf_tools.h"
#include "pdfinfo/pdf_analysis.h"
#include "print/page_view.h"
#include "support/test_scopes.h"

#include <gtest/gtest.h>

using namespace mergix;

namespace {

TEST(ReadingMemory, TheViewerAndTheInformationToolTellMemoryAsMemory) {
    pdftest::PageSpec a6;
    a6.media = "[0 0 298 420]";
    a6.content = "BT /F1 12 Tf 60 60 Td (P) Tj ET";
    const QString path =
        QString::fromStdString(pdftest::pages_pdf("a6.pdf", std::vector<pdftest::PageSpec>(100000, a6)));
    // Short of memory at the start and, for the viewer, while reading the page tree; each tool may read
    // what it needs within the smaller limits, and with 160 MB the information tool reads every page.
    for (const int megabytes : {16, 40, 160}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        const int viewer = mergix_test::in_child_with_memory_limit(std::uint64_t(megabytes) << 20, [&] {
            preview_document doc;
            const result<int> opened = doc.open(path);
            const QString told = opened ? doc.render(1, 72, {}).message() : opened.message();
            if (!told.isEmpty() && told != "Unable to read a6.pdf: there is not enough memory." &&
                told != "Page 1 of a6.pdf could not be rendered: there is not enough memory.") {
                std::fprintf(stderr, "viewer: %s\n", qPrintable(told));
                return 1;
            }
            return 0;
        });
        EXPECT_EQ(viewer, 0);
        const int information = mergix_test::in_child_with_memory_limit(std::uint64_t(megabytes) << 20, [&] {
            const auto read = std::make_shared<pdf_analysis>();
            const job_result r = run_job(analysis_job(path, read));
            const bool whole = r.ok && read->pc == 100000;
            if (!whole && (megabytes >= 160 ||
                           r.message != "The job stopped: there is not enough memory to read a6.pdf. "
                                        "Nothing of what it had not finished was kept.")) {
                std::fprintf(stderr, "information: %d %s\n", r.ok, qPrintable(r.message));
                return 1;
            }
            return 0;
        });
        EXPECT_EQ(information, 0);
    }
}

} // namespace
