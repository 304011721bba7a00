#include "impose/single_settings.h"

#include "base/number_text.h"

#include <QDir>
#include <QFileInfo>

namespace mergix {

namespace {

// The number of a length field in the preferred unit, as the window compares them.
double number_of(const QString& text) {
    return read_number(text);
}

} // namespace

ink_values cmyk_of(const QString& text) {
    ink_values c;
    const QStringList fields = text.split(QLatin1Char(' '));
    for (int i = 0; i < 4 && i < fields.size(); ++i) {
        c.v[i] = read_number(fields[i]);
    }
    return c;
}

bool is_printing_color(const QString& text) {
    const QStringList fields = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.isEmpty() || fields.size() > 4) {
        return false;
    }
    for (const QString& field : fields) {
        bool ok = false;
        const double v = field.toDouble(&ok);
        if (!ok || v < 0 || v > 1) {
            return false;
        }
    }
    return true;
}

std::optional<spot_color> spot_of(const QString& text, const QString& spot_file) {
    if (!text.startsWith(QLatin1String("S-")) || spot_file.isEmpty()) {
        return std::nullopt;
    }
    const QString name = text.mid(2);
    for (const spot_color& c : read_spot_colors(spot_file)) {
        if (c.is_spot && c.name.compare(name, Qt::CaseInsensitive) == 0) {
            return c;
        }
    }
    return std::nullopt;
}

result<void> check_single_settings(const single_settings& s) {
    if (s.auto_sheet) {
        if (number_of(s.rows) == 0 || number_of(s.columns) == 0) {
            return failure(QStringLiteral("Auto Page Size requires both rows and columns to be specified."));
        }
    } else {
        if (number_of(s.sh_wd) == 0 || number_of(s.sh_ht) == 0 || number_of(s.prt_wd) == 0 ||
            number_of(s.prt_ht) == 0) {
            return failure(QStringLiteral("Please specify Sheet size and Print area"));
        }
        if (number_of(s.prt_wd) > number_of(s.sh_wd) || number_of(s.prt_ht) > number_of(s.sh_ht)) {
            return failure(QStringLiteral("Improper Print area"));
        }
    }
    // Marks in "None", a gradient or an unknown colour would print in no ink at all.
    if ((s.cut_marks || s.sheet_outline || s.sheet_centre) && !is_printing_color(s.cut_mark_color) &&
        !spot_of(s.cut_mark_color, s.spot_file)) {
        return failure(QStringLiteral("Please choose a printing colour for the cut marks."));
    }
    if (s.fit_page && whole_number(s.no_pg) < 1) {
        return failure(QStringLiteral("Please enter the number of sheets to fit to."));
    }
    if (!s.pages_per_stack.isEmpty() && read_number(s.pages_per_stack) < 0) {
        return failure(QStringLiteral("Pages per stack cannot be negative."));
    }
    return {};
}

QString single_base_name(const QString& input) {
    QString name = QFileInfo(input).fileName();
    if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        name.chop(4);
    }
    return name;
}

QString single_output(const QString& input) {
    return QFileInfo(input).dir().filePath(single_base_name(input) + QStringLiteral("_single.pdf"));
}

QString single_stack_folder(const QString& input) {
    const QFileInfo info(input);
    return info.dir().filePath(QStringLiteral("Variable Pages from ") + info.completeBaseName());
}

QString single_stack_file(const QString& input, int n) {
    return QDir(single_stack_folder(input))
        .filePath(single_base_name(input) + QLatin1Char('_') + QString::number(n) + QStringLiteral(".pdf"));
}

} // namespace mergix
