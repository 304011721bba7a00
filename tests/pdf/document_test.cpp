// Output documents and import files: writing at close, temporary files, refusals and odd inputs.
#include "pdf/document.h"
#include "pdf_tools.h"
#include "support/exfat_disk.h"
#include "support/test_scopes.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>

namespace fs = std::filesystem;
using mergix_test::output_path;
using pdf::Code;

namespace {

int temporaries_beside(const std::string& target) {
    const fs::path p(target);
    int n = 0;
    for (const auto& entry : fs::directory_iterator(p.parent_path())) {
        if (entry.path().filename().string().rfind("." + p.filename().string() + ".", 0) == 0) {
            ++n;
        }
    }
    return n;
}

} // namespace

TEST(PdfDocument, WritesOnlyAtCloseThroughATemporaryFile) {
    const std::string target = output_path("doc_close.pdf");
    fs::remove(target);
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(target));
    EXPECT_EQ(doc.create_new_pdf(target).code, Code::document_open);
    ASSERT_TRUE(doc.append_page());
    ASSERT_TRUE(doc.rectangle(10, 10, 100, 100, pdf::fill_mode::fill));
    ASSERT_TRUE(doc.append_page());
    EXPECT_EQ(doc.page_count(), 2);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(temporaries_beside(target), 1);
    ASSERT_EQ(doc.close_file().code, Code::ok);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(temporaries_beside(target), 0);
    EXPECT_TRUE(pdftest::qpdf_clean(target));
    EXPECT_EQ(pdftest::run("qpdf --show-npages " + target).output, "2\n");
    EXPECT_EQ(doc.close_file().code, Code::no_document);

    // A second document replaces the file and keeps its permission bits; a new one takes the umask's.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(doc.create_new_pdf(target));
    ASSERT_TRUE(doc.append_page());
    ASSERT_TRUE(doc.close_file());
    EXPECT_EQ(pdftest::run("qpdf --show-npages " + target).output, "1\n");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    fs::remove(target);
    const mode_t before = ::umask(027);
    ASSERT_TRUE(doc.create_new_pdf(target));
    ASSERT_TRUE(doc.append_page());
    ASSERT_TRUE(doc.close_file());
    ::umask(before);
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(PdfDocument, ZeroPagesGiveAValidEmptyDocument) {
    const std::string target = output_path("doc_empty.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(target));
    const pdf::Status s = doc.close_file();
    EXPECT_TRUE(s.ok());
    EXPECT_EQ(s.code, Code::empty_document);
    EXPECT_TRUE(pdftest::qpdf_clean(target));
    EXPECT_EQ(pdftest::run("qpdf --show-npages " + target).output, "0\n");
}

TEST(PdfDocument, FreeWithoutCloseLeavesNothing) {
    const std::string target = output_path("doc_freed.pdf");
    fs::remove(target);
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(target));
    ASSERT_TRUE(doc.append_page());
    EXPECT_TRUE(doc.free_pdf());
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(temporaries_beside(target), 0);
    EXPECT_TRUE(doc.free_pdf()); // nothing open: still fine
}

TEST(PdfDocument, UnwritableTargetFailsAndKeepsNothing) {
    pdf::Document doc;
    EXPECT_EQ(doc.create_new_pdf(output_path("no_such_folder") + "/x/out.pdf").code, Code::write_failed);
    EXPECT_FALSE(doc.has_document());
    EXPECT_EQ(doc.append_page().code, Code::no_document);
}

TEST(PdfDocument, InMemoryDocumentWritesNothing) {
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf());
    ASSERT_TRUE(doc.append_page());
    EXPECT_EQ(doc.page_count(), 1);
    EXPECT_TRUE(doc.close_file());
}

TEST(PdfDocument, TargetThatIsAnOpenInputIsRefused) {
    const std::string input = pdftest::labels_pdf("doc_input.pdf", 2);
    pdf::Document doc;
    ASSERT_TRUE(doc.open_import_file(input));
    const std::string other_spelling = fs::path(input).parent_path().string() + "/./doc_input.pdf";
    EXPECT_EQ(doc.create_new_pdf(other_spelling).code, Code::output_is_input);
    EXPECT_FALSE(doc.has_document());
    ASSERT_TRUE(doc.close_import_file());
    EXPECT_TRUE(doc.create_new_pdf(output_path("doc_not_input.pdf")));
}

