// The sources qpdf reads files through, step for step against qpdf's own readers of the same bytes: the
// windowed reader of a file against qpdf's file reader, bytes in memory against its buffer reader, and a
// file or bytes with a section of our own after them against qpdf's file reader of the two written as one:
// where lines end (runs of CR and LF across a window's edge), reads across windows, into the tail and past
// the end, seeks from either end, and the same refusal of a seek before the start. Then the watch: a stop
// ends the reading within a few hundred blocks, as does a reading past its bound; and every damaged file
// qpdf reads through ours as through its own, with the same pages and the same warnings.
#include "pdf/hostile_pdfs.h"
#include "pdf/internal/file_source.h"
#include "pdf/internal/read_watch.h"
#include "support/test_paths.h"

#include <atomic>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/FileInputSource.hh>
#include <qpdf/QPDF.hh>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t window = std::size_t(64) << 10;

// Lines of every ending, a run of line ends over the first window's edge, a line of 150 kB that spans
// windows, and an end of line that ends the file only after the third window's edge.
std::string fixture_bytes() {
    std::string bytes = "%PDF-1.4\r\nline\nline\r\rline\n\r\n\rline";
    bytes += std::string(window - 3 - bytes.size(), 'a');
    bytes += "\r\n\n\r\r\nb";
    bytes += std::string(150000, 'c');
    bytes += "\n";
    while (bytes.size() < 3 * window + 2) {
        bytes += "dd\r\n";
    }
    bytes += "\n\r\n";
    return bytes;
}

struct Step {
    qpdf_offset_t result = 0, tell = 0, last = 0;
    std::string bytes;
    bool threw = false;
    bool operator==(const Step&) const = default;
};

// The same steps on qpdf's reader `theirs` and on `ours`, of the same `bytes`, with the same outcome each.
// `seam`, when not 0, is where a tail begins.
void walk(InputSource& theirs, InputSource& ours, const std::string& bytes, const std::string& what,
          qpdf_offset_t seam = 0) {
    // Each step on both readers: 0 find the next line end, 1 read n bytes, 2 seek from the start, 3 seek
    // from the end, 4 seek back from here, 5 unread the byte just read (as a parser does, never at the
    // start), 6 rewind.
    const auto step = [&bytes](InputSource& in, int kind, qpdf_offset_t n) {
        Step s;
        try {
            switch (kind) {
            case 0:
                s.result = in.findAndSkipNextEOL();
                break;
            case 1: {
                std::string buffer(static_cast<std::size_t>(n), '\0');
                buffer.resize(in.read(buffer.data(), buffer.size()));
                s.bytes = buffer;
                s.last = in.getLastOffset();
                break;
            }
            case 2:
                in.seek(n, SEEK_SET);
                break;
            case 3:
                in.seek(-n, SEEK_END);
                break;
            case 4:
                in.seek(-n, SEEK_CUR);
                break;
            case 5:
                if (const qpdf_offset_t at = in.tell();
                    at > 0 && at <= static_cast<qpdf_offset_t>(bytes.size())) {
                    in.unreadCh(bytes[static_cast<std::size_t>(at - 1)]);
                }
                break;
            default:
                in.rewind();
            }
        } catch (const std::exception&) {
            s.threw = true;
        }
        s.tell = in.tell();
        return s;
    };
    const auto size = static_cast<qpdf_offset_t>(bytes.size());
    const qpdf_offset_t edge = window;
    // The walks that matter first: every line end from the start and from just before each window's edge,
    // reads over the edges and past the end (a read from past it leaves the reader at its end), and seeks
    // outside the file.
    std::vector<std::pair<int, qpdf_offset_t>> steps = {{6, 0}};
    for (int i = 0; i < 40; ++i) {
        steps.emplace_back(0, 0);
    }
    std::vector<qpdf_offset_t> edges = {edge - 4, edge - 3, edge, 2 * edge - 1, 3 * edge - 1, size - 3, size};
    if (seam > 0) {
        edges.insert(edges.end(), {seam - 3, seam - 1, seam});
    }
    for (const qpdf_offset_t at : edges) {
        steps.insert(steps.end(), {{2, at}, {0, 0}, {0, 0}, {2, at}, {1, 7}, {5, 0}, {1, 2}});
    }
    steps.insert(steps.end(),
                 {{2, edge - 10}, {1, 20},         {2, 100},      {1, static_cast<qpdf_offset_t>(3 * window)},
                  {3, 5},         {1, 100},        {1, 1},        {2, size},
                  {1, 4},         {2, size + 100}, {1, 5},        {2, size + 100},
                  {0, 0},         {2, size + 50},  {1, 0},        {0, 0},
                  {3, 0},         {5, 0},          {1, 9},        {2, 1},
                  {5, 0},         {4, 1},          {3, size + 1}, {2, -1}});
    // And a long run of steps at random, as a parser's seeks and reads go.
    std::mt19937 random(2026);
    for (int i = 0; i < 3000; ++i) {
        const int kind = static_cast<int>(random() % 6);
        const qpdf_offset_t n = kind == 1
                                    ? static_cast<qpdf_offset_t>(random() % (i % 50 == 0 ? 200000 : 300))
                                    : static_cast<qpdf_offset_t>(random() % (size + 1));
        steps.emplace_back(kind, kind == 4 ? n % 500 : n);
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto [kind, n] = steps[i];
        const Step expected = step(theirs, kind, n);
        const Step got = step(ours, kind, n);
        ASSERT_EQ(got, expected) << what << ", step " << i << ": kind " << kind << ", " << n << "; tell "
                                 << got.tell << " for " << expected.tell << ", result " << got.result
                                 << " for " << expected.result << ", " << got.bytes.size() << " bytes for "
                                 << expected.bytes.size();
    }
}

} // namespace

