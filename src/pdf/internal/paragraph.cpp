#include "pdf/internal/paragraph.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <type_traits>

namespace pdf {
namespace {

struct Style {
    FontFace* face = nullptr;
    double size = 0;
    double char_spacing = 0;
    std::optional<std::uint32_t> fill_color;
    double rise = 0;
    bool underline = false;
    bool strike = false;

    bool operator==(const Style&) const = default;
};

struct Item {
    enum Kind { character, hard_break, align_change } kind = character;
    char32_t c = 0;
    int style = 0;
    Align align = Align::left;
    double leading = 0;
};

struct Line {
    std::vector<size_t> items; // character items, spaces included
    bool soft_end = false;
    Align align = Align::left;
    double leading = 0;
    int style = 0; // the style in force when the line has no characters
};

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

// A number that fills the whole text (blanks and tabs around it and a leading "+" allowed): a plain decimal
// (no exponent) that is finite, or a whole number.
template <typename T>
std::optional<T> parse_number(std::string_view text) {
    const std::string s = trim(text);
    if (s.empty())
        return std::nullopt;
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    if (*begin == '+')
        ++begin;
    T v = 0;
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = std::from_chars(begin, end, v, std::chars_format::fixed);
    else
        r = std::from_chars(begin, end, v);
    if (r.ec != std::errc() || r.ptr != end)
        return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(v))
            return std::nullopt;
    }
    return v;
}

std::optional<double> parse_decimal(std::string_view text) {
    return parse_number<double>(text);
}

std::optional<long long> parse_integer(std::string_view text) {
    return parse_number<long long>(text);
}

class Layouter {
public:
    Layouter(FontSet& fonts, const ParagraphFont& start, double width, Align align)
        : fonts_(fonts), width_(width), align_(align) {
        Style s;
        s.face = start.face;
        s.size = start.size;
        s.underline = (start.style_flags & (4 | 32)) != 0;
        s.strike = (start.style_flags & 8) != 0;
        styles_.push_back(s);
        leading_ = typographic_leading(s);
    }

    ParagraphLayout run(double x, double y, double height, std::string_view utf8) {
        parse(decode_utf8(utf8));
        break_lines();
        place(x, y, height);
        return std::move(result_);
    }

private:
    double typographic_leading(const Style& s) const {
        if (!s.face)
            return s.size;
        return std::max(s.size, s.face->typographic_line_height() * s.size / s.face->units_per_em());
    }

    int style_index(const Style& s) {
        for (size_t i = 0; i < styles_.size(); ++i) {
            if (styles_[i] == s)
                return static_cast<int>(i);
        }
        styles_.push_back(s);
        return static_cast<int>(styles_.size()) - 1;
    }

    void add_char(char32_t c) {
        Item it;
        it.c = c;
        it.style = style_;
        it.leading = leading_;
        items_.push_back(it);
    }

    // Applies a bracket command; false when its argument does not parse (the command is then printed).
    bool apply(std::string_view tag, std::string_view arg_utf8) {
        Style s = styles_[style_];
        const std::string arg(arg_utf8);
        if (tag == "FT") {
            const size_t colon = arg.rfind(':');
            if (colon == std::string::npos)
                return false;
            const auto flags = parse_integer(std::string_view(arg).substr(colon + 1));
            if (!flags || *flags < 0 || *flags > 0xFFFFFFFFll)
                return false;
            const std::string family = arg.substr(0, colon);
            Result<FontFace*> f = fonts_.select(family, static_cast<std::uint32_t>(*flags), false);
            if (!f) {
                if (result_.font_problem.empty())
                    result_.font_problem = family;
                return true;
            }
            s.face = f.value;
        } else if (tag == "FS") {
            const auto v = parse_decimal(arg);
            if (!v)
                return false;
            if (*v > 0)
                s.size = *v;
        } else if (tag == "LD") {
            if (trim(arg) == "t" || trim(arg) == "T") {
                leading_ = typographic_leading(s);
                return true;
            }
            const auto v = parse_decimal(arg);
            if (!v)
                return false;
            if (*v > 0)
                leading_ = *v;
            return true;
        } else if (tag == "CS") {
            const auto v = parse_decimal(arg);
            if (!v)
                return false;
            s.char_spacing = *v;
        } else if (tag == "FC") {
            const auto v = parse_integer(arg);
            if (!v || *v < 0 || *v > 0xFFFFFFFFll)
                return false;
            s.fill_color = static_cast<std::uint32_t>(*v);
        } else if (tag == "TL") {
            const auto v = parse_integer(arg);
            if (!v)
                return false;
            tab_length_ = static_cast<int>(std::clamp<long long>(*v, 1, 255));
            return true;
        } else if (tag == "TR") {
            const auto v = parse_decimal(arg);
            if (!v)
                return false;
            s.rise = std::clamp(*v, -1000.0, 1000.0);
        } else {
            return false;
        }
        style_ = style_index(s);
        return true;
    }

