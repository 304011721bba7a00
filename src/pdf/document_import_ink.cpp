// How an imported page prints: neutral (grey or black only), in colour, or for the renderer to judge.
#include "pdf/internal/document_import.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <set>
#include <stdexcept>

namespace pdf {

using internal::check_content;
using internal::guarded;
using internal::source_page;
using internal::unless_misread;

namespace {

// What a colour space paints with.
struct InkSpace {
    enum Kind { gray, rgb, cmyk, black, none, spot, devicen, unknown } kind = gray;
    std::vector<bool> neutral_parts; // devicen: the components named Black or None
};

PageInk worse(PageInk a, PageInk b) {
    return a == PageInk::colour || b == PageInk::colour         ? PageInk::colour
           : a == PageInk::undecided || b == PageInk::undecided ? PageInk::undecided
                                                                : PageInk::neutral;
}

bool neutral_name(const std::string& name) {
    return name == "/Black" || name == "/None";
}

InkSpace space_of(QPDFObjectHandle cs, QPDFObjectHandle resources, int depth = 0) {
    if (cs.isName()) {
        const std::string n = cs.getName();
        if (n == "/DeviceGray" || n == "/G" || n == "/CalGray")
            return {InkSpace::gray, {}};
        if (n == "/DeviceRGB" || n == "/RGB" || n == "/CalRGB")
            return {InkSpace::rgb, {}};
        if (n == "/DeviceCMYK" || n == "/CMYK")
            return {InkSpace::cmyk, {}};
        if (depth < 4 && resources.isDictionary()) {
            QPDFObjectHandle named = resources.getKey("/ColorSpace");
            if (named.isDictionary() && named.hasKey(n)) {
                return space_of(named.getKey(n), resources, depth + 1);
            }
        }
        return {InkSpace::unknown, {}};
    }
    if (!cs.isArray() || cs.getArrayNItems() < 1 || !cs.getArrayItem(0).isName()) {
        return {InkSpace::unknown, {}};
    }
    const std::string family = cs.getArrayItem(0).getName();
    if (family == "/CalGray")
        return {InkSpace::gray, {}};
    if (family == "/CalRGB")
        return {InkSpace::rgb, {}};
    if (family == "/ICCBased") {
        // A profile of one component is grey; one of four is CMYK, whose black alone prints neutral however
        // the profile shows it on screen. What a profile of three makes of equal values its pixels tell.
        QPDFObjectHandle icc = cs.getArrayItem(1);
        QPDFObjectHandle n = icc.isStream() ? icc.getDict().getKey("/N") : QPDFObjectHandle();
        const long long components = n.isInteger() ? n.getIntValue() : 0;
        return {components == 1 ? InkSpace::gray : components == 4 ? InkSpace::cmyk : InkSpace::unknown, {}};
    }
    if (family == "/Separation" && cs.getArrayItem(1).isName()) {
        const std::string n = cs.getArrayItem(1).getName();
        return {n == "/Black" ? InkSpace::black : n == "/None" ? InkSpace::none : InkSpace::spot, {}};
    }
    if (family == "/DeviceN" && cs.getArrayItem(1).isArray()) {
        InkSpace s{InkSpace::devicen, {}};
        for (auto& name : cs.getArrayItem(1).aitems()) {
            s.neutral_parts.push_back(name.isName() && neutral_name(name.getName()));
        }
        return s;
    }
    return {InkSpace::unknown, {}};
}

// The ink of a colour of `space` given by `values`.
PageInk ink_of(const InkSpace& space, const std::vector<double>& values) {
    auto at = [&](std::size_t i, double otherwise) { return i < values.size() ? values[i] : otherwise; };
    switch (space.kind) {
    case InkSpace::gray:
    case InkSpace::black:
    case InkSpace::none:
        return PageInk::neutral;
    case InkSpace::rgb:
        return at(0, 0) == at(1, 0) && at(1, 0) == at(2, 0) ? PageInk::neutral : PageInk::colour;
    case InkSpace::cmyk:
        return at(0, 0) == 0 && at(1, 0) == 0 && at(2, 0) == 0 ? PageInk::neutral : PageInk::colour;
    case InkSpace::spot:
        return at(0, 1) > 0 ? PageInk::colour : PageInk::neutral;
    case InkSpace::devicen:
        for (std::size_t i = 0; i < space.neutral_parts.size(); ++i) {
            if (!space.neutral_parts[i] && at(i, 1) > 0) {
                return PageInk::colour;
            }
        }
        return PageInk::neutral;
    case InkSpace::unknown:
        break;
    }
    return PageInk::undecided;
}

// Reads the samples of a CMYK image as they decode, nothing kept: colour as soon as one pixel has cyan,
// magenta or yellow.
class CmykSamples final : public Pipeline {
public:
    explicit CmykSamples(int bytes_per_sample)
        : Pipeline("cmyk samples", nullptr), pixel_(4 * static_cast<std::size_t>(bytes_per_sample)),
          black_(3 * static_cast<std::size_t>(bytes_per_sample)) {}
    void write(unsigned char const* data, size_t len) override {
        for (std::size_t i = 0; i < len && !coloured_; ++i, ++at_) {
            coloured_ = at_ % pixel_ < black_ && data[i] != 0;
        }
        if (coloured_) {
            throw std::runtime_error("coloured"); // the rest need not be decoded
        }
    }
    void finish() override {}
    bool coloured() const { return coloured_; }

private:
    std::size_t pixel_, black_, at_ = 0;
    bool coloured_ = false;
};

// A CMYK image with none of its samples decoded by the default /Decode: its pixels decide, as far as qpdf
// decodes them (a JPEG's CMYK may be stored inverted: the renderer judges it).
PageInk cmyk_image_ink(QPDFObjectHandle image) {
    QPDFObjectHandle dict = image.getDict();
    QPDFObjectHandle bits = dict.getKey("/BitsPerComponent");
    const long long bpc = bits.isInteger() ? bits.getIntValue() : 0;
    if ((bpc != 8 && bpc != 16) || dict.hasKey("/Decode") || !internal::decodes_within_limit(image)) {
        return PageInk::undecided;
    }
    CmykSamples samples(static_cast<int>(bpc / 8));
    bool decoded = false;
    try {
        decoded = image.pipeStreamData(&samples, 0, qpdf_dl_generalized);
    } catch (std::exception&) {
        // the first coloured pixel stops the decoding, and damage is for the renderer to judge
    }
    return samples.coloured() ? PageInk::colour : decoded ? PageInk::neutral : PageInk::undecided;
}

// An image's ink: grey and black-only images are neutral, a CMYK image by its samples where they decode;
// any other image's pixels decide.
PageInk image_ink(QPDFObjectHandle cs, QPDFObjectHandle resources, QPDFObjectHandle image = {}) {
    const InkSpace space = space_of(cs, resources);
    if (space.kind == InkSpace::cmyk && image.isStream()) {
        return cmyk_image_ink(image);
    }
    return space.kind == InkSpace::gray || space.kind == InkSpace::black || space.kind == InkSpace::none
               ? PageInk::neutral
               : PageInk::undecided;
}

// The layers a file's default configuration hides, as viewers and the renderer show the file.
class HiddenLayers {
public:
    explicit HiddenLayers(QPDF& qpdf) {
        QPDFObjectHandle properties = qpdf.getRoot().getKey("/OCProperties");
        QPDFObjectHandle config = properties.isDictionary() ? properties.getKey("/D") : QPDFObjectHandle();
        if (!config.isDictionary()) {
            return;
        }
        const auto ids = [](QPDFObjectHandle list) {
            std::set<QPDFObjGen> out;
            if (list.isArray()) {
                for (auto& item : list.aitems()) {
                    if (item.isIndirect()) {
                        out.insert(item.getObjGen());
                    }
                }
            }
            return out;
        };
        if (config.getKey("/BaseState").isNameAndEquals("/OFF")) {
            off_ = ids(properties.getKey("/OCGs"));
            for (const QPDFObjGen& on : ids(config.getKey("/ON"))) {
                off_.erase(on);
            }
        } else {
            off_ = ids(config.getKey("/OFF"));
        }
    }

