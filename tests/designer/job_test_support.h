// A designer job form for tests: three fonts, the four styles, one spot and one process colour; and the
// settings a designer window opens with in tests.
#pragma once

#include "base/program_settings.h"
#include "designer/job_form.h"
#include "print/spot_colors.h"

#include <QFile>
#include <string>

namespace mergix_test {

inline std::vector<mergix::spot_color> test_spots() {
    return {mergix::spot_color_from_line("Gold|1-0 .2 .8 .1"),
            mergix::spot_color_from_line("Warm|0-0 .5 .5 0")};
}

inline mergix::job_form make_form(const QString& unit = QStringLiteral("mm")) {
    return mergix::job_form({"Arial", "Helvetica", "Courier"}, {"Normal", "Bold", "Italic", "BoldItalic"},
                            "Helvetica", unit, test_spots());
}

// Settings for a designer window: the three fonts, the four styles, millimetres, and a colour list at
// `spot_file` holding the spot colour Gold.
inline mergix::program_settings window_settings(const std::string& spot_file) {
    mergix::program_settings settings;
    settings.font_names = {"Arial", "Helvetica", "Courier"};
    settings.font_styles = {"Normal", "Bold", "Italic", "BoldItalic"};
    settings.default_font = "Helvetica";
    settings.pref_unit = "mm";
    settings.spot_file = QString::fromStdString(spot_file);
    QFile spot(settings.spot_file);
    if (spot.open(QIODevice::WriteOnly)) {
        spot.write("Gold|1-0 .2 .8 .1\r\n");
    }
    return settings;
}

} // namespace mergix_test
