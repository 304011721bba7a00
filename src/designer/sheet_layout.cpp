/*
 * Works out how many cards fit on a sheet and writes counts, margins and sheet sizes back into the
 * job form. The form's text fields are the shared state: number() reads them afresh each time, so
 * a value set earlier in a function is what later lines see. fit_count does the counting, and
 * maximum_fit builds on it to fill in the grid, turning the sheet first where that pays. The
 * template functions read the card size from the PDF before they fit the grid or size the sheet
 * around it. Results the job does not store go into layout_extras.
 */
#include "designer/sheet_layout.h"

#include "base/number_text.h"
#include "base/text_helpers.h"
#include "base/units.h"
#include "generator/run_start.h"
#include "pdf/document.h"
#include "settings/presets.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace mergix {

namespace {

// The most cards one side of a sheet is counted to.
constexpr int max_cards_per_side = 100000;

QString length_text(double value) {
    // Values that would round to zero are made a plain 0, so -0.004 gives "0.00" and not "-0.00".
    return fixed_qtext(std::abs(value) < 0.005 ? 0.0 : value, 2);
}

double number(const job_form& form, const QString& key) {
    return read_number(form.value_text(key));
}

// The room the registration marks take across (width) or down (height): both sides, cut to whole units.
double mark_allowance(const job_form& form, const QString& size_key) {
    // For example, a size of 5.3 and an offset of 2 give 2 * 7.3 = 14.6, cut to 14.
    return std::trunc(2 * (number(form, size_key) + number(form, "rm_offset")));
}

void write_counts(job_form& form, int cols, int rows) {
    form.set_text("cols", QString::number(cols));
    form.set_text("rows", QString::number(rows));
}

QString largest_gap(double print, double card, int count) {
    // Three cards of 60 in 200 leave 20 for two gaps, so "10.00". With fewer than two cards there
    // is no gap, and the check avoids dividing by zero.
    return count > 1 ? length_text((print - card * count) / (count - 1)) : QStringLiteral("0.00");
}

void centre_across(job_form& form, int cols) {
    form.set_text("marginl", length_text((number(form, "sheetx") - cols * number(form, "cardx") -
                                          (cols - 1) * number(form, "gutterx")) /
                                         2));
}

} // namespace

int fit_count(double length, double card, double gap) {
    // Written as negated comparisons so that a NaN is turned away too. A negative gap is accepted
    // as long as card plus gap stays positive.
    if (!(card > 0) || !(card + gap > 0) || card > length) {
        return 0;
    }
    // Lengths of two decimals that fill the length exactly (2 x 89.7 + 0.3 in 179.7) may come out a
    // rounding error over it in binary: such a fit is a fit.
    const double slack = 1e-9 * std::max(1.0, std::abs(length));
    // n cards have n - 1 gaps between them, none at the outer edges.
    const auto fits = [&](double n) { return card * n + gap * (n - 1) <= length + slack; };
    // Adding one gap to the length makes up for the missing last gap: length 200, card 60 and gap
    // 5 give 205 / 65 = 3.15, so 3. The loops below correct the estimate where rounding put it one
    // off. The cap is applied while the value is still a double, so the cast to int stays in
    // range.
    double n = std::min(std::floor((length + gap) / (card + gap)), double(max_cards_per_side));
    while (n < max_cards_per_side && fits(n + 1)) {
        ++n;
    }
    while (n > 0 && !fits(n)) {
        --n;
    }
    return static_cast<int>(n);
}

// Takes the columns and rows as they stand in the form, so they have to be set first. The margins
// count the gutters in use, while the largest gutters depend only on print area, card size and
// counts.
void centre_cards(job_form& form, layout_extras& extras) {
    const double cols = number(form, "cols");
    const double rows = number(form, "rows");
    form.set_text("marginl", length_text((number(form, "sheetx") - number(form, "cardx") * cols -
                                          number(form, "gutterx") * (cols - 1)) /
                                         2));
    form.set_text("marginb", length_text((number(form, "sheety") - number(form, "cardy") * rows -
                                          number(form, "guttery") * (rows - 1)) /
                                         2));
    extras.max_x = cols > 1
                       ? length_text((number(form, "printx") - number(form, "cardx") * cols) / (cols - 1))
                       : QStringLiteral("0.00");
    extras.max_y = rows > 1
                       ? length_text((number(form, "printy") - number(form, "cardy") * rows) / (rows - 1))
                       : QStringLiteral("0.00");
}

void switch_sheet(job_form& form) {
    for (auto [a, b] : {std::pair{"sheetx", "sheety"}, std::pair{"printx", "printy"}}) {
        // Kept aside because the next line overwrites the first field.
        const QString first = form.value_text(a);
        form.set_text(a, form.value_text(b));
        form.set_text(b, first);
    }
}