TEST(FileSource, ReadsAsQpdfsOwnFileReaderDoes) {
    const std::string path = mergix_test::output_path("file_source/lines.bin");
    const std::string bytes = fixture_bytes();
    std::ofstream(path, std::ios::binary) << bytes;
    FileInputSource theirs(path.c_str());
    const auto ours = pdf::internal::windowed_file_source(path);
    ASSERT_EQ(ours->getName(), path);

    walk(theirs, *ours, bytes, "the file");
}

TEST(FileSource, AFileThatCannotBeOpenedIsRefusedAsQpdfRefusesIt) {
    EXPECT_THROW(pdf::internal::windowed_file_source(mergix_test::output_path("file_source/none.pdf")),
                 std::runtime_error);
}

// Bytes in memory read as qpdf's buffer reader reads them (a seek before the start is taken, and every read
// after it refused, as that reader does); a file or bytes in memory with a tail after their first bytes as
// qpdf's file reader reads the two written as one file: the bytes of the file past that point are never
// read.
TEST(FileSource, BytesInMemoryAndATailAfterAFileReadAsQpdfsOwnReadersDo) {
    const std::string path = mergix_test::output_path("file_source/body.bin");
    const std::string bytes = fixture_bytes();
    std::ofstream(path, std::ios::binary) << bytes;
    const std::size_t size = bytes.size() - 1000;
    std::string tail = "\nxref\r\n0 1\r";
    while (tail.size() < 3000) {
        tail += "0000000000 65535 f\r\n";
    }
    const std::string joined = bytes.substr(0, size) + tail;
    const std::string joined_path = mergix_test::output_path("file_source/joined.bin");
    std::ofstream(joined_path, std::ios::binary) << joined;
    const auto seam = static_cast<qpdf_offset_t>(size);

    const struct {
        const char* what;
        std::function<std::shared_ptr<InputSource>()> theirs, ours;
        const std::string& bytes;
        qpdf_offset_t seam;
    } cases[] = {
        {"bytes in memory",
         [&] {
             return std::make_shared<BufferInputSource>(
                 path,
                 new Buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())), bytes.size()),
                 true);
         },
         [&] { return pdf::internal::file_source(path, bytes.data(), bytes.size()); }, bytes, 0},
        {"a file with a tail", [&] { return std::make_shared<FileInputSource>(joined_path.c_str()); },
         [&] { return pdf::internal::file_source(path, nullptr, size, tail); }, joined, seam},
        {"bytes in memory with a tail",
         [&] { return std::make_shared<FileInputSource>(joined_path.c_str()); },
         [&] { return pdf::internal::file_source(path, bytes.data(), size, tail); }, joined, seam},
    };
    for (const auto& c : cases) {
        const auto theirs = c.theirs();
        const auto ours = c.ours();
        walk(*theirs, *ours, c.bytes, c.what, c.seam);
    }
}

