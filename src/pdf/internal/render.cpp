#include "pdf/internal/render.h"

#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4 // qpdf: std::shared_ptr only
#endif

#include "pdf/document.h"
#include "pdf/internal/byte_classes.h"
#include "pdf/internal/deep_objects.h"
#include "pdf/internal/document_import.h"
#include "pdf/internal/document_internal.h"
#include "pdf/internal/encoded_image.h"
#include "pdf/internal/file_source.h"
#include "pdf/internal/object_index.h"
#include "pdf/internal/page_tree.h"
#include "pdf/internal/print_inks.h"
#include "pdf/internal/read_watch.h"
#include "pdf/memory_watch.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <zlib.h>

// Poppler's own classes: its splash rasteriser renders into a bitmap whose buffer the raster takes over.
#include <GfxState.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Page.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <TextOutputDev.h>
#include <XRef.h>
#include <goo/gmem.h>
#include <splash/SplashBitmap.h>

namespace pdf {

namespace {

// How a page is shown: the page size rule's box (the crop box within the media box, normalised, as the
// page's displayed size counts it), the normalised rotation and the points per unit of the page's space
// (its /UserUnit).
struct PageView {
    Rect box;
    int rotation = 0;
    double unit = 1;

    // In the page's units, as poppler lays the page out.
    Size shown() const {
        const Rect n = box.normalized();
        return rotation == 90 || rotation == 270 ? Size{n.height(), n.width()} : Size{n.width(), n.height()};
    }
    Size shown_points() const {
        const Size s = shown();
        return {s.w * unit, s.h * unit};
    }
};

PageView view_of(QPDFObjectHandle object) {
    PageView view;
    view.box = internal::shown_box(object);
    view.rotation = normalize_rotation(internal::page_rotation(object));
    view.unit = internal::user_unit(object);
    return view;
}

// Where the file's header lies: none, at its first byte, or further on.
enum class Header { none, first, later };

Header header_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t at = head.find("%PDF-");
    return at == std::string::npos                      ? Header::none
           : at == 0 && internal::header_at_start(head) ? Header::first
                                                        : Header::later;
}

// The attributes a page takes from the nodes above it, set on the page itself (in memory), as qpdf pushes
// them down before it copies a page, but for this page alone.
void own_inherited(QPDFObjectHandle page) {
    static const std::string keys[] = {"/MediaBox", "/CropBox", "/Rotate", "/Resources"};
    for (const std::string& key : keys) {
        if (!page.hasKey(key)) {
            QPDFObjectHandle value = internal::inherited_attribute(page, key);
            if (!value.isNull())
                page.replaceKey(key, value);
        }
    }
}

// Makes `pages` (pages of `qpdf`, their inherited attributes their own) the whole page tree of `qpdf` in
// memory: qpdf lists every page of the tree before it copies one, and a tree of the pages copied lets it
// read those alone, however many the file has. The tree's node is direct: a new object in the file would
// have qpdf read every object of it first.
void pages_alone_in_tree(QPDF& qpdf, const std::vector<QPDFObjectHandle>& pages) {
    QPDFObjectHandle node = QPDFObjectHandle::newDictionary();
    node.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
    node.replaceKey("/Kids", QPDFObjectHandle::newArray(pages));
    node.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(pages.size())));
    qpdf.getRoot().replaceKey("/Pages", node);
    qpdf.updateAllPagesCache();
}

std::string box_array(const Rect& r) {
    using internal::pdf_number;
    return "[" + pdf_number(r.left) + " " + pdf_number(r.bottom) + " " + pdf_number(r.right) + " " +
           pdf_number(r.top) + "]";
}

// Words of a line joined by one blank, lines by LF, blank lines and page breaks dropped.
std::string tidy_text(const std::string& raw) {
    std::string out, line;
    auto flush = [&]() {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (!line.empty()) {
            if (!out.empty())
                out += '\n';
            out += line;
        }
        line.clear();
    };
    for (const char c : raw) {
        if (c == '\n' || c == '\r' || c == '\f') {
            flush();
        } else if (c == ' ' || c == '\t') {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += c;
        }
    }
    flush();
    return out;
}

// DeviceCMYK as poppler shows it (its 16-corner interpolation), except that black ink alone is neutral grey
// where poppler tints it slightly warm (35, 31, 32 for 100 % K). Renders must keep K-only content grey,
// so that pages printed with black ink only pass the grey test. Corners in sample order: C varies fastest.
constexpr double cmyk_corners[16][3] = {
    {1, 1, 1},
    {0, 0.6784, 0.9373},
    {0.9255, 0, 0.5490},
    {0.1804, 0.1922, 0.5725},
    {1, 0.9490, 0},
    {0, 0.6510, 0.3137},
    {0.9294, 0.1098, 0.1412},
    {0.2118, 0.2119, 0.2235},
    {0.1281, 0.1281, 0.1281},
    {0, 0.0588, 0.1412},
    {0.1412, 0, 0},
    {0, 0, 0.0078},
    {0.1098, 0.1020, 0},
    {0, 0.0745, 0},
    {0.1333, 0, 0},
    {0, 0, 0},
};

// The function of the /DefaultCMYK space that makes poppler convert DeviceCMYK by cmyk_corners.
QPDFObjectHandle neutral_black_function(QPDF& q) {
    std::string samples;
    for (const auto& corner : cmyk_corners)
        for (const double v : corner) {
            const auto s = static_cast<unsigned>(std::lround(v * 65535));
            samples += static_cast<char>(s >> 8);
            samples += static_cast<char>(s & 0xFF);
        }
    QPDFObjectHandle function = QPDFObjectHandle::newStream(&q, samples);
    function.getDict().replaceKey("/FunctionType", QPDFObjectHandle::newInteger(0));
    function.getDict().replaceKey("/Domain", QPDFObjectHandle::parse("[0 1 0 1 0 1 0 1]"));
    function.getDict().replaceKey("/Range", QPDFObjectHandle::parse("[0 1 0 1 0 1]"));
    function.getDict().replaceKey("/Size", QPDFObjectHandle::parse("[2 2 2 2]"));
    function.getDict().replaceKey("/BitsPerSample", QPDFObjectHandle::newInteger(16));
    return function;
}

// The space itself, written in place where a page names it: poppler reads it again for every colour a page
// sets in DeviceCMYK, and one object fewer to fetch counts there.
QPDFObjectHandle neutral_black_space(QPDFObjectHandle function) {
    QPDFObjectHandle space = QPDFObjectHandle::parse("[/DeviceN [/Cyan /Magenta /Yellow /Black] /DeviceRGB]");
    space.appendItem(function);
    return space;
}

// Poppler's global parameters (fonts, text encoding), made once for the process and kept: renders and text
// readings on any thread use them.
void start_poppler() {
    static std::once_flag once;
    std::call_once(once, [] { globalParams = std::make_unique<GlobalParams>(); });
}

void append_text(void* stream, const char* text, int length) {
    static_cast<std::string*>(stream)->append(text, static_cast<std::size_t>(length));
}

// What a picture's pixels belong to while it lives. They are the buffer of the bitmap the page rendered into,
// which the output device keeps for the next page of the same size, as long as no picture shows it any more
// by then; a picture still shown at the next render (or when the device goes) takes the buffer with it.
struct ShownPixels {
    unsigned char* taken = nullptr; // the buffer, once taken from the device

    ShownPixels() = default;
    ShownPixels(const ShownPixels&) = delete;
    ShownPixels& operator=(const ShownPixels&) = delete;
    ~ShownPixels() { gfree(taken); }
};

// Whether the text of `state` paints in neutral colours only, as its render mode paints it (fill, stroke,
// both or neither; a mode that adds the glyphs to the clip paints what it clips later, and counts as colour).
bool neutral_text(GfxState* state) {
    const auto neutral = [](GfxColorSpace* space, const GfxRGB& c) {
        return space && space->getMode() != csPattern && c.r == c.g && c.g == c.b;
    };
    GfxRGB fill, stroke;
    switch (state->getRender()) {
    case 0:
        state->getFillRGB(&fill);
        return neutral(state->getFillColorSpace(), fill);
    case 1:
        state->getStrokeRGB(&stroke);
        return neutral(state->getStrokeColorSpace(), stroke);
    case 2:
        state->getFillRGB(&fill);
        state->getStrokeRGB(&stroke);
        return neutral(state->getFillColorSpace(), fill) && neutral(state->getStrokeColorSpace(), stroke);
    case 3:
        return true;
    default:
        return false;
    }
}

// Splash for the grey test of a page showing its inks: glyphs in neutral colours are not drawn, as a glyph
// covers too little to hide colour beneath it and text is most of what a page draws; glyphs in colour are.
class InkSplash final : public SplashOutputDev {
public:
    using SplashOutputDev::SplashOutputDev;
    void drawChar(GfxState* state, double x, double y, double dx, double dy, double origin_x, double origin_y,
                  CharCode code, int bytes, const Unicode* u, int u_length) override {
        if (!neutral_text(state))
            SplashOutputDev::drawChar(state, x, y, dx, dy, origin_x, origin_y, code, bytes, u, u_length);
    }
};

// Poppler's document over bytes qpdf wrote, and the output device its pages render through (declared in the
// order they are let go in reverse: the device, then the document, then the bytes it reads).
struct PopplerCopy {
    std::shared_ptr<Buffer> bytes;
    std::unique_ptr<PDFDoc> doc;
    std::vector<QPDFObjGen> pages;           // the objects of the copy's pages in doc, in order
    std::unique_ptr<SplashOutputDev> device; // made at the first render
    bool device_inks = false;                // the device is an InkSplash
    bool device_started = false;             // the device has started on doc
    std::weak_ptr<ShownPixels> shown;        // the picture over the device's bitmap, while there is one

    ~PopplerCopy() { reset(); }

    void reset() {
        free_bitmap();
        device.reset();
        release_document();
    }

    // Lets the document go and keeps the device for the next copy's: it starts on that one afresh (fonts
    // and glyphs of the document let go load anew) and its bitmap serves the next page of the same size.
    void release_document() {
        device_started = false;
        doc.reset();
        bytes.reset();
    }

