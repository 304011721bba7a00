#include "generator/writers/barcode_encoder.h"

#include "pdf/rect_text.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <zint.h>

namespace mergix::generator {

namespace {

using symbol_ptr = std::unique_ptr<zint_symbol, void (*)(zint_symbol*)>;

bool within_latin1(const QString& data) {
    return std::all_of(data.begin(), data.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// Code 128 carries ISO 8859-1: data within it is handed to zint as text, which zint encodes as those
// characters and gives back as the human-readable text. Other data goes as its UTF-8 bytes.
bool as_latin1_text(int symbology, const QString& data) {
    return symbology == BARCODE_CODE128 && within_latin1(data);
}

// Zint's defaults set and the data encoded; zint's status. Data beyond ASCII is marked as UTF-8 (ECI 26)
// where the symbology can say so, since a reader otherwise takes the bytes for Latin-1 or guesses.
int encode_into(zint_symbol& symbol, int symbology, const QString& data, int option1, int option3) {
    const QByteArray bytes = data.toUtf8();
    symbol.symbology = symbology;
    if (as_latin1_text(symbology, data)) {
        symbol.input_mode = UNICODE_MODE;
    } else if (std::any_of(bytes.begin(), bytes.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
               (ZBarcode_Cap(symbology, ZINT_CAP_ECI) & ZINT_CAP_ECI) != 0) {
        symbol.eci = 26;
    }
    if (option1 != 0) {
        symbol.option_1 = option1;
    }
    if (option3 != 0) {
        symbol.option_3 = option3;
    }
    return ZBarcode_Encode(&symbol, reinterpret_cast<const unsigned char*>(bytes.constData()),
                           static_cast<int>(bytes.size()));
}

// The bars of one form of EAN or UPC symbol as zint's vector output places them: the x of a bar starting
// at column c is x0 + c * unit, its width its modules times unit; its top and height are those of the bar
// of the same order. Without from_modules, every symbol of the form is taken from the vector output.
struct guarded_form {
    bool from_modules = false;
    float x0 = 0;
    float unit = 0;
    std::vector<std::pair<float, float>> bars; // top and height of each bar
    float width = 0;
    float height = 0;
};

// One zint symbol per thread, handed out with zint's defaults each time.
class symbol_store {
public:
    symbol_store()
        : symbol_(ZBarcode_Create(), ZBarcode_Delete), pristine_(ZBarcode_Create(), ZBarcode_Delete) {}

    zint_symbol* fresh() {
        if (!symbol_ || !pristine_) {
            return nullptr;
        }
        // Clearing frees what an output left and empties every output field, the module rows included;
        // the settings before the outputs come back from the pristine symbol (no buffer among them).
        ZBarcode_Clear(symbol_.get());
        std::memcpy(static_cast<void*>(symbol_.get()), pristine_.get(), offsetof(zint_symbol, text));
        return symbol_.get();
    }

    std::vector<double> heights; // the rows' heights of the last symbol read
    encoded_barcode guarded;     // the last EAN or UPC symbol
    std::map<QString, guarded_form> forms;

private:
    symbol_ptr symbol_;
    symbol_ptr pristine_;
};

// The modules of a row from column `from` on, one bit each (bit 0 the module at `from`): at least the next
// 57 modules, and every bit above those read is 0. Zint keeps each row in a fixed array of bytes, the
// module of column c in bit c % 8 of byte c / 8, and no module past the row's width is dark.
std::uint64_t modules_from(const zint_symbol& s, int row, int from) {
    constexpr int row_bytes = sizeof s.encoded_data[0];
    const unsigned char* bytes = s.encoded_data[row];
    const int first = from >> 3;
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        if (first + 8 <= row_bytes) {
            std::memcpy(&word, bytes + first, sizeof word);
            return word >> (from & 7);
        }
    }
    for (int i = 0; i < 8 && first + i < row_bytes; ++i) {
        word |= std::uint64_t(bytes[first + i]) << (8 * i);
    }
    return word >> (from & 7);
}

// Calls `run(first, end)` for each run of dark modules of a row, left to right (`end` one past its last).
template <typename on_run>
void each_dark_run(const zint_symbol& s, int row, on_run&& run) {
    for (int c = 0; c < s.width;) {
        const std::uint64_t ahead = modules_from(s, row, c);
        if (ahead == 0) {
            c += 57; // light as far as the word reaches
            continue;
        }
        const int light = std::countr_zero(ahead);
        c += light;
        if (c >= s.width) {
            return;
        }
        const int first = c;
        // The word read holds at least 57 modules: a run that ends before them ends there.
        const int dark = std::countr_one(ahead >> light);
        c += dark;
        if (light + dark >= 57) { // the run may go on past the modules read
            for (;;) {
                const int more = std::countr_one(modules_from(s, row, c));
                c += more;
                if (more < 57) {
                    break;
                }
            }
        }
        c = std::min(c, s.width);
        run(first, c);
    }
}

// The heights of the rows: a row without its own height shares what the fixed ones leave of the symbol's.
void row_heights(const zint_symbol& s, std::vector<double>& heights) {
    heights.assign(static_cast<std::size_t>(s.rows), 0);
    double fixed = 0;
    int shared = 0;
    for (int r = 0; r < s.rows; ++r) {
        heights[r] = s.row_height[r];
        if (heights[r] > 0) {
            fixed += heights[r];
        } else {
            ++shared;
        }
    }
    if (shared > 0) {
        const double each = std::max(0.0, (static_cast<double>(s.height) - fixed) / shared);
        for (double& h : heights) {
            if (h <= 0) {
                h = each;
            }
        }
    }
}

// Calls `run(first, end)` for each run of dark modules of a row, left to right (`end` one past its last),
// reading the row a word of 64 modules at a time; the columns of its first and last dark modules (first
// -1 when there is none).
template <typename on_run>
void each_dark_run_in_words(const zint_symbol& s, int row, int& first, int& last, on_run&& run) {
    constexpr int row_bytes = sizeof s.encoded_data[0];
    static_assert(row_bytes % 8 == 0);
    const unsigned char* bytes = s.encoded_data[row];
    const int words = (std::min(s.width, row_bytes * 8) + 63) / 64;
    first = -1;
    last = 0;
    int open = -1; // the first column of a run that goes on into the next word
    for (int w = 0; w < words; ++w) {
        std::uint64_t x = 0;
        std::memcpy(&x, bytes + 8 * w, sizeof x);
        const int base = 64 * w;
        if (base + 64 > s.width) {
            x &= (std::uint64_t{1} << (s.width - base)) - 1; // nothing past the row's width
        }
        if (x == 0) {
            if (open >= 0) {
                run(open, base);
                open = -1;
            }
            continue;
        }
        if (first < 0) {
            first = base + std::countr_zero(x);
        }
        last = base + 64 - std::countl_zero(x);
        if (open >= 0) {
            const int ones = std::countr_one(x);
            if (ones == 64) {
                continue;
            }
            run(open, base + ones);
            open = -1;
            x &= ~std::uint64_t{0} << ones;
        }
        while (x != 0) {
            const int start = std::countr_zero(x);
            const int ones = std::countr_one(x >> start);
            if (start + ones == 64) {
                open = base + start;
                break;
            }
            run(base + start, base + start + ones);
            x &= ~std::uint64_t{0} << (start + ones);
        }
    }
    if (open >= 0) {
        run(open, s.width);
    }
}

// Symbols whose rows are all of whole heights, and no larger than a path of whole numbers takes, have
// their rectangles read as whole numbers: the same rectangles, written as the same path in far less time.
// The heights as whole numbers into `whole`.
bool whole_rows(const zint_symbol& s, const std::vector<double>& heights, std::vector<int>& whole) {
    constexpr double most = 10000;
    if (s.width >= most) {
        return false;
    }
    whole.resize(heights.size());
    int top = 0;
    for (std::size_t r = 0; r < heights.size(); ++r) {
        const double h = heights[r];
        if (!(h < most) || h != static_cast<double>(static_cast<int>(h))) {
            return false;
        }
        whole[r] = static_cast<int>(h);
        top += whole[r];
        if (top >= most) {
            return false;
        }
    }
    return true;
}

// The modules of row `row` from column 64 * `word` on, one bit each (bit 0 the module at that column), as
// zint keeps them: the module of column c in bit c % 8 of byte c / 8.
std::uint64_t row_word(const zint_symbol& s, int row, int word) {
    std::uint64_t x = 0;
    std::memcpy(&x, s.encoded_data[row] + 8 * word, sizeof x);
    if constexpr (std::endian::native == std::endian::big) {
        x = __builtin_bswap64(x);
    }
    return x;
}

// The rectangles of a symbol no wider than a word of 64 modules (most QR Codes and Data Matrix symbols)
// written straight into `path`, each row read as one word. A run whose row above has the very same run
// (the two rows agree from the module left of it to the module right of it) is part of the rectangle begun
// above; any other run begins one, reaching down through the rows below that have the same run. The columns
// of the first dark module and one past the last.
void narrow_rects(const zint_symbol& s, const std::vector<int>& heights, pdf::RectPath& path, int& first_dark,
                  int& last_dark) {
    const std::size_t rows = static_cast<std::size_t>(std::max(s.rows, 0));
    const std::uint64_t in_row = s.width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << s.width) - 1;
    // Each row's modules, the modules where a run of it differs from the same run in the row above (a run
    // touching none of them is the row above's too), and its top; after the last row, a row where every run
    // ends, and the bottom.
    thread_local std::vector<std::uint64_t> words, broken;
    thread_local std::vector<int> tops;
    words.resize(rows);
    broken.resize(rows + 1);
    tops.resize(rows + 1);
    std::uint64_t* const word = words.data();
    std::uint64_t* const differs = broken.data();
    int* const top = tops.data();
    std::uint64_t seen = 0;
    std::uint64_t above = 0;
    int y = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::uint64_t row = row_word(s, static_cast<int>(r), 0) & in_row;
        const std::uint64_t differ = row ^ above;
        word[r] = row;
        differs[r] = differ | (differ << 1) | (differ >> 1);
        seen |= row;
        above = row;
        top[r] = y;
        y += heights[r];
    }
    differs[rows] = ~std::uint64_t{0};
    top[rows] = y;
    // A symbol has no more rectangles than runs, at most one for every other column of every row; with its
    // values all below 1024 each is written the short way.
    char* p = path.begin_whole(rows * 32);
    const bool short_values = y < 1024;
    std::size_t count = 0;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::uint64_t here = differs[r];
        for (std::uint64_t rest = (word[r] & here) != 0 ? word[r] : 0; rest != 0;) {
            // The lowest run: adding its lowest bit carries through it.
            const std::uint64_t past = rest + (rest & (~rest + 1));
            const std::uint64_t run = rest & ~past;
            rest &= past;
            if ((run & here) == 0) {
                continue; // drawn with the rectangle begun above
            }
            std::size_t below = r + 1;
            while ((run & differs[below]) == 0) {
                ++below;
            }
            const auto start = static_cast<unsigned>(std::countr_zero(run));
            const auto width = static_cast<unsigned>(std::countr_one(run >> start));
            const auto height = static_cast<unsigned>(top[below] - top[r]);
            p = short_values ? pdf::put_short_rect(p, start, static_cast<unsigned>(top[r]), width, height)
                             : pdf::put_whole_rect(p, start, static_cast<unsigned>(top[r]), width, height);
            ++count;
        }
    }
    path.end_whole(p, count);
    first_dark = seen != 0 ? std::countr_zero(seen) : 0;
    last_dark = seen != 0 ? 64 - std::countl_zero(seen) : 0;
}

// The dark modules as rectangles: runs within a row, grown downward while the next row repeats them.
void read_modules(const zint_symbol& s, std::vector<double>& heights, barcode_modules& out) {
    out.width = s.width;
    out.height = 0;
    out.first_dark = s.width;
    out.last_dark = 0;
    // The run that starts at a column in the row last read: that row, the run's end and its rectangle.
    struct run_above {
        int row;
        int end;
        std::size_t index;
    };
    // The thread's own working lists, kept from symbol to symbol.
    thread_local std::vector<pdf::Rect> rects;
    thread_local std::vector<pdf::WholeRect> whole;
    thread_local std::vector<run_above> above; // by column
    row_heights(s, heights);
    thread_local std::vector<int> whole_heights;
    if (whole_rows(s, heights, whole_heights)) {
        if (s.width <= 64) {
            narrow_rects(s, whole_heights, out.dark, out.first_dark, out.last_dark);
            out.height = std::accumulate(whole_heights.begin(), whole_heights.end(), 0);
            return;
        }
        // The run that starts at a column in the row last read: that row and the run's end in one number,
        // and its rectangle. A symbol has no more rectangles than runs, at most one for every other column
        // of every row.
        thread_local std::vector<int> above_run;
        thread_local std::vector<std::uint32_t> above_rect;
        const std::size_t columns = static_cast<std::size_t>(std::max(s.width, 0));
        above_run.assign(columns, std::numeric_limits<int>::min());
        above_rect.resize(columns);
        const std::size_t most = static_cast<std::size_t>(std::max(s.rows, 0)) * (columns / 2 + 1);
        if (whole.size() < most) {
            whole.resize(most);
        }
        pdf::WholeRect* const first_rect = whole.data();
        pdf::WholeRect* next = first_rect;
        const auto row_end = [](int row, int end) { return row * 65536 + end; };
        int top = 0;
        for (int r = 0; r < s.rows; ++r) {
            const int bottom = top + static_cast<int>(heights[static_cast<std::size_t>(r)]);
            const int below = row_end(r - 1, 0);
            int row_first = 0;
            int row_last = 0;
            // Each run reads and then replaces only the entry of its own first column, which no other run
            // of the row starts at.
            each_dark_run_in_words(s, r, row_first, row_last, [&](int start, int c) {
                int& a = above_run[static_cast<std::size_t>(start)];
                if (a == below + c) {
                    pdf::WholeRect& grown = first_rect[above_rect[static_cast<std::size_t>(start)]];
                    grown.height = static_cast<std::uint16_t>(bottom - grown.y);
                } else {
                    above_rect[static_cast<std::size_t>(start)] =
                        static_cast<std::uint32_t>(next - first_rect);
                    *next++ = {static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(top),
                               static_cast<std::uint16_t>(c - start),
                               static_cast<std::uint16_t>(bottom - top)};
                }
                a = row_end(r, c);
            });
            if (row_first >= 0) {
                out.first_dark = std::min(out.first_dark, row_first);
                out.last_dark = std::max(out.last_dark, row_last);
            }
            top = bottom;
        }
        out.height = top;
        out.dark.assign(std::span<const pdf::WholeRect>(first_rect, next));
    } else {
        above.assign(static_cast<std::size_t>(std::max(s.width, 0)), run_above{-1, 0, 0});
        rects.clear();
        double top = 0;
        for (int r = 0; r < s.rows; ++r) {
            const double bottom = top + heights[static_cast<std::size_t>(r)];
            int row_first = -1;
            int row_last = 0;
            each_dark_run(s, r, [&](int start, int c) {
                if (row_first < 0) {
                    row_first = start;
                }
                row_last = c;
                run_above& a = above[static_cast<std::size_t>(start)];
                if (a.row == r - 1 && a.end == c) {
                    rects[a.index].top = bottom;
                } else {
                    a.index = rects.size();
                    rects.push_back(
                        pdf::Rect{static_cast<double>(start), top, static_cast<double>(c), bottom});
                }
                a.row = r;
                a.end = c;
            });
            if (row_first >= 0) {
                out.first_dark = std::min(out.first_dark, row_first);
                out.last_dark = std::max(out.last_dark, row_last);
            }
            top = bottom;
        }
        out.height = top;
        out.dark.assign(std::span<const pdf::Rect>(rects));
    }
    if (out.last_dark == 0) {
        out.first_dark = 0;
    }
}

void read_vector(const zint_symbol& symbol, barcode_vector& out) {
    const zint_vector* v = symbol.vector;
    out = {};
    out.width = v->width;
    out.height = v->height;
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        out.rects.push_back({r->x, r->y, r->width, r->height});
    }
    for (const zint_vector_circle* c = v->circles; c; c = c->next) {
        out.circles.push_back({c->x, c->y, c->diameter});
    }
    for (const zint_vector_string* t = v->strings; t; t = t->next) {
        out.strings.push_back(QString::fromUtf8(reinterpret_cast<const char*>(t->text), t->length));
    }
}

