// Checks of a source file's structure that must hold before qpdf's own walks can be trusted with it.
#pragma once

#include "pdf/internal/file_source.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFXRefEntry.hh>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace pdf::internal {

// Deepest page tree we read. qpdf walks the page tree recursively, so a damaged or hostile file with a
// tree nested tens of thousands of levels deep would exhaust the stack; real files stay below ten.
inline constexpr int max_page_tree_depth = 256;

// The file's cross-reference as qpdf reads it.
using XRefTable = std::map<QPDFObjGen, QPDFXRefEntry>;

class ObjectIndex;

// Where a file's objects lie: qpdf's cross-reference table, the compact index of it (ObjectIndex), or both;
// the index answers where there is one. Holds neither: both must outlive it.
class CrossReference {
public:
    CrossReference(const XRefTable& table) : table_(&table) {}
    CrossReference(const XRefTable* table, std::shared_ptr<const ObjectIndex> index)
        : table_(table), index_(std::move(index)) {}

    // The entry of the object `id`: of type 1 (at an offset) or 2 (in an object stream); none when the
    // file does not list it.
    std::optional<QPDFXRefEntry> find(QPDFObjGen id) const;
    // How many objects are listed, and the highest object number (0 for none).
    std::size_t size() const;
    int highest() const;
    // The numbers of the object streams that hold listed objects, each once.
    std::set<int> object_streams() const;
    const XRefTable* table() const { return table_; }
    const std::shared_ptr<const ObjectIndex>& index() const { return index_; }

private:
    const XRefTable* table_ = nullptr;
    std::shared_ptr<const ObjectIndex> index_;
};

// What qpdf may come to hold for the objects of one object stream: at most `most` bytes, `reckoned` when
// that was reckoned token by token (object_stream_held), and no closer figure is to be had.
struct ObjectsHeld {
    std::size_t most = 0;
    bool reckoned = false;
};

// How closely object_stream_held reckons what qpdf would hold for an object stream's objects: `rough`, data
// too short to reach max_object_stream_held whatever it holds is not read (given at the most any data of its
// length may hold), longer data is bounded from above by a count of the places its tokens may begin;
// `counted`, any data is bounded so; `whole`, reckoned token by token.
enum class Reckon { rough, counted, whole };

// The object streams that the file's cross-reference names, each checked once against the size
// limit of content (decodes_within_limit). qpdf inflates an object stream whole, and holds it twice, as soon
// as one object in it is read: a few megabytes that inflate to gigabytes would take it a minute and gigabytes
// of memory before the file could be refused. What qpdf would hold for the objects of all of them together is
// bounded too (max_objects_held). A reader that inflates some of them itself (within the same limit) notes
// how each went, and those are not inflated again.
class ObjectStreamLimit {
public:
    // `file_size`: the file's size in bytes, which the bound on all streams together grows with (none: the
    // bound of one stream alone).
    ObjectStreamLimit(QPDF& qpdf, CrossReference xref, std::uintmax_t file_size = 0)
        : qpdf_(&qpdf), xref_(std::move(xref)), file_size_(file_size) {}
    // One that only notes how the streams a reader inflated went, for a reader that reads nothing through
    // qpdf: it holds no stream it has not been told of to be within the limit.
    explicit ObjectStreamLimit(CrossReference xref, std::uintmax_t file_size = 0)
        : xref_(std::move(xref)), file_size_(file_size) {}