    // Leaves the device's bitmap to the picture that shows it, if one still does: the device makes a new
    // one for the next page, and the bitmap's coverage goes at once. The picture may go on any thread
    // meanwhile: the reference taken here keeps it until it has the buffer.
    void free_bitmap() {
        if (const std::shared_ptr<ShownPixels> picture = shown.lock(); picture && device) {
            const std::unique_ptr<SplashBitmap> bitmap(device->takeBitmap());
            picture->taken = bitmap->takeData();
        }
        shown.reset();
    }

    // Poppler over `bytes`; false when it cannot read them as a document of as many pages as `objects`,
    // the objects of the copy's pages in order. `kept` are the functions of the spaces set in place of
    // DeviceCMYK in the copy (object number 0 when no page names one).
    bool read(std::shared_ptr<Buffer> written, const std::vector<QPDFObjGen>& kept,
              std::vector<QPDFObjGen> objects) {
        start_poppler();
        bytes = std::move(written);
        pages = std::move(objects);
        auto* stream = new MemStream(reinterpret_cast<const char*>(bytes->getBuffer()), 0,
                                     static_cast<Goffset>(bytes->getSize()), Object(objNull));
        doc = std::make_unique<PDFDoc>(stream);
        if (!doc->isOk() || doc->getNumPages() != static_cast<int>(pages.size()))
            return false;
        for (const QPDFObjGen function : kept)
            keep_read(function);
        return true;
    }

    // Poppler's page `n` (from 1) of the copy; null when poppler cannot read it or the page it lists there
    // is not the copy's page `n`. Poppler skips a page of the tree it cannot read and still gives the count
    // the tree claims: each page after one it skipped would show the next. Poppler reads its page tree as
    // far as the page asked, so that no page is read here that showing this one would not read.
    Page* page(int n) {
        Page* const shown = doc->getPage(n);
        if (!shown)
            return nullptr;
        const Ref ref = shown->getRef();
        const QPDFObjGen own = pages[static_cast<std::size_t>(n) - 1];
        return ref.num == own.getObj() && ref.gen == own.getGen() ? shown : nullptr;
    }

    // Poppler reads a colour space again, with the objects it names, for every colour a page sets in it,
    // and the neutral black (or the inks' space) is set with every DeviceCMYK colour: its function, read
    // once here, is held as read, so that each colour takes it from memory rather than parsing its object
    // from the bytes.
    void keep_read(QPDFObjGen function_object) {
        if (function_object.getObj() <= 0)
            return;
        XRef* const xref = doc->getXRef();
        const Ref ref{function_object.getObj(), function_object.getGen()};
        const Object function = xref->fetch(ref);
        if (function.isStream())
            xref->setModifiedObject(&function, ref);
    }

    // Anti-aliased into R, G, B bytes, its rows padded to whole words, with the coverage of each pixel beside
    // them for composite_on_white. Fonts are loaded and glyphs rasterised once for all pages that render
    // through it, and one bitmap serves them all while their pictures go before the next page renders.
    // `inks`: for a copy made to show its inks (InkSplash), whose shapes are drawn whole pixels, painted or
    // not, so that colour painted over exactly leaves no tinted edge.
    SplashOutputDev& splash(bool inks) {
        free_bitmap();
        if (device && device_inks != inks) {
            device.reset();
            device_started = false;
        }
        if (!device) {
            if (inks)
                device = std::make_unique<InkSplash>(splashModeRGB8, 4, false, nullptr);
            else
                device = std::make_unique<SplashOutputDev>(splashModeRGB8, 4, false, nullptr);
            device_inks = inks;
            device->setFontAntialias(true);
            device->setVectorAntialias(!inks);
            device->setFreeTypeHinting(false, false);
        }
        if (!device_started) {
            device->startDoc(doc.get());
            device_started = true;
        }
        return *device;
    }
};

// The page as splash composites it over white paper (its output device does so when it is given a paper
// colour), pixel for pixel the same: an unpainted pixel white, a painted one kept, one painted in part
// (255 - a) * white + a * colour over 255, rounded as splash rounds. Splash looks at every pixel; here runs
// of 16 pixels all painted are passed in one step, and a row's unpainted pixels, 16 at a time, are made
// white with one fill for the whole stretch (a fill of a few bytes each would cost more than splash's
// own loop).
void composite_on_white(SplashBitmap& bitmap) {
    const int w = bitmap.getWidth(), h = bitmap.getHeight();
    const std::ptrdiff_t row = bitmap.getRowSize();
    unsigned char* const data = bitmap.getDataPtr();
    const unsigned char* const alpha = bitmap.getAlphaPtr();
    const auto div255 = [](int x) { return static_cast<unsigned char>((x + (x >> 8) + 0x80) >> 8); };
    const auto sixteen = [](const unsigned char* a, std::uint64_t& any, std::uint64_t& all) {
        std::uint64_t two[2];
        std::memcpy(two, a, sizeof two);
        any = two[0] | two[1];
        all = two[0] & two[1];
    };
    for (int y = 0; y < h; ++y) {
        unsigned char* const p = data + y * row;
        const unsigned char* const q = alpha + static_cast<std::ptrdiff_t>(y) * w;
        for (int x = 0; x < w;) {
            int blank = x;
            std::uint64_t any = 1, all = 0;
            while (blank + 16 <= w) {
                sixteen(q + blank, any, all);
                if (any != 0)
                    break;
                blank += 16;
            }
            if (blank > x) {
                std::memset(p + 3 * x, 0xFF, 3 * static_cast<std::size_t>(blank - x));
                x = blank;
                continue;
            }
            if (x + 16 <= w && all == ~std::uint64_t(0)) {
                x += 16;
                continue;
            }
            for (const int end = std::min(w, x + 16); x < end; ++x) {
                const int a = q[x];
                unsigned char* const c = p + 3 * x;
                if (a == 0) {
                    c[0] = c[1] = c[2] = 0xFF;
                } else if (a != 255) {
                    const int paper = (255 - a) * 255;
                    c[0] = div255(paper + a * c[0]);
                    c[1] = div255(paper + a * c[1]);
                    c[2] = div255(paper + a * c[2]);
                }
            }
        }
    }
}

// Gives page `copied` (a page of `out`) the rule's box as its media box and no other box, and the neutral
// black (by `black`, a function of `out`) as its /DefaultCMYK unless it has one of its own.
void show_as_viewed(QPDFObjectHandle copied, const PageView& view, QPDFObjectHandle black) {
    const QPDFObjectHandle box = QPDFObjectHandle::parse(box_array(view.box.normalized()));
    copied.replaceKey("/MediaBox", box);
    copied.removeKey("/CropBox");
    copied.replaceKey("/Rotate", QPDFObjectHandle::newInteger(view.rotation));
    QPDFObjectHandle resources = copied.getKey("/Resources");
    if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        copied.replaceKey("/Resources", resources);
    }
    QPDFObjectHandle spaces = resources.getKey("/ColorSpace");
    if (!spaces.isDictionary()) {
        spaces = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/ColorSpace", spaces);
    }
    if (!spaces.hasKey("/DefaultCMYK"))
        spaces.replaceKey("/DefaultCMYK", neutral_black_space(black));
}

// What a page asks poppler to draw: poppler works through every pixel an image claims, whatever its data
// holds (an image that claims 100,000 x 100,000 pixels in a few bytes takes minutes to draw at any
// resolution), and reads every content stream it draws to the end (a few kilobytes that inflate to
// gigabytes of blanks take as long). A page whose images together claim more pixels than this (some
// 20 seconds of drawing), or whose content, forms, patterns and annotation appearances decode to more
// bytes than this, is not rendered.
constexpr double max_page_image_pixels = double(std::int64_t{1} << 30);
constexpr std::uint64_t max_page_content_bytes = std::uint64_t{512} << 20;

// The copy poppler reads is held in memory, and qpdf holds a stream some three times over as it writes it
// there (an image of 4.3 GB took 13.5 GB and 40 seconds): of a stream drawn that is stored in more bytes
// than this, the copy holds what its decoding reads (drawn_length), and a page that draws one whose
// decoding reads more is not rendered.
constexpr std::uint64_t max_drawn_stream_bytes = std::uint64_t{4} << 30;

// The names that a page's content holds, and the content of what it draws: what its resources may be asked
// for. Poppler looks a name up in the resources of the form (pattern, glyph, appearance) it is drawn in,
// then in those of what draws that, up to the page's: a name counts in all of them. Every name counts, as
// an operand of any operator or none, within strings and inline images too: more may be kept than is drawn,
// never less. The default colour spaces are looked up with no name in the content. `everything`: some
// content could not be read plainly (it does not decode, a name is too long to match or badly written,
// there are too many names to hold), and every resource counts.
struct ContentNames {
    std::set<std::string> known;
    std::vector<std::string> found; // in the order found
    bool everything = false;

    ContentNames() {
        for (const char* space : {"/DefaultGray", "/DefaultRGB", "/DefaultCMYK"})
            add(space);
    }
    void add(const std::string& name) {
        if (everything || !known.insert(name).second)
            return;
        found.push_back(name);
        everything = found.size() > (std::size_t{1} << 16);
    }
    bool has(const std::string& name) const { return everything || known.count(name) != 0; }
};

struct PageLoad {
    double pixels = 0;
    std::vector<QPDFObjectHandle> streams;     // the content streams drawn: the page's first
    std::vector<QPDFObjectHandle> data;        // streams poppler reads whole: fonts, profiles, functions
    std::size_t contents = 0;                  // how many of them are the page's
    std::vector<QPDFObjectHandle> appearances; // those that are annotation appearances
    std::vector<QPDFObjectHandle> resources;   // of the page and of what it draws, in the order reached
    std::set<QPDFObjGen> seen;                 // each object counted once however often it is named or drawn
    ContentNames names;                        // what the content streams name
    std::uint64_t content_bytes = 0;           // what they decode to, as far as they were read
    double inline_pixels = 0;
    std::map<std::string, double> page_drawn;                     // Do names of the page's content
    std::map<QPDFObjGen, std::map<std::string, double>> drawn_in; // of each other content stream
    std::string drawing; // what is being added, as a refusal tells it ("its image /Im0")
    // The streams drawn that are stored in more than max_drawn_stream_bytes, each as a refusal tells it.
    std::vector<std::pair<QPDFObjectHandle, std::string>> huge;
    bool first_time(QPDFObjectHandle o) { return !o.isIndirect() || seen.insert(o.getObjGen()).second; }
    void stored(QPDFObjectHandle stream) {
        if (!stream.isStream())
            return;
        QPDFObjectHandle length = stream.getDict().getKey("/Length");
        if (length.isNumber() && internal::number_value(length) > double(max_drawn_stream_bytes))
            huge.emplace_back(stream, drawing);
    }
    void add_stream(QPDFObjectHandle stream) {
        stored(stream);
        streams.push_back(stream);
    }
    void add_resources(QPDFObjectHandle dict) {
        if (dict.isDictionary() && first_time(dict))
            resources.push_back(dict);
    }
};

