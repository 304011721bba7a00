/*
 * Turns a family name and a style into one of the installed fonts, asking fontconfig both for the
 * list of faces and for substitutes. The list is read once, on first need, and indexed by
 * lower-case family name; the faces handed out are pointers into it, so it is never changed
 * afterwards. A request looks for its own family first and goes to fontconfig's substitutes only
 * when that gives nothing or another family is wanted, and those answers are cached. The
 * fontconfig mutex is not recursive, so nothing that may read the list for the first time can run
 * while it is held.
 */
#include "pdf/internal/font_registry.h"

#include <algorithm>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <map>
#include <mutex>
#include <tuple>

namespace pdf {
namespace {

// fontconfig is not thread-safe enough to be called from several threads at once.
std::mutex& fontconfig_mutex() {
    static std::mutex m;
    return m;
}

// Folds ASCII letters only and passes the bytes of other UTF-8 characters through, so names
// differing in the case of an accented letter count as different.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool same_family(std::string_view a, std::string_view b) {
    return lower(a) == lower(b);
}

// Takes the first value of the property, or an empty string when there is none. The pattern owns
// the text, so it is copied here and outlives the pattern.
std::string pattern_string(FcPattern* p, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, object, 0, &value) == FcResultMatch && value)
        return reinterpret_cast<const char*>(value);
    return {};
}

// Gives the width class, 1 to 9, whose fontconfig width lies nearest. 106 is 6 from normal (100)
// and 7 from semi-expanded (113), so it gives 5; on a tie the narrower class stays, because only a
// smaller distance replaces it.
int width_class_of(int fc_width) {
    static const int widths[] = {FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED,
                                 FC_WIDTH_SEMICONDENSED,  FC_WIDTH_NORMAL,         FC_WIDTH_SEMIEXPANDED,
                                 FC_WIDTH_EXPANDED,       FC_WIDTH_EXTRAEXPANDED,  FC_WIDTH_ULTRAEXPANDED};
    int best = 5;
    int best_distance = 1 << 30;
    for (int i = 0; i < 9; ++i) {
        int d = std::abs(widths[i] - fc_width);
        if (d < best_distance) {
            best_distance = d;
            best = i + 1;
        }
    }
    return best;
}

std::vector<SystemFont> read_fonts() {
    std::lock_guard lock(fontconfig_mutex());
    std::vector<SystemFont> fonts;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_WIDTH, FC_SLANT, FC_POSTSCRIPT_NAME, FC_FILE,
                         FC_INDEX, FC_FONTFORMAT, FC_VARIABLE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            const std::string format = pattern_string(p, FC_FONTFORMAT);
            if (format != "TrueType" && format != "CFF")
                continue;
            // A variable font is listed by its named instances, which are embedded as fixed instances of
            // their own: only TrueType outlines can be fixed so (not CFF2's).
            FcBool variable = FcFalse;
            if (FcPatternGetBool(p, FC_VARIABLE, 0, &variable) == FcResultMatch && variable)
                continue;
            int index = 0;
            FcPatternGetInteger(p, FC_INDEX, 0, &index);
            // The upper 16 bits of the index number a variable font's named instance, the lower 16
            // the face within its file; an ordinary face has zero above.
            if ((index >> 16) && format != "TrueType")
                continue;
            SystemFont f;
            f.family = pattern_string(p, FC_FAMILY);
            f.file = pattern_string(p, FC_FILE);
            if (f.family.empty() || f.file.empty())
                continue;
            FcChar8* other = nullptr;
            // Further names, such as translations, start at value 1. They are kept so that the
            // face can be found by them too.
            for (int n = 1; FcPatternGetString(p, FC_FAMILY, n, &other) == FcResultMatch; ++n) {
                if (other && !same_family(reinterpret_cast<const char*>(other), f.family))
                    f.other_families.emplace_back(reinterpret_cast<const char*>(other));
            }
            f.style = pattern_string(p, FC_STYLE);
            f.postscript_name = pattern_string(p, FC_POSTSCRIPT_NAME);
            f.face_index = index;
            double weight = FC_WEIGHT_REGULAR;
            FcPatternGetDouble(p, FC_WEIGHT, 0, &weight);
            // The weight set above stands when the pattern has none. Fontconfig's own scale is
            // turned into OpenType's, its 80 becoming 400 and its 200 becoming 700.
            f.weight = std::clamp(static_cast<int>(std::lround(FcWeightToOpenTypeDouble(weight))), 100, 1000);
            int width = FC_WIDTH_NORMAL;
            FcPatternGetInteger(p, FC_WIDTH, 0, &width);
            f.width = width_class_of(width);
            int slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(p, FC_SLANT, 0, &slant);
            // Oblique faces count as italic too.
            f.italic = slant != FC_SLANT_ROMAN;
            fonts.push_back(std::move(f));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);

    // A variable font's default instance is listed as a face of its own as well: where a named instance
    // is the same face, the default one (index 0) is kept.
    auto key = [](const SystemFont& f) {
        return std::make_tuple(lower(f.family), f.weight, f.width, f.italic, f.file, f.face_index & 0xFFFF);
    };
    // Entries with equal keys come next to each other with the lowest index first, which
    // std::unique then keeps. Indexes 0 and 0x20000 of one file both have 0 in their lower 16
    // bits, so with the same family, weight, width and slant only index 0 stays.
    std::sort(fonts.begin(), fonts.end(), [&](const SystemFont& a, const SystemFont& b) {
        return std::make_pair(key(a), a.face_index) < std::make_pair(key(b), b.face_index);
    });
    fonts.erase(std::unique(fonts.begin(), fonts.end(),
                            [&](const SystemFont& a, const SystemFont& b) { return key(a) == key(b); }),
                fonts.end());
    return fonts;
}

