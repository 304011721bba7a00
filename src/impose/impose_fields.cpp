/*
 * Reads the texts of the imposition windows into numbers, points and marks, and words the refusals
 * that a run can meet. Lengths pass through read_length_text and then a points text before they
 * become a double. The length readers return a plain number and cannot report a bad text, so
 * check_lengths, given a list such as the one from common_length_fields, has to run before them.
 * check_sheet_texts and read_descriptions return refusals of their own. No function here keeps
 * state between calls.
 */
#include "impose/impose_fields.h"

#include "base/color_text.h"
#include "base/measure_text.h"
#include "base/number_text.h"
#include "base/units.h"

#include <QStringList>
#include <cmath>

namespace mergix {

double field_number(const QString& text) {
    return read_number_with_exponent(text);
}

double field_length(const QString& text, const QString& unit) {
    return read_number(to_points_abs_text(read_length_text(text, unit).value, unit));
}

double field_signed_length(const QString& text, const QString& unit) {
    return read_number(to_points_text(read_length_text(text, unit).value, unit));
}

result<void> check_lengths(const std::vector<named_length>& fields, const QString& unit) {
    // Stops at the first refusal, so the order of the list decides which field is reported.
    for (const named_length& f : fields) {
        if (const QString refusal = length_refusal(f.caption, f.text, unit); !refusal.isEmpty()) {
            return failure(refusal);
        }
    }
    return {};
}

int field_count(const QString& text) {
    return whole_number(text);
}

std::vector<named_length> common_length_fields(const common_length_texts& t) {
    std::vector<named_length> fields = {
        {QStringLiteral("Sheet width"), t.sh_wd},       {QStringLiteral("Sheet height"), t.sh_ht},
        {QStringLiteral("Print width"), t.prt_wd},      {QStringLiteral("Print height"), t.prt_ht},
        {QStringLiteral("Margin Left"), t.left_margin}, {QStringLiteral("Margin Bottom"), t.bottom_margin}};
    // Marks that are not ticked stay out of the list, so a bad length left in their fields does
    // not make check_lengths refuse the run.
    if (t.cut_marks) {
        fields.push_back({QStringLiteral("Bleed"), t.bleed});
        fields.push_back({QStringLiteral("Cut Mark length"), t.bleed_length});
        fields.push_back({QStringLiteral("Cut Mark offset"), t.bleed_offset});
    }
    if (t.corner_marks) {
        fields.push_back({QStringLiteral("OPA Dia"), t.opa_dia});
        fields.push_back({QStringLiteral("Side Margin"), t.s_margin});
        fields.push_back({QStringLiteral("Top Margin"), t.t_margin});
        fields.push_back({QStringLiteral("White Margin"), t.w_margin});
    }
    return fields;
}

std::optional<double> given_number(const QString& text) {
    // Only an empty text counts as blank: a single space goes on to field_number and gives 0, not
    // none.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return field_number(text);
}

std::optional<double> given_length(const QString& text, const QString& unit) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return field_length(text, unit);
}

cmyk_color color_of(const QString& colour) {
    return cmyk_fractions_of(colour);
}

bool is_printing_color(const QString& text) {
    const QStringList fields = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.isEmpty() || fields.size() > 4) {
        return false;
    }
    // Ink counts only once every field has passed: "0 0 0 1" is true, "0 0 0 0" false for want of
    // ink, and "1 0 0 2" false because 2 is out of range.
    bool ink = false;
    for (const QString& field : fields) {
        bool ok = false;
        const double v = field.toDouble(&ok);
        if (!ok || v < 0 || v > 1) {
            return false;
        }
        ink = ink || v > 0;
    }
    return ink;
}

result<void> check_sheet_texts(const sheet_texts& t) {
    // An automatic sheet is checked by its rows and columns alone; the sheet and print sizes are
    // not looked at and may be blank.
    if (t.auto_sheet) {
        if (field_number(t.rows) == 0 || field_number(t.columns) == 0) {
            return failure(QStringLiteral("Auto Page Size requires both rows and columns to be specified."));
        }
        return {};
    }
    const double sw = field_number(t.sh_wd), sh = field_number(t.sh_ht);
    const double pw = field_number(t.prt_wd), ph = field_number(t.prt_ht);
    if (sw == 0 || sh == 0 || pw == 0 || ph == 0) {
        return failure(QStringLiteral("Please specify Sheet size and Print area"));
    }
    // A print area exactly as large as the sheet passes.
    if (pw > sw || ph > sh) {
        return failure(QStringLiteral("Improper Print area"));
    }
    return {};
}

