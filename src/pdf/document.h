// pdf::Document: the PDF engine.
//
// One object holds at most one output document at a time, any number of open import files, the handles made
// from them and a few engine-wide settings. Every tool run and every thread makes its own object; one object
// is used by one thread at a time.
//
// Units and coordinates: lengths are points (1/72 inch); an output page has the media box [0 0 w h] with the
// origin at its lower-left corner, x to the right and y upward; angles are degrees, positive
// counter-clockwise. Every numeric argument must be finite: NaN or infinity gives `invalid_argument` and
// writes nothing.
//
// Results: every operation that can fail returns a Status or a Result (status.h). A failed call changes
// nothing in the document. Warnings (`substituted`, `clamped`, `repaired`, `empty_document`) count as
// success.
//
// Pages: `append_page` makes a new current page to draw on; it ends at `end_page`, at the next `append_page`,
// import or `close_file`. A drawn page is written to the file when it ends. Pages imported whole are kept as
// references to their source and copied, without decoding, when the document or their import file closes.
//
// State at the start of every page: device colour space DeviceCMYK (code 1), fill and stroke colour CMYK
// 0 0 0 1, line width 1, solid dash, text draw mode 0, no extended graphics state, identity transformation,
// no clip, empty path and empty graphics-state stack, page size A4 portrait (595.276 x 841.89).
#pragma once

#include "pdf/geometry.h"
#include "pdf/handles.h"
#include "pdf/status.h"
#include "pdf/types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

class Document;
struct FileStamp;
class FolderFile;
struct ImageFileKey;
struct ImageData;
namespace internal {
class Engine;
class DocumentInternals;
DocumentInternals& internals_of(Document& document);
} // namespace internal

// Per-engine state of the text and of the image/render parts; defined in their own files.
struct TextState;
struct MediaState;
struct TextStateDeleter {
    void operator()(TextState* state) const;
};
struct MediaStateDeleter {
    void operator()(MediaState* state) const;
};

// Import flags: "import everything besides the content" (the default) and "import pages as pages".
constexpr std::uint32_t import_everything = 0x0FFFFFFE;
constexpr std::uint32_t import_as_page = 0x80000000;

// What a placed template brings onto the page besides the content of its source page.
enum class Carry {
    content,     // the content only: cards, sheets of many copies
    annotations, // also the page's annotations (links, form fields, notes), moved, scaled and turned with it
    printed,     // also what the page's annotations print (a filled field's text, a stamp), drawn as part of
                 // the page: no link, field or note goes onto the sheet
};

// The detail of import_page_box for a media box that is there but holds no rectangle.
inline constexpr const char* media_box_unreadable = "page whose media box cannot be read";

// How the detail of a render refused for a stream that the page draws, of which its decoding reads more bytes
// than a copy for drawing may hold, ends: "<file>: page <n>: its image /Im0 " (the stream as the page names
// it) and this.
inline constexpr const char* drawn_stream_too_large = "is stored in more bytes than can be drawn";

class Document {
public:
    // An empty engine: no document, no import files, default settings.
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // ---- Documents -------------------------------------------------------------------------------------

    // Starts a new empty output document bound to `path`. The file is written into a temporary file in the
    // target's folder (pdf/temporary_files.h), held locked while it is written, and renamed over `path` by
    // `close_file`, replacing an existing file, whose permission bits it takes when the file is the user's
    // own; a new file, and one that replaces another user's, gets those of any new file of the user (0666
    // less the umask). A temporary whose name another user took meanwhile (a link put there) is not renamed,
    // and a name taken as it is renamed fails the document. The first document of an engine in a folder
    // removes there the temporaries killed runs left (remove_left_over_temporaries). Fails with
    // `document_open` when a document is open, `output_is_input` when `path` is (by canonical path) an open
    // import file, `write_failed` when the temporary file cannot be made.
    Status create_new_pdf(const std::string& path);

    // Starts a new empty output document written straight into the file open for writing as `fd`, the file
    // `path` names, with no temporary beside it: for a file that no one sees until its writer is done (a
    // writer's own temporary, put in place whole), which is written through that descriptor and never
    // opened again by its name. Its mode is left as it is, and `close_file` does not sync it: the caller puts
    // it on the disk. What `close_file` leaves there on failure is a part of the document, for the caller to
    // remove. The caller keeps `fd` (the document writes through a copy of it). Fails as the other form does.
    Status create_new_pdf_in_place(int fd, const std::string& path);