// fontconfig's ordered substitutes for a family: the installed families it would use in its place.
std::vector<std::string> substitutes(std::string_view family, const StyleRequest& style) {
    std::lock_guard lock(fontconfig_mutex());
    std::vector<std::string> out;
    FcPattern* pattern = FcPatternCreate();
    const std::string name(family);
    if (!name.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(style.weight));
    FcPatternAddInteger(pattern, FC_SLANT, style.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitution steps have to come before the sort: they add the configured aliases and
    // the defaults that FcFontSort matches against.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse keeps fonts that add no new characters to those before them. A family can therefore
    // appear several times, and some may not be in system_font_list at all; the caller passes over
    // those.
    FcFontSet* set = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    if (set) {
        for (int i = 0; i < set->nfont; ++i)
            out.push_back(pattern_string(set->fonts[i], FC_FAMILY));
        FcFontSetDestroy(set);
    }
    FcPatternDestroy(pattern);
    return out;
}

// Faces of each family, by every lower-case family name of a face.
const std::map<std::string, std::vector<const SystemFont*>>& families() {
    static const std::map<std::string, std::vector<const SystemFont*>> index = [] {
        std::map<std::string, std::vector<const SystemFont*>> m;
        for (const SystemFont& f : system_font_list()) {
            m[lower(f.family)].push_back(&f);
            for (const std::string& other : f.other_families)
                m[lower(other)].push_back(&f);
        }
        return m;
    }();
    return index;
}

// Tells whether something the request asked for is missing from the face. Weights less than 100
// apart count as met: 650 serves a request for 700, 600 does not.
bool lacks_style(const SystemFont& f, const StyleRequest& style) {
    return (style.weight_asked && std::abs(f.weight - style.weight) >= 100) ||
           (style.width_asked && f.width != style.width_class) || (style.italic && !f.italic);
}

// Compares weight first, then width, then slant, so an upright face of the right weight beats an
// italic one 100 away even when italic is asked. Null when no face has the family name; of wholly
// equal faces the first in the list wins.
const SystemFont* nearest_face(std::string_view family, const StyleRequest& style) {
    const auto it = families().find(lower(family));
    if (it == families().end())
        return nullptr;
    const SystemFont* best = nullptr;
    std::tuple<int, int, int, int> best_key{};
    for (const SystemFont* f : it->second) {
        // On equal distance the heavier face wins for bold requests, the lighter one otherwise.
        const int weight_distance = std::abs(f->weight - style.weight);
        // Asked for 700 with 600 and 800 at hand, 800 gets side 0 and wins; asked for 400 with 300
        // and 500, 300 does.
        const int weight_side = (f->weight > style.weight) == (style.weight >= 500) ? 0 : 1;
        const auto key = std::make_tuple(weight_distance, weight_side, std::abs(f->width - style.width_class),
                                         f->italic == style.italic ? 0 : 1);
        if (!best || key < best_key) {
            best = f;
            best_key = key;
        }
    }
    return best;
}

} // namespace