TEST(PdfDocument, OddInputsOpenOrFailCleanly) {
    const std::string plain = pdftest::labels_pdf("odd_plain.pdf", 3);
    const std::string dir = fs::path(plain).parent_path().string() + "/";
    pdftest::run("qpdf --encrypt secret owner 256 -- " + plain + " " + dir + "odd_user_pw.pdf");
    pdftest::run("qpdf --encrypt '' owner 256 -- " + plain + " " + dir + "odd_empty_pw.pdf");
    pdftest::run("qpdf --object-streams=generate " + plain + " " + dir + "odd_objstm.pdf");
    {
        std::string bytes = pdftest::read_file(plain);
        const auto xref = bytes.find("xref");
        bytes.replace(xref + 5, 20, "garbage garbage gar\n"); // damaged cross-reference table
        std::ofstream(dir + "odd_xref.pdf", std::ios::binary) << bytes;
        std::ofstream(dir + "odd_truncated.pdf", std::ios::binary)
            << pdftest::read_file(plain).substr(0, 700);
        std::ofstream(dir + "odd_text.pdf") << "just some text\n";
    }
    struct Case {
        const char* file;
        Code code;
        int pages;
    };
    const Case cases[] = {
        {"odd_user_pw.pdf", Code::password_required, 0},
        {"odd_empty_pw.pdf", Code::ok, 3},
        {"odd_objstm.pdf", Code::ok, 3},
        {"odd_xref.pdf", Code::repaired, 3},
        {"odd_text.pdf", Code::not_a_pdf, 0},
        {"missing.pdf", Code::file_not_found, 0},
    };
    for (const Case& c : cases) {
        pdf::Document doc;
        const auto file = doc.open_import_file(dir + c.file);
        EXPECT_EQ(file.status.code, c.code) << c.file << ": " << file.status.message();
        if (file.ok()) {
            EXPECT_EQ(doc.import_page_count().value, c.pages) << c.file;
            const std::string out = output_path(std::string("copy_") + c.file);
            ASSERT_TRUE(doc.create_new_pdf(out));
            ASSERT_TRUE(doc.import_pdf_file(1));
            ASSERT_TRUE(doc.close_file());
            EXPECT_TRUE(pdftest::qpdf_clean(out)) << c.file;
            EXPECT_EQ(pdftest::page_text(out, 3), "P3") << c.file;
        }
    }
    // A PDF the user may not read is told as a file that is no PDF to open, not as one that is missing. Root
    // reads any file: the child gives up the right to read past a file's mode.
    const std::string unreadable = dir + "odd_unreadable.pdf";
    fs::copy_file(plain, unreadable, fs::copy_options::overwrite_existing);
    ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);
    EXPECT_EQ(mergix_test::in_child_with_memory_limit(
                  std::uint64_t(4) << 30,
                  [&] {
                      __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
                      __user_cap_data_struct rights[2]{};
                      if (::syscall(SYS_capget, &header, rights) != 0) {
                          return 2;
                      }
                      rights[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
                      if (::syscall(SYS_capset, &header, rights) != 0 || std::ifstream(unreadable)) {
                          return 3;
                      }
                      pdf::Document d;
                      return d.open_import_file(unreadable).status.code == Code::not_a_pdf ? 0 : 1;
                  }),
              0);
    pdf::Document doc;
    const auto truncated = doc.open_import_file(dir + "odd_truncated.pdf");
    EXPECT_TRUE(truncated.status.code == Code::repaired || truncated.status.code == Code::damaged)
        << truncated.status.message();
}