corner_marks read_corner_marks(const corner_mark_texts& t, const QString& unit) {
    corner_marks m;
    m.opa = t.opa;
    m.lmark = t.lmark;
    // The diameter is halved before the conversion, so the rounding falls on the radius: 4 mm
    // becomes 2 mm, which is 5.67 points.
    m.opa_radius = read_number(to_points_abs_text(field_number(t.opa_dia) / 2, unit));
    m.side_margin = field_length(t.s_margin, unit);
    m.top_margin = field_length(t.t_margin, unit);
    m.white_margin = field_length(t.w_margin, unit);
    return m;
}

namespace {

// The magnitude of a size's number (a size typed with a sign prints all the same).
double text_size(const QString& text) {
    const double size = std::abs(field_number(text));
    // A size past the range of double becomes 0, so read_descriptions refuses it like a missing
    // one.
    return std::isfinite(size) ? size : 0;
}

} // namespace

result<descriptions> read_descriptions(const description_texts& t) {
    descriptions d;
    d.job_desc = t.job_desc;
    d.job_desc_size = text_size(t.job_desc_size);
    d.plate_desc = t.plate_desc;
    d.plate_desc_size = text_size(t.plate_desc_size);
    const auto refused = [](const char* which) {
        return failure(QStringLiteral("Please enter a text size for the %1.").arg(QLatin1String(which)));
    };
    // A size matters only beside a description: an empty description passes even with a size of 0,
    // which then stays in the result.
    if (!d.job_desc.isEmpty() && d.job_desc_size == 0) {
        return refused("job description");
    }
    if (!d.plate_desc.isEmpty() && d.plate_desc_size == 0) {
        return refused("plate description");
    }
    return d;
}

// Walks from one "[" to the next in `text`, never in `out`, which is why an inserted value is not
// searched again. Keys are compared only at a "[", so each has to begin with one, and the first
// match in the order of `values` wins.
QString fill_placeholders(const QString& text, const std::vector<std::pair<QString, QString>>& values) {
    QString out;
    out.reserve(text.size());
    const QStringView all(text);
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), at);
        if (open < 0) {
            break;
        }
        out += all.mid(at, open - at);
        at = open + 1;
        // The bracket is written ahead and taken back when a key matches. With "[page]" standing
        // for 7, "a[[page]" keeps its first bracket and gives "a[7".
        out += QLatin1Char('[');
        for (const auto& [key, value] : values) {
            if (all.mid(open).startsWith(key, Qt::CaseInsensitive)) {
                out.chop(1);
                out += value;
                at = open + key.size();
                break;
            }
        }
    }
    out += all.mid(at);
    return out;
}

QString too_many_given_cells() {
    // The number shown comes from max_cells_per_sheet, so the message follows a change of that
    // limit.
    return QStringLiteral("Please enter fewer rows and columns: a sheet holds %1 pages at most.")
        .arg(max_cells_per_sheet);
}

QString too_many_scaled_cells() {
    return QStringLiteral("The scaled page is so small that more than %1 copies would fit on the sheet: "
                          "please check Scale X and Scale Y.")
        .arg(max_cells_per_sheet);
}

// This refusal and the three after it take no arguments and test nothing: the caller has to find
// the condition before it asks for the text.
QString sheet_too_small() {
    return QStringLiteral("Sheet size is small.");
}

QString copies_off_sheet() {
    return QStringLiteral("Copies would lie off the sheet: please check the margins and gutters.");
}

QString cut_marks_off_sheet() {
    return QStringLiteral(
        "Cut marks would lie off the sheet: please check the margins, gutters and cut marks.");
}

QString no_scaled_size() {
    return QStringLiteral("The scaled page has no size: please check Scale X and Scale Y.");
}

} // namespace mergix
