/*
 * Turns Tamil text into TAM bytes or TACE16 characters in one left-to-right walk. Both walks take
 * NFC code points from prepared() and look them up through index(), whose row numbers select
 * entries in the parallel tables of tamil_encoding_tables(). A step looks ahead for a cluster or a
 * vowel sign, writes the codes and moves on by the code points it used. The order of the branches
 * matters, since a cluster starts with a code point that also has a row of its own. progress_steps
 * can end a walk early, which leaves a partial result.
 */
#include "tamil/tamil_convert.h"

#include "tamil/tamil_tables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace mergix {

namespace {

constexpr char32_t visarga = 0x0B83;
constexpr char32_t ka = 0x0B95;
constexpr char32_t virama = 0x0BCD;
constexpr char32_t ssa = 0x0BB7;
constexpr char32_t sa = 0x0BB8;
constexpr char32_t sha = 0x0BB6;
constexpr char32_t ra = 0x0BB0;
constexpr char32_t sign_ii = 0x0BC0;
// These are rows of tau_gv and must change together with that table: row 5 is ஶ, and row 4 carries
// the codes of க்ஷ.
constexpr int sha_row = 5;
constexpr int kssa_row = 4;

// The table rows of every code point of the Tamil block and of the first 256 code points, found once with
// find_row so that each lookup of the walk is one index.
struct tamil_index {
    static constexpr char32_t block = 0x0B80;
    std::array<std::int8_t, 128> vowel{}, consonant{}, grantha{}, sign{}, symbol{};
    std::array<std::int16_t, 256> pass{};

    explicit tamil_index(const tamil_tables& t) {
        for (char32_t i = 0; i < 128; ++i) {
            vowel[i] = std::int8_t(find_row(t.tau_uv, block + i));
            consonant[i] = std::int8_t(find_row(t.tau_cv, block + i));
            grantha[i] = std::int8_t(find_row(t.tau_gv, block + i));
            sign[i] = std::int8_t(find_row(t.tau_mv, block + i));
            symbol[i] = std::int8_t(find_row(t.tau_sv, block + i));
        }
        for (int c = 0; c < 256; ++c) {
            pass[c] = std::int16_t(find_row(t.tau_p, c));
        }
    }

