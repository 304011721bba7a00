// Collating a data file for cut-and-stack printing: sets of Cards / Page x Pages / Set records laid out so
// that the piles cut from the stacked pages come out in the input order.
#pragma once

#include "print/job_runner.h"

#include <QString>

namespace mergix {

struct collate_settings {
    QString cards_page = QStringLiteral("1");
    QString pages_set = QStringLiteral("1");
    bool page_wise = false;
};

// The heading question of the file tools: the first line, a CR and "Are these field names ?".
QString field_names_question(const QString& first_line);

// Why the settings cannot be collated (fewer than one card or page, a set too large to hold); empty if
// they can.
QString collate_refusal(const collate_settings& s);

// Collates `input` into `output`; asks the heading question; the message is "Data file <name> created.",
// with the short-set warning when the last set needed fewer pages.
job collate_job(const collate_settings& s, const QString& input, const QString& output);

} // namespace mergix
