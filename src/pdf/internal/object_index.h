// A file's cross-reference kept compact, and the cross-reference of a few of its pages alone.
//
// qpdf reads a file's whole cross-reference as it opens it, and has no way to read a part of it: for a file
// of 100,000 pages that is most of what opening it to show one page costs, again in every reader that
// opens it. A reader of some pages of a file whose page tree the import listed plainly, no page inheriting
// an attribute (PlainPages::inherit), has qpdf read instead the file's bytes followed by a cross-reference
// section of our own that lists only what those pages reach: every other object reads as null, as qpdf
// reads any object a cross-reference does not list (without a word). What the pages reach is found by a
// reading of each object's bytes that knows the file's syntax as qpdf's tokenizer does (strings, comments,
// names, references), is wary of anything else, and gives up where it is not sure: the reader then reads
// the whole file as before.
#pragma once

#include "pdf/internal/page_tree.h"

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <string>
#include <vector>

namespace pdf::internal {

// Where each object of a file lies, by object number, as its cross-reference said when it was read.
class ObjectIndex {
public:
    // Eight bytes an object: a file of a million pages has two million of them.
    struct Entry {
        std::int64_t offset : 41 = 0;      // in the file (type 1); the object stream's number (type 2)
        std::uint64_t generation : 20 = 0; // type 1; the index in the object stream for type 2
        std::uint64_t type : 2 = 0;        // 0: not in the file
        std::uint64_t page : 1 = 0;        // one of the pages listed
    };
    static_assert(sizeof(Entry) == 8);
    // The largest offset and index in an object stream an entry holds: a file past them has none.
    static constexpr std::int64_t max_offset = (std::int64_t(1) << 40) - 1;
    static constexpr int max_stream_index = (1 << 20) - 1;

    // The index of a file whose cross-reference qpdf read as `table` (with `trailer`) and whose pages are
    // `pages`; none when the table holds what the index cannot (an object under two generations, a
    // catalog that is no object of its own, an offset past max_offset or an index in an object stream past
    // max_stream_index, a last cross-reference stream whose row for its own number places it elsewhere).
    // The file (`bytes` of `size` when held in memory, else read from `source`) is looked at for its last
    // section only.
    static std::shared_ptr<ObjectIndex> make(const XRefTable& table, QPDFObjectHandle trailer,
                                             const std::vector<QPDFObjGen>& pages, const char* bytes,
                                             std::size_t size, const SourceFile& source);

    // The index read from the file's own bytes (`bytes` of `size` when held in memory, else read from
    // `source`), without a copy of qpdf's table, for a file whose header is at its first byte. Only the
    // plainest cross-reference is read, startxref at the end of the file naming it: one table of one
    // section from object 0, its first entry the head of the free list and every other one in use, each
    // line of 20 bytes, followed by its trailer; or one cross-reference stream whose dictionary holds
    // its /Length itself, of /W three widths of at most 8 bytes, of no /Index but [0 /Size], its data not
    // encoded or deflated, without parameters or with a PNG predictor over rows of one entry, within
    // max_content_bytes, and /Size entries exactly, object 0 free and every other one free, at an offset
    // in the file or in an object stream (type 0, 1 or 2). None for anything else, which is for a copy
    // of qpdf's (make), and none once `stop`, where given, is raised: the reading looks at it as it goes.
    // Reads nothing through qpdf: it may run while qpdf reads the file.
    // With `with_section`, the index holds the section take_section gives.
    static std::shared_ptr<ObjectIndex> read_own(const char* bytes, std::size_t size,
                                                 const SourceFile& source,
                                                 const std::atomic<bool>* stop = nullptr,
                                                 bool with_section = false);
    // True when the index read_own gave is the one qpdf read, for a file qpdf read without a word and
    // `trailer` the trailer it read: the cross-reference is its only section (no /Prev, no /XRefStm), the
    // file is not encrypted, /Size counts the index's entries and /Root is an object it lists; for a
    // stream, `trailer` is the dictionary read (the same keys, and the same /W, /Length, /Index, filter
    // and predictor). The index then takes that /Root. Once its section is taken (take_section), `trailer`
    // is that section's dictionary as qpdf read it, and its /Root the catalog the section names.
    bool agrees(QPDFObjectHandle trailer);
    // For an index read_own read with_section: the section that, read by qpdf after the file's bytes in
    // place of the file's own, gives qpdf the same entries at a fraction of the cost, as the rows of a
    // cross-reference stream neither compressed nor predicted (a stream's rows as they stand, under its
    // dictionary but for its coding; a table's entries in as few bytes as they take, under its trailer's
    // entries), in a stream of `number`, one past the last object: qpdf holds it as that object, which the
    // file does not have. Empty where none can be given: a dictionary or trailer that holds a comment, a
    // catalog that is not a reference alone to an object the index lists, a stream that qpdf reads with a
    // word about its end, a trailer followed by anything but "startxref" or holding a key the stream's
    // dictionary takes. Where one is given, the index takes the catalog named, as agrees does, and qpdf's
    // trailer is that section's dictionary: agrees tells whether qpdf read it as it was given. Taken once.
    std::string take_section(int& number);
    // read_own, and agrees with `trailer`.
    static std::shared_ptr<ObjectIndex> read(const char* bytes, std::size_t size, const SourceFile& source,
                                             QPDFObjectHandle trailer);

