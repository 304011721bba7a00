// The page tool and blank pages over a PDF whose image is too large to copy in the memory left: each job
// says that memory ran out and leaves the earlier output of its name as it was, never a file whose image
// was written empty in its place.
#include "page_tools_fixture.h"
#include "pagetools/blank_page.h"
#include "pagetools/page_tool_job.h"
#include "support/test_scopes.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace mergix;
using namespace pagetools_test;

namespace {

// Four labelled pages that all show one unfiltered grey image of `megabytes`.
std::string large_image_pdf(const std::string& name, int megabytes) {
    // One grey sample is one byte, so 4096 x 256 gives 1 MiB per unit of height: 64 megabytes make
    // 4096 x 16384 samples, which is exactly the stream's length.
    const int width = 4096;
    const int height = megabytes * 256;
    // The references rely on position: entry i is object i + 1. The page tree, object 2, stays
    // empty until its kids are known.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        pdftest::stream(std::string(std::size_t(width) * std::size_t(height), '\x80'),
                        " /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                            std::to_string(height) + " /ColorSpace /DeviceGray /BitsPerComponent 8")};
    std::string kids;
    for (int i = 1; i <= 4; ++i) {
        // Each round adds two objects, the page and then its content: pages are 5, 7, 9 and 11,
        // contents 6, 8, 10 and 12.
        const int page = static_cast<int>(objects.size()) + 1;
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 "
                          "0 R >> /XObject << /Im0 4 0 R >> >> /Contents " +
                          std::to_string(page + 1) + " 0 R >>");
        objects.push_back(pdftest::stream("q 500 0 0 600 50 100 cm /Im0 Do Q BT /F1 48 Tf 72 720 Td (P" +
                                          std::to_string(i) + ") Tj ET"));
        kids += std::to_string(page) + " 0 R ";
    }
    // /Count must match the rounds of the loop above.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 4 >>";
    const std::string path = mergix_test::output_path(name);
    pdftest::write_raw_pdf(path, objects);
    return path;
}

TEST(PageToolsMemory, AJobShortOfMemoryKeepsTheEarlierOutput) {
    // Must come before the input is written; the folder listing checked below allows for no
    // leftovers.
    clean_test_folder();
    const std::string in = large_image_pdf("in.pdf", 64);
    const std::string folder = std::filesystem::path(in).parent_path().string();
    const QString read_message =
        "The job stopped: there is not enough memory to read in.pdf. Nothing of what it had not finished was "
        "kept.";
    const auto page_tool = [&](page_option option, const char* pages) {
        page_tool_settings s;
        s.option = option;
        s.pages = QString::fromLatin1(pages);
        return page_tool_job(s, {q(in)});
    };
    // The page tools are expected to fail while reading in.pdf, the blank pages while writing
    // their output, hence the two messages.
    const struct {
        const char* tool;
        job j;
        const char* output;
        QString message;
    } tools[] = {
        {"select", page_tool(page_option::select, "1-4"), "in_Selected.pdf", read_message},
        {"even", page_tool(page_option::even, ""), "in_Even.pdf", read_message},
        {"odd", page_tool(page_option::odd, ""), "in_Odd.pdf", read_message},
        {"reverse", page_tool(page_option::reverse, ""), "in_Reverse.pdf", read_message},
        {"remove", page_tool(page_option::remove, "2"), "in_Deleted.pdf", read_message},
        {"B&W split", page_tool(page_option::black_white, ""), "in_Black.pdf", read_message},
        {"blank pages", blank_page_job({.fblanks = "1"}, {q(in)}), "in_blank.pdf",
         "The job stopped: there is not enough memory to write in_blank.pdf. Nothing of what it had not "
         "finished was kept."},
    };
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.tool);
        const std::string earlier = folder + "/" + tool.output;
        // Naming the output makes these bytes differ for each tool, and they are no PDF, so any
        // rewrite shows.
        const std::string earlier_bytes = std::string("an earlier ") + tool.output;
        // The temporary stream closes at the end of this statement, so the earlier file is
        // complete before the job starts.
        std::ofstream(earlier, std::ios::binary) << earlier_bytes;
        // Room to open the file and read its pages, not to hold the image as it is copied.
        const int code = mergix_test::in_child_with_memory_limit(std::uint64_t{96} << 20, [&] {
            const told_run r = run_told(tool.j);
            // The failure must come once, as the job's result, with no told line besides. The
            // verdict leaves the lambda as its return value, the details go to stderr.
            if (r.result.ok || r.result.message != tool.message || !r.told.isEmpty()) {
                std::fprintf(stderr, "%s | %s\n", qPrintable(r.result.message),
                             qPrintable(r.told.join(" | ")));
                return 1;
            }
            return 0;
        });
        EXPECT_EQ(code, 0);
        // The exact list also catches a partial or second output left beside the earlier file.
        EXPECT_EQ(names_in(folder), (std::vector<std::string>{"in.pdf", tool.output}));
        // A plain comparison keeps a failure from printing the whole file, which could be as large
        // as the image.
        EXPECT_TRUE(pdftest::read_file(earlier) == earlier_bytes) << "the earlier file was replaced";
        // Without this the next tool's listing would hold a third name.
        std::filesystem::remove(earlier);
    }
}

} // namespace