    // Starts an in-memory document (page counting, rendering of imported pages); `close_file` writes nothing.
    Status create_new_pdf();

    // Ends the open page, writes fonts, shared objects, the page tree, outline and trailer, and renames the
    // temporary file over the target. Without pages a valid zero-page file is written and `empty_document`
    // returned. `write_failed` leaves the target untouched and removes the temporary file. Afterwards no
    // document is open; import files stay open. `no_document` when none is open.
    Status close_file();

    // Discards the open document (nothing written, temporary file removed), closes every import file and
    // forgets templates and document handles. Settings stay. Ok when nothing is open.
    Status free_pdf();

    // True while an output document is open.
    bool has_document() const;

    // Deflates the streams of the documents created from now on (page contents, fonts, images) on `threads`
    // threads of the engine's own while the caller goes on; the file is the same byte for byte as with 0, the
    // default, which deflates each stream on the calling thread as it is written. A failure to write the
    // file may then be reported by a later call than the one whose object failed, at the latest by
    // `close_file`. In-memory documents ignore it.
    void set_compression_threads(int threads);

    // A function any thread may call while the open document is written: it deflates one stream that waits
    // for the compression threads and returns true, or returns false when none waits (or the document has
    // no such threads). It stays safe to call after the document has closed, and then does nothing.
    std::function<bool()> deflate_helper() const;

    // `behind` is called on the thread that writes the open document while its streams wait that every
    // compression thread, all at work, does not keep up with: threads of the caller's that have nothing to
    // do may then call deflate_helper(). Empty for none; it goes with the document.
    void when_deflating_behind(std::function<void()> behind);

    // `work` is called on a compression thread of the open document that finds no stream waiting, again
    // while it returns true and no stream waits: work of the caller's (one piece a call, true when it did
    // one) that the thread takes on rather than sleep. Empty for none; setting none returns once no thread
    // is at the work any more. It goes with the document.
    void when_compressors_idle(std::function<bool()> work);

    // Pages of the open document: appended and imported, less deleted ones. 0 without a document.
    int page_count() const;

    // ---- Import files ----------------------------------------------------------------------------------

    // Opens a PDF read-only and makes it the current import file. A damaged cross-reference is rebuilt
    // (`repaired`); a file encrypted with an empty user password is read, any other gives
    // `password_required`. Also `file_not_found`, `not_a_pdf`, `damaged`, and `read_failed` when a read of
    // the file fails (only damage in the bytes read is repaired). Opening the same path twice gives two
    // handles. Import files stay open across documents until closed. A file read from disk as its pages are
    // used (over 8 MB) whose read fails later makes every call that read it fail with `read_failed`.
    Result<ImportFile> open_import_file(const std::string& path, PasswordType type = PasswordType::open,
                                        const std::string& password = "");
    // The same of the file open as `file` (FolderFile::open), every read of which, for as long as the
    // import file is open, goes to that open file and never to its name: whatever is put at the name
    // meanwhile, what is imported is the file that was checked, and it is told as changed on disk only
    // where that file itself is written to. `file_not_found` for a file that is not open.
    Result<ImportFile> open_import_file(const FolderFile& file, PasswordType type = PasswordType::open,
                                        const std::string& password = "");

    // A flag of the caller's that, once raised, stops the opening of an import file: the repair of a
    // damaged file can take minutes. The open under way then ends with `stopped`, and so does one whose
    // repair runs past what the file's size warrants (any flag or none). Null for none.
    void set_stop_flag(const std::atomic<bool>* flag);

    // `notice` is called with the file's path, on the opening thread, once an open takes long because the
    // file is being repaired. Empty for none.
    void when_repair_takes_long(std::function<void(const std::string& path)> notice);

    // Makes `file` the current import file again. `invalid_handle` for a closed or unknown handle.
    Status reopen_import_file(ImportFile file);

