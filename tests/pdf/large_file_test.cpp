// Files past the offsets a 32-bit number or the classic table's ten digits hold: a long run of cards with
// photos reaches them.
#include "pdf/document.h"
#include "pdf/folder_file.h"
#include "pdf/internal/writer.h"
#include "pdf_tools.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string_view>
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

// A file too large to be held in memory whole (past 8 MB) is read from disk as it is needed: sound or with
// its cross-reference table lost (qpdf then reads every line of it), it opens as the same file does held in
// memory, and its pages show the same pixels.
TEST(LargeFiles, AFileReadFromDiskOpensAndShowsAsOneHeldInMemory) {
    // What the viewer gets of page 2: the status of the open, the page count and the picture's pixels.
    const auto shown = [](const std::string& path) {
        pdf::Document doc;
        EXPECT_TRUE(doc.create_new_pdf());
        doc.set_import_flags(0x80000000u);
        const auto opened = doc.open_import_file(path);
        std::string seen = std::string(pdf::code_name(opened.status.code)) + " " +
                           std::to_string(doc.import_page_count().value) + " pages\n";
        const auto size = doc.displayed_page_size(2);
        if (!size.ok() || !doc.import_pdf_page(2)) {
            return seen + "page 2 not imported";
        }
        const auto picture =
            doc.render_page(doc.page_count(), static_cast<int>(size.value.w), static_cast<int>(size.value.h));
        if (!picture.ok()) {
            return seen + "page 2 not rendered: " + picture.status.message();
        }
        for (int y = 0; y < picture.value.height; ++y) {
            seen.append(reinterpret_cast<const char*>(picture.value.pixels.get()) + y * picture.value.stride,
                        static_cast<std::size_t>(picture.value.width) * 3);
        }
        return seen;
    };
    const std::string filler = "\n%" + std::string(12 << 20, 'x');
    for (const bool broken_xref : {false, true}) {
        SCOPED_TRACE(broken_xref ? "cross-reference table lost" : "sound");
        const std::string kind = broken_xref ? "lost" : "sound";
        const std::string large =
            pdftest::damaged_labels_pdf("large/" + kind + ".pdf", 3, 0, broken_xref, filler);
        const std::string small =
            pdftest::damaged_labels_pdf("large/" + kind + "_small.pdf", 3, 0, broken_xref);
        ASSERT_GT(fs::file_size(large), std::uintmax_t(8) << 20);
        const std::string from_disk = shown(large), from_memory = shown(small);
        EXPECT_EQ(from_disk.substr(0, from_disk.find('\n')), from_memory.substr(0, from_memory.find('\n')));
        EXPECT_EQ(from_memory.rfind(broken_xref ? "repaired 3 pages\n" : "ok 3 pages\n", 0), 0u)
            << from_memory.substr(0, 200);
        EXPECT_TRUE(from_disk == from_memory) << from_disk.substr(0, 200);
    }
    // With its catalog, page tree and pages in object streams (the content left as it is, so that the file
    // stays large), read from the file's bytes as the pages are listed.
    SCOPED_TRACE("in object streams");
    const auto packed = [](const std::string& from, const std::string& name) {
        const std::string path = mergix_test::output_path("large/" + name);
        EXPECT_EQ(pdftest::run("qpdf --object-streams=generate --compress-streams=n --decode-level=none " +
                               pdftest::quoted(from) + " " + pdftest::quoted(path))
                      .code,
                  0);
        return path;
    };
    const std::string large =
        packed(pdftest::damaged_labels_pdf("large/to_pack.pdf", 3, 0, false, filler), "packed.pdf");
    const std::string small =
        packed(pdftest::damaged_labels_pdf("large/to_pack_small.pdf", 3, 0, false), "packed_small.pdf");
    ASSERT_GT(fs::file_size(large), std::uintmax_t(8) << 20);
    const std::string from_disk = shown(large), from_memory = shown(small);
    EXPECT_EQ(from_memory.rfind("ok 3 pages\n", 0), 0u) << from_memory.substr(0, 200);
    EXPECT_TRUE(from_disk == from_memory) << from_disk.substr(0, 200);
}