    // Notes that the object stream `number` inflated within the limit, or (`within` false) past it or with
    // objects whose texts overlap past what object_texts_within_limit allows; `held`: what qpdf would hold
    // for its objects.
    void inflated(int number, bool within, ObjectsHeld held);
    // What qpdf would hold for `objects`, the data after its header of an object stream a reader holds
    // inflated, to be noted for it (inflated): object_stream_held's figure, of short data unread while the
    // streams noted so far project within max_objects_held, counted (Reckon::counted) once they project past
    // it. None past max_object_stream_held.
    std::optional<ObjectsHeld> held_of(std::string_view objects) const;
    // Has `settle` called before the streams are judged: a reader that holds a stream whose objects it has
    // not yet judged notes it there. None to stop.
    void settle_first(std::function<void()> settle) { settle_ = std::move(settle); }
    // True when every object stream inflates within the limit and its objects' texts do not overlap past
    // what object_texts_within_limit allows, and what qpdf would hold for the objects of all of them stays
    // within max_objects_held: those noted as they went, each other one inflated once (one held at a time).
    // Reads no object but the streams (and what their dictionaries refer to); to be called before qpdf reads
    // any object that may lie in a stream not noted. False, without a stream read, for a limit without qpdf
    // that was told of no stream past it but may not hold all of them.
    bool within();
    // Takes what `other`, of the same cross-reference, noted as noted here, and the object streams it knows
    // of (know_streams).
    void take_notes(ObjectStreamLimit& other);
    // Finds the object streams the cross-reference names now, for `within` to count (on a reader's thread
    // of its own, before they are taken), where they are not known yet.
    void know_streams() {
        if (!streams_) {
            streams_ = xref_.object_streams();
            expected_ = streams_->size();
        }
    }
    // Judges the object stream `number` now, as within() would, and notes it: for a reader about to
    // inflate it whole. False when it, or a stream noted before, is past the limit, or for a limit without
    // qpdf. Its dictionary is read through qpdf.
    bool judge(int number);
    // Why within() or judge() said false: one stream past the limit (object_stream_too_large), or all of
    // them together past max_objects_held (object_streams_too_large).
    const char* refusal() const;

private:
    // Whether the object stream `number` inflates past the limit or its objects past the bounds; one whose
    // /N or /First is an object of its own is put in `later` instead, unless `now`. What qpdf would hold for
    // its objects, where it was judged, is put in `held`: reckoned token by token when `reckon`.
    bool past(int number, bool now, std::vector<int>& later, std::optional<ObjectsHeld>& held,
              bool reckon = false);
    // How closely a stream judged now, not token by token, is reckoned: counted once the streams noted so far
    // project past max_objects_held.
    Reckon bounded() const;
    // Whether what qpdf would hold for the streams noted so far, projected on all that the cross-reference
    // names, passes max_objects_held.
    bool projected_past();
    // Notes `held` for the stream `number`, where no closer figure for it was noted; `hint`: where it may go
    // in noted_. Where it is there.
    std::map<int, ObjectsHeld>::iterator note(int number, ObjectsHeld held,
                                              std::map<int, ObjectsHeld>::iterator hint);
    void note(int number, ObjectsHeld held) { note(number, held, noted_.end()); }
    // Whether what is noted for all the streams stays within max_objects_held: where the figures from above
    // pass it, the streams are reckoned token by token (reckon_).
    bool all_within();

    QPDF* qpdf_ = nullptr;
    CrossReference xref_;
    std::uintmax_t file_size_ = 0;
    std::map<int, ObjectsHeld> noted_;
    std::size_t held_ = 0;                 // all that noted_ holds
    std::optional<std::set<int>> streams_; // see know_streams
    std::function<void()> settle_;
    std::size_t largest_ = 0;  // the largest figure noted
    std::size_t expected_ = 0; // the object streams the cross-reference names, where known
    bool past_ = false;
    bool together_ = false; // past max_objects_held, no stream alone past the limit
    bool counted_ = false;
    bool count_ = false;  // the streams still to come counted from above as they are read (Reckon::counted)
    bool reckon_ = false; // every stream reckoned token by token
};

inline constexpr const char* object_stream_too_large = "an object stream inflates past the size limit";
inline constexpr const char* object_streams_too_large =
    "the object streams together inflate past the size limit";
// None when every object stream the file's cross-reference names inflates within the size limit of
// content, and all of them within max_objects_held for a file of `file_size` bytes (see
// ObjectStreamLimit); else why not (ObjectStreamLimit::refusal). To be called before any other object is
// read.
inline const char* object_streams_refused(QPDF& qpdf, std::uintmax_t file_size) {
    const XRefTable table = qpdf.getXRefTable(); // a copy, which the limit must not outlive
    ObjectStreamLimit limit(qpdf, table, file_size);
    return limit.within() ? nullptr : limit.refusal();
}