    // Closes the current import file (ok when none is current), or the file `file`. Before closing,
    // everything the open document still needs from the file (imported pages, placed templates) is written
    // into it. Afterwards no import file is current.
    Status close_import_file();
    Status close_import_file(ImportFile file);

    // Pages of the current import file; `no_import_file` when none is current.
    Result<int> import_page_count() const;

    // What was mended or copied as it stands since the last call, in the order met, each file, page and
    // kind once in the object's life: import files opened as `repaired`, and pages whose content an import
    // (import_pdf_page, import_pdf_file, import_page) copied as it stands or in part left out, as their
    // `repaired` warnings said; import files of which a stream was written empty since its data cannot be
    // read (an embedded file of a file read without its password among them), as the copy is written;
    // and import files whose owner password restricts printing, changes or
    // copying, once pages of them went into a document bound to a file (which is not encrypted). Lets a
    // caller that passed those warnings on tell the user at the end.
    std::vector<Repair> take_repairs();

    // The path of the first import file a read failed on (`read_failed`) since the last call, as it was
    // imported or a page of the document was rendered from it, empty when none has: what was made of it is
    // not to be kept, whichever call met the failure and whatever it made of it.
    std::string take_failed_read();

    // Whether an import file opened from now on is read only as far as the pages asked for, where it is long
    // and plainly sound (for a viewer, whose first picture of a file of a million pages then reads its first
    // pages alone): its page count is the count its page tree's root gives, and the rest of it is read the
    // first time a page past its first 64 is asked for, or anything but the size, boxes, import and picture
    // of one of those. Off unless set.
    void set_pages_as_asked(bool on);
    // Engine-wide import settings. Flags containing "import everything" make whole-page imports copy
    // annotations, links, form fields, optional content and (whole files) outlines; 0x80000000 alone copies
    // content and resources only. The second flags and the global-files switch are accepted and recorded.
    void set_import_flags(std::uint32_t flags);
    void set_import_flags2(std::uint32_t flags);
    void set_use_global_import_files(bool on);
    std::uint32_t import_flags() const;

    // ---- Whole-page import and output pages --------------------------------------------------------------

    // Page `page` (from 1) of the current import file becomes the output's next page, a real page at its own
    // size with its boxes, /Rotate and (inherited) resources. Scales other than 1 give `not_supported`; a
    // page outside the file `page_out_of_range`. Ends the current page; the imported page is current for
    // `page_width/height` only. Content is copied as qpdf copies it, undecoded: a page whose content cannot
    // be decoded or parsed is copied as it stands, objects in /Contents that are no stream and streams that
    // would decode past the engine's size caps are left out; each gives `repaired` with the page named.
    Status import_pdf_page(int page, double scale_x = 1.0, double scale_y = 1.0);

    // Reads the content of the listed pages (from 1; those outside the file are passed over) of the current
    // import file at once, on the engine's reading threads, as import_pdf_page reads it: a job that knows
    // the pages it imports one by one has them read together. What each import reports stays the same.
    // `no_import_file` when none is current.
    Status read_pages_ahead(const std::vector<int>& pages);

    // Every page of the current import file in order, the first at `dest`, which must be page_count() + 1
    // (`not_supported` otherwise). With "import everything" the file's outline is appended too. Content as
    // import_pdf_page copies it: `repaired` names the first page with a warning and counts the others.
    Status import_pdf_file(int dest, double scale_x = 1.0, double scale_y = 1.0);

    // The outline of the current import file goes into the output with the entries that lead to pages of
    // the file in the output (to the first copy of a page imported twice), and the entries above them; an
    // entry whose page was left out goes, with what lies below it, unless an entry below leads to a page
    // there. Written when the file closes, with the pages imported from it by then. The output's top-level
    // entries follow the pages they lead to: the entries of one import keep their order, and those of
    // another go in before the first whose page comes after theirs.
    Status import_outline();

    // Page labels: with "import everything", an imported page shows in the output the label it has in its
    // file ("iii", "X-2"; a page of a file without labels its page number there), and `label_as_import_page`
    // gives the current drawn page the label of page `page` of the current import file (a page that shows
    // it, turned). Every other page is numbered by its place in the output, or, where such a number is the
    // label of a page taken from a file, on from the highest number those labels show, so that no label
    // stands for two pages. The output has labels only when a page came from a file that has them.
    Status label_as_import_page(int page);

