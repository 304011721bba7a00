// The font registry, face choice, metrics and subset embedding, checked against FreeType and poppler's tools.
#include "pdf/document.h"
#include "pdf/internal/font_embed.h"
#include "pdf/internal/font_registry.h"
#include "pdf/internal/font_set.h"
#include "pdf_tools.h"
#include "support/test_paths.h"
#include "text_pdf_writer.h"

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdio>
#include <filesystem>
#include <hb.h>
#include <random>
#include <regex>
#include <set>
#include <sstream>

namespace {

pdf::FontFace* select(pdf::FontSet& fonts, const std::string& family, std::uint32_t flags) {
    pdf::Result<pdf::FontFace*> f = fonts.select(family, flags);
    EXPECT_TRUE(f.ok()) << family << ": " << f.status.message();
    return f.value;
}

// A face whose licence allows no embedding (OS/2 fsType), which the engine refuses by name.
bool licence_forbids_embedding(const std::string& file, int index) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    bool forbids = false;
    if (FT_New_Face(library, file.c_str(), index, &face) == 0) {
        forbids = (FT_Get_FSType_Flags(face) &
                   (FT_FSTYPE_RESTRICTED_LICENSE_EMBEDDING | FT_FSTYPE_BITMAP_EMBEDDING_ONLY)) != 0;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return forbids;
}

// Folded without the locale, as the list is sorted: under tr_TR the C library folds "I" to no "i".
std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

TEST(FontRegistry, ListIsSortedAndEveryFamilySelectable) {
    const auto& fonts = pdf::system_font_list();
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(&fonts, &pdf::system_font_list());
    for (size_t i = 1; i < fonts.size(); ++i) {
        const auto& a = fonts[i - 1];
        const auto& b = fonts[i];
        EXPECT_LE(std::make_tuple(lower(a.family), a.weight, a.width, a.italic),
                  std::make_tuple(lower(b.family), b.weight, b.width, b.italic));
    }
    pdf::FontSet set;
    for (const auto& f : fonts) {
        pdf::Result<pdf::FontFace*> face = set.select(f.family, 0);
        if (licence_forbids_embedding(f.file, f.face_index)) {
            EXPECT_EQ(face.status.code, pdf::Code::font_not_embeddable) << f.family;
            continue;
        }
        ASSERT_TRUE(face.ok()) << f.family << ": " << face.status.message();
        EXPECT_EQ(face.status.code, pdf::Code::ok) << f.family;
        EXPECT_TRUE(lower(face.value->source().family) == lower(f.family));
    }
}

TEST(FontEmbedding, EveryInstalledFaceEmbeds) {
    mergix_test::TextPdfWriter writer;
    std::string content;
    int count = 0;
    for (const auto& f : pdf::system_font_list()) {
        if (licence_forbids_embedding(f.file, f.face_index))
            continue;
        pdf::Result<pdf::FontFace*> face = writer.fonts.face(f);
        ASSERT_TRUE(face.ok()) << f.file;
        content += writer.text_line(face.value, 6, 20 + 190 * (count % 3), 830 - 7 * (count / 3), "Abc 123");
        ++count;
    }
    const std::string path = mergix_test::output_path("font_every_face.pdf");
    ASSERT_TRUE(writer.finish(path, content).ok());
    EXPECT_EQ(pdftest::output_of("qpdf --check '" + path + "' >/dev/null 2>&1; echo $?"), "0\n");
    std::istringstream table(pdftest::output_of("pdffonts '" + path + "'"));
    std::string row;
    int rows = 0;
    while (std::getline(table, row)) {
        if (row.rfind("name", 0) == 0 || row.rfind("----", 0) == 0)
            continue;
        EXPECT_NE(row.find("Identity-H       yes yes yes"), std::string::npos) << row;
        ++rows;
    }
    EXPECT_EQ(rows, count);
    // Poppler renders every face without a complaint.
    EXPECT_EQ(pdftest::output_of("pdftoppm -r 20 -png '" + path + "' '" + path + "-render' 2>&1"), "");
}

TEST(FontRegistry, StyleFlagsChooseTheMatchingFace) {
    struct Case {
        const char* family;
        std::uint32_t flags;
        const char* postscript;
    };
    const Case cases[] = {
        {"DejaVu Sans", 0, "DejaVuSans"},
        {"dejavu sans", 1280, "DejaVuSans"},
        {"DejaVu Sans", 0x19000000, "DejaVuSans"},
        {"DejaVu Sans", 0x2BC00000, "DejaVuSans-Bold"},
        {"DejaVu Sans", 1, "DejaVuSans-Oblique"},
        {"DejaVu Sans", 0x2BC00001, "DejaVuSans-BoldOblique"},
        {"DejaVu Sans", 0x300, "DejaVuSansCondensed"},
        {"Liberation Serif", 0x2BC00000, "LiberationSerif-Bold"},
        {"Liberation Serif", 0x2BC00001, "LiberationSerif-BoldItalic"},
        {"Liberation Sans", 1, "LiberationSans-Italic"},
        {"Liberation Mono", 0x38400000, "LiberationMono-Bold"},
    };
    pdf::FontSet set;
    for (const Case& c : cases) {
        pdf::FontFace* f = select(set, c.family, c.flags);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->postscript_name(), c.postscript) << c.family << " " << c.flags;
    }
}

