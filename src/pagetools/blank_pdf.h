// Blank PDFs: a new PDF of empty pages of one size, and the measuring of a PDF's first page for that size.
#pragma once

#include "base/result.h"
#include "print/job_runner.h"

#include <QString>

namespace mergix {

// The window's fields as typed: width and height in `unit`, and the number of pages.
struct blank_pdf_settings {
    QString width = {};
    QString height = {};
    QString pages = QStringLiteral("1");
    QString unit = QStringLiteral("mm");
};

// The longest page side a PDF holds: 14,400 points (200 inches).
constexpr double max_page_side = 14400;

// The job that writes `out`: its pages of |width| x |height| points. Refused, before anything is written,
// for a side of 0 or beyond max_page_side, or a page count below 1.
job blank_pdf_job(const blank_pdf_settings& settings, const QString& out);

// What is wrong with the sizes or page count of `settings`, as the job would refuse them; empty when they
// serve.
QString blank_pdf_refusal(const blank_pdf_settings& settings);

// The save name as typed, with ".pdf" after it unless it ends so already (in any letter case).
QString with_pdf_suffix(const QString& name);

// The shown size of page 1 of `path` in `unit`, as the size fields show it ("210.00", "297.00").
struct measured_size {
    QString width;
    QString height;
};
result<measured_size> first_page_size(const QString& path, const QString& unit);

} // namespace mergix