// Poppler reads whole what a page's drawing needs besides its content: font programs and CMaps, ICC
// profiles, sampled and PostScript functions, mesh shadings. A few kilobytes of them may inflate to
// gigabytes, which poppler would take into memory; they count with the content.
void add_data(QPDFObjectHandle stream, PageLoad& load) {
    if (stream.isStream() && load.first_time(stream)) {
        load.stored(stream);
        load.data.push_back(stream);
    }
}

void add_function(QPDFObjectHandle function, PageLoad& load, int depth) {
    if (depth > 32)
        return;
    if (function.isArray()) {
        for (auto& item : function.aitems())
            add_function(item, load, depth + 1);
    } else if (function.isStream()) {
        add_data(function, load);
    } else if (function.isDictionary() && load.first_time(function)) {
        add_function(function.getKey("/Functions"), load, depth + 1);
    }
}

void add_space(QPDFObjectHandle space, PageLoad& load, int depth) {
    if (!space.isArray() || depth > 32 || space.getArrayNItems() < 2 || !load.first_time(space))
        return;
    QPDFObjectHandle family = space.getArrayItem(0);
    if (family.isNameAndEquals("/ICCBased")) {
        QPDFObjectHandle profile = space.getArrayItem(1);
        add_data(profile, load);
        if (profile.isStream())
            add_space(profile.getDict().getKey("/Alternate"), load, depth + 1);
    } else if (family.isNameAndEquals("/Indexed")) {
        add_space(space.getArrayItem(1), load, depth + 1);
        if (space.getArrayNItems() > 3)
            add_data(space.getArrayItem(3), load);
    } else if (family.isNameAndEquals("/Pattern")) {
        add_space(space.getArrayItem(1), load, depth + 1);
    } else if ((family.isNameAndEquals("/Separation") || family.isNameAndEquals("/DeviceN")) &&
               space.getArrayNItems() >= 4) {
        add_space(space.getArrayItem(2), load, depth + 1);
        add_function(space.getArrayItem(3), load, depth + 1);
        QPDFObjectHandle attributes =
            space.getArrayNItems() > 4 ? space.getArrayItem(4) : QPDFObjectHandle::newNull();
        if (attributes.isDictionary()) {
            QPDFObjectHandle colorants = attributes.getKey("/Colorants");
            if (colorants.isDictionary())
                for (auto& [name, colorant] : colorants.ditems())
                    add_space(colorant, load, depth + 1);
            QPDFObjectHandle process = attributes.getKey("/Process");
            if (process.isDictionary())
                add_space(process.getKey("/ColorSpace"), load, depth + 1);
        }
    }
}

void add_shading(QPDFObjectHandle shading, PageLoad& load) {
    QPDFObjectHandle dict = shading.isStream() ? shading.getDict() : shading;
    if (!dict.isDictionary())
        return;
    add_data(shading, load); // the vertices of a mesh
    add_space(dict.getKey("/ColorSpace"), load, 0);
    add_function(dict.getKey("/Function"), load, 0);
}

void add_font(QPDFObjectHandle font, PageLoad& load) {
    const auto descriptor = [&](QPDFObjectHandle f) {
        QPDFObjectHandle d = f.isDictionary() ? f.getKey("/FontDescriptor") : QPDFObjectHandle();
        if (d.isDictionary())
            for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"})
                add_data(d.getKey(key), load);
    };
    descriptor(font);
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    if (descendants.isArray())
        for (auto& descendant : descendants.aitems()) {
            descriptor(descendant);
            if (descendant.isDictionary())
                add_data(descendant.getKey("/CIDToGIDMap"), load);
        }
    add_data(font.getKey("/ToUnicode"), load);
    // A CMap, and those it uses in turn.
    QPDFObjectHandle cmap = font.getKey("/Encoding");
    for (int depth = 0; cmap.isStream() && depth < 32; ++depth) {
        add_data(cmap, load);
        cmap = cmap.getDict().getKey("/UseCMap");
    }
}

// The kinds of resources a page's content names, as a refusal tells them.
struct ResourceKind {
    const char* key;
    const char* told;
};
constexpr ResourceKind resource_kinds[] = {
    {"/XObject", nullptr},           {"/Pattern", "pattern"}, {"/Font", "font"},
    {"/ColorSpace", "colour space"}, {"/Shading", "shading"}, {"/ExtGState", "graphics state"},
    {"/Properties", nullptr},
};

// Adds what the resource `item`, named `name` among `kind`, draws: an image with its masks, a form, a
// pattern or a soft mask with its content and resources, the glyphs of a Type 3 font with theirs, and the
// fonts, colour spaces, shadings and functions they use.
void add_named(const ResourceKind& kind, const std::string& name, QPDFObjectHandle item, PageLoad& load) {
    const std::string_view key = kind.key;
    if (kind.told)
        load.drawing = std::string("its ") + kind.told + " " + name;
    if (key == "/ColorSpace") {
        add_space(item, load, 0);
    } else if (key == "/Shading") {
        add_shading(item, load);
    } else if (key == "/XObject" || key == "/Pattern") {
        if (item.isDictionary() && load.first_time(item)) {
            add_shading(item.getKey("/Shading"), load); // a shading pattern
            return;
        }
        if (!item.isStream() || !load.first_time(item))
            return;
        QPDFObjectHandle dict = item.getDict();
        const bool image = dict.getKey("/Subtype").isNameAndEquals("/Image");
        if (key == "/XObject")
            load.drawing = (image ? "its image " : "its form ") + name;
        add_space(dict.getKey("/ColorSpace"), load, 0);
        if (QPDFObjectHandle group = dict.getKey("/Group"); group.isDictionary())
            add_space(group.getKey("/CS"), load, 0);
        if (!image) {
            load.add_stream(item);
            load.add_resources(dict.getKey("/Resources"));
            return;
        }
        const auto claimed = [&](QPDFObjectHandle stream) {
            load.stored(stream);
            QPDFObjectHandle d = stream.getDict();
            QPDFObjectHandle w = d.getKey("/Width"), h = d.getKey("/Height");
            const double claim = w.isNumber() && h.isNumber() ? std::max(0.0, internal::number_value(w)) *
                                                                    std::max(0.0, internal::number_value(h))
                                                              : 0;
            load.pixels += std::max(claim, internal::encoded_pixels(stream).value_or(0));
        };
        claimed(item);
        for (const char* mask : {"/SMask", "/Mask"}) {
            QPDFObjectHandle m = dict.getKey(mask);
            if (m.isStream() && load.first_time(m))
                claimed(m);
        }
    } else if (key == "/ExtGState") {
        // Transfer functions, and a soft mask with the form it draws.
        if (!item.isDictionary())
            return;
        for (const char* function : {"/TR", "/TR2", "/BG", "/BG2", "/UCR", "/UCR2"})
            add_function(item.getKey(function), load, 0);
        QPDFObjectHandle mask = item.getKey("/SMask");
        QPDFObjectHandle group = mask.isDictionary() ? mask.getKey("/G") : QPDFObjectHandle();
        if (mask.isDictionary())
            add_function(mask.getKey("/TR"), load, 0);
        if (group.isStream() && load.first_time(group)) {
            load.add_stream(group);
            load.add_resources(group.getDict().getKey("/Resources"));
        }
    } else if (key == "/Font") {
        if (!item.isDictionary() || !load.first_time(item))
            return;
        add_font(item, load);
        if (!item.getKey("/Subtype").isNameAndEquals("/Type3"))
            return;
        QPDFObjectHandle procs = item.getKey("/CharProcs");
        if (procs.isDictionary())
            for (auto& [glyph, proc] : procs.ditems())
                if (proc.isStream() && load.first_time(proc))
                    load.add_stream(proc);
        load.add_resources(item.getKey("/Resources"));
    }
}

// Where the data of a JPEG ends, from its first byte: at its end marker, past its segments and the
// entropy-coded data of its scans (in which a 0xFF is followed by 0 or a restart marker).
class JpegEnd final : public Pipeline {
public:
    JpegEnd() : Pipeline("jpeg end", nullptr) {}
    void write(unsigned char const* data, size_t len) override {
        for (size_t i = 0; i < len && state_ != done && state_ != bad; ++i) {
            // Entropy-coded data runs to the next 0xFF.
            if (state_ == entropy && data[i] != 0xFF) {
                const void* ff = std::memchr(data + i, 0xFF, len - i);
                const size_t to =
                    ff ? static_cast<size_t>(static_cast<const unsigned char*>(ff) - data) : len;
                read_ += to - i;
                i = to - 1;
                continue;
            }
            take(data[i]);
        }
        if (state_ == done || state_ == bad || read_ > max_drawn_stream_bytes)
            throw std::runtime_error("read as far as needed");
    }
    void finish() override {}
    // The bytes up to and with the end marker; none where there is none, or the data is no JPEG.
    std::optional<std::uint64_t> end() const { return state_ == done ? std::optional(read_) : std::nullopt; }

private:
    enum State { start, marker, code, length_high, length_low, skip, entropy, entropy_ff, done, bad };
    void take(unsigned char c) {
        ++read_;
        switch (state_) {
        case start:
        case marker:
            state_ = c == 0xFF ? code : bad;
            break;
        case code:
        case entropy_ff:
            if (c == 0xFF)
                break; // fill
            if (state_ == entropy_ff && (c == 0x00 || (c >= 0xD0 && c <= 0xD7))) {
                state_ = entropy;
            } else if (c == 0xD9) {
                state_ = done;
            } else if (c == 0xD8 || c == 0x01 || (c >= 0xD0 && c <= 0xD7)) {
                state_ = marker;
            } else {
                scan_ = c == 0xDA;
                state_ = length_high;
            }
            break;
        case length_high:
            left_ = std::uint32_t{c} << 8;
            state_ = length_low;
            break;
        case length_low:
            left_ |= c;
            if (left_ < 2) {
                state_ = bad;
                break;
            }
            left_ -= 2;
            state_ = left_ > 0 ? skip : scan_ ? entropy : marker;
            break;
        case skip:
            if (--left_ == 0)
                state_ = scan_ ? entropy : marker;
            break;
        case entropy:
            if (c == 0xFF)
                state_ = entropy_ff;
            break;
        case done:
        case bad:
            break;
        }
    }
    State state_ = start;
    std::uint64_t read_ = 0;
    std::uint32_t left_ = 0;
    bool scan_ = false;
};

