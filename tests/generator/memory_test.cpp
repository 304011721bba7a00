// The designer's run on a good template of 100,000 pages while memory runs short: the run says that memory
// ran out, never that a page cannot be read, nor an exception's name, and leaves no output behind.
#include "run_test_support.h"
#include "support/test_scopes.h"

#include <gtest/gtest.h>

using namespace runtest;

namespace {

TEST(RunMemory, ARunShortOfMemorySaysSo) {
    const std::string tpl = template_pdf("memory_card.pdf", std::vector<pdf::Size>(100000, {298, 420}));
    mergix::job_snapshot job = plain_job();
    job.m_pg_no = "All";
    add_row(job, text_row("10", "30", "card"));
    const std::string out = in_folder(tpl, "memory_card_variable.pdf");
    for (const int megabytes : {16, 40, 160}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        const int code = mergix_test::in_child_with_memory_limit(std::uint64_t(megabytes) << 20, [&] {
            const run_outcome r = run_job(job, tpl);
            if (r.status.job_status != "ERROR" ||
                r.message != "The run of memory_card.pdf stopped : there is not enough memory.") {
                std::fprintf(stderr, "%s %s\n", qPrintable(r.status.job_status), qPrintable(r.message));
                return 1;
            }
            return 0;
        });
        EXPECT_EQ(code, 0);
        EXPECT_FALSE(exists(out));
    }
}

} // namespace
