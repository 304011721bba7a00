// The parallel tables that tie each Tamil letter to its code in Unicode, TAM and TACE16.
//
// Tables of one letter class are parallel: row i of the Unicode key table, of the TAM tables and of the
// TACE16 table of that class stand for the same letter. A lookup searches the key table from row 0 upward
// and takes the lowest row whose entry equals the code point (find_row); -1 means the character is not of
// that class. TAM entries are glyph codes (one byte each); TACE16 entries are lower-case hexadecimal texts,
// four digits for a whole code (`tac_u`) or a three-digit row prefix (`tac_c`, `tac_g`) completed by the
// digit of the vowel-sign row (`hex_char`).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace mergix {

struct tamil_tables {
    QStringList hex_char;

    // Vowels (12): அ U+0B85 to ஔ U+0B94.
    std::vector<std::int64_t> tau_uv, tam_v;
    QStringList tac_u;

    // Consonants (18), in the order க ங ச ஞ ட ண த ந ப ம ய ர ல வ ழ ள ற ன.
    std::vector<std::int64_t> tau_cv, tam_c, tam_m, tam_i, tam_ii, tam_u, tam_uu;
    QStringList tac_c;

    // Grantha letters (6): ஸ ஷ ஜ ஹ, the conjunct க்ஷ (held by the unassigned U+0B97), ஶ. The TAM ligature
    // tables have no row for ஶ.
    std::vector<std::int64_t> tau_gv, tam_g, tam_gm, tam_gi, tam_gii;
    QStringList tac_g;

    // Vowel signs (13): the virama, the inherent vowel (key -1, never found), then ா to ௌ.
    std::vector<std::int64_t> tau_mv, tam_vm;

    // Symbols (8) and the characters that pass through or map to a punctuation glyph (87).
    std::vector<std::int64_t> tau_sv, tam_s;
    std::vector<std::int64_t> tau_p, tam_p;
};

// The tables, built once.
const tamil_tables& tamil_encoding_tables();

// The lowest row of `table` whose entry equals `value`; -1 when none does.
int find_row(const std::vector<std::int64_t>& table, std::int64_t value);
int find_row(const QStringList& table, const QString& value);

// The encoding names of the converter in the order of its font menu, and the file encodings in the order
// of its file-encoding menus.
QStringList encoding_list();
QStringList file_encoding_names();

// The display font of each entry of encoding_list: fonts that setup installs (a TAM-encoded family and a
// Unicode Tamil font; TACE16 text is shown in the Unicode font, which draws the Tamil it passes through).
QStringList standard_display_fonts();

} // namespace mergix
