// Fixtures of the n-up tests: settings in points, input PDFs whose pages show which way up they stand, and a
// reader of where an output sheet places its forms.
#pragma once

#include "impose/ups_settings.h"
#include "pdf/pdf_tools.h"
#include "support/test_paths.h"

#include <array>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>
#include <vector>

namespace ups_test {

// The window's texts in points, every mark off, no grid given; sheet texts in Helvetica.
inline mergix::ups_form pt_settings(const QString& sheet_w, const QString& sheet_h, const QString& print_w,
                                    const QString& print_h) {
    mergix::ups_form s;
    s.unit = QStringLiteral("pt");
    s.default_font = QStringLiteral("Helvetica");
    s.sh_wd = sheet_w;
    s.sh_ht = sheet_h;
    s.prt_wd = print_w;
    s.prt_ht = print_h;
    s.cut_marks = false;
    s.auto_rotate = false;
    s.duplex = false;
    return s;
}

// The settings a run reads from `form`, which must pass.
inline mergix::ups_settings typed(const mergix::ups_form& form) {
    const mergix::result<mergix::ups_settings> s = mergix::read_ups_settings(form);
    EXPECT_TRUE(s.ok()) << s.message().toStdString();
    return s ? *s : mergix::ups_settings{};
}

// A page w x h with a black 40 pt square in its lower-left corner and a mid-gray one in its upper-right
// corner, as the page's own content (before any /Rotate).
inline pdftest::PageSpec marked_page(double w, double h, int rotate = 0, const std::string& crop = "") {
    pdftest::PageSpec p;
    p.media = "[0 0 " + std::to_string(w) + " " + std::to_string(h) + "]";
    p.crop = crop;
    p.rotate = rotate;
    p.content = "0 g 0 0 40 40 re f 0.5 g " + std::to_string(w - 40) + " " + std::to_string(h - 40) +
                " 40 40 re f BT /F1 12 Tf 60 60 Td (P) Tj ET";
    return p;
}

// `count` marked pages of w x h.
inline std::string marked_pdf(const std::string& name, int count, double w, double h) {
    return pdftest::pages_pdf(
        name, std::vector<pdftest::PageSpec>(static_cast<std::size_t>(count), marked_page(w, h)));
}

// Where a sheet shows one of its forms: the box it covers on the page and the direction its own x axis
// points to (0 right, 90 up, 180 left, 270 down).
struct placement {
    double x = 0, y = 0, w = 0, h = 0;
    int turn = 0;
};

// The forms that page `page` (from 1) of `path` draws directly, in drawing order.
inline std::vector<placement> placements(const std::string& path, int page) {
    QPDF q;
    q.processFile(path.c_str());
    QPDFObjectHandle pg = q.getAllPages().at(static_cast<std::size_t>(page - 1));
    QPDFPageObjectHelper p(pg);
    QPDFObjectHandle xobjects = p.getAttribute("/Resources", false).getKey("/XObject");
    struct tracker : QPDFObjectHandle::ParserCallbacks {
        struct m6 {
            double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
            m6 then(const m6& n) const { // this first, then n
                return {a * n.a + b * n.c, a * n.b + b * n.d,       c * n.a + d * n.c,
                        c * n.b + d * n.d, e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f};
            }
        };
        QPDFObjectHandle xobjects;
        std::vector<m6> stack{m6{}};
        std::vector<QPDFObjectHandle> operands;
        std::vector<placement> out;
        static m6 matrix_of(QPDFObjectHandle a) {
            if (!a.isArray() || a.getArrayNItems() != 6) {
                return {};
            }
            return {a.getArrayItem(0).getNumericValue(), a.getArrayItem(1).getNumericValue(),
                    a.getArrayItem(2).getNumericValue(), a.getArrayItem(3).getNumericValue(),
                    a.getArrayItem(4).getNumericValue(), a.getArrayItem(5).getNumericValue()};
        }
        void handleObject(QPDFObjectHandle obj) override {
            if (!obj.isOperator()) {
                operands.push_back(obj);
                return;
            }
            const std::string op = obj.getOperatorValue();
            if (op == "q") {
                stack.push_back(stack.back());
            } else if (op == "Q" && stack.size() > 1) {
                stack.pop_back();
            } else if (op == "cm" && operands.size() == 6) {
                m6 n{operands[0].getNumericValue(), operands[1].getNumericValue(),
                     operands[2].getNumericValue(), operands[3].getNumericValue(),
                     operands[4].getNumericValue(), operands[5].getNumericValue()};
                stack.back() = n.then(stack.back());
            } else if (op == "Do" && operands.size() == 1) {
                QPDFObjectHandle form = xobjects.getKey(operands[0].getName());
                QPDFObjectHandle dict = form.getDict();
                const m6 total = matrix_of(dict.getKey("/Matrix")).then(stack.back());
                QPDFObjectHandle box = dict.getKey("/BBox");
                const double bx[2] = {box.getArrayItem(0).getNumericValue(),
                                      box.getArrayItem(2).getNumericValue()};
                const double by[2] = {box.getArrayItem(1).getNumericValue(),
                                      box.getArrayItem(3).getNumericValue()};
                double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
                for (double x : bx) {
                    for (double y : by) {
                        const double px = total.a * x + total.c * y + total.e,
                                     py = total.b * x + total.d * y + total.f;
                        x0 = std::min(x0, px);
                        y0 = std::min(y0, py);
                        x1 = std::max(x1, px);
                        y1 = std::max(y1, py);
                    }
                }
                const int turn = total.a > 0.5 ? 0 : total.a < -0.5 ? 180 : total.b > 0 ? 90 : 270;
                out.push_back({x0, y0, x1 - x0, y1 - y0, turn});
            }
            operands.clear();
        }
        void handleEOF() override {}
    } t;
    t.xobjects = xobjects;
    p.parseContents(&t);
    return t.out;
}

// The box of the first word `word` on page 1 as pdftotext -bbox gives it: xMin, yMin, xMax, yMax (origin
// at the top left); all -1 when the word is not there.
inline std::array<double, 4> word_box(const std::string& path, const std::string& word) {
    const auto r = pdftest::run("pdftotext -bbox -f 1 -l 1 " + pdftest::quoted(path) + " -");
    const auto end = r.output.find(">" + word + "</word>");
    if (end == std::string::npos) {
        return {-1, -1, -1, -1};
    }
    const std::string tag = r.output.substr(r.output.rfind("<word", end), end - r.output.rfind("<word", end));
    std::array<double, 4> box{};
    const char* names[] = {"xMin", "yMin", "xMax", "yMax"};
    for (int i = 0; i < 4; ++i) {
        const auto at = tag.find(std::string(names[i]) + "=\"");
        box[static_cast<std::size_t>(i)] = std::stod(tag.substr(at + std::string(names[i]).size() + 2));
    }
    return box;
}

// The width and height of the media box of page `page`.
inline std::pair<double, double> media_size(const std::string& path, int page) {
    QPDF q;
    q.processFile(path.c_str());
    QPDFObjectHandle pg = q.getAllPages().at(static_cast<std::size_t>(page - 1));
    QPDFObjectHandle box = pg.getKey("/MediaBox");
    auto n = [&](int i) { return box.getArrayItem(i).getNumericValue(); };
    return {n(2) - n(0), n(3) - n(1)};
}

// One page of 300 x 400 shown (media [0 0 400 500], crop [50 40 350 440]), turned by `rotate`, whose
// annotations that print show "FILLED" (a text field), "ON" (a check box in its On state, whose Off state
// shows "OFF"), "STAMP" (a stamp whose appearance is turned by its own matrix) and a black square outside
// the crop box; with `unprinted`, fields that show "NOPRINT" (not to be printed) and "HIDDEN" too, and one
// to be printed whose appearance does not decode.
inline std::string annotated_pdf(const std::string& name, int rotate, bool unprinted) {
    const std::string path = mergix_test::output_path(name);
    const auto text_ap = [](const std::string& word, const std::string& entries = "") {
        return pdftest::stream(
            "BT /F1 20 Tf 2 8 Td (" + word + ") Tj ET",
            " /Type /XObject /Subtype /Form /BBox [0 0 200 30] /Resources << /Font << /F1 5 "
            "0 R >> >>" +
                entries);
    };
    const auto widget = [](const std::string& field, int flags, const std::string& rect, int ap) {
        return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + field + ") /F " + std::to_string(flags) +
               " /Rect " + rect + " /P 3 0 R /AP << /N " + std::to_string(ap) + " 0 R >> >>";
    };
    pdftest::write_raw_pdf(
        path, {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R 7 0 R 8 0 R 9 0 R] >> >>",
               "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] /CropBox [50 40 350 440] /Rotate " +
                   std::to_string(rotate) +
                   " /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R /Annots [6 0 R " +
                   (unprinted ? "7 0 R 8 0 R 19 0 R " : "") + "9 0 R 10 0 R 11 0 R] >>",
               pdftest::stream("BT /F1 12 Tf 60 50 Td (BODY) Tj ET"),
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
               widget("printed", 4, "[60 400 260 430]", 12),
               widget("screen", 0, "[60 360 260 390]", 13),
               widget("hidden", 6, "[60 320 260 350]", 14),
               "<< /Type /Annot /Subtype /Widget /FT /Btn /T (box) /F 4 /AS /On /Rect [60 280 160 295] /P 3 "
               "0 R /AP "
               "<< /N << /On 15 0 R /Off 16 0 R >> >> >>",
               "<< /Type /Annot /Subtype /Stamp /F 4 /Rect [280 100 310 300] /AP << /N 17 0 R >> >>",
               "<< /Type /Annot /Subtype /Square /F 4 /Rect [360 100 390 130] /AP << /N 18 0 R >> >>",
               text_ap("FILLED"),
               text_ap("NOPRINT"),
               text_ap("HIDDEN"),
               text_ap("ON"),
               text_ap("OFF"),
               text_ap("STAMP", " /Matrix [0 1 -1 0 0 0]"),
               pdftest::stream("0 g 0 0 30 30 re f", " /Type /XObject /Subtype /Form /BBox [0 0 30 30]"),
               widget("broken", 4, "[60 240 260 270]", 20),
               pdftest::stream("not deflated",
                               " /Type /XObject /Subtype /Form /BBox [0 0 200 30] /Filter /FlateDecode")});
    return path;
}

// The part of a render `w` x `h` pixels from its top left corner.
inline pdftest::Pixmap top_left(const pdftest::Pixmap& p, int w, int h) {
    pdftest::Pixmap part{w, h, {}};
    for (int y = 0; y < h; ++y) {
        const auto row = p.rgb.begin() + static_cast<std::ptrdiff_t>(y) * p.width * 3;
        part.rgb.insert(part.rgb.end(), row, row + w * 3);
    }
    return part;
}

} // namespace ups_test