void maximum_fit(job_form& form, layout_extras& extras) {
    const double across = mark_allowance(form, "rm_width");
    const double down = mark_allowance(form, "rm_height");
    if (form.job.settings.auto_rotate) {
        const double px = number(form, "printx") - across, py = number(form, "printy") - down;
        const double cx = number(form, "cardx"), cy = number(form, "cardy");
        const double gx = number(form, "gutterx"), gy = number(form, "guttery");
        // Two counts of up to 100000 multiply to 10^10, more than a 32-bit int holds, hence the
        // long long.
        const long long upright = 1LL * fit_count(px, cx, gx) * fit_count(py, cy, gy);
        // Turning the card stands in for turning the sheet. With no gaps, a print area of 297 x
        // 210 and cards of 85 x 55 give 3 * 3 = 9 upright and 5 * 2 = 10 turned, so the sheet is
        // switched; a tie leaves it alone.
        const long long turned = 1LL * fit_count(px, cy, gx) * fit_count(py, cx, gy);
        if (upright < turned) {
            switch_sheet(form);
        }
    }
    const double cx = number(form, "cardx"), cy = number(form, "cardy");
    const double gx = number(form, "gutterx"), gy = number(form, "guttery");
    // Variable height counts on the whole sheet, without print area or mark allowance, and leaves
    // the largest gutters in extras untouched.
    if (extras.variable_height) {
        const int cols = fit_count(number(form, "sheetx"), cx, gx);
        const int rows = fit_count(number(form, "sheety"), cy, gy);
        write_counts(form, cols, rows);
        centre_across(form, cols);
        // With the presets of set_variable_height in mm and no bleed this is -0.5 + 1.5 = 1.
        const double marginb = number(form, "marginb") + gy / 2 + number(form, "bleed");
        form.set_text("marginb", length_text(marginb));
        // The margin goes through its written two-decimal text, so the height agrees with the
        // field. Five rows of 50 with gaps of 3 and a margin of 1 give 12 + 250 + 2 = 264.
        form.set_text("sheety",
                      length_text((rows - 1) * gy + rows * cy + 2 * read_number(length_text(marginb))));
        form.set_text("printy", form.value_text("sheety"));
        return;
    }
    // The print sizes are read only here, after a possible switch_sheet. An allowance larger than
    // the print area makes the length negative, and fit_count then gives 0.
    const int cols = fit_count(number(form, "printx") - across, cx, gx);
    const int rows = fit_count(number(form, "printy") - down, cy, gy);
    write_counts(form, cols, rows);
    centre_across(form, cols);
    form.set_text("marginb", length_text((number(form, "sheety") - rows * cy - (rows - 1) * gy) / 2));
    extras.max_x = largest_gap(number(form, "printx"), cx, cols);
    extras.max_y = largest_gap(number(form, "printy"), cy, rows);
}

void set_variable_height(job_form& form, layout_extras& extras, bool on) {
    extras.variable_height = on;
    // Switching off changes the flag alone; the fields keep the values they have.
    if (!on) {
        return;
    }
    form.set_text("printx", form.value_text("sheetx"));
    form.set_text("printy", form.value_text("sheety"));
    form.set_text("gutterx", parse_measure("3mm", form.job.unit));
    form.set_text("guttery", parse_measure("3mm", form.job.unit));
    form.set_text("marginb", parse_measure("-.5mm", form.job.unit));
}

result<pdf::Size> read_card_size(const QString& path) {
    pdf::Document doc;
    const QString cannot =
        QStringLiteral("Unable to read the page size of %1.").arg(QFileInfo(path).fileName());
    // Read as the run reads its template, so that the window takes no template the run would refuse.
    QString not_found;
    const pdf::Result<pdf::FolderFile> opened = generator::open_template_pdf(path, not_found);
    // Asked first, because this case brings its own message; other failures share the general one.
    if (!not_found.isEmpty()) {
        return failure(not_found);
    }
    if (!opened.ok() || !doc.open_import_file(opened.value).ok()) {
        return failure(cannot);
    }
    const auto shown = doc.displayed_page_size(1);
    // A page without a positive width and height is refused, as the card size later divides and
    // sizes the sheet.
    if (!shown.ok() || !(shown.value.w > 0) || !(shown.value.h > 0)) {
        return failure(cannot);
    }
    return shown.value;
}

namespace {

// The card size of page 1 of `path` into the card fields; the size in points.
result<pdf::Size> take_card_size(job_form& form, const QString& path) {
    auto card = read_card_size(path);
    // The card fields are written only after a successful read, so a failure leaves the old size
    // in place.
    if (card) {
        form.set_text("cardx", points_to_unit_text(card->w, form.job.unit));
        form.set_text("cardy", points_to_unit_text(card->h, form.job.unit));
    }
    return card;
}

} // namespace