// Where deflated data ends, from its first byte: at the end of its deflating, what it inflates to let go.
class DeflateEnd final : public Pipeline {
public:
    DeflateEnd() : Pipeline("deflate end", nullptr) { ok_ = inflateInit(&z_) == Z_OK; }
    ~DeflateEnd() override {
        if (ok_)
            inflateEnd(&z_);
    }
    void write(unsigned char const* data, size_t len) override {
        z_.next_in = const_cast<unsigned char*>(data);
        z_.avail_in = static_cast<uInt>(len);
        while (ok_ && !ended_ && z_.avail_in > 0) {
            z_.next_out = out_.data();
            z_.avail_out = static_cast<uInt>(out_.size());
            const int r = inflate(&z_, Z_NO_FLUSH);
            ended_ = r == Z_STREAM_END;
            ok_ = (r == Z_OK || ended_) && z_.total_out <= max_drawn_stream_bytes;
        }
        if (!ok_ || ended_ || z_.total_in > max_drawn_stream_bytes)
            throw std::runtime_error("read as far as needed");
    }
    void finish() override {}
    std::optional<std::uint64_t> end() const {
        return ok_ && ended_ ? std::optional<std::uint64_t>(z_.total_in) : std::nullopt;
    }

private:
    z_stream z_{};
    std::array<unsigned char, 64 * 1024> out_{};
    bool ok_ = false, ended_ = false;
};

// How many bytes of `stream`, as stored, its decoding reads, where its first filter ends its data by a
// mark of its own (a JPEG's, or deflated data's) no further than max_drawn_stream_bytes: what follows is
// never read, and a copy of the stream cut there draws as the whole. None for any other stream.
std::optional<std::uint64_t> drawn_length(QPDFObjectHandle stream) {
    QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
    if (filter.isArray() && filter.getArrayNItems() > 0)
        filter = filter.getArrayItem(0);
    const auto raw_until_end = [&](auto& finder) {
        try {
            static_cast<void>(stream.pipeStreamData(&finder, 0, qpdf_dl_none, true));
        } catch (const std::exception&) {
            // qpdf takes what the finder throws for a warning, and stops.
        }
        return finder.end();
    };
    if (filter.isNameAndEquals("/DCTDecode") || filter.isNameAndEquals("/DCT")) {
        JpegEnd finder;
        return raw_until_end(finder);
    }
    if (filter.isNameAndEquals("/FlateDecode") || filter.isNameAndEquals("/Fl")) {
        DeflateEnd finder;
        return raw_until_end(finder);
    }
    return std::nullopt;
}

// The first `length` bytes of `stream` as stored.
std::string stored_start(QPDFObjectHandle stream, std::uint64_t length) {
    class Start final : public Pipeline {
    public:
        Start(std::string& out, std::uint64_t length)
            : Pipeline("start", nullptr), out_(out), length_(length) {}
        void write(unsigned char const* data, size_t len) override {
            const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(len, length_ - out_.size()));
            out_.append(reinterpret_cast<const char*>(data), take);
            if (out_.size() == length_)
                throw std::runtime_error("read as far as needed");
        }
        void finish() override {}

    private:
        std::string& out_;
        std::uint64_t length_;
    };
    std::string start;
    Start sink(start, length);
    try {
        static_cast<void>(stream.pipeStreamData(&sink, 0, qpdf_dl_none, true));
    } catch (const std::exception&) {
        // qpdf takes what the sink throws for a warning, and stops.
    }
    if (start.size() != length)
        throw std::runtime_error("a stream is cut short");
    return start;
}

// Counts decoded bytes, throwing past max_page_content_bytes, notes every name (ContentNames), how often
// each name is drawn with Do (a name token, then the operator: near enough to poppler's reading to count
// what it draws) and the pixels that inline images claim (/W and /H, or /Width and /Height, before ID, or
// the header of their data after ID where their filter, /F or /Filter, is one whose decoder goes by it,
// whichever is more). Content is most of what a page draws, and every byte of it passes here: a byte is
// told by a table, and a token is kept in place, so that the count costs a fraction of poppler's own
// reading.
class CountingSink final : public Pipeline {
public:
    CountingSink(std::uint64_t& total, std::map<std::string, double>& drawn, double& inline_pixels,
                 ContentNames& names)
        : Pipeline("count", nullptr), total_(total), drawn_(drawn), inline_pixels_(inline_pixels),
          names_(names) {}
    void write(unsigned char const* data, size_t len) override {
        total_ += len;
        if (total_ > max_page_content_bytes)
            throw std::length_error("content too large");
        for (size_t i = 0; i < len; ++i)
            take(data[i]);
    }
    void finish() override {
        take(' ');
        end_inline();
    }

private:
    enum Kind : unsigned char { regular, blank, delimiter, slash };
    // From the byte classes of the syntax: blanks and NUL end a token, the slash starts a name.
    static constexpr std::array<Kind, 256> kinds = [] {
        std::array<Kind, 256> k{};
        for (std::size_t c = 0; c < k.size(); ++c) {
            const std::uint8_t classes = internal::byte_classes[c];
            k[c] = (classes & (internal::byte_class::blank | internal::byte_class::nul)) != 0 ? blank
                   : c == '/'                                                                 ? slash
                   : (classes & internal::byte_class::delimiter) != 0                         ? delimiter
                                                                                              : regular;
        }
        return k;
    }();
    static constexpr std::size_t max_token = 24;
    // Poppler reads no longer name, nor do writers write one.
    static constexpr std::size_t max_name = 128;

