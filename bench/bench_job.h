// The job and template the run benchmarks start from: one card per record on pages of their own over a
// one-page template placed on each, lengths in millimetres, no marks, no rows yet.
#pragma once

#include "bench_util.h"
#include "job/job_snapshot.h"
#include "pdf/document.h"

#include <filesystem>
#include <string>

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

// A one-page card template (255.12 x 153.07 pt, a light cyan background) as card.pdf in a scratch folder of
// its own; the run writes its output beside it.
inline std::string card_template(const std::string& folder_name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / folder_name;
    std::filesystem::create_directories(folder);
    const std::string tpl = (folder / "card.pdf").string();
    pdf::Document doc;
    need(doc.create_new_pdf(tpl), "create_new_pdf");
    need(doc.append_page(), "append_page");
    need(doc.set_page_width(255.12), "set_page_width");
    need(doc.set_page_height(153.07), "set_page_height");
    const double tint[] = {0.1, 0, 0, 0};
    need(doc.set_fill_color(tint), "set_fill_color");
    need(doc.rectangle(0, 0, 255.12, 153.07, 3), "rectangle");
    need(doc.close_file(), "close_file");
    return tpl;
}

} // namespace bench
