// The arithmetic of a generation run, apart from any PDF: output file names, the size of a template page,
// the numbering sequence, copies, the card position on the sheet and its advance, step-and-repeat cells,
// "PDF Function" keys and "Add Pages" ranges. The run (generation_run.h) calls these; tests check them as
// tables.
#pragma once

#include "generator/run_settings.h"
#include "pdf/geometry.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace mergix::generator {

// Name of output file `file_no` (from 1): template stem, "_" + data stem when a data file is used,
// "_Back" for the back side, then "_variable.pdf" when `file_qty` is 0, else "_variable_<n>.pdf". The
// folder is the data file's when one is used, else the template's.
QString output_file_name(const QString& template_pdf, const QString& data_file, bool back_side, int file_qty,
                         int file_no);

// Size of a page as the run measures it: the crop box within the media box (each with its corners in
// order), the media box when there is no crop box or that part of it is less than one point wide, width and
// height exchanged for a rotation of 90, -90, 270 or -270.
pdf::Size measured_page_size(const std::optional<pdf::Rect>& crop, const std::optional<pdf::Rect>& media,
                             int rotation);

// The number text and the record index (from 0) of one card.
struct numbered_card {
    QString number;
    int record = 0;
};

struct numbering_settings {
    bool cut_stack = false;
    QString pg_qty, pg_set, rows, cols, num_start, skip, digits, prefix_text, suffix_text;
};

// The numbering of a run: its settled quantities and the cards' numbers, worked out card by card. The cards
// come cheapest in order (each step is a few additions); asking for an earlier card starts over from the
// first.
class numbering {
public:
    int sides = 0;         // cards of the run
    QString pg_qty;        // the quantity as the run has settled it
    QString pg_set;        // sheets per set as the run has settled it
    long long page_no = 0; // one step before the first number

    // Card `index` (from 0); none past the last numbered card.
    std::optional<numbered_card> card(long long index);

private:
    friend numbering make_numbering(const numbering_settings& s);

    // Moves to the next card; false past the last.
    bool step();
    // From the set and sheet the cursor points at, the first that still has cards to number: its first
    // number in next_. False when none has.
    bool enter_sheet();
    void restart();

    // The settings, read once.
    bool cut_stack_ = false;
    int digits_ = 0;
    double num_start_ = 0;
    double skip_ = 0;
    QString prefix_text_, suffix_text_;
    long long cards_ = 0;       // cards to number
    long long per_page_ = 0;    // cut and stack: cards on a sheet
    double set_sheets_ = 0;     // cut and stack: sheets of a set as typed
    long long set_records_ = 0; // cut and stack: cards of a set
    long long set_count_ = 0;   // cut and stack: sets
    long long last_step_ = 0;   // cut and stack: the step in the last set (its sheets)

    // The cursor: the card it is at (-1 before the first) and where that card is.
    long long index_ = -1;
    bool done_ = false;
    long long next_ = 0;  // the number of the card the cursor is at
    long long set_ = 1;   // cut and stack: the set, from 1
    long long sheet_ = 0; // cut and stack: the sheet in the set, from 0
    long long slot_ = 0;  // cut and stack: the position on the sheet, from 1
};

// Sequential numbering, or the cut-and-stack order in which the sheets of a set, cut and stacked position by
// position, come out in number order. The cut-and-stack grid must hold at least one card and `pg_set` must
// not be negative (numbering_refusal tells).
numbering make_numbering(const numbering_settings& s);

// Why the numbering cannot be made; empty when it can.
QString numbering_refusal(const numbering_settings& s);

// The most card places a sheet's grid may have where every place counts (its Outer Cut marks, its cut-and-
// stack numbers): Columns and Rows typed far past any sheet (30000 by 30000) would draw marks until the
// memory ran out, or number blank cards for days.
constexpr double most_card_places = 100000;

// Why `cols` by `rows` places are too many for `what` ("Outer Cut marks are drawn for", "Cut and Stack
// numbers"); empty when they are not.
QString card_places_refusal(const QString& cols, const QString& rows, const QString& what);

// `n` with at least `digits` digits (leading zeros, at most widest_padding of them); a negative number keeps
// its sign before the digits.
QString masked_number(long long n, int digits);

// Copies of a record: the record's quantity rounded up to a multiple of `multiples` when a quantity field
// is named (`quantity` is its value), else `multiples` itself. 0 for a zero multiple.
int copy_count(bool has_quantity_field, const QString& quantity, double multiples);

// The card position: column (1 = left) and row (1 = bottom).
struct card_position {
    int shc = 1;
    int shr = 1;
    bool operator==(const card_position&) const = default;
};

// First position of a sheet of `cols` x `rows` cards (as typed) for its start corner; none without one.
std::optional<card_position> start_corner(sheet_corner start, double cols, double rows);

// True when `p` is the start corner: the card there begins a new sheet.
bool at_start_corner(const card_position& p, sheet_corner start, double cols, double rows);

// Moves `p` to the next position by the fill order and the start corner. Returns true when the sheet is
// full (the position is back on the start corner).
bool advance_card(card_position& p, fill_order order, sheet_corner start, double cols, double rows);

// The step-and-repeat of a card row's X cell "base+n,dx,dy", which the run draws itself: the base, n + 1
// repetitions (the whole part of n, plus one; none when n is below 0) and the signed steps in the job's
// unit; none without "+". `count` is held to `limit`, and `cut` says when it was.
struct step_repeat {
    QString base;
    int count = 1;
    bool cut = false;
    double dx = 0;
    double dy = 0;
};
std::optional<step_repeat> parse_step_repeat(const QString& x_cell, int limit);

// A "PDF Function" key "name.pdf(n)": the file name (before the first "(") and the page (1 when missing,
// zero or negative).
struct placed_pdf_key {
    QString file;
    int page = 1;
};
placed_pdf_key parse_placed_pdf_key(const QString& key);

// The 0-based first and last page of an "Add Pages" cell ("3", "2-4", "2-Last", "2-L").
struct page_range {
    int first = 0;
    int last = -1;
};
page_range parse_add_pages(const QString& cell, int template_page_count);

// The "Next Page" choice of the next template entry (0-based) from its cell, wrapping past `entries`.
int next_template_index(const QString& cell, int current, int entries);

// A length setting in points, rounded to two decimals: without sign (pt) or with it (pts). The setting is
// read as its field reads it (read_length_text: "1e3" is 1000); one that holds no length is 0, and the run
// refuses such a setting by name before it starts (length_refusal).
double pt(const QString& setting, const QString& unit);
// A length setting's number in `unit`, as pt reads it.
double length_value(const QString& setting, const QString& unit);
double pt_value(double value, const QString& unit);
double pts(const QString& setting, const QString& unit);

} // namespace mergix::generator