result<void> template_dropped(job_form& form, layout_extras& extras, const QString& path) {
    // Outside layout mode this succeeds without opening the file.
    if (!form.job.settings.layout) {
        return {};
    }
    const auto card = take_card_size(form, path);
    if (!card) {
        return failure(card.message());
    }
    const job_settings& s = form.job.settings;
    // A 1 x 1 grid with all four sizes given is the state apply_sheet_preset leaves after a
    // complete preset, so a template dropped then fills that sheet.
    if (!s.printx.isEmpty() && !s.printy.isEmpty() && !s.sheetx.isEmpty() && !s.sheety.isEmpty() &&
        s.rows == QStringLiteral("1") && s.cols == QStringLiteral("1")) {
        maximum_fit(form, extras);
        return {};
    }
    const QString& unit = form.job.unit;
    const double left = number(form, "rm_offset") + number(form, "rm_width") / 2;
    // Raises a margin that is too small and keeps a larger one: offset 2 and mark width 5 ask for
    // at least 4.5.
    if (number(form, "marginl") < left) {
        form.set_text("marginl", length_text(left));
    }
    const double bottom = number(form, "rm_offset") + number(form, "rm_height") / 2;
    if (number(form, "marginb") < bottom) {
        form.set_text("marginb", length_text(bottom));
    }
    const double cols = number(form, "cols"), rows = number(form, "rows");
    // Has to follow the margin checks, whose result it reads. Two cards of 85 with a gutter of 3
    // and a margin of 5 give 3 + 170 + 10 = 183. The points are multiplied before they are
    // converted, so the rounding of the card field is not multiplied with them.
    form.set_text("sheetx", length_text(number(form, "gutterx") * (cols - 1) +
                                        points_to_unit(cols * card->w, unit) + 2 * number(form, "marginl")));
    form.set_text("sheety", length_text(number(form, "guttery") * (rows - 1) +
                                        points_to_unit(rows * card->h, unit) + 2 * number(form, "marginb")));
    form.set_text("printx", form.value_text("sheetx"));
    form.set_text("printy", form.value_text("sheety"));
    return {};
}

// Unlike template_dropped, this runs the fit whatever grid and sheet sizes the form holds.
result<void> template_chosen(job_form& form, layout_extras& extras, const QString& path) {
    if (!form.job.settings.layout) {
        return {};
    }
    const auto card = take_card_size(form, path);
    if (!card) {
        return failure(card.message());
    }
    maximum_fit(form, extras);
    return {};
}

QStringList sheet_preset_rows(const preset_list& presets) {
    // "Custom" takes row 0, so a preset's row is its index in the list plus one.
    return QStringList{QStringLiteral("Custom")} + presets.names;
}

void apply_sheet_preset(job_form& form, const preset_list& presets, const QString& name) {
    static const char* const keys[][2] = {
        {"sh_wd", "sheetx"}, {"sh_ht", "sheety"}, {"prt_wd", "printx"}, {"prt_ht", "printy"}};
    const int index = find_preset(presets, name);
    // Tested before the index, so a stored preset of the same name cannot take the place of the
    // emptying.
    if (name.compare(QStringLiteral("Custom"), Qt::CaseInsensitive) == 0) {
        for (const auto& key : keys) {
            form.set_text(key[1], QString());
        }
    } else if (index >= 0 && index < presets.blocks.size()) {
        QString record_unit;
        for (const QString& line : split_lines(presets.blocks[index])) {
            const QStringList fields = line.split(QLatin1Char(':'));
            if (fields.size() < 3 || !same_text(fields[0], name)) {
                continue;
            }
            // A line reads name:key:value; joining the rest again keeps colons that belong to the
            // value.
            const QString value = fields.mid(2).join(QLatin1Char(':'));
            if (fields[1] == QStringLiteral("pref_unit")) {
                // The unit applies to the lines after it, so it has to stand before the sizes:
                // "mm" followed by a width of 210 is parsed as "210mm" and converted to the job's
                // unit.
                record_unit = value;
                continue;
            }
            for (const auto& key : keys) {
                if (fields[1] == QLatin1String(key[0])) {
                    form.set_text(key[1], parse_measure(value + record_unit, form.job.unit));
                }
            }
        }
    } else {
        // An unknown name changes nothing, the columns and rows included.
        return;
    }
    form.set_text("cols", QStringLiteral("1"));
    form.set_text("rows", QStringLiteral("1"));
}

void fill_orientation(job_form& form) {
    const long long cards = std::clamp<long long>(
        static_cast<long long>(number(form, "cols") * number(form, "rows")), 0, max_cards_per_side);
    // Replaces the whole table, so angles set earlier are lost: 3 columns and 4 rows give 12 rows
    // of "0". A negative product gives an empty table.
    form.job.orientation.assign(static_cast<std::size_t>(cards), QStringLiteral("0"));
}

void set_cut_stack(job_form& form, bool on) {
    form.set_flag("cut_stack", on && form.job.settings.layout);
    form.set_text("pg_set", QString());
}

} // namespace mergix