    // The range test guards the unsigned subtraction, which would wrap for a character below
    // U+0B80. க (U+0B95) reads entry 21, which holds consonant row 0.
    static int in_block(const std::array<std::int8_t, 128>& rows, char32_t c) {
        return c >= block && c < block + 128 ? rows[c - block] : -1;
    }
    int vowel_row(char32_t c) const { return in_block(vowel, c); }
    int consonant_row(char32_t c) const { return in_block(consonant, c); }
    int grantha_row(char32_t c) const { return in_block(grantha, c); }
    int symbol_row(char32_t c) const { return in_block(symbol, c); }
    // A position past the end is allowed, so a letter that ends the text gets -1, just like a
    // letter with no sign after it. Row 1 never comes back, because tau_mv holds -1 there.
    int sign_row(const std::u32string& s, std::size_t pos) const {
        return pos < s.size() ? in_block(sign, s[pos]) : -1;
    }
};

const tamil_index& index() {
    static const tamil_index i(tamil_encoding_tables());
    return i;
}

// The input in NFC. Qt normalises a long text in time that grows faster than its length, so the text goes
// in chunks that end in white space: no character composes with a white-space character before it, and no
// combining mark moves across one, so the chunks normalise as the whole text would.
QString normalised(QStringView input) {
    constexpr qsizetype chunk = 4096;
    if (input.size() <= chunk) {
        return input.toString().normalized(QString::NormalizationForm_C);
    }
    QString out;
    out.reserve(input.size());
    qsizetype start = 0;
    while (start < input.size()) {
        qsizetype end = std::min(start + chunk, input.size());
        // A chunk is cut only just after white space. If the 4096th character is a letter and the
        // next space is the 4100th, the first chunk takes 4100 characters; a rest without white
        // space becomes one last chunk.
        while (end < input.size() &&
               !(input.at(end - 1) == QLatin1Char(' ') || input.at(end - 1) == QLatin1Char('\n') ||
                 input.at(end - 1) == QLatin1Char('\r') || input.at(end - 1) == QLatin1Char('\t'))) {
            ++end;
        }
        out += input.sliced(start, end - start).toString().normalized(QString::NormalizationForm_C);
        start = end;
    }
    return out;
}

// The input as code points, NFC, without a leading byte-order mark when asked.
std::u32string prepared(QStringView input, bool skip_bom) {
    // The mark goes before anything is counted, so the first character after it has position 1.
    // U+FFFE is the mark read with its two bytes swapped.
    if (skip_bom && !input.isEmpty() && (input.front() == QChar(0xFEFF) || input.front() == QChar(0xFFFE))) {
        input = input.mid(1);
    }
    const QString normal = normalised(input);
    std::u32string s;
    s.reserve(std::size_t(normal.size()));
    for (qsizetype i = 0; i < normal.size(); ++i) {
        const QChar c = normal.at(i);
        if (c.isHighSurrogate() && i + 1 < normal.size() && normal.at(i + 1).isLowSurrogate()) {
            s.push_back(QChar::surrogateToUcs4(c, normal.at(++i)));
        } else {
            s.push_back(c.unicode());
        }
    }
    return s;
}

// Reports about a hundred times a run, and every step of a text shorter than a hundred characters; false
// when the conversion is to stop.
class progress_steps {
public:
    progress_steps(const convert_progress& progress, std::size_t total)
        : progress_(progress), total_(total), step_(total / 100) {}
    // A total of 250 gives a step of 2; a step of 0 is tested first, so nothing is divided by it.
    // A walk that uses several code points at once can jump over a report, and a request to stop
    // is noticed only at a report.
    bool at(std::size_t done) {
        if (progress_ && (step_ == 0 || done % step_ == 0)) {
            return progress_(qsizetype(done), qsizetype(total_));
        }
        return true;
    }

private:
    const convert_progress& progress_;
    std::size_t total_;
    std::size_t step_;
};

// Matches the four code points of ஸ்ரீ or ஶ்ரீ. The walks ask this before they look up the grantha
// row, or the first letter would be written with its virama as an ordinary pair.
bool sri_at(const std::u32string& s, std::size_t i) {
    return (s[i] == sa || s[i] == sha) && i + 3 < s.size() && s[i + 1] == virama && s[i + 2] == ra &&
           s[i + 3] == sign_ii;
}

bool kssa_at(const std::u32string& s, std::size_t i) {
    return s[i] == ka && i + 2 < s.size() && s[i + 1] == virama && s[i + 2] == ssa;
}

// The glyphs of a letter with the sign of row `j`: the glyph for the letter alone is `base`; the letter's
// ligatures with the virama, I, II, U and UU are given, or -1 where the sign follows as a glyph of its own.
struct letter_forms {
    std::int64_t base, with_virama, with_i, with_ii, with_u, with_uu;
};

// Writes the glyphs in the order they stand on the line, so a sign drawn on the left comes out
// before its letter, though Unicode stores it after. கொ has base 232 and sign row 10 and gives
// 170, 232, 163. Callers write a letter without a sign themselves.
void write_form(QByteArray& out, const letter_forms& f, int j) {
    auto put = [&out](std::int64_t code) { out.append(char(code)); };
    switch (j) {
    case 0:
        put(f.with_virama);
        break;
    case 2:
        put(f.base), put(163);
        break;
    case 3:
        put(f.with_i);
        break;
    case 4:
        put(f.with_ii);
        break;
    case 5:
        // Grantha letters have no ligature here: ஜு gives 252 and 167, while கு is the single
        // glyph 176.
        f.with_u >= 0 ? put(f.with_u) : (put(f.base), put(167));
        break;
    case 6:
        f.with_uu >= 0 ? put(f.with_uu) : (put(f.base), put(168));
        break;
    case 7:
        put(170), put(f.base);
        break;
    case 8:
        put(171), put(f.base);
        break;
    case 9:
        put(172), put(f.base);
        break;
    case 10:
        put(170), put(f.base), put(163);
        break;
    case 11:
        put(171), put(f.base), put(163);
        break;
    case 12:
        put(170), put(f.base), put(247);
        break;
    default:
        break;
    }
}

// g must be 0 to 4. The ligature tables have five rows, so row 5 (ஶ) would read past their end;
// tau_tam handles that letter before it calls this.
letter_forms grantha_forms(const tamil_tables& t, int g) {
    return {t.tam_g[g], t.tam_gm[g], t.tam_gi[g], t.tam_gii[g], -1, -1};
}

// The codes of the five punctuation marks that differ between the two code pages, and of the bullet, which
// the TAM fonts draw at the middle dot's place (the bullet of either code page); 0 for other characters.
int punctuation_code(char32_t c, tam_punctuation p) {
    const bool mac = p == tam_punctuation::mac_roman;
    switch (c) {
    case 0x00B7:
    case 0x2022:
        return mac ? 165 : 149;
    case 0x2018:
        return mac ? 212 : 145;
    case 0x2019:
        return mac ? 213 : 146;
    case 0x201C:
        return mac ? 210 : 147;
    case 0x201D:
        return mac ? 211 : 148;
    default:
        return 0;
    }
}

int tau_p_row(const tamil_tables& t, char32_t c) {
    if (c < 256) {
        return index().pass[c];
    }
    return c <= 0xFFFF ? find_row(t.tau_p, std::int64_t(c)) : -1;
}

} // namespace