// The dark runs of a one-row symbol, as first and one-past-last columns.
std::vector<std::pair<int, int>> dark_runs(const zint_symbol& s) {
    std::vector<std::pair<int, int>> runs;
    each_dark_run(s, 0, [&runs](int first, int end) { runs.emplace_back(first, end); });
    return runs;
}

// The human-readable text as the vector output's strings join it: zint's text without the "+" before an
// add-on.
QString joined_text(const zint_symbol& s) {
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(s.text));
    text.remove(QLatin1Char('+'));
    return text;
}

// A symbol's form: its symbology, its width in modules and its text with every digit written as 9.
QString form_key(const zint_symbol& s) {
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(s.text));
    for (QChar& ch : text) {
        if (ch.isDigit()) {
            ch = QLatin1Char('9');
        }
    }
    return QString::number(s.symbology) + QLatin1Char(' ') + QString::number(s.width) + QLatin1Char(' ') +
           text;
}

// The form a symbol's vector output shows, from_modules only when the module data give back exactly its
// bars, in order, and its joined strings.
guarded_form learn_form(const zint_symbol& s, const std::vector<std::pair<int, int>>& runs,
                        const barcode_vector& v) {
    guarded_form form;
    form.width = v.width;
    form.height = v.height;
    if (s.rows != 1 || runs.empty() || runs.size() != v.rects.size() || !v.circles.empty()) {
        return form;
    }
    QString strings;
    for (const QString& t : v.strings) {
        strings += t;
    }
    const vector_rect& first = v.rects.front();
    const vector_rect& last = v.rects.back();
    form.unit = (last.x + last.width - first.x) / static_cast<float>(runs.back().second - runs.front().first);
    form.x0 = first.x - static_cast<float>(runs.front().first) * form.unit;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const vector_rect& r = v.rects[i];
        if (r.x != form.x0 + static_cast<float>(runs[i].first) * form.unit ||
            r.width != static_cast<float>(runs[i].second - runs[i].first) * form.unit) {
            form.bars.clear();
            return form;
        }
        form.bars.emplace_back(r.y, r.height);
    }
    form.from_modules = strings == joined_text(s);
    return form;
}