    // Removes output page `page`; later pages move up. `page_out_of_range` outside 1...page_count().
    Status delete_page(int page);

    // Ends the current page and adds a new last page, which becomes current with the start-of-page state.
    Status append_page();

    // Ends the current page: closes a text object, restores every open save and writes the page. Ok when no
    // page is open.
    Status end_page();

    // Makes output page `page` current for `end_page`; drawing on it gives `not_supported`.
    Status edit_page(int page);

    // Media box width and height [0 0 w h] of the current appended page. `invalid_argument` for v <= 0.
    Status set_page_width(double width);
    Status set_page_height(double height);

    // Media-box width and height (unrotated) of the current page; after an import the last imported page.
    // 0 without a page.
    double page_width() const;
    double page_height() const;

    // Sets box `box` of the current appended page (the media box too, which also sets the page size).
    Status set_page_box(Box box, Rect rect);

    // ---- Page boxes and orientation of import pages -----------------------------------------------------

    // The box as stored in page `page` of the current import file, unrotated and not normalised; no value
    // when the page has none. MediaBox and CropBox are inherited from the page tree, the others are not. A
    // page without a media box reports [0 0 612 792] with `repaired`; one whose media box holds no rectangle
    // a reader can take (strings, numbers past any size) does the same, with `media_box_unreadable` as its
    // detail.
    Result<std::optional<Rect>> import_page_box(int page, Box box) const;

    // /Rotate of the page as stored (inherited), sign kept.
    Result<int> import_page_rotation(int page) const;

    // How many points one unit of the page's boxes and content is: its /UserUnit, 1 when it has none (or
    // one that is no positive number).
    Result<double> import_page_user_unit(int page) const;

    // The displayed size: the crop box within the media box, or the media box when there is no crop box or
    // that part of it is less than 1 pt wide; width and height exchanged when the normalised rotation is 90
    // or 270. In points: a page with a /UserUnit of 2 is twice the size its boxes give in numbers.
    Result<Size> displayed_page_size(int page) const;

    // What the calls above give of a page, read at once.
    struct PageInfo {
        std::optional<Rect> media, crop, art, trim, bleed; // media: [0 0 612 792] when the page has none
        int rotation = 0;
        double user_unit = 1;
        Size displayed;
    };
    // Reads pages `first` to `last` (from 1, both included) of the current import file in order, handing
    // each to `each`, which may end the reading with false. Pages that the open listed without reading
    // are read from the file's bytes and not kept: reading every page of a long file holds no more than
    // the list of its pages. `page_out_of_range` for a range outside the file's pages, `damaged` with what
    // qpdf threw for a page that cannot be read.
    Status read_page_info(int first, int last,
                          const std::function<bool(int page, const PageInfo&)>& each) const;

    // How page `page` of the current import file prints, judged from its content and the forms and images
    // it draws: `neutral` when every colour it paints is neutral (device or calibrated grey, equal RGB,
    // CMYK without cyan, magenta and yellow, a spot named Black, DeviceN of Black alone, grey images and
    // image masks painted so), `colour` as soon as one painted colour is not, and `undecided` where only
    // its pixels can tell: shadings, patterns, ICC-based colour, indexed and Lab colours, colour images,
    // soft masks, annotations that print and content that does not decode. Where colour is painted it may
    // still not print (clipped away, covered, off the shown box, in a layer that is off): a `colour` page is
    // for render_page_inks to confirm.
    Result<PageInk> import_page_ink(int page);

    // ---- Templates ----------------------------------------------------------------------------------------

    // Page `page` of the current import file as a template: a form XObject covering the box of the displayed
    // size rule, shown turned clockwise by the page's /Rotate. Written into a document at its first placement
    // there; valid in the current and every later document while its file is open. The same file and page
    // asked again give the same template. Content as import_pdf_page copies it, with the same warning; of
    // a page with several content streams the form holds those that decode.
    Result<Template> import_page(int page);

    // A template of the same page shown turned clockwise by `rotation` in place of the page's /Rotate.
    // `invalid_argument` when rotation is not a multiple of 90; `as_copy` true gives `not_supported`.
    Result<Template> rotate_template(Template tmpl, int rotation, bool as_copy = false);