TEST(FontRegistry, MissingFamiliesFallBackVisibly) {
    pdf::FontSet set;
    struct Case {
        const char* family;
        std::vector<std::string> allowed;
    };
    const Case cases[] = {
        {"Helvetica", {"Nimbus Sans", "Liberation Sans"}},
        {"Arial", {"Liberation Sans", "Nimbus Sans"}},
        {"Courier", {"Nimbus Mono PS", "Liberation Mono"}},
        {"Times", {"Nimbus Roman", "Liberation Serif"}},
        {"Times New Roman", {"Liberation Serif", "Nimbus Roman"}},
    };
    for (const Case& c : cases) {
        for (std::uint32_t flags : {0u, 0x2BC00001u}) {
            pdf::Result<pdf::FontFace*> f = set.select(c.family, flags);
            ASSERT_TRUE(f.ok()) << c.family;
            EXPECT_EQ(f.status.code, pdf::Code::substituted);
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), f.status.detail), c.allowed.end())
                << c.family << " -> " << f.status.detail;
            EXPECT_EQ(f.value->source().weight >= 700, flags != 0) << c.family;
            EXPECT_EQ(f.value->source().italic, flags != 0) << c.family;
        }
    }
    pdf::Result<pdf::FontFace*> unknown = set.select("No Such Family 42", 0);
    ASSERT_TRUE(unknown.ok());
    EXPECT_EQ(unknown.status.code, pdf::Code::substituted);
    EXPECT_FALSE(unknown.status.detail.empty());
    EXPECT_EQ(set.select("No Such Family 42", 0, false).status.code, pdf::Code::font_not_found);
    EXPECT_EQ(set.select("Helvetica", 0, false).status.code, pdf::Code::substituted);
}