// The line under the bars: zint's own, as UTF-8. Zint reads data handed as bytes one character a byte, so
// the text of Code 128 data beyond Latin-1 (encoded as its UTF-8 bytes) is the data as written, control
// characters as blanks as zint shows them.
QString readable_text(const zint_symbol& s, const QString& data) {
    if (s.symbology != BARCODE_CODE128 || as_latin1_text(s.symbology, data)) {
        return QString::fromUtf8(reinterpret_cast<const char*>(s.text));
    }
    QString text = data;
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

symbol_store& local_store() {
    thread_local symbol_store store;
    return store;
}

} // namespace

encoded_barcode encode_barcode(int symbology, const QString& data, int option1, int option3) {
    const symbol_ptr symbol(ZBarcode_Create(), ZBarcode_Delete);
    encoded_barcode out;
    if (!symbol) {
        out.error = ZINT_ERROR_MEMORY;
        out.error_text = QStringLiteral("Insufficient memory");
        return out;
    }
    out.error = encode_into(*symbol, symbology, data, option1, option3);
    if (out.error == 0) {
        out.error = ZBarcode_Buffer_Vector(symbol.get(), 0);
    }
    if (out.error != 0) {
        out.error_text = QString::fromUtf8(symbol->errtxt);
        return out;
    }
    read_vector(*symbol, out.vector);
    return out;
}

