// The job the run benchmarks start from: one card per record on pages of their own over a one-page template
// placed on each, lengths in millimetres, no marks, no rows yet.
#pragma once

#include "job/job_snapshot.h"

namespace bench {

inline mergix::job_snapshot page_per_record_job(long records, const QString& digits = QStringLiteral("1")) {
    mergix::job_snapshot m;
    m.pref_unit = "mm";
    m.m_num_start = "1";
    m.m_digits = digits;
    m.m_skip = "1";
    m.m_pg_qty = QString::number(records);
    m.m_multiples = "1";
    m.m_use_as_template = true;
    m.m_place_template = true;
    m.m_pg_no = "1";
    m.m_start = "BL";
    m.m_colrow = "Row Wise";
    m.m_cols = "1";
    m.m_rows = "1";
    m.m_reg_mark = "None";
    m.m_var_start = "[";
    m.m_var_end = "]";
    return m;
}

} // namespace bench
