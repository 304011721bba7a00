/*
 * Fills a colour menu and translates between its rows and colour strings. fill builds the two
 * lists and the shown items from the same rows in one pass, so an index means the same in all
 * three. color_value looks up by index, set_color by name.
 */
#include "ui/common/color_picker_widget.h"

#include "base/spot_file.h"
#include "base/text_helpers.h"
#include "ui/common/cmyk_values_dialog.h"

#include <QSignalBlocker>

namespace mergix {

color_picker_base::color_picker_base(color_menu_kind kind, const QString& spot_file, QWidget* parent)
    : QComboBox(parent), kind_(kind), spot_file_(spot_file) {
    fill();
}

void color_picker_base::fill() {
    // Clearing and refilling would otherwise emit currentIndexChanged for passing states; signals
    // stay blocked until fill returns.
    const QSignalBlocker blocker(this);
    cname.clear();
    cvalue.clear();
    for (const color_row& row : color_menu_rows(kind_, read_spot_lines(spot_file_))) {
        cname << row.name;
        cvalue << row.value;
    }
    clear();
    addItems(cname);
    setCurrentIndex(0);
}

QString color_picker_base::color_value(int index) {
    // Also covers -1, the index after set_color found no row.
    if (index < 0 || index >= cname.size()) {
        return QString();
    }
    if (same_text(cname.at(index), custom_color_name())) {
        // Cancel's empty text is stored as well, so the next entry starts from black.
        custom_color = ask_cmyk_values(custom_color, QColor(0, 0, 0), window());
        return custom_color;
    }
    return cvalue.at(index);
}

void color_picker_base::set_color(const QString& name) {
    for (qsizetype i = 0; i < cname.size(); ++i) {
        if (same_text(cname.at(i), name)) {
            setCurrentIndex(int(i));
            return;
        }
    }
    setCurrentIndex(-1);
}

color_picker::color_picker(const QString& spot_file, QWidget* parent)
    : color_picker_base(color_menu_kind::full, spot_file, parent) {}

color_picker_light::color_picker_light(const QString& spot_file, QWidget* parent)
    : color_picker_base(color_menu_kind::light, spot_file, parent) {}

} // namespace mergix