    // Draws the template's shown page with its lower-left corner at (x, y), scaled to width x height. A size
    // of 0 keeps the proportions (both 0: natural size, its /UserUnit counted); a negative size mirrors.
    //
    // With Carry::annotations (and the import flags of "import everything") the source page's annotations
    // go onto the page with it, copied when its import file closes: their rectangles and other places
    // (quad points, lines, vertices, ink) moved, scaled and turned as the page is; links rewritten to where
    // their target pages are in the output (a page laid out several times: the copy laid out with the
    // link's own copy of its page, else the first), links to pages left out losing their destination;
    // fields merged into the output's AcroForm as imports merge them, each copy of a page its own field. An
    // annotation that lies wholly outside the shown box is left out, and out of its field; a link reaching
    // past it is cut to it; others stay whole. A template whose file is closed then gives `invalid_handle`:
    // its annotations can no longer be copied.
    Status place_template(Template tmpl, double x, double y, double width, double height,
                          Carry carry = Carry::content);

    // Width and height of the template's box in points (its page's /UserUnit counted), unrotated; {0, 0}
    // for an invalid handle.
    Size template_size(Template tmpl) const;

    // ---- Paths and shapes
    // ----------------------------------------------------------------------------------- The current path is
    // kept until it is painted, clipped or discarded; painting uses the whole path. `fill_mode` codes are
    // listed in types.h (fill_mode::...). Shapes are drawn counter-clockwise.

    // Starts a subpath at (x, y); `line_to` adds a straight segment (and starts a subpath without a current
    // point).
    Status move_to(double x, double y);
    Status line_to(double x, double y);

    // Cubic Bézier from the current point: both control points (c), the first with the second control point
    // at the end point (y), the second with the first at the current point (v).
    Status curve_to(double x1, double y1, double x2, double y2, double x3, double y3);
    Status curve_to_first(double x1, double y1, double x3, double y3);
    Status curve_to_second(double x2, double y2, double x3, double y3);

    // Arc of the width x height ellipse centred at (cx, cy), from angle `start` to `end` (counter-clockwise
    // when end > start); a full ellipse when the sweep is 360 or more. Joined by a line to the current point
    // when that is not the arc's start. Nothing painted.
    Status arc(double cx, double cy, double width, double height, double start, double end);

    // A rectangle with its corner at (x, y); negative sizes run left or down.
    Status rectangle(double x, double y, double width, double height, int fill_mode);

    // Rectangles given in units of their own, filled as one path under the matrix `to_page` (applied to
    // them alone): a bar code's modules in module units. An empty list draws nothing.
    Status fill_rects(const Matrix& to_page, std::span<const Rect> rects);
    // The same for rectangles whose path was written out beforehand.
    Status fill_rect_path(const Matrix& to_page, const RectPath& rects);

    // A rectangle with quarter-ellipse corners of radius r (r <= 0: square; cut to half the shorter side).
    Status round_rect(double x, double y, double width, double height, double r, int fill_mode);

    Status circle(double cx, double cy, double r, int fill_mode);

    // The width x height ellipse centred at (cx, cy); other angles than a full turn give the arc closed by
    // its chord.
    Status chord(double cx, double cy, double width, double height, double start, double end, int fill_mode);

    // Strokes the current path without closing it; no-op for an empty path.
    Status stroke_path();

    // Ends the current path unpainted.
    Status discard_path();

    // Paints the current path by `fill_mode` (10: not painted), then intersects the clip with it by `rule`.
    // `invalid_argument` for an empty path.
    Status clip_path(ClipRule rule, int fill_mode);

    // ---- Graphics state and transformation
    // --------------------------------------------------------------------

    // Saves and restores the transformation, clip, colours and spaces, line width, dash, text draw mode and
    // extended graphics state. Not the font and not the current path. Restoring with nothing saved on this
    // page gives `stack_empty` and does nothing.
    Status save_graphic_state();
    Status restore_graphic_state();

    // Moves the origin to (x, y).
    Status translate(double x, double y);

    // Turns the axes by `degrees` counter-clockwise about the new origin (ox, oy) of the old system.
    Status rotate(double degrees, double ox = 0, double oy = 0);