    bool apply_toggle(std::string_view tag) {
        Style s = styles_[style_];
        Align a;
        if (tag == "le")
            a = Align::left;
        else if (tag == "ce")
            a = Align::center;
        else if (tag == "re")
            a = Align::right;
        else if (tag == "ju")
            a = Align::justified;
        else {
            if (tag == "ul") {
                s.underline = !s.underline;
            } else if (tag == "st") {
                s.strike = !s.strike;
            } else if (tag == "us") {
                const bool both = s.underline && s.strike;
                s.underline = s.strike = !both;
            } else {
                return false;
            }
            style_ = style_index(s);
            return true;
        }
        Item it;
        it.kind = Item::align_change;
        it.align = a;
        it.style = style_;
        it.leading = leading_;
        items_.push_back(it);
        return true;
    }

    void parse(const std::u32string& text) {
        auto ascii_letter = [](char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        for (size_t i = 0; i < text.size(); ++i) {
            const char32_t c = text[i];
            if (c == '\r' || c == '\n') {
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                Item it;
                it.kind = Item::hard_break;
                it.style = style_;
                it.leading = leading_;
                items_.push_back(it);
                continue;
            }
            if (c == '\t') {
                for (int k = 0; k < tab_length_; ++k)
                    add_char(' ');
                continue;
            }
            if (c == '\\' && i + 3 < text.size() && ascii_letter(text[i + 1]) && ascii_letter(text[i + 2])) {
                const std::string tag{static_cast<char>(text[i + 1]), static_cast<char>(text[i + 2])};
                if (text[i + 3] == '#' && apply_toggle(tag)) {
                    i += 3;
                    continue;
                }
                if (text[i + 3] == '[') {
                    const size_t close = text.find(U']', i + 4);
                    if (close != std::u32string::npos &&
                        apply(tag, encode_utf8(std::u32string_view(text).substr(i + 4, close - i - 4)))) {
                        i = close;
                        continue;
                    }
                }
            }
            if (c >= 0x20)
                add_char(c);
        }
    }

    struct Segment {
        size_t begin = 0; // positions in a list of item indices
        size_t end = 0;
        int style = 0;
    };

    // Segments of equal style over `list` [begin, end).
    std::vector<Segment> segments(const std::vector<size_t>& list, size_t begin, size_t end) const {
        std::vector<Segment> out;
        for (size_t k = begin; k < end; ++k) {
            const int st = items_[list[k]].style;
            if (out.empty() || out.back().style != st)
                out.push_back({k, k + 1, st});
            else
                out.back().end = k + 1;
        }
        return out;
    }

    std::u32string chars_of(const std::vector<size_t>& list, size_t begin, size_t end) const {
        std::u32string s;
        for (size_t k = begin; k < end; ++k)
            s += items_[list[k]].c;
        return s;
    }

    double segment_width(const std::vector<size_t>& list, const Segment& seg) const {
        const Style& s = styles_[seg.style];
        if (!s.face)
            return 0;
        const ShapedText shaped = s.face->shape(chars_of(list, seg.begin, seg.end));
        return shaped.advance * s.size / s.face->units_per_em() + s.char_spacing * shaped.glyphs.size();
    }

    double width_of(const std::vector<size_t>& list, size_t begin, size_t end) const {
        double w = 0;
        for (const Segment& seg : segments(list, begin, end))
            w += segment_width(list, seg);
        return w;
    }

    void finish_line(bool soft) {
        while (!line_.items.empty() && items_[line_.items.back()].c == ' ')
            line_.items.pop_back();
        line_.soft_end = soft;
        line_.align = align_;
        if (!line_started_)
            line_.leading = leading_at_;
        lines_.push_back(std::move(line_));
        line_ = Line{};
        line_.style = current_style_;
        line_started_ = false;
        line_has_word_ = false;
        line_width_ = 0;
    }

    void start_line_at(const Item& it) {
        if (!line_started_) {
            line_.leading = it.leading;
            line_started_ = true;
        }
    }

    // How many characters of word[from...] fit after `taken` points of the line: at least one, else the
    // longest run that fits. Runs are measured growing by doubling, then halving between the last that fitted
    // and the first that did not, so that a word of any length is broken in about its length's time.
    size_t fitting(const std::vector<size_t>& word, size_t from, double taken) const {
        const size_t rest = word.size() - from;
        const auto fits = [&](size_t count) { return taken + width_of(word, from, from + count) <= width_; };
        size_t good = 1;
        size_t bad = rest + 1;
        for (size_t step = 1; good < rest; step *= 2) {
            const size_t probe = std::min(rest, good + step);
            if (!fits(probe)) {
                bad = probe;
                break;
            }
            good = probe;
        }
        while (bad - good > 1) {
            const size_t middle = good + (bad - good) / 2;
            (fits(middle) ? good : bad) = middle;
        }
        return good;
    }

    void add_word(const std::vector<size_t>& word, const std::vector<size_t>& spaces) {
        const double spaces_width = spaces.empty() ? 0 : width_of(spaces, 0, spaces.size());
        const double word_width = width_of(word, 0, word.size());
        if (line_has_word_ && line_width_ + spaces_width + word_width > width_) {
            finish_line(true);
            add_word(word, {});
            return;
        }
        start_line_at(items_[spaces.empty() ? word.front() : spaces.front()]);
        line_.items.insert(line_.items.end(), spaces.begin(), spaces.end());
        line_has_word_ = true;
        if (line_width_ + spaces_width + word_width <= width_) {
            line_.items.insert(line_.items.end(), word.begin(), word.end());
            line_width_ += spaces_width + word_width;
            return;
        }
        // A word wider than the box is broken between characters, at least one character per line.
        double taken = line_width_ + spaces_width;
        for (size_t from = 0;;) {
            const size_t fit = fitting(word, from, taken);
            const auto begin = word.begin() + static_cast<long>(from);
            line_.items.insert(line_.items.end(), begin, begin + static_cast<long>(fit));
            from += fit;
            if (from == word.size()) {
                line_width_ = taken + width_of(word, from - fit, from);
                return;
            }
            finish_line(true);
            start_line_at(items_[word[from]]);
            line_has_word_ = true;
            taken = 0;
        }
    }

    void break_lines() {
        std::vector<size_t> word;
        std::vector<size_t> spaces;
        auto flush_word = [&] {
            if (!word.empty()) {
                add_word(word, spaces);
                word.clear();
                spaces.clear();
            }
        };
        leading_at_ = items_.empty() ? leading_ : items_.front().leading;
        for (size_t i = 0; i < items_.size(); ++i) {
            const Item& it = items_[i];
            current_style_ = it.style;
            if (it.kind == Item::character) {
                if (it.c == ' ') {
                    flush_word();
                    spaces.push_back(i);
                } else {
                    word.push_back(i);
                }
                continue;
            }
            flush_word();
            if (it.kind == Item::hard_break) {
                if (!line_started_)
                    leading_at_ = it.leading;
                spaces.clear();
                finish_line(false);
                leading_at_ = it.leading;
            } else {
                if (line_has_word_)
                    finish_line(false);
                spaces.clear();
                align_ = it.align;
            }
        }
        flush_word();
        if (line_has_word_ || line_started_)
            finish_line(false);
    }

    void place(double x, double y, double height) {
        double baseline = y;
        bool right_to_left = false;
        for (size_t li = 0; li < lines_.size(); ++li) {
            const Line& line = lines_[li];
            // A paragraph (up to a hard break) takes the direction of its first letter.
            if (li == 0 || !lines_[li - 1].soft_end) {
                std::u32string paragraph;
                for (size_t k = li; k < lines_.size(); ++k) {
                    paragraph += chars_of(lines_[k].items, 0, lines_[k].items.size());
                    if (!lines_[k].soft_end)
                        break;
                }
                right_to_left = may_reorder(paragraph) && starts_right_to_left(paragraph);
            }
            if (li == 0) {
                double ascent = 0;
                auto consider = [&](int style) {
                    const Style& s = styles_[style];
                    if (s.face)
                        ascent = std::max(ascent, s.face->ascender() * s.size / s.face->units_per_em());
                };
                if (line.items.empty())
                    consider(line.style);
                for (size_t k : line.items)
                    consider(items_[k].style);
                baseline = y - ascent;
            } else {
                baseline -= line.leading;
            }
            if (height > 0 && baseline < y - height) {
                result_.overflow = true;
                break;
            }
            result_.baselines.push_back(baseline);
            place_line(line, x, baseline, right_to_left);
        }
    }

    // Characters [begin, end) of a line, of one style and one direction.
    struct Piece {
        size_t begin = 0;
        size_t end = 0;
        int style = 0;
        TextDirection direction = TextDirection::automatic;
    };

    // The pieces of a line in visual order, left to right: its style segments, cut where the direction
    // changes and ordered by the bidirectional algorithm when the line holds right-to-left text.
    std::vector<Piece> visual_pieces(const Line& line, bool right_to_left) const {
        std::vector<Piece> out;
        const std::vector<Segment> segs = segments(line.items, 0, line.items.size());
        const std::u32string chars = chars_of(line.items, 0, line.items.size());
        if (!may_reorder(chars)) {
            for (const Segment& seg : segs)
                out.push_back({seg.begin, seg.end, seg.style, TextDirection::automatic});
            return out;
        }
        std::vector<DirectionRun> runs;
        visual_runs(chars, right_to_left ? TextDirection::right_to_left : TextDirection::left_to_right, runs);
        for (const DirectionRun& run : runs) {
            const TextDirection direction =
                run.right_to_left ? TextDirection::right_to_left : TextDirection::left_to_right;
            const size_t first = out.size();
            for (const Segment& seg : segs) {
                const size_t begin = std::max(seg.begin, run.begin);
                const size_t end = std::min(seg.end, run.end);
                if (begin < end)
                    out.push_back({begin, end, seg.style, direction});
            }
            if (run.right_to_left)
                std::reverse(out.begin() + static_cast<long>(first), out.end());
        }
        return out;
    }

    void place_line(const Line& line, double x, double baseline, bool right_to_left) {
        const std::vector<Piece> pieces = visual_pieces(line, right_to_left);
        std::vector<ShapedText> kept(pieces.size());
        std::vector<double> widths;
        double natural = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const Piece& piece = pieces[i];
            const Style& s = styles_[piece.style];
            double w = 0;
            if (s.face) {
                kept[i] = s.face->shape(chars_of(line.items, piece.begin, piece.end), piece.direction);
                w = kept[i].advance * s.size / s.face->units_per_em() +
                    s.char_spacing * kept[i].glyphs.size();
            }
            widths.push_back(w);
            natural += w;
        }
        // Word gaps in visual order: each run of spaces between two words counts once.
        std::vector<size_t> visual;
        for (const Piece& piece : pieces) {
            for (size_t k = 0; k < piece.end - piece.begin; ++k)
                visual.push_back(piece.direction == TextDirection::right_to_left ? piece.end - 1 - k
                                                                                 : piece.begin + k);
        }
        std::vector<int> gaps_before(line.items.size(), 0);
        int gaps = 0;
        bool seen_word = false;
        for (size_t v = 0; v < visual.size(); ++v) {
            const bool space = items_[line.items[visual[v]]].c == ' ';
            if (!space && v > 0 && items_[line.items[visual[v - 1]]].c == ' ' && seen_word)
                ++gaps;
            seen_word = seen_word || !space;
            gaps_before[visual[v]] = gaps;
        }
        double x0 = x;
        double extra = 0;
        switch (line.align) {
        case Align::left:
            break;
        case Align::center:
            x0 = x + (width_ - natural) / 2;
            break;
        case Align::right:
            x0 = x + width_ - natural;
            break;
        case Align::justified:
            if (line.soft_end && gaps > 0)
                extra = (width_ - natural) / gaps;
            else if (right_to_left) // a paragraph's last line is set where its reading starts
                x0 = x + width_ - natural;
            break;
        }
        double pen = x0;
        size_t v = 0; // the piece's first character in visual order
        for (size_t i = 0; i < pieces.size(); ++i) {
            const Piece& piece = pieces[i];
            const Style& s = styles_[piece.style];
            const size_t leftmost = visual[v];
            const size_t rightmost = visual[v + piece.end - piece.begin - 1];
            v += piece.end - piece.begin;
            const double piece_x = pen + extra * gaps_before[leftmost];
            if (s.face) {
                ParagraphRun run;
                run.face = s.face;
                run.size = s.size;
                run.x = piece_x;
                run.baseline = baseline;
                run.rise = s.rise;
                run.fill_color = s.fill_color;
                run.text = std::move(kept[i]);
                run.glyphs = place_glyphs(*s.face, run.text, s.size, s.char_spacing);
                for (size_t g = 0; g < run.glyphs.size(); ++g) {
                    const size_t k = piece.begin + std::min<size_t>(run.text.glyphs[g].first_char,
                                                                    piece.end - piece.begin - 1);
                    run.glyphs[g].x += extra * (gaps_before[k] - gaps_before[leftmost]);
                }
                const double right =
                    piece_x + widths[i] + extra * (gaps_before[rightmost] - gaps_before[leftmost]);
                const double scale = s.size / s.face->units_per_em();
                if (s.underline)
                    result_.rules.push_back({piece_x, right,
                                             baseline + s.rise + s.face->underline_position() * scale,
                                             s.face->underline_thickness() * scale, s.fill_color});
                if (s.strike)
                    result_.rules.push_back(
                        {piece_x, right,
                         baseline + s.rise +
                             (s.face->strikeout_position() - s.face->strikeout_thickness() / 2.0) * scale,
                         s.face->strikeout_thickness() * scale, s.fill_color});
                result_.runs.push_back(std::move(run));
            }
            pen += widths[i];
        }
    }

    FontSet& fonts_;
    double width_;
    Align align_;
    std::vector<Style> styles_;
    int style_ = 0;
    int current_style_ = 0;
    double leading_ = 0;
    double leading_at_ = 0;
    int tab_length_ = 4;
    std::vector<Item> items_;
    std::vector<Line> lines_;
    Line line_;
    bool line_started_ = false;
    bool line_has_word_ = false;
    double line_width_ = 0;
    ParagraphLayout result_;
};

} // namespace

ParagraphLayout layout_paragraph(FontSet& fonts, const ParagraphFont& start, double x, double y, double width,
                                 double height, Align align, std::string_view text) {
    Layouter layouter(fonts, start, width, align);
    return layouter.run(x, y, height, text);
}

} // namespace pdf
