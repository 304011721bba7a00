/*
 * Rewrites colour spaces inside a PDF so that they convert to red or grey through small PostScript
 * functions. show starts from a page, resources walks the dictionaries reached from it, and inked
 * swaps the ink-based spaces it meets for ones built by cmyk or on function. The walks share
 * seen_, which lasts as long as the object, so resources common to several pages are walked once,
 * and functions_ lets spaces with the same pattern of black inks share one function. Ask functions
 * for its list after the last show, as each show may add to it.
 */
#include "pdf/internal/print_inks.h"

#include <string>

namespace pdf::internal {

namespace {

// /None counts with black, so that its tint in a DeviceN space cannot turn a colour red.
bool neutral_ink(QPDFObjectHandle name) {
    return name.isNameAndEquals("/Black") || name.isNameAndEquals("/None");
}

// A calculator function of one input per ink, `neutral` telling which are black: full red when another ink
// is above 0, else the grey of the darkest black. Each ink is taken from the top of the stack in turn, the
// sum of the coloured inks and the darkest black kept above the rest.
std::string ink_program(const std::vector<bool>& neutral) {
    // The two zeros are the sum of the coloured inks and, on top, the darkest black. The last ink
    // lies nearest the top, hence the walk from the back. With black at 0.4 and the rest 0, the
    // sum stays 0 and the result is 0.6 0.6 0.6; with cyan at 0.02 as well, it is 1 0 0.
    std::string p = "{ 0 0";
    for (auto it = neutral.rbegin(); it != neutral.rend(); ++it)
        p += *it ? " 3 -1 roll 2 copy lt { exch } if pop" : " 3 -1 roll 3 -1 roll add exch";
    return p + " exch 0 gt { pop 1 0 0 } { 1 exch sub dup dup } ifelse }";
}

} // namespace

QPDFObjectHandle PrintInks::function(const std::vector<bool>& neutral) {
    // A reference into the map, so that the stream assigned below is what the next call with this
    // pattern gets: [/Black /Cyan] and [/None /Magenta] both ask for {true, false}.
    QPDFObjectHandle& f = functions_[neutral];
    if (f.isInitialized())
        return f;
    f = QPDFObjectHandle::newStream(&out_, ink_program(neutral));
    std::string domain = "[";
    for (std::size_t i = 0; i < neutral.size(); ++i)
        domain += " 0 1";
    f.getDict().replaceKey("/FunctionType", QPDFObjectHandle::newInteger(4));
    f.getDict().replaceKey("/Domain", QPDFObjectHandle::parse(domain + " ]"));
    f.getDict().replaceKey("/Range", QPDFObjectHandle::parse("[0 1 0 1 0 1]"));
    return f;
}

QPDFObjectHandle PrintInks::cmyk() {
    QPDFObjectHandle space = QPDFObjectHandle::parse("[/DeviceN [/Cyan /Magenta /Yellow /Black] /DeviceRGB]");
    space.appendItem(function({false, false, false, true}));
    return space;
}

std::vector<QPDFObjectHandle> PrintInks::functions() const {
    std::vector<QPDFObjectHandle> all;
    for (const auto& [neutral, f] : functions_)
        all.push_back(f);
    return all;
}

// Returns the very handle it was given when nothing changes, which the test on the base below
// relies on. A rewritten space takes as many components as before, so colour operands, image
// samples and lookup tables still fit it. The depth limit ends a base that leads back to itself.
QPDFObjectHandle PrintInks::inked(QPDFObjectHandle space, int depth) {
    if (!space.isArray() || space.getArrayNItems() < 2 || !space.getArrayItem(0).isName() || depth > 4)
        return space;
    const std::string family = space.getArrayItem(0).getName();
    QPDFObjectHandle second = space.getArrayItem(1);
    if (family == "/ICCBased") {
        QPDFObjectHandle n = second.isStream() ? second.getDict().getKey("/N") : QPDFObjectHandle();
        return n.isInteger() && n.getIntValue() == 4 ? cmyk() : space;
    }
    if (family == "/Separation" && second.isName()) {
        if (second.isNameAndEquals("/None"))
            return space;
        QPDFObjectHandle s = QPDFObjectHandle::newArray();
        s.appendItem(space.getArrayItem(0));
        s.appendItem(second);
        s.appendItem(QPDFObjectHandle::newName("/DeviceRGB"));
        s.appendItem(function({neutral_ink(second)}));
        return s;
    }
    if (family == "/DeviceN" && second.isArray() && second.getArrayNItems() > 0) {
        std::vector<bool> neutral;
        for (auto& name : second.aitems())
            neutral.push_back(neutral_ink(name));
        QPDFObjectHandle s = QPDFObjectHandle::newArray();
        s.appendItem(space.getArrayItem(0));
        s.appendItem(second);
        s.appendItem(QPDFObjectHandle::newName("/DeviceRGB"));
        s.appendItem(function(neutral));
        return s;
    }
    // The base of an indexed or a pattern space.
    if (family == "/Indexed" || family == "/I" || family == "/Pattern") {
        QPDFObjectHandle base = inked(second, depth + 1);
        if (base.isSameObjectAs(second))
            return space;
        // Copied because other spaces may share the array; the remaining entries, such as an
        // indexed space's table, carry over.
        QPDFObjectHandle s = space.shallowCopy();
        s.setArrayItem(1, base);
        return s;
    }
    return space;
}

void PrintInks::stream_space(QPDFObjectHandle dict) {
    if (dict.isDictionary() && dict.hasKey("/ColorSpace"))
        dict.replaceKey("/ColorSpace", inked(dict.getKey("/ColorSpace")));
}

void PrintInks::shading(QPDFObjectHandle shading) {
    // Direct objects have no object number of their own and would all look the same in seen_, so
    // only indirect ones are noted.
    if (shading.isIndirect() && !seen_.insert(shading.getObjGen()).second)
        return;
    stream_space(shading.isStream() ? shading.getDict() : shading);
}

void PrintInks::resources(QPDFObjectHandle dict, int depth) {
    // seen_ ends the walk where a form's resources name the form again, and the depth limit bounds
    // whatever else nests.
    if (!dict.isDictionary() || depth > 32 || (dict.isIndirect() && !seen_.insert(dict.getObjGen()).second))
        return;
    if (QPDFObjectHandle spaces = dict.getKey("/ColorSpace"); spaces.isDictionary()) {
        for (const std::string& key : spaces.getKeys())
            spaces.replaceKey(key, inked(spaces.getKey(key)));
    }
    if (QPDFObjectHandle xobjects = dict.getKey("/XObject"); xobjects.isDictionary()) {
        for (auto& [name, x] : xobjects.ditems()) {
            if (!x.isStream() || !seen_.insert(x.getObjGen()).second)
                continue;
            QPDFObjectHandle d = x.getDict();
            if (d.getKey("/Subtype").isNameAndEquals("/Image"))
                stream_space(d);
            else
                resources(d.getKey("/Resources"), depth + 1);
        }
    }
    if (QPDFObjectHandle patterns = dict.getKey("/Pattern"); patterns.isDictionary()) {
        for (auto& [name, p] : patterns.ditems()) {
            if (p.isStream())
                resources(p.getDict().getKey("/Resources"), depth + 1);
            else if (p.isDictionary())
                shading(p.getKey("/Shading"));
        }
    }
    if (QPDFObjectHandle shadings = dict.getKey("/Shading"); shadings.isDictionary()) {
        for (auto& [name, s] : shadings.ditems())
            shading(s);
    }
    if (QPDFObjectHandle fonts = dict.getKey("/Font"); fonts.isDictionary()) {
        for (auto& [name, font] : fonts.ditems()) {
            if (font.isDictionary() && font.getKey("/Subtype").isNameAndEquals("/Type3"))
                resources(font.getKey("/Resources"), depth + 1);
        }
    }
}

void PrintInks::show(QPDFObjectHandle page) {
    QPDFObjectHandle res = page.getKey("/Resources");
    if (!res.isDictionary()) {
        res = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Resources", res);
    }
    QPDFObjectHandle spaces = res.getKey("/ColorSpace");
    if (!spaces.isDictionary()) {
        spaces = QPDFObjectHandle::newDictionary();
        res.replaceKey("/ColorSpace", spaces);
    }
    resources(res, 0);
    // Replaces any default already there, including the neutral black that show_as_viewed sets,
    // and does so even when resources returned early for a shared dictionary.
    spaces.replaceKey("/DefaultCMYK", cmyk());
    QPDFObjectHandle annots = page.getKey("/Annots");
    if (!annots.isArray())
        return;
    for (auto& annot : annots.aitems()) {
        QPDFObjectHandle ap = annot.isDictionary() ? annot.getKey("/AP") : QPDFObjectHandle();
        QPDFObjectHandle normal = ap.isDictionary() ? ap.getKey("/N") : QPDFObjectHandle();
        if (normal.isStream()) {
            resources(normal.getDict().getKey("/Resources"), 1);
        } else if (normal.isDictionary()) {
            // One appearance per state: all are rewritten, whichever the annotation currently
            // selects.
            for (auto& [state, shown] : normal.ditems())
                if (shown.isStream())
                    resources(shown.getDict().getKey("/Resources"), 1);
        }
    }
}

} // namespace pdf::internal