    // True when `oc`, a layer or a membership dictionary (/OC of content, a form or an image), is surely
    // hidden; a visibility expression is for the renderer to judge.
    bool hidden(QPDFObjectHandle oc) const {
        if (off_.empty() || !oc.isDictionary()) {
            return false;
        }
        if (!oc.getKey("/Type").isNameAndEquals("/OCMD")) {
            return oc.isIndirect() && off_.count(oc.getObjGen()) > 0;
        }
        if (oc.hasKey("/VE")) {
            return false;
        }
        QPDFObjectHandle groups = oc.getKey("/OCGs");
        std::vector<QPDFObjectHandle> members =
            groups.isArray() ? groups.getArrayAsVector() : std::vector<QPDFObjectHandle>{groups};
        int on = 0, off = 0;
        for (QPDFObjectHandle& g : members) {
            if (g.isDictionary()) {
                (g.isIndirect() && off_.count(g.getObjGen()) ? off : on) += 1;
            }
        }
        if (on + off == 0) {
            return false;
        }
        QPDFObjectHandle policy = oc.getKey("/P");
        if (policy.isNameAndEquals("/AllOn")) {
            return off > 0;
        }
        if (policy.isNameAndEquals("/AnyOff")) {
            return off == 0;
        }
        if (policy.isNameAndEquals("/AllOff")) {
            return on > 0;
        }
        return on == 0; // /AnyOn
    }

private:
    std::set<QPDFObjGen> off_;
};

class InkScanner : public QPDFObjectHandle::ParserCallbacks {
public:
    InkScanner(QPDFObjectHandle resources, int depth, std::set<QPDFObjGen>& forms, const HiddenLayers& layers)
        : resources_(resources), depth_(depth), forms_(forms), layers_(layers) {}

