#include "impose/ups_settings.h"

#include "base/color_text.h"
#include "base/number_text.h"
#include "base/units.h"

#include <QDir>
#include <QFileInfo>

namespace mergix {

double field_number(const QString& text) {
    return read_number(text);
}

double field_length(const QString& text, const QString& unit) {
    return read_number(to_points_abs_text(read_number(text), unit));
}

double field_signed_length(const QString& text, const QString& unit) {
    return read_number(to_points_text(read_number(text), unit));
}

int field_count(const QString& text) {
    return whole_number(text);
}

std::array<double, 4> color_of(const QString& colour) {
    return cmyk_fractions_of(colour);
}

QString ups_output(const QString& input) {
    const QFileInfo info(input);
    QString name = info.fileName();
    if (name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        name.chop(4);
    }
    return QDir(info.path()).filePath(name + QStringLiteral("_ups.pdf"));
}

result<void> check_ups_settings(const ups_settings& s) {
    if (s.auto_sheet) {
        if (field_number(s.rows) == 0 || field_number(s.columns) == 0) {
            return failure(QStringLiteral("Auto Page Size requires both rows and columns to be specified."));
        }
        return {};
    }
    const double sw = field_number(s.sh_wd), sh = field_number(s.sh_ht);
    const double pw = field_number(s.prt_wd), ph = field_number(s.prt_ht);
    if (sw == 0 || sh == 0 || pw == 0 || ph == 0) {
        return failure(QStringLiteral("Please specify Sheet size and Print area"));
    }
    if (pw > sw || ph > sh) {
        return failure(QStringLiteral("Improper Print area"));
    }
    return {};
}

ups_writer_kind writer_kind(const ups_settings& s) {
    if (s.turn) {
        return ups_writer_kind::turn;
    }
    return s.tumble ? ups_writer_kind::tumble : ups_writer_kind::sheets;
}

} // namespace mergix