    // Concatenates [a b c d e f] onto the transformation. A singular matrix gives `invalid_argument`.
    Status concat_matrix(double a, double b, double c, double d, double e, double f);

    // Line width in user units; negative gives `invalid_argument`.
    Status set_line_width(double width);

    // Dash array and phase; empty = solid. All entries 0 or any entry negative gives `invalid_argument`.
    Status set_line_dash(std::span<const double> dashes, double phase);

    // ---- Colour
    // ---------------------------------------------------------------------------------------------

    // Chooses the device space in which `set_fill_color` / `set_stroke_color` values are read: 0 DeviceRGB,
    // 1 DeviceCMYK, 2 DeviceGray. Other codes give `invalid_argument`.
    Status set_color_space(int code);
    int color_space() const;

    // Colour in the device space: CMYK takes 4 values, RGB the first 3, gray the first one; missing values
    // count 0; values outside 0...1 are clamped (`clamped`).
    Status set_fill_color(std::span<const double> values);
    Status set_stroke_color(std::span<const double> values);

    // A DeviceN space [/DeviceN [names] /DeviceCMYK fn attributes] with a type-4 tint function whose body is
    // `tint_function` ("{...}"). The same single name again in one document gives the first handle.
    // `invalid_argument` for an empty, "All" or "None" name or a function that does not leave four numbers.
    Result<ColorSpace> create_devicen_color_space(const std::vector<std::string>& names,
                                                  std::string_view tint_function, Alternate alternate);

    // A Separation space with a type-2 function from no ink to the packed CMYK (`pack_cmyk`).
    Result<ColorSpace> create_separation_color_space(std::string_view name, Alternate alternate,
                                                     std::uint32_t packed_cmyk);

    // Adds /Colorants << /name sep >> to the DeviceN space's attributes.
    Status attach_separations(ColorSpace devicen, const std::vector<std::string>& names,
                              const std::vector<ColorSpace>& separations);

    // Selects the space the next `*_ex` call uses.
    Status set_ext_color_space(ColorSpace space);

    // The side's space becomes the selected one and its colour the bytes / 255. The count must equal the
    // space's component count.
    Status set_fill_color_ex(std::span<const std::uint8_t> tints);
    Status set_stroke_color_ex(std::span<const std::uint8_t> tints);

    // ---- Extended graphics state
    // ------------------------------------------------------------------------------

    // Opacity and overprint (/ca /CA /op /OP /OPM). Alphas are clamped to 0...1 (`clamped`); identical states
    // share one object per document.
    Result<ExtGState> create_ext_gstate(const ExtGStateSpec& spec);
    Status set_ext_gstate(ExtGState state);

    // ---- Shadings
    // ---------------------------------------------------------------------------------------------

    // Axial (type 2) and radial (type 3) shadings in DeviceCMYK from packed colour col1 to col2 with exponent
    // `center`. The coordinates are taken in the user space in force now; `apply_shading` paints them there.
    // A zero-length axis, a negative radius or both radii 0 give `invalid_argument`.
    Result<Shading> create_axial_shading(double x1, double y1, double x2, double y2, double center,
                                         std::uint32_t col1, std::uint32_t col2, bool extend1, bool extend2);
    Result<Shading> create_radial_shading(double x1, double y1, double r1, double x2, double y2, double r2,
                                          double center, std::uint32_t col1, std::uint32_t col2, bool extend1,
                                          bool extend2);

    // Paints the shading inside the current clip with the fill alpha in force. Ends an open text object
    // first, which makes a glyph clip take effect.
    Status apply_shading(Shading shading);

    // ---- Fonts and text
    // -----------------------------------------------------------------------------------------

    // Selects family, style flags and size for text. Engine state: survives restores, page ends and new
    // documents. An unknown family gives fontconfig's substitute with `substituted`; `font_not_found` when
    // nothing is usable; `font_not_embeddable`; size < 0 gives `invalid_argument`.
    Result<Font> set_font(std::string_view family, std::uint32_t style_flags, double size, bool embed = true,
                          int code_page = 39);

    // Advance width of the shaped text at the selected font and size, as `write_text` draws it. `no_font`
    // (value 0) without a selected font.
    Result<double> text_width(std::string_view text) const;