    // Marks `pages` as pages listed, as `make` does.
    void mark_pages(const std::vector<QPDFObjGen>& pages);

    const Entry* find(QPDFObjGen id) const;
    QPDFObjGen root() const { return root_; }
    QPDFObjGen highest() const { return highest_; }
    // How many objects are listed.
    std::size_t size() const { return listed_; }
    // False when no object lies in an object stream.
    bool in_streams() const { return in_streams_; }
    // Calls `f` with each entry, in the order of the objects' numbers.
    template <typename F>
    void each(F f) const {
        for (const Entry& e : entries_) {
            f(e);
        }
    }

    // What the dictionary of the cross-reference stream an index was read from said.
    struct StreamFacts {
        std::vector<std::string> keys; // sorted, each once
        int widths[3] = {};
        long long length = 0;
        bool index = false; // /Index [0 /Size]
        bool deflated = false;
        int predictor = 0; // none
    };

private:
    bool stream_agrees(QPDFObjectHandle trailer) const;

    std::vector<Entry> entries_;
    QPDFObjGen root_, highest_;
    std::size_t listed_ = 0;
    bool in_streams_ = true; // until known otherwise
    std::optional<StreamFacts> stream_;
    std::string section_;
    QPDFObjGen section_root_;
    bool section_taken_ = false;
};

// Most objects the pages of one reading may reach: past it, reading the file whole costs little more.
inline constexpr std::size_t max_listed_objects = 20'000;

// The highest object number an index holds, and a run's section names: the section numbers its own two
// objects past every number the run reaches, and its /Size one past them.
inline constexpr int max_indexed_number = INT_MAX - 3;

// The cross-reference section (a cross-reference stream of a number past the file's objects, from a line
// end before it to "%%EOF") that, after the file's `size` bytes (at `bytes` when held in memory, else read
// from `source`), has qpdf read the objects `pages` reach (through their content, resources, annotations and
// anything else they name, but not through a page's /Parent nor into another page or a node of the page
// tree), what the dictionaries `inherited` (the attributes the pages inherit, as texts in the file's syntax)
// reach, the catalog with what its optional content settings and its form reach, and nothing else; an
// object in an object stream is given in an object stream of the section's own (its text as it stands in
// the file's stream, which qpdf then does not read). None when some object, or the object stream that
// holds it, is not plainly one qpdf reads without a word, or the objects pass max_listed_objects; none too
// with `too_large` set when the objects it would copy from object streams pass what a reading may hold
// inflated (only objects that overlap in their stream do): the whole file is then to be read, whose
// streams' own bounds judge them.
std::optional<std::string> xref_for_pages(const ObjectIndex& index, const char* bytes, std::size_t size,
                                          const SourceFile& source, const std::vector<QPDFObjGen>& pages,
                                          const std::vector<std::string>& inherited = {},
                                          bool* too_large = nullptr);

} // namespace pdf::internal
