// The state behind pdf::Document: settings, import files, templates and the open output document with its
// current page. Only the engine's own .cpp files include this header.
#pragma once

#include "pdf/document.h"
#include "pdf/file_stamp.h"
#include "pdf/internal/document_internal.h"
#include "pdf/internal/file_source.h"
#include "pdf/internal/object_copier.h"
#include "pdf/internal/writer.h"

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace pdf::internal {

class ObjectIndex;
class ReadWatch;
struct InheritedAttributes;

// One range of a file's page labels: from page `first` (from 0) on, the labels `prefix` followed by the
// number start, start + 1, ... in `style` (D, R, r, A, a; empty: the prefix alone).
struct LabelRange {
    int first = 0;
    std::string style;
    std::string prefix; // the bytes of the PDF string
    long long start = 1;
};

// The pages of an import file in order: those qpdf's walk of the page tree gave, or the objects a plain page
// list gave (plain_page_list), each of which is made a handle only when it is used, so that qpdf holds
// nothing for the pages never used. A page of such a list whose pages inherit nothing, or whose list tells
// what they inherit (which the page is then given, in memory), has its /Parent left out in memory: its own
// entries are all it has, and nothing then reads the node above it, whose /Kids may name a million pages.
class SourcePages {
public:
    void assign(std::vector<QPDFObjectHandle> pages);
    // `objects`: the file's index with the pages marked (ObjectIndex::mark_pages), when there is one.
    // `inherited`: what the pages inherit, where the list tells it (a page is then given it, and its /Parent
    // left out).
    void assign(QPDF& qpdf, std::shared_ptr<const std::vector<QPDFObjGen>> ids, bool inherit,
                std::shared_ptr<const InheritedAttributes> inherited,
                std::shared_ptr<const ObjectIndex> objects);
    void clear();

    std::size_t size() const { return ids_ ? ids_->size() : walked_.size(); }
    bool empty() const { return size() == 0; }
    // Page `index` (from 0) and its object; the object alone reads nothing.
    QPDFObjectHandle operator[](std::size_t index) const;
    QPDFObjGen id(std::size_t index) const;
    // Whether the object `id` is one of the pages: by its mark in the index where there is one, else in a
    // sorted copy of the pages' objects made once.
    bool contains(QPDFObjGen id) const;

private:
    std::vector<QPDFObjectHandle> walked_;
    QPDF* qpdf_ = nullptr;
    std::shared_ptr<const std::vector<QPDFObjGen>> ids_;
    bool inherit_ = true;
    std::shared_ptr<const InheritedAttributes> inherited_;
    std::shared_ptr<const ObjectIndex> objects_;
    mutable std::vector<QPDFObjGen> sorted_; // the pages' objects in order of their numbers, once asked for
};

struct ImportFileData {
    bool open = true;
    std::string path;
    std::string canonical;
    // What every read of it reads: the open file it was opened from where it was (FolderFile), else its
    // path.
    SourceFile source = std::string();
    // The whole file when it is small enough to be read at once: qpdf then reads objects from memory
    // instead of seeking in the file for each. Declared before qpdf, which reads it to the end.
    std::shared_ptr<char[]> bytes; // not cleared before it is read into
    std::size_t byte_count = 0;
    std::uintmax_t size = 0; // the file's size before it was read
    // The file as one stat gave it before it was read, for the check that a file read from disk is still the
    // one opened (changed_on_disk, which looks at the open file itself where it is read through one, and
    // the renderer's own).
    FileStamp stamp;
    // The pages' objects as a plainly sound page tree listed them, without reading them (plain_page_list),
    // and whether they may inherit attributes (PlainPages::inherit) and what, where the list tells it; and
    // where the file's objects lie, the pages marked, for a reader of a few of its pages (object_index.h:
    // the renderer's only when no page inherits, or the list tells what they do).
    std::shared_ptr<const std::vector<QPDFObjGen>> plain_pages;
    bool pages_inherit = true;
    std::shared_ptr<const InheritedAttributes> plain_inherited;
    std::shared_ptr<const ObjectIndex> objects;
    // The watch qpdf reads the file through, which notes a read that failed (ReadWatch::read_failure).
    std::shared_ptr<const ReadWatch> reads;
    bool failed_read_taken = false; // its failed read was taken (Document::take_failed_read)
    std::unique_ptr<QPDF> qpdf;
    // Read without its password, which its attachments alone are encrypted with (process_watched): their
    // data cannot be read.
    bool attachments_locked = false;
    // A file qpdf had to write anew before its pages could be read: the copy it reads from.
    std::shared_ptr<Buffer> rebuilt;
    SourcePages pages;
    // A file read only as far as its first pages (Document::set_pages_as_asked): `pages` holds those, and
    // `count` is the count of pages its tree's root gives; the rest is read when first needed
    // (Engine::read_whole), and `failed` tells why it could not be.
    struct Partly {
        int count = 0;
        std::optional<Status> failed;
    };
    std::optional<Partly> partly;
    // Attributes pages that lack them inherit, by the page's parent and the attribute's key: the pages of
    // a node inherit the same.
    std::map<std::pair<QPDFObjGen, std::string>, QPDFObjectHandle> inherited;
    // Pages (from 0) whose content was read, with what was found: empty when it decodes and parses,
    // otherwise the warning that names the page (its content is then copied as it stands).
    std::map<int, std::string> checked_pages;
    // Content streams left out of every copy: decoding them would pass the decoded-size caps.
    std::set<QPDFObjGen> dropped_streams;
    // Pages (from 0) whose content was found damaged, copied as it stands, or in part left out.
    std::set<int> pages_as_is;
    std::set<int> pages_left_out;
    // The name tree of named destinations (/Names /Dests) by the bytes of each name, read whole when a link
    // or outline first needs it; `named_destinations_mended` when it is out of order, which readers that
    // look names up in order would not follow.
    std::optional<std::map<std::string, QPDFObjectHandle>> named_destinations;
    bool named_destinations_mended = false;
    // Forms made in the source that show an appearance turned with its page laid out, by appearance and
    // the linear part of the turn.
    std::map<std::pair<QPDFObjGen, std::array<double, 4>>, QPDFObjectHandle> turned_appearances;
    // The pages that list each indirect annotation, read when a field or widget is first copied.
    std::optional<std::map<QPDFObjGen, std::vector<QPDFObjGen>>> annotation_pages;
    // The catalogue's /PageLabels as ranges by first page, read at the first import of one of its pages
    // (empty: the file has none); kept after the file closes, for the output's labels.
    std::optional<std::vector<LabelRange>> labels;
    // What the owner password of an encrypted file forbids: noted when its pages go into a file.
    std::vector<RepairKind> restrictions;
    // The serial of the last output document that took whole pages of the file or laid one out, and of the
    // last one a form of one of its pages was written into: a file closing finds what the document owes it
    // without looking through every page of the document.
    int pages_document = -1;
    int forms_document = -1;
    // A page of an output refers to the file after it closes (a whole page, a page laid out, a label, an
    // outline): its record stays. Any other closed file keeps none.
    bool referenced = false;

    // A page of the output document `serial` is one of the file's, whole or laid out.
    void gives_pages_to(int serial) {
        pages_document = serial;
        referenced = true;
    }
};

// The record that stands for every closed import file that no output refers to: closed, holding nothing.
inline std::shared_ptr<ImportFileData> closed_import_file() {
    auto closed = std::make_shared<ImportFileData>();
    closed->open = false;
    return closed;
}

struct TemplateData {
    int file = -1;
    int page = 0;                // index from 0
    std::optional<int> rotation; // replaces the page's /Rotate (rotate_template)
    Rect box;                    // normalised box of the page size rule
    int shown_rotation = 0;      // normalised
    double unit = 1;             // points per unit of the page's space (its /UserUnit)
    int document = -1;           // serial of the document the form was written into
    int object = 0;
    // The form of the page with the appearances of its annotations that print drawn over it, written into
    // document `printed_document` at its first placement with Carry::printed; 0 when no annotation of the
    // page prints (the page's own form serves).
    int printed_document = -1;
    int printed_object = 0;
};

// One side (fill or stroke) of the colour state: a spot space handle, or -1 for the device space.
struct GState {
    Matrix ctm;
    int device_space = device_space::cmyk;
    int fill_space = -1;
    int stroke_space = -1;
    int ext_space = -1;
};

struct PageState {
    int object = 0;
    std::string content;
    std::string path;
    bool has_point = false;
    double px = 0, py = 0; // current point
    double sx = 0, sy = 0; // start of the current subpath
    Rect media{0, 0, 595.276, 841.89};
    std::array<std::optional<Rect>, 5> boxes; // by Box code; the media box lives in `media`
    GState gs;
    std::vector<GState> stack;
    bool in_text = false;
    Matrix deferred;
    std::map<std::string, std::map<int, std::string>, std::less<>> resources;
    // The resources named last, looked up again for every text and state of a card (entries of the maps
    // above, which never move).
    struct NamedResource {
        std::string_view category;
        int object = 0;
        const std::string* name = nullptr;
    };
    std::array<NamedResource, 4> recent{};
    int annots_object = 0; // the /Annots array of the page, once a page laid out on it brings annotations
};

// One page of the output, kept for the page tree until the document closes: small, since a run may make
// hundreds of thousands of them.
struct OutputPage {
    int object = 0;
    int imported = -1; // index into OutputDocument::imported_pages; -1 for a drawn page
};

// A page imported whole, copied from its source when the document or the import file closes.
struct ImportedPage {
    int object = 0;
    int file = -1;
    int source_page = 0; // index from 0
    int batch = -1;      // index of its whole-file import in OutputDocument::file_imports
    int group = 0;       // its group of copies (Engine::plan_copies)
    Rect media;          // the source page's media box, as it is written
    bool written = false;
};

// A source page laid out on a drawn page with its annotations (place_template with Carry::annotations):
// where it went, so that links find it, and what its annotations become, copied when its import file is
// flushed.
struct LaidOutPage {
    int file = -1;
    int source_page = 0;   // index from 0
    int page_object = 0;   // the drawn page
    int annots_object = 0; // that page's /Annots array; 0 when the source page has no annotations
    int order = 0;         // placements in the order made: later ones lie on top
    Matrix matrix;         // source page space to output page space
    Rect clip;             // the shown box as it lands on the output page
    int group = 0;         // its group of copies (Engine::plan_copies)
    bool written = false;
    double unit = 1; // points per unit of the output page that `matrix` and `clip` are in (page_unit)
};

struct ColorSpaceData {
    bool devicen = false;
    std::string name; // Separation: the ink; DeviceN: the colorant names as PDF text ("/Gold /Silver")
    int components = 1;
    int object = 0;
    std::string function; // DeviceN: reference text of the tint function; Separation: the function dict
    std::vector<std::pair<std::string, int>> colorants;
};

struct ShadingData {
    int object = 0;
    Matrix created;
};

struct OutlineTop {
    int object = 0;
    std::string entries; // /Title, /Dest, /First, /Last, /Count
    int group = 0;       // the import it came with: entries of one import keep their order
    int page = 0;        // the output page object it (or the first entry below it) leads to; 0: none
    int shown = 1;       // the items that show of it in a viewer: itself and, open, those below it shown
};

// Pages of one whole-file import and where their outline goes; or, `selective`, the outline of a file
// whose pages were imported one by one, to the pages of it in the output (known when it is written).
struct FileImport {
    int file = -1;
    std::map<QPDFObjGen, int> pages; // source page -> output page object
    bool done = false;
    bool selective = false;
};

// What the form of one import file brings to the output's AcroForm.
struct FormFile {
    // Resources of the file's /DR that the output holds under another name (another file took theirs):
    // category -> name -> the output's name, for the /DA strings that use them.
    std::map<std::string, std::map<std::string, std::string>> renamed;
    // The file's form-level /DA and /Q where the output's form holds others: written into its top fields
    // that have none of their own, so that their text keeps its font, size, colour and alignment.
    std::optional<std::string> da;
    std::optional<long long> q;
};

// One configuration of the layers of one import file in the output, in output object numbers.
struct LayerConfig {
    // A usage application (/AS): the layers whose /Usage decides their state at an event.
    struct Usage {
        std::string event;    // the name as PDF text
        std::string category; // the array of names as PDF text
        std::vector<int> layers;
    };
    std::string entries;  // /Name, /Creator, /Intent, /ListMode as the file gives them
    std::vector<int> off; // the file's layers in the output that the configuration turns off
    std::string order;    // the items of /Order that lead to layers in the output, nested as in the file
    std::string rbgroups; // the radio-button groups, as arrays
    std::string locked;
    std::vector<Usage> usage;
};

// The layers of one import file in the output: the layers copied (source object, output number) and the
// file's configurations of them.
struct FileLayers {
    std::vector<std::pair<QPDFObjGen, int>> copied;
    LayerConfig base; // its default configuration (/D)
    std::vector<LayerConfig> others;
};

struct OutputDocument {
    int serial = 0;
    int handle_base = 0; // colour spaces, graphics states and shadings of this document count from here
    bool in_memory = false;
    std::string target;
    std::string temporary;
    bool in_place = false;   // written straight into the target (create_new_pdf_in_place)
    int temporary_lock = -1; // the temporary, open and locked while it is written: it is no one's left-over
    std::unique_ptr<Writer> writer;
    int pages_object = 0;
    int outline_object = 0;
    std::deque<OutputPage> pages;
    std::vector<ImportedPage> imported_pages;
    std::optional<PageState> page;
    bool editing = false;
    Size last_size;
    std::map<int, std::unique_ptr<ObjectCopier>> copiers;
    std::vector<ColorSpaceData> color_spaces;
    std::map<std::string, int> devicen_by_name;
    std::map<std::string, int> separation_by_text;
    std::vector<int> ext_gstates;
    std::map<std::string, int> ext_gstate_by_text;
    std::optional<std::pair<ExtGStateSpec, Result<ExtGState>>> last_ext_gstate; // asked again for most rows
    std::vector<ShadingData> shadings;
    std::map<std::string, int> shading_by_text;
    std::vector<OutlineTop> outline;
    std::vector<FileImport> file_imports;
    std::vector<int> fields;
    std::set<std::string> field_names;
    std::string acroform_entries; // /DA and /Q of the first file with fields
    bool form_read = false;       // the first file's form gave the output's form entries
    std::optional<std::string> form_da;
    long long form_q = 0;
    // The AcroForm's /DR, merged from every file with fields: category -> name -> value text; and the
    // text of those that hold no reference (a standard font named by its entries alone), by which the
    // same resource of another file is known for the same.
    std::map<std::string, std::map<std::string, std::string>> form_resources;
    std::map<std::string, std::map<std::string, std::string>> plain_form_resources;
    std::map<const ImportFileData*, FormFile> form_files; // files whose form entries were read
    bool need_appearances = false;
    // The output intents (/OutputIntents) of the files whose pages are in the output: what the first one
    // gives (empty: none) and its copy as text, the files among them that have one, and whether any gives
    // another.
    std::optional<std::string> intent_key;
    std::string intent_text;
    std::vector<int> intent_files;
    bool intents_differ = false;
    // The PDF/X identity of the same files (the /Info entries GTS_PDFXVersion, GTS_PDFXConformance and
    // /Trapped, and the version their XMP metadata gives), kept as the intent is: what the first one gives
    // (empty: none), its /Info as text and its /Metadata copied (0: none), the files that have one, and
    // whether any gives another.
    std::optional<std::string> pdfx_key;
    std::string pdfx_info;
    int pdfx_metadata = 0;
    std::vector<int> pdfx_files;
    bool pdfx_differ = false;
    std::vector<int> ocgs;            // every layer in the output, in the order copied
    std::map<int, FileLayers> layers; // by import file
    // The copiers of the annotations of each group of copies of a file's pages but the one the file's own
    // copier takes: (file, group) -> copier.
    std::map<std::pair<int, int>, std::unique_ptr<ObjectCopier>> group_copiers;
    std::set<int> field_objects;
    std::vector<LaidOutPage> laid_out;
    // Each import file's part of the output, in the order made: its whole pages (indices into
    // imported_pages, those still in the output), its pages laid out (into laid_out) and its imports (into
    // file_imports), so that flushing a file reads its own and not every page of the document so far.
    struct FilePart {
        std::vector<int> imported;
        std::vector<int> laid_out;
        std::vector<int> imports;
    };
    std::unordered_map<int, FilePart> parts;
    // Per /Annots array of a drawn page: its annotations with the order of the placement they came with.
    std::map<int, std::vector<std::pair<int, int>>> page_annots;
    // Page labels: set once a page came from a file that has labels; drawn pages that show a page of an
    // import file (label_as_import_page) by page object, with that file and page (from 0).
    bool labelled = false;
    std::map<int, std::pair<int, int>> label_sources;
};

// Points per unit of a drawn page with media box `media`: 1, or past 14,400 pt a side (the most that common
// readers take) the power of two that brings the page within it, written as its /UserUnit.
double page_unit(const Rect& media);

// The output's top-level outline entries in the order they are written: by the pages they lead to, the
// entries of one import in their order.
std::vector<OutlineTop> ordered_outline(const OutputDocument& d);

class Engine final : public DocumentInternals {
public:
    // Settings
    std::uint32_t import_flags = import_everything;
    std::uint32_t import_flags2 = 0;
    bool global_import_files = true;
    bool save_new_image_format = false;
    int jpeg_quality = 100;
    std::uint32_t gstate_flags = 0;
    bool use_transparency = false;
    int compression_threads = 0;
    // The caller's stop flag and notice of a long repair, for the opening of import files.
    const std::atomic<bool>* stop_flag = nullptr;
    // Import files opened from now on are read only as far as the pages asked for, where they can be
    // (Document::set_pages_as_asked).
    bool pages_as_asked = false;
    std::function<void(const std::string& path)> repair_notice;

    // Index = handle id. A closed file stays as long as a page of an output refers to it; any other gives
    // its place to `closed_file`, so that a run placing a million files keeps no record of each.
    std::vector<std::shared_ptr<ImportFileData>> files;
    const std::shared_ptr<ImportFileData> closed_file = closed_import_file();
    int current_file = -1;
    std::vector<TemplateData> templates;
    // Each template's index by file, page and rotation (INT_MIN for the page's own), so that a job of
    // thousands of pages finds the one it imported before in a step of its own.
    std::map<std::tuple<int, int, int>, int> template_index;
    int template_base = 0; // template handles count from here (free_pdf moves it on)
    // While a file's pages are written: its source pages in the output (first copy), and the page whose
    // annotations are being copied.
    std::map<QPDFObjGen, int> page_targets;
    std::optional<std::pair<QPDFObjGen, int>> page_override;
    const std::map<QPDFObjGen, int>* batch_targets = nullptr; // pages of the same whole-file import
    // Source pages that are in the output only laid out on a drawn page, with where they landed: the places
    // that links to them point at move with them.
    std::map<QPDFObjGen, Matrix> laid_out_targets;
    // While a file's pages are written, its copies that carry annotations in groups that hold each page
    // once: the pages of one whole-file import, or else the first copies of pages, the second ones, and so
    // on. A group's annotations are copied by one copier, so that a field whose widgets lie on several
    // pages stays one field in each group, and their references to pages go to the copies of their group.
    struct CopyTarget {
        int object = 0;               // the output page
        std::optional<Matrix> matrix; // a page laid out: its source page space to the output page
    };
    std::map<int, std::map<QPDFObjGen, CopyTarget>> group_targets; // group -> source page -> its copy
    std::map<int, std::set<QPDFObjGen>> group_left_out; // group -> widgets left off its copies of their pages
    int shared_group = 0; // the group the file's own copier takes: that of its first copy
    int copy_group = -1;  // the group whose annotations are being copied
    std::optional<OutputDocument> doc;
    std::set<std::string>
        folders_cleared; // of the temporaries killed runs left, before the first output there
    // The last output's folder as named and its canonical path: a job of many outputs in one folder
    // resolves its path once.
    std::pair<std::string, std::string> last_folder;
    int serial_counter = 0;
    int handle_counter = 0;
    std::vector<DocumentListener*> listeners;
    // What reading import files mended, not yet taken (Document::take_repairs), and all that was noted.
    std::vector<Repair> repairs;
    std::set<std::tuple<int, int, RepairKind>> repairs_noted; // file handle, page, kind
    // The first import file a read failed on that is no longer open, or failed to open, not yet taken
    // (Document::take_failed_read).
    std::string failed_read;

    // Notes a repair of file `file` (a handle id): the whole file (page 0), or what was found in the
    // content of source page `index` (from 0) when it was read.
    void note_repair(int file, int page, RepairKind kind);
    void note_content(int file, int index);
    // Notes what the owner password of file `file` forbids, when its pages go into a file.
    void note_restrictions(int file);
    // Notes the actions and embedded files that a page of file `file` carries into the output file: its
    // additional actions `page_actions` (a dictionary, or null) and the annotations `annots` copied with it.
    void note_actions(int file, QPDFObjectHandle page_actions, const std::vector<QPDFObjectHandle>& annots);

    // The page labels of file `file`, read at the first call; marks the open document labelled when it
    // has some and pages carry what they are imported with.
    const std::vector<LabelRange>& labels_of(int file);
    // The open document's /PageLabels number tree as an object; 0 when it has no labels to carry.
    Result<int> write_page_labels();

    // DocumentInternals
    bool has_document() const override { return doc.has_value(); }
    int document_serial() const override { return doc ? doc->serial : -1; }
    ObjectSink* sink() override { return doc ? doc->writer.get() : nullptr; }
    Status append_content(std::string_view operators, bool in_text_object) override;
    bool text_object_open() const override { return doc && doc->page && doc->page->in_text; }
    Matrix text_transform() const override;
    Result<std::string> add_resource(std::string_view category, int object_number) override;
    void add_listener(DocumentListener* listener) override { listeners.push_back(listener); }
    Result<std::optional<PageSource>> page_source(int page) const override;
    std::vector<std::string> import_file_paths() const override;
    void note_failed_read(const std::string& path) override;

    // Drawing helpers
    Status drawable() const;                // ok when the current page can be drawn on
    void close_text();                      // ends an open text object
    void put(std::string_view ops);         // appends to the page, closing a text object first
    void put_in_text(std::string_view ops); // appends inside the (possibly opened) text object
    std::string resource(std::string_view category, int object);
    void transform(const Matrix& m); // concatenates m onto the CTM (deferred inside text)

    // Page and document helpers
    Status end_page();
    // Puts what the pages laid out on drawn page `page_object` bring (their annotations, the places links
    // lead to) in that page's units.
    void laid_out_in_units(int page_object, double unit);
    void begin_page();
    Status flush_file(int file);
    // The part of flush_file for a file whose pages are in the output, whole or laid out: their targets,
    // groups and copies.
    Status write_pages(int file);
    // Notes the output intent and the PDF/X identity of file `file` when its pages are in the output,
    // copied from the first such file.
    Status note_output_intent(int file);
    // The catalogue's /OutputIntents entry as text (with its key and a space before): that of the inputs
    // when they share one; empty otherwise, with the files whose intent is left out noted. Where the intent
    // is kept and the inputs share a PDF/X identity too, the /Metadata entry goes with it into `catalog`
    // and the /Info and /ID entries into `trailer` (the /Info written here); where they do not, the files
    // whose identity is left out are noted.
    Status output_intents(std::string& catalog, std::string& trailer);
    // Notes layer `object` of file `file` copied as output object `number`.
    void note_layer(int file, QPDFObjectHandle object, int number);
    // Reads the configurations of file `file`'s layers in the output, once all its objects are copied.
    Status read_layers(int file);
    // The catalogue's /OCProperties entry as text (with its key and a space before); empty without layers.
    std::string layer_properties() const;
    Status write_imported_page(ImportedPage& page);
    ObjectCopier& copier(int file);
    // Sorts the copies of file `file`'s pages in the output into groups (group_targets above) and notes the
    // widgets that a laid-out copy leaves off its page.
    void plan_copies(int file);
    // The copier of the annotations of group `group` of file `file`'s copies.
    ObjectCopier& group_copier(int file, int group);
    // The output reference text for source page `id` of file `file` as the copies of group `group` see
    // it; nothing when `id` is no page of the file.
    std::optional<std::string> page_reference(int file, QPDFObjGen id, int group) const;
    const CopyTarget* group_target(int group, QPDFObjGen page) const;
    Status write_template(TemplateData& t);
    // Writes the printed form of `t` (its form written already) into the current document.
    Status write_printed_form(TemplateData& t);
    std::string copy_annotation(ObjectCopier& c, ImportFileData& file, QPDFObjectHandle annot);
    // The link `annot` as it goes into the output: its destination written as the page it names (moved with
    // a page laid out), or left out when that page is not in the output. `copy` is the shallow copy that is
    // changed, made when still null; it stays null when the link goes as it stands.
    void map_link(ImportFileData& file, QPDFObjectHandle annot, QPDFObjectHandle& copy);
    // The handle id of import file `file`.
    int file_index(const ImportFileData& file) const;
    // Notes file `file` repaired when its named destinations were found by reading its name tree whole.
    void note_named_destinations(const ImportFileData& file);
    // Registers the form field of widget or field `annot` with the output's AcroForm, renaming a copy that
    // would take a name already there.
    void note_field(ObjectCopier& c, ImportFileData& file, QPDFObjectHandle annot);
    // The form entries of file `file` in the output, read (and its /DR merged) at the first call.
    const FormFile& form_of(ImportFileData& file);
    // The name a copy of top field `top` takes in the output, when its own is taken already; the name is
    // claimed. Nothing for a field that keeps its name.
    std::optional<std::string> claim_field_name(QPDFObjectHandle top);
    // Gives `copy` (a shallow copy of top field `top`, made when still null) the form entries of its file
    // that the output's form does not give it.
    void give_form_entries(ImportFileData& file, QPDFObjectHandle top, QPDFObjectHandle& copy);
    // An annotation or field of file `file` as the copier of group `group` writes it (`original`: the
    // source object): the resources its /DA names as the output names them, a widget's /P the page that
    // lists it.
    void mend_copied(int file, int group, QPDFObjGen original, QPDFObjectHandle& object);
    const std::map<QPDFObjGen, std::vector<QPDFObjGen>>& annotation_pages_of(ImportFileData& file);
    // True when field `field` (a widget, or a field with kids) has a widget on a page of the group of copies
    // being copied (copy_group); `seen` holds the fields with kids looked into already.
    bool widgets_stay(ImportFileData& file, QPDFObjectHandle field, std::set<QPDFObjGen>& seen);
    // Notes template `t` placed under `placement` on the current page with its annotations.
    Status lay_out(const TemplateData& t, const Matrix& placement);
    Status write_laid_out(int file);
    Status write_page_annots();
    Status write_outline(int file, FileImport& import);
    void discard_document();
    // Starts the output document of create_new_pdf (with `in_place_fd`, the file to write into, of
    // create_new_pdf_in_place).
    Status start_output(const std::string& path, int in_place_fd);
    // The canonical path of an output named `path`.
    std::string output_target(const std::string& path);
    // The current import file, none when there is none; a file read only as far as its first pages is read
    // whole first (none where it cannot be).
    ImportFileData* current() const;
    // The current import file as it was read, whole or not.
    ImportFileData* current_as_read() const;
    // The current import file with its page `page` (from 1) listed: a file read only as far as its first
    // pages is read whole first where the page lies past them.
    Result<ImportFileData*> current_with_page(int page) const;
    // Reads the rest of import file `file`, read only as far as its first pages: its pages, their objects
    // and all it holds are then as a whole reading gives them, the pages already used the same pages.
    Status read_whole(int file);
    void put_state(std::string_view ops); // state operators: inside an open text object when there is one
    // Index into a document list for a handle id, or -1.
    int index_of(int id, std::size_t size) const;
};

} // namespace pdf::internal