    PageInk verdict = PageInk::neutral;

    void handleObject(QPDFObjectHandle obj) override {
        if (!obj.isOperator()) {
            operands_.push_back(obj);
            return;
        }
        operate(obj.getOperatorValue());
        if (inline_image_ && obj.getOperatorValue() == "ID") {
            return; // the image data and EI follow
        }
        operands_.clear();
        if (verdict == PageInk::colour) {
            terminateParsing();
        }
    }
    void handleEOF() override {}

private:
    struct Side {
        InkSpace space;
        PageInk ink = PageInk::neutral;
    };
    struct State {
        Side fill, stroke;
        int render_mode = 0;
        bool type3 = false; // the font's glyphs are drawn by content of their own, in colours of their own
    };

    std::vector<double> numbers() {
        std::vector<double> v;
        for (auto& o : operands_) {
            if (o.isNumber())
                v.push_back(internal::number_value(o));
        }
        return v;
    }

    // What content in a hidden layer paints counts for nothing.
    void judge(PageInk ink) {
        if (hidden_marks_ == 0) {
            verdict = worse(verdict, ink);
        }
    }

    void paint(bool fill, bool stroke) {
        if (fill)
            judge(state_.fill.ink);
        if (stroke)
            judge(state_.stroke.ink);
    }

    // Marked content opened by BMC or BDC: in a hidden layer when a BDC's tag is /OC and its properties (a
    // name in the resources' /Properties, or a dictionary) are a hidden layer.
    void begin_marks(bool with_properties) {
        bool hides = false;
        if (with_properties && operands_.size() >= 2 && operands_[0].isNameAndEquals("/OC")) {
            QPDFObjectHandle oc = operands_[1];
            if (oc.isName()) {
                QPDFObjectHandle properties =
                    resources_.isDictionary() ? resources_.getKey("/Properties") : QPDFObjectHandle();
                oc = properties.isDictionary() ? properties.getKey(oc.getName()) : QPDFObjectHandle();
            }
            hides = layers_.hidden(oc);
        }
        marks_.push_back(hides);
        hidden_marks_ += hides ? 1 : 0;
    }

    void end_marks() {
        if (!marks_.empty()) {
            hidden_marks_ -= marks_.back() ? 1 : 0;
            marks_.pop_back();
        }
    }

    void set_space(Side& side) {
        if (operands_.empty())
            return;
        side.space = space_of(operands_.back(), resources_);
        // A new space starts at its initial colour: black, or the full tint of every colorant.
        side.ink = side.space.kind == InkSpace::rgb || side.space.kind == InkSpace::cmyk
                       ? PageInk::neutral
                       : ink_of(side.space, {});
    }