tam_punctuation punctuation_for(const QString& out_file_encoding) {
    return out_file_encoding.compare(QLatin1String("MacRoman"), Qt::CaseInsensitive) == 0
               ? tam_punctuation::mac_roman
               : tam_punctuation::windows_latin1;
}

// Each branch moves i on by at least one code point, so the walk ends. Because NFC has joined the
// two-part signs, looking at one code point after a letter is enough to find its whole sign.
tam_conversion tau_tam(QStringView input, bool skip_bom, tam_punctuation punctuation,
                       const convert_progress& progress) {
    const tamil_tables& t = tamil_encoding_tables();
    const tamil_index& x = index();
    const std::u32string s = prepared(input, skip_bom);
    const std::size_t n = s.size();
    tam_conversion r;
    r.bytes.reserve(qsizetype(n));
    // Index 0 is reported as position 1, which leaves 0 free to mean that nothing was unknown.
    auto unknown = [&r](std::size_t at) {
        r.bytes.append(tam_replacement);
        if (r.unknown++ == 0) {
            r.first_unknown = qsizetype(at) + 1;
        }
    };
    progress_steps steps(progress, n);
    std::size_t i = 0;
    while (i < n && steps.at(i)) {
        const char32_t c = s[i];
        if (c == visarga) {
            r.bytes.append(char(231));
            i += 1;
        } else if (const int v = x.vowel_row(c); v >= 0) {
            r.bytes.append(char(t.tam_v[v]));
            // ஔ is drawn as the glyph of ஒ and a second glyph, so row 11 of tam_v repeats the 229
            // of row 9 and 247 is added here.
            if (v == 11) {
                r.bytes.append(char(247));
            }
            i += 1;
        } else if (const int k = x.consonant_row(c); k >= 0) {
            // The cluster is tested before the plain consonant, or க and its virama would be
            // written as 130. Its sign stands three places on: க்ஷி uses four code points and
            // gives the one byte 86.
            if (kssa_at(s, i)) {
                if (const int j = x.sign_row(s, i + 3); j >= 0) {
                    write_form(r.bytes, grantha_forms(t, kssa_row), j);
                    i += 4;
                } else {
                    r.bytes.append(char(t.tam_g[kssa_row]));
                    i += 3;
                }
            } else if (const int j = x.sign_row(s, i + 1); j >= 0) {
                write_form(r.bytes,
                           {t.tam_c[k], t.tam_m[k], t.tam_i[k], t.tam_ii[k], t.tam_u[k], t.tam_uu[k]}, j);
                i += 2;
            } else {
                r.bytes.append(char(t.tam_c[k]));
                i += 1;
            }
        } else if (sri_at(s, i)) {
            r.bytes.append(char(255));
            i += 4;
        } else if (const int g = x.grantha_row(c); g >= 0) {
            const int j = x.sign_row(s, i + 1);
            if (g == sha_row) {
                unknown(i); // TAM has no glyph for ஶ; its sign goes with it
            } else if (j >= 0) {
                write_form(r.bytes, grantha_forms(t, g), j);
            } else {
                r.bytes.append(char(t.tam_g[g]));
            }
            i += j >= 0 ? 2 : 1;
        } else if (const int j = x.sign_row(s, i); j >= 0) {
            // A sign with no letter before it: its own glyph, the two-part signs as their two glyphs.
            switch (j) {
            case 10:
                r.bytes.append(char(170)).append(char(163));
                break;
            case 11:
                r.bytes.append(char(171)).append(char(163));
                break;
            case 12:
                r.bytes.append(char(170)).append(char(247));
                break;
            default:
                // tam_vm holds 0 for rows 10 to 12, which is why the cases above write those
                // signs.
                r.bytes.append(char(t.tam_vm[j]));
                break;
            }
            i += 1;
        } else if (const int sym = x.symbol_row(c); sym >= 0) {
            r.bytes.append(char(t.tam_s[sym]));
            i += 1;
        } else if (const int code = punctuation_code(c, punctuation); code != 0) {
            // This comes before tau_p_row because tau_p lists the same characters, and its first
            // match would give the left single quote 145 even for Mac OS Roman, which needs 212.
            r.bytes.append(char(code));
            i += 1;
        } else if (const int p = tau_p_row(t, c); p >= 0) {
            r.bytes.append(char(t.tam_p[p]));
            i += 1;
        } else {
            // Latin letters have no row in tau_p and keep their code as the byte, so A stays 65. A
            // character from U+0100 up does not fit a byte and is counted as unknown.
            if (c < 256) {
                r.bytes.append(char(c));
            } else {
                unknown(i);
            }
            i += 1;
        }
    }
    return r;
}

