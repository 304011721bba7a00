/*
 * Builds the code tables once, on first use, and searches them by value. Tables of one group run
 * in parallel: the row found in a tau_ table is the index into the matching tam_ and tac_ tables,
 * so an entry can be moved only in all of them together.
 */
#include "tamil/tamil_tables.h"

namespace mergix {

namespace {

void append_range(std::vector<std::int64_t>& table, std::int64_t first, std::int64_t last) {
    for (std::int64_t v = first; v <= last; ++v) {
        table.push_back(v);
    }
}

tamil_tables build_tables() {
    tamil_tables t;
    for (int d = 0; d < 16; ++d) {
        t.hex_char << QString::number(d, 16);
    }

    t.tau_uv = {2949, 2950, 2951, 2952, 2953, 2954, 2958, 2959, 2960, 2962, 2963, 2964};
    t.tam_v = {220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 229};
    for (int v = 1; v <= 12; ++v) {
        t.tac_u << QStringLiteral("e2") + QString::number(v, 16).rightJustified(2, QLatin1Char('0'));
    }

    t.tau_cv = {2965, 2969, 2970, 2974, 2975, 2979, 2980, 2984, 2986,
                2990, 2991, 2992, 2994, 2997, 2996, 2995, 2993, 2985};
    append_range(t.tam_c, 232, 249);
    t.tam_m = {130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 152, 153, 154, 155, 156, 159, 161};
    t.tam_i = {65, 66, 67, 68, 174, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81};
    t.tam_ii = {87, 88, 89, 90, 175, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
    // The two ranges give 7 + 11 = 18 rows, one for each consonant, and leave out 183, which tam_p
    // uses.
    append_range(t.tam_u, 176, 182);
    append_range(t.tam_u, 184, 194);
    // Again 7 + 5 + 6 = 18 rows; 208 to 213 are left out because tam_s and tam_p use them.
    append_range(t.tam_uu, 195, 201);
    append_range(t.tam_uu, 203, 207);
    append_range(t.tam_uu, 214, 219);
    for (int k = 0; k < 18; ++k) {
        // The row order sets the code: row 0 gives e21 and row 17 gives e32.
        t.tac_c << QString::number(0xe21 + k, 16);
    }

    t.tau_gv = {3000, 2999, 2972, 3001, 2967, 2998};
    t.tam_g = {250, 251, 252, 253, 254, 256}; // ஶ has no TAM glyph: 256 is no byte
    append_range(t.tam_gm, 118, 122);
    append_range(t.tam_gi, 82, 86);
    append_range(t.tam_gii, 110, 114);
    // ஶ's row is E34x in the TACE16 chart, between ஜ (E33x) and ஷ (E35x).
    t.tac_g = {QStringLiteral("e36"), QStringLiteral("e35"), QStringLiteral("e33"),
               QStringLiteral("e37"), QStringLiteral("e38"), QStringLiteral("e34")};

    // Row 1 stands for the letter without a sign, and no code point matches its -1. The row is
    // also the last digit of the TACE16 code, so this order is fixed.
    t.tau_mv = {3021, -1, 3006, 3007, 3008, 3009, 3010, 3014, 3015, 3016, 3018, 3019, 3020};
    t.tam_vm = {162, 0, 163, 164, 166, 167, 168, 170, 171, 172, 0, 0, 0};

    t.tau_sv = {3059, 3060, 3061, 3065, 3064, 3066, 3062, 3063};
    t.tam_s = {115, 116, 117, 150, 151, 173, 208, 209};

    for (auto* table : {&t.tau_p, &t.tam_p}) {
        append_range(*table, 0, 64);
        append_range(*table, 91, 96);
        append_range(*table, 123, 126);
    }
    // Repeated characters pair with several TAM codes: the middle dot has row 79 (149), row 80
    // (165) and row 82 (183). find_row returns the first.
    for (std::int64_t c : {8216, 8217, 8220, 8221, 183, 183, 169, 183, 8220, 8221, 8216, 8217}) {
        t.tau_p.push_back(c);
    }
    append_range(t.tam_p, 145, 149);
    for (std::int64_t c : {165, 169, 183}) {
        t.tam_p.push_back(c);
    }
    append_range(t.tam_p, 210, 213);
    return t;
}

} // namespace

const tamil_tables& tamil_encoding_tables() {
    static const tamil_tables tables = build_tables();
    return tables;
}

int find_row(const std::vector<std::int64_t>& table, std::int64_t value) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] == value) {
            return int(i);
        }
    }
    return -1;
}

// Letter case is ignored, so F and f both give row 15 of hex_char.
int find_row(const QStringList& table, const QString& value) {
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (table.at(i).compare(value, Qt::CaseInsensitive) == 0) {
            return int(i);
        }
    }
    return -1;
}

QStringList encoding_list() {
    return {QStringLiteral("TAM"), QStringLiteral("UNICODE"), QStringLiteral("TACE")};
}

QStringList file_encoding_names() {
    // punctuation_for looks for MacRoman and convert_text for UTF16, so these spellings must stay
    // in step with them.
    return {QStringLiteral("MacRoman"), QStringLiteral("WindowsLatin1"), QStringLiteral("UTF16"),
            QStringLiteral("UTF8")};
}

QStringList standard_display_fonts() {
    return {QStringLiteral("TAMu_Kalyani"), QStringLiteral("Lohit Tamil"), QStringLiteral("Lohit Tamil")};
}

} // namespace mergix
