// A designer job form for tests: three fonts, the four styles, one spot and one process colour.
#pragma once

#include "designer/job_form.h"
#include "print/spot_colors.h"

namespace mergix_test {

inline std::vector<mergix::spot_color> test_spots() {
    return {mergix::spot_color_from_line("Gold|1-0 .2 .8 .1"),
            mergix::spot_color_from_line("Warm|0-0 .5 .5 0")};
}

inline mergix::job_form make_form(const QString& unit = QStringLiteral("mm")) {
    return mergix::job_form({"Arial", "Helvetica", "Courier"}, {"Normal", "Bold", "Italic", "BoldItalic"},
                            "Helvetica", unit, test_spots());
}

} // namespace mergix_test