// Builds a letter's code from its row prefix and the sign row as the last hexadecimal digit. With
// prefix E21, க் is E210, க without a sign is E211 and கி is E213. Symbols, signs without a letter
// and all other characters are copied unchanged, so there is no count of unknown ones.
QString tau_tac(QStringView input, bool skip_bom, const convert_progress& progress) {
    const tamil_tables& t = tamil_encoding_tables();
    const tamil_index& x = index();
    static const auto prefixes = [](const QStringList& texts) {
        std::vector<char16_t> values;
        for (const QString& text : texts) {
            values.push_back(char16_t(text.toUInt(nullptr, 16)));
        }
        return values;
    };
    static const std::vector<char16_t> consonant_prefix = prefixes(t.tac_c);
    static const std::vector<char16_t> grantha_prefix = prefixes(t.tac_g);
    const std::u32string s = prepared(input, skip_bom);
    const std::size_t n = s.size();
    QString out;
    out.reserve(qsizetype(n));
    auto code = [&out](char16_t prefix, int j) { out.append(QChar(char16_t(prefix << 4 | j))); };
    progress_steps steps(progress, n);
    std::size_t i = 0;
    while (i < n && steps.at(i)) {
        const char32_t c = s[i];
        if (c == visarga) {
            out.append(QChar(0xE20D));
            i += 1;
        } else if (const int v = x.vowel_row(c); v >= 0) {
            out.append(QChar(char16_t(t.tac_u[v].toUInt(nullptr, 16))));
            i += 1;
        } else if (const int k = x.consonant_row(c); k >= 0) {
            if (kssa_at(s, i)) {
                const int j = x.sign_row(s, i + 3);
                code(grantha_prefix[kssa_row], j >= 0 ? j : 1);
                i += j >= 0 ? 4 : 3;
            } else {
                const int j = x.sign_row(s, i + 1);
                code(consonant_prefix[k], j >= 0 ? j : 1);
                i += j >= 0 ? 2 : 1;
            }
        } else if (sri_at(s, i)) {
            // Place 13 in the row of க்ஷ, whose sign forms end at E38C.
            out.append(QChar(0xE38D));
            i += 4;
        } else if (const int g = x.grantha_row(c); g >= 0) {
            const int j = x.sign_row(s, i + 1);
            code(grantha_prefix[g], j >= 0 ? j : 1);
            i += j >= 0 ? 2 : 1;
        } else {
            if (c <= 0xFFFF) {
                out.append(QChar(char16_t(c)));
            } else {
                out.append(QChar::highSurrogate(c)).append(QChar::lowSurrogate(c));
            }
            i += 1;
        }
    }
    return out;
}

// A digit's row in hex_char is its value, and letter case is ignored. For 0b95 the code grows
// through 0, 11, 185 and 2965, which is U+0B95. Four digits reach at most FFFF, so one QChar holds
// the result.
QChar bit16(QStringView digits) {
    const QStringList& hex = tamil_encoding_tables().hex_char;
    if (digits.size() != 4) {
        return QChar(QChar::ReplacementCharacter);
    }
    int code = 0;
    for (const QChar d : digits) {
        const int value = find_row(hex, QString(d));
        if (value < 0) {
            return QChar(QChar::ReplacementCharacter);
        }
        code = code * 16 + value;
    }
    return QChar(char16_t(code));
}

} // namespace mergix
