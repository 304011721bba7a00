// The sentence that tells the user what reading the inputs mended: a file opened as repaired, a page whose
// content could not be decoded and was copied as it stands, content left out, data (embedded files among
// it) written empty since it could not be read, annotations that print without an appearance to print
// them; the one that tells what restrictions of an input's owner password its copied pages lost; and the one
// that names the inputs whose pages carry JavaScript, launches, form submissions or embedded files into the
// output. Every tool's closing message carries them after its own words (the job runner adds them, as does
// the designer's run).
#pragma once

#include "pdf/types.h"

#include <QString>
#include <vector>

namespace mergix {

// One sentence naming each file and, where known, its pages, in the order met; empty for no repairs.
// "The content of page 3 of report.pdf cannot be decoded and was copied as it stands." Then one naming the
// files whose owner password restricts what the output, which is not encrypted, does not:
// "The owner password of locked.pdf forbids printing and changes; the pages copied from it carry no such
// restriction." Then one naming the files whose pages carry actions into the output, those that carry the
// same together: "The pages of offer.pdf carry JavaScript and embedded files into the output."
QString repair_sentence(const std::vector<pdf::Repair>& repairs);

// `message` with the repair sentence after it; `message` alone when there were none.
QString with_repairs(const QString& message, const std::vector<pdf::Repair>& repairs);

// `sentence` after `message` as a sentence of its own: a message that ends without a full stop (a file
// name, a quoted folder) gets one first, so "… in a_Combined.pdf" reads "… in a_Combined.pdf. The file …".
QString followed_by(const QString& message, const QString& sentence);

} // namespace mergix