// The most that the texts qpdf parses for an object stream's objects may overlap: qpdf parses every object
// the stream holds as soon as one of them is read, each from its offset in the stream's data, and each
// parse of one object reads on over the objects that its text runs into (a header may place any number of
// objects where one long array begins). An array of small numbers takes qpdf some 130 bytes a byte of its
// text, so a few kilobytes that inflate to an array placed a thousand times would take it minutes and
// gigabytes; a stream whose objects stand back to back, however they are ordered or spaced, overlaps
// nowhere.
inline constexpr std::size_t max_object_overlap = std::size_t(1) << 20;

// The most that qpdf may come to hold for the objects of one object stream, as object_stream_held_within
// reckons it. qpdf keeps an object of some 250 to 330 bytes for every number, name, string, reference, array
// and dictionary it parses (an array of small numbers, two bytes each, takes it 126 bytes a byte of its
// text), and parses every object of a stream as soon as one of them is read: one honest array of a few
// hundred megabytes, which deflates to a few hundred kilobytes, would take it tens of gigabytes. The
// largest objects a print shop's files hold come nowhere near: the /Kids of a root of a million pages
// reckon 380 MB, a name tree's /Names of a million entries 710 MB, a /Nums array of a million page labels
// (each a dictionary) 1.3 GB, and all three in one stream 2.4 GB; a font's /Widths some kilobytes. Three
// gigabytes is above them all, and since the reckoning never counts less than qpdf takes, a stream within
// it leaves a machine of eight gigabytes room for the program and the designer's work.
inline constexpr std::size_t max_object_stream_held = std::size_t(3) << 30;

// The most that qpdf may come to hold for the objects of all the object streams of a file of `file_size`
// bytes together: max_object_stream_held, or 4,096 bytes a byte of the file where that is more. The bound
// of one stream is no bound on all of them: a file of 85 KB whose four streams each hold an array reckoned
// just under it would take qpdf 12 GB. A flat bound would refuse a print shop's long file, whose objects are
// many: the first picture's run of a million pages, written in object streams by qpdf, reckons 9.1 GB. But
// a sound file's bytes are as many as its objects: that run reckons 48 bytes a byte of the file (as does
// the run of 100,000), a million pages that share their resources and content and hold nothing of their
// own 750, the same with a name tree and page labels of a million entries beside them 575, where the file
// of four arrays reckons 150,000, since deflated data inflates a thousandfold. 4,096 leaves the sound files
// five times their figure and more, and a file must be 768 KB long for each 3 GB it may have qpdf hold. A
// stream's figure from above (for short data, the most any data of its length may hold, 342 bytes a byte,
// which costs no reading) counts while the streams noted so far project within the bound (see
// ObjectStreamLimit::projected_past); once they project past it, each stream still to come is bounded as it
// is read by a count of where its tokens may begin (Reckon::counted, under three instructions a byte, where
// reading it token by token takes 24 and inflating it again 9 more), so that a stream is seldom inflated
// twice. 200,000 pages that share their resources and content, whose 2,001 streams inflate 16 times, hold
// 10 GB at the most unread against the 8 GB their 1.9 MB allow, and 3.6 GB with all but the first ninth
// counted (some 1.5 GB reckoned token by token); the first picture's runs of 100,000 and a million pages
// hold 6 % of their bound at the most and read nothing. Only where the streams together pass the bound are
// they reckoned token by token.
inline constexpr std::size_t max_held_a_file_byte = 4096;
inline std::size_t max_objects_held(std::uintmax_t file_size) {
    return file_size > max_object_stream_held / max_held_a_file_byte
               ? static_cast<std::size_t>(
                     std::min<std::uintmax_t>(file_size, SIZE_MAX / max_held_a_file_byte)) *
                     max_held_a_file_byte
               : max_object_stream_held;
}