    // `name` as a dictionary's key holds it, its #xx escapes written out; a name too long to hold whole, or
    // with a # that two hex digits do not follow, makes every name count.
    std::string decoded(const std::string& name) {
        if (name.size() > max_name)
            names_.everything = true;
        if (name.find('#') == std::string::npos)
            return name;
        const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        std::string out;
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (name[i] != '#') {
                out += name[i];
            } else if (i + 2 < name.size() && hex(name[i + 1]) && hex(name[i + 2])) {
                out += static_cast<char>(std::stoi(name.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                names_.everything = true;
                out += name[i];
            }
        }
        return out;
    }
    bool token_is(std::string_view s) const { return std::string_view(token_.data(), token_size_) == s; }
    void end_token() {
        if (token_size_ == 0)
            return;
        if (token_is("BI")) {
            filter_.clear();
        }
        if (token_is("Do") && !last_name_.empty()) {
            drawn_[last_name_] += 1;
        } else if (token_is("ID")) {
            end_inline();
            claimed_ = inline_w_ * inline_h_;
            inline_w_ = inline_h_ = 0;
            // The data starts after the blank that ends ID.
            in_data_ = true;
            data_.clear();
        } else if (!last_name_.empty() &&
                   (std::isdigit(static_cast<unsigned char>(token_[0])) || token_[0] == '.')) {
            // Most numbers of a page are coordinates, which follow no name: only a size is read.
            const bool width = last_name_ == "/W" || last_name_ == "/Width";
            if (width || last_name_ == "/H" || last_name_ == "/Height") {
                double v = 0;
                std::from_chars(token_.data(), token_.data() + token_size_, v);
                (width ? inline_w_ : inline_h_) = std::max(0.0, v);
            }
        }
        last_name_.clear();
        token_size_ = 0;
    }
    // The pixels of the inline image whose data is read.
    void end_inline() {
        if (!in_data_)
            return;
        in_data_ = false;
        const double encoded = filter_.empty() ? 0 : internal::encoded_pixels(filter_, data_).value_or(0);
        inline_pixels_ += std::max(claimed_, encoded);
        filter_.clear();
    }
    void take(unsigned char c) {
        // The data of an inline image is read as content too, as it was before: what it holds ends no
        // operator poppler would draw.
        if (in_data_) {
            data_ += static_cast<char>(c);
            if (data_.size() > internal::encoded_header_bytes)
                end_inline();
        }
        const Kind kind = kinds[c];
        if (in_name_) {
            if (kind == regular) {
                if (name_.size() <= max_name)
                    name_ += static_cast<char>(c);
                return;
            }
            in_name_ = false;
            std::string name = decoded(name_);
            names_.add(name);
            if (filter_next_)
                filter_ = name;
            filter_next_ = name == "/F" || name == "/Filter";
            last_name_ = std::move(name);
        }
        if (kind == regular) {
            if (token_size_ < max_token)
                token_[token_size_++] = static_cast<char>(c);
            return;
        }
        end_token();
        if (kind == slash) {
            in_name_ = true;
            name_ = "/";
        } else if (kind == delimiter) {
            last_name_.clear();
        }
    }

    std::uint64_t& total_;
    std::map<std::string, double>& drawn_;
    double& inline_pixels_;
    ContentNames& names_;
    double inline_w_ = 0, inline_h_ = 0;
    double claimed_ = 0; // by /W and /H, of the inline image whose data is read
    std::string filter_; // its filter, the only one or the first of an array
    bool filter_next_ = false;
    bool in_data_ = false;
    std::string data_; // its data from the blank after ID, up to encoded_header_bytes
    bool in_name_ = false;
    std::string name_, last_name_;
    std::array<char, max_token> token_{};
    std::size_t token_size_ = 0;
};

// Reads content stream `i` of `load` for its names, bytes and the images and forms it draws; false past
// max_page_content_bytes. Content that does not decode is poppler's to skip, and makes every name count.
bool scan(PageLoad& load, std::size_t i) {
    QPDFObjectHandle stream = load.streams[i];
    std::map<std::string, double> own;
    CountingSink sink(load.content_bytes, i < load.contents ? load.page_drawn : own, load.inline_pixels,
                      load.names);
    bool decoded = false, read = false;
    try {
        // qpdf takes what the sink throws for a warning, and stops.
        read = stream.pipeStreamData(&sink, &decoded, 0, qpdf_dl_generalized);
    } catch (const std::exception&) {
    }
    if (!read || !decoded)
        load.names.everything = true;
    if (load.content_bytes > max_page_content_bytes)
        return false;
    if (i >= load.contents && stream.isIndirect())
        load.drawn_in[stream.getObjGen()] = std::move(own);
    return true;
}

// What `page` draws: its content and what that names of its resources, and its annotations' appearances
// with what they name, until nothing more is named. Its content past max_page_content_bytes is not read
// further, and every name counts.
PageLoad page_load(QPDFObjectHandle page) {
    PageLoad load;
    load.drawing = "its content";
    QPDFObjectHandle contents = page.getKey("/Contents");
    if (contents.isStream())
        load.add_stream(contents);
    else if (contents.isArray())
        for (auto& item : contents.aitems())
            if (item.isStream())
                load.add_stream(item);
    load.contents = load.streams.size();
    load.add_resources(page.getKey("/Resources"));
    if (QPDFObjectHandle group = page.getKey("/Group"); group.isDictionary())
        add_space(group.getKey("/CS"), load, 0);
    if (QPDFObjectHandle annots = page.getKey("/Annots"); annots.isArray()) {
        load.drawing = "an annotation's appearance";
        for (auto& annot : annots.aitems()) {
            if (!annot.isDictionary() || !annot.getKey("/AP").isDictionary())
                continue;
            QPDFObjectHandle normal = annot.getKey("/AP").getKey("/N");
            std::vector<QPDFObjectHandle> shown;
            if (normal.isStream())
                shown.push_back(normal);
            else if (normal.isDictionary())
                for (auto& [state, appearance] : normal.ditems())
                    shown.push_back(appearance);
            for (auto& appearance : shown) {
                if (appearance.isStream() && load.first_time(appearance)) {
                    load.add_stream(appearance);
                    if (appearance.isIndirect())
                        load.appearances.push_back(appearance);
                    load.add_resources(appearance.getDict().getKey("/Resources"));
                }
            }
        }
    }
    // Each entry of a resources dictionary reached is added once its name is found, and waits until then:
    // each entry and each name is looked at once, however deep the forms and however many the names.
    std::map<std::string, std::vector<std::pair<const ResourceKind*, QPDFObjectHandle>>> waiting;
    std::size_t scanned = 0, placed = 0, matched = 0;
    do {
        for (; scanned < load.streams.size(); ++scanned) {
            if (!scan(load, scanned)) {
                load.names.everything = true;
                return load;
            }
        }
        for (; placed < load.resources.size(); ++placed) {
            QPDFObjectHandle resources = load.resources[placed];
            for (const ResourceKind& kind : resource_kinds) {
                QPDFObjectHandle named = resources.getKey(kind.key);
                if (!named.isDictionary())
                    continue;
                for (auto& [name, item] : named.ditems()) {
                    if (load.names.has(name))
                        add_named(kind, name, item, load);
                    else
                        waiting[name].emplace_back(&kind, item);
                }
            }
        }
        for (; matched < load.names.found.size() && !waiting.empty(); ++matched) {
            const auto it = waiting.find(load.names.found[matched]);
            if (it == waiting.end())
                continue;
            const auto entries = std::move(it->second);
            waiting.erase(it);
            for (const auto& [kind, item] : entries)
                add_named(*kind, load.names.found[matched], item, load);
        }
        if (load.names.everything) {
            for (auto& [name, entries] : waiting)
                for (const auto& [kind, item] : entries)
                    add_named(*kind, name, item, load);
            waiting.clear();
        }
    } while (scanned < load.streams.size() || placed < load.resources.size());
    return load;
}

// Poppler draws a form as often as the content says, however deep: forms that each draw the next twice,
// forty deep, are a trillion forms. A page that draws more forms than this is not rendered.
constexpr double max_page_form_draws = 1e6;

// The forms drawn under the content whose Do names are `drawn`, with `resources`: each drawing of a form
// counts once, with the forms it draws. A form drawn within itself is drawn up to 100 deep by poppler:
// once each level when the loop draws it once, past counting when more often.
struct FormCount {
    const std::map<QPDFObjGen, std::map<std::string, double>>& drawn_in;
    std::map<QPDFObjGen, double> memo; // forms drawn under one drawing of a form
    std::vector<std::pair<QPDFObjGen, double>>
        path; // forms being counted, with how often their parent draws them

    double under(const std::map<std::string, double>& drawn, QPDFObjectHandle resources) {
        QPDFObjectHandle xobjects =
            resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle();
        if (!xobjects.isDictionary())
            return 0;
        double forms = 0;
        for (const auto& [name, count] : drawn) {
            QPDFObjectHandle x = xobjects.getKey(name);
            if (!x.isStream() || !x.isIndirect() || !x.getDict().getKey("/Subtype").isNameAndEquals("/Form"))
                continue;
            const QPDFObjGen id = x.getObjGen();
            const auto on =
                std::find_if(path.begin(), path.end(), [&](const auto& p) { return p.first == id; });
            if (on != path.end()) {
                double loop = count;
                for (auto it = on + 1; it != path.end(); ++it)
                    loop *= it->second;
                if (loop >= 2)
                    return std::numeric_limits<double>::infinity();
                forms += 100 * count;
                continue;
            }
            double inner = 0;
            if (const auto m = memo.find(id); m != memo.end()) {
                inner = m->second;
            } else if (const auto d = drawn_in.find(id); d != drawn_in.end() && path.size() < 100) {
                QPDFObjectHandle own = x.getDict().getKey("/Resources");
                path.emplace_back(id, count);
                inner = under(d->second, own.isDictionary() ? own : resources);
                path.pop_back();
                memo[id] = inner;
            }
            forms += count * (1 + inner);
            if (!(forms <= max_page_form_draws))
                return forms;
        }
        return forms;
    }
};

// Why poppler should not draw `page` (empty when it may). `data_sizes` keeps what the fonts, profiles and
// functions of a file's pages decode to (past the limit: more than it), since its pages share them.
std::string too_much_to_draw(QPDFObjectHandle page, std::map<QPDFObjGen, std::uint64_t>& data_sizes) {
    PageLoad load = page_load(page);
    for (const auto& [stream, told] : load.huge)
        if (!drawn_length(stream))
            return told + " " + drawn_stream_too_large;
    if (load.pixels > max_page_image_pixels)
        return "its images claim more pixels than can be drawn";
    if (load.content_bytes > max_page_content_bytes)
        return "its content decodes to more bytes than can be drawn";
    std::uint64_t total = load.content_bytes;
    for (QPDFObjectHandle& stream : load.data) {
        const auto [at, added] = data_sizes.try_emplace(stream.getObjGen(), 0);
        if (added)
            at->second = internal::decoded_size(stream).value_or(max_page_content_bytes + 1);
        total += at->second;
        if (total > max_page_content_bytes)
            return "its fonts, colour profiles and functions decode to more bytes than can be drawn";
    }
    if (load.pixels + load.inline_pixels > max_page_image_pixels)
        return "its images claim more pixels than can be drawn";
    FormCount count{load.drawn_in, {}, {}};
    double forms = count.under(load.page_drawn, page.getKey("/Resources"));
    for (QPDFObjectHandle& appearance : load.appearances) {
        if (const auto d = load.drawn_in.find(appearance.getObjGen()); d != load.drawn_in.end()) {
            QPDFObjectHandle own = appearance.getDict().getKey("/Resources");
            forms += 1 + count.under(d->second, own);
        }
    }
    if (!(forms <= max_page_form_draws))
        return "it draws more forms than can be drawn";
    return {};
}

// Takes out of the resources of `pages`, and of what they draw, the entries that no content of theirs
// names, for as long as it lives: a copy of the pages made meanwhile holds only what they draw (an image
// of a gigabyte that a page names and does not draw is neither read nor written), and the file's objects
// are as they were once it goes. Nothing is taken where some page's content could not be read plainly, or
// qpdf cannot read what a page reaches. It knows the streams the pages draw that are stored past
// max_drawn_stream_bytes, which the copy holds cut to what their decoding reads (cut_to_drawn).
class UnnamedLeftOut {
public:
    explicit UnnamedLeftOut(const std::vector<QPDFObjectHandle>& pages) {
        ContentNames names;
        std::vector<QPDFObjectHandle> resources;
        try {
            std::set<QPDFObjGen> huge;
            for (const QPDFObjectHandle& page : pages) {
                PageLoad load = page_load(page);
                for (const auto& [stream, told] : load.huge)
                    if (huge.insert(stream.getObjGen()).second)
                        huge_.push_back(stream);
                if (load.names.everything)
                    return;
                for (const std::string& name : load.names.found)
                    names.add(name);
                resources.insert(resources.end(), load.resources.begin(), load.resources.end());
            }
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            // What qpdf cannot read of a page is the copy's to meet.
            return;
        }
        if (names.everything)
            return;
        try {
            for (QPDFObjectHandle dict : resources) {
                for (const ResourceKind& kind : resource_kinds) {
                    QPDFObjectHandle named = dict.getKey(kind.key);
                    if (!named.isDictionary())
                        continue;
                    for (const std::string& key : named.getKeys()) {
                        if (!names.has(key)) {
                            taken_.push_back({named, key, named.getKey(key)});
                            named.removeKey(key);
                        }
                    }
                }
            }
        } catch (...) {
            put_back();
            throw;
        }
    }
    ~UnnamedLeftOut() { put_back(); }
    UnnamedLeftOut(const UnnamedLeftOut&) = delete;

    // Cuts the copies in `out` of the streams the pages draw that are stored past max_drawn_stream_bytes
    // to what their decoding reads; throws for one whose decoding reads more (its page is not rendered).
    void cut_to_drawn(QPDF& out) const {
        for (const QPDFObjectHandle& stream : huge_) {
            const std::optional<std::uint64_t> length = drawn_length(stream);
            if (!length)
                throw std::runtime_error("a stream too large to draw");
            QPDFObjectHandle copied = out.copyForeignObject(stream);
            QPDFObjectHandle dict = copied.getDict();
            copied.replaceStreamData(stored_start(stream, *length), dict.getKey("/Filter"),
                                     dict.getKey("/DecodeParms"));
        }
    }
    UnnamedLeftOut& operator=(const UnnamedLeftOut&) = delete;

private:
    struct Taken {
        QPDFObjectHandle from;
        std::string key;
        QPDFObjectHandle value;
    };
    std::vector<Taken> taken_;
    std::vector<QPDFObjectHandle> huge_; // see cut_to_drawn