// A file read from disk as its pages are used, cut short or written anew in place by another program after
// it was opened: every read of its pages says so rather than taking an object it can no longer read for an
// empty one, and the document that took a page of it before is not written. A file held in memory reads on
// as it was opened.
TEST(LargeFiles, AFileChangedOnDiskAfterItWasOpenedIsToldByEveryReadOfItsPages) {
    const std::string large =
        pdftest::labels_pdf("changed/large.pdf", 300, "\n%" + std::string(120 << 10, 'x'));
    ASSERT_GT(fs::file_size(large), std::uintmax_t(8) << 20);
    const std::string small = pdftest::labels_pdf("changed/small.pdf", 300);
    struct Change {
        const char* what;
        std::function<void(const std::string&)> apply;
    };
    const Change changes[] = {
        {"cut short", [](const std::string& path) { fs::resize_file(path, fs::file_size(path) / 3); }},
        {"written anew at its size",
         [](const std::string& path) {
             std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(static_cast<std::streamoff>(fs::file_size(path) / 2));
             f << std::string(4096, ' ');
         }},
        // Another file of its size, its time of change set to the old one's, renamed over it (as a copy
        // that keeps times or a restore leaves it): only its inode and time of status change tell it.
        {"replaced by one of its size and time of change",
         [](const std::string& path) {
             const std::string other = path + ".new";
             fs::copy_file(path, other, fs::copy_options::overwrite_existing);
             {
                 std::fstream f(other, std::ios::in | std::ios::out | std::ios::binary);
                 f.seekp(static_cast<std::streamoff>(fs::file_size(other) / 2));
                 f << std::string(4096, ' ');
             }
             fs::last_write_time(other, fs::last_write_time(path));
             fs::rename(other, path);
         }},
    };
    struct Read {
        const char* what;
        std::function<pdf::Status(pdf::Document&)> read;
    };
    const Read reads[] = {
        {"import_pdf_page", [](pdf::Document& doc) { return doc.import_pdf_page(250); }},
        {"import_pdf_file", [](pdf::Document& doc) { return doc.import_pdf_file(doc.page_count() + 1); }},
        {"import_page", [](pdf::Document& doc) { return doc.import_page(250).status; }},
        {"import_page_ink", [](pdf::Document& doc) { return doc.import_page_ink(250).status; }},
        {"read_page_info",
         [](pdf::Document& doc) {
             return doc.read_page_info(1, 300, [](int, const pdf::Document::PageInfo&) { return true; });
         }},
        // The renderer reads the page taken before the change from the file again.
        {"render_page", [](pdf::Document& doc) { return doc.render_page(1).status; }},
    };
    for (const Change& change : changes) {
        for (const Read& read : reads) {
            SCOPED_TRACE(std::string(change.what) + ", " + read.what);
            const fs::path folder = mergix_test::output_path("changed/" + std::string(read.what));
            fs::remove_all(folder);
            fs::create_directories(folder);
            for (const bool in_memory : {false, true}) {
                SCOPED_TRACE(in_memory ? "held in memory" : "read from disk");
                const std::string in = (folder / "in.pdf").string(), out = (folder / "out.pdf").string();
                fs::copy_file(in_memory ? small : large, in, fs::copy_options::overwrite_existing);
                pdf::Document doc;
                ASSERT_TRUE(doc.open_import_file(in));
                ASSERT_TRUE(doc.create_new_pdf(out));
                ASSERT_TRUE(doc.import_pdf_page(1));
                change.apply(in);
                const pdf::Status s = read.read(doc);
                const pdf::Status saved = doc.close_file();
                if (in_memory) {
                    EXPECT_TRUE(s.ok()) << s.message();
                    ASSERT_TRUE(saved.ok()) << saved.message();
                    EXPECT_TRUE(pdftest::qpdf_clean(out));
                    EXPECT_EQ(pdftest::page_text(out, 1), "P1");
                    fs::remove(out);
                } else {
                    EXPECT_EQ(s.code, pdf::Code::file_changed) << s.message();
                    EXPECT_EQ(s.detail, in);
                    EXPECT_EQ(saved.code, pdf::Code::file_changed) << saved.message();
                    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
                }
            }
        }
    }
}

