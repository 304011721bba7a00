// The element table's column captions for each element type, and what a type changes in the editors
// besides them.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace mergix {

// Every element type of the full type menu, in menu order.
const QStringList& element_catalogue();

struct element_captions {
    // Captions of columns 0 onwards; a type may give fewer than twelve (the rest keep their heading).
    QStringList captions;
    bool show_vtext_align = false;
    bool show_htext_align = false;
    bool show_label40 = false;
    bool hide_vtext_align = false;
    // Hint line text in place of the standard hint; empty for the standard one.
    QString hint;
};

// The captions for a type proper (no "H_" prefix), letter case ignored; none for a type the table does not
// list (such as "L MARK" and "TOYO"), whose click keeps the previous headings. `unit` stands in "X (unit)".
std::optional<element_captions> captions_for_type(const QString& type, const QString& unit,
                                                  const QString& v_start, const QString& v_end);

// The headings of a table without a selected row.
QStringList default_headings(const QString& unit);

// The standard hint line: "e.g. ABC " + v_start + "Var. Field" + v_end.
QString standard_hint(const QString& v_start, const QString& v_end);

} // namespace mergix