TEST(PdfDocument, ImportFilesOutliveDocumentsAndCloseByHandle) {
    const std::string a = pdftest::labels_pdf("files_a.pdf", 2);
    const std::string b = pdftest::labels_pdf("files_b.pdf", 5);
    pdf::Document doc;
    const auto fa = doc.open_import_file(a);
    const auto fb = doc.open_import_file(b);
    ASSERT_TRUE(fa && fb);
    EXPECT_NE(fa.value, fb.value);
    EXPECT_EQ(doc.import_page_count().value, 5);
    ASSERT_TRUE(doc.reopen_import_file(fa.value));
    EXPECT_EQ(doc.import_page_count().value, 2);
    ASSERT_TRUE(doc.create_new_pdf(output_path("files_out.pdf")));
    ASSERT_TRUE(doc.import_pdf_page(2));
    ASSERT_TRUE(doc.close_file());
    EXPECT_EQ(doc.import_page_count().value, 2); // still open after the document
    ASSERT_TRUE(doc.close_import_file(fb.value));
    EXPECT_EQ(doc.reopen_import_file(fb.value).code, Code::invalid_handle);
    EXPECT_EQ(doc.import_page_count().value, 2);
    ASSERT_TRUE(doc.close_import_file());
    EXPECT_EQ(doc.import_page_count().status.code, Code::no_import_file);
    EXPECT_TRUE(doc.close_import_file()); // none current: fine
    EXPECT_EQ(pdftest::page_text(output_path("files_out.pdf"), 1), "P2");
}

// Streams deflated on compression threads give the file written without them, byte for byte: more pages
// than wait in the queue, a template written at its first placement between queued pages, fonts at close;
// and a document of fewer streams than a sleeping thread is woken for still closes.
TEST(PdfDocument, CompressionThreadsWriteTheSameFile) {
    const std::string labels = pdftest::labels_pdf("doc_threads_labels.pdf", 2);
    int pages = 60;
    // With `helped`, the caller's side helps deflate after each page, as a run's idle bar code workers do,
    // and counts the streams it took.
    const auto written = [&](int threads, int* helped = nullptr) {
        const std::string target = output_path("doc_threads_" + std::to_string(threads) + "_" +
                                               std::to_string(pages) + (helped ? "_helped" : "") + ".pdf");
        pdf::Document doc;
        doc.set_compression_threads(threads);
        EXPECT_TRUE(doc.create_new_pdf(target));
        const std::function<bool()> help = doc.deflate_helper();
        EXPECT_TRUE(doc.open_import_file(labels).ok());
        const pdf::Result<pdf::Template> form = doc.import_page(2);
        EXPECT_TRUE(form.ok());
        for (int page = 1; page <= pages; ++page) {
            EXPECT_TRUE(doc.append_page());
            if (helped) {
                // The page before waits: the one thread sleeps until a few do.
                *helped += help() ? 1 : 0;
            }
            EXPECT_TRUE(doc.set_font(page % 2 ? "DejaVu Sans" : "DejaVu Serif", 0, 12).ok());
            EXPECT_TRUE(doc.write_text(20, 700, "Page " + std::to_string(page)));
            for (int i = 0; i < page; ++i) {
                EXPECT_TRUE(doc.rectangle(i, 2 * i, 3.5 * page, i + 0.25, pdf::fill_mode::fill));
            }
            if (page >= 30) {
                EXPECT_TRUE(doc.place_template(form.value, 100, 100, 200, 300));
            }
        }
        EXPECT_TRUE(doc.close_file());
        // The help stays safe to call once the document has closed.
        EXPECT_FALSE(help());
        return target;
    };
    for (const int n : {60, 1}) {
        pages = n;
        const std::string alone = written(0);
        EXPECT_TRUE(pdftest::qpdf_clean(alone));
        for (const int threads : {1, 4}) {
            const std::string four = written(threads);
            EXPECT_TRUE(pdftest::read_file(alone) == pdftest::read_file(four)) << threads << " " << pages;
        }
        // Help with the deflating from the caller's side changes no byte.
        int helped = 0;
        const std::string helped_file = written(1, &helped);
        EXPECT_TRUE(pdftest::read_file(alone) == pdftest::read_file(helped_file)) << pages;
        EXPECT_GE(helped, pages / 2) << pages;
    }
    EXPECT_FALSE(pdf::Document().deflate_helper()());
}

