#include "generator/run_start.h"

#include "base/file_types.h"
#include "base/number_text.h"
#include "job/job_settings.h"

#include <cmath>

namespace mergix::generator {

QStringList dropped_template_files(const QStringList& files) {
    if (files.isEmpty() || !file_type_pdf().matches(files.first())) {
        return {};
    }
    return files;
}

QString run_start_refusal(const job_settings& s, int orientation_rows) {
    const double c = read_number(s.cols), r = read_number(s.rows);
    if (s.layout && orientation_rows >= 1 && orientation_rows != c * r) {
        return QStringLiteral("Imporper Orientation details");
    }
    const double q = read_number(s.qty_per_file), sets = read_number(s.pg_set);
    if (q > 0 && sets > 0) {
        const double d = std::trunc(c * r * sets);
        if (d != 0 && std::fmod(std::trunc(q), d) > 0) {
            return QStringLiteral("Quantity per file is not an exact multiple of Quantity per set.");
        }
    }
    return {};
}

} // namespace mergix::generator