// A stop asked for ends a watched reading within the blocks the source may read unasked, and every read
// after it is refused, a search for a line end too; a reading past its bound ends as soon, and the notice
// that a repair takes long comes once, at an eighth of it. A disarmed watch lets every read through.
TEST(FileSource, AWatchedReadingEndsSoonAfterItIsStoppedOrRunsPastItsBound) {
    const std::string path = mergix_test::output_path("file_source/watched.bin");
    const std::string bytes(4000, 'x');
    std::ofstream(path, std::ios::binary) << bytes;
    const std::uint64_t bound = 2 * bytes.size() + (std::uint64_t(1) << 18);
    constexpr auto slack = pdf::internal::ReadWatch::check_every;
    for (const bool memory : {false, true}) {
        SCOPED_TRACE(memory ? "in memory" : "from disk");
        const auto source = [&](const std::shared_ptr<pdf::internal::ReadWatch>& watch) {
            return pdf::internal::file_source(path, memory ? bytes.data() : nullptr, bytes.size(), {}, watch);
        };
        // Reads of a block each until one is refused, at most `limit`: how many went through.
        const auto reads_until_refused = [](InputSource& in, std::int64_t limit) {
            char block[128];
            for (std::int64_t n = 0; n < limit; ++n) {
                try {
                    in.seek(0, SEEK_SET);
                    in.read(block, sizeof block);
                } catch (const pdf::internal::ReadStopped&) {
                    return n;
                }
            }
            return limit;
        };
        std::atomic<bool> stop{true};
        {
            const auto watch = std::make_shared<pdf::internal::ReadWatch>(bytes.size(), &stop);
            const auto in = source(watch);
            EXPECT_EQ(reads_until_refused(*in, 10), 0);
            EXPECT_EQ(watch->stopped(), pdf::internal::ReadWatch::Stop::asked);
        }
        stop = false;
        {
            const auto watch = std::make_shared<pdf::internal::ReadWatch>(bytes.size(), &stop);
            const auto in = source(watch);
            EXPECT_EQ(reads_until_refused(*in, 1000), 1000);
            stop = true;
            EXPECT_LE(reads_until_refused(*in, 10 * slack), slack);
            EXPECT_EQ(watch->stopped(), pdf::internal::ReadWatch::Stop::asked);
            EXPECT_THROW(in->findAndSkipNextEOL(), pdf::internal::ReadStopped);
            EXPECT_EQ(reads_until_refused(*in, 10), 0);
            watch->disarm();
            EXPECT_EQ(reads_until_refused(*in, 10 * slack), 10 * slack);
            stop = false;
        }
        if (!memory) {
            // Once the flag is raised, no read goes to the disk: each read of a part of the file not held
            // yet is refused at once, however few blocks were read since the watch was last asked.
            const std::string large_path = mergix_test::output_path("file_source/watched_large.bin");
            std::ofstream(large_path, std::ios::binary) << std::string(std::size_t(4) << 20, 'y');
            const auto watch = std::make_shared<pdf::internal::ReadWatch>(std::size_t(4) << 20, &stop);
            const auto in = pdf::internal::file_source(large_path, nullptr, std::size_t(4) << 20, {}, watch);
            char block[100];
            in->read(block, sizeof block);
            stop = true;
            int through = 0;
            for (int n = 1; n <= 32; ++n) {
                try {
                    in->seek(static_cast<qpdf_offset_t>(n) << 17, SEEK_SET);
                    in->read(block, sizeof block);
                    ++through;
                } catch (const pdf::internal::ReadStopped&) {
                }
            }
            EXPECT_EQ(through, 0);
            EXPECT_EQ(watch->stopped(), pdf::internal::ReadWatch::Stop::asked);
            stop = false;
        }
        {
            const auto watch = std::make_shared<pdf::internal::ReadWatch>(bytes.size(), nullptr);
            std::int64_t told_at = -1, read = 0;
            int told = 0;
            watch->when_long([&] {
                told_at = read;
                ++told;
            });
            const auto in = source(watch);
            char block[128];
            try {
                for (; read < static_cast<std::int64_t>(2 * bound); ++read) {
                    in->seek(0, SEEK_SET);
                    in->read(block, sizeof block);
                }
            } catch (const pdf::internal::ReadStopped&) {
            }
            EXPECT_GE(read, static_cast<std::int64_t>(bound));
            EXPECT_LE(read, static_cast<std::int64_t>(bound) + slack);
            EXPECT_EQ(watch->stopped(), pdf::internal::ReadWatch::Stop::too_long);
            EXPECT_EQ(told, 1);
            EXPECT_GE(told_at, static_cast<std::int64_t>(bound / 8));
            EXPECT_LE(told_at, static_cast<std::int64_t>(bound / 8) + slack);
        }
    }
}