// What qpdf would hold for the objects it parses from `objects`, the data of an object stream after its
// header, where that stays within max_object_stream_held: each token reckoned at what qpdf takes for its
// kind, and each byte twice more for the text it keeps (a long number's or name's). Bounded from above as
// `how` says (see Reckon), and read token by token only where that bound passes, no further than the bound;
// with Reckon::whole, read token by token whatever its length. None past the bound.
std::optional<ObjectsHeld> object_stream_held(std::string_view objects, Reckon how = Reckon::rough);
inline bool object_stream_held_within(std::string_view objects) {
    return object_stream_held(objects).has_value();
}
// The most that qpdf may hold for `bytes` of an object stream's objects, whatever they are.
ObjectsHeld objects_held_at_most(std::size_t bytes);

// Whether the texts that qpdf parses for the objects of an object stream whose inflated data is `data`
// (with `count` and `first` the stream's /N and /First) together run no more than max_object_overlap past the
// data after its header: each object the header lists (the last offset of a number listed twice), that `held`
// says the file takes from this stream, read from its offset as qpdf's parser reads one object there, to
// where its last token ends. Reads no further than that bound, so it costs about one pass over the data
// whatever it holds. A header qpdf would not read (it refuses the stream before parsing any object) is within
// it. The data after the header must also stay within object_stream_held_within.
bool object_texts_within_limit(std::string_view data, long long count, long long first,
                               const std::function<bool(int number)>& held);

// Where the text that qpdf's parser reads for one object of an object stream's data, from `from`, ends: reads
// no further than `bound` (not past the data), and gives `bound` when the text runs on to there.
std::size_t object_text_end(std::string_view data, std::size_t from, std::size_t bound);

// True when no node of the document's page tree lies deeper than max_page_tree_depth (a loop is cut by
// cut_page_tree_loops).
bool page_tree_depth_ok(QPDF& qpdf);

// The pages of a page tree that is plainly sound, in order, as qpdf would list them but with the page
// objects and the nodes left unread by qpdf, and no handle made for them: each page an object whose bytes
// (`bytes` of `size` when the file is held in memory, else read from `source`) at the offset `xref` gives,
// or in the object stream it places it in (inflated within the size limit of content, one at a time, its
// header plainly sound), are one dictionary of /Type /Page with nothing qpdf could warn of or mend, and
// each node a /Pages dictionary with an array of /Kids, none listed twice nor deeper than
// max_page_tree_depth. A node is read from its bytes in the same way (its /Kids references alone), or by
// qpdf where that strict reading does not take it. None for any other tree, or an encrypted file: those
// take qpdf's own walk and its repairs. `inherit` is false when each page's /Parent, and each node's where
// it has one, is the node that lists it and no node holds an attribute pages inherit (/MediaBox, /CropBox,
// /Rotate, /Resources): then a page's own entries are all it has, and no node above it need be read.
// Each object stream inflated for the pages is noted in `limit`, and qpdf reads no object before `limit`
// holds every stream it may read (a stream past the limit ends the listing: none). A catalog that lies in
// an object stream is given to qpdf as qpdf parses it there, with the other objects of that stream but the
// nodes of the page tree, which qpdf then reads only when asked for them. A raised `stop` (when given) ends
// the listing with none.
// Where pages inherit, `inherited` tells what, where it is plain: every page's /Parent and every node's
// below the root is the node that lists it, so that the walk up along /Parent meets the nodes the listing
// came down through; none otherwise (the pages are then for a walk up their /Parent to tell).
struct InheritedAttributes;
struct PlainPages {
    std::vector<QPDFObjGen> pages;
    bool inherit = true;
    std::shared_ptr<const InheritedAttributes> inherited;
    // False for the first pages of a tree that holds more (first_plain_pages); the root's /Count where it
    // is digits alone, else -1.
    bool complete = true;
    long long count = -1;
};

