// Files past the offsets a 32-bit number or the classic table's ten digits hold: a long run of cards with
// photos reaches them.
#include "pdf/internal/writer.h"
#include "pdf_tools.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using pdf::internal::Writer;

// A catalog, a page tree with one empty page, and between them a stream of `filler` spaces: the page and
// what follows it lie past the filler. The offsets each object was written at, by number.
std::vector<std::uint64_t> write_file(Writer& w, std::uint64_t filler) {
    const int catalog = w.reserve_object(), pages = w.reserve_object(), padding = w.reserve_object(),
              page = w.reserve_object();
    std::vector<std::uint64_t> at(5, 0);
    at[catalog] = w.bytes_written();
    EXPECT_TRUE(w.write_object(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>"));
    at[padding] = w.bytes_written();
    EXPECT_TRUE(w.begin_object(padding));
    w.append("<< /Length " + std::to_string(filler) + " >>\nstream\n");
    const std::string block(1 << 20, ' ');
    for (std::uint64_t left = filler; left > 0;) {
        const std::uint64_t n = std::min<std::uint64_t>(left, block.size());
        w.append(std::string_view(block.data(), n));
        left -= n;
    }
    w.append("\nendstream");
    EXPECT_TRUE(w.end_object());
    at[pages] = w.bytes_written();
    EXPECT_TRUE(
        w.write_object(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>"));
    at[page] = w.bytes_written();
    EXPECT_TRUE(w.write_object(page, "<< /Type /Page /Parent " + std::to_string(pages) +
                                         " 0 R /MediaBox [0 0 200 100] >>"));
    EXPECT_TRUE(w.finish(catalog));
    return at;
}

TEST(LargeFiles, AFileThatEndsWithACrossReferenceStreamReadsBack) {
    const std::string path = mergix_test::output_path("xref_stream.pdf");
    auto w = Writer::to_file(path);
    ASSERT_TRUE(w.ok());
    w.value->end_with_stream_from(0);
    const std::vector<std::uint64_t> at = write_file(*w.value, 1000);
    w.value.reset();
    ASSERT_TRUE(pdftest::qpdf_clean(path));
    const std::string xref = pdftest::output_of("qpdf --show-xref " + pdftest::quoted(path));
    for (int n = 1; n <= 4; ++n) {
        EXPECT_NE(xref.find(std::to_string(n) + "/0: uncompressed; offset = " + std::to_string(at[n])),
                  std::string::npos)
            << xref;
    }
    EXPECT_NE(pdftest::output_of("qpdf --show-npages " + pdftest::quoted(path)).find("1"), std::string::npos);
}

// The file goes through a pipe to a reader that keeps only its end, so 4 GiB need no room on a disk.
TEST(LargeFiles, OffsetsPast4GiBStandInTheTableAsWritten) {
    const fs::path fifo = mergix_test::output_path("past_4gib.pipe");
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string tail;
    std::uint64_t total = 0;
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        if (fd < 0) {
            return;
        }
        std::vector<char> buffer(1 << 20);
        ssize_t n;
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
            total += static_cast<std::uint64_t>(n);
            tail.append(buffer.data(), static_cast<std::size_t>(n));
            if (tail.size() > (2u << 20)) {
                tail.erase(0, tail.size() - 4096);
            }
        }
        ::close(fd);
    });
    std::vector<std::uint64_t> at;
    auto w = Writer::to_file(fifo.string());
    if (w.ok()) {
        at = write_file(*w.value, (std::uint64_t(1) << 32) + 4096);
        w.value.reset();
    } else {
        ::close(::open(fifo.c_str(), O_WRONLY)); // lets the reader go
    }
    reader.join();
    fs::remove(fifo);
    ASSERT_TRUE(w.ok());
    ASSERT_GT(at[4], std::uint64_t(1) << 32);
    // The table's entries for objects 1 to 4, and where the table starts.
    const std::size_t table = tail.rfind("xref\n0 5\n");
    ASSERT_NE(table, std::string::npos) << tail.substr(tail.size() > 300 ? tail.size() - 300 : 0);
    std::istringstream entries(tail.substr(table + 9));
    std::string offset, generation, kind;
    entries >> offset >> generation >> kind;
    EXPECT_EQ(offset + generation + kind, "000000000065535f");
    for (int n = 1; n <= 4; ++n) {
        entries >> offset >> generation >> kind;
        EXPECT_EQ(std::stoull(offset), at[n]) << "object " << n;
        EXPECT_EQ(kind, "n");
    }
    const std::size_t start = tail.rfind("startxref\n");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(std::stoull(tail.substr(start + 10)), total - (tail.size() - table));
}

} // namespace
