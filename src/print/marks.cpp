#include "print/marks.h"

#include "pdf/document.h"

namespace mergix::generator {

namespace {

// Collects the first failure of a sequence of engine calls.
struct first_failure {
    pdf::Status status;
    void operator()(const pdf::Status& s) {
        if (status.ok() && !s.ok()) {
            status = s;
        }
    }
};

} // namespace

pdf::Status cross_hair(pdf::Document& d, double x, double y, double w, double h) {
    first_failure f;
    f(d.move_to(x - w / 2, y));
    f(d.line_to(x + w / 2, y));
    f(d.move_to(x, y - h / 2));
    f(d.line_to(x, y + h / 2));
    f(d.stroke_path());
    return f.status;
}

pdf::Status cut_marks(pdf::Document& d, double x, double y, double w, double h, double inset, double gap,
                      double length, int col, int row, double cols, double rows) {
    first_failure f;
    const auto line = [&](double x1, double y1, double x2, double y2) {
        f(d.move_to(x1, y1));
        f(d.line_to(x2, y2));
    };
    bool any = false;
    if (col == 1 || col == 0) {
        line(x - gap, y + inset, x - gap - length, y + inset);
        line(x - gap, y + h - inset, x - gap - length, y + h - inset);
        any = true;
    }
    if (row == 1 || row == 0) {
        line(x + inset, y - gap, x + inset, y - gap - length);
        line(x + w - inset, y - gap, x + w - inset, y - gap - length);
        any = true;
    }
    if (col == cols || col == 0) {
        line(x + w + gap, y + inset, x + w + gap + length, y + inset);
        line(x + w + gap, y + h - inset, x + w + gap + length, y + h - inset);
        any = true;
    }
    if (row == rows || row == 0) {
        line(x + inset, y + h + gap, x + inset, y + h + gap + length);
        line(x + w - inset, y + h + gap, x + w - inset, y + h + gap + length);
        any = true;
    }
    if (any) {
        f(d.stroke_path());
    }
    return f.status;
}

} // namespace mergix::generator