// A document asked for fonts again and again, in turns, gives each time what a document asked once gives:
// the same status, handle and widths (the selection a writer asks for again is remembered, not taken
// from the selection before it).
TEST(FontRegistry, SelectionsAskedAgainGiveWhatTheFirstGave) {
    struct Ask {
        const char* family;
        std::uint32_t flags;
        double size;
    };
    const Ask asks[] = {
        {"DejaVu Sans", 0x2BC00000, 11},
        {"DejaVu Sans", 0x2BC00000, 11},
        {"DejaVu Sans", 0, 9},
        {"DejaVu Sans", 0, 9},
        {"DejaVu Sans", 0x2BC00000, 7},
        {"dejavu sans", 0x2BC00000, 7},
        {"Helvetica", 0, 9},
        {"Helvetica", 0, 12},
        {"No Such Family 42", 1, 9},
        {"DejaVu Sans", 0x2BC00010, 9},
        {"DejaVu Sans", 0x2BC00000, 9},
        {"DejaVu Sans", 0, -1},
        {"DejaVu Sans", 0, 10},
        {"Liberation Mono", 0, 10},
        {"DejaVu Sans", 0, 10},
    };
    pdf::Document turns;
    std::vector<int> handles;
    for (const Ask& a : asks) {
        SCOPED_TRACE(std::string(a.family) + " " + std::to_string(a.flags) + " " + std::to_string(a.size));
        pdf::Document once;
        const pdf::Result<pdf::Font> want = once.set_font(a.family, a.flags, a.size);
        const pdf::Result<pdf::Font> got = turns.set_font(a.family, a.flags, a.size);
        EXPECT_EQ(got.status.code, want.status.code);
        EXPECT_EQ(got.status.detail, want.status.detail);
        if (!want.ok()) {
            continue;
        }
        // Handles count the faces met in turn: the same face always gets the same one.
        EXPECT_EQ(turns.test_glyphs(got.value, "A"), -1);
        EXPECT_EQ(turns.text_width("Ann Lee").value, once.text_width("Ann Lee").value);
        EXPECT_EQ(turns.ascent(), once.ascent());
        handles.push_back(got.value.id);
    }
    EXPECT_EQ(handles.front(), handles[1]);
    EXPECT_EQ(handles[1], handles[4]);
    EXPECT_NE(handles[1], handles[2]);
    EXPECT_EQ(handles[2], handles.back());
}

// Advance sum and vertical metrics read with FreeType itself, in font units.
struct FreeTypeFacts {
    long advance = 0;
    int ascender = 0;
    int descender = 0;
    int units_per_em = 0;
};

FreeTypeFacts freetype_facts(const pdf::SystemFont& font, std::u32string_view text) {
    FreeTypeFacts facts;
    FT_Library lib;
    FT_Face face;
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    EXPECT_EQ(FT_New_Face(lib, font.file.c_str(), font.face_index, &face), 0);
    for (char32_t c : text) {
        FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE);
        facts.advance += face->glyph->advance.x;
    }
    facts.ascender = face->ascender;
    facts.descender = face->descender;
    facts.units_per_em = face->units_per_EM;
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return facts;
}

TEST(FontMetrics, WidthsAreThePlainAdvancesAndMetricsFreeTypes) {
    pdf::FontSet set;
    const std::u32string text = U"Hello, World! AV To fi ffl àéîõü ß";
    for (const char* family : {"DejaVu Sans", "Liberation Serif", "Helvetica"}) {
        pdf::FontFace* f = select(set, family, 0);
        ASSERT_NE(f, nullptr);
        const FreeTypeFacts ft = freetype_facts(f->source(), text);
        const pdf::ShapedText shaped = f->shape(text);
        EXPECT_EQ(shaped.glyphs.size(), text.size()) << family; // no ligatures
        EXPECT_EQ(shaped.advance, ft.advance) << family;        // no kerning
        EXPECT_EQ(f->ascender(), ft.ascender);
        EXPECT_EQ(f->descender(), ft.descender);
        EXPECT_EQ(f->units_per_em(), ft.units_per_em);
    }
}

TEST(FontMetrics, ShapingMatchesHarfBuzzWithoutKerningAndLigatures) {
    pdf::FontSet set;
    struct Case {
        const char* family;
        const char* text;
    };
    const Case cases[] = {
        {"DejaVu Sans", "office affine AVATAR"},
        {"Liberation Serif", "Tr\u00e9fle, fjord"},
        {"Lohit Tamil", "\u0BA4\u0BAE\u0BBF\u0BB4\u0BCD \u0BAE\u0BCA\u0BB4\u0BBF \u0B95\u0BCA\u0B9F\u0BC1"},
    };
    for (const Case& c : cases) {
        pdf::FontFace* f = select(set, c.family, 0);
        ASSERT_NE(f, nullptr);
        std::string text;
        for (const char* p = c.text; *p;) {
            if (p[0] == '\\' && p[1] == 'u') {
                text += pdf::encode_utf8(
                    std::u32string(1, static_cast<char32_t>(std::stoul(std::string(p + 2, 4), nullptr, 16))));
                p += 6;
            } else {
                text += *p++;
            }
        }
        const std::string expected =
            pdftest::output_of("LC_ALL=C.UTF-8 hb-shape --features=-kern,-liga,-clig,-dlig,-hlig "
                               "--no-glyph-names --no-clusters '" +
                               f->source().file + "' '" + text + "'");
        const pdf::ShapedText shaped = f->shape(pdf::decode_utf8(text));
        std::string ours = "[";
        for (const pdf::ShapedGlyph& g : shaped.glyphs) {
            if (ours.size() > 1)
                ours += "|";
            ours += std::to_string(g.gid);
            if (g.x_offset || g.y_offset)
                ours += "@" + std::to_string(g.x_offset) + "," + std::to_string(g.y_offset);
            ours += "+" + std::to_string(g.advance);
        }
        ours += "]\n";
        EXPECT_EQ(ours, expected) << c.family;
    }
}