    void put_back() {
        for (auto it = taken_.rbegin(); it != taken_.rend(); ++it)
            it->from.replaceKey(it->key, it->value);
        taken_.clear();
    }
};

// Pages are copied for poppler in runs of this many: a file of thousands of pages shows its first page
// without waiting for a copy of all, nor holding one in memory, and fonts are loaded once a run.
constexpr int run_pages = 64;

// Files larger than this render page by page, from copies of one page each: a run of pages of such a file
// may hold a large part of it, in memory while its pages render.
constexpr std::uintmax_t max_run_copy_bytes = std::uintmax_t(128) << 20;

} // namespace

struct PageRenderer::Impl {
    struct File {
        std::shared_ptr<const char[]> bytes; // the whole file, when qpdf reads it from memory
        // The file as qpdf read it: whole, or for a file read a run at a time, the objects of one run.
        std::unique_ptr<QPDF> qpdf = std::make_unique<QPDF>();
        // The watch qpdf reads it through, which notes a read that failed (read_watch.h).
        std::shared_ptr<const internal::ReadWatch> reads;
        // Where the objects of a file read a run at a time lie (object_index.h), and the first page of the
        // run qpdf read (0 before the first).
        std::shared_ptr<const internal::ObjectIndex> objects;
        int run_first = 0;
        // Why no page of it is read: objects that overlap in their object streams, which a reading of the
        // whole file would hold as many copies of as a run (told for every page, the file kept).
        std::optional<Status> refused;
        std::shared_ptr<Buffer> rebuilt; // a file qpdf wrote anew before its pages could be read
        // The pages' objects in order, shared with the import that listed them; a page is read when it
        // is shown.
        std::shared_ptr<const std::vector<QPDFObjGen>> pages;
        // The import's list it was read a run at a time from, where it was.
        std::shared_ptr<const std::vector<QPDFObjGen>> offered_pages;
        bool pages_inherit = true; // see PlainPages::inherit
        // What the pages inherit, where the list tells it (PlainPages::inherited).
        std::shared_ptr<const internal::InheritedAttributes> inherited;
        int page_count() const { return static_cast<int>(pages->size()); }
        // A page that inherits nothing, or whose list tells what it inherits (which it is then given), is
        // cut from its node here, in memory, so that nothing reads the node: a node's /Kids of 100,000
        // pages are most of what showing one of them would read. A file read a run at a time gives the
        // pages of the run read_run read last.
        QPDFObjectHandle page(int n) {
            QPDFObjectHandle object = qpdf->getObject((*pages)[n - 1]);
            if (inherited)
                internal::InheritedAttributes::give(*qpdf, object,
                                                    inherited->of(static_cast<std::size_t>(n - 1)));
            else if (!pages_inherit && object.isDictionary())
                object.removeKey("/Parent");
            return object;
        }
        bool runs_failed = false;   // a run of its pages could not be copied: its pages are copied alone
        bool copied = false;        // a page of it was asked since it was read: see target
        std::vector<char> drawable; // per page: 0 not yet checked, 1 poppler may draw it, -1 too much to draw
        QPDFObjectHandle oc_properties; // the catalog's optional content settings, as one object to copy
        std::map<QPDFObjGen, std::uint64_t> data_sizes; // see too_much_to_draw
        std::string key;                                // canonical path
        std::uintmax_t size = 0;
        FileStamp stamp; // as the file was when it was read, or as the import opened it
    };
    std::map<std::string, std::unique_ptr<File>> files;
    std::map<std::string, internal::FileBytes> offered; // by canonical path, see offer_bytes
    bool pages_alone = false;

    // The one copy kept: of the file at copy_path, its pages from copy_first, copy_count of them (a run,
    // or a page alone).
    std::string copy_path;
    int copy_first = 0, copy_count = 0;
    bool copy_run = false;
    bool copy_inks = false; // made to show its inks (print_inks.h)
    PopplerCopy copy;

    // `keep_device`: for the copy made next, whose pages render through the same device.
    void drop_copy(bool keep_device = false) {
        if (keep_device)
            copy.release_document();
        else
            copy.reset();
        copy_path.clear();
        copy_first = copy_count = 0;
        copy_run = copy_inks = false;
    }

    Result<File*> open(const std::string& path) {
        std::error_code ec;
        const std::string key = std::filesystem::weakly_canonical(path, ec).string();
        // The file as it now is: one of its size and time of change that was put in its place since is
        // another file (its inode or its time of status change differs).
        FileStamp stamp = file_stamp(key);
        if (!stamp.regular())
            return Status{Code::file_not_found, path};
        std::uintmax_t size = static_cast<std::uintmax_t>(stamp.size);
        internal::FileBytes bytes;
        bool taken = false; // an offer of the file's bytes
        if (const auto it = offered.find(key); it != offered.end()) {
            // The whole file as the import read it is the file its pages come from, whatever the disk holds
            // now; a page list holds only while the disk's copy is the one it was read from.
            if (it->second.data || it->second.stamp == stamp) {
                taken = true;
                bytes = std::move(it->second);
                if (bytes.data) {
                    size = bytes.size;
                    stamp = bytes.stamp;
                }
            }
            offered.erase(it);
        }
        if (auto it = files.find(key); it != files.end()) {
            // A file read from the pages its import listed, which lists others now (it read the whole of a
            // file it had read in part), is read again.
            const bool listed_anew =
                taken && it->second->offered_pages && bytes.plain_pages != it->second->offered_pages;
            if (it->second->stamp == stamp && !listed_anew)
                return it->second.get();
            // Changed on disk since it was read, or listed anew: read it again.
            if (copy_path == it->first)
                drop_copy();
            files.erase(it);
        }
        // A file without a header that qpdf reads is a damaged PDF; one that it cannot read is no PDF.
        const Header at = header_of(key);
        const bool header = at != Header::none;
        auto file = std::make_unique<File>();
        // A file whose pages the import listed, none inheriting or the list telling what they inherit, is
        // read a run of pages at a time, each as it is first shown (read_run).
        if (bytes.objects && bytes.plain_pages && (!bytes.pages_inherit || bytes.inherited) &&
            at == Header::first) {
            file->bytes = bytes.data;
            file->pages = bytes.plain_pages;
            file->offered_pages = bytes.plain_pages;
            file->pages_inherit = bytes.pages_inherit;
            file->inherited = bytes.inherited;
            file->objects = bytes.objects;
        }
        const auto listed = [](const std::vector<QPDFObjectHandle>& pages) {
            auto ids = std::make_shared<std::vector<QPDFObjGen>>();
            ids->reserve(pages.size());
            for (const QPDFObjectHandle& page : pages)
                ids->push_back(page.getObjGen());
            return ids;
        };
        const auto read_pages = [&](File& f) {
            internal::cut_page_tree_loops(*f.qpdf);
            f.pages = listed(f.qpdf->getAllPages());
        };
        // A repair that runs past what the file's size warrants is given up (read_watch.h).
        const auto watch = std::make_shared<internal::ReadWatch>(size, nullptr);
        const internal::WatchDisarm disarm(*watch);
        try {
            if (file->objects)
                return keep(std::move(file), key, size, stamp);
            file->qpdf->setSuppressWarnings(true);
            if (bytes.data)
                file->bytes = bytes.data;
            file->reads = watch;
            internal::process_watched(file->qpdf, key, bytes.data.get(), bytes.data ? bytes.size : 0, "",
                                      watch);
            // Where the objects lie: read from the file's own table where it is plainly the one qpdf read, as
            // the import reads it, where a copy of qpdf's would cost some 80 bytes an object.
            const bool plain_read = at == Header::first && !file->qpdf->anyWarnings();
            std::shared_ptr<const internal::ObjectIndex> index;
            if (plain_read)
                index = internal::ObjectIndex::read(bytes.data.get(), bytes.data ? bytes.size : size, key,
                                                    file->qpdf->getTrailer());
            std::optional<internal::XRefTable> table;
            if (!index)
                table = file->qpdf->getXRefTable();
            const internal::CrossReference xref(table ? &*table : nullptr, index);
            internal::ObjectStreamLimit limit(*file->qpdf, xref, size);
            if (!limit.within())
                return Status{Code::damaged, path + ": " + limit.refusal()};
            // A plainly sound page tree is listed without its pages being read: only those shown are. The
            // import of the file, unchanged since, listed it from the same bytes already.
            std::optional<internal::PlainPages> plain;
            if (plain_read) {
                if (bytes.plain_pages) {
                    file->pages = bytes.plain_pages;
                    file->pages_inherit = bytes.pages_inherit;
                    file->inherited = bytes.inherited;
                } else {
                    plain = internal::plain_page_list(*file->qpdf, xref, bytes.data.get(), bytes.size, key,
                                                      limit);
                    if (plain && file->qpdf->anyWarnings())
                        plain.reset();
                }
            }
            if (plain) {
                file->pages = std::make_shared<const std::vector<QPDFObjGen>>(std::move(plain->pages));
                file->pages_inherit = plain->inherit;
                file->inherited = plain->inherited;
            }
            if (!file->pages) {
                // Checked before anything walks the tree: qpdf's readers and writer walk it recursively.
                if (!internal::page_tree_depth_ok(*file->qpdf))
                    return Status{Code::damaged, path + ": the page tree is nested too deeply"};
                try {
                    read_pages(*file);
                } catch (const std::exception&) {
                    // Object numbers that leave qpdf no room for the pages it makes: written anew, as qpdf
                    // copies the file, and read from there.
                    auto again = std::make_unique<File>();
                    internal::read_rewritten(*file->qpdf, *again->qpdf, again->rebuilt, key, "");
                    again->reads = watch;
                    read_pages(*again);
                    file = std::move(again);
                }
            }
            if (!header && file->pages->empty())
                return Status{Code::not_a_pdf, path};
        } catch (const std::exception& e) {
            return unread(e, *watch, path, header);
        }
        if (watch->stopped() != internal::ReadWatch::Stop::none)
            return Status{Code::stopped, path + ": " + internal::repair_too_long};
        if (watch->read_failure() != 0)
            return Status{Code::read_failed, path};
        return keep(std::move(file), key, size, stamp);
    }