// Compression threads that find no stream waiting take on the caller's work, a piece a call, until it has
// none; once it is withdrawn (which returns with no thread at it) they sleep again.
TEST(PdfDocument, IdleCompressionThreadsTakeOnTheCallersWork) {
    pdf::Document doc;
    doc.set_compression_threads(2);
    ASSERT_TRUE(doc.create_new_pdf(output_path("doc_threads_idle_work.pdf")));
    std::atomic<int> pieces{0};
    std::atomic<int> calls{0};
    doc.when_compressors_idle([&] {
        ++calls;
        int n = pieces.load();
        while (n > 0 && !pieces.compare_exchange_weak(n, n - 1)) {
        }
        return n > 0;
    });
    const auto pages = [&](int count) {
        for (int page = 0; page < count; ++page) {
            EXPECT_TRUE(doc.append_page());
            EXPECT_TRUE(doc.rectangle(10, 10, 100 + page, 50, pdf::fill_mode::fill));
        }
    };
    pieces = 40;
    pages(12);
    const auto start = std::chrono::steady_clock::now();
    while (pieces > 0 && std::chrono::steady_clock::now() - start < std::chrono::minutes(1)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(pieces, 0);
    doc.when_compressors_idle({});
    const int after = calls;
    pieces = 5;
    pages(12);
    ASSERT_TRUE(doc.close_file());
    EXPECT_EQ(calls, after);
    EXPECT_EQ(pieces, 5);
    EXPECT_TRUE(pdftest::qpdf_clean(output_path("doc_threads_idle_work.pdf")));
}

// A write that fails while pages wait for the compression threads fails the document: a later call or the
// close says so, and neither the target nor the temporary file is left. The pages go on until the file
// reaches the disk's limit, past the 256 kB the writer holds before it writes.
TEST(PdfDocument, AWriteThatFailsBehindTheCompressionThreadsKeepsNothing) {
    const std::string target = output_path("doc_threads_full.pdf");
    fs::remove(target);
    pdf::Document doc;
    doc.set_compression_threads(4);
    ASSERT_TRUE(doc.create_new_pdf(target));
    pdf::Status failed;
    {
        const mergix_test::file_size_limit limit(64 << 10);
        for (int page = 1; page <= 5000 && failed.ok(); ++page) {
            failed = doc.append_page();
            for (int i = 0; i < 200 && failed.ok(); ++i) {
                failed = doc.rectangle(i * 1.37, page * 0.91, i + page, 7.3, pdf::fill_mode::fill);
            }
        }
        EXPECT_EQ(failed.code, Code::write_failed);
        EXPECT_EQ(doc.close_file().code, Code::write_failed);
    }
    EXPECT_FALSE(doc.has_document());
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(temporaries_beside(target), 0);
}

// A page over 14,400 units a side, which common readers refuse, is written in units of several points
// (/UserUnit): its boxes, content and the annotations of the pages laid out on it in those units, so that
// every reader opens it at its size in points.
TEST(PdfDocument, PagesPastTheReadersLimitAreWrittenInUserUnits) {
    pdftest::PageSpec linked;
    linked.media = "[0 0 200 100]";
    linked.content = "0 g 0 0 200 100 re f";
    linked.extra = " /Annots [<< /Type /Annot /Subtype /Link /Rect [20 20 80 40] /Border [0 0 0] "
                   "/A << /S /URI /URI (https://example.org) >> >>]";
    const std::string source = pdftest::pages_pdf("user_unit_source.pdf", {linked});
    const std::string target = output_path("user_unit_sheet.pdf");
    {
        pdf::Document doc;
        ASSERT_TRUE(doc.create_new_pdf(target));
        auto in = doc.open_import_file(source);
        ASSERT_TRUE(in);
        ASSERT_TRUE(doc.append_page());
        ASSERT_TRUE(doc.set_page_width(30000));
        ASSERT_TRUE(doc.set_page_height(600));
        const double black[] = {0, 0, 0, 1};
        ASSERT_TRUE(doc.set_fill_color(black));
        ASSERT_TRUE(doc.rectangle(29000, 100, 500, 400, pdf::fill_mode::fill));
        const auto page = doc.import_page(1);
        ASSERT_TRUE(page);
        ASSERT_TRUE(doc.place_template(page.value, 20000, 100, 400, 200, pdf::Carry::annotations));
        // A page within the limit keeps plain points.
        ASSERT_TRUE(doc.append_page());
        ASSERT_TRUE(doc.set_page_width(14400));
        ASSERT_TRUE(doc.set_page_height(600));
        ASSERT_TRUE(doc.close_file());
    }
    ASSERT_TRUE(pdftest::qpdf_clean(target));
    QPDF q;
    q.processFile(target.c_str());
    std::vector<QPDFObjectHandle> pages = q.getAllPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].getKey("/UserUnit").getNumericValue(), 4);
    const auto media = pages[0].getKey("/MediaBox").getArrayAsRectangle();
    EXPECT_DOUBLE_EQ(media.urx, 7500);
    EXPECT_DOUBLE_EQ(media.ury, 150);
    const auto rect = pages[0].getKey("/Annots").getArrayItem(0).getKey("/Rect").getArrayAsRectangle();
    EXPECT_NEAR(rect.llx, 20040 / 4.0, 1e-3);
    EXPECT_NEAR(rect.lly, 140 / 4.0, 1e-3);
    EXPECT_NEAR(rect.urx, 20160 / 4.0, 1e-3);
    EXPECT_NEAR(rect.ury, 180 / 4.0, 1e-3);
    EXPECT_TRUE(pages[1].getKey("/UserUnit").isNull());
    EXPECT_EQ(pages[1].getKey("/MediaBox").getArrayItem(2).getNumericValue(), 14400);

    // Poppler draws the page at its size in units, MuPDF at its size in points: the marks stand where
    // they were drawn in both.
    const pdftest::Pixmap poppler = pdftest::render(target, 1, 18);
    ASSERT_EQ(poppler.width, 1875);
    EXPECT_LT(poppler.gray(29250 / 16, poppler.height - 300 / 16), 60);
    EXPECT_LT(poppler.gray(20200 / 16, poppler.height - 200 / 16), 60);
    EXPECT_GT(poppler.gray(25000 / 16, poppler.height - 300 / 16), 200);
    const std::string drawn = target + ".mupdf.pnm";
    pdftest::run("mutool draw -q -A 0 -c rgb -r 4.5 -o " + pdftest::quoted(drawn) + " " +
                 pdftest::quoted(target) + " 1");
    const pdftest::Pixmap mupdf = pdftest::read_ppm(drawn);
    ASSERT_EQ(mupdf.width, 1875);
    EXPECT_LT(mupdf.gray(29250 / 16, mupdf.height - 300 / 16), 60);
    EXPECT_GT(mupdf.gray(25000 / 16, mupdf.height - 300 / 16), 200);

    // The engine reads the page back at its size in points.
    pdf::Document back;
    ASSERT_TRUE(back.open_import_file(target));
    const auto size = back.displayed_page_size(1);
    ASSERT_TRUE(size);
    EXPECT_DOUBLE_EQ(size.value.w, 30000);
    EXPECT_DOUBLE_EQ(size.value.h, 600);
}