// Harfbuzz's own shaping of `text` as the engine asks for it (characters that draw nothing get no glyph),
// written as the engine's glyphs.
std::string harfbuzz_glyphs(hb_font_t* font, const std::u32string& text) {
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_set_flags(buf, HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES);
    hb_buffer_add_utf32(buf, reinterpret_cast<const std::uint32_t*>(text.data()),
                        static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buf);
    std::vector<hb_feature_t> features;
    for (const char* name : {"-kern", "-liga", "-clig", "-dlig", "-hlig"}) {
        hb_feature_t f;
        hb_feature_from_string(name, -1, &f);
        features.push_back(f);
    }
    hb_shape(font, buf, features.data(), static_cast<unsigned>(features.size()));
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    std::ostringstream out;
    for (unsigned i = 0; i < count; ++i)
        out << info[i].codepoint << "@" << info[i].cluster << "+" << pos[i].x_advance << ","
            << pos[i].x_offset << "," << pos[i].y_offset << " ";
    hb_buffer_destroy(buf);
    return out.str();
}

std::string engine_glyphs(const pdf::ShapedText& shaped) {
    std::ostringstream out;
    for (const pdf::ShapedGlyph& g : shaped.glyphs)
        out << g.gid << "@" << g.first_char << "+" << g.advance << "," << g.x_offset << "," << g.y_offset
            << " ";
    return out.str();
}