    void set_colour(Side& side) {
        if (!operands_.empty() && operands_.back().isName()) {
            side.ink = PageInk::undecided; // a pattern
            return;
        }
        side.ink = ink_of(side.space, numbers());
    }

    void operate(const std::string& op) {
        const std::vector<double> v = op.size() <= 3 ? numbers() : std::vector<double>{};
        if (op == "q") {
            saved_.push_back(state_);
        } else if (op == "Q") {
            if (!saved_.empty()) {
                state_ = saved_.back();
                saved_.pop_back();
            }
        } else if (op == "g" || op == "G") {
            (op == "g" ? state_.fill : state_.stroke) = {{InkSpace::gray, {}}, PageInk::neutral};
        } else if (op == "rg" || op == "RG") {
            Side& side = op == "rg" ? state_.fill : state_.stroke;
            side.space = {InkSpace::rgb, {}};
            side.ink = ink_of(side.space, v);
        } else if (op == "k" || op == "K") {
            Side& side = op == "k" ? state_.fill : state_.stroke;
            side.space = {InkSpace::cmyk, {}};
            side.ink = ink_of(side.space, v);
        } else if (op == "cs" || op == "CS") {
            set_space(op == "cs" ? state_.fill : state_.stroke);
        } else if (op == "sc" || op == "scn" || op == "SC" || op == "SCN") {
            set_colour(op[0] == 's' ? state_.fill : state_.stroke);
        } else if (op == "Tr" && !v.empty()) {
            state_.render_mode = static_cast<int>(v[0]);
        } else if (op == "f" || op == "F" || op == "f*") {
            paint(true, false);
        } else if (op == "S" || op == "s") {
            paint(false, true);
        } else if (op == "B" || op == "B*" || op == "b" || op == "b*") {
            paint(true, true);
        } else if (op == "Tf" && !operands_.empty() && operands_.front().isName()) {
            state_.type3 = font_is_type3(operands_.front().getName());
        } else if (op == "Tj" || op == "TJ" || op == "'" || op == "\"") {
            const int m = state_.render_mode;
            paint(m == 0 || m == 2 || m == 4 || m == 6, m == 1 || m == 2 || m == 5 || m == 6);
            if (state_.type3 && m != 3 && m != 7) {
                judge(PageInk::undecided);
            }
        } else if (op == "sh") {
            judge(PageInk::undecided);
        } else if (op == "gs" && !operands_.empty() && operands_.back().isName()) {
            QPDFObjectHandle gs =
                resources_.isDictionary() ? resources_.getKey("/ExtGState") : QPDFObjectHandle();
            if (gs.isDictionary()) {
                QPDFObjectHandle mask = gs.getKey(operands_.back().getName()).getKey("/SMask");
                if (!mask.isNull() && !(mask.isName() && mask.getName() == "/None")) {
                    judge(PageInk::undecided);
                }
            }
        } else if (op == "BMC" || op == "BDC") {
            begin_marks(op == "BDC");
        } else if (op == "EMC") {
            end_marks();
        } else if (op == "BI") {
            inline_image_ = true;
        } else if (op == "ID") {
            inline_image_ink();
        } else if (op == "EI") {
            inline_image_ = false;
        } else if (op == "Do" && !operands_.empty() && operands_.back().isName()) {
            draw_xobject(operands_.back().getName());
        }
    }

    bool font_is_type3(const std::string& name) {
        QPDFObjectHandle fonts = resources_.isDictionary() ? resources_.getKey("/Font") : QPDFObjectHandle();
        QPDFObjectHandle font = fonts.isDictionary() ? fonts.getKey(name) : QPDFObjectHandle();
        QPDFObjectHandle subtype = font.isDictionary() ? font.getKey("/Subtype") : QPDFObjectHandle();
        return subtype.isName() && subtype.getName() == "/Type3";
    }