namespace {

// What qpdf makes of a file read through `source`: what it throws, its warnings, its objects and its
// pages, each page with the length of its content as it stands in the file.
std::string qpdf_reading(const std::shared_ptr<InputSource>& source) {
    std::ostringstream out;
    QPDF qpdf;
    qpdf.setSuppressWarnings(true);
    try {
        qpdf.processInputSource(source);
        out << qpdf.getObjectCount() << " objects;";
        for (const auto& [og, entry] : qpdf.getXRefTable()) {
            out << " " << og.unparse(' ') << "@" << entry.getType() << ":"
                << (entry.getType() == 2 ? entry.getObjStreamNumber() : entry.getOffset());
        }
        out << ";";
        for (QPDFObjectHandle page : qpdf.getAllPages()) {
            out << " " << page.getObjGen().unparse(' ');
            if (QPDFObjectHandle contents = page.getKey("/Contents"); contents.isStream()) {
                out << ":" << contents.getRawStreamData()->getSize();
            }
        }
    } catch (const std::exception& e) {
        out << " threw " << e.what();
    }
    for (const QPDFExc& w : qpdf.getWarnings()) {
        out << "\n" << w.what();
    }
    return out.str();
}

} // namespace

// Every damaged file of the tools' tests, qpdf's reading of it through our source from disk and in memory
// against its own reader of each: the same cross-reference (rebuilt or read), objects, pages, warnings and
// failures.
TEST(FileSource, QpdfReadsEveryDamagedFileThroughOursAsThroughItsOwn) {
    for (const hostile_pdfs::hostile_file& h : hostile_pdfs::hostile_files()) {
        // qpdf's own readers take minutes over a repair that rereads the file (the watch stops ours) and
        // over bombs, and seconds each over the structures nested 100,000 deep, whose reading takes the
        // same paths as the smaller files'.
        if (h.name == "repair_rereads_comment_lines" || h.bomb || h.bytes.size() > (std::size_t(4) << 20)) {
            continue;
        }
        const std::string path = mergix_test::output_path("file_source/" + h.name + ".pdf");
        std::ofstream(path, std::ios::binary) << h.bytes;
        const auto watched = [&](const char* bytes) {
            const auto watch = std::make_shared<pdf::internal::ReadWatch>(h.bytes.size(), nullptr);
            return pdf::internal::file_source(path, bytes, h.bytes.size(), {}, watch);
        };
        EXPECT_EQ(qpdf_reading(watched(nullptr)),
                  qpdf_reading(std::make_shared<FileInputSource>(path.c_str())))
            << h.name << ", from disk";
        auto* const buffer =
            new Buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(h.bytes.data())), h.bytes.size());
        EXPECT_EQ(qpdf_reading(watched(h.bytes.data())),
                  qpdf_reading(std::make_shared<BufferInputSource>(path, buffer, true)))
            << h.name << ", in memory";
    }
}
