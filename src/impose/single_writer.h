// The single-copy writer: draws the sides of a plan (single_plan.h) on a document, with the sheet furniture,
// the job and plate descriptions, the cut marks of every cell, the side-lay marks and the OPA dots or L
// marks. Each input page is one template of the engine, placed as often as the plan names it.
#pragma once

#include "impose/single_plan.h"
#include "pdf/status.h"
#include "print/spot_colors.h"

#include <QString>
#include <vector>

namespace pdf {
class Document;
}

namespace mergix {

// What the descriptions of a run show besides the side's numbers.
struct single_texts {
    QString file_name; // the input's name with its extension
    QString date;      // today's date, DD-MM-YYYY
};

// The spot colours of a run's marks, registered once in each output document.
struct single_inks {
    std::vector<spot_color> spots;
    spot_registry registry; // begin_document() whenever a new output document starts
};

// Appends side `side` of `plan` as a new page of the document open on `doc`, taking its pages from the
// current import file. The first failing engine call is returned; the page is then unfinished.
pdf::Status draw_single_side(pdf::Document& doc, const single_settings& s, const single_plan& plan,
                             const single_side& side, const single_texts& texts, single_inks& inks);

} // namespace mergix
