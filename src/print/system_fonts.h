// The font families installed on the system, as the font menus offer them.
#pragma once

#include <QStringList>

namespace mergix {

// The family name of every installed face that the PDF engine can embed, in the engine's order (by family
// without regard to letter case); a family appears once for each of its faces.
QStringList system_font_families();

// The families for the font menus: each family once (compared without letter case, first spelling kept),
// in the order given, without hidden families (names beginning with ".").
QStringList font_names_from(const QStringList& families);

// The default font: `stored` when it is not empty (also when the system lacks it); otherwise "Helvetica",
// "Arial" or "Courier", the first that `font_names` holds; else the installed family made to the metrics
// of the first of them (as fontconfig aliases it, e.g. "Nimbus Sans" for Helvetica); else the first font
// name; "Helvetica" when there is no font at all.
QString default_font_for(const QString& stored, const QStringList& font_names);

} // namespace mergix