    File* keep(std::unique_ptr<File> file, const std::string& key, std::uintmax_t size,
               const FileStamp& stamp) {
        file->key = key;
        file->size = size;
        file->stamp = stamp;
        File* raw = file.get();
        files.emplace(key, std::move(file));
        return raw;
    }

    // What stopped qpdf's reading of the file at `path` (`header`: it has a PDF header).
    static Status unread(const std::exception& e, const internal::ReadWatch& watch, const std::string& path,
                         bool header) {
        if (watch.stopped() != internal::ReadWatch::Stop::none)
            return Status{Code::stopped, path + ": " + internal::repair_too_long};
        if (watch.read_failure() != 0)
            return Status{Code::read_failed, path};
        const auto* qpdf_error = dynamic_cast<const QPDFExc*>(&e);
        if (qpdf_error && qpdf_error->getErrorCode() == qpdf_e_password)
            return Status{Code::password_required, path};
        if (!header)
            return Status{Code::not_a_pdf, path};
        return Status{Code::damaged, path + ": " + (qpdf_error ? qpdf_error->getMessageDetail() : e.what())};
    }

    // Has qpdf read, for a file read a run at a time, the run of pages that holds page `page`: the file's
    // bytes followed by a cross-reference of the run's own (object_index.h), so that qpdf reads no entry of
    // the file's own, nor any object the run does not reach. Where no such cross-reference can be made, or
    // qpdf reads the file so with a word, it reads the whole file instead, for every page from then on; where
    // the run's objects overlap in their streams past what a reading may hold, no page is read (`refused`).
    std::optional<Status> read_run(File& f, const std::string& path, int page) {
        if (f.refused)
            return f.refused;
        const int first = (page - 1) / run_pages * run_pages + 1;
        if (!f.objects || f.run_first == first)
            return std::nullopt;
        f.oc_properties = QPDFObjectHandle();
        const auto read = [&](std::string tail) -> std::optional<Status> {
            auto qpdf = std::make_unique<QPDF>();
            const auto watch = std::make_shared<internal::ReadWatch>(f.size, nullptr);
            const internal::WatchDisarm disarm(*watch);
            try {
                qpdf->setSuppressWarnings(true);
                internal::process_watched(qpdf, f.key, f.bytes.get(), f.size, "", watch, std::move(tail));
                if (const char* refused = internal::object_streams_refused(*qpdf, f.size))
                    return Status{Code::damaged, path + ": " + refused};
            } catch (const std::exception& e) {
                return unread(e, *watch, path, true);
            }
            if (watch->read_failure() != 0)
                return Status{Code::read_failed, path};
            if (qpdf->anyWarnings())
                return Status{Code::damaged, path};
            f.qpdf = std::move(qpdf);
            f.reads = watch;
            return std::nullopt;
        };
        const int count = std::min(run_pages, f.page_count() - first + 1);
        const std::vector<QPDFObjGen> run(f.pages->begin() + (first - 1),
                                          f.pages->begin() + (first - 1 + count));
        const std::vector<std::string> inherited =
            f.inherited ? f.inherited->dictionaries(static_cast<std::size_t>(first - 1),
                                                    static_cast<std::size_t>(count))
                        : std::vector<std::string>();
        bool too_large = false;
        if (auto tail = internal::xref_for_pages(*f.objects, f.bytes.get(), f.size, f.key, run, inherited,
                                                 &too_large)) {
            if (!read(std::move(*tail))) {
                f.run_first = first;
                return std::nullopt;
            }
        }
        // What the run would copy from object streams is no bound on the file: read whole, it is judged by
        // its streams' own bounds, which refuse it where its objects overlap too far (`too_large`), once.
        f.objects.reset();
        f.run_first = 0;
        std::optional<Status> whole = read({});
        if (whole && too_large) {
            f.refused = whole;
        }
        return whole;
    }

    struct Written {
        std::shared_ptr<Buffer> bytes;
        std::vector<QPDFObjGen> kept, pages; // the numbers these objects have in `bytes`
    };

    // `out` written to memory for poppler, and the numbers the functions `kept` and the pages `pages`
    // have there.
    static Written written(QPDF& out, const std::vector<QPDFObjectHandle>& kept,
                           const std::vector<QPDFObjectHandle>& pages) {
        QPDFWriter writer(out);
        writer.setOutputMemory();
        // The streams as qpdf read them, neither decoded nor compressed anew: poppler decodes them.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.write();
        Written w;
        for (const QPDFObjectHandle& function : kept)
            w.kept.push_back(writer.getRenumberedObjGen(function.getObjGen()));
        for (const QPDFObjectHandle& page : pages)
            w.pages.push_back(writer.getRenumberedObjGen(page.getObjGen()));
        w.bytes = writer.getBufferSharedPointer();
        return w;
    }

    // Poppler's copy of `count` pages of `file` from `first`, each with the rule's box as its media box and
    // no other box, the neutral black as its /DefaultCMYK and, with `inks`, its inks shown plainly
    // (print_inks.h). Only the pages and what they use are copied (of their resources, what their content
    // names: UnnamedLeftOut), with the file's optional content settings, so that a layer that is off shows as
    // other viewers show it; not the rest of the catalog: no form, no scripts. Throws when a page is no
    // dictionary, qpdf cannot copy a page or poppler does not read the copy as so many pages
    // (PopplerCopy::page checks each page it reads to be the copy's own).
    void fill_copy(File& file, int first, int count, bool inks) {
        std::vector<QPDFObjectHandle> pages;
        for (int i = 0; i < count; ++i) {
            pages.push_back(file.page(first + i));
            // A page qpdf reads as no dictionary (an object missing from the file reads as null) is no
            // page to copy: a tree holding it is read as one page short, its other pages moved down.
            if (!pages.back().isDictionary())
                throw std::runtime_error("page " + std::to_string(first + i) + " is not a page");
        }
        for (const QPDFObjectHandle& page : pages)
            own_inherited(page);
        pages_alone_in_tree(*file.qpdf, pages);
        internal::cut_field_tree(*file.qpdf, pages); // poppler reads fields recursively
        QPDF out;
        out.emptyPDF();
        internal::ChainedObjects chains(out);
        {
            const UnnamedLeftOut drawn_only(pages);
            for (const QPDFObjectHandle& page : pages) {
                chains.prepare(page);
                out.addPage(page, false);
            }
            drawn_only.cut_to_drawn(out);
        }
        const std::vector<QPDFObjectHandle>& copied = out.getAllPages();
        if (copied.size() != static_cast<std::size_t>(count))
            throw std::runtime_error("pages lost in the copy");
        if (QPDFObjectHandle oc = file.qpdf->getRoot().getKey("/OCProperties"); oc.isDictionary()) {
            if (!file.oc_properties.isInitialized())
                file.oc_properties = oc.isIndirect() ? oc : file.qpdf->makeIndirectObject(oc);
            out.getRoot().replaceKey("/OCProperties", out.copyForeignObject(file.oc_properties));
        }
        std::vector<QPDFObjectHandle> kept{neutral_black_function(out)};
        internal::PrintInks shown_inks(out);
        for (int i = 0; i < count; ++i) {
            show_as_viewed(copied[i], view_of(pages[i]), kept.front());
            if (inks)
                shown_inks.show(copied[i]);
        }
        for (const QPDFObjectHandle& function : shown_inks.functions())
            kept.push_back(function);
        Written w = written(out, kept, copied);
        if (!copy.read(std::move(w.bytes), w.kept, std::move(w.pages)))
            throw std::runtime_error("poppler does not read the copy");
    }

    bool run_held(const File& file, int page, bool inks) const {
        const int first = (page - 1) / run_pages * run_pages + 1;
        return copy_run && copy_path == file.key && copy_first == first && copy_inks == inks;
    }

    // A copy of the run of pages that holds page `page` (the file's pages in runs of run_pages), in one
    // document for poppler: the objects the pages share (fonts above all) are poppler's once, and its output
    // device keeps their glyphs for every page of the run. False when the run cannot be copied (a page or an
    // object that qpdf cannot copy, a copy poppler does not read page for page).
    bool run_copy(File& file, int page, bool inks) {
        const int first = (page - 1) / run_pages * run_pages + 1;
        if (run_held(file, page, inks))
            return true;
        if (pages_alone || file.runs_failed || file.size > max_run_copy_bytes)
            return false;
        drop_copy(true);
        const int count = std::min(run_pages, file.page_count() - first + 1);
        try {
            fill_copy(file, first, count, inks);
        } catch (const std::exception&) {
            drop_copy();
            file.runs_failed = true;
            return false;
        }
        copy_path = file.key;
        copy_first = first;
        copy_count = count;
        copy_run = true;
        copy_inks = inks;
        return true;
    }

    bool alone_held(const File& file, int page, bool inks) const {
        return copy.doc && !copy_run && copy_path == file.key && copy_first == page && copy_inks == inks;
    }

    // A one-page copy of the page, for poppler.
    Result<PDFDoc*> page_copy(File& file, const std::string& path, int page, bool inks) {
        if (alone_held(file, page, inks))
            return copy.doc.get();
        drop_copy(true);
        try {
            fill_copy(file, page, 1, inks);
            if (!copy.page(1)) {
                drop_copy();
                return Status{Code::damaged, path};
            }
        } catch (const std::exception& e) {
            drop_copy();
            return Status{Code::damaged, path + ": " + e.what()};
        }
        copy_path = path;
        copy_first = page;
        copy_count = 1;
        copy_inks = inks;
        return copy.doc.get();
    }

    struct Target {
        PopplerCopy* copy = nullptr;
        int page = 1; // the page in copy's document
        PageView view;
        File* file = nullptr;
        int file_page = 1;
    };

    // What poppler threw while it drew the target's page: the page is not drawn again, and the copy (whose
    // state poppler left as it was when it threw) goes.
    Status failed(const Target& t, const std::string& path, const std::exception& e) {
        t.file->drawable[t.file_page - 1] = -1;
        drop_copy();
        return Status{Code::damaged, path + ": page " + std::to_string(t.file_page) + ": " + e.what()};
    }