// What the pages of a plainly sound tree inherit from the nodes above them, read as the tree was listed:
// for each run of pages in order, of each of /MediaBox, /CropBox, /Rotate and /Resources the value the
// nearest node above them that holds one (not null) gives, as its text stands in the file (or as qpdf
// unparses it, for a node qpdf read). A page that holds a key itself (not null) keeps its own.
struct InheritedAttributes {
    using Entries = std::vector<std::pair<std::string, std::string>>; // key with its slash, value text
    struct Run {
        std::size_t first = 0; // the run's first page, from 0
        Entries entries;
    };
    std::vector<Run> runs; // by their first page, the first from page 0

    // What page `page` (from 0) inherits.
    const Entries& of(std::size_t page) const;
    // The entries as the text of one dictionary, to parse as qpdf parses the file's objects.
    static std::string dictionary(const Entries& entries);
    // What the `count` pages from `first` (from 0) inherit, as dictionary texts, each once.
    std::vector<std::string> dictionaries(std::size_t first, std::size_t count) const;
    // `page` (a page's dictionary, in memory) given the entries it lacks (or holds as null) of `entries`,
    // parsed for `qpdf`, and its /Parent left out, so that nothing reads the nodes above it.
    static void give(QPDF& qpdf, QPDFObjectHandle page, const Entries& entries);
};
class PlainPagesAhead;
std::optional<PlainPages> plain_page_list(QPDF& qpdf, const CrossReference& xref, const char* bytes,
                                          std::size_t size, const SourceFile& source,
                                          ObjectStreamLimit& limit, PlainPagesAhead* ahead = nullptr,
                                          const std::atomic<bool>* stop = nullptr);

// The first `most` pages of the tree the catalog `catalog` names, listed as plain_page_list lists them but
// from the file's own cross-reference (`index`) and bytes (`bytes` of `size` when held in memory, else read
// from `source`) alone, nothing read through qpdf: a node or a stream only qpdf reads gives none, as a
// stop does. The object streams inflated are noted in `limit`, and the root node found is `root`.
std::optional<PlainPages> first_plain_pages(const std::shared_ptr<const ObjectIndex>& index,
                                            QPDFObjGen catalog, const char* bytes, std::size_t size,
                                            const SourceFile& source, std::size_t most,
                                            ObjectStreamLimit& limit, QPDFObjGen& root,
                                            const std::atomic<bool>* stop);

// The listing of plain_page_list made ahead, on a thread of its own, while qpdf opens the file: from the
// file's own cross-reference (`index`, read by ObjectIndex::read_own, which is not changed meanwhile but
// for its catalog) and its bytes (`bytes` of `size` when held in memory, else read from `source`; the file
// `file_size` bytes long, which the object streams it notes are bounded by) alone, nothing read through
// qpdf, the root of the page tree taken from the catalog `catalog` as its bytes name
// it. plain_page_list takes it where it then reads the same index and the same root node, and where it
// would have read every node itself (a node for qpdf to read, or a stream qpdf must inflate, leaves the
// listing to plain_page_list after the open). Ends as soon as `stop` (when given) is raised or the listing
// is dropped; nothing is started on a process that may run on one core alone.
class PlainPagesAhead {
public:
    PlainPagesAhead(std::shared_ptr<const ObjectIndex> index, QPDFObjGen catalog,
                    std::shared_ptr<char[]> bytes, std::size_t size, std::uintmax_t file_size,
                    SourceFile source, const std::atomic<bool>* stop);
    PlainPagesAhead(const PlainPagesAhead&) = delete;
    PlainPagesAhead& operator=(const PlainPagesAhead&) = delete;
    ~PlainPagesAhead();

    // The fewest objects a file's index lists for its pages to be listed so: a shorter file's listing after
    // the open takes less than a thread of its own costs to start and to join.
    static constexpr std::size_t least_objects = 16384;