const encoded_barcode& encode_guarded(int symbology, const QString& data, int option1, int option3) {
    symbol_store& store = local_store();
    encoded_barcode& out = store.guarded;
    out.error_text.clear();
    // A symbol that fails must not hand on the last one's bars: emptied, keeping the buffers.
    out.vector.width = 0;
    out.vector.height = 0;
    out.vector.rects.clear();
    out.vector.circles.clear();
    out.vector.strings.clear();
    zint_symbol* symbol = store.fresh();
    if (!symbol) {
        out.error = ZINT_ERROR_MEMORY;
        out.error_text = QStringLiteral("Insufficient memory");
        return out;
    }
    out.error = encode_into(*symbol, symbology, data, option1, option3);
    if (out.error != 0) {
        out.error_text = QString::fromUtf8(symbol->errtxt);
        return out;
    }
    const std::vector<std::pair<int, int>> runs = dark_runs(*symbol);
    const QString key = form_key(*symbol);
    auto form = store.forms.find(key);
    if (form != store.forms.end() && form->second.from_modules && form->second.bars.size() == runs.size()) {
        const guarded_form& f = form->second;
        out.vector.width = f.width;
        out.vector.height = f.height;
        out.vector.rects.clear();
        for (std::size_t i = 0; i < runs.size(); ++i) {
            out.vector.rects.push_back({f.x0 + static_cast<float>(runs[i].first) * f.unit, f.bars[i].first,
                                        static_cast<float>(runs[i].second - runs[i].first) * f.unit,
                                        f.bars[i].second});
        }
        out.vector.circles.clear();
        out.vector.strings.assign(1, joined_text(*symbol));
        return out;
    }
    out.error = ZBarcode_Buffer_Vector(symbol, 0);
    if (out.error != 0) {
        out.error_text = QString::fromUtf8(symbol->errtxt);
        return out;
    }
    read_vector(*symbol, out.vector);
    if (form == store.forms.end()) {
        store.forms.emplace(key, learn_form(*symbol, runs, out.vector));
    }
    return out;
}