    // Ascender height and descender depth (both >= 0) of the selected font at its size; 0 without a font.
    double ascent() const;
    double descent_depth() const;

    // -1 when the face of `font` has every character of `text`, else the code-point position of the first
    // missing one; -2 for an invalid handle.
    int test_glyphs(Font font, std::string_view text) const;

    // The steps of a line set one character at a time in the selected font: what a reader sees as one
    // character (the shaper's clusters: a letter with its marks, a conjunct, a letter with its vowel signs),
    // in visual order from left to right, each as UTF-8 text that `write_text` draws alone. `separable` is
    // false when a step drawn alone would not look as it does in the line (letters that join, as Arabic's,
    // or a bracket mirrored in right-to-left text): such a line cannot be set a step at a time. Without a
    // font every code point is a step. Control characters are no step.
    struct TextSteps {
        std::vector<std::string> steps;
        bool separable = true;
    };
    TextSteps text_steps(std::string_view text) const;

    // One line of text with the left end of its baseline at (x, y), in the selected font, painted by the text
    // draw mode. `line` is the direction of the line that the text is a piece of (a run of another font):
    // its blanks and other neutral characters at either end take it, as they would in the whole line;
    // automatic for a text that is a line of its own. `no_font` without a selected font.
    Status write_text(double x, double y, std::string_view text,
                      TextDirection line = TextDirection::automatic);

    // What the lines written with `write_text` since the last call drew otherwise than asked, for a closing
    // message: each face that stands in for the one asked (a family that is not installed, otherwise than
    // silently (silent_stand_in); a style the family lacks; a damaged face), and each face's missing
    // characters. Kept over documents until taken.
    std::vector<FontNote> take_font_notes();

    // What the font of the last successful `set_font` draws otherwise than asked, as take_font_notes tells
    // it; its `stand_in` is none when it is the face asked for or a silent stand-in.
    const FontNote& font_stand_in() const;

    // The characters of the last `write_text` line that its font has no glyph for, in reading order and
    // each as often as it stands there (the line shows .notdef in their place); empty when it had them all.
    std::u32string_view missing_in_last_text() const;

    // PDF text rendering mode 0...7; other values give `invalid_argument`.
    Status set_text_draw_mode(int mode);

    // Formatted paragraph text into the box whose top-left corner is (x, y); height -1 means no limit.
    Status write_paragraph(double x, double y, double width, double height, Align align,
                           std::string_view text);

    // ---- Images
    // --------------------------------------------------------------------------------------------------

    // Draws image `index` (from 1) of the file into the box with lower-left corner (x, y), stretched to width
    // x height (0 keeps proportions, both 0 give the natural size, negative mirrors). Each file is embedded
    // once per document. `file_not_found`, `image_unreadable`, `image_unsupported`; nothing is drawn then.
    Result<Image> insert_image(double x, double y, double width, double height, const std::string& path,
                               int index = 1);
    // The same of the file open as `file` (FolderFile::open), read through its descriptor and never again
    // by its name: a file another user puts at the name once it was opened is not what is drawn.
    Result<Image> insert_image(double x, double y, double width, double height, const FolderFile& file,
                               int index = 1);

    // Image settings: accepted and recorded; images are never resampled or recompressed.
    void set_save_new_image_format(bool on);
    void set_jpeg_quality(int quality);
    // reset true replaces the flags, false adds `flags` to them.
    void set_gstate_flags(std::uint32_t flags, bool reset);
    void set_use_transparency(bool on);
    std::uint32_t gstate_flags() const;

    // ---- Rendering and text extraction
    // ---------------------------------------------------------------------------

    // Output page `page` rendered into exactly width_px x height_px pixels, showing the displayed-size box
    // turned by /Rotate, on white paper. Only pages imported whole can be rendered (`not_supported`
    // otherwise). `page_out_of_range`; sizes below 1 or above 100 megapixels give `invalid_argument`. What
    // the page's content does not name of its resources is not read. Of a stream drawn that is stored in more
    // than 4 GiB only what its decoding reads is (a JPEG's data up to its end marker, deflated data up to the
    // end of its deflating, where that is within 4 GiB); a page that draws one whose decoding reads more is
    // `damaged`, told as drawn_stream_too_large says.
    Result<Raster> render_page(int page, int width_px, int height_px);