// A file read from disk as its pages are used, opened from an open file (FolderFile), is read from that
// file alone: another file put at its path (its folder moved away and another put in its place, which
// leaves the file itself as it was) changes nothing of what its pages are; the file itself cut short is
// told as changed.
TEST(LargeFiles, AFileOpenedFromAnOpenFileIsReadFromItWhateverIsPutAtItsName) {
    const std::string large =
        pdftest::labels_pdf("opened/large.pdf", 300, "\n%" + std::string(120 << 10, 'x'));
    const std::string other =
        pdftest::labels_pdf("opened/other.pdf", 300, "\n%" + std::string(121 << 10, 'y'));
    ASSERT_GT(fs::file_size(large), std::uintmax_t(8) << 20);
    struct Change {
        const char* what;
        std::function<void(const std::string&)> apply;
        bool told;
    };
    const Change changes[] = {
        {"its folder moved away and another file put at its path",
         [&](const std::string& path) {
             const fs::path folder = fs::path(path).parent_path();
             fs::rename(folder, folder.string() + ".old");
             fs::create_directories(folder);
             fs::copy_file(other, path);
         },
         false},
        {"cut short", [](const std::string& path) { fs::resize_file(path, fs::file_size(path) / 3); }, true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const fs::path folder = mergix_test::output_path("opened/in");
        fs::remove_all(folder);
        fs::remove_all(folder.string() + ".old");
        fs::create_directories(folder);
        const std::string in = (folder / "in.pdf").string();
        const std::string out = mergix_test::output_path("opened/out.pdf");
        fs::remove(out);
        fs::copy_file(large, in);
        const pdf::Result<pdf::FolderFile> file = pdf::FolderFile::open(folder.string(), "in.pdf");
        ASSERT_TRUE(file.ok()) << file.status.message();
        pdf::Document doc;
        ASSERT_TRUE(doc.open_import_file(file.value));
        ASSERT_TRUE(doc.create_new_pdf(out));
        ASSERT_TRUE(doc.import_pdf_page(1));
        change.apply(in);
        const pdf::Status imported = doc.import_pdf_page(250);
        const pdf::Status listed =
            doc.read_page_info(1, 300, [](int, const pdf::Document::PageInfo&) { return true; });
        const pdf::Status saved = doc.close_file();
        if (change.told) {
            EXPECT_EQ(imported.code, pdf::Code::file_changed) << imported.message();
            EXPECT_EQ(saved.code, pdf::Code::file_changed) << saved.message();
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        EXPECT_TRUE(imported.ok()) << imported.message();
        EXPECT_TRUE(listed.ok()) << listed.message();
        ASSERT_TRUE(saved.ok()) << saved.message();
        EXPECT_TRUE(pdftest::qpdf_clean(out));
        EXPECT_EQ(pdftest::page_text(out, 1), "P1");
        EXPECT_EQ(pdftest::page_text(out, 2), "P250");
        EXPECT_EQ(pdftest::run("grep -c yyyyyyyy " + pdftest::quoted(out)).output, "0\n");
    }
}

// An import file opened from an open file holds that file open until it closes, and not after: a run that
// imports a different file for every record keeps no descriptor of those it is done with, whatever pages
// of them its output holds.
TEST(LargeFiles, AnImportFileOpenedFromAnOpenFileLetsItGoWhenItCloses) {
    const fs::path folder = mergix_test::output_path("let_go");
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(pdftest::labels_pdf("let_go.pdf", 3), folder / "in.pdf");
    const std::string in = fs::canonical(folder / "in.pdf").string();
    const auto descriptors_of_in = [&] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            count += fs::read_symlink(entry.path(), error).string() == in ? 1 : 0;
        }
        return count;
    };
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(mergix_test::output_path("let_go/out.pdf")));
    {
        const pdf::Result<pdf::FolderFile> file = pdf::FolderFile::open(folder.string(), "in.pdf");
        ASSERT_TRUE(file.ok()) << file.status.message();
        ASSERT_TRUE(doc.open_import_file(file.value));
    }
    ASSERT_TRUE(doc.import_pdf_page(2));
    EXPECT_EQ(descriptors_of_in(), 1);
    ASSERT_TRUE(doc.close_import_file());
    EXPECT_EQ(descriptors_of_in(), 0);
    ASSERT_TRUE(doc.close_file());
    EXPECT_EQ(pdftest::page_text(mergix_test::output_path("let_go/out.pdf"), 1), "P2");
}

} // namespace