// On a disk that takes two spellings of a name for one file (exFAT, as on a USB stick, which gives each
// spelling an inode number of its own), a target that is an open input under another spelling of its name
// or of its folder's is refused as on any disk; a file of another name beside it is written.
TEST(PdfDocument, TargetThatIsAnOpenInputUnderAnotherSpellingIsRefusedOnACaseInsensitiveDisk) {
    const std::string input = pdftest::labels_pdf("doc_input.pdf", 2);
    const std::string disk = output_path("stick");
    fs::remove_all(disk);
    fs::create_directories(disk);
    const int code = mergix_test::checked_on_exfat(disk, [&] {
        fs::create_directory(disk + "/Cards");
        fs::copy_file(input, disk + "/Cards/card.pdf");
        pdf::Document doc;
        ASSERT_TRUE(doc.open_import_file(disk + "/Cards/card.pdf"));
        for (const char* other : {"/Cards/CARD.PDF", "/cards/card.pdf", "/CARDS/Card.pdf"}) {
            SCOPED_TRACE(other);
            EXPECT_EQ(doc.create_new_pdf(disk + other).code, Code::output_is_input);
            EXPECT_FALSE(doc.has_document());
        }
        ASSERT_TRUE(doc.create_new_pdf(disk + "/cards/card_variable.pdf"));
        ASSERT_TRUE(doc.append_page());
        ASSERT_TRUE(doc.close_file());
        EXPECT_EQ(pdftest::output_of("qpdf --show-npages " + pdftest::quoted(disk + "/Cards/card.pdf")),
                  "2\n");
    });
    if (code == mergix_test::no_exfat_disk) {
        GTEST_SKIP() << mergix_test::no_exfat_words;
    }
    EXPECT_EQ(code, 0);
}