bool drawn_from_vector(int symbology) {
    return symbology == BARCODE_EANX || symbology == BARCODE_UPCA;
}

void encode_symbol(const barcode_key& key, barcode_symbol& result) {
    result.from_vector = drawn_from_vector(key.symbology);
    if (result.from_vector) {
        result.encoded = encode_guarded(key.symbology, key.data, key.option1, key.option3);
        result.modules = {};
        return;
    }
    result.encoded = {};
    symbol_store& store = local_store();
    barcode_modules& out = result.modules;
    out.error_text.clear();
    out.text.clear();
    zint_symbol* symbol = store.fresh();
    if (!symbol) {
        out.error = ZINT_ERROR_MEMORY;
        out.error_text = QStringLiteral("Insufficient memory");
        out.dark = {};
        return;
    }
    out.error = encode_into(*symbol, key.symbology, key.data, key.option1, key.option3);
    if (out.error != 0) {
        out.error_text = QString::fromUtf8(symbol->errtxt);
        out.dark = {};
        return;
    }
    read_modules(*symbol, store.heights, out);
    out.text = readable_text(*symbol, key.data);
}

const barcode_symbol& encode_symbol(const barcode_key& key) {
    thread_local barcode_symbol result;
    encode_symbol(key, result);
    return result;
}

} // namespace mergix::generator