// Latin text is shaped without harfbuzz where no lookup of the face can touch its characters: every
// installed face, and one whose rules change plain Latin letters, must still give exactly what harfbuzz
// gives, for each character alone, for words, and for random strings of letters, digits and punctuation.
TEST(FontMetrics, LatinTextShapesAsHarfBuzzDoesInEveryInstalledFace) {
    std::vector<std::u32string> texts = {U"Customer 12345",
                                         U"No. 000017",
                                         U"12 Harbour Street, Dock 7",
                                         U"office affine AVATAR",
                                         U"Tr\u00e9fle, fjord \u00c5ngstr\u00f6m",
                                         U"a\u0301 e\u0308",
                                         U"soft\u00adhyphen",
                                         U"\u0218tefan \u021a",
                                         U"i\u0307\u0301 j\u0301 \u012f\u0300 fij\u0308",
                                         U"Directrice g\u00e9n\u00e9rale, IJssel \u0133",
                                         U"kl lk mn nm gh hg uw wu bo ob",
                                         U"v\u0301 j\u0301 b\u0301"};
    for (char32_t c = 0x20; c < 0x250; ++c)
        if (c < 0x7f || c >= 0xa0)
            texts.emplace_back(1, c);
    std::mt19937 random(7);
    const std::u32string alphabet = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 "
                                    U".,;:-'\"!?()&/\u00e0\u00e9\u00df\u00f8\u0142";
    for (int i = 0; i < 1500; ++i) {
        std::u32string t;
        for (int n = 2 + static_cast<int>(random() % 10); n > 0; --n)
            t += alphabet[random() % alphabet.size()];
        texts.push_back(t);
    }
    for (const std::u32string t : {U"xy", U"qr", U"AV", U"VA", U"box yes", U"quarry", U"a e o"})
        texts.push_back(t);
    // A face of the fixtures whose rules touch x y, q r and A V, besides every installed face.
    pdf::SystemFont rules;
    rules.family = "Layout Rules Test";
    rules.file = mergix_test::fixture_path("fonts/layout_rules.ttf");
    std::vector<pdf::SystemFont> sources = {rules};
    sources.insert(sources.end(), pdf::system_font_list().begin(), pdf::system_font_list().end());
    std::set<std::pair<std::string, int>> seen;
    int faces = 0;
    for (const pdf::SystemFont& source : sources) {
        if (!seen.insert({source.file, source.face_index}).second)
            continue;
        pdf::Result<std::unique_ptr<pdf::FontFace>> face = pdf::FontFace::load(source);
        if (!face.ok())
            continue;
        ++faces;
        hb_blob_t* blob = hb_blob_create_from_file(source.file.c_str());
        hb_face_t* hb_face = hb_face_create(blob, static_cast<unsigned>(source.face_index));
        hb_font_t* font = hb_font_create(hb_face);
        const int upem = static_cast<int>(hb_face_get_upem(hb_face));
        hb_font_set_scale(font, upem, upem);
        int differ = 0;
        std::vector<std::string> expected;
        for (const std::u32string& text : texts) {
            expected.push_back(harfbuzz_glyphs(font, text));
            const std::string ours = engine_glyphs(face.value->shape(text));
            if (ours != expected.back() && ++differ <= 3)
                ADD_FAILURE() << source.file << " #" << source.face_index << " '" << pdf::encode_utf8(text)
                              << "': " << ours << "instead of " << expected.back();
        }
        // Shaped again, the last first: the texts the face still keeps come from what it kept, the rest
        // are shaped anew, and each text also right after another: all as harfbuzz gives them.
        for (std::size_t i = texts.size(); i-- > 0;) {
            const std::size_t other = (i * 7919) % texts.size();
            for (const std::size_t k : {i, other, i}) {
                if (engine_glyphs(face.value->shape(texts[k])) != expected[k] && ++differ <= 3)
                    ADD_FAILURE() << source.file << " #" << source.face_index << " '"
                                  << pdf::encode_utf8(texts[k]) << "' shaped again differs";
            }
        }
        hb_font_destroy(font);
        hb_face_destroy(hb_face);
        hb_blob_destroy(blob);
    }
    EXPECT_GT(faces, 0);
}

// A soft-dotted letter loses its dot before a mark above (DejaVu's contextual rule), which no text of plain
// characters alone holds: such text with i and j is shaped without harfbuzz. A contextual rule that plain
// letters do meet (the fixture face has one of each form) still leaves its letter to harfbuzz, and so does
// a ligature's.
TEST(FontMetrics, LettersOnlyAMarkChangesShapeWithoutHarfBuzz) {
    pdf::SystemFont rules;
    rules.family = "Layout Rules Test";
    rules.file = mergix_test::fixture_path("fonts/layout_rules.ttf");
    pdf::Result<std::unique_ptr<pdf::FontFace>> fixture = pdf::FontFace::load(rules);
    ASSERT_TRUE(fixture.ok()) << fixture.status.message();
    const std::uint32_t* glyphs = fixture.value->plain_glyphs();
    // Contextual rules plain letters meet, by glyph, by class (b before any glyph of class 0) and by
    // coverage, chained and not, and a ligature's letters.
    for (const char32_t c : {U'k', U'm', U'b', U'g', U'u', U'q', U'x', U'y'})
        EXPECT_EQ(glyphs[c], 0u) << static_cast<char>(c);
    // Letters only a mark changes, by glyph (v) and by class (j), and those a rule only looks ahead to.
    for (const char32_t c : {U'v', U'j', U'l', U'n', U'r'})
        EXPECT_NE(glyphs[c], 0u) << static_cast<char>(c);

    pdf::FontSet fonts;
    for (const std::uint32_t flags : {0u, 0x2BC00000u}) { // regular, bold
        pdf::FontFace* face = select(fonts, "DejaVu Sans", flags);
        ASSERT_NE(face, nullptr);
        for (const char32_t c : {U'i', U'j', U'\u00ef', U'\u012f'})
            EXPECT_NE(face->plain_glyphs()[c], 0u)
                << face->source().file << " U+" << std::hex << static_cast<unsigned>(c);
    }
}