    // The same as the page prints, for the grey test: only annotations that print are drawn, and every
    // colour that lays down cyan, magenta, yellow or a spot ink other than black, however faint, shows as
    // full red (black ink alone, grey and a spot named Black as grey).
    Result<Raster> render_page_inks(int page, int width_px, int height_px);

    // The same at 72 dpi: trunc(displayed width) x trunc(displayed height).
    Result<Raster> render_page(int page);

    // The part `part` (pixels from the top-left corner) of output page `page` as it shows scaled to
    // full_width x full_height pixels: a page far larger than any raster is drawn a part at a time. Errors
    // as render_page's; `invalid_argument` for a part outside the page, or a page side above a billion
    // pixels.
    Result<Raster> render_page_part(int page, double full_width, double full_height, const PixelPart& part);

    // UTF-8 text of the glyphs of output page `page` inside `rect` (points, origin at the shown page's
    // lower-left corner): words separated by blanks, lines by LF.
    Result<std::string> extract_text(int page, Rect rect);

private:
    friend internal::DocumentInternals& internal::internals_of(Document& document);
    internal::DocumentInternals& internals();
    const internal::DocumentInternals& internals() const;

    // The placement behind both insert_image: `key` tells the image (an error: nothing is drawn), `read`
    // reads it, with the stamp of the file read, when the document does not hold it yet.
    Result<Image> place_image(double x, double y, double width, double height, int index,
                              const std::function<Result<ImageFileKey>()>& key,
                              const std::function<Result<ImageData>(FileStamp& read_from)>& read);

    std::unique_ptr<internal::Engine> engine_;
    std::unique_ptr<TextState, TextStateDeleter> text_;
    std::unique_ptr<MediaState, MediaStateDeleter> media_;
};

// Each component clamped to 0...255, then C in bits 0-7, M 8-15, Y 16-23, K 24-31.
std::uint32_t pack_cmyk(int c, int m, int y, int k);

// ((r mod 360) + 360) mod 360; a value that is not a multiple of 90 counts as 0.
int normalize_rotation(int rotation);

// Checks a type-4 tint function body for `colorants` inputs: only numbers and calculator operators, and run
// on all-0 and all-1 tints it leaves exactly four numbers. `invalid_argument` otherwise.
Status check_tint_function(std::string_view body, int colorants);

// Installed scalable faces the engine can embed, sorted by family (case-insensitive), weight, width, italic.
// Built once; thread-safe.
const std::vector<SystemFont>& system_fonts();

// The installed family that stands in for `family` (compared case-insensitively): the family itself, or
// fontconfig's metric-compatible alias for it (Helvetica, Arial, Times, Courier, ...). Empty when the family
// is neither installed nor aliased, so that only fontconfig's general default would stand in.
std::string stand_in_family(std::string_view family);

// Whether `family` is one of the families that resolve without a word to their metric-compatible faces:
// Helvetica, Arial, Times (New Roman) and Courier (New), letter case ignored, where such a face is
// installed. Any other family that is not installed is a stand-in to tell.
bool silent_stand_in(std::string_view family);

// Header facts of image `index` (from 1) of an image file.
Result<ImageInfo> image_info(const std::string& path, int index = 1);
// The same of the file open as `file` (FolderFile::open), read through its descriptor.
Result<ImageInfo> image_info(const FolderFile& file, int index = 1);

// Whether image `index` of the file is of a kind the engine reads, from its headers: the refusal of
// read_image for a kind it does not read (image_unsupported: "WebP is not read", "12-bit JPEG is not read",
// "the file is a PDF"), a damaged header (image_unreadable) or a missing file; OK otherwise.
Status image_kind_check(const std::string& path, int index = 1);

// The reason an image call's failure gives, without the file's name in front of it.
std::string image_failure_reason(const Status& status, const std::string& path);

// A sample of linear light (0 ... 1) encoded by the sRGB curve (0 ... 1).
double srgb_encoded(double linear);

// True when every pixel has max(R, G, B) - min(R, G, B) <= tolerance.
bool is_gray(const Raster& raster, int tolerance);

} // namespace pdf