    // The one rule for whether a page can be read, shared by renders and text: qpdf reads the file and
    // the page, its shown box is at least 0.001 pt each way, and poppler reads the page from the copy made of
    // it. Poppler never reads the file itself, so that both see the same page (qpdf's reading of a damaged
    // file) and poppler sees the form fields cut into a tree. The file and how its page `page` is shown.
    Result<std::pair<File*, PageView>> view(const std::string& path, int page) {
        auto file = open(path);
        if (!file)
            return file.status;
        File& f = *file.value;
        if (page < 1 || page > f.page_count())
            return Status{Code::page_out_of_range, "page " + std::to_string(page) + " of " + path};
        if (auto failed = read_run(f, path, page)) {
            if (f.refused)
                return *failed;
            // Read again from the start at the next call.
            const std::string key = f.key;
            if (copy_path == key)
                drop_copy();
            files.erase(key);
            return *failed;
        }
        try {
            return std::make_pair(&f, view_of(f.page(page)));
        } catch (const std::exception& e) {
            return Status{Code::damaged, path + ": " + e.what()};
        }
    }

    // `r`, unless a read of the file at `path` failed as it was read for it: what qpdf made of the bytes it
    // did not get (a null object, a page without content) is let go, and the next call reads the file anew.
    template <typename R>
    R unless_misread(const std::string& path, R r) {
        std::error_code ec;
        const auto it = files.find(std::filesystem::weakly_canonical(path, ec).string());
        if (it == files.end() || !it->second->reads || it->second->reads->read_failure() == 0)
            return r;
        if (copy_path == it->first)
            drop_copy();
        files.erase(it);
        return Status{Code::read_failed, path};
    }

    Result<std::pair<File*, PageView>> read_view(const std::string& path, int page) {
        return unless_misread(path, view(path, page));
    }

    Result<Target> target(const std::string& path, int page, bool inks = false) {
        return unless_misread(path, shown_target(path, page, inks));
    }

    Result<Target> shown_target(const std::string& path, int page, bool inks) {
        auto shown_page = view(path, page);
        if (!shown_page)
            return shown_page.status;
        File& f = *shown_page.value.first;
        Target t;
        t.view = shown_page.value.second;
        t.file = &f;
        t.file_page = page;
        // Below a thousandth of a point no scale to pixels is finite.
        const Size shown = t.view.shown();
        if (!(shown.w >= 1e-3 && shown.h >= 1e-3))
            return Status{Code::damaged, path + ": page " + std::to_string(page) + " has an empty box"};
        try {
            if (f.drawable.size() != f.pages->size())
                f.drawable.assign(f.pages->size(), 0);
            char& drawable = f.drawable[page - 1];
            if (!drawable) {
                own_inherited(f.page(page));
                const std::string why = too_much_to_draw(f.page(page), f.data_sizes);
                drawable = why.empty() ? 1 : -1;
                if (!why.empty())
                    return Status{Code::damaged, path + ": page " + std::to_string(page) + ": " + why};
            } else if (drawable < 0) {
                return Status{Code::damaged,
                              path + ": page " + std::to_string(page) + " is too much to draw"};
            }
        } catch (const std::exception& e) {
            return Status{Code::damaged, path + ": " + e.what()};
        }
        // The first page asked of a file is read from a copy of its own, which costs what that page does
        // where its run's copy costs what the run's pages do: a file is often shown for one page (the
        // designer's template, the viewer's page 1), and a page asked again finds its copy held. The pages
        // asked after it are read from their run's copy. A page poppler does not read from its run's copy
        // is read from a copy of its own, as pages are from a file whose runs cannot be copied.
        const bool first_asked = !f.copied;
        f.copied = true;
        std::optional<Status> alone_failed;
        if (!run_held(f, page, inks) && (first_asked || alone_held(f, page, inks))) {
            auto copied = page_copy(f, f.key, page, inks);
            if (copied) {
                t.copy = &copy;
                t.page = 1;
                return t;
            }
            // Its run's copy may read it still.
            alone_failed = copied.status;
        }
        if (run_copy(f, page, inks)) {
            if (copy.page(page - copy_first + 1)) {
                t.copy = &copy;
                t.page = page - copy_first + 1;
                return t;
            }
            f.runs_failed = true;
        }
        if (alone_failed)
            return *alone_failed;
        auto copied = page_copy(f, f.key, page, inks);
        if (!copied)
            return copied.status;
        t.copy = &copy;
        t.page = 1;
        return t;
    }
};

PageRenderer::PageRenderer() : impl_(std::make_unique<Impl>()) {}

PageRenderer::~PageRenderer() = default;

void PageRenderer::clear() {
    const bool alone = impl_->pages_alone;
    impl_ = std::make_unique<Impl>();
    impl_->pages_alone = alone;
}

void PageRenderer::offer_bytes(const std::string& path, internal::FileBytes bytes) {
    // An import that holds neither is offered too: a file read from the pages it listed before is read
    // again when it lists them no more.
    if (!bytes.data && !bytes.plain_pages && !bytes.stamp.exists())
        return;
    std::error_code ec;
    impl_->offered[std::filesystem::weakly_canonical(path, ec).string()] = std::move(bytes);
}

std::size_t PageRenderer::listed_objects(const std::string& path) const {
    std::error_code ec;
    const auto it = impl_->files.find(std::filesystem::weakly_canonical(path, ec).string());
    // A file refused has none read.
    return it == impl_->files.end() || it->second->refused ? 0 : it->second->qpdf->getXRefTable().size();
}

std::string PageRenderer::copy_bytes() const {
    const std::shared_ptr<Buffer>& bytes = impl_->copy.bytes;
    return bytes ? std::string(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize())
                 : std::string();
}

void PageRenderer::render_pages_alone(bool alone) {
    impl_->drop_copy();
    impl_->pages_alone = alone;
}

Result<Size> PageRenderer::shown_size(const std::string& path, int page) {
    auto v = impl_->read_view(path, page);
    if (!v)
        return v.status;
    return v.value.second.shown_points();
}

Result<Raster> PageRenderer::render(const std::string& path, int page, int width_px, int height_px,
                                    bool inks) {
    return render_part(path, page, width_px, height_px, PixelPart{0, 0, width_px, height_px}, inks);
}

Result<Raster> PageRenderer::render_part(const std::string& path, int page, double full_width,
                                         double full_height, const PixelPart& part, bool inks) {
    const int width_px = part.width, height_px = part.height;
    if (width_px < 1 || height_px < 1 || static_cast<long long>(width_px) * height_px > max_render_pixels)
        return Status{Code::invalid_argument, "render size " + std::to_string(width_px) + " x " +
                                                  std::to_string(height_px) + " pixels"};
    if (!(full_width >= 1 && full_height >= 1 && full_width <= max_render_side &&
          full_height <= max_render_side) ||
        part.x < 0 || part.y < 0 || part.x + double(width_px) > std::ceil(full_width) ||
        part.y + double(height_px) > std::ceil(full_height))
        return Status{Code::invalid_argument, "render part outside the page"};
    auto t = impl_->target(path, page, inks);
    if (!t)
        return t.status;
    const Size shown = t.value.view.shown();
    PopplerCopy& copy = *t.value.copy;
    SplashBitmap* bitmap = nullptr;
    // Nothing poppler throws (a font or profile it cannot hold, memory) leaves the call.
    try {
        SplashOutputDev& out = copy.splash(inks);
        const double x_dpi = 72.0 * full_width / shown.w, y_dpi = 72.0 * full_height / shown.h;
        // Printing, poppler draws only the annotations that print.
        copy.doc->displayPageSlice(&out, t.value.page, x_dpi, y_dpi, 0, false, true, inks, part.x, part.y,
                                   width_px, height_px);
        bitmap = out.getBitmap();
    } catch (const std::exception& e) {
        return impl_->failed(t.value, path, e);
    }
    // poppler draws into a bitmap of one pixel where the pixels of the page could not be allocated: memory,
    // not the page.
    if (bitmap && (!bitmap->getDataPtr() || (bitmap->getWidth() == 1 && bitmap->getHeight() == 1 &&
                                             static_cast<long long>(width_px) * height_px > 1))) {
        MemoryWatch::count_failure();
        return Status{Code::damaged, path + ": no memory for the pixels of page " + std::to_string(page)};
    }
    if (!bitmap || bitmap->getWidth() != width_px || bitmap->getHeight() != height_px ||
        bitmap->getMode() != splashModeRGB8 || bitmap->getRowSize() < 3 * width_px || !bitmap->getAlphaPtr())
        return Status{Code::damaged, path + ": page " + std::to_string(page) + " does not render"};
    composite_on_white(*bitmap);
    // The raster is the bitmap's buffer, so that the page exists once, as it was rendered.
    auto picture = std::make_shared<ShownPixels>();
    copy.shown = picture;
    Raster raster;
    raster.width = width_px;
    raster.height = height_px;
    raster.stride = bitmap->getRowSize();
    raster.pixels = std::shared_ptr<const std::uint8_t>(std::move(picture), bitmap->getDataPtr());
    return raster;
}

Result<std::string> PageRenderer::text(const std::string& path, int page, const Rect& rect) {
    auto t = impl_->target(path, page);
    if (!t)
        return t.status;
    const Size shown = t.value.view.shown();
    if (!std::isfinite(rect.left) || !std::isfinite(rect.bottom) || !std::isfinite(rect.right) ||
        !std::isfinite(rect.top))
        return Status{Code::invalid_argument, "text rectangle"};
    // The rectangle is in points; poppler lays the page out in its units.
    const double unit = t.value.view.unit;
    const Rect n = rect.normalized();
    const Rect r{n.left / unit, n.bottom / unit, n.right / unit, n.top / unit};
    if (r.width() <= 0 || r.height() <= 0)
        return std::string();
    // The slice in whole points from the shown page's top-left corner, as poppler takes it; the text comes
    // in poppler's text encoding, UTF-8.
    std::string utf8;
    try {
        TextOutputDev text_out(append_text, &utf8, false, 0, false);
        if (!text_out.isOk())
            return Status{Code::damaged, path + ": page " + std::to_string(page)};
        t.value.copy->doc->displayPageSlice(&text_out, t.value.page, 72, 72, 0, false, true, false,
                                            static_cast<int>(r.left), static_cast<int>(shown.h - r.top),
                                            static_cast<int>(r.width()), static_cast<int>(r.height()));
    } catch (const std::exception& e) {
        return impl_->failed(t.value, path, e);
    }
    return tidy_text(utf8);
}

} // namespace pdf