    // The catalog's object stream `number` as the listing read it for qpdf, where it was read from `index`;
    // none otherwise. Waits for the listing to end.
    struct Catalog;
    const Catalog* catalog(int number, const ObjectIndex* index);
    // The pages listed from the node `root`, once the listing is done, where it was made from `index` and
    // from that root, and every stream it inflated noted in `limit`; none otherwise. Taken once.
    std::optional<PlainPages> take(QPDFObjGen root, const ObjectIndex* index, ObjectStreamLimit& limit);

private:
    void list(QPDFObjGen catalog);

    std::shared_ptr<const ObjectIndex> index_;
    std::shared_ptr<char[]> bytes_;
    std::size_t size_;
    SourceFile source_;
    const std::atomic<bool>* stop_;
    std::atomic<bool> dropped_ = false;
    ObjectStreamLimit notes_;
    QPDFObjGen root_;
    std::optional<PlainPages> pages_;
    std::unique_ptr<Catalog> catalog_;
    std::thread thread_;
};

// Reads the pages `first` to `last` (from 0, not included) of a plain page list (`ids`, the objects
// plain_page_list gave, of a file whose bytes are as it read them) again from the file's bytes, without
// having qpdf read the page objects: qpdf keeps every object it has read for as long as the file is open,
// and a reader of a few entries of every page of a long file would keep them all. `each` gets the page's
// index and a direct dictionary of its entries that `keys` names (names with their slash), each parsed as
// qpdf parses it in the file (references to the file's objects), the same object for pages whose entries
// read the same as the page's before; a null handle when the bytes no longer hold a plain page (the page is
// then for qpdf to read). With `inherited` (the list's, when it has one), the entries `keys` names that a
// page inherits are among its own. False from `each` ends the reading. `objects`: where the file's objects
// lie, when known (else they are looked up in a copy of qpdf's cross-reference, made for the call). Throws
// what qpdf throws.
void read_plain_pages(QPDF& qpdf, const std::shared_ptr<const ObjectIndex>& objects,
                      const std::vector<QPDFObjGen>& ids, int first, int last, const char* bytes,
                      std::size_t size, const SourceFile& source, const std::vector<std::string>& keys,
                      const InheritedAttributes* inherited,
                      const std::function<bool(int, QPDFObjectHandle)>& each);

// Leaves out of the page tree (in memory, not in the file) every kid that is a node (with /Kids) met
// before: a tree whose /Kids loop back would otherwise have no list of pages. A node listed again
// elsewhere than above itself is listed there again instead (as a copy of its own) when the root's /Count
// holds its pages twice, as other readers, which go by the count, then list them. A page (typed /Page, or
// with content) that is left without kids by the cut becomes a plain page again. True when it changed the
// tree.
bool cut_page_tree_loops(QPDF& qpdf);

// For a file whose pages qpdf cannot read as it stands (object numbers that leave no room for the pages it
// must make): `source` written anew in memory, as qpdf copies a file, into `copy`, and read from there into
// `into`, which `copy` must outlive. Throws what qpdf throws.
void read_rewritten(QPDF& source, QPDF& into, std::shared_ptr<Buffer>& copy, const std::string& name,
                    const std::string& password);

// Deepest form field tree we hand on: poppler reads a field's /Parent and /Kids recursively (and reads a
// loop in them for ever); real forms stay below ten levels.
inline constexpr int max_field_depth = 32;

// Cuts the document's form fields into a tree no deeper than max_field_depth, in memory: a /Parent that
// closes a loop or reaches too deep is removed, and so is a /Kids entry reached a second time or too deep.
// Walks from the /AcroForm fields and from every page's annotations. Returns the number of cuts.
int cut_field_tree(QPDF& qpdf);
// The same from the /AcroForm fields and the annotations of `pages` alone.
int cut_field_tree(QPDF& qpdf, const std::vector<QPDFObjectHandle>& pages);

// False when a predictor in the stream's /DecodeParms asks for rows qpdf would have to allocate and clear
// before decoding a single byte (two billion columns of 255 colours), or for sample sizes no filter has.
bool predictors_sane(QPDFObjectHandle stream);

} // namespace pdf::internal
