/*
 * Works out the arithmetic of a run's layout: output names, page size, card numbers, the walk over
 * the places of a sheet, and the small notations of job cells. Most functions are pure and take
 * settings as text, which is read into numbers here. The numbering is the exception:
 * make_numbering fixes its counts once, and card then steps a stored position forward, starting
 * over when an earlier card is asked for. numbering_refusal should be asked first, since
 * make_numbering gives no message for settings it cannot use.
 */
#include "generator/run_layout.h"

#include "base/measure_text.h"
#include "base/number_text.h"
#include "base/text_helpers.h"
#include "base/units.h"
#include "generator/writers/writer_cells.h"
#include "job/variable_references.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <cmath>

namespace mergix::generator {

namespace {

// The numbers and counts of the numbering are held to the range of long long without its lowest value, so
// that every number keeps its magnitude when written without its sign.
constexpr long long number_limit = LLONG_MAX;

} // namespace

// With card.pdf, list.csv, the back side and a file_qty of 0 the name is
// card_list_Back_variable.pdf, in the folder of list.csv; with a file_qty above 0 and file 2 it
// ends in _variable_2.pdf. Only the last suffix is dropped, so a.b.pdf contributes a.b.
QString output_file_name(const QString& template_pdf, const QString& data_file, bool back_side, int file_qty,
                         int file_no) {
    const QFileInfo tpl(template_pdf);
    QString name = tpl.completeBaseName();
    QString folder = tpl.absolutePath();
    if (!data_file.isEmpty()) {
        const QFileInfo data(data_file);
        name += QStringLiteral("_") + data.completeBaseName();
        folder = data.absolutePath();
    }
    if (back_side) {
        name += QStringLiteral("_Back");
    }
    name += file_qty == 0 ? QStringLiteral("_variable.pdf")
                          : QStringLiteral("_variable_") + QString::number(file_no) + QStringLiteral(".pdf");
    return QDir(folder).filePath(name);
}

pdf::Size measured_page_size(const std::optional<pdf::Rect>& crop, const std::optional<pdf::Rect>& media,
                             int rotation) {
    // What a reader shows and what the template's form holds: the crop box within the media box, either
    // read with its corners in order. A crop box reaching past the media would size the cards by paper
    // the template does not have, and stretch the template over them.
    const std::optional<pdf::Rect> paper = media ? std::optional(media->normalized()) : std::nullopt;
    pdf::Size s;
    if (crop && std::abs(crop->width()) >= 1.0) {
        pdf::Rect c = crop->normalized();
        if (paper) {
            c = {std::max(c.left, paper->left), std::max(c.bottom, paper->bottom),
                 std::min(c.right, paper->right), std::min(c.top, paper->top)};
        }
        // Boxes that do not overlap give a negative width or height here; the crop is then ignored
        // and the media box decides below. A crop from 10 to 700 on media from 0 to 612 leaves a
        // width of 602.
        if (c.width() >= 1.0 && c.height() > 0) {
            s = {c.width(), c.height()};
        }
    }
    if (s.w < 1.0) {
        s = paper ? pdf::Size{paper->width(), paper->height()} : pdf::Size{};
    }
    // Only quarter turns swap the sides, and only in these four spellings; a half turn keeps the
    // size.
    if (rotation == 90 || rotation == -90 || rotation == 270 || rotation == -270) {
        std::swap(s.w, s.h);
    }
    return s;
}

namespace {

// `prefix`, `n` as masked_number writes it and `suffix`, in one string made at its full length.
QString numbered_text(const QString& prefix, long long n, int digits, const QString& suffix) {
    // Twenty characters hold the longest unsigned 64-bit number.
    char written[20]; // the digits, last first
    int count = 0;
    // The sign is taken off in unsigned arithmetic, where even the lowest long long has a
    // magnitude. The digit is written before the test, so 0 still yields one digit.
    for (unsigned long long rest = n < 0 ? 0 - static_cast<unsigned long long>(n) : n;; rest /= 10) {
        written[count++] = static_cast<char>('0' + rest % 10);
        if (rest < 10) {
            break;
        }
    }
    digits = std::min(digits, widest_padding); // as "$number" pads
    // The padding counts digits without the sign: -7 at 3 digits becomes -007, and 12345 at 3
    // digits stays whole.
    const int zeros = std::max(0, digits - count);
    const qsizetype sign = n < 0 ? 1 : 0;
    // The text starts uninitialised, so this sum must match exactly what the copies and fills
    // below write.
    QString text(prefix.size() + sign + zeros + count + suffix.size(), Qt::Uninitialized);
    QChar* p = text.data();
    p = std::copy(prefix.cbegin(), prefix.cend(), p);
    if (n < 0) {
        *p++ = QLatin1Char('-');
    }
    p = std::fill_n(p, zeros, QLatin1Char('0'));
    while (count > 0) {
        *p++ = QLatin1Char(written[--count]);
    }
    std::copy(suffix.cbegin(), suffix.cend(), p);
    return text;
}

} // namespace

QString masked_number(long long n, int digits) {
    return numbered_text(QString(), n, digits, QString());
}

// An empty text means the numbering may go ahead. Plain numbering is never refused here; the
// checks concern the sheet grid and sets of cut and stack alone.
QString numbering_refusal(const numbering_settings& s) {
    if (!s.cut_stack) {
        return {};
    }
    if (whole_long(read_number(s.rows) * read_number(s.cols), number_limit) < 1) {
        return QStringLiteral("Columns and rows must hold at least one card for Cut and Stack.");
    }
    if (const QString refusal = card_places_refusal(s.cols, s.rows, QStringLiteral("Cut and Stack numbers"));
        !refusal.isEmpty()) {
        return refusal;
    }
    if (read_number(s.pg_set) < 0) {
        return QStringLiteral("Sheets per set cannot be negative.");
    }
    return {};
}

QString card_places_refusal(const QString& cols, const QString& rows, const QString& what) {
    // Counts as the run reads them: a number past the range of numbers counts none.
    const auto count = [](const QString& text) {
        const double v = read_number(text);
        return std::isfinite(v) ? std::floor(std::max(0.0, v)) : 0.0;
    };
    const double places = count(cols) * count(rows);
    // Each count is floored before multiplying, so 2.9 by 3 makes 6 places. Exactly the limit is
    // still accepted, and a product that overflows to infinity is refused.
    if (!(places > most_card_places)) {
        return {};
    }
    return QStringLiteral("Columns %1 and Rows %2 make %3 card places on a sheet; %4 at most %5.")
        .arg(cols.trimmed(), rows.trimmed(), plain_qtext(places), what, plain_qtext(most_card_places));
}

numbering make_numbering(const numbering_settings& s) {
    numbering n;
    n.pg_qty = s.pg_qty;
    n.pg_set = s.pg_set;
    n.cut_stack_ = s.cut_stack;
    n.digits_ = whole_int(read_number(s.digits));
    n.num_start_ = read_number(s.num_start);
    n.skip_ = read_number(s.skip);
    n.prefix_text_ = s.prefix_text;
    n.suffix_text_ = s.suffix_text;

    if (s.cut_stack) {
        const long long per_page = whole_long(read_number(s.rows) * read_number(s.cols), number_limit);
        // Leaves before the division by per_page below, which could otherwise be by zero.
        if (per_page < 1 || read_number(s.pg_set) < 0) {
            return n;
        }
        // Cut and stack works in full sheets: 10 cards on sheets of 4 need 3 sheets, and the
        // quantity becomes 12.
        const long long sheets = static_cast<long long>(std::ceil(read_number(s.pg_qty) / per_page));
        n.pg_qty = QString::number(std::max(0LL, sheets) * per_page);
        if (read_number(n.pg_set) == 0) {
            // Zero sheets per set means one set holding all the sheets.
            n.pg_set = QString::number(sheets);
        }
        const double pg_set = read_number(n.pg_set);
        const long long set_sheets = whole_long(pg_set, number_limit);
        if (set_sheets >= 1 && sheets >= 1) {
            n.cards_ = whole_long(read_number(n.pg_qty), number_limit);
            n.per_page_ = per_page;
            n.set_sheets_ = pg_set;
            n.set_records_ = whole_long(pg_set * per_page, number_limit);
            n.set_count_ = static_cast<long long>(std::ceil(sheets / pg_set));
            // The stacking step of the last set, which may have fewer sheets. With 3 sheets in
            // sets of 2 there are 2 sets, a full set spans 8 numbers and the last steps by 1; when
            // the division leaves nothing, the last set is a full one.
            n.last_step_ = sheets % set_sheets;
            if (n.last_step_ == 0) {
                n.last_step_ = set_sheets;
            }
        }
    } else {
        n.cards_ = whole_long(read_number(s.pg_qty), number_limit);
    }
    n.sides = whole_int(read_number(n.pg_qty));
    // One step before the first number: a start of 100 with a skip of 5 gives 95, so that adding
    // the skip once reaches the start.
    n.page_no = running_number(n.num_start_ - n.skip_);
    return n;
}

std::optional<numbered_card> numbering::card(long long index) {
    if (index < 0) {
        return std::nullopt;
    }
    // The position only moves forward, so an earlier index replays from the beginning. Asking in
    // rising order costs one step per card, and asking for the same index again costs none.
    if (index < index_) {
        restart();
    }
    while (index_ < index) {
        if (!step()) {
            return std::nullopt;
        }
    }
    // In cut and stack the number picks the record: with a start of 1, the card numbered 3 takes
    // record 2 wherever it lies. In plain numbering the record is the card's index, whatever the
    // skip.
    const long long record = cut_stack_ ? whole_long(next_ - num_start_, number_limit) : index_;
    return numbered_card{numbered_text(prefix_text_, next_, digits_, suffix_text_),
                         static_cast<int>(std::clamp<long long>(record, INT_MIN, INT_MAX))};
}

void numbering::restart() {
    // -1 stands for "before the first card"; step relies on it to take the start number instead of
    // adding to it.
    index_ = -1;
    done_ = false;
    next_ = 0;
    set_ = 1;
    sheet_ = 0;
    slot_ = 0;
}

bool numbering::step() {
    if (done_) {
        return false;
    }
    if (!cut_stack_) {
        if (index_ + 1 >= cards_) {
            done_ = true;
            return false;
        }
        next_ = index_ < 0 ? whole_long(num_start_, number_limit) : whole_long(next_ + skip_, number_limit);
        ++index_;
        return true;
    }
    // Cut and stack: the sheets of a set are numbered position by position, each position stepping by the
    // set's sheets; the sheet once begun is numbered whole.
    if (index_ >= 0 && slot_ < per_page_) {
        // With sheets of 4, sets of 2 and 12 cards from 1, the first sheet reads 1, 3, 5, 7 and
        // the second 2, 4, 6, 8, so the cut piles stack in sequence. The last set has one sheet
        // and steps by 1: 9, 10, 11, 12.
        next_ = set_ < set_count_ ? whole_long(next_ + set_sheets_, number_limit) : next_ + last_step_;
        ++slot_;
    } else {
        // The first call has no finished sheet behind it and must stay on sheet 0.
        if (index_ >= 0) {
            ++sheet_;
        }
        if (!enter_sheet()) {
            done_ = true;
            return false;
        }
    }
    ++index_;
    return true;
}

bool numbering::enter_sheet() {
    const long long made = index_ + 1;
    // Moves on to the next set once the sheets of this one are used up. The card count is tested
    // only here, when a sheet begins, so a sheet is never left half numbered.
    for (; set_ <= set_count_ && made < cards_; ++set_, sheet_ = 0) {
        if (sheet_ <= set_sheets_ - 1) {
            // The first place of a sheet: the numbers of all earlier sets are skipped, then one
            // per sheet before it. The second set of the example above starts at 1 + 1 * 8 + 0 =
            // 9.
            next_ = whole_long(num_start_ + (set_ - 1) * set_records_ + sheet_, number_limit);
            slot_ = 1;
            return true;
        }
    }
    return false;
}

int copy_count(bool has_quantity_field, const QString& quantity, double multiples) {
    // Zero multiples mean no copies, and the division below needs this to be ruled out.
    if (multiples == 0) {
        return 0;
    }
    // The quantity is rounded up to whole multiples: 5 wanted in multiples of 4 gives 8. Without a
    // quantity field a record gets one multiple, and a negative quantity gives 0.
    const double copies =
        has_quantity_field ? std::ceil(read_number(quantity) / multiples) * multiples : multiples;
    // A quantity past the range of numbers is no quantity.
    return std::isfinite(copies) ? std::max(0, whole_int(copies)) : 0;
}

// Places count from 1 at the bottom left, so the top row is the highest row number. Without a
// start corner there is no position.
std::optional<card_position> start_corner(sheet_corner start, double cols, double rows) {
    const int c = whole_int(cols);
    const int r = whole_int(rows);
    switch (start) {
    case sheet_corner::bl:
        return card_position{1, 1};
    case sheet_corner::br:
        return card_position{c, 1};
    case sheet_corner::tl:
        return card_position{1, r};
    case sheet_corner::tr:
        return card_position{c, r};
    case sheet_corner::none:
        break;
    }
    return std::nullopt;
}

bool at_start_corner(const card_position& p, sheet_corner start, double cols, double rows) {
    switch (start) {
    case sheet_corner::bl:
        return p.shc == 1 && p.shr == 1;
    case sheet_corner::br:
        return p.shc == cols && p.shr == 1;
    case sheet_corner::tl:
        return p.shc == 1 && p.shr == rows;
    case sheet_corner::tr:
        return p.shc == cols && p.shr == rows;
    case sheet_corner::none:
        break;
    }
    return false;
}

// Moves p to the next place and returns true when the sheet is full; p then already stands on the
// first place of the next one. From the bottom left, 3 columns by 2 rows go row-wise (1,1), (2,1),
// (3,1), (1,2) and so on, and the step from (3,2) returns to (1,1) with true.
bool advance_card(card_position& p, fill_order order, sheet_corner start, double cols, double rows) {
    // One step of an index; true when it wrapped.
    const auto step = [](int& index, int direction, double count) {
        if (direction > 0) {
            ++index;
            if (index > count) {
                index = 1;
                return true;
            }
            return false;
        }
        --index;
        if (index < 1) {
            index = whole_int(count);
            return true;
        }
        return false;
    };
    const bool bl = start == sheet_corner::bl, br = start == sheet_corner::br, tl = start == sheet_corner::tl;
    if (order == fill_order::row_wise) {
        // The && carries the logic: the second index moves only when the first has wrapped, and
        // the result is true only when both have. Any start other than the three tested walks
        // leftward and downward.
        return step(p.shc, bl || tl ? 1 : -1, cols) && step(p.shr, bl || br ? 1 : -1, rows);
    }
    return step(p.shr, bl || br ? 1 : -1, rows) && step(p.shc, bl || tl ? 1 : -1, cols);
}

std::optional<step_repeat> parse_step_repeat(const QString& x_cell, int limit) {
    const qsizetype plus = x_cell.indexOf(QLatin1Char('+'));
    if (plus < 0) {
        return std::nullopt;
    }
    step_repeat r;
    r.base = x_cell.left(plus);
    // Only the text between the first and second plus is read, so anything after a second one is
    // ignored. "100+3,20,5" has the base 100 and repeats 4 times, g = 0 to 3, with steps of 20 and
    // 5.
    const QStringList fields = x_cell.section(QLatin1Char('+'), 1, 1).split(QLatin1Char(','));
    const double n = read_number_with_exponent(fields.value(0));
    // Repetitions g = 0, 1, ... while g <= n.
    const double repetitions = n >= 0 ? std::floor(n) + 1 : 0;
    // Compared as a double, before the cast, so that a huge or infinite count is cut to the limit
    // instead of overflowing an int.
    r.cut = repetitions > limit;
    r.count = r.cut ? limit : static_cast<int>(repetitions);
    const auto step = [](const QString& text) {
        const double v = read_number_with_exponent(text);
        return std::isfinite(v) ? v : 0.0;
    };
    r.dx = step(fields.value(1));
    r.dy = step(fields.value(2));
    return r;
}

// "cards.pdf(3)" is page 3 of cards.pdf, and "(0)" falls back to page 1. Without a bracket the
// whole key is the file and the page keeps its default. The page text ends at the next bracket of
// either kind.
placed_pdf_key parse_placed_pdf_key(const QString& key) {
    placed_pdf_key k;
    const qsizetype open = key.indexOf(QLatin1Char('('));
    k.file = open < 0 ? key : key.left(open);
    if (open >= 0) {
        QString rest = key.mid(open + 1);
        const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[()]")));
        if (end >= 0) {
            rest.truncate(end);
        }
        const double p = read_number(rest);
        k.page = p >= 1 ? whole_int(p) : 1;
    }
    return k;
}

// Cells count pages from 1, the range from 0: "2-5" gives 1 to 4, "3" gives 2 to 2, and "2-Last"
// of an 8-page template gives 1 to 7. The range is not held to the template's page count, so the
// caller has to expect pages outside it.
page_range parse_add_pages(const QString& cell, int template_page_count) {
    const QStringList fields = cell.split(QLatin1Char('-'));
    page_range r;
    r.first = whole_int(read_number(fields.value(0)) - 1);
    const QString second = fields.value(1);
    if (second.isEmpty()) {
        r.last = r.first;
    } else if (same_text(second, QLatin1String("Last")) || same_text(second, QLatin1String("L"))) {
        r.last = template_page_count - 1;
    } else {
        r.last = whole_int(read_number(second) - 1);
    }
    return r;
}

int next_template_index(const QString& cell, int current, int entries) {
    int index = cell.trimmed().isEmpty() ? current + 1 : whole_int(read_number(cell) - 1);
    // Running past the end goes back to the first entry, for a step onward and for a written
    // number alike: with 3 entries, an empty cell at index 2 and a cell of "9" both give 0. A
    // number below 1 gives -1.
    if (index > entries - 1) {
        index = 0;
    }
    return index < 0 ? -1 : index;
}

double pt_value(double value, const QString& unit) {
    // The conversion goes by way of its text form, so the result is exactly the number that text
    // holds.
    return read_number(to_points_abs_text(value, unit));
}

double length_value(const QString& setting, const QString& unit) {
    return read_length_text(setting, unit).value;
}

double pt(const QString& setting, const QString& unit) {
    return pt_value(length_value(setting, unit), unit);
}

double pts(const QString& setting, const QString& unit) {
    // Differs from pt only in the conversion, which here is to_points_text in place of
    // to_points_abs_text.
    return read_number(to_points_text(length_value(setting, unit), unit));
}

} // namespace mergix::generator