const std::vector<SystemFont>& system_font_list() {
    static const std::vector<SystemFont> fonts = read_fonts();
    return fonts;
}

// Unpacks the weight from bits 20 to 31, the width class from bits 8 to 11 and italic from bit 0;
// a zero weight or width means not asked. 0x2BC00501 gives weight 700, width 5 and italic, with
// width_asked false.
StyleRequest style_request(std::uint32_t style_flags) {
    StyleRequest r;
    const int weight = static_cast<int>(style_flags >> 20);
    const int width = static_cast<int>((style_flags >> 8) & 0xF);
    r.weight = weight == 0 ? 400 : std::clamp(weight, 100, 1000);
    r.width_class = width == 0 ? 5 : std::clamp(width, 1, 9);
    r.italic = (style_flags & 1) != 0;
    r.weight_asked = weight != 0;
    // Normal width is what every tool asks for when it asks for nothing else.
    r.width_asked = width != 0 && width != 5;
    return r;
}

// Needs width_class within 1 to 9 and weight within 100 to 1000, as style_request leaves them,
// since both index the tables. Width 3, weight 700 and italic give "Condensed Bold Italic"; weight
// 650 gives "weight 650".
std::string style_words(const StyleRequest& style) {
    static const char* const widths[] = {
        "UltraCondensed", "ExtraCondensed", "Condensed",     "SemiCondensed", "",
        "SemiExpanded",   "Expanded",       "ExtraExpanded", "UltraExpanded"};
    static const char* const weights[] = {"Thin",     "ExtraLight", "Light",     "Regular", "Medium",
                                          "DemiBold", "Bold",       "ExtraBold", "Black",   "UltraBlack"};
    std::string out;
    const auto add = [&out](const std::string& word) { out += (out.empty() ? "" : " ") + word; };
    if (style.width_asked)
        add(widths[style.width_class - 1]);
    if (style.weight_asked && style.weight != 400)
        add(style.weight % 100 == 0 ? weights[style.weight / 100 - 1]
                                    : "weight " + std::to_string(style.weight));
    if (style.italic)
        add("Italic");
    return out.empty() ? "Regular" : out;
}

// With other_family set, the named family serves only as a hint for substitutes and is never the
// answer itself. Gives font_not_found with the family name when no substitute is in the list.
Result<FaceChoice> select_face(std::string_view family, const StyleRequest& style, bool other_family) {
    FaceChoice choice;
    if (!family.empty() && !other_family)
        choice.font = nearest_face(family, style);
    if (choice.font) {
        choice.other_style = lacks_style(*choice.font, style);
        return choice;
    }

    static const std::string general_default = [] {
        const std::vector<std::string> list = substitutes("", StyleRequest{});
        return list.empty() ? std::string() : list.front();
    }();
    // Asking fontconfig takes long, and writers select the same fonts for every record.
    static std::mutex cache_mutex;
    static std::map<std::tuple<std::string, int, int, bool, bool>, FaceChoice> cache;
    // The weight_asked and width_asked flags can stay out of the key, as neither substitutes nor
    // nearest_face reads them.
    const auto key =
        std::make_tuple(lower(family), style.weight, style.width_class, style.italic, other_family);
    {
        std::lock_guard lock(cache_mutex);
        if (auto it = cache.find(key); it != cache.end())
            return it->second;
    }
    // The cache lock is released before this slow step. Two threads may work out the same request
    // at once; emplace then keeps the first entry.
    for (const std::string& candidate : substitutes(family, style)) {
        if (other_family && same_family(candidate, family))
            continue;
        if (const SystemFont* f = nearest_face(candidate, style)) {
            choice.font = f;
            choice.substituted = true;
            // Marks a choice that says nothing about the family asked for: it is the one
            // fontconfig gives first when no family is named.
            choice.general_fallback = family.empty() || same_family(candidate, general_default);
            std::lock_guard lock(cache_mutex);
            cache.emplace(key, choice);
            return choice;
        }
    }
    return Status(Code::font_not_found, std::string(family));
}

} // namespace pdf
