// Line breaking of the text writers: the Leading cell, word wrap of a single line and the common shrink of
// several lines to a maximum width. Pure functions over a measure, so they can be checked without a PDF.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace mergix::generator {

// The Leading cell "leading,blank-line step,separator": leading and step in the job's unit (as points
// here), the separator "|" when the third field is empty. The step is present when field 2 is not empty.
struct leading_cell {
    double leading = 0;
    bool has_blank_step = false;
    double blank_step = 0;
    QString separator = QStringLiteral("|");
};
leading_cell parse_leading(const QString& cell, const QString& unit);

// Lines that are blank after trimming, counted only when the cell has a blank-line step.
int blank_count(const QStringList& lines, bool has_blank_step);

// A single line wrapped to `max_width` at single blanks. A word joins the line while the line stays
// strictly narrower than the maximum; a word wider than the maximum stands alone. A line that fits comes
// back unchanged. `measure` gives the width of a word, of " " and of the whole line.
QStringList wrap_line(const QString& line, double max_width,
                      const std::function<double(const QString&)>& measure);

// The size at which every line fits `max_width`: each line measured at the size the lines before it left
// (`measure(size, line)`), the size shrunk in proportion when the line is too wide.
double common_shrink(const QStringList& lines, double max_width, double size,
                     const std::function<double(double, const QString&)>& measure);

} // namespace mergix::generator
