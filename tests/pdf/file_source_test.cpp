// The windowed reader qpdf reads large files through, step for step against qpdf's own file reader on the
// same file: where lines end (runs of CR and LF across a window's edge), reads across windows and past the
// end, seeks from either end, and the same refusal of a seek before the start.
#include "pdf/internal/file_source.h"
#include "support/test_paths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <qpdf/FileInputSource.hh>
#include <random>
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

} // namespace

TEST(FileSource, ReadsAsQpdfsOwnFileReaderDoes) {
    const std::string path = mergix_test::output_path("file_source/lines.bin");
    const std::string bytes = fixture_bytes();
    std::ofstream(path, std::ios::binary) << bytes;
    FileInputSource theirs(path.c_str());
    const auto ours = pdf::internal::windowed_file_source(path);
    ASSERT_EQ(ours->getName(), path);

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
    // reads over the edges and past the end, and seeks outside the file.
    std::vector<std::pair<int, qpdf_offset_t>> steps = {{6, 0}};
    for (int i = 0; i < 40; ++i) {
        steps.emplace_back(0, 0);
    }
    for (const qpdf_offset_t at : {edge - 4, edge - 3, edge, 2 * edge - 1, 3 * edge - 1, size - 3, size}) {
        steps.insert(steps.end(), {{2, at}, {0, 0}, {0, 0}, {2, at}, {1, 7}, {5, 0}, {1, 2}});
    }
    steps.insert(steps.end(), {{2, edge - 10},
                               {1, 20},
                               {2, 100},
                               {1, static_cast<qpdf_offset_t>(3 * window)},
                               {3, 5},
                               {1, 100},
                               {1, 1},
                               {2, size},
                               {1, 4},
                               {0, 0},
                               {3, 0},
                               {5, 0},
                               {1, 9},
                               {2, 1},
                               {5, 0},
                               {4, 1},
                               {3, size + 1},
                               {2, -1}});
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
        const Step got = step(*ours, kind, n);
        ASSERT_EQ(got, expected) << "step " << i << ": kind " << kind << ", " << n << "; tell " << got.tell
                                 << " for " << expected.tell << ", result " << got.result << " for "
                                 << expected.result << ", " << got.bytes.size() << " bytes for "
                                 << expected.bytes.size();
    }
}

TEST(FileSource, AFileThatCannotBeOpenedIsRefusedAsQpdfRefusesIt) {
    EXPECT_THROW(pdf::internal::windowed_file_source(mergix_test::output_path("file_source/none.pdf")),
                 std::runtime_error);
}