struct Word {
    std::string text;
    double x_min, y_min, x_max, y_max;
};

std::vector<Word> bbox_words(const std::string& pdf_path) {
    std::vector<Word> words;
    const std::string html = pdftest::output_of("pdftotext -bbox '" + pdf_path + "' -");
    const std::regex word_re(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word_re); it != std::sregex_iterator();
         ++it) {
        words.push_back(
            {(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    }
    return words;
}

TEST(FontEmbedding, SubsetsCopyOutAndAdvanceAsMeasured) {
    mergix_test::TextPdfWriter writer;
    struct Line {
        const char* family;
        const char* text;
        double x, y;
    };
    const Line lines[] = {
        {"DejaVu Sans", "Plain Latin text", 72, 760},
        {"Liberation Serif", "Grüße, Façade, Œuvre, déjà-vu", 72, 720},
        {"Helvetica", "Helvetica stands in", 100, 680},
        {"Lohit Tamil", "தமிழ் மொழி கொடு", 72, 640},
    };
    std::string content;
    std::vector<double> widths;
    const double size = 14;
    for (const Line& l : lines) {
        pdf::FontFace* f = select(writer.fonts, l.family, 0);
        ASSERT_NE(f, nullptr);
        content += writer.text_line(f, size, l.x, l.y, l.text);
        const pdf::ShapedText shaped = f->shape(pdf::decode_utf8(l.text));
        widths.push_back(shaped.advance * size / f->units_per_em());
    }
    const std::string path = mergix_test::output_path("font_embedding.pdf");
    ASSERT_TRUE(writer.finish(path, content).ok());

    EXPECT_EQ(pdftest::output_of("qpdf --check '" + path + "' >/dev/null 2>&1; echo $?"), "0\n");

    // Every font: Type 0 CID, Identity-H, embedded, subset, with a ToUnicode map.
    std::istringstream fonts(pdftest::output_of("pdffonts '" + path + "'"));
    std::string row;
    int rows = 0;
    const std::regex font_row(
        R"(^([A-Z]{6})\+(\S+)\s+(CID TrueType|CID Type 0C)\s+Identity-H\s+yes\s+yes\s+yes\s)");
    while (std::getline(fonts, row)) {
        if (row.rfind("name", 0) == 0 || row.rfind("----", 0) == 0)
            continue;
        EXPECT_TRUE(std::regex_search(row, font_row)) << row;
        ++rows;
    }
    EXPECT_EQ(rows, 4);

    const std::string text = pdftest::output_of("pdftotext -layout '" + path + "' -");
    for (const Line& l : lines)
        EXPECT_NE(text.find(l.text), std::string::npos) << l.text << "\n" << text;

    // Word boxes: the first word starts at x, the line ends at x + the measured width.
    const std::vector<Word> words = bbox_words(path);
    for (size_t i = 0; i < std::size(lines); ++i) {
        const std::string first = std::string(lines[i].text).substr(0, std::string(lines[i].text).find(' '));
        double x_min = 1e9, x_max = -1e9;
        bool found = false;
        for (const Word& w : words) {
            if (std::abs((842 - w.y_max) - lines[i].y) > 30 && std::abs((842 - w.y_min) - lines[i].y) > 30)
                continue;
            if (842 - w.y_min < lines[i].y - 8 || 842 - w.y_max > lines[i].y + 20)
                continue;
            x_min = std::min(x_min, w.x_min);
            x_max = std::max(x_max, w.x_max);
            found = true;
        }
        ASSERT_TRUE(found) << lines[i].text;
        EXPECT_NEAR(x_min, lines[i].x, 0.01) << lines[i].text;
        EXPECT_NEAR(x_max, lines[i].x + widths[i], 0.01) << lines[i].text;
    }
}

} // namespace

// The operators that show placed glyphs, exactly: a run of glyphs where they advance by their widths, an
// adjustment where one is moved by a hundredth of a thousandth of the size or more (a smaller drift is left),
// rises in and out of the array, and a run too long for one piece.
TEST(FontEmbedding, ShownGlyphsAdjustAndRiseExactly) {
    pdf::FontSet set;
    pdf::FontFace* f = select(set, "DejaVu Sans", 0);
    ASSERT_NE(f, nullptr);
    const double size = 10;
    const double w = f->pdf_width(36) * size / 1000.0; // the advance of glyph 36 at this size
    struct Case {
        std::vector<pdf::PlacedGlyph> glyphs;
        double base_rise;
        const char* expected;
    } cases[] = {
        {{{36, 0, 0}, {37, w, 0}}, 0, "[<00240025>] TJ\n"},
        {{{36, 0, 0}, {37, w + 0.000009, 0}}, 0, "[<00240025>] TJ\n"},
        {{{36, 0, 0}, {37, w + 0.5, 0}}, 0, "[<0024>-50<0025>] TJ\n"},
        {{{36, 0.25, 0}, {37, w + 0.25, 0}}, 0, "[-25<00240025>] TJ\n"},
        {{{36, 0, 0}, {36, w, 2}, {36, 2 * w, 0}}, 0, "[<0024>] TJ\n2 Ts\n[<0024>] TJ\n0 Ts\n[<0024>] TJ\n"},
        {{{36, 0, 3}}, 1, "4 Ts\n[<0024>] TJ\n1 Ts\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pdf::show_glyphs(*f, size, c.glyphs, c.base_rise), c.expected);
    }
    std::vector<pdf::PlacedGlyph> long_run;
    std::string codes;
    for (int i = 0; i < 100; ++i) {
        long_run.push_back({36, i * w, 0});
        codes += "0024";
    }
    EXPECT_EQ(pdf::show_glyphs(*f, size, long_run), "[<" + codes + ">] TJ\n");
}

// A face whose licence forbids subsetting (OS/2 fsType 0x0100: DejaVu Sans so marked in the test) is
// embedded whole, under its own name without a subset tag; it still copies out.
TEST(FontEmbedding, AFaceThatMayNotBeSubsetIsEmbeddedWhole) {
    std::string data = pdftest::read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_GT(data.size(), 12u);
    const auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(data[at]) << 8 |
                                     static_cast<unsigned char>(data[at + 1]));
    };
    const auto u32 = [&](std::size_t at) { return static_cast<std::size_t>(u16(at)) << 16 | u16(at + 2); };
    bool marked = false;
    for (unsigned i = 0; i < u16(4); ++i) {
        const std::size_t record = 12 + 16 * std::size_t{i};
        if (data.compare(record, 4, "OS/2") == 0) {
            const std::size_t fs_type = u32(record + 8) + 8;
            data[fs_type] = 0x01;
            data[fs_type + 1] = 0x00;
            marked = true;
        }
    }
    ASSERT_TRUE(marked);
    const std::string file = mergix_test::output_path("whole_only.ttf");
    std::ofstream(file, std::ios::binary) << data;
    pdf::SystemFont source;
    source.family = "Whole Only";
    source.file = file;
    mergix_test::TextPdfWriter writer;
    pdf::Result<pdf::FontFace*> face = writer.fonts.face(source);
    ASSERT_TRUE(face.ok()) << face.status.message();
    const std::string path = mergix_test::output_path("font_whole.pdf");
    ASSERT_TRUE(writer.finish(path, writer.text_line(face.value, 12, 72, 720, "Whole face")).ok());
    EXPECT_TRUE(pdftest::qpdf_clean(path));
    const std::string fonts = pdftest::output_of("pdffonts '" + path + "'");
    EXPECT_NE(fonts.find("DejaVuSans "), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("Identity-H       yes no  yes"), std::string::npos) << fonts;
    EXPECT_EQ(pdftest::page_text(path, 1), "Whole face");
    // Every glyph of the face is in the file: far more than the two words need.
    EXPECT_GT(std::filesystem::file_size(path), 300000u);
}