    void inline_image_ink() {
        QPDFObjectHandle cs, mask;
        for (std::size_t i = 0; i + 1 < operands_.size(); i += 2) {
            if (!operands_[i].isName())
                continue;
            const std::string key = operands_[i].getName();
            if (key == "/CS" || key == "/ColorSpace")
                cs = operands_[i + 1];
            if (key == "/IM" || key == "/ImageMask")
                mask = operands_[i + 1];
        }
        if (mask.isBool() && mask.getBoolValue()) {
            paint(true, false);
        } else {
            judge(cs.isInitialized() ? image_ink(cs, resources_) : PageInk::undecided);
        }
    }

    void draw_xobject(const std::string& name) {
        QPDFObjectHandle xobjects =
            resources_.isDictionary() ? resources_.getKey("/XObject") : QPDFObjectHandle();
        QPDFObjectHandle x = xobjects.isDictionary() ? xobjects.getKey(name) : QPDFObjectHandle();
        if (!x.isStream()) {
            return;
        }
        QPDFObjectHandle dict = x.getDict();
        // An image or form in a hidden layer draws nothing.
        if (hidden_marks_ > 0 || layers_.hidden(dict.getKey("/OC"))) {
            return;
        }
        QPDFObjectHandle subtype = dict.getKey("/Subtype");
        if (subtype.isName() && subtype.getName() == "/Image") {
            QPDFObjectHandle mask = dict.getKey("/ImageMask");
            if (mask.isBool() && mask.getBoolValue()) {
                paint(true, false);
            } else {
                judge(image_ink(dict.getKey("/ColorSpace"), resources_, x));
            }
            return;
        }
        if (depth_ >= 12 || !forms_.insert(x.getObjGen()).second) {
            if (depth_ >= 12)
                judge(PageInk::undecided);
            return;
        }
        if (!internal::decodes_within_limit(x)) {
            judge(PageInk::undecided); // the renderer tells it
            return;
        }
        QPDFObjectHandle inner = dict.getKey("/Resources");
        InkScanner form(inner.isDictionary() ? inner : resources_, depth_ + 1, forms_, layers_);
        form.state_ = state_;
        QPDFPageObjectHelper(x).parseContents(&form);
        forms_.erase(x.getObjGen());
        judge(form.verdict);
    }

    QPDFObjectHandle resources_;
    int depth_;
    std::set<QPDFObjGen>& forms_;
    const HiddenLayers& layers_;
    std::vector<bool> marks_; // the marked content open, each true when it is in a hidden layer
    int hidden_marks_ = 0;
    State state_;
    std::vector<State> saved_;
    std::vector<QPDFObjectHandle> operands_;
    bool inline_image_ = false;
};

} // namespace

Result<PageInk> Document::import_page_ink(int page) {
    auto src = source_page(*engine_, page);
    if (!src) {
        return src.status;
    }
    return unless_misread(*engine_->current(), guarded([&]() -> Result<PageInk> {
        // Content copied as it stands, or left out, is for the renderer to judge.
        if (check_content(*engine_->current(), page - 1).code != Code::ok) {
            return PageInk::undecided;
        }
        QPDFPageObjectHelper helper(src.value);
        const HiddenLayers layers(*engine_->current()->qpdf);
        PageInk ink = PageInk::neutral;
        QPDFObjectHandle annots = src.value.getKey("/Annots");
        // An annotation that prints draws its appearance, or one the renderer makes from its colours when it
        // has none (a square, a line, a note, a link's border): what it prints the renderer judges. One
        // without the Print flag, a hidden one, one in a hidden layer and a popup, which shows only when
        // opened, print nothing.
        if (annots.isArray()) {
            for (auto& a : annots.aitems()) {
                if (!a.isDictionary()) {
                    continue;
                }
                QPDFObjectHandle flags = a.getKey("/F");
                const long long f = flags.isInteger() ? flags.getIntValue() : 0;
                const bool prints = (f & 4) != 0 && (f & 2) == 0;
                if (prints && !a.getKey("/Subtype").isNameAndEquals("/Popup") &&
                    !layers.hidden(a.getKey("/OC"))) {
                    ink = PageInk::undecided;
                }
            }
        }
        std::set<QPDFObjGen> forms;
        InkScanner scanner(helper.getAttribute("/Resources", false), 0, forms, layers);
        helper.parseContents(&scanner);
        return worse(ink, scanner.verdict);
    }));
}

} // namespace pdf
